#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>

namespace {

QString word(const char *capitalPlural, const char *capitalSingular, const char *lowerPlural,
             const char *lowerSingular, bool capitalised, bool plural)
{
    const char *text = capitalised ? (plural ? capitalPlural : capitalSingular)
                                   : (plural ? lowerPlural : lowerSingular);
    return QCoreApplication::translate("LUMNomenclature", text);
}

} // namespace

QString LUMNomenclature::rank(bool capitalised, bool plural)
{
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Ranks"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Rank"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "ranks"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "rank"), capitalised, plural);
}

QString LUMNomenclature::process(bool capitalised, bool plural)
{
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Processes"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Process"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "processes"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "process"), capitalised, plural);
}

QString LUMNomenclature::thread(bool capitalised, bool plural)
{
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Threads"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Thread"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "threads"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "thread"), capitalised, plural);
}

QString LUMNomenclature::timeRange(bool capitalised) const
{
    const char *text;
    if (mWholeRunSelected) {
        text = mCoreTimes ? (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Total core time")
                                         : QT_TRANSLATE_NOOP("LUMNomenclature", "total core time"))
                          : (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Total time")
                                         : QT_TRANSLATE_NOOP("LUMNomenclature", "total time"));
    } else {
        text = mCoreTimes
            ? (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Selected core time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "selected core time"))
            : (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Selected time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "selected time"));
    }
    return QCoreApplication::translate("LUMNomenclature", text);
}

// ---- h88a ----
QString LUMNomenclature::isare(bool capitalised, bool plural)
{
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Are"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Is"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "are"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "is"), capitalised, plural);
}
// ---- end of h88a ----
