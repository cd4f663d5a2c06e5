#pragma once

#include <QString>

// Extra process information for crash reports; no effect on this platform.
class ExtendedProcInfo
{
public:
    static void extendedProcInfo(const QString &debugger, const QString &reportFile,
                                 const QString &program);
};
