// The groups mode of the message queue graph: every rank of the session on an
// inner circle, the process groups as segments of rings around it, stacked
// outwards where groups share ranks, and a few rank numbers outside.
#include "debugger/control/controlwindowlink.h"
#include "debugger/control/messagequeuewidget.h"
#include "debugger/session/vprocessgroup.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The highest level over spans of compressed positions, raised span by span:
// each placement is above everything it covers, so a lazy maximum does.
class LevelTree
{
public:
    // A segment tree with its root at node 1 and the children of node i at 2i and 2i + 1; four
    // nodes per position are enough for that numbering. Spans exclude their end.
    explicit LevelTree(int size)
        : mSize(qMax(1, size))
        , mMax(size_t(4 * mSize), 0)
        , mLazy(size_t(4 * mSize), 0)
    {
    }
    int query(int first, int end) { return query(1, 0, mSize, first, end); }
    void raise(int first, int end, int level) { raise(1, 0, mSize, first, end, level); }

private:
    void push(int node)
    {
        const int lazy = mLazy[size_t(node)];
        // Levels start at 1, so 0 can mean that nothing is waiting to be handed down.
        if (lazy == 0)
            return;
        for (int child : {2 * node, 2 * node + 1}) {
            // The children take the maximum instead of being overwritten, because they may already
            // hold a higher level. A leaf never gets here: it is either outside the span or fully
            // covered, so the child indices stay valid.
            mMax[size_t(child)] = qMax(mMax[size_t(child)], lazy);
            mLazy[size_t(child)] = qMax(mLazy[size_t(child)], lazy);
        }
        mLazy[size_t(node)] = 0;
    }
    int query(int node, int lo, int hi, int first, int end)
    {
        if (end <= lo || hi <= first)
            return 0;
        if (first <= lo && hi <= end)
            return mMax[size_t(node)];
        push(node);
        const int mid = (lo + hi) / 2;
        return qMax(query(2 * node, lo, mid, first, end), query(2 * node + 1, mid, hi, first, end));
    }
    void raise(int node, int lo, int hi, int first, int end, int level)
    {
        if (end <= lo || hi <= first)
            return;
        if (first <= lo && hi <= end) {
            mMax[size_t(node)] = qMax(mMax[size_t(node)], level);
            // Leaves the subtree untouched until a later call has to descend into it, which keeps
            // each call logarithmic.
            mLazy[size_t(node)] = qMax(mLazy[size_t(node)], level);
            return;
        }
        push(node);
        const int mid = (lo + hi) / 2;
        raise(2 * node, lo, mid, first, end, level);
        raise(2 * node + 1, mid, hi, first, end, level);
        mMax[size_t(node)] = qMax(mMax[size_t(2 * node)], mMax[size_t(2 * node + 1)]);
    }

    int mSize;
    std::vector<int> mMax;
    std::vector<int> mLazy;
};

const QPointF Centre(500, 500);

} // namespace

