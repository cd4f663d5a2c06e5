#pragma once

#include <QMetaType>

class QDataStream;

// A step of the stepwise shutdown of a debugging session. The launch system
// gives the numbers their meaning; the session sends steps 0 to 13.
namespace ShutdownStep {
enum Enum : qint32 {};
}

// Travels alone as a signed 64-bit integer, read back into 32 bits.
QDataStream &operator<<(QDataStream &stream, ShutdownStep::Enum step);
QDataStream &operator>>(QDataStream &stream, ShutdownStep::Enum &step);

Q_DECLARE_METATYPE(ShutdownStep::Enum)
