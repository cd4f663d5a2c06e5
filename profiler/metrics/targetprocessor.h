#pragma once

#include <QtGlobal>

// A processor family of the target, by number as the launch system and the
// metric catalogue name it.
namespace TargetProcessor {
enum Enum : qint32 { Power8 = 0, Power9 = 1, KNL = 2, Unknown = 3 };
}
