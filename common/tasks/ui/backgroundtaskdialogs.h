#pragma once

// The windows of the background tasks: the modal please-wait dialog of a
// task's progress and the notice that the static code check takes long.
// The task model only asks for them; start-up installs them once.
namespace BackgroundTaskDialogs {

void install();

} // namespace BackgroundTaskDialogs
