/*
 * Tests the topology boxes and the view that shows them: column choice, layout, numbering,
 * grouping, selection, zoom and colours. core() builds a small tree, which a test keeps itself,
 * adds to a scene or hands to a NodeTopologyView. Positions exist only after painting, so tests
 * that depend on geometry call settle() or wait for the view first, and then use gridShape(),
 * find() and viewPoint() to look at the outcome. Tests about labels, colours or numbers can skip
 * that step.
 */
#include "common/widgets/nodetopologyitem.h"
#include "common/widgets/nodetopologyview.h"

#include <QGraphicsScene>
#include <QGroupBox>
#include <QPushButton>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

namespace {
// A root "Core" with count children "PU 0", "PU 1", ...; unlabelled
// children are squares of twice the margin.
NodeTopologyItem *core(int count, unsigned int flags, bool labelled = true)
{
    // The root is returned without an owner: a caller must put it in a smart pointer, a scene or a
    // view.
    auto *root = new NodeTopologyItem(QStringLiteral("Core"), nullptr, nullptr, flags);
    for (int i = 0; i < count; ++i)
        root->addItem(labelled ? QStringLiteral("PU %1").arg(i) : QString(), 0);
    return root;
}

// Items lay themselves out while painting, parents before children: a few
// renders settle the layout.
void settle(QGraphicsScene &scene)
{
    // The pixels are never looked at; painting is done for its side effect on the layout.
    QImage image(400, 400, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        // The painter lives inside the loop so that it ends before the next pass, as an image
        // accepts one active painter at a time.
        QPainter painter(&image);
        scene.render(&painter);
    }
}

// Returns columns first, then rows, by counting the distinct x and y positions of the children.
// Six boxes in a 3 x 2 grid have three x values and two y values. This relies on boxes of one
// column sharing exactly the same x, and on a settled layout: before that the positions mean
// nothing.
QPair<int, int> gridShape(const NodeTopologyItem *item)
{
    QSet<qreal> xs;
    QSet<qreal> ys;
    for (const NodeTopologyItem *child : item->gridItems()) {
        xs.insert(child->pos().x());
        ys.insert(child->pos().y());
    }
    return {xs.size(), ys.size()};
}

// Returns the first item with exactly this label, or null. A scene also holds items that are no
// QObject; toGraphicsObject() gives null for those and qobject_cast passes the null on.
NodeTopologyItem *find(NodeTopologyView &view, const QString &label)
{
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *topology = qobject_cast<NodeTopologyItem *>(item->toGraphicsObject())) {
            if (topology->label() == label)
                return topology;
        }
    }
    return nullptr;
}

// Gives the item's centre in viewport coordinates, as mouse events need them. The point is valid
// until the view scrolls or zooms or the layout moves, so it is computed anew for each click.
QPoint viewPoint(NodeTopologyView &view, const NodeTopologyItem *item)
{
    return view.mapFromScene(item->sceneBoundingRect().center());
}
} // namespace

class tst_NodeTopology : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void gridLayout_data();
    void gridLayout();
    void uidsAndGroups();
    void clicks();
    void selectByLabel();
    void zoomStops();
    void wheelWithoutDelta();
    void palettes();
    void setNodeFitsScene();
};

void tst_NodeTopology::columns_data()
{
    QTest::addColumn<int>("children");
    QTest::addColumn<uint>("flags");
    // A list of accepted counts, because for some shapes two arrangements are equally good and the
    // test does not pin which one wins.
    QTest::addColumn<QList<int>>("allowed");

    QTest::newRow("one child") << 1 << 0u << QList<int> {1};
    // Six equal squares fill a rectangle as 3 x 2 or 2 x 3; the plain item takes the wider form
    // and the dense one the taller.
    QTest::newRow("six square plain") << 6 << 0u << QList<int> {3};
    QTest::newRow("six square dense") << 6 << uint(NodeTopologyItem::DenseChildren) << QList<int> {2};
    // Seven and thirteen are prime, so a single row or a single column is the one way to leave no
    // cell empty.
    QTest::newRow("seven: a row or a column") << 7 << 0u << QList<int> {1, 7};
    QTest::newRow("thirteen dense") << 13 << uint(NodeTopologyItem::DenseChildren)
                                    << QList<int> {1, 13};
    QTest::newRow("two by area") << 2 << 0u << QList<int> {1, 2};
}

