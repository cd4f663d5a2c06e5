/*
 * Shows a tree of topology boxes in a graphics scene and lets the user zoom, pan and select. The
 * boxes lay themselves out while painting, so a paint compares their extent with the scene
 * rectangle, and a change there leads to resetScaling, which refits the drawing. Buttons and mouse
 * wheel share mScheduledScalings and mZoomDivisor, which rationedScale turns into one small
 * scaling step at a time. Override cursors live on an application-wide stack, so a flag pairs each
 * push with one restore.
 */
#include "common/widgets/nodetopologyview.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeLine>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initZoomIcons()
{
    // The icons live in this static library; the linker keeps them only
    // when something refers to them.
    Q_INIT_RESOURCE(widgets);
}

namespace {
constexpr double MaximumScale = 14.0;
constexpr double MinimumScale = 0.01;
constexpr int DashIntervalMs = 100;
// Added once per timer tick: at 100 ms a tick the dashes move by about 6 units a second.
constexpr double DashStep = 0.6;
} // namespace

NodeTopologyView::NodeTopologyView(QWidget *parent)
    : QGraphicsView(parent)
    , mScene(new QGraphicsScene(this))
    , mZoomBox(new QGroupBox(this))
    , mDashTimer(new QTimer(this))
{
    initZoomIcons();
    setScene(mScene);
    setViewportUpdateMode(FullViewportUpdate);
    // Hidden scroll bars still hold a range and a value; mouseMoveEvent pans through them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QHBoxLayout(mZoomBox);
    QPushButton *zoomIn = addZoomButton(QStringLiteral(":/zoom/viewmag+.png"));
    QPushButton *zoomOut = addZoomButton(QStringLiteral(":/zoom/viewmag-.png"));
    QPushButton *reset = addZoomButton(QStringLiteral(":/metrics/reset.png"));
    layout->addWidget(zoomIn);
    layout->addWidget(zoomOut);
    layout->addWidget(reset);
    // No layout manages the box itself, so it takes its size here, once the buttons are in.
    // paintEvent relies on that width to place it.
    mZoomBox->adjustSize();
    mZoomBox->hide();

    // A new extent, found while painting, refits the view through this connection, which also
    // drops the user's zoom.
    connect(mScene, &QGraphicsScene::sceneRectChanged, this, &NodeTopologyView::resetScaling);
    connect(mScene, &QGraphicsScene::selectionChanged, this, &NodeTopologyView::selectionChanged);
    connect(reset, &QPushButton::clicked, this, &NodeTopologyView::resetScaling);
    connect(zoomIn, &QPushButton::clicked, this, &NodeTopologyView::zoomInClicked);
    connect(zoomOut, &QPushButton::clicked, this, &NodeTopologyView::zoomOutClicked);

    mDashTimer->setInterval(DashIntervalMs);
    connect(mDashTimer, &QTimer::timeout, this, &NodeTopologyView::paintSelectedItems);
    mDashTimer->start();
}

NodeTopologyView::~NodeTopologyView()
{
    // The items go with the scene; their selection must not reach us then.
    mScene->disconnect(this);
    if (mHandCursorPushed)
        QApplication::restoreOverrideCursor();
    if (mDragCursorSet)
        QApplication::restoreOverrideCursor();
}

QPushButton *NodeTopologyView::addZoomButton(const QString &icon)
{
    auto *button = new QPushButton(mZoomBox);
    button->setStyleSheet(button->styleSheet() + QStringLiteral("border: none;"));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    return button;
}

// Plain graphics items such as the text labels are left out: toGraphicsObject() returns null for
// them.
QVector<NodeTopologyItem *> NodeTopologyView::topologyItems() const
{
    // Topmost first: children come before their parents.
    QVector<NodeTopologyItem *> result;
    for (QGraphicsItem *item : items()) {
        if (QGraphicsObject *object = item->toGraphicsObject()) {
            if (auto *topologyItem = qobject_cast<NodeTopologyItem *>(object))
                result.append(topologyItem);
        }
    }
    return result;
}

// The old tree is deleted before root is added, so root must not belong to the tree now shown, and
// item pointers handed out by itemsSelected end their life here. Null leaves the scene empty. The
// scene rectangle follows at the next paint.
void NodeTopologyView::setNode(NodeTopologyItem *root)
{
    mScene->clear();
    if (root)
        mScene->addItem(root);
}

// Selects every item whose label is in the list, matching case, so several boxes with one label
// are all selected. The scene reports selection changes as they happen, so listeners may get
// itemsSelected several times during one call.
void NodeTopologyView::selectItems(const QStringList &labels, bool zoom)
{
    mScene->clearSelection();
    QRectF united;
    for (NodeTopologyItem *item : topologyItems()) {
        if (!labels.contains(item->label(), Qt::CaseSensitive))
            continue;
        item->setSelected(true);
        if (zoom) {
            const QRectF r = item->sceneBoundingRect();
            // Boxes without an extent are selected but do not count for the zoom. The first usable
            // rectangle replaces the null one, which would otherwise leave the result to depend on
            // an empty start value.
            if (r.width() > 0 && r.height() > 0)
                united = united.isNull() ? r : united.united(r);
        }
    }
    if (zoom && united.width() > 0 && united.height() > 0)
        zoomTo(united.adjusted(-20, -20, 20, 20));
}

