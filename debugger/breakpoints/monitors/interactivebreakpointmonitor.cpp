/*
 * Turns a stop at a plug-in's breakpoint into a message box. breakpointHit either hands the fixed
 * text straight to showMessage or asks the debugger for the value of a variable; that answer
 * arrives later in getMessageResponse, which takes the ranks back from the request that was sent.
 * Both paths meet in showMessage, where the action decides between the given text, a summary line
 * cut from the program output, and showing nothing.
 */
#include "debugger/breakpoints/monitors/interactivebreakpointmonitor.h"

#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/values/variablesresponse.h"

// The fields are copied, so the breakpoint passed in need not outlive this call.
InteractiveBreakpointMonitor::InteractiveBreakpointMonitor(const InteractiveBreakpoint &breakpoint,
                                                           QObject *parent)
    : QObject(parent)
    , location(breakpoint.location)
    , condition(breakpoint.condition)
    , message(breakpoint.message)
    , messageVariable(breakpoint.messageVariable)
    , optErrors(breakpoint.optErrors)
    , language(breakpoint.language)
    , action(breakpoint.action)
{
}

void InteractiveBreakpointMonitor::breakpointHit(const ProcessSet &ranks)
{
    ProcessRankSet messageRanks = ranks;
    // Node ids -5 to -1 are processes of the job that are not ranks, such as
    // the MPI starter; the job cannot go on while they are held.
    ProcessSet helpers;
    helpers.insertRange(Range<int>(-5, 0));
    if (ranks.intersects(helpers)) {
        VProcess::play(VProcess::getAllRanks(), true);
        messageRanks = VProcess::getAllRanks();
    }
    if (messageVariable.isNull()) {
        showMessage(ranks, message);
        return;
    }
    // The variable is read on one process, the first of the set, and its text stands for all the
    // ranks. With no ranks there is nobody to ask and no message appears.
    VProcess *process =
            ranks.isEmpty() ? nullptr : VProcess::getVProcessByRank((*ranks.begin()).first);
    VMaster *master = process ? process->getVMaster() : nullptr;
    if (!master)
        return;
    auto *request = new GetMessageAction(this, messageRanks);
    connect(request, &Action::newResponse, this, &InteractiveBreakpointMonitor::getMessageResponse);
    master->getExpressionWithLimits(messageVariable, 0, request);
}

QString InteractiveBreakpointMonitor::messageFromValue(const QString &value)
{
    QString text = value;
    // The last character decides which quote counts, so text before the opening quote is dropped:
    // 0x4005d4 "disk full" becomes disk full. A value that ends in neither quote is kept whole.
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (!text.endsWith(quote))
            continue;
        const int first = text.indexOf(quote);
        const int last = text.lastIndexOf(quote);
        // A single quote character is both first and last, and leaves no text.
        text = first < last ? text.mid(first + 1, last - first - 1) : QString();
        break;
    }
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

void InteractiveBreakpointMonitor::getMessageResponse(Command *, Response *response)
{
    // sender() is set only while a signal is being delivered, so this slot does nothing when it is
    // called directly.
    auto *request = qobject_cast<GetMessageAction *>(sender());
    auto *variables = dynamic_cast<VariablesResponse *>(response);
    if (!request || !variables)
        return;
    showMessage(request->ranks, messageFromValue(variables->getSingleElement()));
}

void InteractiveBreakpointMonitor::showMessage(const ProcessRankSet &ranks, const QString &text)
{
    QString shown = text;
    switch (action) {
    // The text passed in is ignored here, and without a summary no box opens.
    case InteractiveBreakpoint::PRINT_ERROR:
        shown = getErrorMessage();
        if (shown.isNull())
            return;
        break;
    case InteractiveBreakpoint::MESSAGE_BOX:
        break;
    case InteractiveBreakpoint::LOG:
    case InteractiveBreakpoint::COMMAND:
        return;
    }
    SignalMessageBox::signal(MainWindow::getWindow(), ranks, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             shown, LogStop::PluginBreakpoint, false);
}

QString InteractiveBreakpointMonitor::errorSummary(const QString &output)
{
    const int start = output.indexOf(QLatin1String("SUMMARY"));
    if (start < 0)
        return QString();
    const int end = output.indexOf(QLatin1Char('\n'), start);
    // A summary on an unfinished last line has no line break after it and runs to the end of the
    // output.
    return end < 0 ? output.mid(start) : output.mid(start, end - start);
}

QString InteractiveBreakpointMonitor::getErrorMessage()
{
    const MainGUI *gui = MainGUI::instance();
    const KIVOutputView *output = gui ? gui->getOutputView() : nullptr;
    return output ? errorSummary(output->getAllText()) : QString();
}