void tst_NodeTopology::columns()
{
    QFETCH(int, children);
    QFETCH(uint, flags);
    QFETCH(QList<int>, allowed);

    // Unlabelled children are equal squares, so the expected counts do not depend on the installed
    // fonts. No scene takes this root, hence the smart pointer.
    std::unique_ptr<NodeTopologyItem> root(core(children, flags, false));
    // The column count is available right after construction, without any painting.
    const int columns = root->computeColumns();
    QVERIFY2(allowed.contains(columns), qPrintable(QString::number(columns)));
}

void tst_NodeTopology::gridLayout_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("plain: 3 x 2") << 0u << 3 << 2;
    QTest::newRow("dense: 2 x 3") << uint(NodeTopologyItem::DenseChildren) << 2 << 3;
}

void tst_NodeTopology::gridLayout()
{
    QFETCH(uint, flags);
    QFETCH(int, columns);
    QFETCH(int, rows);

    QGraphicsScene scene;
    NodeTopologyItem *root = core(6, flags, false);
    // The scene owns the root from here on, and settle() can paint the item only once it is in
    // there. The positions read below are the result of those passes.
    scene.addItem(root);
    settle(scene);
    QCOMPARE(gridShape(root), qMakePair(columns, rows));
    // The box holds all of its children.
    for (const NodeTopologyItem *child : root->gridItems())
        QVERIFY(root->boundingRect().contains(child->mapRectToParent(child->boundingRect())));
}

// Follows the running numbers and checks where each kind of child is stored. Group members and
// side items are kept apart from the grid, so gridItems() still holds just the package at the end.
void tst_NodeTopology::uidsAndGroups()
{
    auto *root = new NodeTopologyItem(QStringLiteral("Machine"), nullptr, nullptr, 0);
    std::unique_ptr<NodeTopologyItem> owner(root);
    QCOMPARE(root->uid(), 0);
    NodeTopologyItem *package = root->addItem(QStringLiteral("Package"), 0);
    QCOMPARE(package->uid(), 1);
    NodeTopologyItem *first = root->addItem(QStringLiteral("NUMA 0"), NodeTopologyItem::IntoGroup);
    QVERIFY(root->groupItem());
    // The group box is created by the first member and takes a number before it: root 0, package
    // 1, group 2, "NUMA 0" 3.
    QCOMPARE(root->groupItem()->uid(), 2);
    QCOMPARE(first->uid(), 3);
    // A group with one member has no margin, so it adds no visible frame; the second member gives
    // it the margin of its holder.
    QCOMPARE(root->groupItem()->margin(), 0.0);
    root->addItem(QStringLiteral("NUMA 1"), NodeTopologyItem::IntoGroup);
    QCOMPARE(root->groupItem()->margin(), root->margin());
    QCOMPARE(root->groupItem()->gridItems().size(), 2);
    QCOMPARE(root->gridItems().size(), 1);
    root->addItem(QStringLiteral("eth0"), NodeTopologyItem::IntoSideList);
    QCOMPARE(root->sideItems().size(), 1);

    // A group's members take the palette of the item that holds the group.
    NodeTopologyItemPalette red = NodeTopologyItemPalette::defaultPalette();
    red.backgroundColour = Qt::red;
    root->setPalette(red);
    QCOMPARE(first->backgroundColour(), QColor(Qt::red));
    // The group box itself keeps its own colour even though its members, one level deeper, turn
    // red.
    QVERIFY(root->groupItem()->backgroundColour() != QColor(Qt::red));

    // A new root restarts the numbers.
    NodeTopologyItem other(QStringLiteral("Other"), nullptr, nullptr, 0);
    QCOMPARE(other.uid(), 0);
}

