#pragma once

#include <QtGlobal>

// A memory debugging threshold below 100 is a percentage of the memory
// available; from 1000000 on it is a size in bytes.
inline bool isThresholdPercentage(qlonglong threshold)
{
    return threshold > 0 && threshold < 100;
}
