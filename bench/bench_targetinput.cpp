// Links: strix-mainwindow strix-testing
// Sending a large input file to the program: the file is read, sent and
// echoed into the program output dock through the main window's echo of
// standard input. The file is read by a background task on the portal's
// host and arrives in pieces; the echo comes in pieces, one per turn of the
// event loop; the figure that matters is the longest time the window is held
// up at once. By default the portal is a remote one (in process: every piece
// is marshalled as it would be for the wire); "local" reads on this host.
//
// Usage: targetinput [megabytes] [runs] [remote|local]

#include "bench/benchutil.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/targetinputview.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

class BenchTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
    bool isLogicInitialised() const override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argument(argc, argv, 1, 10);
    const int runs = argument(argc, argv, 2, 3);

    ZorvaneGlobalsFixture globals;
    BenchTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    ScriptedLaunchHost host;
    const bool local = argc > 3 && qstrcmp(argv[3], "local") == 0;
    host.setActsAsRemote(!local);
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system"),
                     globals.scratchPath() + QStringLiteral("/user"));
    VProcessGroup group(QStringLiteral("All"), QColor(Qt::black));

    // Lines of about 60 characters, as a program's input data would be.
    const QString path = globals.scratchPath() + QStringLiteral("/input.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const qint64 total = qint64(megabytes) * 1024 * 1024;
        QByteArray line;
        for (qint64 written = 0, n = 0; written < total; written += line.size(), ++n) {
            line = QByteArray::number(n).rightJustified(10, '0')
                + " 3.14159 2.71828 1.41421 1.73205 0.57721 4.66920\n";
            file.write(line);
        }
    }

    MainWindow *window = MainWindow::getWindow();
    {
        MainGUI logic(*window, nullptr);
        logic.init();
        window->show();
        TargetInputView *view = logic.getDockOutputView()->getTargetInputView();
        std::printf("sending %d MB (%d runs, %s portal)\n", megabytes, runs,
                    local ? "local" : "remote");
        for (int run = 0; run < runs; ++run) {
            PhaseClock all;
            PhaseClock first;
            view->sendFile(path);
            const double sendMs = first.wallMs();
            const double sendCpu = first.cpuMs();
            TurnTimes longest;
            int turns = 0;
            while (view->isEchoPending()) {
                const bool reading = view->readsInFlight() > 0;
                PhaseClock one;
                QCoreApplication::processEvents();
                longest.add(one.wallMs(), one.cpuMs());
                if (qEnvironmentVariableIsSet("BENCH_SLOW_TURNS")
                    && one.cpuMs() > qEnvironmentVariableIntValue("BENCH_SLOW_TURNS"))
                    std::printf("  turn %d (%s): cpu %.1f ms\n", turns,
                                reading ? "reading" : "echoing", one.cpuMs());
                ++turns;
            }
            std::printf("run %d: all wall %.0f ms, cpu %.0f ms; send step (file information, "
                        "read started) wall %.1f ms, cpu %.1f ms; %d turns while reading and "
                        "echoing, %s (goal: every step under 100 ms)\n",
                        run + 1, all.wallMs(), all.cpuMs(), sendMs, sendCpu, turns,
                        longest.text().c_str());
        }
        {
            // The portal's synchronous whole-file read, for comparison: once
            // the only way, all of it in one step. Measured last, so that the
            // runs above start on a cold heap.
            PhaseClock read;
            QString contents;
            Portal::getInstance()->readTextFile(path, contents);
            std::printf("synchronous portal read alone: wall %.1f ms, cpu %.1f ms\n", read.wallMs(),
                        read.cpuMs());
        }
    }
    MainWindow::destroyWindow();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    return 0;
}
