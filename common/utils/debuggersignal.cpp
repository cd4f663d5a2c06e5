/*
 * Streams a Signal as three untagged strings, so reading has to take them in the order of writing.
 */
#include "debuggersignal.h"

#include <QDataStream>

QDataStream &operator<<(QDataStream &stream, const Signal &signal)
{
    return stream << signal.shortName << signal.description << signal.defaultDisposition;
}

QDataStream &operator>>(QDataStream &stream, Signal &signal)
{
    return stream >> signal.shortName >> signal.description >> signal.defaultDisposition;
}
