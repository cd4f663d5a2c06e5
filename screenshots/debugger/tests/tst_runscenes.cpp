// The run, launch and core pictures, and the settings each leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "debuggerwindow.h"
#include "gui-util/detailswidget.h"
#include "scenerun.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

// The scenes save their pictures into the current directory, so every test runs inside a temporary
// one. QtTest calls init and cleanup round each test and each data row.
class tst_RunScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void singleProcessGivesTheModesBack_data();
    void singleProcessGivesTheModesBack();
    void manualLaunchGivesTheModeBack_data();
    void manualLaunchGivesTheModeBack();
    void briskLaunchLeavesTheSettings_data();
    void briskLaunchLeavesTheSettings();
    void mpiDetailsOutlineCoversTheRow();
    void rankWarningLeavesTheHandler();
    void coreFilesInTheGivenOrder();

private:
    // One directory serves all the tests of the object, which is why cleanup has to empty it
    // between them.
    QTemporaryDir mWork;
    // The directory to return to, noted by init before it moves away.
    QString mPrevious;
};

void tst_RunScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_RunScenes::cleanup()
{
    // Leaves the temporary directory first, so that it is not the current one when it is deleted
    // along with the test object. QtTest calls this after a failed test too.
    QDir::setCurrent(mPrevious);
    // A picture left here would break the next row of pictures(), which expects to find exactly
    // one file.
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_RunScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // The file name cannot be derived from the scene's: "mpiRankWarning" saves
    // kiv_mpi_rank_error.png, for one. Each row therefore states both.
    QTest::newRow("single") << "runDialogSingleProc" << "kiv_run_dialog_single_process.png";
    QTest::newRow("multi") << "runDialogMultiproc" << "kiv_run_dialog_multi_process.png";
    QTest::newRow("details") << "runDialogMPIDetails" << "apx_set_mpi_run.png";
    QTest::newRow("brisk") << "kivBriskLaunch" << "kiv_brisk_launch_run_dialog.png";
    QTest::newRow("mmult") << "workedExample_mmult_kiv_run" << "mmult_kiv_run.png";
    QTest::newRow("manual") << "manualLaunch1" << "kiv_manual_launch_window.png";
    QTest::newRow("progress") << "manualLaunchProgress" << "kiv_manual_launch_progress.png";
    QTest::newRow("core") << "kivCoreDialog" << "kiv_open_core_files_window.png";
    QTest::newRow("ranks") << "mpiRankWarning" << "kiv_mpi_rank_error.png";
}

void tst_RunScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // The run dialog at its last paint, its grab: no scroll bar over its
    // sections, no summary cut short.
    QStringList faults;
    // As the picture is saved: its last rows whole, each section of the
    // settings whole in their view and every button whole in the dialog.
    QStringList cutRows;
    // Tells "nothing was cut" from "nothing was looked at": with no run dialog on screen at a
    // save, cutRows would be empty as well.
    bool saved = false;
    // The watch ignores its arguments and measures the live widgets, which are still on screen
    // while the picture is being saved.
    Screenshots::setPictureWatch([&cutRows, &saved](const QString &, const QSize &, double) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->inherits("KIVRun") || !top->isVisible())
                continue;
            saved = true;
            auto *area = top->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
            QWidget *view = area ? area->viewport() : nullptr;
            for (DetailsWidget *section : top->findChildren<DetailsWidget *>()) {
                // Sections outside the scroll area have no place in the view to be measured
                // against, and hidden ones are not in the picture.
                if (!view || !section->isVisibleTo(top) || !view->isAncestorOf(section))
                    continue;
                // The section's place in the viewport's coordinates, where scrolling shows up as
                // an offset. In a view 400 pixels high, a section 80 high at y 350 would end at
                // 430, so it is reported as cut.
                const QRect place(section->mapTo(view, QPoint(0, 0)), section->size());
                if (!view->rect().contains(place))
                    cutRows << section->objectName();
            }
            for (QPushButton *button : top->findChildren<QPushButton *>()) {
                // Buttons inside the scroll area are passed over, since they belong to the
                // sections measured above. The rest have to lie within the dialog itself.
                if (!button->isVisibleTo(top) || (view && view->isAncestorOf(button)))
                    continue;
                if (!top->rect().contains(QRect(button->mapTo(top, QPoint(0, 0)), button->size())))
                    cutRows << button->text();
            }
        }
    });
    // The watch holds references to cutRows and saved. The guard is declared after them and so
    // runs before they are destroyed, also when a failing check returns early.
    const auto watchBack = qScopeGuard([] { Screenshots::setPictureWatch({}); });
    QCOMPARE(scenerun::runScenes(script, scene, nullptr,
                                 [&faults] {
                                     for (QWidget *top : QApplication::topLevelWidgets()) {
                                         if (!top->inherits("KIVRun") || !top->isVisible())
                                             continue;
                                         // The callback may run for several paints. Starting
                                         // afresh each time leaves just the faults of the last
                                         // one, so a scroll bar seen while the dialog is still
                                         // settling does not count.
                                         faults.clear();
                                         auto *area = top->findChild<QScrollArea *>(
                                             QStringLiteral("scrollArea"));
                                         if (area && area->verticalScrollBar()->isVisible())
                                             faults << QStringLiteral("scrolls down");
                                         if (area && area->horizontalScrollBar()->isVisible())
                                             faults << QStringLiteral("scrolls sideways");
                                         for (QLabel *label : top->findChildren<QLabel *>()) {
                                             // 0x2026 is the ellipsis character, which Qt puts
                                             // where it shortens a text to fit.
                                             if (label->isVisibleTo(top)
                                                 && label->text().contains(QChar(0x2026)))
                                                 faults << label->text();
                                         }
                                     }
                                 }),
             0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('|'))));
    // Just these scenes have to show a run dialog; the manual launch, core file and rank warning
    // rows may finish with saved still false.
    if (scene.startsWith(QLatin1String("runDialog")) || scene == QLatin1String("kivBriskLaunch")
        || scene == QLatin1String("workedExample_mmult_kiv_run"))
        QVERIFY(saved);
    QVERIFY2(cutRows.isEmpty(), qPrintable(cutRows.join(QLatin1Char('|'))));
    // An exact list, so a scene that writes a second picture or uses another name fails as well.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    // The details picture is the one exempt from the page's width.
    if (scene != QLatin1String("runDialogMPIDetails"))
        QVERIFY(picture.width() <= Screenshots::pageWidth);
    // No dialog of the scene is left.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu"),
                 qPrintable(widget->metaObject()->className()));
}

