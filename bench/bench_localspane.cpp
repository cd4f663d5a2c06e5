// Links: strix-debugger-variables strix-debugger-session strix-debugger-responses strix-testing strix-config
// The Locals pane showing a large frame: a session of one process on the
// scripted back end, a Locals pane shown in a window, and a "get variables"
// answer of n scalar locals. Timed from the answer's arrival through the
// launch system's receive signal (parsed, routed and handed to the pane's
// action as the real session does it):
//  - shown: until the view first paints with all n rows (goal: under
//    100 ms);
//  - idle: until the refresh has ended, the pane's logbook entry is written
//    and the view has painted again;
//  - of it, the session's receive (until the pane's model starts to take
//    the answer; a large answer is read on a worker meanwhile), the model's
//    fill and the parse of the answer's text alone;
//  - the longest turn of the event loop in that time (goal: under 100 ms),
//    and the longest of the turns after the one that took the answer in:
//    the pane's own steps (its layout, its logbook entry, its paint).
// The peer fills a bare QStandardItemModel with the same names and values in
// the same kind of view and paints it; the ratio is the pane's shown time
// over the peer's.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: localspane [variables] [rounds]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"
#include "testing/variablesfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// n locals v<i>=<i + offset>.
QString localsText(int n, int offset = 0)
{
    QString compact;
    compact.reserve(n * 16);
    for (int i = 0; i < n; ++i) {
        if (i)
            compact += QLatin1Char(',');
        compact += QStringLiteral("v%1=%2").arg(i).arg(i + offset);
    }
    return compact;
}

// The time of the first paint of the view that shows all rows.
class PaintWatch : public QObject
{
public:
    // Paints count once the model has begun to take the answer (*takenAt
    // set), so that the rows of an earlier answer do not.
    PaintWatch(QWidget *viewport, const QAbstractItemModel *model, int rows,
               const PhaseClock *clock, const double *takenAt)
        : mModel(model)
        , mRows(rows)
        , mClock(clock)
        , mTakenAt(takenAt)
    {
        viewport->installEventFilter(this);
    }

    double at() const { return mAt; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && mAt < 0 && *mTakenAt >= 0
            && mModel->rowCount() == mRows)
            mAt = mClock->wallMs();
        return false;
    }

private:
    const QAbstractItemModel *mModel;
    const int mRows;
    const PhaseClock *mClock;
    const double *mTakenAt;
    double mAt = -1;
};

