/*
 * Draws bar and pie charts, with header and legend, from Qt item models. Chart's paint event works
 * out the area left beside header and legend and hands it to the diagram, which reads its cells
 * through AbstractDiagram::value. While painting, a diagram stores the geometry it drew, and its
 * indexAt answers from that store, so clicks are resolved against the last paint and find nothing
 * before the first. A model change travels as the diagram's changed signal to the widget's update,
 * which leads to the next paint. Legend takes its count and colours from the same diagram, so
 * swatches match bars and slices.
 */
#include "platform/charts/chart.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Charts {

// A negative dataset takes the colour of dataset 0. Outside Rainbow the table repeats every 12
// datasets and its brightness every three rounds: dataset 13 is entry 1 at lighter(120), dataset
// 25 is entry 1 at lighter(140), and dataset 36 looks like dataset 0 again.
QColor datasetColour(PaletteType palette, int dataset)
{
    static const QRgb defaults[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
                                    0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0x637939};
    constexpr int count = int(sizeof(defaults) / sizeof(defaults[0]));
    const int index = std::max(0, dataset);
    QColor colour;
    switch (palette) {
    case PaletteType::Rainbow:
        // Hues a golden angle apart: neighbours always differ clearly.
        colour = QColor::fromHsv(int(std::fmod(index * 137.508, 360.0)), 190, 230);
        break;
    case PaletteType::Subdued:
        colour = QColor(defaults[index % count]).lighter(130);
        break;
    case PaletteType::Default:
        colour = QColor(defaults[index % count]);
        break;
    }
    // Past the first round the colours come back lighter.
    return palette == PaletteType::Rainbow ? colour
                                           : colour.lighter(100 + 20 * ((index / count) % 3));
}

// A pen of width 0 is cosmetic in Qt: outlines stay one pixel wide under any painter scaling.
AbstractDiagram::AbstractDiagram(QObject *parent)
    : QObject(parent)
    , mPen(Qt::black, 0)
{
}

// The old model's connections to this diagram are cut first, otherwise it would go on triggering
// repaints after being replaced. The model is not reparented and is held through a QPointer, so
// one deleted elsewhere reads as null here. Null is accepted and leaves the diagram without data.
void AbstractDiagram::setModel(QAbstractItemModel *model)
{
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mModel = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::dataChanged, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, &AbstractDiagram::changed);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &AbstractDiagram::changed);
    }
    emit changed();
}

// The edit role wins, and the display role is asked when the edit role gives an invalid variant.
// Text such as "12.5" converts; text that is not a number counts as 0. The callers rely on the
// result being finite and not negative when they add cells up or divide by the sum.
double AbstractDiagram::value(int row, int column) const
{
    if (!mModel)
        return 0;
    const QModelIndex index = mModel->index(row, column);
    QVariant data = mModel->data(index, Qt::EditRole);
    if (!data.isValid())
        data = mModel->data(index, Qt::DisplayRole);
    bool ok = false;
    const double number = data.toDouble(&ok);
    return ok && std::isfinite(number) && number > 0 ? number : 0;
}

CartesianAxis::CartesianAxis(QObject *parent)
    : QObject(parent)
{
}

BarDiagram::BarDiagram(QObject *parent)
    : AbstractDiagram(parent)
{
    setPalette(PaletteType::Rainbow);
}

// Null and repeated axes are ignored, so an axis appears in the list once.
void BarDiagram::addAxis(CartesianAxis *axis)
{
    if (!axis || mAxes.contains(axis))
        return;
    axis->setParent(this);
    mAxes.append(axis);
}

// The first axis added for a position wins; a second one at the same position is kept but not
// returned here.
CartesianAxis *BarDiagram::axis(CartesianAxis::Position position) const
{
    for (CartesianAxis *axis : mAxes) {
        if (axis->position() == position)
            return axis;
    }
    return nullptr;
}

// Steps that are zero, negative or not finite are stored as 0, which paint takes as off. Its grid
// loops advance by these values, so a step that does not grow would never end them.
void BarDiagram::setGridSteps(double step, double subStep)
{
    mGridStep = std::isfinite(step) && step > 0 ? step : 0;
    mGridSubStep = std::isfinite(subStep) && subStep > 0 ? subStep : 0;
}

int BarDiagram::datasetCount() const
{
    return model() ? model()->columnCount() : 0;
}