// Plays through the click rules on one view, each step starting from the selection the previous
// one left. The counter listens to "PU 0" alone.
void tst_NodeTopology::clicks()
{
    NodeTopologyView view;
    view.resize(400, 300);
    NodeTopologyItem *root = core(2, 0);
    view.setNode(root);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    settle(*view.scene());
    // The view adopts the new scene size some time after the layout. Clicking earlier could miss,
    // since a later scroll moves the items under the computed point.
    QTRY_VERIFY_WITH_TIMEOUT(view.sceneRect().contains(root->sceneBoundingRect()), 5000);

    NodeTopologyItem *a = find(view, QStringLiteral("PU 0"));
    NodeTopologyItem *b = find(view, QStringLiteral("PU 1"));
    QVector<const NodeTopologyItem *> clicked;
    connect(a, &NodeTopologyItem::itemClicked, this,
            [&](const NodeTopologyItem *item) { clicked << item; });

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, viewPoint(view, a));
    QVERIFY(a->isSelected());
    QCOMPARE(clicked.size(), 1);
    // The only selected item, clicked again, is deselected.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, viewPoint(view, a));
    QVERIFY(!a->isSelected());
    // The deselecting click emits no itemClicked, so the count stays at 1.
    QCOMPARE(clicked.size(), 1);

    // One of several selected: just that one stays.
    view.selectItems({QStringLiteral("PU 0"), QStringLiteral("PU 1")}, false);
    QVERIFY(a->isSelected() && b->isSelected());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, viewPoint(view, a));
    QVERIFY(a->isSelected());
    QVERIFY(!b->isSelected());
    // Reducing a selection of two to the clicked item does count as a click, in contrast to the
    // deselection above.
    QCOMPARE(clicked.size(), 2);

    // A release somewhere else selects nothing.
    view.scene()->clearSelection();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, viewPoint(view, b));
    // Three pixels between press and release are enough to make it no click.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, viewPoint(view, b) + QPoint(3, 0));
    QVERIFY(!b->isSelected());
}

void tst_NodeTopology::selectByLabel()
{
    NodeTopologyView view;
    view.resize(400, 300);
    view.setNode(core(4, 0));
    settle(*view.scene());
    // Holds the latest report. Each signal carries the complete selection, so the list is replaced
    // and not appended to.
    QVector<const NodeTopologyItem *> reported;
    connect(&view, &NodeTopologyView::itemsSelected, this,
            [&](const QVector<const NodeTopologyItem *> &items) { reported = items; });

    const QTransform before = view.transform();
    // The second argument asks for zooming to the selected items. With false the transform must
    // stay as it is.
    view.selectItems({QStringLiteral("PU 1"), QStringLiteral("PU 3")}, false);
    QCOMPARE(reported.size(), 2);
    QCOMPARE(view.transform(), before);

    // Labels match case-sensitively, so this finds nothing. The old selection is still cleared and
    // reported as an empty list, and with no item to zoom to the transform stays even though
    // zooming was asked for.
    view.selectItems({QStringLiteral("pu 1")}, true);
    QVERIFY(reported.isEmpty());
    QCOMPARE(view.transform(), before);

    view.selectItems({QStringLiteral("PU 2")}, true);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first()->label(), QStringLiteral("PU 2"));
    QVERIFY(view.transform() != before);

    // Resetting reports the now empty selection too, so listeners need no separate signal for it.
    view.resetSelectionAndZoom();
    QVERIFY(reported.isEmpty());
}

