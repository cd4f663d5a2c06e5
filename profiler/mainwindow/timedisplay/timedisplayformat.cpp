#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QCoreApplication>

#include <cmath>

namespace {

struct Unit
{
    int mode;
    double milliseconds;
    struct
    {
        const char *source;
        const char *comment;
    } letter;
};

// Largest first, so that the automatic mode takes the first that fits. The
// letters are translated as the views' other texts of the profiler are.
const Unit units[] = {
    {2, 6.048e8, QT_TRANSLATE_NOOP3("QObject", "w", "character indicating 'weeks'")},
    {3, 8.64e7, QT_TRANSLATE_NOOP3("QObject", "d", "character indicating 'days'")},
    {4, 3600000, QT_TRANSLATE_NOOP3("QObject", "h", "character indicating 'hours'")},
    {5, 60000, QT_TRANSLATE_NOOP3("QObject", "m", "character indicating 'minutes'")},
    {6, 1000, QT_TRANSLATE_NOOP3("QObject", "s", "character indicating 'seconds'")},
    {7, 1, QT_TRANSLATE_NOOP3("QObject", "ms", "characters indicating 'milliseconds'")},
};

QString withUnit(const Unit &unit, int precision, double milliseconds)
{
    return QString::number(milliseconds / unit.milliseconds, 'f', precision)
        + QCoreApplication::translate("QObject", unit.letter.source, unit.letter.comment);
}

} // namespace

QString formatTimeForDisplayMode(int mode, int precision, double milliseconds)
{
    if (mode == 1) {
        const double size = std::fabs(milliseconds);
        // Seconds from a tenth of a second on.
        const double from[] = {6.048e8, 8.64e7, 3600000, 60000, 100};
        for (int i = 0; i < 5; ++i) {
            if (size >= from[i])
                return withUnit(units[i], precision, milliseconds);
        }
        return withUnit(units[5], precision, milliseconds);
    }
    for (const Unit &unit : units) {
        if (unit.mode == mode)
            return withUnit(unit, precision, milliseconds);
    }
    return QString();
}

QString formatValueForDisplayMode(int msPerSample, int mode, int precision, double value,
                                  double total)
{
    if (mode == 0) {
        // No total is no share: 0, never "nan" or "inf".
        const double share = total > 0 ? value * 100.0 / total : 0.0;
        return QStringLiteral("%1%").arg(QString::number(share, 'f', precision));
    }
    return formatTimeForDisplayMode(mode, precision, value * double(msPerSample));
}
