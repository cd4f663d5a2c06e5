#pragma once

#include <QMetaType>

class QDataStream;

// A processor family of the target, as the launch system names it by number.
namespace TargetProcessor {
enum Enum : qint32 {};
}

// Travels alone as a signed 64-bit integer, read back into 32 bits.
QDataStream &operator<<(QDataStream &stream, TargetProcessor::Enum processor);
QDataStream &operator>>(QDataStream &stream, TargetProcessor::Enum &processor);

Q_DECLARE_METATYPE(TargetProcessor::Enum)
