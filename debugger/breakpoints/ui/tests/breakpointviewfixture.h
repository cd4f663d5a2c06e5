#pragma once

// The debugger's three breakpoint views over one model, as the main window
// makes them, over a session of four ranks (0 to 3, each on its thread 1)
// with the groups "All" (current, with rank 0 current) and "Odd" (1 and 3).

#include "testing/fakebreakpointsession.h"

#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/session/morphable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QMessageBox>

#include <memory>

class ViewTestTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Strix <Debugger>"); }
};

// A command line whose interactive answer the test sets.
class ViewTestParser : public InteractiveToolArgParser
{
public:
    explicit ViewTestParser(bool interactive)
        : InteractiveToolArgParser(QStringList{QStringLiteral("strix")}, Platform::Other)
        , interactive(interactive)
    {
        parseAll();
    }
    bool isInteractive() const override { return interactive; }

    bool interactive;
};

struct BreakpointViewFixture
{
    BreakpointViewFixture()
    {
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        ArgParser::setCommandLineArgParser(new ViewTestParser(true));
        Morphable::setGroupMode(true);
        Morphable::setFocusMode(FocusGroup);
        Morphable::updateNow();
        CompactSet<int> ranks;
        ranks.parseRanges(QStringLiteral("0-3"));
        CompactSet<int> odds;
        odds.parseRanges(QStringLiteral("1,3"));
        all = session.addGroup(QStringLiteral("All"), ranks);
        odd = session.addGroup(QStringLiteral("Odd"), odds);
        for (int rank = 0; rank < 4; ++rank)
            processes.push_back(session.addProcess(rank, 1));
        session.setFocus(all, processes.front(), FocusGroup);
        model = std::make_unique<BreakpointModel>();
        for (auto type : {SimpleBreakpoint::BREAKPOINT, SimpleBreakpoint::WATCHPOINT,
                          SimpleBreakpoint::TRACEPOINT}) {
            auto dock = std::make_unique<QDockWidget>();
            auto *view = new KIVBreakpointView(model.get(), type, dock.get());
            dock->setWidget(view);
            view->setPauseQuestion([this](const QString &title, const QString &text) {
                pauseQuestions << title + QLatin1Char('|') + text;
                return pauseAnswer;
            });
            views.push_back(view);
            docks.push_back(std::move(dock));
        }
    }

    ~BreakpointViewFixture()
    {
        if (model)
            model->clear(false, true, SimpleBreakpoint::ALL);
        docks.clear();
        model.reset();
        ArgParser::setCommandLineArgParser(nullptr);
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    }

    KIVBreakpointView *view(SimpleBreakpoint::Type type) const { return views.at(int(type)); }

    // A point of the model; the scope is a group name or "Process <rank>".
    Breakpoint *addBreakpoint(const QString &file, int line, const QString &scope = "All",
                              const QString &condition = QString())
    {
        return add(Breakpoint::createBreakpoint(file, line, QString(), condition, scope,
                                                LanguageAuto, false, true));
    }
    Breakpoint *addWatchpoint(const QString &expression, const QString &scope = "All")
    {
        return add(Breakpoint::createWatchpoint(SimpleBreakpoint::READ_WRITE, expression, scope,
                                                QStringLiteral("main"), LanguageAuto, true));
    }
    Breakpoint *addTracepoint(const QString &file, int line, const QString &scope = "All")
    {
        return add(Breakpoint::createTracepoint(file, line, QString(), {QStringLiteral("i")},
                                                scope, QString(), LanguageAuto, true));
    }
    Breakpoint *add(Breakpoint *breakpoint)
    {
        model->addBreakpoint(breakpoint, false);
        settle();
        return breakpoint;
    }

    bool settled() const
    {
        for (const KIVBreakpointView *each : views) {
            if (!each->isSettled())
                return false;
        }
        return true;
    }

    // The views filter, sort and fit their columns from the event loop, a
    // time slice per turn: on a loaded machine that takes more than one
    // turn, so a test waits for them as a user's next look would.
    void settle()
    {
        QDeadlineTimer deadline(10000);
        while (!settled() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The rows a view shows, as the texts of one column.
    static QStringList visibleTexts(const KIVBreakpointView *view, int column)
    {
        QStringList texts;
        for (int row = 0; row < view->rowCount(); ++row) {
            if (!view->isRowHidden(row))
                texts << view->text(row, column);
        }
        return texts;
    }

    // Focus modes change through the session and the mode broadcast, as
    // the focus control changes them.
    void setFocus(VProcess *process, FocusMode mode)
    {
        session.setFocus(all, process, mode);
        Morphable::setFocusMode(mode);
        Morphable::updateNow();
    }

    FakeBreakpointSession session;
    ViewTestTool tool;
    VProcessGroup *all = nullptr;
    VProcessGroup *odd = nullptr;
    std::vector<VProcess *> processes;
    std::unique_ptr<BreakpointModel> model;
    std::vector<std::unique_ptr<QDockWidget>> docks;
    std::vector<KIVBreakpointView *> views;
    QStringList pauseQuestions;
    int pauseAnswer = QMessageBox::Yes;
};
