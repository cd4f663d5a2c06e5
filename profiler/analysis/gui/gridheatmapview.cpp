/*
 * Shows a communication matrix as a zoomable picture in a graphics scene, one scene unit a cell,
 * with the model's rows along x. setModel and model resets lead to rebuildScene, which makes a new
 * scene and takes the pixmap from a per-model cache or renders it. Mouse events scroll, mark the
 * hovered cell and toggle the selected one. Wheel and zoom buttons set mScheduledZoom, which
 * rationedScale applies. Hover and selection squares belong to the scene, so their pointers must
 * be cleared when it is deleted.
 */
#include "profiler/analysis/gui/gridheatmapview.h"

#include "profiler/responses/mpicommmatrixdata.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimeLine>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

// Shared by the colour table and the value scaling, which must agree on it.
int GridHeatmapView::mNoOfColours = MPI_COMM_MATRIX_MAX_BUCKETS;

namespace {

// The viridis colour scale (CC0), from dark violet to yellow.
const QRgb Viridis[256] = {
0x440154, 0x440256, 0x450457, 0x450559, 0x46075a, 0x46085c, 0x460a5d, 0x460b5e,
0x470d60, 0x470e61, 0x471063, 0x471164, 0x471365, 0x481467, 0x481668, 0x481769,
0x48186a, 0x481a6c, 0x481b6d, 0x481c6e, 0x481d6f, 0x481f70, 0x482071, 0x482173,
0x482374, 0x482475, 0x482576, 0x482677, 0x482878, 0x482979, 0x472a7a, 0x472c7a,
0x472d7b, 0x472e7c, 0x472f7d, 0x46307e, 0x46327e, 0x46337f, 0x463480, 0x453581,
0x453781, 0x453882, 0x443983, 0x443a83, 0x443b84, 0x433d84, 0x433e85, 0x423f85,
0x424086, 0x424186, 0x414287, 0x414487, 0x404588, 0x404688, 0x3f4788, 0x3f4889,
0x3e4989, 0x3e4a89, 0x3e4c8a, 0x3d4d8a, 0x3d4e8a, 0x3c4f8a, 0x3c508b, 0x3b518b,
0x3b528b, 0x3a538b, 0x3a548c, 0x39558c, 0x39568c, 0x38588c, 0x38598c, 0x375a8c,
0x375b8d, 0x365c8d, 0x365d8d, 0x355e8d, 0x355f8d, 0x34608d, 0x34618d, 0x33628d,
0x33638d, 0x32648e, 0x32658e, 0x31668e, 0x31678e, 0x31688e, 0x30698e, 0x306a8e,
0x2f6b8e, 0x2f6c8e, 0x2e6d8e, 0x2e6e8e, 0x2e6f8e, 0x2d708e, 0x2d718e, 0x2c718e,
0x2c728e, 0x2c738e, 0x2b748e, 0x2b758e, 0x2a768e, 0x2a778e, 0x2a788e, 0x29798e,
0x297a8e, 0x297b8e, 0x287c8e, 0x287d8e, 0x277e8e, 0x277f8e, 0x27808e, 0x26818e,
0x26828e, 0x26828e, 0x25838e, 0x25848e, 0x25858e, 0x24868e, 0x24878e, 0x23888e,
0x23898e, 0x238a8d, 0x228b8d, 0x228c8d, 0x228d8d, 0x218e8d, 0x218f8d, 0x21908d,
0x21918c, 0x20928c, 0x20928c, 0x20938c, 0x1f948c, 0x1f958b, 0x1f968b, 0x1f978b,
0x1f988b, 0x1f998a, 0x1f9a8a, 0x1e9b8a, 0x1e9c89, 0x1e9d89, 0x1f9e89, 0x1f9f88,
0x1fa088, 0x1fa188, 0x1fa187, 0x1fa287, 0x20a386, 0x20a486, 0x21a585, 0x21a685,
0x22a785, 0x22a884, 0x23a983, 0x24aa83, 0x25ab82, 0x25ac82, 0x26ad81, 0x27ad81,
0x28ae80, 0x29af7f, 0x2ab07f, 0x2cb17e, 0x2db27d, 0x2eb37c, 0x2fb47c, 0x31b57b,
0x32b67a, 0x34b679, 0x35b779, 0x37b878, 0x38b977, 0x3aba76, 0x3bbb75, 0x3dbc74,
0x3fbc73, 0x40bd72, 0x42be71, 0x44bf70, 0x46c06f, 0x48c16e, 0x4ac16d, 0x4cc26c,
0x4ec36b, 0x50c46a, 0x52c569, 0x54c568, 0x56c667, 0x58c765, 0x5ac864, 0x5cc863,
0x5ec962, 0x60ca60, 0x63cb5f, 0x65cb5e, 0x67cc5c, 0x69cd5b, 0x6ccd5a, 0x6ece58,
0x70cf57, 0x73d056, 0x75d054, 0x77d153, 0x7ad151, 0x7cd250, 0x7fd34e, 0x81d34d,
0x84d44b, 0x86d549, 0x89d548, 0x8bd646, 0x8ed645, 0x90d743, 0x93d741, 0x95d840,
0x98d83e, 0x9bd93c, 0x9dd93b, 0xa0da39, 0xa2da37, 0xa5db36, 0xa8db34, 0xaadc32,
0xaddc30, 0xb0dd2f, 0xb2dd2d, 0xb5de2b, 0xb8de29, 0xbade28, 0xbddf26, 0xc0df25,
0xc2df23, 0xc5e021, 0xc8e020, 0xcae11f, 0xcde11d, 0xd0e11c, 0xd2e21b, 0xd5e21a,
0xd8e219, 0xdae319, 0xdde318, 0xdfe318, 0xe2e418, 0xe5e419, 0xe7e419, 0xeae51a,
0xece51b, 0xefe51c, 0xf1e51d, 0xf4e61e, 0xf6e620, 0xf8e621, 0xfbe723, 0xfde725
};

// Truncates, then caps the index so that rounding or a value above the maximum cannot pass the
// range. With 11 colours and a maximum of 100 the scale is 0.1, and value 55 gets index 5.
int colourIndex(unsigned char value, float scale, int colours)
{
    return std::min(int(float(value) * scale), colours - 1);
}

} // namespace

