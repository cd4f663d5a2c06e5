// The debugger's view scenes of the screenshot script, as a user of the
// script waits for them, over the real debugger window and the example
// sources of the screenshots:
// - the 33 view scenes in one run, the raw command's one-second pause
//   included, beside a peer that grabs the main window and writes it as a
//   PNG 33 times and pauses one second (goal: at most 40 s);
// - the disassembly window filled with the disassembly scene's listing and
//   painted, beside a plain tree widget of the same 208 rows (goal: at most
//   200 ms);
// - each tool-tip scene, whose forced tag rebuild over the tree it waits
//   for, and the forced rebuild alone, beside ctags run by hand on the same
//   files with the same arguments (goal: the rebuild at most 2 s). The index
//   knows the program and hello.c, as after the whole window's scene, and
//   the build tree's libexec ctags does the work.
//
// Usage: viewscenes [repeats] [whole runs]
// Links: strix-screenshots-debugger strix-testing

#include "bench/benchutil.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/tasks/rebuildindextask.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/debugger/tests/debuggerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// Runs the scenes in the window and returns the milliseconds, or a negative
// figure when the run failed.
double timedRun(KIVScreenshots &script, const QString &names)
{
    QStringList messages;
    QElapsedTimer timer;
    timer.start();
    const int status = scenerun::runScenes(script, names, &messages);
    const double ms = elapsedMs(timer);
    if (status != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(names),
                     qPrintable(messages.join(QLatin1Char('\n'))));
        return -1;
    }
    return ms;
}

