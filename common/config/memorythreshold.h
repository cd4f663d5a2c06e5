#pragma once

#include <QtGlobal>

// A memory debugging threshold below 100 is a percentage of the memory
// available; from 1000000 on it is a size in bytes.
inline bool isThresholdPercentage(qlonglong threshold)
{
    return threshold > 0 && threshold < 100;
}

// A size shown in whole gigabytes: a multiple of 10^9 (0 included), or one
// so large that the gigabytes are not worth counting exactly.
inline bool isThresholdGigabyte(qlonglong threshold)
{
    return threshold % 1000000000LL == 0 || threshold > 999999999000000LL;
}
