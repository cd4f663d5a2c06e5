/*
 * Picks the profiler's words for program units and time ranges and looks each one up in the
 * "LUMNomenclature" translation context at the moment of the call. The unit words are static and
 * depend on their arguments alone, while the time-range words also depend on the two flags held by
 * each object. Both flags change only through setSelectionState, which announces a real change
 * with one signal. profilerDataChanged reaches it too, after asking a query function shared by all
 * objects about threads.
 */
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>

namespace {

// The four forms come in a fixed order, capital before lower case and plural before singular, and
// a caller that swaps two gets the wrong word without any error. With capitalised false and plural
// true, the third is chosen.
QString word(const char *capitalPlural, const char *capitalSingular, const char *lowerPlural,
             const char *lowerSingular, bool capitalised, bool plural)
{
    const char *text = capitalised ? (plural ? capitalPlural : capitalSingular)
                                   : (plural ? lowerPlural : lowerSingular);
    // The chosen English text is itself the lookup key, and comes back unchanged when no
    // translation is installed.
    return QCoreApplication::translate("LUMNomenclature", text);
}

} // namespace

LUMNomenclature::LUMNomenclature(QObject *parent)
    : QObject(parent)
{
}

QString LUMNomenclature::function(bool capitalised, bool plural)
{
    // QT_TRANSLATE_NOOP yields the bare literal and only marks it for Qt's lupdate to collect, so
    // its context must stay the same as the one word() looks up.
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Functions"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Function"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "functions"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "function"), capitalised, plural);
}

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

QString LUMNomenclature::isare(bool capitalised, bool plural)
{
    return word(QT_TRANSLATE_NOOP("LUMNomenclature", "Are"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "Is"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "are"),
                QT_TRANSLATE_NOOP("LUMNomenclature", "is"), capitalised, plural);
}

QString LUMNomenclature::timeRange(bool capitalised) const
{
    const char *text;
    // Whole phrases are chosen rather than joined from parts, so that a translation can order its
    // words freely.
    if (mAllSelected) {
        text = mMultipleThreads
            ? (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Total core time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "total core time"))
            : (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Total time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "total time"));
    } else {
        text = mMultipleThreads
            ? (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Selected core time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "selected core time"))
            : (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Selected time")
                           : QT_TRANSLATE_NOOP("LUMNomenclature", "selected time"));
    }
    return QCoreApplication::translate("LUMNomenclature", text);
}

QString LUMNomenclature::gpuTimeRange(bool capitalised) const
{
    // The thread flag plays no part here, so a `changed` caused by it alone leaves this text as it
    // was.
    const char *text = mAllSelected
        ? (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Program")
                       : QT_TRANSLATE_NOOP("LUMNomenclature", "program"))
        : (capitalised ? QT_TRANSLATE_NOOP("LUMNomenclature", "Selected timeline region")
                       : QT_TRANSLATE_NOOP("LUMNomenclature", "selected timeline region"));
    return QCoreApplication::translate("LUMNomenclature", text);
}

void LUMNomenclature::setSelectionState(bool allSelected, bool multipleThreads)
{
    if (allSelected == mAllSelected && multipleThreads == mMultipleThreads)
        return;
    // Both flags are stored before the signal goes out, so a directly connected slot that reads
    // the words back sees the new pair, never half of it.
    mAllSelected = allSelected;
    mMultipleThreads = multipleThreads;
    emit changed();
}

namespace {
// A null constant initialiser is in place before any dynamic initialisation runs, so a query set
// by another file's static initialiser is not overwritten later.
LUMNomenclature::MultipleThreadsQuery multipleThreadsQuery = nullptr;
} // namespace

void LUMNomenclature::setMultipleThreadsQuery(MultipleThreadsQuery query)
{
    // Setting the query neither recomputes any object's flags nor emits `changed`; it is first
    // consulted at the next profilerDataChanged.
    multipleThreadsQuery = query;
}

void LUMNomenclature::profilerDataChanged(ProfilerData *data, bool allSelected)
{
    // The order of the tests matters: without a profile or a query the answer is false and no call
    // is made through a null pointer.
    const bool multiple = data && multipleThreadsQuery && multipleThreadsQuery(data);
    setSelectionState(allSelected, multiple);
}
