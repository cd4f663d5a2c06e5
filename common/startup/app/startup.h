#pragma once

#include <QString>

class ArgParser;
class MainGUI;

// The program: prepares the process, registers the tools, lets the chosen
// tool read the command line, answers the requests that need no window and
// otherwise runs the main window's event loop and shuts down in order.
// Returns the exit status.
int strixMain(int argc, char **argv);

// Runs the event loop (a local one when nested) and then the orderly
// shutdown; returns the shutdown group's exit code, after raising a signal
// the termination handler recorded.
int runEventLoop(bool nested);

// The shutdown step shared by the end of the event loop and its callers.
void shutdownApplication();

// What start-up does to the process before it builds a window, for the
// program and for whatever must show the windows as the program shows them.

// A run for pictures: pictures look the same on every desktop and
// platform, so no desktop settings, the fusion style under the program's
// proxy, and the pictures' own font and resolution; and a run for pictures
// neither restores sessions nor stops at a version mismatch. The desktop
// settings and the resolution are read when the application object is
// made: the program calls this before, later callers keep what the
// platform has given of them (the scene tests call the part that must come
// first before they make theirs).
void prepareScreenshotRun();

// Once the application object exists and the installation is known: the
// compiled-in resources (the splash screen, the windows' pictures, the
// compiler remarks' kind pictures), the icon resources of the directory
// `icons` (none when empty) and the window icon, the remote file engine and
// the windows the task and remote models ask for, and the configuration
// store's hooks. `interactive` warns of icon resources that cannot be
// loaded. Once per process: a later call does nothing.
void prepareProcess(const QString &icons, bool interactive);

// The suite's tools in the registry, the debugger first. Once per process:
// a later call does nothing.
void registerTools();

// The main window with the current tool's logic on it, as a run builds them
// once its configuration is read: the logic made and initialised, with its
// menu bar and window layout. `docksAfterFirstShow` leaves the docks the
// welcome page hides to be made once the window is up. Null without a
// current tool.
MainGUI *createMainWindow(const ArgParser *parser, bool docksAfterFirstShow);

// Shows the window as a run shows it and queues, for the event loop, the
// welcome page (unless `offline`) and then the tool's start-up actions, its
// default one registered first.
void showMainWindow(MainGUI *gui, bool offline);
