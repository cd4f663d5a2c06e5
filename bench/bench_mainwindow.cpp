// Links: strix-mainwindow strix-debugger-responses strix-startup strix-utils
// The main window shell's hot paths: program output appended to the output
// view (with and without a line limit), per-rank output histories, the mode
// broadcast over many views, and the start-up progress counters.
//
// Usage: mainwindow [lines] [lines per response] [limit] [ranks] [views]

#include "common/mainwindow/kivoutputview.h"
#include "debugger/session/morphable.h"
#include "common/mainwindow/startupprogressdialog.h"
#include "common/mainwindow/viewer.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/outputresponse.h"

#include "cputime.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Answers that the logic is initialised without building any. main installs it as the current tool
// while the mode broadcast is measured.
class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
};

// Counts the calls of one hook out of those a broadcast makes, so the count stands for the number
// of broadcasts that reached the view.
class CountingView : public Morphable
{
public:
    int calls = 0;

protected:
    void morphToSignalDispositionsSupported(bool) override { ++calls; }
};

std::unique_ptr<OutputResponse> response(int first, int count)
{
    QString text;
    text.reserve(count * 24);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("output line number %1\n").arg(first + i);
    auto answer = std::make_unique<OutputResponse>(QStringLiteral("output"));
    answer->setContent(QStringLiteral("target"), OutputResponse::Output, QByteArray(), text);
    return answer;
}

// Wall time, with the CPU time of the phase in brackets.
QByteArray times(const PhaseClock &clock)
{
    return QByteArray::number(clock.wallMs(), 'f', 1) + " ms (CPU "
        + QByteArray::number(clock.cpuMs(), 'f', 1) + " ms)";
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    // atoi gives 0 for text that isn't a number; a step of 0 would keep the loop below from ever
    // advancing.
    const int perResponse = std::max(1, argc > 2 ? std::atoi(argv[2]) : 1000);
    const QByteArray limit = argc > 3 ? QByteArray(argv[3]) : QByteArray("10000");
    const int ranks = argc > 4 ? std::atoi(argv[4]) : 100000;
    const int views = argc > 5 ? std::atoi(argv[5]) : 1000;

    std::vector<std::unique_ptr<OutputResponse>> responses;
    // Built in advance so that making the text is not timed. The last response takes the
    // remainder: 2500 lines at 1000 each become 1000, 1000 and 500.
    for (int first = 0; first < lines; first += perResponse)
        responses.push_back(response(first, std::min(perResponse, lines - first)));

    {
        qunsetenv("STRIX_OUTPUT_LIMIT");
        // The environment is cached, so each change of the variable is followed by a discard,
        // before the view that should see it is made.
        discardEnvCache();
        QDockWidget dock;
        KIVOutputView view(&dock);
        PhaseClock timer;
        for (const auto &answer : responses)
            view.appendOutputResponse(answer.get());
        std::printf("%d lines in %d-line responses, no limit: %s (goal: under 1000 ms)\n",
                    view.getViewer()->lines(), perResponse, times(timer).constData());
    }

    {
        qputenv("STRIX_OUTPUT_LIMIT", limit);
        discardEnvCache();
        QDockWidget dock;
        KIVOutputView view(&dock);
        // The slowest single append is what a user would feel as a hitch, and a total would hide
        // it. CPU time keeps other programs' load out of the figure.
        double worst = 0;
        for (const auto &answer : responses) {
            PhaseClock timer;
            view.appendOutputResponse(answer.get());
            worst = std::max(worst, timer.cpuMs());
        }
        std::printf("OUTPUT_LIMIT=%s: slowest append and trim %.2f ms CPU, %d lines kept "
                    "(goal: under 20 ms)\n",
                    limit.constData(), worst, view.getViewer()->lines());
        // Takes the limit away again, so that the phases after this one don't run under it.
        qunsetenv("STRIX_OUTPUT_LIMIT");
        discardEnvCache();
    }

    {
        ViewerData data;
        CompactSet<int> all;
        all.insertRange(Range<int>(0, ranks));
        PhaseClock timer;
        for (int i = 0; i < 10000; ++i) {
            // Mostly everyone, now and then one rank on its own.
            CompactSet<int> some = all;
            // One block in a hundred goes to a single rank: block 300 to rank 300, taken modulo
            // the job size for small jobs. This splits the ranks into ranges with different
            // histories, where blocks for everyone alone would leave them together.
            if (i % 100 == 0) {
                some = CompactSet<int>();
                some.insertRange(Range<int>(i % ranks, i % ranks + 1));
            }
            data.append(some, QStringLiteral("block %1\n").arg(i), QColor());
        }
        std::printf("ViewerData, 10000 blocks over %d ranks: %s, %d ranges "
                    "(goal: under 1000 ms)\n",
                    ranks, times(timer).constData(), data.rangeCount());
    }

    {
        ReadyTool tool;
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        std::vector<std::unique_ptr<CountingView>> registered;
        for (int i = 0; i < views; ++i)
            registered.push_back(std::make_unique<CountingView>());
        PhaseClock timer;
        for (int burst = 0; burst < 10; ++burst) {
            // The value alternates, so each burst holds a real change; the other four setters
            // repeat the same values.
            Morphable::setEnableWatches(burst % 2);
            Morphable::setInteractiveInputEnabled(true);
            Morphable::setCudaEnabledinSession(false);
            Morphable::setCatchForkExecSupported(true);
            Morphable::setSignalDispositionsSupported(true);
            // The broadcast waits for the event loop, which lets five setters share one. Without
            // this turn the bursts would run together and the count of 10 could not be reached.
            QCoreApplication::processEvents();
        }
        std::printf("%d views, 10 bursts of 5 setters: %s, %d hook calls per view "
                    "(goal: one broadcast per burst, 10)\n",
                    views, times(timer).constData(), registered.front()->calls);
        // Removed before the clock restarts, so that neither their destruction nor their presence
        // weighs on the next figure.
        registered.clear();

        timer.restart();
        std::vector<std::unique_ptr<CountingView>> many;
        // Room is reserved up front to keep the vector's own growth out of the time for creating
        // and destroying the views.
        many.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            many.push_back(std::make_unique<CountingView>());
        many.clear();
        std::printf("10000 Morphables created and destroyed: %s (goal: under 100 ms)\n",
                    times(timer).constData());
        // The tool is a local of this block, so the global pointer is cleared before it goes.
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    }

    {
        StartupProgressDialog dialog(nullptr, QString(), 100000);
        PhaseClock timer;
        // Reports arrive one process at a time, the least favourable grouping, so any work done
        // per report is multiplied by 100,000. The printed counts show whether a report was lost.
        for (int i = 0; i < 100000; ++i)
            dialog.processesConnected(1);
        for (int i = 0; i < 100000; ++i)
            dialog.processesReady(1);
        std::printf("100000 connected and 100000 ready reports: %s, %d/%d counted "
                    "(goal: under 1000 ms)\n",
                    times(timer).constData(), dialog.connectedCount(), dialog.readyCount());
    }
    return 0;
}
