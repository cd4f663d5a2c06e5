// Links: strix-profiler-mainwindow strix-testing
// The profiler window's analysis entries as a user waits for them: the
// program details of a profile whose launch had 10,000 environment entries,
// made, filled (metadata, environment and the text report) and shown, goal
// 200 ms; and the Window menu's about-to-show, goal 5 ms. The peers: a plain
// QTextEdit given the same environment page, and a loop that sets the
// enabled state of as many actions as the menu holds.
//
// Run from the source tree (the report definitions are read from
// resources/yardsticks).
// Usage: profilerwindowdetails [environment entries (10000)]

#include "benchutil.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/session/lumargparser.h"
#include "testing/copytree.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <memory>

namespace {

class ProfilerStandIn : public ZorvaneTool
{
};

} // namespace

int main(int argc, char **argv)
{
    const QString definitions
            = QDir::current().absoluteFilePath(QStringLiteral("resources/yardsticks"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argument(argc, argv, 1, 10000);

    Portal::setLocalPortal(new InProcessPortal);
    ZorvaneGlobalsFixture globals;
    if (!globals.isValid() || !QFileInfo(definitions).isDir()
        || !copyTree(definitions,
                     QDir(globals.installPath()).filePath(QStringLiteral("yardsticks")))) {
        std::fprintf(stderr, "run from the source tree: resources/yardsticks is needed\n");
        return 2;
    }
    qunsetenv("STRIX_PARTIAL_REPORT_SOURCE");
    ProfilerStandIn tool;
    MainGUI::setProfilerToolInstance(&tool);
    ZorvaneTool::setCurrentTool(&tool);
    QTemporaryDir configDir;
    KIVConfig config(configDir.filePath(QStringLiteral("system")),
                     configDir.filePath(QStringLiteral("user")));
    LUMArgParser parser(QStringList {QStringLiteral("strix")}, Platform::Other);
    parser.parseAll();
    auto logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    logic->init();
    logic->initMenuBar();

    auto generated = ProfileGenerator::profile(ProfileGenerator::realisticRun(100, 64));
    QStringList environment;
    for (int i = 0; i < entries; ++i)
        environment << QStringLiteral("VARIABLE_%1=/opt/<tools>/bin:&%1").arg(i);
    generated->setLaunchEnvironment(environment);
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(*generated);
    if (!logic->setProfilerData(profile.get(), nullptr))
        return 1;

    const double details = fastestMs(5, [&] {
        delete logic->programDetailsDialog();
        logic->showProgramDetailsDialog();
        QCoreApplication::processEvents();
    });
    const QString page = environment.join(QLatin1Char('\n')).toHtmlEscaped();
    const double detailsPeer = fastestMs(5, [&] {
        QTextEdit edit;
        edit.setHtml(QStringLiteral("<pre>") + page + QStringLiteral("</pre>"));
        edit.show();
        QCoreApplication::processEvents();
    });
    std::printf("%-44s %8.2f ms   peer %8.2f ms   ratio %5.2f   (goal 200 ms)\n",
                qPrintable(QStringLiteral("program details, %1 environment entries").arg(entries)),
                details, detailsPeer, detailsPeer > 0 ? details / detailsPeer : 0.0);

    QMenu *window = nullptr;
    for (QAction *action : MainWindow::getWindow()->menuBar()->actions()) {
        if (action->text() == QLatin1String("&Window"))
            window = action->menu();
    }
    if (!window)
        return 1;
    const int calls = 1000;
    const double menu = fastestMs(3, [&] {
                            for (int i = 0; i < calls; ++i)
                                emit window->aboutToShow();
                        })
            / calls;
    const QList<QAction *> actions = window->actions();
    const double menuPeer = fastestMs(3, [&] {
                                for (int i = 0; i < calls; ++i)
                                    for (QAction *action : actions)
                                        action->setEnabled(i % 2 == 0);
                            })
            / calls;
    std::printf("%-44s %8.4f ms   peer %8.4f ms   ratio %5.2f   (goal 5 ms)\n",
                "Window menu about to show", menu, menuPeer, menuPeer > 0 ? menu / menuPeer : 0.0);
    logic->resetProfilerData();
    logic.reset();
    MainWindow::destroyWindow();
    return 0;
}
