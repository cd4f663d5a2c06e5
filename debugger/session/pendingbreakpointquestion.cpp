/*
 * Builds the text and title shown when a breakpoint could not be set on some or all ranks. The
 * text is put together in order: what is not defined and where, then the question or, when nobody
 * can be asked, a plain statement, then a closing note that is there in each case.
 */
#include "pendingbreakpointquestion.h"

#include <QCoreApplication>

namespace {

// The context name is part of the translation key, so these texts are looked up under "VProcess"
// although this is a free function.
QString tr(const char *text)
{
    return QCoreApplication::translate("VProcess", text);
}

} // namespace

QString pendingBreakpointQuestion(const PendingBreakpointFacts &facts)
{
    const bool byFunction = !facts.function.isEmpty();
    const QString &where = byFunction ? facts.function : facts.file;
    const QString paragraph = QStringLiteral("\n\n");
    QString text;
    if (facts.addedSomewhere) {
        // Passing both texts to one arg() call fills them in a single pass, so a "%2" inside a
        // file name stays as it is. With function "foo", failed "ranks 0-1" and added "ranks 2-3",
        // the first line reads "The function foo is not defined for ranks 0-1." and the second
        // names ranks 2-3.
        text = (byFunction ? tr("The function %1 is not defined for %2.")
                           : tr("The source file %1 is not recognised for %2."))
                       .arg(where, facts.failedRanks);
        text += QLatin1Char('\n')
                + tr("The breakpoint/tracepoint was added for %1.").arg(facts.addedRanks);
        if (facts.interactive)
            text += paragraph + tr("Do you want to continue adding the breakpoint/tracepoint anyway?");
    } else {
        text = (byFunction ? tr("The function %1 is not defined.")
                           : tr("The source file %1 is not recognised."))
                       .arg(where);
        if (facts.interactive)
            text += paragraph + tr("Do you want to try adding the breakpoint/tracepoint anyway?");
    }
    if (!facts.interactive)
        text += paragraph + tr("The breakpoint/tracepoint will be added anyway.");
    if (facts.interactive && facts.pythonFunctionCandidate)
        text += paragraph + tr("If you wish to add a Python function breakpoint, select 'Yes'.");
    text += paragraph + tr("Note: It will be applied to any shared objects that are loaded in the future.");
    return text;
}

QString pendingBreakpointTitle(bool tracepoint)
{
    return tracepoint ? tr("Add Tracepoint") : tr("Add Breakpoint");
}