// Only the order of the range ends matters, so they are compressed to small positions before the
// tree is built. Ranges 0-4, 2-6 and 6-8, ends excluded, have the bounds 0, 2, 4, 6, 8 and become
// 0-2, 1-3 and 3-4. The first gets level 1, the second meets it and gets 2, the third meets
// neither and gets 1. The result depends on the order of the list.
int MessageQueueWidget::layOutLevels(QList<DisplayRange> &ranges)
{
    int levels = 1;
    if (ranges.isEmpty())
        return levels;
    std::vector<int> bounds;
    bounds.reserve(size_t(2 * ranges.size()));
    for (const DisplayRange &range : qAsConst(ranges)) {
        bounds.push_back(range.ranks.first);
        bounds.push_back(range.ranks.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // Every value asked for is in bounds, so the lower bound is its exact index.
    const auto position = [&bounds](int value) {
        return int(std::lower_bound(bounds.begin(), bounds.end(), value) - bounds.begin());
    };
    LevelTree tree(int(bounds.size()));
    for (DisplayRange &range : ranges) {
        const int first = position(range.ranks.first);
        const int end = position(range.ranks.end);
        range.level = tree.query(first, end) + 1;
        tree.raise(first, end, range.level);
        levels = qMax(levels, range.level);
    }
    return levels;
}

// Candidates are tried by priority: range starts, range ends, then even ticks, and one that is too
// near an accepted label is dropped. With n = 100, starts 0 and 25 and ends 24 and 99, both ends
// fail, tick 20 is too near 25, and the labels are 0, 25, 40, 60, 80.
QList<int> MessageQueueWidget::chooseAxisLabels(int n, const QList<int> &startCandidates,
                                                const QList<int> &endCandidates)
{
    QList<int> ticks;
    if (n > 0) {
        // Prefers a divisor of n so that the ticks are evenly spaced: 12 ranks give 4 parts and
        // ticks 0, 3, 6, 9. For n below the divisor the quotient is 0, and the minimum step of 1
        // keeps the loop from running forever.
        const int q = n % 5 == 0 ? 5 : n % 4 == 0 ? 4 : n % 3 == 0 ? 3 : 4;
        const int step = qMax(1, n / q);
        for (int m = 0; m < n; m += step)
            ticks << m;
    }
    QList<int> starts = startCandidates;
    starts << 0;
    // Below 10 ranks the gap is 0 and only duplicates are dropped.
    const int gap = n / 10;
    std::set<int> chosen;
    const QList<int> *categories[] = {&starts, &endCandidates, &ticks};
    for (const QList<int> *category : categories) {
        for (int m : *category) {
            // A label for a rank the job does not have would mislead.
            if (m < 0 || m >= n || n - m < gap)
                continue;
            // The set is sorted, so checking the nearest label on either side covers them all.
            const auto above = chosen.lower_bound(m);
            if (above != chosen.end() && (*above == m || *above - m < gap))
                continue;
            if (above != chosen.begin() && m - *std::prev(above) < gap)
                continue;
            chosen.insert(m);
        }
    }
    return QList<int>(chosen.begin(), chosen.end());
}

// Relies on mDisplayedCount being up to date, which doUpdate ensures. Group 0 is left out. Ranges
// are collected by ascending group id, so where groups share ranks the lower id lies further in.
void MessageQueueWidget::generateDisplayRanges()
{
    mAxisLabels.clear();
    mDisplayRanges.clear();
    mNumLevels = 1;
    QList<int> starts;
    QList<int> ends;
    for (int id = 1; id < VProcessGroup::getTotal(); ++id) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(id);
        if (!group || group->getMemberRanks().isEmpty())
            continue;
        for (const Range<int> &ranks : group->getMemberRanks()) {
            if (ranks.isEmpty())
                continue;
            DisplayRange range;
            range.ranks = ranks;
            range.colour = group->getColor();
            range.groupId = id;
            mDisplayRanges << range;
            starts << ranks.first;
            // The range end is exclusive, while a label names the last member itself.
            ends << ranks.end - 1;
        }
    }
    mNumLevels = layOutLevels(mDisplayRanges);
    mAxisLabels = chooseAxisLabels(qMax(0, mDisplayedCount), starts, ends);
}

void MessageQueueWidget::groupsModeRecalculateDrawingSizes()
{
    const QFontMetrics metrics(QFont(QStringLiteral("Helvetica"), 20));
    const int digits = QString::number(qMax(0, VProcess::getTotal())).size();
    // A label square must hold one line of text and as many eights as the process total has
    // digits.
    int label = qMax(metrics.lineSpacing(), metrics.horizontalAdvance(QString(digits, '8')));
    // Pixels to logical units. In a square of 500 pixels a label of 30 becomes 60, the inner
    // radius 352 and the ring width 88, which together make 500. In a very small widget the label
    // can exceed 500 and the ring width turns negative.
    label = int(label * 1000.0f / qMax(1.0f, mSquareSide));
    mLabelSize = label;
    mInnerRadius = int((500 - label) * 0.8);
    mRingWidth = 500 - label - mInnerRadius;
}

void MessageQueueWidget::drawGroups(QPainter &painter)
{
    const int n = mDisplayedCount;
    if (n <= 0)
        return;
    painter.save();
    const int levelWidth = mRingWidth / qMax(1, mNumLevels);
    // Half of one rank's angle. Segments start this much earlier, so each rank's slot is centred
    // on the point where its arrows end.
    const float halfStep = 180.0f / float(n);
    const bool anySelected = !mSelectedGroups.isEmpty();
    painter.setPen(anySelected ? QPen(Qt::gray) : QPen(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(500 - mInnerRadius, 500 - mInnerRadius, 2 * mInnerRadius,
                              2 * mInnerRadius));
    // Backwards, so that earlier ranges are painted over the outlines of later ones. Selected
    // groups follow in a second pass, or their neighbours would cover parts of the thick outline.
    for (int i = mDisplayRanges.size() - 1; i >= 0; --i) {
        if (!mSelectedGroups.contains(mDisplayRanges.at(i).groupId))
            drawGroupSegment(painter, mDisplayRanges.at(i), levelWidth, halfStep, false);
    }
    painter.setPen(QPen(Qt::black, 5));
    for (int i = mDisplayRanges.size() - 1; i >= 0; --i) {
        if (mSelectedGroups.contains(mDisplayRanges.at(i).groupId))
            drawGroupSegment(painter, mDisplayRanges.at(i), levelWidth, halfStep, true);
    }
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 20));
    const float factor = 360.0f / float(n);
    // The middle of the label band outside the rings.
    const int r = mInnerRadius + mRingWidth + mLabelSize / 2;
    for (int m : qAsConst(mAxisLabels)) {
        const double a = qDegreesToRadians(double(float(m) * factor));
        const QPoint c = QPointF(500 + r * qSin(a), 500 - r * qCos(a)).toPoint();
        painter.drawText(QRect(c.x() - mLabelSize / 2, c.y() - mLabelSize / 2, mLabelSize,
                               mLabelSize),
                         Qt::AlignCenter | Qt::TextWordWrap, QString::number(m));
    }
    painter.restore();
}

