// Internals of SystemMemory, open to its tests.
#pragma once

#include <QByteArray>
#include <QPair>

namespace SystemMemoryInternal {

// (available, total) in bytes from the text of /proc/meminfo.
QPair<quint64, quint64> fromMeminfo(const QByteArray &text);

} // namespace SystemMemoryInternal
