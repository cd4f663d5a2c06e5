// A dock fitted to its rows: the height it gets, and the window's, tabbed
// with a dock of a greater least height or alone, with room in the window
// or without. Columns sized to their texts, and a picture's whole fit: the
// same dock whatever window, dock height and column widths it starts from,
// and a failed scene where it lacks what it fits or never comes to rest;
// the window's least width given back as it was given.
#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/dockfit.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/tests/scenetestmain.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QtTest>

class tst_DockFit : public QObject
{
    Q_OBJECT

private slots:
    void fitToRows_data();
    void fitToRows();
    void columnsSizedToTheirTexts();
    void fitWholeWhateverTheStart_data();
    void fitWholeWhateverTheStart();
    void fitThatCannotBeDoneSaysSo_data();
    void fitThatCannotBeDoneSaysSo();
    void columnsHiddenWhileTheyLive_data();
    void columnsHiddenWhileTheyLive();
    void leastWidthGivenBack_data();
    void leastWidthGivenBack();
};

void tst_DockFit::fitToRows_data()
{
    QTest::addColumn<bool>("tabbed");
    // Whether the least height of the dock tabbed with it lies below the
    // height the rows want (else it is that height).
    QTest::addColumn<bool>("neighbourLower");
    // What the central area has to give beyond what the dock misses; less
    // than nothing, the window has to give the rest.
    QTest::addColumn<int>("room");
    QTest::newRow("tabbed, room") << true << true << 100;
    QTest::newRow("tabbed, neighbour as high") << true << false << 100;
    QTest::newRow("alone, room") << false << true << 100;
    QTest::newRow("tabbed, no room") << true << true << -5;
    QTest::newRow("alone, no room") << false << true << -5;
}

void tst_DockFit::fitToRows()
{
    QFETCH(bool, tabbed);
    QFETCH(bool, neighbourLower);
    QFETCH(int, room);
    QMainWindow window;
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    auto *model = new QStandardItemModel(&window);
    for (const char *row : {"main", "stride", "exchange", "line 12"})
        model->appendRow(new QStandardItem(QLatin1String(row)));
    auto *stacks = new QDockWidget(QStringLiteral("Stacks"), &window);
    auto *view = new QTreeView(stacks);
    view->setModel(model);
    stacks->setWidget(view);
    auto *files = new QDockWidget(QStringLiteral("Files"), &window);
    auto *neighbour = new QWidget(files);
    files->setWidget(neighbour);
    window.addDockWidget(Qt::BottomDockWidgetArea, files);
    window.addDockWidget(Qt::BottomDockWidgetArea, stacks);
    if (tabbed)
        window.tabifyDockWidget(files, stacks);
    else
        files->hide();
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    stacks->raise();
    // Lower than its rows.
    window.resizeDocks({stacks}, {60}, Qt::Vertical);
    layOutNow(&window);
    const int around = stacks->height() - view->height();
    const int wanted = around + heightForAllRows(view);
    // Lower by less than half what the tab bar takes: asked for its height
    // and again for what the bar took, the dock stays at its neighbour's
    // least height.
    const auto *bar = window.findChild<QTabBar *>();
    const int tabs = tabbed && bar && bar->isVisible() ? bar->height() : 30;
    QVERIFY(tabs > 6);
    neighbour->setMinimumHeight(wanted - (neighbourLower ? tabs / 3 : 0) - around);
    layOutNow(&window);
    QVERIFY2(stacks->height() <= wanted,
             qPrintable(QStringLiteral("%1 > %2").arg(stacks->height()).arg(wanted)));
    const int centralLeast = central->height() - (wanted - stacks->height()) - room;
    central->setMinimumHeight(std::max(0, centralLeast));
    layOutNow(&window);
    QCOMPARE(window.height(), 600);

    fitDockToRows(&window, stacks, view, window.height());
    // The window gives only what the central area could not.
    QCOMPARE(window.height(), room < 0 ? 600 - room : 600);
    if (room < 0)
        QCOMPARE(central->height(), centralLeast);
    // Every row in view, and no room below them.
    QCOMPARE(stacks->height(), wanted);
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
}