// A row with cells 3 and 5 counts as 8 when stacked and as 5 side by side. The result is 0 without
// a model or without positive cells.
double BarDiagram::largestBar() const
{
    const QAbstractItemModel *data = model();
    if (!data)
        return 0;
    double largest = 0;
    const int rows = data->rowCount();
    const int columns = data->columnCount();
    for (int row = 0; row < rows; ++row) {
        double bar = 0;
        for (int column = 0; column < columns; ++column) {
            const double cell = value(row, column);
            bar = mType == Stacked ? bar + cell : std::max(bar, cell);
        }
        largest = std::max(largest, bar);
    }
    return largest;
}

// Annotations can raise the end but not lower it: a largest bar of 80 with ticks up to 100 gives
// 100, with ticks up to 50 it stays 80. QMap sorts by key, so the last key is the highest tick.
double BarDiagram::verticalRangeEnd() const
{
    double end = largestBar();
    if (const CartesianAxis *left = axis(CartesianAxis::Left)) {
        const QMap<double, QString> ticks = left->annotations();
        if (!ticks.isEmpty())
            end = std::max(end, ticks.lastKey());
    }
    return end;
}

void BarDiagram::paint(QPainter &painter, const QRectF &area)
{
    // Cleared before the early returns below, so a paint without data leaves no old bars to click.
    mSegments.clear();
    const QAbstractItemModel *data = model();
    const CartesianAxis *left = axis(CartesianAxis::Left);
    const CartesianAxis *bottom = axis(CartesianAxis::Bottom);
    const QMap<double, QString> ticks = left ? left->annotations() : QMap<double, QString>();

    // Room for the value texts on the left and the category texts below,
    // and for the axes' titles beyond them.
    const auto titleRoom = [](const CartesianAxis *axis) {
        // The room is 0 for a missing axis as well as for an empty title, so the tests for room
        // above 0 further down also guard the axis pointers.
        return axis && !axis->titleText().isEmpty()
            ? QFontMetricsF(axis->titleTextAttributes().font).height() + 4
            : 0.0;
    };
    const double leftTitle = titleRoom(left);
    const double bottomTitle = titleRoom(bottom);
    double leftRoom = 4;
    if (left) {
        // The widest tick text sets the room. With a text of 30 pixels, a tick of 3 and a title
        // strip of 20, the plot starts 59 pixels in: the text ends at 53, just short of the tick,
        // and begins at 23, clear of the title.
        const QFontMetricsF metrics(left->textAttributes().font);
        for (const QString &text : ticks)
            leftRoom = std::max(leftRoom, metrics.horizontalAdvance(text) + left->customTickLength() + 6);
    }
    leftRoom += leftTitle;
    const double labelRoom = bottom ? QFontMetricsF(bottom->textAttributes().font).height() + 6 : 4;
    const double bottomRoom = labelRoom + bottomTitle;
    // At least one pixel each way, so a tiny widget cannot give the plot a negative size.
    const QRectF plot(area.left() + leftRoom, area.top() + 4, std::max(1.0, area.width() - leftRoom - 4),
                      std::max(1.0, area.height() - bottomRoom - 4));
    if (leftTitle > 0) {
        painter.save();
        painter.setFont(left->titleTextAttributes().font);
        painter.setPen(left->titleTextAttributes().pen);
        // After the turn, x runs up the widget and y runs to the right. The text box is therefore
        // as wide as the plot is high and as high as the title strip, centred on the plot's
        // middle. The restore afterwards brings back the upright coordinates for the rest.
        painter.translate(area.left(), plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), leftTitle),
                         Qt::AlignCenter, left->titleText());
        painter.restore();
    }
    if (bottomTitle > 0) {
        painter.setFont(bottom->titleTextAttributes().font);
        painter.setPen(bottom->titleTextAttributes().pen);
        painter.drawText(QRectF(plot.left(), plot.bottom() + labelRoom, plot.width(), bottomTitle),
                         Qt::AlignCenter, bottom->titleText());
    }
    const double end = verticalRangeEnd();
    // Maps a value to a y coordinate, which grows downwards: with an end of 50 and a plot 200
    // pixels high, 25 lies 100 pixels above the bottom. An end of 0 puts everything on the base
    // line instead of dividing by it.
    auto yOf = [&](double v) { return end > 0 ? plot.bottom() - v / end * plot.height() : plot.bottom(); };

    // Grid, then ticks and their texts.
    if (mGridStep > 0 && end > 0) {
        // The fine lines go first so that the main ones cover them where both fall together. The
        // limit bounds the loop: an end of 100 with a sub step of 0.005 would need 20000 lines, so
        // none are drawn.
        if (mGridSubStep > 0 && end / mGridSubStep < 10000) {
            painter.setPen(mSubGridPen);
            for (double v = mGridSubStep; v <= end; v += mGridSubStep)
                painter.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));
        }
        if (end / mGridStep < 10000) {
            painter.setPen(QPen(Qt::gray, 0));
            for (double v = mGridStep; v <= end; v += mGridStep)
                painter.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));
        }
    }
    if (left) {
        painter.setFont(left->textAttributes().font);
        painter.setPen(left->textAttributes().pen);
        for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
            const double y = yOf(it.key());
            painter.drawLine(QPointF(plot.left() - left->customTickLength(), y), QPointF(plot.left(), y));
            painter.drawText(QRectF(area.left(), y - 10, leftRoom - left->customTickLength() - 3, 20),
                             Qt::AlignRight | Qt::AlignVCenter, it.value());
        }
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    if (!data)
        return;

    const int rows = data->rowCount();
    const int columns = data->columnCount();
    if (rows <= 0 || columns <= 0)
        return;
    const double slot = plot.width() / rows;
    // The clamp leaves the bars at least a tenth of their slot. Half of the gap goes on each side,
    // which centres the group over its category text.
    const double gap = slot * std::clamp(mGroupGap, 0.0, 0.9);
    // One long text that is wider than its slot switches the whole axis to the short texts, so the
    // two kinds are not mixed.
    const bool useShort = [&] {
        if (!bottom)
            return false;
        const QFontMetricsF metrics(bottom->textAttributes().font);
        for (const QString &text : bottom->labels()) {
            if (metrics.horizontalAdvance(text) > slot)
                return true;
        }
        return false;
    }();
    for (int row = 0; row < rows; ++row) {
        const double x = plot.left() + row * slot + gap / 2;
        const double width = slot - gap;
        double base = 0;
        for (int column = 0; column < columns; ++column) {
            const double cell = value(row, column);
            // Cells without height get no rectangle and no segment, so they cannot be clicked.
            if (cell <= 0)
                continue;
            QRectF rect;
            if (mType == Stacked) {
                // Each cell starts where the one before ended: cells 3 and 5 cover 0 to 3 and 3 to
                // 8. The larger value comes first because it is the upper edge on screen.
                rect = QRectF(QPointF(x, yOf(base + cell)), QPointF(x + width, yOf(base)));
                base += cell;
            } else {
                // The width is shared by all columns, so an empty cell leaves its place free and
                // the other bars keep theirs.
                const double each = width / columns;
                rect = QRectF(QPointF(x + column * each, yOf(cell)),
                              QPointF(x + (column + 1) * each, yOf(0)));
            }
            // Set again for each bar because the category text of the previous row changes the
            // pen.
            painter.setPen(pen());
            painter.setBrush(colour(column));
            painter.drawRect(rect);
            mSegments.push_back({rect, row, column});
        }
        if (bottom) {
            const QStringList &labels = useShort ? bottom->shortLabels() : bottom->labels();
            // There may be fewer texts than rows; the remaining categories go unlabelled.
            if (row < labels.size()) {
                painter.setFont(bottom->textAttributes().font);
                painter.setPen(bottom->textAttributes().pen);
                painter.drawText(QRectF(plot.left() + row * slot, plot.bottom() + 3, slot, labelRoom),
                                 Qt::AlignHCenter | Qt::AlignTop, labels.at(row));
            }
        }
    }
}

