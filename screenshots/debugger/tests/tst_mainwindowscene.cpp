// The overview picture of the debugger window, made by the real controller
// in a coroutine in a fresh working directory, and what the scene leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/groupcolours.h"
#include "common/projectfiles/projectfiles.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/threadgroupwidget.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debuggerwindow.h"
#include "overviewshown.h"
#include "scenerun.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using scenerun::runScenes;

using overviewshown::holdsDisc;
using overviewshown::Overview;

} // namespace

class tst_MainWindowScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overview_data();
    void overview();
    void markedLines();
    void missingExampleFailsTheScene();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_MainWindowScene::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_MainWindowScene::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_MainWindowScene::overview_data()
{
    // The installation the run reads: the tests' shared one, or one of its
    // own at a long path (as a build tree or an installation elsewhere may
    // lie).
    QTest::addColumn<bool>("shared");
    QTest::newRow("shared installation") << true;
    QTest::newRow("installation at a long path") << false;
}

void tst_MainWindowScene::overview()
{
    QFETCH(bool, shared);
    QTemporaryDir own;
    QString install = DebuggerWindow::sharedTree();
    if (!shared) {
        install = DebuggerWindow::treeAtLongPath(own);
        QVERIFY(!install.isEmpty());
    }
    DebuggerWindow window(install);
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    Overview shown;

    // Noted until the picture is written: its grab paints the window as the
    // picture shows it, before the scene gives its state back.
    Screenshots::setPictureWatch([&](const QString &, const QSize &, double) {
        shown.noteProjectFilesCut(window.logic);
    });
    const int status = runScenes(script, QStringLiteral("mainWindow"), nullptr,
                                 scenerun::untilWritten(QStringLiteral("kiv_main_window.png"),
                                                        [&] { shown.note(main, window.logic); }));
    Screenshots::setPictureWatch({});
    QCOMPARE(status, 0);
    // At the scene's size, at least the one it asks for.
    QVERIFY2(shown.size.width() >= 1280 && shown.size.height() >= 960,
             qPrintable(QStringLiteral("%1x%2").arg(shown.size.width()).arg(shown.size.height())));

    // One tab of the example, under the path its session reports.
    QCOMPARE(shown.editorFiles, QStringList {QStringLiteral("/home/user/kiv/examples/hello.c")});
    QVERIFY2(shown.elidedTabs.isEmpty(), qPrintable(shown.elidedTabs.join(QLatin1String(", "))));
    // Project Files lists the example.
    QVERIFY2(shown.projectFiles.contains(QStringLiteral("hello.c")),
             qPrintable(shown.projectFiles.join(QLatin1String(", "))));
    // In the examples folder of the installation, where an installed
    // program keeps it, whichever tree the run read it from: not below the
    // temporary folder the tests' installation lies in.
    QVERIFY2(shown.projectFiles.contains(QStringLiteral("/opt/tavrel/strix/examples")),
             qPrintable(shown.projectFiles.join(QLatin1String(", "))));
    for (const QString &text : qAsConst(shown.projectFiles))
        QVERIFY2(!text.contains(install), qPrintable(text));
    // Each of its rows in sight reads whole, none cut across at the bottom.
    QVERIFY2(shown.projectFilesCut.isEmpty(),
             qPrintable(shown.projectFilesCut.join(QLatin1String(", "))));
    QCOMPARE(shown.currentGroup, QStringLiteral("All"));
    QCOMPARE(shown.threads, 1);

    // Both highlighted lines in view.
    for (int line : KIVScreenshots::overviewLineHighlights().keys())
        QVERIFY2(shown.shownLines.contains(line), qPrintable(QString::number(line)));

    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_main_window.png")});
    const QImage picture(mWork.filePath(QStringLiteral("kiv_main_window.png")));
    QCOMPARE(picture.width(), 800);
    const int r = 2 * QFontMetrics(QFont(QStringLiteral("Sans"), 14, 75)).height() / 3;
    // Discs 2 and 4 stand in the process groups and the locals, off the
    // locals' values.
    QVERIFY(shown.groups.isValid() && shown.locals.isValid());
    QVERIFY(holdsDisc(picture, shown.groups, r / 2));
    QVERIFY2(holdsDisc(picture, shown.locals, r / 2),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(shown.locals.x())
                            .arg(shown.locals.y())
                            .arg(shown.locals.width())
                            .arg(shown.locals.height())));
    QVERIFY(!shown.values.isEmpty());
    // The expressions evaluated in process 1, the scene's, as the Locals
    // show its variables; disc 5 off their values.
    QCOMPARE(shown.evaluated,
             QStringList({QStringLiteral("bigArray[3]=80003"), QStringLiteral("my_rank=1"),
                          QStringLiteral("x + y=10012")}));
    for (const QRect &text : shown.values + shown.evaluatedValues)
        QVERIFY2(!holdsDisc(picture, text, r / 2),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(text.x())
                                .arg(text.y())
                                .arg(text.width())
                                .arg(text.height())));
    // Eight discs, each in what it marks, wherever the layout put it, and
    // none over a text the window shows.
    const QList<QPoint> discs = overviewshown::discCentres(picture, Screenshots::overviewLabelRadius());
    QCOMPARE(discs.size(), 8);
    const QStringList missing = overviewshown::unmarked(discs, shown.marked);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    const QStringList covered =
        overviewshown::coveredTexts(discs, Screenshots::overviewLabelRadius(), shown.texts);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1String("; "))));

    // Back as it was, but for the title (a size above the window's smallest).
    QCOMPARE(main->size(), window.startSize);
    QCOMPARE(main->windowTitle(), QStringLiteral("%1 - %2 %3")
                                      .arg(DebuggerTool::instance()->getFriendlyName(),
                                           QLatin1String(Branding::SuiteName), sc_version()));
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QVERIFY(!window.logic->canKillSession());
    // The group box and the threads strip empty again.
    auto *box = main->findChild<QComboBox *>(QStringLiteral("group_selector"));
    QVERIFY(box);
    QCOMPARE(box->count(), 0);
    auto *strip = main->findChild<ThreadGroupWidget *>();
    QVERIFY(strip && strip->mainRow());
    QVERIFY(strip->mainRow()->getItems().isEmpty());
}

void tst_MainWindowScene::markedLines()
{
    const QHash<int, QColor> lines = KIVScreenshots::overviewLineHighlights();
    QCOMPARE(lines.size(), 2);
    const QColor group = getKIVColor(1);
    QCOMPARE(lines.value(141), group);
    QCOMPARE(lines.value(148), QColor((group.red() + 384) / 3, (group.green() + 384) / 3,
                                      (group.blue() + 384) / 3));
}

void tst_MainWindowScene::missingExampleFailsTheScene()
{
    QTemporaryDir empty;
    DebuggerWindow window(empty.path());
    MainWindow *main = MainWindow::getWindow();
    main->resize(1300, 1000);
    main->show();
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QCOMPARE(runScenes(script, QStringLiteral("mainWindow"), &messages), 1);
    bool named = false;
    for (const QString &message : messages)
        named = named || message.startsWith(QLatin1String("Screenshot scene mainWindow failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
    // The guards that were made put everything back.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(main->size(), QSize(1300, 1000));
}

SCENE_TEST_MAIN(tst_MainWindowScene)
#include "tst_mainwindowscene.moc"