// The grid's picture: the cached pixmap, one pixel a cell or a block of
// cells; zoomed in so far that one block covers more than a screen pixel,
// the cells in sight are drawn one pixel a cell from the model instead.
class HeatmapPictureItem : public QGraphicsItem
{
public:
    // The block is the number of cells along one side of a pixmap pixel. The bounds are rows wide
    // and columns high, since rows run along x.
    HeatmapPictureItem(const QPixmap &pixmap, int block, const GridHeatmapView::Model *model,
                       const QVector<QRgb> &colours, int colourCount)
        : mPixmap(pixmap)
        , mBlock(block)
        , mModel(model)
        , mColours(colours)
        , mColourCount(colourCount)
        , mBounds(0, 0, model->rows(), model->columns())
    {
        // The paint learns which part is in sight.
        setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    }

    QRectF boundingRect() const override { return mBounds; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        // Screen pixels per cell. At 0.5 with blocks of 4, one block would cover 2 pixels, so the
        // cells themselves are drawn.
        const qreal lod = option->levelOfDetailFromTransform(painter->worldTransform());
        if (mBlock > 1 && lod * mBlock > 1.0 && mModel) {
            const QRect visible = option->exposedRect.toAlignedRect().intersected(mBounds.toRect());
            // renderDetail widens the part in sight to at most twice its size, so half of
            // MaxPictureSide is the most that still fits into one image.
            if (!visible.isEmpty() && visible.width() <= GridHeatmapView::MaxPictureSide / 2
                && visible.height() <= GridHeatmapView::MaxPictureSide / 2) {
                // The detail image is reused until something outside it comes into sight.
                if (!mDetailRect.contains(visible))
                    renderDetail(visible);
                painter->save();
                painter->setTransform(Turn, true);
                // Turn swaps the axes, so the target rectangle is given with x and y, and width
                // and height, exchanged.
                painter->drawImage(QRectF(mDetailRect.y(), mDetailRect.x(), mDetailRect.height(),
                                          mDetailRect.width()),
                                   mDetail);
                painter->restore();
                return;
            }
        }
        painter->save();
        painter->setTransform(Turn, true);
        // Sized from the pixmap and not from the bounds, so that each pixel spans exactly one
        // block even if the last is only partly filled: 10 cells in blocks of 4 make 3 pixels over
        // 12 units.
        painter->drawPixmap(QRectF(0, 0, mPixmap.width() * mBlock, mPixmap.height() * mBlock),
                            mPixmap, QRectF(mPixmap.rect()));
        painter->restore();
    }

