// The debugger's message queue picture as a user of the screenshot script
// waits for it: the scene run in the script's coroutine, from the made-up
// queues to the PNG on disk, beside a peer that fills a plain tree with the
// same twelve receives and saves its grab.
//
// Usage: dialogscenes [repeats]
// Links: strix-screenshots-debugger strix-testing

#include "bench/benchutil.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "platform/kiv-util/coroutine.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class BenchTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    bool isDebugger() const override { return true; }
};

class BenchParser : public InteractiveToolArgParser
{
public:
    BenchParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        // The list holds only a program name, so there are no options to parse. In this
        // constructor's body the override of isInteractive() is already in effect for virtual
        // calls; in the base constructor it would not be.
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

// Returns the code the event loop was left with, so the run has to end the loop itself; until it
// does, this call blocks. The caller takes any code but 0 as a failure.
int runScene(Screenshots &script, const QString &name)
{
    Coroutine *run = Screenshots::createRun(&script, name);
    run->setAutoDelete(true);
    // The zero timer fires only once exec() is processing events. Calling cont() directly could
    // let the run ask for the loop's exit before the loop exists, and that request would be lost.
    QTimer::singleShot(0, run, &Coroutine::cont);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when constructed, so this has to come first. A
    // platform named by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Files saved under relative names from here on land in the temporary directory.
    QDir::setCurrent(dir.path());
    BenchTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    MainGUI::setDebuggerToolInstance(&tool);
    {
        KIVConfig config(dir.filePath(QStringLiteral("system")),
                         dir.filePath(QStringLiteral("user")));
        BenchParser parser;
        auto logic = std::make_unique<KIVMainGUI>(*MainWindow::getWindow(), &parser);
        logic->init();
        logic->initMenuBar();
        logic->initWindowLayout();
        logic->buildDockContents();
        MainWindow::getWindow()->resize(1200, 900);
        KIVScreenshots script(MainWindow::getWindow(), logic.get());
        int failures = 0;
        const double scene = medianMs(repeats, [&] {
            // Adds 1 for a non-zero code; a failed run is still timed.
            failures += runScene(script, QStringLiteral("messageQueues")) != 0;
        });
        const double peer = medianMs(repeats, [&] {
            QTreeWidget tree;
            tree.resize(700, 500);
            for (int communicator = 0; communicator < 3; ++communicator) {
                auto *top = new QTreeWidgetItem(
                    &tree, QStringList {QStringLiteral("Group %1").arg(communicator + 1)});
                // The addresses step by decimal 100 but print in hex: k = 0 gives 0x80bf00, k = 1
                // gives 0x80bf64. The tree owns the items and frees them at the end of each
                // repeat.
                for (int k = 0; k < 12; ++k)
                    new QTreeWidgetItem(
                        top, QStringList {QStringLiteral("Receive: 0x%1")
                                              .arg(0x80bf00 + 100 * k, 0, 16),
                                          QStringLiteral("Data: 1 * MPI_CHAR")});
                // Collapsed groups would leave their receives out of the grab.
                top->setExpanded(true);
            }
            tree.show();
            tree.grab().save(dir.filePath(QStringLiteral("peer.png")));
        });
        std::printf("message queue scene, run to its PNG: %.1f ms (goal: under 1000 ms, "
                    "%d failed runs); plain tree of the receives grabbed and saved: %.1f ms; "
                    "ratio %.1f\n",
                    scene, failures, peer, peer > 0 ? scene / peer : 0.0);
        // The script was given this raw pointer and lives until the closing brace, so it must run
        // no scene after this.
        logic.reset();
    }
    MainWindow::destroyWindow();
    // Both registrations hold the address of the local tool, so they are cleared before it goes
    // out of scope.
    MainGUI::setDebuggerToolInstance(nullptr);
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    // Leaves the temporary directory before its destructor removes it.
    QDir::setCurrent(previous);
    return 0;
}
