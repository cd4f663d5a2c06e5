/*
 * Turns failure responses from the debugger back end into error messages for the user. Each
 * handler finds the breakpoint through the id in the response, words a message from its location
 * or expression and its per-rank results, adds a reason, and hands everything to one reporting
 * method that emits the error signal. The model is looked up afresh for each failure, so no
 * breakpoint pointer is kept between calls. Breakpoints set on an address take another path: they
 * are requested again instead of being reported.
 */
#include "debugger/breakpoints/monitors/breakpointwatcher.h"

#include "common/protocol/exception.h"
#include "common/run/ranktext.h"
#include "common/utils/htmlutil.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/watchaddedresponse.h"

#include <QFileInfo>

#include <memory>

namespace {

QString rankText(const CompactSet<int> &ranks)
{
    return CompactNumberList::toRankString(ranks, false, 80, 0, true, nullptr, true);
}

// Messages show the bare name, so "/src/app/main.c" becomes "main.c"; an empty path stays empty.
QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Lets the free helpers here translate in the class's context; inside the member functions the
// class's own tr hides this one.
QString tr(const char *text)
{
    return BreakpointWatcher::tr(text);
}

// Null also when no model is up: a failure report can come in after the
// window's model is gone, or in a tool that never made one.
Breakpoint *modelBreakpoint(int id)
{
    const BreakpointModel *model = BreakpointModel::getInstance();
    return model ? model->getBreakpoint(id) : nullptr;
}

// The fallback reason for condition and watchpoint failures, used when the back end sends no error
// text of its own.
const QString wrongScope()
{
    return tr("Please check that the expression is valid and in the correct scope.");
}

} // namespace

// The type matters to breakpointErrorCode; the handlers do not compare it with the kind of
// response they are given.
BreakpointWatcher::BreakpointWatcher(QObject *parent, Type type)
    : QObject(parent)
    , mType(type)
{
}

// Used for breakpoint failures only. The condition, watchpoint and tracepoint handlers pass fixed
// codes, so a watcher of type WATCHPOINTS gives 5030 for a failed breakpoint but 5032 for a failed
// watchpoint.
int BreakpointWatcher::breakpointErrorCode() const
{
    switch (mType) {
    case BREAKPOINTS:
    case WATCHPOINTS:
        return 5030;
    case CONDITIONS:
        return 5031;
    case OTHER:
        break;
    }
    return 5033;
}

// The exception is destroyed when this returns, so a receiver must take what it needs during the
// signal and must not keep the pointer. The response may be null, in which case the exception
// carries no node ids.
void BreakpointWatcher::report(int code, const QString &message, const Response *response)
{
    auto exception = std::make_unique<Exception>(code, message, nullptr, nullptr, 0);
    if (response)
        exception->setNodeIds(response->getNodeIds());
    emit error(exception.get());
}

// Entry point when only the response is at hand. A failure whose breakpoint has left the model is
// dropped without a message.
void BreakpointWatcher::breakpointFailed(BreakpointAddedResponse *response)
{
    if (!response)
        return;
    Breakpoint *breakpoint = modelBreakpoint(response->getFrontendId());
    if (!breakpoint)
        return;
    if (breakpoint->isAddressBp()) {
        // An address the back end could not take yet is asked for again as
        // a new breakpoint on the same text, without troubling the user.
        Breakpoint *again = Breakpoint::createBreakpoint(QString(), 0, breakpoint->getFunction(),
                                                         LanguageAuto, false, true);
        // The lookup above succeeded, so the model exists. The call takes over the new breakpoint
        // and may delete it as invalid or as a duplicate, so it must not be touched afterwards.
        BreakpointModel::getInstance()->addValidBreakpoint(again);
        return;
    }
    breakpointFailed(breakpoint, response);
}

// The description supplies the location and need not be in the model itself; its id is used to
// find the model's breakpoint, which knows the ranks. The message is built as what failed, a blank
// line, then the likely reason. A null response is allowed here, unlike in the other handlers.
void BreakpointWatcher::breakpointFailed(SimpleBreakpoint *description,
                                         BreakpointAddedResponse *response)
{
    if (!description)
        return;
    const QString function = description->getFunction();
    const bool hasFunction = !function.isEmpty();
    const QString file = fileName(description->getFile());
    const int line = description->getLine();

    QString message;
    const Breakpoint *breakpoint = modelBreakpoint(description->getId());
    // Added on some ranks although this request failed: name both the ranks that refused it and
    // those that have it.
    if (breakpoint && breakpoint->isAdded()) {
        const QString failed = rankText(breakpoint->failedToAddRanks());
        // Passing all texts to one arg call fills the places in a single pass, so a "%1" inside a
        // function or file name is not replaced in turn. That overload takes strings only, hence
        // QString::number for the line.
        message = hasFunction
                ? tr("Could not set a breakpoint in function %1 for %2.").arg(function, failed)
                : tr("Could not set a breakpoint at %1:%2 for %3.")
                          .arg(file, QString::number(line), failed);
        message += QLatin1Char('\n')
                + tr("The breakpoint was added for %1.").arg(rankText(breakpoint->addedToRanks()));
    } else {
        message = hasFunction ? tr("Could not set a breakpoint in function %1.").arg(function)
                              : tr("Could not set a breakpoint at %1:%2.")
                                        .arg(file, QString::number(line));
    }
    message += QLatin1String("\n\n");

    const ConditionAddedResponse *condition = response ? response->getCondition() : nullptr;
    // The order matters: the null test must come before the response is used, and the back end's
    // own words win over any guess. The condition is blamed only when the response carries a
    // condition result that says it was not added; otherwise the location is.
    if (!response)
        message += hasFunction ? tr("The function may not be defined.")
                               : tr("The line number may be out of range.");
    else if (!response->getError().isEmpty())
        message += response->getError();
    else if (!condition || condition->isConditionAdded())
        message += hasFunction
                ? tr("The function may not be defined.")
                : tr("The source filename may be incorrect or the line number out of range.");
    else
        message += tr("The breakpoint condition could not be added. Please check that your "
                      "condition '%1' is valid and in the correct scope.")
                           .arg(description->getCondition());
    report(breakpointErrorCode(), message, response);
}