    // A detail image is kept once made, so this tells that one was rendered, not which way the
    // last paint went.
    bool showsCells() const { return !mDetailRect.isEmpty(); }

private:
    void renderDetail(const QRect &visible)
    {
        // Half the sight again on every side, so that small pans reuse it.
        const int side = GridHeatmapView::MaxPictureSide;
        QRect area = visible.adjusted(-visible.width() / 2, -visible.height() / 2,
                                      visible.width() / 2, visible.height() / 2);
        area = area.intersected(mBounds.toRect());
        // Under the limit checked in paint this does not cut anything; it keeps the image size
        // bounded for any other caller.
        area.setWidth(std::min(area.width(), side));
        area.setHeight(std::min(area.height(), side));
        // Turned as the picture is: a row of the image is a row of cells.
        QImage image(area.height(), area.width(), QImage::Format_Indexed8);
        if (image.isNull())
            return;
        image.setColorTable(mColours);
        // Cells the model does not report keep colour 0, the bottom of the scale.
        image.fill(0);
        // The 1 avoids a division by zero when the matrix holds no values.
        const float scale = float(mColourCount - 1) / float(std::max<int>(1, mModel->maxValue()));
        const int x0 = area.x();
        const int y0 = area.y();
        // The end bounds are exclusive. The lambda writes into the image unchecked, so the model
        // must report only cells inside the given ranges.
        mModel->forEachCellIn(quint32(x0), quint32(x0 + area.width()), quint32(y0),
                              quint32(y0 + area.height()),
                              [&](quint32 row, quint32 column, unsigned char value) {
                                  image.scanLine(int(row) - x0)[int(column) - y0]
                                      = uchar(colourIndex(value, scale, mColourCount));
                              });
        // Image and rectangle change together, after the fill, because paint stretches the one
        // over the other.
        mDetail = image;
        mDetailRect = area;
    }

    QPixmap mPixmap;
    int mBlock;
    const GridHeatmapView::Model *mModel;
    QVector<QRgb> mColours;
    int mColourCount;
    QRectF mBounds;
    // Swaps x and y: the pictures' rows are the cells' scene columns.
    static inline const QTransform Turn {0, 1, 1, 0, 0, 0};

    QImage mDetail;
    QRect mDetailRect;
};

GridHeatmapView::GridHeatmapView(QWidget *parent)
    : QGraphicsView(parent)
{
    // Must precede the first rebuildScene, which copies the table into the picture item.
    buildColourTable();
    setScene(new QGraphicsScene(this));
    // Each update repaints the whole viewport, so the picture item is told the whole part in sight
    // and not just a small changed area.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    verticalScrollBar()->setObjectName(QStringLiteral("gridHeatmapVerticalScrollbar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("gridHeatmapHorizontalScrollbar"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events arrive only while a button is held and there would be no hover
    // square.
    setMouseTracking(true);
    // Applies to this first scene only; rebuildScene calls fitScene itself for the scenes it
    // makes.
    connect(scene(), &QGraphicsScene::sceneRectChanged, this, &GridHeatmapView::resetScaling);
    // Runs for the view's whole life; without a selection each tick returns at once.
    mAnimationTimer.setInterval(100);
    connect(&mAnimationTimer, &QTimer::timeout, this, &GridHeatmapView::paintSelectedSquare);
    mAnimationTimer.start();
}

GridHeatmapView::~GridHeatmapView()
{
    // The scene is a child and is deleted after this destructor, so it must not signal into the
    // view by then.
    if (scene())
        scene()->disconnect();
    // Override cursors are application-wide and would outlast the view.
    if (mOverrideCursor)
        QApplication::restoreOverrideCursor();
}

