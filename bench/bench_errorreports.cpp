// Cost of error reports at the sizes of large jobs: one message reported by
// many distinct ranks, gathered into one message box (its text is rebuilt
// when the event loop turns, not per report), and a stream of reports
// translated through the fallback that compares whole traces.
//
// Usage: errorreports [reports] [rounds]

#include "common/errors/exceptionhandler.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "common/protocol/exception.h"
#include "testing/errorfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Translates without showing anything.
class DiscardingHandler : public ExceptionHandler
{
public:
    DiscardingHandler() : ExceptionHandler(true) {}
    int shown = 0;

protected:
    void showMessage(const Exception &, const ExceptionUiInfo &) override { ++shown; }
};

double gatherIntoOneBox(ErrorFixture &fixture, int reports, bool &ok)
{
    QWidget window;
    GuiExceptionHandler handler(true, &window);
    handler.setContext(fixture.context());
    Exception e(QStringLiteral("5090"), {QStringLiteral("node lost")});
    QElapsedTimer timer;
    timer.start();
    for (int rank = 0; rank < reports; ++rank) {
        CompactSet<int> ranks;
        ranks.insertRange(Range<int>(rank, rank + 1));
        e.setNodeIds(ranks);
        handler.handleException(&e);
    }
    QCoreApplication::processEvents();
    const double ms = msSince(timer);
    ParallelMessageBox *box =
        handler.dialog(GuiExceptionHandler::messageKey(QStringLiteral("Cannot use heterogeneous system support: node lost")));
    ok = box && box->processes().totalSize() == reports;
    if (box)
        box->hide();
    return ms;
}

double throughFallback(ErrorFixture &fixture, int reports, bool &ok)
{
    DiscardingHandler handler;
    handler.setContext(fixture.context());
    // Built once: an unknown trace and one that matches a row by suffix.
    Exception unknown(QStringLiteral("5999, 7"), {QStringLiteral("m")});
    Exception suffix(QStringLiteral("4001, 3007, 9011"), {QStringLiteral("m")});
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < reports; ++i)
        handler.handleException(i % 2 ? &unknown : &suffix);
    const double ms = msSince(timer);
    ok = handler.shown == reports;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (reports <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: errorreports [reports] [rounds]\n");
        return 2;
    }
    ErrorFixture fixture;
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        bool ok1 = false;
        bool ok2 = false;
        best[0] = std::min(best[0], gatherIntoOneBox(fixture, reports, ok1));
        best[1] = std::min(best[1], throughFallback(fixture, reports, ok2));
        if (!ok1 || !ok2) {
            std::fprintf(stderr, "round %d gave wrong results\n", round);
            return 1;
        }
    }
    std::printf("%d reports of one message into one box: %.1f ms (goal 2000)\n", reports, best[0]);
    std::printf("%d reports through the fallback: %.1f ms (goal 1000)\n", reports, best[1]);
    return 0;
}