// Lets the events run for the given time, as the scene's pause does.
void pause(int ms)
{
    QTimer::singleShot(ms, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

void fillPlainTree(const QList<DisassemblyResponse::Instruction> &listing)
{
    QTreeWidget tree;
    tree.setColumnCount(4);
    tree.resize(722, 600);
    QList<QTreeWidgetItem *> items;
    for (const DisassemblyResponse::Instruction &instruction : listing) {
        items.append(new QTreeWidgetItem(QStringList {
            QStringLiteral("0x%1 %2").arg(instruction.address, 0, 16).arg(instruction.symbol),
            QString::fromLatin1(instruction.bytes.toHex(' ')), instruction.name,
            instruction.operands}));
    }
    tree.addTopLevelItems(items);
    tree.show();
    tree.grab();
}

// The forced rebuild of the project files index, until it is idle again.
double forcedRebuild(ProjectFilesIndex *index)
{
    QEventLoop loop;
    QObject::connect(index, &ProjectFilesIndex::busyFinished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!index->isBusy())
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    index->scheduleRebuildIndexTask(true);
    poll.start(1);
    loop.exec();
    return elapsedMs(timer);
}

double ctagsByHand(const QString &file, const QString &output)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ctags"));
    if (program.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess ctags;
    ctags.start(program, RebuildIndexTask::ctagsArguments(output));
    if (!ctags.waitForStarted())
        return -1;
    ctags.write(file.toLocal8Bit() + '\n');
    ctags.closeWriteChannel();
    ctags.waitForFinished();
    return elapsedMs(timer);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argument(argc, argv, 1, 5);
    const int wholeRuns = argument(argc, argv, 2, 1);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    int failures = 0;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1400, 1000);
        main->show();
        KIVScreenshots script(main, window.logic);

        // The disassembly window first, before the whole run has warmed
        // everything up, and then again.
        const QList<DisassemblyResponse::Instruction> listing = KIVScreenshots::sweep1dListing();
        const auto [filled, plain] = fastestByTurnsMs(
            repeats,
            [&] {
                return fastestMs(1, [&] {
                    DisassemblyActor actor(nullptr);
                    DisassemblyWindow disassembly(&actor, nullptr);
                    disassembly.symbolChanged(QStringLiteral("sweep1d"));
                    disassembly.disassembly(listing);
                    disassembly.show();
                    disassembly.grab();
                });
            },
            [&] { return fastestMs(1, [&] { fillPlainTree(listing); }); });
        std::printf("disassembly window filled with %d rows and painted: %.1f ms (goal: at most "
                    "200 ms); plain tree widget of the same rows: %.1f ms; ratio %.2f\n",
                    int(listing.size()), filled, plain, ratio(filled, plain));

        // The index knows the program and its source as after the whole
        // window's scene of a run, so that the forced rebuilds run ctags.
        ProjectFilesIndex *index = window.logic->getFileIndex();
        if (!index) {
            std::printf("no project files index\n");
            return 1;
        }
        const QString hello = QDir(QStringLiteral(SCREENSHOT_DATA_DIR))
                                  .filePath(QStringLiteral("examples/hello.c"));
        // The build tree as the installation, whose libexec directory holds
        // the system's ctags, and a configuration directory for the tags.
        ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
        if (!QFileInfo(QDir(globals->libexecPath()).filePath(QStringLiteral("ctags")))
                 .isExecutable())
            globals->setLocationsFromInstallPath(
                QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
        if (globals->localConfigDir().isEmpty())
            globals->setLocalConfigDir(window.dir.filePath(QStringLiteral("config")));
        QDir().mkpath(globals->localConfigDir());
        index->addTarget(QStringLiteral("/home/users/kiv/examples/hello"));
        index->addAdditionalLocalFile(hello, hello, ProjectFilesIndex::Internal);
        int rebuilds = 0;
        QObject::connect(index, &ProjectFilesIndex::rebuildIndexFinished, [&] { ++rebuilds; });

        // The tool-tip scenes, each waiting for its forced tag rebuild.
        for (const char *scene :
             {"codeViewerToolTipGroup", "codeViewerToolTipProcess", "codeViewerToolTipThread"}) {
            double fastest = 1e300;
            for (int i = 0; i < repeats; ++i) {
                const double ms = timedRun(script, QLatin1String(scene));
                if (ms < 0) {
                    ++failures;
                    break;
                }
                fastest = std::min(fastest, ms);
            }
            std::printf("scene %s with its forced tag rebuild: %.1f ms (goal for the rebuild: at "
                        "most 2000 ms)\n",
                        scene, fastest);
        }
        const int sceneRebuilds = rebuilds;
        const auto [rebuild, byHand] = fastestByTurnsMs(
            repeats, [&] { return forcedRebuild(index); },
            [&] { return ctagsByHand(hello, work.filePath(QStringLiteral("peer.tags"))); });
        std::printf("forced tag rebuild of the index alone: %.1f ms (goal: at most 2000 ms); "
                    "ctags by hand on the same file: %.1f ms; ratio %.1f\n",
                    rebuild, byHand, ratio(rebuild, byHand));
        std::printf("ctags of the rebuild: %s\n",
                    qPrintable(QDir(globals->libexecPath()).filePath(QStringLiteral("ctags"))));
        std::printf("rebuilds finished: %d in the scenes, %d alone (tags file %s)\n", sceneRebuilds,
                    rebuilds - sceneRebuilds,
                    QFileInfo::exists(index->getTagsFileName()) ? "written" : "missing");
        if (rebuilds < 3 * repeats + repeats || !QFileInfo::exists(index->getTagsFileName()))
            ++failures;

        // The whole run of the 33 scenes.
        const QString names = scenerun::viewScenes().join(QLatin1Char(','));
        for (int i = 0; i < wholeRuns; ++i) {
            const double run = timedRun(script, names);
            if (run < 0) {
                ++failures;
                break;
            }
            const int pictures = QDir(work.path()).entryList(QDir::Files).size()
                - QDir(work.path()).entryList({QStringLiteral("peer*")}, QDir::Files).size();
            if (pictures < scenerun::viewScenes().size()) {
                std::fprintf(stderr, "only %d pictures written\n", pictures);
                ++failures;
            }
            const double peer = fastestMs(1, [&] {
                for (int k = 0; k < scenerun::viewScenes().size(); ++k)
                    main->grab().save(work.filePath(QStringLiteral("peer%1.png").arg(k)));
                pause(1000);
            });
            std::printf("the 33 view scenes in one run: %.1f ms (goal: at most 40000 ms); 33 "
                        "main-window PNGs and a one-second pause: %.1f ms; ratio %.2f\n",
                        run, peer, ratio(run, peer));
        }
    }
    QDir::setCurrent(previous);
    return failures == 0 ? 0 : 1;
}
