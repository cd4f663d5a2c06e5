#pragma once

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