// Reports under 5031 whatever the watcher's type. The condition quoted is the one the model's
// breakpoint holds at this moment.
void BreakpointWatcher::conditionFailed(ConditionAddedResponse *response)
{
    if (!response)
        return;
    QString message;
    if (const Breakpoint *breakpoint = modelBreakpoint(response->getId())) {
        QString kind;
        switch (breakpoint->getType()) {
        case SimpleBreakpoint::BREAKPOINT:
            kind = tr("breakpoint");
            break;
        case SimpleBreakpoint::WATCHPOINT:
            kind = tr("watchpoint");
            break;
        case SimpleBreakpoint::TRACEPOINT:
            kind = tr("tracepoint");
            break;
        default:
            break;
        }
        // A function name takes precedence; file and line are named only when there is none.
        const QString function = breakpoint->getFunction();
        if (!function.isEmpty())
            message = tr("Could not change the condition of the %1 in function %2 to %3.\n\n")
                              .arg(kind, function, breakpoint->getCondition());
        else
            message = tr("Could not change the condition of the %1 at %2:%3 to %4.\n\n")
                              .arg(kind, fileName(breakpoint->getFile()),
                                   QString::number(breakpoint->getLine()),
                                   breakpoint->getCondition());
        message += response->getError().isEmpty() ? wrongScope() : response->getError();
    }
    report(5031, message, response);
}

void BreakpointWatcher::watchpointFailed(WatchAddedResponse *response)
{
    if (!response)
        return;
    QString message;
    if (const Breakpoint *breakpoint = modelBreakpoint(response->getFrontendId())) {
        // A watchpoint keeps its watched expression in the condition field, so no file or line is
        // needed to identify it.
        const QString expression = breakpoint->getCondition();
        if (breakpoint->isAdded()) {
            message = tr("Could not set a watchpoint on expression %1 for %2.")
                              .arg(expression, rankText(breakpoint->failedToAddRanks()))
                    + QLatin1Char('\n')
                    + tr("The breakpoint was added for %1.")
                              .arg(rankText(breakpoint->addedToRanks()));
        } else {
            message = tr("Could not set a watchpoint on expression %1.").arg(expression);
        }
        message += QLatin1String("\n\n");
        message += response->getError().isEmpty() ? wrongScope() : response->getError();
    }
    report(5032, message, response);
}

void BreakpointWatcher::tracepointFailed(TracepointAddedResponse *response)
{
    if (!response)
        return;
    QString message;
    if (const Breakpoint *breakpoint = modelBreakpoint(response->getFrontendId())) {
        // Rich text: every text from the program or the back end is escaped,
        // so that a condition such as "i<3" shows as written.
        const QString function = HtmlUtil::h(breakpoint->getFunction());
        const bool hasFunction = !breakpoint->getFunction().isEmpty();
        const QString file = HtmlUtil::h(fileName(breakpoint->getFile()));
        const QString line = QString::number(breakpoint->getLine());
        if (breakpoint->isAdded()) {
            // Values are escaped before they go into the pattern; escaping the finished message
            // would also turn its own tags into visible text.
            const QString failed = HtmlUtil::h(rankText(breakpoint->failedToAddRanks()));
            message = hasFunction
                    ? tr("<p>Could not set a tracepoint in function <tt>%1</tt> for %2.</p>")
                              .arg(function, failed)
                    : tr("<p>Could not set a tracepoint at <tt>%1:%2</tt> for %3.</p>")
                              .arg(file, line, failed);
            message += QLatin1Char('\n')
                    + tr("The tracepoint was added for %1.")
                              .arg(HtmlUtil::h(rankText(breakpoint->addedToRanks())));
        } else {
            message = hasFunction
                    ? tr("<p>Could not set a tracepoint in function <tt>%1</tt>.</p>").arg(function)
                    : tr("<p>Could not set a tracepoint at <tt>%1:%2</tt>.</p>").arg(file, line);
        }
        const ConditionAddedResponse *condition = response->getCondition();
        // The same order of reasons as for breakpoints, without the null case, which has already
        // returned. The back end's text is escaped too, since it joins a rich text message.
        if (!response->getError().isEmpty())
            message += HtmlUtil::h(response->getError());
        else if (!condition || condition->isConditionAdded())
            message += hasFunction
                    ? tr("The function may not be defined.")
                    : tr("The source filename may be incorrect or the line number out of range.");
        else
            message += tr("The tracepoint condition could not be added. Please check that your "
                          "condition '%1' is valid and in the correct scope.")
                               .arg(HtmlUtil::h(breakpoint->getCondition()));
    }
    report(5061, message, response);
}