// The first entry is the scale's darkest colour, followed by its last mNoOfColours entries. With
// 10 colours that is entry 0, then 246 to 255. The scale has no alpha, so opaque alpha is added.
void GridHeatmapView::buildColourTable()
{
    mColourTable.clear();
    mColourTable.reserve(mNoOfColours + 1);
    mColourTable.append(0xff000000u | Viridis[0]);
    const int first = std::max(0, 256 - mNoOfColours);
    for (int i = first; i < 256; ++i)
        mColourTable.append(0xff000000u | Viridis[i]);
}

// Reads the item, so a pointer passed in must be null or refer to a live square.
bool GridHeatmapView::inScene(QGraphicsItem *item) const
{
    return item && scene() && item->scene() == scene();
}

bool GridHeatmapView::hasSelectedSquare() const
{
    return inScene(mSelectedSquare);
}

bool GridHeatmapView::hasHoverSquare() const
{
    return inScene(mHoverSquare);
}

// Read back from the square's position, so the selection is stored nowhere else. (-1, -1) means
// none, and drawSquare refuses it.
QPoint GridHeatmapView::selectedCell() const
{
    if (!hasSelectedSquare())
        return QPoint(-1, -1);
    return QPoint(qRound(mSelectedSquare->pos().x()), qRound(mSelectedSquare->pos().y()));
}

int GridHeatmapView::blockSize() const
{
    if (!mModel)
        return 1;
    // The longer side divided by MaxPictureSide, rounded up: a side of exactly MaxPictureSide
    // gives 1, one cell more gives 2.
    const quint32 side = std::max(mModel->rows(), mModel->columns());
    return int(std::max<quint32>(1, (side + MaxPictureSide - 1) / MaxPictureSide));
}

bool GridHeatmapView::showsCellsFromModel() const
{
    if (!scene())
        return false;
    for (QGraphicsItem *item : scene()->items()) {
        if (auto *picture = dynamic_cast<HeatmapPictureItem *>(item))
            return picture->showsCells();
    }
    return false;
}

// Zoom, scroll position and selection are read first, because rebuildScene deletes the squares and
// fits the picture anew. Zoom and scroll are restored only when one model replaces another.
void GridHeatmapView::setModel(Model *model)
{
    const bool hadModel = !mModel.isNull();
    const QTransform oldTransform = transform();
    const int hValue = horizontalScrollBar()->value();
    const int vValue = verticalScrollBar()->value();
    const bool selected = hasSelectedSquare();
    const QPoint cell = selectedCell();
    if (mModel)
        disconnect(mModel, &QAbstractItemModel::modelReset, this, &GridHeatmapView::rebuildScene);
    mModel = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &GridHeatmapView::rebuildScene,
                Qt::UniqueConnection);
    }
    rebuildScene();
    if (hadModel && model) {
        // Comes before the scroll values, since the scroll bars' ranges depend on the zoom.
        setTransform(oldTransform);
        horizontalScrollBar()->setValue(hValue);
        verticalScrollBar()->setValue(vValue);
    }
    // Announces the selection again for the new model. A cell the new model does not have is
    // simply dropped.
    if (selected)
        createSelectedSquare(cell);
}

void GridHeatmapView::rebuildScene()
{
    if (QGraphicsScene *old = scene()) {
        old->disconnect();
        // Deleting the scene deletes both squares, so the pointers are cleared first.
        mHoverSquare = nullptr;
        mSelectedSquare = nullptr;
        setScene(nullptr);
        delete old;
    }
    setScene(new QGraphicsScene(this));
    if (!mModel)
        return;
    auto cached = mPixmapCache.find(mModel.data());
    if (cached == mPixmapCache.end()) {
        cached = mPixmapCache.insert(mModel.data(), renderPixmap());
        // A picture is kept per model, once: another model made later at
        // the same address must not find this one's. The picture item reads
        // the cells when zoomed in, so a model that goes while shown takes
        // its scene with it.
        const Model *model = mModel.data();
        connect(model, &QObject::destroyed, this, [this, model] {
            mPixmapCache.remove(model);
            // A QPointer is already null when destroyed is emitted, so this holds if the model
            // that went was the one shown, or if none is.
            if (mModel.isNull())
                rebuildScene();
        });
    }
    scene()->addItem(new HeatmapPictureItem(cached->pixmap, cached->block, mModel.data(),
                                            mColourTable, mNoOfColours));
    // Set explicitly because a scene without a fixed rectangle grows with its items, and the
    // squares or a partly filled last block could then shift the fit.
    scene()->setSceneRect(0, 0, mModel->rows(), mModel->columns());
    fitScene();
}