void tst_RunScenes::singleProcessGivesTheModesBack_data()
{
    QTest::addColumn<bool>("singleProcess");
    QTest::newRow("group") << false;
    QTest::newRow("single process") << true;
}

// The dialog is pictured in single-process mode; the modes the scene found
// come back.
void tst_RunScenes::singleProcessGivesTheModesBack()
{
    QFETCH(bool, singleProcess);
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // The modes are set through static calls and outlast this test's window, hence the guard
    // below. Group mode is switched off before single-process mode goes on, and the guard goes the
    // opposite way, so the two are not on together.
    Morphable::setGroupMode(!singleProcess);
    Morphable::setSingleProcessMode(singleProcess);
    const auto modesBack = qScopeGuard([] {
        Morphable::setSingleProcessMode(false);
        Morphable::setGroupMode(true);
    });
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runDialogSingleProc")), 0);
    // Compared while the guard has yet to run; afterwards the modes would be the guard's and not
    // the ones the scene left.
    QCOMPARE(Morphable::isGroupMode(), !singleProcess);
    QCOMPARE(Morphable::isSingleProcessMode(), singleProcess);
}

void tst_RunScenes::manualLaunchGivesTheModeBack_data()
{
    // Both starting values are needed: a scene that simply switched the mode off at its end would
    // pass the first row and fail the second.
    QTest::addColumn<bool>("manual");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// The dialog is pictured in manual launch mode; the mode the scene found
// comes back.
void tst_RunScenes::manualLaunchGivesTheModeBack()
{
    QFETCH(bool, manual);
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    window.config->setManualLaunchModeEnabled(manual);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("manualLaunch1")), 0);
    QCOMPARE(window.config->manualLaunchModeEnabled, manual);
}

void tst_RunScenes::briskLaunchLeavesTheSettings_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("arguments");
    // The arguments are what has to follow "mpirun " in the dialog, here "mpirun -np 4
    // examples/wave_c".
    QTest::newRow("brisk") << "kivBriskLaunch" << QStringList {"-np", "4", "examples/wave_c"};
    QTest::newRow("mmult") << "workedExample_mmult_kiv_run" << QStringList {"-n", "8", "./mmult_c"};
}

// The Brisk Launch picture shows the command line; the configuration's own
// launch settings are back afterwards, so the single-process dialog
// pictured next is no Brisk Launch dialog.
void tst_RunScenes::briskLaunchLeavesTheSettings()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, arguments);
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // Values unlike those the scenes show, stored under the Brisk Launch source, so that anything
    // a scene leaves behind there is noticed below.
    window.config->setMpiRun(QStringLiteral("/opt/mpi/bin/mpiexec"), LaunchConfig::FromBriskLaunch);
    window.config->setMpiArguments({QStringLiteral("-n"), QStringLiteral("2")},
                                   LaunchConfig::FromBriskLaunch);
    const bool mpiEnabled = window.config->isMPIEnabled();
    QVERIFY(!window.config->briskLaunchMode);
    {
        // The block ends this recorder before the second one starts, so the texts of the two
        // dialogs are not mixed.
        scenerun::WindowTexts shown("KIVRun");
        QCOMPARE(scenerun::runScenes(script, scene), 0);
        const QString texts = shown.texts.join(QLatin1Char('|'));
        // The list's contains() asks for one whole text equal to the command line, not for a part
        // of a longer one.
        QVERIFY2(shown.texts.contains(QStringLiteral("mpirun ") + arguments.join(QLatin1Char(' '))),
                 qPrintable(texts));
    }
    QVERIFY(!window.config->briskLaunchMode);
    QCOMPARE(window.config->isMPIEnabled(), mpiEnabled);
    QCOMPARE(window.config->getMpiRun(LaunchConfig::FromBriskLaunch),
             QStringLiteral("/opt/mpi/bin/mpiexec"));
    QCOMPARE(window.config->getMpiArguments(LaunchConfig::FromBriskLaunch),
             (QStringList {QStringLiteral("-n"), QStringLiteral("2")}));

    // The same window and script go on to the next scene, as in a run of several pictures; a fresh
    // window would hide settings left behind.
    scenerun::WindowTexts shown("KIVRun");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runDialogSingleProc")), 0);
    const QString texts = shown.texts.join(QLatin1Char('|'));
    QVERIFY2(shown.texts.contains(QStringLiteral("/home/user/kiv/examples/simple")),
             qPrintable(texts));
    // Here the joined string is searched, so the arguments may not turn up even as part of a
    // longer text.
    QVERIFY2(!texts.contains(arguments.join(QLatin1Char(' '))), qPrintable(texts));
}

