#pragma once

// Makes the response factory create the value and memory answers
// (variables, statistics, memory types, statistics and usage, pointer
// lists). The factory's tables name none of them, and a static library
// keeps only what is called: whoever reads these answers calls this once
// first; later calls do nothing.
void registerDebuggerValues();