// Neighbouring rectangles share an edge and contains counts edges as inside, so a point on a
// shared edge goes to the bar painted first.
QModelIndex BarDiagram::indexAt(const QPointF &point) const
{
    if (!model())
        return QModelIndex();
    for (const Segment &segment : mSegments) {
        if (segment.rect.contains(point))
            return model()->index(segment.row, segment.column);
    }
    return QModelIndex();
}

PieDiagram::PieDiagram(QObject *parent)
    : AbstractDiagram(parent)
{
}

void PieDiagram::setExploded(int column, bool exploded)
{
    if (exploded)
        mExploded.insert(column);
    else
        mExploded.remove(column);
}

int PieDiagram::datasetCount() const
{
    return model() ? model()->columnCount() : 0;
}

void PieDiagram::paint(QPainter &painter, const QRectF &area)
{
    // With the angles emptied, a return for a sum of 0 leaves indexAt nothing to find.
    mStartAngles.clear();
    const QAbstractItemModel *data = model();
    const int columns = data && data->rowCount() > 0 ? data->columnCount() : 0;
    double sum = 0;
    for (int column = 0; column < columns; ++column)
        sum += value(0, column);
    // The circle and its rim are centred together. In an area of 400 by 300 with a depth of 20,
    // the side is 280 * 0.8 = 224, leaving 28 pixels above the circle and below the rim. That
    // margin is a quarter of the radius, so explode factors up to 0.25 stay within the area.
    const double side = std::max(1.0, std::min(area.width(), area.height() - mDepth) * 0.8);
    mPie = QRectF(area.center().x() - side / 2, area.center().y() - (side + mDepth) / 2, side, side);
    if (sum <= 0)
        return;
    double angle = 90;
    for (int column = 0; column < columns; ++column) {
        // Slices start at 12 o'clock. Every column stores its start, even one with an empty slice,
        // so that list positions remain column numbers; the end of the last slice is added after
        // the loop.
        mStartAngles.append(angle);
        const double span = value(0, column) / sum * 360.0;
        if (span <= 0)
            continue;
        QRectF pie = mPie;
        if (mExploded.contains(column)) {
            // The slice moves along its middle angle. The sine is negated because angles run
            // counter-clockwise while y grows downwards.
            const double middle = (angle + span / 2) * M_PI / 180.0;
            const double out = mExplodeFactor * side / 2;
            pie.translate(std::cos(middle) * out, -std::sin(middle) * out);
        }
        painter.setPen(pen());
        // Runs twice for a positive depth: first a darker copy that many pixels lower, then the
        // face over it. A depth of 0 draws just the face. Qt takes the angles in sixteenths of a
        // degree.
        for (int level = mDepth; level >= 0; level -= std::max(1, mDepth)) {
            painter.setBrush(level > 0 ? colour(column).darker(140) : colour(column));
            painter.drawPie(pie.translated(0, level), int(angle * 16), int(span * 16));
            if (mDepth == 0)
                break;
        }
        angle += span;
    }
    mStartAngles.append(angle);
}

