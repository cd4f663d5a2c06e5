#include "profiler/views/format/valueformat.h"

#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

QString formatValueForDisplayModeWithFloor(int msPerSample, TimeDisplayMode::Enum mode,
                                           int precision, double value, double total)
{
    if (mode == TimeDisplayMode::Percentage) {
        const double share = total > 0 ? value * 100.0 / total : 0.0;
        if (share < 0.1)
            return QStringLiteral("<0.1%");
    }
    return formatValueForDisplayMode(msPerSample, int(mode), precision, value, total);
}
