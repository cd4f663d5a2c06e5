#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

// Lets a program outside tell when start-up is over for the user: when the
// variable STRIX_REPORT_FIRST_SHOW names a file (or a FIFO), the line
// "shown\n" is written to it once, the first time the given window has been
// shown, exposed and painted. Without the variable nothing is installed.
// Plain Qt only, so that the start-up benchmark's peer program reports the
// same way.
namespace FirstShowReport {

inline constexpr char variable[] = "STRIX_REPORT_FIRST_SHOW";
inline constexpr char line[] = "shown\n";

// Reads the variable (once, here) and, when it is set, watches the window.
void installFromEnvironment(QWidget *window);
// Watches the window (not yet shown) and writes the line to the file at its first exposure.
void install(QWidget *window, const QByteArray &path);
// Calls the function once, a turn of the event loop after the window (not
// yet shown) has first been shown, exposed and painted: for work that the
// first frame does not need. Never called when the window goes first.
void afterFirstShow(QWidget *window, const std::function<void()> &function);

} // namespace FirstShowReport