// Turns the point into an angle around the centre and looks for the slice that ends after it.
// Fewer than two stored angles means no slice was drawn.
QModelIndex PieDiagram::indexAt(const QPointF &point) const
{
    if (!model() || mStartAngles.size() < 2)
        return QModelIndex();
    const QPointF centre = mPie.center();
    const double dx = point.x() - centre.x();
    const double dy = centre.y() - point.y();
    if (std::hypot(dx, dy) > mPie.width() / 2)
        return QModelIndex();
    double angle = std::atan2(dy, dx) * 180.0 / M_PI;
    // atan2 gives -180 to 180 degrees, but the stored angles begin at 90. For values 1 and 3 they
    // are 90, 180 and 450: a point right of the centre has angle 0, becomes 360 and falls in
    // column 1.
    while (angle < mStartAngles.first())
        angle += 360;
    for (int column = 0; column + 1 < mStartAngles.size(); ++column) {
        // An empty slice ends where it starts, so the first end beyond the angle cannot be its
        // own.
        if (angle < mStartAngles.at(column + 1))
            return model()->index(0, column);
    }
    return QModelIndex();
}

Legend::Legend(AbstractDiagram *diagram, QObject *parent)
    : QObject(parent)
    , mDiagram(diagram)
{
}

void Legend::setText(int dataset, const QString &text)
{
    mTexts.insert(dataset, text);
}

// The fallback is built on each call and not stored; dataset 0 without a text reads "Series 0".
QString Legend::text(int dataset) const
{
    return mTexts.value(dataset, QStringLiteral("Series %1").arg(dataset));
}

// The diagram is held through a QPointer, so once it is deleted the legend lists nothing.
int Legend::datasetCount() const
{
    return mDiagram ? mDiagram->datasetCount() : 0;
}

QSize Legend::minimumSizeHint() const
{
    const QFontMetricsF metrics(mText.font);
    const QFontMetricsF titleMetrics(mTitleText.font);
    const int count = datasetCount();
    double width = titleMetrics.horizontalAdvance(mTitle);
    double height = titleMetrics.height() + 4;
    // Long lists are cut when drawn; a hint of every entry would never fit.
    const int listed = std::min(count, 64);
    for (int i = 0; i < listed; ++i)
        width = std::max(width, metrics.horizontalAdvance(text(i)) + metrics.height() + 6);
    // The same line height as in paint, so a legend given its hinted height has room for the
    // counted entries.
    height += listed * (metrics.height() + 2);
    return QSize(int(std::ceil(width)) + 8, int(std::ceil(height)) + 8);
}

