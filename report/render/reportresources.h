#pragma once

namespace zorvane {

// Registers the report's compiled-in resources (the template engine's
// scripts and the summary report's templates, scripts and images) once per
// process. In a static build the linker keeps a resource file's registration
// only when something calls it, so every reader of the engine's or the
// report's compiled-in files goes through here first.
void registerReportResources();

} // namespace zorvane
