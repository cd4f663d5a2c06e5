#pragma once

// Gives the configuration store what it needs of the layers above it: the
// session modes' hidden threads, the code fonts of the GUI utilities and, in
// a run with widgets, the application's styles and a note box. Start-up calls
// it once the application object exists and before it makes the store.
void installConfigHooks();
