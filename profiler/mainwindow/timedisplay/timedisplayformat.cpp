#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Whether the value lies exactly halfway between two texts of the precision:
// then value * 2^(precision + 1) is an odd integer, as no other binary
// fraction ends in a 5 at the next decimal.
bool isHalfway(double value, int precision)
{
    const double scaled = std::ldexp(value, precision + 1);
    return scaled < 9007199254740992.0 && std::floor(scaled) == scaled
        && std::fmod(scaled, 2.0) == 1.0;
}

// QString::number(value, 'f', precision) followed by the suffix, appended
// to text, several times faster: both write the exact value rounded to the
// precision, so the standard library's digits are Qt's, except where the
// two round a halfway value apart or write signs and non-numbers
// differently; those take Qt's own.
void appendFixed(QString &text, double value, int precision, const QString &suffix)
{
    if (precision >= 0 && precision <= 20 && std::isfinite(value) && !std::signbit(value)
        && !isHalfway(value, precision)) {
        char digits[400];
        const std::to_chars_result written = std::to_chars(
            digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
        if (written.ec == std::errc()) {
            text.append(QLatin1String(digits, int(written.ptr - digits)));
            text.append(suffix);
            return;
        }
    }
    text += QString::number(value, 'f', precision) + suffix;
}

QString fixed(double value, int precision, const QString &suffix)
{
    QString text;
    text.reserve(precision + 8 + suffix.size());
    appendFixed(text, value, precision, suffix);
    return text;
}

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

const int unitCount = int(sizeof units / sizeof units[0]);

// Counts the changes of language, so that the letters are translated once
// per language rather than once per text: views write them by the million.
// It watches the application from its thread; until it does, nothing is
// kept.
class LanguageWatch : public QObject
{
public:
    static QAtomicInt changes;
    static QAtomicInt watching;

    LanguageWatch() { watching.storeRelease(1); }
    ~LanguageWatch() override
    {
        watching.storeRelease(0);
        changes.fetchAndAddOrdered(1);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            changes.fetchAndAddOrdered(1);
        return false;
    }
};

QAtomicInt LanguageWatch::changes;
QAtomicInt LanguageWatch::watching;

QString translatedLetter(const Unit &unit)
{
    return QCoreApplication::translate("QObject", unit.letter.source, unit.letter.comment);
}

QString letter(int index)
{
    if (!LanguageWatch::watching.loadAcquire()) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return translatedLetter(units[index]);
        auto *watch = new LanguageWatch;
        watch->setParent(app);
        app->installEventFilter(watch);
    }
    thread_local int seen = -1;
    thread_local QString letters[unitCount];
    const int now = LanguageWatch::changes.loadAcquire();
    if (seen != now) {
        for (int i = 0; i < unitCount; ++i)
            letters[i] = translatedLetter(units[i]);
        seen = now;
    }
    return letters[index];
}

QString withUnit(int index, int precision, double milliseconds)
{
    return fixed(milliseconds / units[index].milliseconds, precision, letter(index));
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
                return withUnit(i, precision, milliseconds);
        }
        return withUnit(5, precision, milliseconds);
    }
    for (int i = 0; i < unitCount; ++i) {
        if (units[i].mode == mode)
            return withUnit(i, precision, milliseconds);
    }
    return QString();
}

QString formatValueForDisplayMode(int msPerSample, int mode, int precision, double value,
                                  double total)
{
    QString text;
    appendValueForDisplayMode(text, msPerSample, mode, precision, value, total);
    return text;
}

void appendValueForDisplayMode(QString &text, int msPerSample, int mode, int precision,
                               double value, double total)
{
    if (mode == 0) {
        // No total is no share: 0, never "nan" or "inf".
        const double share = total > 0 ? value * 100.0 / total : 0.0;
        static const QString percent = QStringLiteral("%");
        appendFixed(text, share, precision, percent);
        return;
    }
    text += formatTimeForDisplayMode(mode, precision, value * double(msPerSample));
}
