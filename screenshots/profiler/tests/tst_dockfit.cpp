// A dock fitted to its rows: the height it gets, and the window's, tabbed
// with a dock of a greater least height or alone, with room in the window
// or without. And fitted to its columns: a stretched column's texts and a
// fixed column's header whole.
#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/dockfit.h"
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
    void fitToColumns();
    void fitToContentsWithLastStretched();
    void columnsHiddenWhileTheyLive_data();
    void columnsHiddenWhileTheyLive();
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

void tst_DockFit::fitToColumns()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    auto *model = new QStandardItemModel(0, 2, &window);
    model->setHorizontalHeaderLabels(
            {QStringLiteral("Total core time in selected regions"), QStringLiteral("Source")});
    const QString longest = QStringLiteral(
            "if (mod(rank, 2) == 0) call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next, "
            "round, MPI_COMM_WORLD, ierr)");
    for (const QString &source : {QStringLiteral("call stride(a, n, rank, part)"), longest})
        model->appendRow({new QStandardItem(QStringLiteral("12.5%")), new QStandardItem(source)});
    auto *stacks = new QDockWidget(QStringLiteral("Stacks"), &window);
    auto *view = new QTreeView(stacks);
    view->setModel(model);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    view->header()->resizeSection(0, 40);
    view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    stacks->setWidget(view);
    window.addDockWidget(Qt::BottomDockWidgetArea, stacks);
    window.resize(400, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    layOutNow(&window);
    const QAbstractItemView *items = view;
    QVERIFY(view->columnWidth(1) < items->sizeHintForColumn(1));

    fitColumnsToHeaders(view);
    fitDockToColumns(&window, stacks, view);
    // The fixed column as wide as its header, the stretched one as its
    // longest text, the window wider for them.
    QCOMPARE(view->columnWidth(0), view->header()->sectionSizeHint(0));
    QVERIFY2(view->columnWidth(1) >= items->sizeHintForColumn(1),
             qPrintable(QStringLiteral("%1 < %2")
                                .arg(view->columnWidth(1))
                                .arg(items->sizeHintForColumn(1))));
    QVERIFY(window.width() > 400);
    QVERIFY(view->columnWidth(1) >= view->fontMetrics().horizontalAdvance(longest));
}

void tst_DockFit::fitToContentsWithLastStretched()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    auto *model = new QStandardItemModel(0, 4, &window);
    model->setHorizontalHeaderLabels({QStringLiteral("Figure"), QStringLiteral("Function"),
                                      QStringLiteral("Source"), QStringLiteral("Library")});
    const QString longest = QStringLiteral(
            "double curvature = current[i - 1] - 2.0 * current[i] + current[i + 1];");
    for (const QString &source : {QStringLiteral("call stride(a, n, rank, part)"), longest})
        model->appendRow({new QStandardItem(QStringLiteral("12.5%")),
                          new QStandardItem(QStringLiteral("exchange")), new QStandardItem(source),
                          new QStandardItem(QStringLiteral("slow"))});
    auto *stacks = new QDockWidget(QStringLiteral("Stacks"), &window);
    auto *view = new QTreeView(stacks);
    view->setModel(model);
    view->header()->setStretchLastSection(true);
    view->header()->resizeSection(0, 60);
    // More than its texts need: room a default or an earlier layout left.
    view->header()->resizeSection(1, 300);
    view->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    stacks->setWidget(view);
    window.addDockWidget(Qt::BottomDockWidgetArea, stacks);
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    layOutNow(&window);

    fitColumnsToContents(view);
    // The first column keeps its width; the other gives up what its texts
    // do not need.
    QCOMPARE(view->columnWidth(0), 60);
    QVERIFY2(view->columnWidth(1) < 150, qPrintable(QString::number(view->columnWidth(1))));
    QVERIFY(view->columnWidth(1)
            >= view->fontMetrics().horizontalAdvance(QStringLiteral("exchange")));
    const int needed = 60 + view->columnWidth(1) + columnRoom(view, 2) + columnRoom(view, 3)
            + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    const int around = window.width() - view->width();
    fitDockToColumns(&window, stacks, view);
    // The window grows towards what the columns' texts need and no further:
    // the last column stretches to the room the others leave, and its texts
    // count, not that room.
    QVERIFY(window.width() > 500);
    QVERIFY2(window.width() <= around + needed,
             qPrintable(QStringLiteral("%1 for %2").arg(window.width()).arg(around + needed)));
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

SCENE_TEST_MAIN(tst_DockFit)
#include "tst_dockfit.moc"