namespace {

// The smallest rectangle holding every pure red pixel of the picture.
QRect redBounds(const QImage &picture)
{
    // Uniting a null rectangle with a pixel gives that pixel, so the first hit needs no special
    // case, and a picture without red returns a null rectangle. Red at (5, 5) and (9, 7) gives a
    // rectangle at (5, 5), five wide and three high.
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == QColor(255, 0, 0))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Where the MPI implementation row lies in its run dialog at the dialog's
// last paint (the picture's grab).
class RowAtPaint : public QObject
{
public:
    // Installed on the application, the filter sees the dialog's events without needing a pointer
    // to the dialog, which the scene creates later.
    RowAtPaint() { qApp->installEventFilter(this); }
    ~RowAtPaint() override { qApp->removeEventFilter(this); }
    // Overwritten at each paint of the dialog; invalid until the first one that finds the row.
    QRect row;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // A filter runs before the widget handles the event, so this reads the geometry that the
        // paint is about to use.
        if (event->type() == QEvent::Paint && object->inherits("KIVRun")) {
            auto *run = static_cast<QWidget *>(object);
            if (QWidget *widget = run->findChild<QWidget *>(QStringLiteral("mpiImplWidget")))
                row = QRect(widget->mapTo(run, QPoint(0, 0)), widget->size());
        }
        // Passes the event on; returning true here would swallow the paint and leave the dialog
        // undrawn.
        return QObject::eventFilter(object, event);
    }
};

} // namespace

// The outline is drawn round the MPI implementation row, wherever the
// dialog lays it out, and after a Brisk Launch picture as before it.
void tst_RunScenes::mpiDetailsOutlineCoversTheRow()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // The second entry runs two scenes in one go, and its details picture replaces the one from
    // the first pass.
    for (const QString &scenes : {QStringLiteral("runDialogMPIDetails"),
                                  QStringLiteral("kivBriskLaunch, runDialogMPIDetails")}) {
        // A new spy for each pass, so that a row measured in the first cannot stand in for one
        // missing from the second.
        RowAtPaint spy;
        QCOMPARE(scenerun::runScenes(script, scenes), 0);
        QVERIFY(spy.row.isValid());
        const QImage picture(mWork.filePath(QStringLiteral("apx_set_mpi_run.png")));
        QVERIFY(!picture.isNull());
        // Equality asks for the picture and the dialog to share their coordinates and for no pure
        // red elsewhere. A row at (20, 40) of 300 by 30 needs an outline at (17, 37) of 306 by 36.
        const QRect outline = redBounds(picture);
        // Three pixels clear of the row on every side.
        QCOMPARE(outline, spy.row.adjusted(-3, -3, 3, 3));
    }
}

void tst_RunScenes::rankWarningLeavesTheHandler()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("mpiRankWarning")), 0);
    QVERIFY(QFileInfo::exists(mWork.filePath(QStringLiteral("kiv_mpi_rank_error.png"))));
    // The handler itself has to outlive the scene; what must be gone is the dialog under each of
    // its keys and any message box below the main window.
    auto *handler = main->findChild<GuiExceptionHandler *>();
    QVERIFY(handler);
    for (const QString &key : handler->dialogKeys())
        QVERIFY(!handler->dialog(key));
    QVERIFY(main->findChildren<ParallelMessageBox *>().isEmpty());
}

void tst_RunScenes::coreFilesInTheGivenOrder()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    scenerun::WindowTexts shown("CoreDialog");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("kivCoreDialog")), 0);
    const QString texts = shown.texts.join(QLatin1Char('|'));
    // Starts below every valid index. A missing name gives -1, which is not greater than -1 or any
    // later position, so one comparison catches both a missing file and a wrong order. Names found
    // at 0 and then 10 move the mark from -1 to 0 to 10.
    int at = -1;
    for (const char *core : {"core.1234", "core.2345", "core.3456", "core.4567"}) {
        const int next = texts.indexOf(QLatin1String(core));
        QVERIFY2(next > at, qPrintable(texts));
        at = next;
    }
}

SCENE_TEST_MAIN(tst_RunScenes)
#include "tst_runscenes.moc"