void NodeTopologyView::zoomTo(const QRectF &area)
{
    // Fitting a few small boxes would blow them up until their labels are
    // bigger than any reader needs and the boxes around them are cut: no
    // more than the labels' own size, or than the whole drawing fitted in
    // the view where that is bigger.
    const QRectF port = viewport()->rect();
    const QRectF whole = sceneRect();
    if (port.isEmpty() || whole.isEmpty()) {
        fitInView(area, Qt::KeepAspectRatio);
        return;
    }
    // With a view of 800x600 and an area of 100x100, fitted is 6. If the whole drawing is
    // 1600x1200, wholeFitted is 0.5 and the scale becomes 1; if it is 400x300, wholeFitted is 2
    // and the scale becomes 2. The area must not be empty, which selectItems ensures.
    const double fitted = qMin(port.width() / area.width(), port.height() / area.height());
    const double wholeFitted = qMin(port.width() / whole.width(), port.height() / whole.height());
    const double scale = qMin(fitted, qMax(1.0, wholeFitted));
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(area.center());
}

// Items without an entry return to the default palette, so fills inherited in an earlier run are
// gone before inheritance is worked out again at the end.
void NodeTopologyView::setPalettes(const QMap<QString, NodeTopologyItemPalette> &palettes)
{
    const NodeTopologyItemPalette standard = NodeTopologyItemPalette::defaultPalette();
    for (NodeTopologyItem *item : topologyItems()) {
        const auto found = palettes.constFind(item->label());
        if (found != palettes.cend())
            item->setPalette(found.value());
        else
            item->resetPalette(standard);
        item->update();
    }
    if (mItemsInheritBackgroundPalettes)
        applyItemsInheritBackgroundPalettes();
}

// Gives a box the fill of its grid children when they agree on one. Since topologyItems() lists
// children before parents, a fill can climb several levels in a single pass. Group and side items
// have no say.
void NodeTopologyView::applyItemsInheritBackgroundPalettes()
{
    const NodeTopologyItemPalette standard = NodeTopologyItemPalette::defaultPalette();
    const auto sameFill = [](const NodeTopologyItemPalette &a, const NodeTopologyItemPalette &b) {
        return a.backgroundColour == b.backgroundColour && a.pattern == b.pattern;
    };
    for (NodeTopologyItem *item : topologyItems()) {
        const QVector<NodeTopologyItem *> &children = item->gridItems();
        if (children.isEmpty())
            continue;
        // The first child with a non-standard fill sets the candidate. Children that are red,
        // standard and red make the parent red; red and blue leave it as it was.
        NodeTopologyItemPalette candidate = standard;
        for (const NodeTopologyItem *child : children) {
            if (!sameFill(child->palette(), standard)) {
                candidate.backgroundColour = child->backgroundColour();
                candidate.pattern = child->pattern();
                break;
            }
        }
        const bool shared = std::all_of(children.cbegin(), children.cend(),
                                        [&](const NodeTopologyItem *child) {
                                            return sameFill(child->palette(), candidate)
                                                || sameFill(child->palette(), standard);
                                        });
        if (shared) {
            item->setPalette(candidate);
            item->update();
        }
    }
}

void NodeTopologyView::setItemsInheritBackgroundPalettes(bool inherit)
{
    mItemsInheritBackgroundPalettes = inherit;
    applyItemsInheritBackgroundPalettes();
    viewport()->update();
}

void NodeTopologyView::resetSelectionAndZoom()
{
    mScene->clearSelection();
    resetScaling();
}

void NodeTopologyView::resetScaling()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void NodeTopologyView::selectionChanged()
{
    QVector<const NodeTopologyItem *> selected;
    for (QGraphicsItem *item : mScene->selectedItems()) {
        if (QGraphicsObject *object = item->toGraphicsObject()) {
            if (const auto *topologyItem = qobject_cast<const NodeTopologyItem *>(object))
                selected.append(topologyItem);
        }
    }
    emit itemsSelected(selected);
}

// Applies one zoom step, called for each time line tick or directly for a touchpad. An amount of
// 15 with a divisor of 300 scales by 1.05, and -15 by 0.95.
void NodeTopologyView::rationedScale()
{
    const double factor = 1 + mScheduledScalings / mZoomDivisor;
    const QTransform t = transform();
    // A step may pass a limit once; then no more steps that way.
    if (factor > 1 && (t.m11() > MaximumScale || t.m22() > MaximumScale))
        return;
    if (factor < 1 && (t.m11() < MinimumScale || t.m22() < MinimumScale))
        return;
    scale(factor, factor);
}

// The amount is stored in the view and not in the time line, so a zoom started while another runs
// changes the steps of both.
void NodeTopologyView::setupZoomAnimation(double amount, int duration, int updateInterval)
{
    mScheduledScalings = amount;
    auto *timeLine = new QTimeLine(duration, this);
    timeLine->setUpdateInterval(updateInterval);
    connect(timeLine, &QTimeLine::valueChanged, this, &NodeTopologyView::rationedScale);
    connect(timeLine, &QTimeLine::finished, this, &NodeTopologyView::scalingFinished);
    timeLine->start();
}