// Returns a default Picture when there are no cells or the image cannot be allocated.
GridHeatmapView::Picture GridHeatmapView::renderPixmap() const
{
    Picture picture;
    if (!mModel || mModel->rows() == 0 || mModel->columns() == 0)
        return picture;
    const int block = blockSize();
    // The picture is held turned: its rows are the model's rows, so that
    // the cells, which come row by row, are written in the picture's own
    // order; the picture item turns it back when it draws.
    const int width = int((mModel->columns() + block - 1) / block);
    const int height = int((mModel->rows() + block - 1) / block);
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return picture;
    image.setColorTable(mColourTable);
    image.fill(0);
    // The same formula as in renderDetail, so that colours do not jump when the detail image takes
    // over.
    const float scale = float(mNoOfColours - 1) / float(std::max<int>(1, mModel->maxValue()));
    uchar *bits = image.bits();
    // Scan lines are padded to four bytes, so rows are found by stride and not by width. A width
    // of 10 has a stride of 12, which puts row 2, column 3 at byte 27.
    const qsizetype stride = image.bytesPerLine();
    if (block == 1) {
        mModel->forEachCell([&](quint32 row, quint32 column, unsigned char value) {
            bits[qsizetype(row) * stride + column] = uchar(colourIndex(value, scale, mNoOfColours));
        });
    } else {
        // Each block shows its largest value, so that no communication is
        // lost from sight however far the picture is shrunk.
        mModel->forEachCell([&](quint32 row, quint32 column, unsigned char value) {
            // With blocks of 4, row 9 and column 6 fall into picture row 2, pixel 1. Comparing
            // colour indexes is enough, as a larger value does not get a smaller index.
            uchar &pixel = bits[qsizetype(row / block) * stride + column / block];
            pixel = std::max(pixel, uchar(colourIndex(value, scale, mNoOfColours)));
        });
    }
    picture.pixmap = QPixmap::fromImage(image);
    picture.block = block;
    return picture;
}

// Picks evenly spaced colours with both ends included, and takes no more steps than the largest
// value. With 101 colours and 4 steps the spacing is 25, giving the first colour, entries 25, 50
// and 75, and the last. Below 2 steps only the two ends remain.
QVector<QRgb> GridHeatmapView::getColourTableSubset(int count) const
{
    QVector<QRgb> result;
    result.append(mColourTable.first());
    const int maximum = mModel ? int(mModel->maxValue()) : 0;
    const int m = std::min(maximum, count);
    if (m >= 2) {
        const float step = float(mNoOfColours - 1) / float(m);
        for (int k = 1; k < m; ++k)
            result.append(mColourTable.at(std::min(int(float(k) * step), mNoOfColours - 1)));
    }
    result.append(mColourTable.last());
    return result;
}

// In scene units. The origin is negative where the view extends past the picture's left or top.
QRectF GridHeatmapView::getFullViewportRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

int GridHeatmapView::getModelRowCount() const
{
    return mModel ? mModel->rowCount() : 0;
}

// Maps the pixel linearly onto the visible scene part. With 20 units over 200 pixels starting at
// 5, pixel 33 lies at 8.3 and gives cell 8; a point exactly on 8.0 still belongs to cell 7. The
// result may lie outside the grid, so callers leave that check to drawSquare.
QPoint GridHeatmapView::getSquareUnderCursor(const QPoint &position) const
{
    const QRectF r = getFullViewportRect();
    const int w = std::max(1, viewport()->width());
    const int h = std::max(1, viewport()->height());
    const int column = int(std::ceil(double(position.x()) / w * r.width() + r.x())) - 1;
    const int row = int(std::ceil(double(position.y()) / h * r.height() + r.y())) - 1;
    return QPoint(column, row);
}

