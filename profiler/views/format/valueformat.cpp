/*
 * Puts a lower limit on printed percentages and hands everything else to
 * appendValueForDisplayMode; the returning form wraps the appending one.
 */
#include "profiler/views/format/valueformat.h"

#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

QString formatValueForDisplayModeWithFloor(int msPerSample, TimeDisplayMode::Enum mode,
                                           int precision, double value, double total)
{
    QString text;
    appendValueForDisplayModeWithFloor(text, msPerSample, mode, precision, value, total);
    return text;
}

void appendValueForDisplayModeWithFloor(QString &text, int msPerSample,
                                        TimeDisplayMode::Enum mode, int precision, double value,
                                        double total)
{
    if (mode == TimeDisplayMode::Percentage) {
        const double share = total > 0 ? value * 100.0 / total : 0.0;
        // The floor ignores precision: 0.5 of 1000 is 0.05 percent and gives "<0.1%" even with
        // three digits. Exactly 0.1 passes, and a total of 0 counts as a share of 0.
        if (share < 0.1) {
            text += QLatin1String("<0.1%");
            return;
        }
    }
    appendValueForDisplayMode(text, msPerSample, int(mode), precision, value, total);
}
