// The pictures of the add-breakpoint dialog and of the breakpoint and
// watchpoint tables: what the tables held while they were captured, and
// the empty model and the parallel stack tab in front afterwards.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/breakpoints/breakpoint.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/addbreakpointdialog.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

namespace {

QDockWidget *dockNamed(const QString &name)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}

// Whether the dock's tab is the current one of the tab bar it sits in (the
// main window's tab bars name their docks in the tabs' data).
bool inFront(QDockWidget *dock)
{
    for (QTabBar *bar : MainWindow::getWindow()->findChildren<QTabBar *>()) {
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (bar->tabData(tab).value<quintptr>() == quintptr(dock))
                return tab == bar->currentIndex();
        }
    }
    return dock->isVisible();
}

QString describe(const Breakpoint *point)
{
    if (point->getType() == SimpleBreakpoint::WATCHPOINT)
        return QStringLiteral("%1|%2|%3")
            .arg(point->getExpressionDisplayText())
            .arg(int(point->getWatchpointType()))
            .arg(point->getAppliesToText(false));
    return QStringLiteral("%1:%2|%3|%4")
        .arg(point->getFile())
        .arg(point->getLine())
        .arg(point->getCondition(), point->getAppliesToText(false));
}

// How many pixels of the line edit's text lie outside the room it shows
// text in (its contents, less the text margins and the edit's own two
// pixels at each side).
int textCut(const QLineEdit *edit)
{
    const QMargins margins = edit->textMargins();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                     &option, edit)
                                        : 0;
    const QRect room = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(margins);
    const int shown = room.width() - 2 * 2;
    return qMax(0, edit->fontMetrics().horizontalAdvance(edit->text()) - shown);
}

// The width of the table's shown columns, each as wide as its header's
// text (with the sort mark in the sorted one) and its cells' texts ask.
int textsWidth(const KIVBreakpointView *view)
{
    const QHeaderView *head = view->horizontalHeader();
    const QAbstractItemView *items = view;
    int width = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        int widest = subjectinpicture::headerTextWidth(
            head, column, view->model()->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < view->rowCount(); ++row) {
            const QModelIndex cell = view->model()->index(row, column);
            widest = qMax(widest, subjectinpicture::cellTextWidth(
                                      view, cell, cell.data(Qt::DisplayRole).toString()));
        }
        width += qMax(widest, items->sizeHintForColumn(column));
    }
    return width;
}

} // namespace