QGraphicsRectItem *GridHeatmapView::drawSquare(const QPen &pen, const QPoint &cell, int size)
{
    if (!mModel || !scene() || cell.x() < 0 || cell.y() < 0 || cell.x() >= mModel->columnCount()
        || cell.y() >= mModel->rowCount())
        return nullptr;
    // The square is drawn large and scaled down to one cell. For pen 10 and size 90 the rectangle
    // starts at 5, its stroke covers 0 to 100, and the scale is 1/100. Size 40 gives a total of
    // 50, so the border takes a fifth of the cell instead of a tenth.
    const int w = int(pen.widthF());
    auto *square = new QGraphicsRectItem(w / 2, w / 2, size, size);
    square->setPen(pen);
    square->setBrush(Qt::NoBrush);
    square->setOpacity(0.7);
    square->setScale(1.0 / (w + size));
    square->setPos(cell.x(), cell.y());
    // From here the scene owns the square.
    scene()->addItem(square);
    return square;
}

// If the cell cannot be drawn, the earlier selection stays and no signal is sent.
void GridHeatmapView::createSelectedSquare(const QPoint &cell)
{
    // Dotted, so that the moving dash offset shows as an animation.
    QPen pen(Qt::white, 10, Qt::DotLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setDashOffset(0.5);
    QGraphicsRectItem *square = drawSquare(pen, cell, 90);
    if (!square)
        return;
    // One cell is selected at a time: a selection made from outside
    // replaces the square of the one before.
    if (hasSelectedSquare())
        delete mSelectedSquare;
    mSelectedSquare = square;
    // The point's x is the model's row and its y the column.
    emit itemSelectionChanged(mModel->index(cell.x(), cell.y()));
}

void GridHeatmapView::paintSelectedSquare()
{
    if (!hasSelectedSquare())
        return;
    // The offset counts in pen widths and moves a little further at each timer tick.
    mDashOffset -= 0.3f;
    QPen pen = mSelectedSquare->pen();
    pen.setDashOffset(mDashOffset);
    mSelectedSquare->setPen(pen);
    mSelectedSquare->update();
}

void GridHeatmapView::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        mLeftPressed = true;
        mLastMousePos = event->pos();
        event->accept();
    }
}

void GridHeatmapView::mouseMoveEvent(QMouseEvent *event)
{
    if (mLeftPressed) {
        // Any move with the button held makes this a drag, and the release then selects nothing.
        mDragged = true;
        if (mOverrideCursor && !mClosedHand) {
            // Pushed once per drag, on top of the pointing hand; mClosedHand records that one pop
            // is owed.
            QApplication::setOverrideCursor(Qt::ClosedHandCursor);
            mClosedHand = true;
        }
        const QPoint position = event->pos();
        // Moving the mouse 5 pixels right lowers the scroll value by 5, so the picture follows the
        // hand.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                        + (mLastMousePos.x() - position.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value()
                                      + (mLastMousePos.y() - position.y()));
        mLastMousePos = position;
        return;
    }
    if (!mModel)
        return;
    const QPoint cell = getSquareUnderCursor(event->pos());
    // The hover square is made anew on each move; off the grid none is left.
    if (hasHoverSquare()) {
        delete mHoverSquare;
        mHoverSquare = nullptr;
    }
    QPen pen(Qt::white, 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (QGraphicsRectItem *square = drawSquare(pen, cell, 40))
        mHoverSquare = square;
}

void GridHeatmapView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    mLeftPressed = false;
    if (mDragged) {
        if (mClosedHand) {
            QApplication::restoreOverrideCursor();
            mClosedHand = false;
        }
        mDragged = false;
        return;
    }
    if (!mModel)
        return;
    const QPoint cell = getSquareUnderCursor(event->pos());
    if (hasSelectedSquare()) {
        // Listeners first hear that the old selection is gone. Choosing another cell therefore
        // sends two signals, clicking the selected cell just this one.
        emit itemSelectionChanged(QModelIndex());
        // Must be read before the delete, since selectedCell looks at the square.
        const bool same = selectedCell() == cell;
        delete mSelectedSquare;
        mSelectedSquare = nullptr;
        if (!same)
            createSelectedSquare(cell);
    } else {
        createSelectedSquare(cell);
    }
}

void GridHeatmapView::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    // Cursors are stacked, so the flag makes sure that repeated enter events push only one.
    if (!mOverrideCursor) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        mOverrideCursor = true;
    }
}

void GridHeatmapView::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    // Pops in the reverse order of pushing, once for each flag set.
    if (mClosedHand) {
        QApplication::restoreOverrideCursor();
        mClosedHand = false;
    }
    if (mOverrideCursor) {
        QApplication::restoreOverrideCursor();
        mOverrideCursor = false;
    }
}

