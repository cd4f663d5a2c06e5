// The debugger's dialog pictures as a user of the screenshot script waits for
// them: the attach scene, whose scan of this machine runs through the
// scripted remote-exec, from the dialog to its PNG (median of repeats, in one
// process), and the thirty-five dialog scenes in one run. The peer of the
// scan runs the same listing through the same remote-exec and fills a plain
// tree with its rows; the peer of the run grabs and saves a plain dialog as
// many times. Goals: a scan 2 s, the run 40 s. Run it under xvfb-run with
// QT_QPA_PLATFORM=xcb for the figures of an X server.
//
// Usage: dialogscenesrun [repeats]
// Links: strix-screenshots-debugger strix-testing

#include "bench/benchutil.h"
#include "common/utils/zorvaneglobals.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/debugger/tests/debuggerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/scriptedscanhosts.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    int failures = 0;
    {
        ZorvaneGlobalsFixture globals;
        const QString scripts = globals.globals()->resourcesPath() + QStringLiteral("/scripts");
        ScriptedScanHosts hosts(scripts);
        DebuggerWindow window;
        if (!hosts.isValid()) {
            std::fprintf(stderr, "the scripted remote-exec could not be installed\n");
            return 1;
        }
        MainWindow *main = MainWindow::getWindow();
        main->resize(1400, 1000);
        main->show();
        KIVScreenshots script(main, window.logic);

        const double scan = medianMs(repeats, [&] {
            failures += scenerun::runScenes(script, QStringLiteral("attachDialog")) != 0;
        });
        const double scanPeer = medianMs(repeats, [&] {
            QProcess listing;
            listing.start(scripts + QStringLiteral("/remote-exec"),
                          {QStringLiteral("--"), QStringLiteral("localhost"), QStringLiteral("ps"),
                           QStringLiteral("-eo"), QStringLiteral("pid,ppid,args")});
            listing.waitForFinished(10000);
            QTreeWidget tree;
            tree.resize(650, 500);
            for (const QByteArray &line : listing.readAllStandardOutput().split('\n'))
                new QTreeWidgetItem(&tree, QStringList {QString::fromLocal8Bit(line.trimmed())});
            tree.show();
            tree.grab().save(work.filePath(QStringLiteral("peer.png")));
        });
        std::printf("attach scene over the scripted scan, to its PNG: %.1f ms (goal: under 2000 "
                    "ms); plain listing through remote-exec into a tree, grabbed and saved: %.1f "
                    "ms; ratio %.1f\n",
                    scan, scanPeer, scanPeer > 0 ? scan / scanPeer : 0.0);

        const QStringList &scenes = scenerun::dialogScenes();
        const double run = medianMs(1, [&] {
            failures += scenerun::runScenes(script, scenes.join(QLatin1Char(','))) != 0;
        });
        const double runPeer = medianMs(1, [&] {
            for (int i = 0; i < scenes.size(); ++i) {
                QDialog dialog;
                dialog.resize(556, 553);
                dialog.show();
                dialog.grab().save(work.filePath(QStringLiteral("peer.png")));
            }
        });
        std::printf("%lld dialog scenes in one run: %.1f ms (goal: under 40000 ms, %d failed "
                    "runs); as many plain dialogs grabbed and saved: %.1f ms; ratio %.1f\n",
                    qint64(scenes.size()), run, failures, runPeer,
                    runPeer > 0 ? run / runPeer : 0.0);
    }
    QDir::setCurrent(previous);
    return 0;
}
