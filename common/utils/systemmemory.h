#pragma once

#include <QPair>
#include <QtGlobal>

namespace SystemMemory {

// (available bytes, total bytes) of the machine's physical memory;
// (0, 0) when the system does not tell.
QPair<quint64, quint64> stats();

} // namespace SystemMemory