// Keeps 80 percent of the amount as momentum for the next wheel turn, so 15 becomes 12. The
// finished time line is the sender and is deleted later, because it is still emitting its signal.
void NodeTopologyView::scalingFinished()
{
    mScheduledScalings *= 0.8;
    if (QObject *timeLine = sender())
        timeLine->deleteLater();
}

void NodeTopologyView::zoomInClicked()
{
    mZoomDivisor = 300.0;
    setupZoomAnimation(15, 100, 5);
}

void NodeTopologyView::zoomOutClicked()
{
    mZoomDivisor = 300.0;
    setupZoomAnimation(-15, 100, 5);
}

void NodeTopologyView::wheelEvent(QWheelEvent *event)
{
    // Devices that report pixels already scroll smoothly, so they scale directly without an
    // animation: 50 pixels give a factor of 1.05.
    if (!event->pixelDelta().isNull()) {
        mScheduledScalings = event->pixelDelta().y();
        mZoomDivisor = 1000.0;
        rationedScale();
        return;
    }
    // Angles come in eighths of a degree and a usual wheel notch is 15 degrees, so a delta of 120
    // is one notch. Finer wheels report fractions and get the larger divisor, hence smaller steps.
    const double notches = event->angleDelta().y() / 8.0 / 15.0;
    mZoomDivisor = std::fabs(notches) < 1 ? 1500.0 : 300.0;
    // Turning the same way adds to what is left of the last zoom; turning back drops it, so the
    // direction changes at once. With 2.4 left, one notch forward gives 3.4, while one notch back
    // gives -1, which the minimum below makes -3.
    double amount = notches * mScheduledScalings < 0 ? notches : mScheduledScalings + notches;
    if (amount > 0)
        amount = qMax(amount, 3.0);
    else
        amount = qMin(amount, -3.0);
    setupZoomAnimation(amount, 200, 20);
}

void NodeTopologyView::paintEvent(QPaintEvent *event)
{
    // Must run first: the extent read next is only up to date after the items have painted.
    QGraphicsView::paintEvent(event);
    // The items lay themselves out while painting: follow their extent.
    const QRectF extent = mScene->itemsBoundingRect().adjusted(-50, -50, 50, 50);
    if (extent != mScene->sceneRect())
        mScene->setSceneRect(extent);
    const QRect port = viewport()->geometry();
    // QRect::right() is the last column inside, hence the + 1. In a viewport 800 wide starting at
    // 0, a box of 120 goes to 680 and ends flush with the edge.
    mZoomBox->move(port.right() - mZoomBox->width() + 1, port.top());
}

void NodeTopologyView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QRectF scene = sceneRect();
    const QTransform t = transform();
    // Refits only when the view outgrows the scaled drawing in both directions; otherwise the
    // user's zoom stays. A 1000x500 scene at scale 0.5 covers 500x250, so a 600x300 view refits
    // and a 600x200 view does not.
    if (event->size().width() > scene.width() * t.m11()
        && event->size().height() > scene.height() * t.m22())
        resetScaling();
}

void NodeTopologyView::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    mZoomBox->show();
    // The flag keeps a repeated enter event from pushing a second cursor that leaveEvent would not
    // take off.
    if (!mHandCursorPushed) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        mHandCursorPushed = true;
    }
}

void NodeTopologyView::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    mZoomBox->hide();
    if (mHandCursorPushed) {
        QApplication::restoreOverrideCursor();
        mHandCursorPushed = false;
    }
}

void NodeTopologyView::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        mDragging = true;
        mLastMousePosition = event->pos();
    }
}

void NodeTopologyView::mouseMoveEvent(QMouseEvent *event)
{
    if (!mDragging)
        return;
    // The closed hand is pushed once per drag, at the first movement, so a plain click does not
    // change the cursor.
    const QCursor *cursor = QApplication::overrideCursor();
    if (!mDragCursorSet && cursor && cursor->shape() != Qt::ClosedHandCursor) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        mDragCursorSet = true;
    }
    // Last position minus current one, so the drawing follows the mouse: moving 10 pixels right
    // lowers the scroll value by 10.
    const QPoint delta = mLastMousePosition - event->pos();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
    mLastMousePosition = event->pos();
}

void NodeTopologyView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    mDragging = false;
    if (mDragCursorSet) {
        QApplication::restoreOverrideCursor();
        mDragCursorSet = false;
    }
}

void NodeTopologyView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    mDashTimer->start();
}

// Stops the outline animation while nothing can be seen; showEvent starts it again.
void NodeTopologyView::hideEvent(QHideEvent *event)
{
    QGraphicsView::hideEvent(event);
    mDashTimer->stop();
}

void NodeTopologyView::paintSelectedItems()
{
    NodeTopologyItem::sDashOffset += DashStep;
    for (QGraphicsItem *item : mScene->selectedItems())
        item->update();
}
