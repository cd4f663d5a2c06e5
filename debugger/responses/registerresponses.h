#pragma once

// Makes the response factory create the debugger's answers: those read by
// the streaming parser (stop, stack, threads, status...) and those read
// from their text (files, output, breakpoints, disassembly...), and through
// registerDebuggerValues the value and memory answers they carry. The
// factory's tables name none of them, and a static library keeps only what
// is called: whoever reads debugger answers calls this once first; later
// calls do nothing.
void registerDebuggerResponses();
