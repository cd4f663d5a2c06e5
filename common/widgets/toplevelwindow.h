#pragma once

#include <functional>

class QWidget;

// The window that dialogs, menus and message boxes of the folders below the
// main window shell take as their parent. The shell registers how to reach
// its window; until it has (a test of a single widget, the command line), there
// is none and they open on their own.
namespace TopLevelWindow {

QWidget *get();
void setProvider(std::function<QWidget *()> provider);

} // namespace TopLevelWindow