namespace {

// A window with a dock of call stacks: a figures' column that its default
// keeps wider than its texts, a function column and a stretched source
// column whose longest line is wider than the window.
struct StacksWindow
{
    StacksWindow()
    {
        window.setCentralWidget(new QWidget(&window));
        model = new QStandardItemModel(0, 3, &window);
        model->setHorizontalHeaderLabels({QStringLiteral("Total core time"),
                                          QStringLiteral("Function"), QStringLiteral("Source")});
        for (int row = 0; row < 12; ++row)
            model->appendRow({new QStandardItem(QStringLiteral("%1.5%").arg(row)),
                              new QStandardItem(QStringLiteral("stride_%1").arg(row)),
                              new QStandardItem(row == 7 ? longest : QStringLiteral("call stride(a, n)"))});
        dock = new QDockWidget(QStringLiteral("Stacks"), &window);
        view = new QTreeView(dock);
        view->setModel(model);
        view->setRootIsDecorated(false);
        view->header()->setStretchLastSection(false);
        view->header()->resizeSection(0, 220);
        view->header()->setSectionResizeMode(2, QHeaderView::Stretch);
        dock->setWidget(view);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
    // Lets the window lay itself out, as the fit asks.
    void settle()
    {
        layOutNow(&window);
        QCoreApplication::processEvents();
    }

    const QString longest = QStringLiteral(
            "if (mod(rank, 2) == 0) call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next, "
            "round, MPI_COMM_WORLD, ierr)");
    QMainWindow window;
    QStandardItemModel *model = nullptr;
    QDockWidget *dock = nullptr;
    QTreeView *view = nullptr;
};

} // namespace

void tst_DockFit::columnsSizedToTheirTexts()
{
    StacksWindow stacks;
    QTreeView *view = stacks.view;
    stacks.window.resize(600, 500);
    stacks.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stacks.window));
    // Narrower than its header's text.
    view->header()->resizeSection(1, 20);
    stacks.settle();
    const int source = view->columnWidth(2);

    sizeColumnsToTexts(view);
    stacks.settle();
    const QFontMetrics metrics = view->fontMetrics();
    // The figures give up the room their default kept; the function column
    // widens to its header's text; the stretched column is the header's.
    QVERIFY2(view->columnWidth(0) < 150, qPrintable(QString::number(view->columnWidth(0))));
    QVERIFY(view->columnWidth(0) >= metrics.horizontalAdvance(QStringLiteral("Total core time")));
    QVERIFY(view->columnWidth(1) >= metrics.horizontalAdvance(QStringLiteral("stride_11")));
    QVERIFY(view->columnWidth(1) >= metrics.horizontalAdvance(QStringLiteral("Function")));
    QVERIFY(view->columnWidth(2) > source);
    // The stretched column counts with its longest text, or with its
    // header's where its texts give up their ends.
    const int beside = view->columnWidth(0) + view->columnWidth(1) + 2 * view->frameWidth()
            + (view->verticalScrollBar()->maximum() > 0
                       ? view->verticalScrollBar()->sizeHint().width()
                       : 0);
    QVERIFY(widthForColumnTexts(view) >= beside + metrics.horizontalAdvance(stacks.longest));
    QCOMPARE(widthForColumnTexts(view, 2), beside + headerTextRoom(view->header(), 2));
}

void tst_DockFit::fitWholeWhateverTheStart_data()
{
    QTest::addColumn<QSize>("window");
    // The dock's height before the fit.
    QTest::addColumn<int>("dockHeight");
    // The figures' column before the fit.
    QTest::addColumn<int>("figures");
    QTest::newRow("narrow, low: a scroll bar each way") << QSize(500, 400) << 60 << 220;
    QTest::newRow("narrow, high") << QSize(500, 700) << 420 << 220;
    QTest::newRow("wider than the page, low") << QSize(1500, 400) << 60 << 40;
    QTest::newRow("wider than the page, high") << QSize(1500, 700) << 420 << 300;
}

void tst_DockFit::fitWholeWhateverTheStart()
{
    QFETCH(QSize, window);
    QFETCH(int, dockHeight);
    QFETCH(int, figures);
    StacksWindow stacks;
    QTreeView *view = stacks.view;
    view->header()->resizeSection(0, figures);
    stacks.window.resize(window);
    stacks.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stacks.window));
    stacks.window.resizeDocks({stacks.dock}, {dockHeight}, Qt::Vertical);
    stacks.settle();
    const int least = stacks.window.minimumWidth();

    PictureFit fit;
    fit.window = &stacks.window;
    fit.dock = stacks.dock;
    fit.trees = {view};
    {
        FittedPicture fitted(fit);
        fitted.fit([&stacks] { stacks.settle(); });
        // Every row in view and no room below them; every column's texts
        // whole, none wider than they need.
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view->height(), heightForAllRows(view));
        QCOMPARE(view->columnWidth(0), columnTextsRoom(view, 0));
        QCOMPARE(view->columnWidth(1), columnTextsRoom(view, 1));
        QVERIFY(view->columnWidth(2) >= columnTextsRoom(view, 2));
        // The dock as wide as the page shows readably, or as the columns
        // need where that is more: no wider by a scroll bar the rows' fit
        // took away.
        QCOMPARE(stacks.dock->width(),
                 std::max(stacks.dock->width() - view->width() + widthForColumnTexts(view),
                          std::min(readableGrabWidth, window.width())));
        // The window holds the columns whole as a capture narrows it.
        stacks.window.resize(300, stacks.window.height());
        stacks.settle();
        QVERIFY(view->width() >= widthForColumnTexts(view));
    }
    // The widths and the window's least width come back.
    QCOMPARE(view->columnWidth(0), figures);
    QCOMPARE(stacks.window.minimumWidth(), least);
}

