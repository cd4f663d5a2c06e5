#pragma once

#include <QMetaType>

class QDataStream;

// A processor family of the target: the enumeration is the metric
// catalogue's, which the launch system names by the same numbers.
#include "profiler/metrics/targetprocessor.h"

// Travels alone as a signed 64-bit integer, read back into 32 bits.
QDataStream &operator<<(QDataStream &stream, TargetProcessor::Enum processor);
QDataStream &operator>>(QDataStream &stream, TargetProcessor::Enum &processor);

Q_DECLARE_METATYPE(TargetProcessor::Enum)