void GridHeatmapView::setupZoomAnimation(double amount, int duration, int interval)
{
    // Shared by all running timelines: with several under way, each tick uses the latest amount.
    mScheduledZoom = amount;
    auto *line = new QTimeLine(duration, this);
    line->setUpdateInterval(interval);
    connect(line, &QTimeLine::valueChanged, this, &GridHeatmapView::rationedScale);
    connect(line, &QTimeLine::finished, this, &GridHeatmapView::scalingFinished);
    line->start();
}

void GridHeatmapView::scalingFinished()
{
    // Leaves part of the speed behind, so that wheel steps in quick succession build up.
    mScheduledZoom *= 0.8;
    if (QObject *line = sender())
        line->deleteLater();
}

// One small zoom step. Zooming in stops once a cell is more than 50 pixels, zooming out once it is
// below 0.01.
void GridHeatmapView::rationedScale()
{
    const double factor = 1.0 + mScheduledZoom / mZoomDivisor;
    const QTransform t = transform();
    if (factor > 1 && (t.m11() > 50 || t.m22() > 50))
        return;
    if (factor < 1 && (t.m11() < 0.01 || t.m22() < 0.01))
        return;
    const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
    // When zooming out and the picture is already smaller than the view both ways, it snaps to the
    // fit, and mFitInView makes later resizes keep it fitted. Any other step ends that.
    if (factor < 1 && float(width()) > float(sceneRect.width() * t.m11())
        && float(height()) > float(sceneRect.height() * t.m22())) {
        mFitInView = true;
        fitScene();
        return;
    }
    mFitInView = false;
    scale(factor, factor);
}

void GridHeatmapView::wheelEvent(QWheelEvent *event)
{
    // Devices that report pixels already scroll smoothly, so the step is applied at once without a
    // timeline: 50 pixels give a factor of 1.05.
    if (!event->pixelDelta().isNull()) {
        mScheduledZoom = event->pixelDelta().y();
        mZoomDivisor = 1000.0;
        rationedScale();
        return;
    }
    // angleDelta counts eighths of a degree and a usual wheel notch is 15 degrees, so 120 makes
    // one step. Finer movements get a larger divisor and zoom more gently.
    const double steps = event->angleDelta().y() * 0.125 / 15.0;
    mZoomDivisor = std::fabs(steps) < 1 ? 1500.0 : 300.0;
    // A turn in the opposite direction drops the speed left over; in the same direction it adds
    // up. A rest of 2.4 and one step give 3.4, while a step back gives -1, which the minimum makes
    // -3.
    double amount = steps * mScheduledZoom < 0 ? steps : mScheduledZoom + steps;
    if (amount > 0)
        amount = std::max(amount, 3.0);
    else
        amount = std::min(amount, -3.0);
    // At 3 and a divisor of 300 each tick scales by 1.01, and about 10 ticks enlarge the picture
    // by some 10 percent.
    setupZoomAnimation(amount, 200, 20);
}

// 15 over 300 is a factor of 1.05 a tick, so about 20 ticks enlarge the picture some 2.6 times.
void GridHeatmapView::zoomInClicked()
{
    mZoomDivisor = 300.0;
    setupZoomAnimation(15.0, 100, 5);
}

void GridHeatmapView::zoomOutClicked()
{
    mZoomDivisor = 300.0;
    setupZoomAnimation(-15.0, 100, 5);
}

// Keeping the aspect ratio keeps the cells square.
void GridHeatmapView::fitScene()
{
    if (scene())
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
}

void GridHeatmapView::resetScaling()
{
    fitScene();
}

void GridHeatmapView::resizeEvent(QResizeEvent *)
{
    const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
    const QTransform t = transform();
    // One direction with room to spare is enough to fit here, whereas rationedScale asks for both.
    if (mFitInView || width() > sceneRect.width() * t.m11()
        || height() > sceneRect.height() * t.m22()) {
        mFitInView = true;
        fitScene();
    }
}

void GridHeatmapView::paintEvent(QPaintEvent *event)
{
    // Sent before every paint, including those of the selection's animation, so a receiver must
    // not repaint this view in response.
    emit viewUpdated();
    QGraphicsView::paintEvent(event);
}