void MessageQueueWidget::drawGroupSegment(QPainter &painter, const DisplayRange &range,
                                          int levelWidth, float halfStep, bool highlighted)
{
    const int n = mDisplayedCount;
    if (n <= 0)
        return;
    painter.setBrush(QBrush(highlighted
                                    ? ControlWindowLink::instance()->highlightColor(range.colour)
                                    : range.colour,
                            Qt::SolidPattern));
    const int ri = mInnerRadius + levelWidth * (range.level - 1);
    const int ro = mInnerRadius + levelWidth * range.level;
    const float step = 360.0f / float(n);
    // Degrees clockwise from the top. With 8 ranks, members 2 and 3 have the range 2 to 4 and span
    // 67.5 to 157.5 degrees.
    const float a1 = float(range.ranks.first) * step - halfStep;
    const float a2 = float(range.ranks.first) * step
            + float(range.ranks.end - range.ranks.first) * step - halfStep;
    const double r1 = qDegreesToRadians(double(a1));
    QPainterPath path(QPointF(500 + ro * qSin(r1), 500 - ro * qCos(r1)));
    // arcTo counts counterclockwise from the right, hence 450 - a. The negative sweep follows the
    // outer edge clockwise, the second arc returns along the inner edge, and the straight sides
    // come from arcTo's connecting line and the closing of the path.
    path.arcTo(QRectF(500 - ro, 500 - ro, 2 * ro, 2 * ro), 450.0 - a1, a1 - a2);
    path.arcTo(QRectF(500 - ri, 500 - ri, 2 * ri, 2 * ri), 450.0 - a2, a2 - a1);
    path.closeSubpath();
    painter.drawPath(path);
}

int MessageQueueWidget::getGroupAtPosition(const QPoint &widgetPoint) const
{
    const int n = mDisplayedCount;
    // Nothing laid out, or a ring without width: no slot to hit.
    if (n <= 0 || mRingWidth <= 0)
        return -1;
    const QPointF q = mTransform.inverted().map(QPointF(widgetPoint));
    const QLineF line(Centre, q);
    const double rho = line.length();
    // Converts to degrees clockwise from the top, as used for drawing.
    double a = 90.0 - line.angle();
    if (a < 0)
        a += 360.0;
    // With 8 ranks, 100 degrees gives 2.72 and so slot 2. At 350 degrees the result is 8.28, and
    // the modulo wraps it to slot 0, whose first half lies left of the top.
    const int slot = int(n * (double(180.0f / float(n)) + a) / 360.0) % n;
    // With two levels, inner radius 352 and ring width 88, a distance of 390 gives level 1 and 400
    // gives level 2. Inside the inner circle the value is 0 or less, in the label band above
    // mNumLevels.
    const int level = int(qCeil(mNumLevels * (rho - mInnerRadius) / mRingWidth));
    if (level < 1 || level > mNumLevels)
        return -1;
    // Ranges on one level never share a rank, so at most one can match.
    for (const DisplayRange &range : mDisplayRanges) {
        if (range.level == level && slot >= range.ranks.first && slot < range.ranks.end)
            return range.groupId;
    }
    return -1;
}

void MessageQueueWidget::groupsModeMousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int id = getGroupAtPosition(event->localPos().toPoint());
    // As for processes, a plain click clears and reports the selection before the clicked group is
    // added, while Shift or Control toggles the group in the existing one.
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        mSelectedGroups.clear();
        emit groupSelectionChanged(mSelectedGroups);
        update();
    }
    if (id == -1)
        return;
    if (!mSelectedGroups.remove(id))
        mSelectedGroups.insert(id);
    emit groupSelectionChanged(mSelectedGroups);
    update();
}

bool MessageQueueWidget::groupsModeToolTipEvent(QHelpEvent *event)
{
    // Outside the segments the id is -1, so this depends on the lookup giving null for it.
    const VProcessGroup *group = VProcessGroup::getVProcessGroup(getGroupAtPosition(event->pos()));
    if (group) {
        QToolTip::showText(event->globalPos(), group->getName(), this);
        return true;
    }
    if (!toolTip().isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    }
    return false;
}