void tst_DockFit::fitThatCannotBeDoneSaysSo_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("dock");
    // The trees given: none, the dock's view, or one that is not there.
    QTest::addColumn<QString>("trees");
    // The window grows a pixel each time the fit lets it lay itself out, as
    // one whose contents keep changing under the fit.
    QTest::addColumn<bool>("restless");
    QTest::addColumn<QString>("said");
    QTest::newRow("no window") << false << true << "view" << false
                               << "the picture's fit has no window";
    QTest::newRow("no dock") << true << false << "view" << false << "the picture's fit has no dock";
    QTest::newRow("no trees") << true << true << "none" << false << "the fit of stacks has no trees";
    QTest::newRow("a tree not there")
            << true << true << "null" << false << "the fit of stacks has no trees";
    QTest::newRow("never at rest") << true << true << "view" << true
                                   << "the fit of stacks still changed after 6 rounds";
}

void tst_DockFit::fitThatCannotBeDoneSaysSo()
{
    QFETCH(bool, window);
    QFETCH(bool, dock);
    QFETCH(QString, trees);
    QFETCH(bool, restless);
    QFETCH(QString, said);
    StacksWindow stacks;
    stacks.dock->setObjectName(QStringLiteral("stacks"));
    stacks.window.resize(700, 500);
    stacks.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stacks.window));
    stacks.settle();
    const int figures = stacks.view->columnWidth(0);

    PictureFit fit;
    fit.window = window ? &stacks.window : nullptr;
    fit.dock = dock ? stacks.dock : nullptr;
    if (trees == QLatin1String("view"))
        fit.trees = {stacks.view};
    else if (trees == QLatin1String("null"))
        fit.trees = {stacks.view, nullptr};
    QString failure;
    {
        FittedPicture fitted(fit);
        try {
            fitted.fit([&stacks, restless] {
                if (restless)
                    stacks.window.resize(stacks.window.width(), stacks.window.height() + 1);
                stacks.settle();
            });
        } catch (const Screenshots::SceneFailure &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    QCOMPARE(failure, said);
    // What the fit changed before it gave up comes back.
    QCOMPARE(stacks.view->columnWidth(0), figures);
}

void tst_DockFit::columnsHiddenWhileTheyLive_data()
{
    QTest::addColumn<bool>("emptyOnly");
    // The columns given are 1 (no text in any row), 2 (text in one row)
    // and 3, which the view does not show.
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("empty ones") << true << QList<int> {1};
    QTest::newRow("every one") << false << QList<int> {1, 2};
}

void tst_DockFit::columnsHiddenWhileTheyLive()
{
    QFETCH(bool, emptyOnly);
    QFETCH(QList<int>, hidden);
    QStandardItemModel model(3, 4);
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 0), QStringLiteral("function %1").arg(row));
    model.setData(model.index(1, 2), QStringLiteral("12.5%"));
    model.setData(model.index(0, 3), QStringLiteral("not shown"));
    QTreeView view;
    view.setModel(&model);
    view.header()->setStretchLastSection(false);
    view.setColumnHidden(3, true);
    view.header()->resizeSection(1, 70);
    view.header()->resizeSection(2, 90);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    {
        const ColumnsHidden columns(&view, {1, 2, 3},
                                    emptyOnly ? ColumnsHidden::Empty : ColumnsHidden::Every);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(view.isColumnHidden(column), column == 3 || hidden.contains(column));
    }
    // Shown again at their widths; the one hidden before stays hidden.
    QVERIFY(!view.isColumnHidden(1));
    QVERIFY(!view.isColumnHidden(2));
    QVERIFY(view.isColumnHidden(3));
    QCOMPARE(view.columnWidth(1), 70);
    QCOMPARE(view.columnWidth(2), 90);
}

void tst_DockFit::leastWidthGivenBack_data()
{
    // The window's own least width, 0 where its layout gives it one.
    QTest::addColumn<int>("own");
    QTest::newRow("the layout's") << 0;
    QTest::newRow("its own") << 650;
}

void tst_DockFit::leastWidthGivenBack()
{
    QFETCH(int, own);
    QMainWindow window;
    auto *central = new QWidget(&window);
    central->setMinimumSize(400, 100);
    window.setCentralWidget(central);
    if (own > 0)
        window.setMinimumWidth(own);
    window.resize(800, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.minimumWidth(), own > 0 ? own : 400);
    const QSize least = window.minimumSize();
    {
        const LeastWidthHold hold(&window, 700);
        QCOMPARE(window.minimumWidth(), 700);
    }
    QCOMPARE(window.minimumSize(), least);
    // What the window holds later (the next profile's widgets) sets a least
    // size the layout gives it anew; the window's own stays.
    central->setMinimumSize(500, 120);
    if (own > 0) {
        QTRY_COMPARE(window.minimumHeight(), 120);
        QCOMPARE(window.minimumWidth(), own);
    } else {
        QTRY_COMPARE(window.minimumSize(), QSize(500, 120));
    }
}

SCENE_TEST_MAIN(tst_DockFit)
#include "tst_dockfit.moc"