void paint(QTreeView &view)
{
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

struct PaneFigures
{
    double shown = 1e300;
    double idle = 1e300;
    double receive = 1e300;
    double fill = 1e300;
    TurnTimes turns;
    // The turns after the one that took the answer in (which also holds the
    // session's receive): the pane's own steps.
    TurnTimes paneTurns;
    bool complete = true;
};

// Waits until the session has no command out and no message waiting.
void settle(SessionFixture &fixture)
{
    QElapsedTimer settled;
    settled.start();
    while ((fixture.session->hasBusy() || fixture.session->messagesWaiting() > 0)
           && settled.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The answer compact timed into a shown pane; with shownBefore, into a pane
// that shows that answer already (the next stop of the same frame).
PaneFigures paneShow(const QString &compact, int n, int rounds,
                     const QString *shownBefore = nullptr)
{
    PaneFigures best;
    for (int round = 0; round < rounds; ++round) {
        SessionFixture fixture(1);
        // The groups' registry owns the group.
        auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
        all->addProcesses(ranks("0"));
        all->setCurrentProcessByIndex(0);
        {
            KIVLocalsView view;
            view.resize(800, 600);
            view.show();
            paint(view);
            // The pane asks for its (empty) frame when shown: that answer is
            // in before the timed one is asked for.
            settle(fixture);
            if (shownBefore) {
                int entries = 0;
                const auto counting = QObject::connect(
                        Logbook::instance(), &Logbook::dataLogged, &view,
                        [&](const LogData &data) { entries += data.type() == LogData::Locals; });
                fixture.backend.setLocals(*shownBefore);
                view.model()->refresh();
                settle(fixture);
                QElapsedTimer filled;
                filled.start();
                while (view.model()->rowCount() != n && filled.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                settle(fixture);
                // The pane is done with the frame it shows, its logbook entry
                // written, before the next stop comes.
                while (entries == 0 && filled.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QObject::disconnect(counting);
            }
            paint(view);
            fixture.backend.setLocals(compact);
            // The request goes out and the back end builds its answer, which
            // waits on the wire until timed: the back end's work is not the
            // front end's.
            fixture.backend.setHoldAnswers(true);
            view.model()->refresh();
            QElapsedTimer waited;
            waited.start();
            while (fixture.backend.heldCount() == 0 && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            TurnMeter meter;
            meter.start();
            PhaseClock clock;
            double takeStart = -1;
            PaintWatch watch(view.viewport(), view.model(), n, &clock, &takeStart);
            bool refreshed = false;
            bool logged = false;
            QObject::connect(view.model(), &QAbstractItemModel::modelAboutToBeReset, &view, [&] {
                if (takeStart < 0)
                    takeStart = clock.wallMs();
            });
            QObject::connect(view.model(), &VariableModel::modelRefreshed, &view,
                             [&] { refreshed = true; });
            QObject::connect(Logbook::instance(), &Logbook::dataLogged, &view,
                             [&](const LogData &data) { logged = data.type() == LogData::Locals; });
            TurnTimes paneTurns;
            PhaseClock tick;
            double lastTickAt = 0;
            QTimer ticker;
            ticker.setInterval(0);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (takeStart >= 0 && lastTickAt > takeStart)
                    paneTurns.add(tick.wallMs(), tick.cpuMs());
                tick.restart();
                lastTickAt = clock.wallMs();
            });
            ticker.start();
            fixture.backend.release();
            double filled = -1;
            while ((!refreshed || !logged || watch.at() < 0) && clock.wallMs() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (filled < 0 && view.model()->rowCount() == n)
                    filled = clock.wallMs();
            }
            // The turn that was running when the pane was done ends here, and
            // what the pane has still queued is a turn of its own; the paint
            // after is the benchmark's own, which no user waits for.
            meter.turn();
            paneTurns.add(tick.wallMs(), tick.cpuMs());
            tick.restart();
            QCoreApplication::processEvents();
            meter.turn();
            meter.stop();
            paneTurns.add(tick.wallMs(), tick.cpuMs());
            ticker.stop();
            view.viewport()->repaint();
            best.paneTurns.add(paneTurns);
            best.complete = best.complete && view.model()->rowCount() == n && watch.at() >= 0;
            best.shown = std::min(best.shown, watch.at());
            best.idle = std::min(best.idle, clock.wallMs());
            best.receive = std::min(best.receive, takeStart);
            best.fill = std::min(best.fill, filled - takeStart);
            best.turns.add(meter);
        }
        VProcessGroup::destroy();
    }
    return best;
}

double peerShow(int n, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QStandardItemModel model;
        QTreeView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        paint(view);
        PhaseClock clock;
        model.setColumnCount(2);
        QStandardItem *root = model.invisibleRootItem();
        for (int i = 0; i < n; ++i) {
            root->appendRow({new QStandardItem(QStringLiteral("v%1").arg(i)),
                             new QStandardItem(QString::number(i))});
        }
        paint(view);
        best = std::min(best, clock.wallMs());
    }
    return best;
}

double parseOnly(const QString &compact, int rounds)
{
    // The answer as the back end writes it, which the session receives.
    const QString text =
            parse(variablesfixture::answer(compact, QStringLiteral("c")))->toString();
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        QExplicitlySharedDataPointer<Response> answer = parse(text);
        best = std::min(best, clock.wallMs());
        if (!answer)
            std::printf("warning: the answer did not parse\n");
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argument(argc, argv, 1, 10000);
    const int rounds = argument(argc, argv, 2, 5);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    const QString compact = localsText(n);

    const PaneFigures pane = paneShow(compact, n, rounds);
    // The next stop of the same frame: every value changed.
    const QString changed = localsText(n, 1);
    const PaneFigures again = paneShow(changed, n, rounds, &compact);
    const double peer = peerShow(n, rounds);
    const double parsed = parseOnly(compact, rounds);
    std::printf("Locals answer of %d variables shown in %.1f ms (goal: under 100 ms)%s, idle "
                "after %.1f ms; of it the session's receive %.1f ms (the parse alone %.1f ms) "
                "and the model's fill %.1f ms; QStandardItemModel peer %.1f ms (ratio %.2f); "
                "%s (goal: under 100 ms)\n",
                n, pane.shown, pane.complete ? "" : " INCOMPLETE", pane.idle, pane.receive, parsed,
                pane.fill, peer, pane.shown / peer, pane.turns.text().c_str());
    std::printf("    after the turn that took the answer in (the session's receive, its parse "
                "and the model's fill): %s (goal: under 100 ms)\n",
                pane.paneTurns.text("pane turn").c_str());
    std::printf("the next answer of the same %d variables, every value changed, over the shown "
                "pane: shown in %.1f ms%s, idle after %.1f ms; %s (goal: under 100 ms)\n",
                n, again.shown, again.complete ? "" : " INCOMPLETE", again.idle,
                again.turns.text().c_str());
    return 0;
}