void tst_NodeTopology::zoomStops()
{
    NodeTopologyView view;
    const QList<QPushButton *> buttons = view.zoomBox()->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 3);
    for (const QPushButton *button : buttons)
        QVERIFY(!button->icon().isNull());
    view.zoomInClicked();
    // The test calls rationedScale() itself instead of waiting for a timer. Scaling goes on until
    // the limit, and further calls change nothing.
    for (int i = 0; i < 200; ++i)
        view.rationedScale();
    // The step that crosses the limit is still applied in full, so the scale ends between 14 and
    // 14 * 1.06 = 14.84.
    QVERIFY(view.transform().m11() > 14.0);
    QVERIFY(view.transform().m11() < 14.0 * 1.06);

    view.zoomOutClicked();
    // More calls than before, because the way down starts above 14 and ends near 0.01. The last
    // step may again overshoot, here down to 0.01 * 0.94 = 0.0094.
    for (int i = 0; i < 400; ++i)
        view.rationedScale();
    QVERIFY(view.transform().m11() < 0.01);
    QVERIFY(view.transform().m11() > 0.01 * 0.94);
}

void tst_NodeTopology::wheelWithoutDelta()
{
    NodeTopologyView view;
    // Both the pixel delta and the angle delta are null. The event goes to the viewport, from
    // which a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    // An event without any delta still schedules a scaling of -3 instead of being ignored.
    QCOMPARE(view.scheduledScalings(), -3.0);
}

void tst_NodeTopology::palettes()
{
    NodeTopologyView view;
    NodeTopologyItem *root = core(2, 0);
    view.setNode(root);
    NodeTopologyItemPalette red = NodeTopologyItemPalette::defaultPalette();
    red.backgroundColour = Qt::red;
    NodeTopologyItemPalette blue = red;
    blue.backgroundColour = Qt::blue;
    const QColor standard = NodeTopologyItemPalette::defaultPalette().backgroundColour;

    // Palettes are assigned by label. "PU 1" and the root are not named and keep the default.
    view.setPalettes({{QStringLiteral("PU 0"), red}});
    QCOMPARE(find(view, QStringLiteral("PU 0"))->backgroundColour(), QColor(Qt::red));
    QCOMPARE(root->backgroundColour(), standard);

    // A colour shared by the coloured children climbs to the parent.
    view.setItemsInheritBackgroundPalettes(true);
    // "PU 1" has no palette of its own and does not stand in the way: red is the one colour among
    // the children that were given any.
    QCOMPARE(root->backgroundColour(), QColor(Qt::red));

    view.setPalettes({{QStringLiteral("PU 0"), red}, {QStringLiteral("PU 1"), blue}});
    // Red and blue disagree, so the parent falls back to the default colour while inheriting is
    // still switched on.
    QCOMPARE(root->backgroundColour(), standard);

    // A new map replaces the old one completely, so an empty map removes the colours from the
    // children and from the parent that had inherited them.
    view.setPalettes({});
    QCOMPARE(find(view, QStringLiteral("PU 0"))->backgroundColour(), standard);
    QCOMPARE(root->backgroundColour(), standard);
}

void tst_NodeTopology::setNodeFitsScene()
{
    NodeTopologyView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setNode(core(16, NodeTopologyItem::DenseChildren));
    // Sixteen boxes need more than 100 units in width, so passing this mark shows that the layout
    // has run and reached the view.
    QTRY_VERIFY_WITH_TIMEOUT(view.sceneRect().width() > 100, 5000);
    const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
    // The visible area is mapped again on each poll because the view may fit the scene only later,
    // after events have been processed.
    QTRY_VERIFY_WITH_TIMEOUT(
        view.mapToScene(view.viewport()->rect()).boundingRect().contains(
            view.scene()->itemsBoundingRect()),
        5000);
    Q_UNUSED(visible);
    // A null node is allowed and leaves the scene empty.
    view.setNode(nullptr);
    QVERIFY(view.scene()->items().isEmpty());
}

QTEST_MAIN(tst_NodeTopology)
#include "tst_nodetopology.moc"