class tst_BreakpointScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tables_data();
    void tables();
    void tablesAgree();
    void columnsComeBack_data();
    void columnsComeBack();
    void failedTableTakesItsEntriesAway_data();
    void failedTableTakesItsEntriesAway();
    void addBreakpoint();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_BreakpointScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_BreakpointScenes::cleanup()
{
    QShutdownGroup::globalInstance()->setExitCode(0);
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
    for (const QString &folder : QDir(mWork.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(mWork.filePath(folder)).removeRecursively();
}

void tst_BreakpointScenes::tables_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QStringList>("points");
    QTest::newRow("C") << "breakpointsTable"
                       << "kiv_breakpoints_tab.png"
                       << "mBreakpointDock"
                       << QStringList {"/home/user/examples/hello.c:133||process 0",
                                       "/home/user/examples/hello.c:148|my_rank == 3|All"};
    QTest::newRow("Fortran") << "breakpointsTableFortran"
                             << "kiv_breakpoints_tab_fortran.png"
                             << "mBreakpointDock"
                             << QStringList {"/home/user/examples/hello.f:55||process 0",
                                             "/home/user/examples/hello.f:49|my_rank .EQ. "
                                             "3|All"};
    QTest::newRow("watchpoint") << "watchpointsTable"
                                << "kiv_watchpoints_view.png"
                                << "mWatchpointDock" << QStringList {"beingWatched|2|All"};
}

void tst_BreakpointScenes::tables()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, dock);
    QFETCH(QStringList, points);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *table = dockNamed(dock);
    QDockWidget *stacks = dockNamed(QStringLiteral("mPSVDock"));
    QVERIFY(table && stacks);
    const bool tableEnabled = table->isEnabled();
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(model);
    KIVScreenshots script(main, window.logic);
    const QSize windowSize = main->size();
    QStringList shown;
    bool tableInFront = false;
    // What the dock's picture cut of its table as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    // The width the table's columns need for their texts, as grabbed.
    int natural = 0;
    // How much the capture scaled the picture to the guide's width.
    double scale = 0.0;
    Screenshots::setPictureWatch([&scale](const QString &, const QSize &, double saved) {
        scale = saved;
    });
    const auto unwatch = qScopeGuard([] { Screenshots::setPictureWatch({}); });

    QCOMPARE(runScenes(script, scene, nullptr,
                       [&] {
                           // Built once its dock is first shown.
                           auto *view = table->findChild<KIVBreakpointView *>();
                           if (view && !model->getBreakpoints().isEmpty()
                               && !QFileInfo::exists(mWork.filePath(file))) {
                               cut = subjectinpicture::cutOfView(view, table);
                               natural = textsWidth(view) + 2 * view->frameWidth();
                           }
                           if (!shown.isEmpty() || model->getBreakpoints().isEmpty())
                               return;
                           // The table's own kind: the watchpoint scene
                           // measures the breakpoint table too.
                           for (const Breakpoint *point : model->getBreakpoints()) {
                               if ((point->getType() == SimpleBreakpoint::WATCHPOINT)
                                   == (dock == QLatin1String("mWatchpointDock")))
                                   shown.append(describe(point));
                           }
                           tableInFront = inFront(table);
                       }),
             0);

    QCOMPARE(shown, points);
    QVERIFY(tableInFront);
    // Every column's header and every entry whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QCOMPARE(main->size(), windowSize);
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // A breakpoint table is scaled no more than its texts ask: its columns
    // keep no room beyond their header's and cells' texts (a sort mark's
    // beside every header's, which only the sorted one shows, scaled them
    // down far below the program's own size). The watchpoint table takes
    // the breakpoint table's scale (see tablesAgree).
    QVERIFY2(natural > 0, "the table's columns were never seen");
    const double needed = qMin(1.0, double(Screenshots::pageWidth) / natural);
    if (dock == QLatin1String("mBreakpointDock"))
        QVERIFY2(qAbs(scale - needed) < 0.005,
                 qPrintable(QStringLiteral("scale %1, its texts need %2 (%3 pixels)")
                                .arg(scale)
                                .arg(needed)
                                .arg(natural)));
    // Its text no smaller than the program's own at three quarters.
    QVERIFY2(scale >= 0.75, qPrintable(QString::number(scale)));
    QVERIFY(model->getBreakpoints().isEmpty());
    // The scene gives back the welcome page it started on; the stacks are
    // in front again as its docks come back.
    QVERIFY(window.logic->isWelcomePageShowing());
    window.logic->hideWelcomePage();
    QVERIFY(inFront(stacks));
    QVERIFY(!inFront(table));
    QCOMPARE(table->isEnabled(), tableEnabled);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

// The three tables in the order a run takes them: the guide shows them at
// one scale, each no wider than its page.
void tst_BreakpointScenes::tablesAgree()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    QMap<QString, double> scales;
    QMap<QString, int> widths;
    Screenshots::setPictureWatch([&](const QString &file, const QSize &size, double scale) {
        scales.insert(QFileInfo(file).fileName(), scale);
        widths.insert(QFileInfo(file).fileName(), size.width());
    });
    const auto unwatch = qScopeGuard([] { Screenshots::setPictureWatch({}); });

    QCOMPARE(runScenes(script,
                       QStringLiteral("watchpointsTable, breakpointsTable, breakpointsTableFortran")),
             0);

    QCOMPARE(scales.size(), 3);
    const double watchpoints = scales.value(QStringLiteral("kiv_watchpoints_view.png"));
    for (auto it = scales.cbegin(); it != scales.cend(); ++it) {
        const QString text = QStringLiteral("%1 at %2, the watchpoints at %3")
                                 .arg(it.key())
                                 .arg(it.value())
                                 .arg(watchpoints);
        QVERIFY2(qAbs(it.value() - watchpoints) < 0.01, qPrintable(text));
        QVERIFY2(it.value() >= 0.75, qPrintable(text));
        QVERIFY2(widths.value(it.key()) <= Screenshots::pageWidth, qPrintable(it.key()));
    }
    QVERIFY(BreakpointModel::getInstance()->getBreakpoints().isEmpty());
}