void Legend::paint(QPainter &painter, const QRectF &area) const
{
    if (!mVisible)
        return;
    const QFontMetricsF metrics(mText.font);
    const QFontMetricsF titleMetrics(mTitleText.font);
    double y = area.top() + 4;
    painter.setFont(mTitleText.font);
    painter.setPen(mTitleText.pen);
    painter.drawText(QRectF(area.left() + 4, y, area.width() - 8, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, mTitle);
    y += titleMetrics.height() + 4;
    painter.setFont(mText.font);
    const double line = metrics.height() + 2;
    // An entry is drawn when its whole line fits, so the list ends before the bottom edge instead
    // of showing half a line.
    for (int i = 0; i < datasetCount() && y + line <= area.bottom(); ++i) {
        const QRectF box(area.left() + 4, y + 2, metrics.height() - 4, metrics.height() - 4);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(mDiagram ? mDiagram->colour(i) : QColor(Qt::gray));
        painter.drawRect(box);
        painter.setPen(mText.pen);
        painter.drawText(QRectF(box.right() + 4, y, area.right() - box.right() - 8, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text(i));
        y += line;
    }
}

Chart::Chart(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Chart::setHeaderText(const QString &text)
{
    mHeader = text;
    update();
}

// The same diagram must return early, as it would otherwise be deleted and then used. Null removes
// the current one. A legend keeps the diagram it was built with, so a legend of the deleted
// diagram goes empty and a new diagram needs its own.
void Chart::replaceDiagram(AbstractDiagram *diagram)
{
    if (mDiagram == diagram)
        return;
    delete mDiagram.data();
    mDiagram = diagram;
    if (diagram) {
        diagram->setParent(this);
        connect(diagram, &AbstractDiagram::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

// The previous legend is deleted unless it is the one being added again; null removes it.
void Chart::addLegend(Legend *legend)
{
    if (mLegend && mLegend != legend)
        delete mLegend.data();
    mLegend = legend;
    if (legend)
        legend->setParent(this);
    update();
}

// Worked out afresh on each call from the widget's size, the header and the legend. The header
// takes its font height plus 4 pixels above and below.
QRectF Chart::diagramArea() const
{
    QRectF area = rect();
    if (!mHeader.isEmpty())
        area.setTop(QFontMetricsF(mHeaderText.font).height() + 8);
    if (mLegend && mLegend->isVisible()) {
        // The legend's maximum size caps its hint, and it gets at most half of the remaining room:
        // in a widget 400 pixels wide, a hint of 250 still leaves the diagram 200.
        const QSize hint = mLegend->minimumSizeHint().boundedTo(mLegend->maximumSize());
        if (mLegend->position() == Legend::East)
            area.setRight(area.right() - std::min<double>(hint.width(), area.width() / 2));
        else
            area.setBottom(area.bottom() - std::min<double>(hint.height(), area.height() / 2));
    }
    return area;
}

QModelIndex Chart::indexAt(const QPoint &point) const
{
    return mDiagram ? mDiagram->indexAt(point) : QModelIndex();
}

void Chart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    if (!mHeader.isEmpty()) {
        painter.setFont(mHeaderText.font);
        painter.setPen(mHeaderText.pen);
        painter.drawText(QRectF(0, 4, width(), QFontMetricsF(mHeaderText.font).height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, mHeader);
    }
    const QRectF area = diagramArea();
    if (mDiagram)
        mDiagram->paint(painter, area);
    // The legend fills the strip that diagramArea cut off, from the area's edge to the widget's
    // edge, so both must go by the same position.
    if (mLegend && mLegend->isVisible()) {
        if (mLegend->position() == Legend::East)
            mLegend->paint(painter, QRectF(area.right(), area.top(), width() - area.right(), area.height()));
        else
            mLegend->paint(painter, QRectF(area.left(), area.bottom(), area.width(), height() - area.bottom()));
    }
}

// A click reaches listeners through the diagram's own signal, and just for a left press on a drawn
// cell. The emit comes last, so nothing here touches the diagram after a listener has run.
void Chart::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !mDiagram)
        return;
    const QModelIndex index = mDiagram->indexAt(event->pos());
    if (index.isValid())
        emit mDiagram->clicked(index);
}

} // namespace Charts
