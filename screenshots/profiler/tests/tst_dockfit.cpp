// A dock fitted to its rows: the height it gets, and the window's, tabbed
// with a dock of a greater least height or alone, with room in the window
// or without.
#include "screenshots/profiler/dockfit.h"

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

QTEST_MAIN(tst_DockFit)
#include "tst_dockfit.moc"
