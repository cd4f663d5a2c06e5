#pragma once

#include <QString>
#include <QtGlobal>

// A byte count as people read it, in powers of 1000: "999 B", "1.50 kB",
// "18.45 EB". Digits beyond the second decimal are dropped, not rounded,
// except that 999.995 and more of a unit reads "1.00" of the next one.
QString humanBytes(quint64 bytes);

// Reads "<number> <prefix>B" back ("1.50 kB" is 1500, "12 B" is 12). Not a
// size, an unknown prefix ("KB", "XB") or a negative number gives 0; a size
// beyond 64 bits saturates at the largest value.
quint64 humanBytesToULongLong(const QString &text);