// The table's columns come back as they were, and the table still fits
// the columns that the scene narrowed to the entries it shows later.
void tst_BreakpointScenes::columnsComeBack_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("dock");
    QTest::newRow("C") << "breakpointsTable"
                       << "mBreakpointDock";
    QTest::newRow("watchpoint") << "watchpointsTable"
                                << "mWatchpointDock";
}

void tst_BreakpointScenes::columnsComeBack()
{
    QFETCH(QString, scene);
    QFETCH(QString, dock);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *table = dockNamed(dock);
    QVERIFY(table);
    KIVScreenshots script(main, window.logic);
    // Built once its dock is first shown: run once for it.
    QCOMPARE(runScenes(script, scene), 0);
    auto *view = table->findChild<KIVBreakpointView *>();
    QVERIFY(view);
    QList<int> before;
    for (int column = 0; column < view->columnCount(); ++column)
        before << view->columnWidth(column);

    QCOMPARE(runScenes(script, scene), 0);

    QList<int> after;
    for (int column = 0; column < view->columnCount(); ++column)
        after << view->columnWidth(column);
    QCOMPARE(after, before);
}

void tst_BreakpointScenes::failedTableTakesItsEntriesAway_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dock");
    QTest::newRow("C") << "breakpointsTable"
                       << "kiv_breakpoints_tab.png"
                       << "mBreakpointDock";
    QTest::newRow("Fortran") << "breakpointsTableFortran"
                             << "kiv_breakpoints_tab_fortran.png"
                             << "mBreakpointDock";
    QTest::newRow("watchpoint") << "watchpointsTable"
                                << "kiv_watchpoints_view.png"
                                << "mWatchpointDock";
}

void tst_BreakpointScenes::failedTableTakesItsEntriesAway()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, dock);
    // A folder in the picture's place fails the capture.
    QVERIFY(QDir(mWork.path()).mkdir(file));
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *table = dockNamed(dock);
    QDockWidget *stacks = dockNamed(QStringLiteral("mPSVDock"));
    QVERIFY(table && stacks);
    const bool tableEnabled = table->isEnabled();
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(model && model->getBreakpoints().isEmpty());
    KIVScreenshots script(main, window.logic);
    bool filled = false;
    QStringList messages;

    const int status = runScenes(script, scene, &messages, [&] {
        if (!model->getBreakpoints().isEmpty())
            filled = true;
    });

    QVERIFY2(status == 1, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(messages.contains(
        QStringLiteral("Screenshot scene %1 failed: Couldn't save %2").arg(scene, file)));
    QVERIFY(filled);
    QVERIFY(model->getBreakpoints().isEmpty());
    // The scene gives back the welcome page it started on; the stacks are
    // in front again as its docks come back.
    QVERIFY(window.logic->isWelcomePageShowing());
    window.logic->hideWelcomePage();
    QVERIFY(inFront(stacks));
    QVERIFY(!inFront(table));
    QCOMPARE(table->isEnabled(), tableEnabled);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

void tst_BreakpointScenes::addBreakpoint()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // The file field's text and the room it had, whenever the dialog was
    // painted; the widest cut.
    QString file;
    int cut = 0;

    QCOMPARE(runScenes(script, QStringLiteral("addBreakpoint"), nullptr,
                       [&] {
                           auto *dialog = main->findChild<AddBreakpointDialog *>();
                           auto *edit = dialog && dialog->isVisible()
                               ? dialog->findChild<QLineEdit *>(QStringLiteral("fileEdit"))
                               : nullptr;
                           if (!edit)
                               return;
                           file = edit->text();
                           cut = qMax(cut, textCut(edit));
                       }),
             0);

    QCOMPARE(file, QStringLiteral("/home/user/examples/hello.c"));
    // The path whole in its field, shrunk as the dialog is for the picture.
    QCOMPARE(cut, 0);
    const QImage picture(mWork.filePath(QStringLiteral("kiv_add_breakpoint_dialog.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // The made-up frame's border and title bar.
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(49, 76, 102));
    QCOMPARE(QColor(picture.pixel(2, 3)), QColor(85, 152, 215));
    QVERIFY(BreakpointModel::getInstance()->getBreakpoints().isEmpty());
    QCOMPARE(VProcess::getTotal(), 0);
}

SCENE_TEST_MAIN(tst_BreakpointScenes)
#include "tst_breakpointscenes.moc"
