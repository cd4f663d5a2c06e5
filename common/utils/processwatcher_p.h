#pragma once

class QTimer;

// The poll timer shared by every ProcessWatcher; null until the first
// watcher becomes active. For tests and benchmarks.
QTimer *processWatcherPollTimer();
