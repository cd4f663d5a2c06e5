/*
 * Turns MPI queue entries into a picture of curved arrows between ranks and turns clicks back into
 * selections. The setters store their value and ask for a queued recomputation. That step,
 * doUpdate, settles which ranks are displayed and how many, then lays out either process circles
 * or group rings. Painting reads this stored layout and the messages, and works in logical units
 * that a transform set on resize maps to pixels. Mouse clicks go through the inverse of that
 * transform, so drawing and picking share one geometry.
 */
#include "debugger/control/messagequeuewidget.h"

#include "debugger/control/controlwindowlink.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QFont>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSet>
#include <QToolTip>
#include <QtMath>

namespace {

// More processes than this are not drawn one by one.
constexpr int MaxIndividualProcesses = 40;
const QPointF Centre(500, 500);

QPen pen(const QColor &colour, Qt::PenStyle style, int width)
{
    QPen p(colour, width, style);
    return p;
}

} // namespace

// The closing delayedUpdate runs later from the event loop, so settings made right after
// construction are already part of the first layout.
MessageQueueWidget::MessageQueueWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    const QColor red(255, 32, 32);
    const QColor green(32, 255, 32);
    const QColor blue(32, 32, 255);
    // Each pair holds the pen for the first half of the curve and the pen for the second. For
    // sends and receives the heavy solid half lies at the rank that owns the queue entry: a send
    // starts there, a receive ends there.
    mPens.insert(Message::Send, {pen(red, Qt::SolidLine, 5), pen(red, Qt::DotLine, 3)});
    mPens.insert(Message::Receive, {pen(green, Qt::DotLine, 3), pen(green, Qt::SolidLine, 5)});
    mPens.insert(Message::Unexpected, {pen(blue, Qt::DotLine, 5), pen(blue, Qt::DotLine, 5)});
    // Both shapes lie around the origin with the triangle's tip at +y, 10 units out.
    // drawPolygonAtEndOfPath relies on this when it turns them along a path.
    mRectangle << QPoint(-10, 5) << QPoint(10, 5) << QPoint(10, -5) << QPoint(-10, -5);
    mTriangle << QPoint(0, 10) << QPoint(-8, -10) << QPoint(8, -10);
    delayedUpdate();
}

MessageQueueWidget::~MessageQueueWidget() = default;

void MessageQueueWidget::setMessages(const QList<Message> &messages)
{
    mMessages = messages;
    delayedUpdate();
}

void MessageQueueWidget::clearMessages()
{
    mMessages.clear();
    delayedUpdate();
}

void MessageQueueWidget::setCommRanks(const QMap<QString, CompactSet<int>> &commRanks)
{
    mCommRanks = commRanks;
    delayedUpdate();
}

// Ranks and colour are taken here and the pointer is not kept, so a later change to the group
// shows up only after another call. A null group leaves an empty rank set, which displays nothing
// unless the ranks come from messages or the groups mode.
void MessageQueueWidget::setGroup(VProcessGroup *group)
{
    mGroupRanks = group ? group->getMemberRanks() : CompactSet<int>();
    mGroupColour = group ? group->getColor() : QColor();
    delayedUpdate();
}

void MessageQueueWidget::setCommunicator(const QString &communicator)
{
    mCommunicator = communicator;
    delayedUpdate();
}

void MessageQueueWidget::setDisplayMode(DisplayMode mode)
{
    mDisplayMode = mode;
    delayedUpdate();
}

void MessageQueueWidget::setLocalRanks(bool on)
{
    mLocalRanks = on;
    delayedUpdate();
}

void MessageQueueWidget::setShowOnlyRanksWithMessages(bool on)
{
    mOnlyRanksWithMessages = on;
    delayedUpdate();
}

void MessageQueueWidget::setCircleDiameter(int diameter)
{
    mCircleDiameter = diameter;
    delayedUpdate();
}

// Writes into the owner's flag map, not into a copy. Without a map the flag is dropped and
// preFilterMessage keeps hiding everything.
void MessageQueueWidget::showMessage(Message::MessageType type, bool shown)
{
    if (mVisibility)
        mVisibility->insert(type, shown);
    delayedUpdate();
}

void MessageQueueWidget::delayedUpdate()
{
    if (mUpdatePending)
        return;
    mUpdatePending = true;
    // The queued call runs after the current code returns to the event loop, so one doUpdate sees
    // the final values of a whole series of setters.
    QMetaObject::invokeMethod(this, &MessageQueueWidget::doUpdate, Qt::QueuedConnection);
}

void MessageQueueWidget::clear()
{
    // A count of -1 makes paintContents stop after the white background. The selection, group and
    // communicator stay, and a doUpdate that is still pending will compute a new count from them.
    mDisplayedCount = -1;
    mCommRanks.clear();
    mMessages.clear();
    update();
}

// Owner and partner ranks must come from the same numbering as mDisplayedRanks, so filtering,
// layout and arrows all read them through this pair of methods.
int MessageQueueWidget::ownerRank(const Message &message) const
{
    return mLocalRanks ? message.fromLocalRank : message.fromGlobalRank;
}

int MessageQueueWidget::partnerRank(const Message &message) const
{
    return mLocalRanks ? message.toLocalRank : message.toGlobalRank;
}

// The tests that do not depend on the displayed ranks: type and communicator. doUpdate needs them
// apart from filterMessage, because it uses them to find out which ranks to display.
bool MessageQueueWidget::preFilterMessage(const Message &message) const
{
    // A type outside the three has no flag and never gets one: the flags
    // are keyed by the enumeration, which cannot hold it.
    if (message.type < Message::Send || message.type > Message::Unexpected)
        return true;
    if (!mVisibility)
        return true;
    const auto type = Message::MessageType(message.type);
    const auto it = mVisibility->constFind(type);
    if (it == mVisibility->constEnd()) {
        // A type without a flag is hidden from now on.
        mVisibility->insert(type, false);
        return true;
    }
    if (!it.value())
        return true;
    // A null communicator means no restriction. Otherwise the name must match exactly.
    return !mCommunicator.isNull() && mCommunicator != message.communicator;
}

// Both ends must be displayed. An arrow to an undisplayed rank would run to the centre, since
// rankToPoint falls back to it, and look like a message to itself.
bool MessageQueueWidget::filterMessage(const Message &message) const
{
    if (preFilterMessage(message))
        return true;
    return !mDisplayedRanks.contains(CompactSet<int>(ownerRank(message)))
        || !mDisplayedRanks.contains(CompactSet<int>(partnerRank(message)));
}

void MessageQueueWidget::doUpdate()
{
    // Reset before the work, so that a change made from here on queues a new run instead of being
    // swallowed.
    mUpdatePending = false;
    if (mDisplayMode == GroupsMode) {
        mDisplayedRanks = VProcess::getAllRanks();
    } else if (mOnlyRanksWithMessages) {
        CompactSet<int> ranks;
        for (const Message &message : qAsConst(mMessages)) {
            // filterMessage would not do here, as it tests against mDisplayedRanks, which still
            // holds the previous result.
            if (preFilterMessage(message))
                continue;
            // Ranges exclude their end, so a single rank r is the range from r to r + 1.
            ranks.insertRange(Range<int>(ownerRank(message), ownerRank(message) + 1));
            ranks.insertRange(Range<int>(partnerRank(message), partnerRank(message) + 1));
        }
        mDisplayedRanks = ranks;
    } else {
        CompactSet<int> ranks = mGroupRanks;
        if (!mCommunicator.isNull()) {
            // A communicator without known ranks gives an empty set and does not narrow the group.
            const CompactSet<int> comm = mCommRanks.value(mCommunicator);
            if (!comm.isEmpty())
                ranks = ranks.intersected(comm);
        }
        // With local numbering only the size of the set counts: the group ranks 4 to 7 become 0 to
        // 3.
        if (mLocalRanks) {
            const int n = int(ranks.totalSize());
            ranks.clear();
            if (n > 0)
                ranks.insertRange(Range<int>(0, n));
        }
        mDisplayedRanks = ranks;
    }
    // Must come before the layout below, because getPosition and generateDisplayRanges read this
    // count.
    mDisplayedCount = int(mDisplayedRanks.totalSize());
    if (mDisplayMode == GroupsMode) {
        mDisplayPoints.clear();
        mIndexOfRank.clear();
        mRankOfIndex.clear();
        generateDisplayRanges();
    } else {
        computeDisplayPoints();
    }
    update();
}

// Rebuilds the two-way mapping between ranks and circle indices, then the points. The three
// containers are cleared first, so when nothing can be laid out there is nothing to pick either.
void MessageQueueWidget::computeDisplayPoints()
{
    mDisplayPoints.clear();
    mIndexOfRank.clear();
    mRankOfIndex.clear();
    // Too many processes are not drawn, so they cannot be picked either.
    if (mDisplayedCount <= 0 || mDisplayedCount > MaxIndividualProcesses)
        return;
    for (const Range<int> &range : mDisplayedRanks) {
        for (int rank = range.first; rank < range.end; ++rank) {
            // The size before the append is the index the rank is about to get. With ranks 3, 4
            // and 9 displayed, rank 9 gets index 2.
            mIndexOfRank.insert(rank, mRankOfIndex.size());
            mRankOfIndex.append(rank);
        }
    }
    // At the limit of 40 processes neighbouring centres are about 63 units apart, so circles of
    // the default diameter 50 do not touch.
    for (int i = 0; i < mRankOfIndex.size(); ++i)
        mDisplayPoints << getPosition(i, 1.0f);
}

// Index 0 sits at the top and the others follow clockwise, since y grows downwards. With 4
// processes index 1 is at 90 degrees, which gives (900, 500), or (700, 500) for a scale of 0.5. A
// scale outside 0 to 1 leaves the radius at 400.
QPoint MessageQueueWidget::getPosition(int index, float scale) const
{
    const int n = mDisplayedCount;
    if (index < 0 || index >= n)
        return Centre.toPoint();
    float radius = 400.0f;
    if (scale >= 0.0f && scale < 1.0f)
        radius *= scale;
    const float angle = float(index) * (360.0f / float(n));
    const double a = qDegreesToRadians(double(angle));
    return QPointF(500 + radius * qSin(a), 500 - radius * qCos(a)).toPoint();
}

// The processes mode looks the rank up, as displayed ranks may have gaps. The groups mode uses the
// rank itself as the position on the circle. Ranks without a place give the centre.
QPoint MessageQueueWidget::rankToPoint(int rank) const
{
    if (mDisplayMode == ProcsMode) {
        const auto it = mIndexOfRank.constFind(rank);
        if (it == mIndexOfRank.constEnd() || it.value() >= mDisplayPoints.size())
            return Centre.toPoint();
        return mDisplayPoints.at(it.value());
    }
    const int n = mDisplayedCount;
    if (rank < 0 || rank >= n)
        return Centre.toPoint();
    const float angle = float(rank) * (360.0f / float(n));
    const double a = qDegreesToRadians(double(angle));
    return QPointF(500 + 400 * qSin(a), 500 - 400 * qCos(a)).toPoint();
}

float MessageQueueWidget::pointLength(const QPointF &p)
{
    return float(qSqrt(p.x() * p.x() + p.y() * p.y()));
}

void MessageQueueWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A size of at least 1 keeps the scale above zero, so the transform can be inverted for mouse
    // positions.
    const int w = qMax(1, width());
    const int h = qMax(1, height());
    const int side = qMin(w, h);
    mTransform.reset();
    // A wide widget centres the square: at 1200 by 600 the scale is 0.6 and the shift 300, so the
    // logical centre lands on pixel (600, 300).
    if (w > h)
        mTransform.translate((w - h) / 2, 0);
    mTransform.scale(side / 1000.0, side / 1000.0);
    mSquareSide = float(side);
    // Needs the new mSquareSide, since it converts the pixel size of the labels to logical units.
    groupsModeRecalculateDrawingSizes();
}

void MessageQueueWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintContents(painter, contentsRect());
}

void MessageQueueWidget::paintContents(QPainter &painter, const QRect &contents)
{
    painter.fillRect(contents, Qt::white);
    if (mDisplayedCount <= 0)
        return;
    // The same limit as in computeDisplayPoints, which has left no points to draw in this case.
    if (mDisplayMode == ProcsMode && mDisplayedCount > MaxIndividualProcesses) {
        const QString text = mOnlyRanksWithMessages
            ? tr("There are too many processes to display them individually.\nTry the "
                 "Process Groups view instead.")
            : tr("There are too many processes to display them individually.\nTry checking "
                 "<i>Only ranks with messages</i> or use the Process Groups view instead.");
        painter.drawText(contents, Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    painter.save();
    // Combined with the painter's own transform rather than replacing it, so a caller can paint
    // into a shifted or scaled painter.
    painter.setWorldTransform(mTransform, true);
    if (mDisplayMode == ProcsMode) {
        // Arrows go first so that the process circles cover whatever reaches under them.
        drawMessages(painter, 1.0f, false);
        drawProcesses(painter);
    } else {
        drawMessages(painter, 0.5f, true);
        drawGroups(painter);
    }
    painter.restore();
}

namespace {

// One arrow's kind and ends: equal keys draw equal pixels.
struct ArrowKey
{
    int type;
    qreal ax, ay, bx, by;
    // Exact comparison of the coordinates is enough: messages between the same ranks get their
    // ends from the same stored points by the same arithmetic.
    bool operator==(const ArrowKey &o) const
    {
        return type == o.type && ax == o.ax && ay == o.ay && bx == o.bx && by == o.by;
    }
};

// QSet finds this by argument-dependent lookup, so it has to stay in the namespace of ArrowKey.
uint qHash(const ArrowKey &key, uint seed = 0)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, key.type);
    seed = combine(seed, key.ax);
    seed = combine(seed, key.ay);
    seed = combine(seed, key.bx);
    return combine(seed, key.by);
}

} // namespace

// Moves a point along its ray from the centre to the inner circle: with a radius of 380, (900,
// 500) becomes (880, 500). The centre has no direction and is returned as it is, which keeps the
// inner end of a message to itself.
QPointF MessageQueueWidget::ontoInnerCircle(const QPointF &point) const
{
    const QPointF d = point - Centre;
    const float length = pointLength(d);
    if (length <= 0.0f)
        return point;
    return Centre + d * (mInnerRadius / length);
}

QLineF MessageQueueWidget::arrowEnds(const Message &message) const
{
    const int owner = ownerRank(message);
    const int partner = partnerRank(message);
    // A message to itself runs between the process and the centre.
    const QPointF partnerPoint = owner == partner ? Centre : QPointF(rankToPoint(partner));
    // The arrow follows the data: a send runs from owner to partner, a receive or unexpected
    // message from partner to owner.
    QPointF a = message.type == Message::Send ? QPointF(rankToPoint(owner)) : partnerPoint;
    QPointF b = message.type == Message::Send ? partnerPoint : QPointF(rankToPoint(owner));
    if (mDisplayMode == GroupsMode) {
        a = ontoInnerCircle(a);
        b = ontoInnerCircle(b);
    }
    return QLineF(a, b);
}

// Draws each curve as two quadratic halves that meet in the middle, so that each half can have its
// own pen. The middle is pushed sideways by w. Sends and the other types have opposite signs, so a
// send and its matching receive, which share both ends, bow to different sides.
void MessageQueueWidget::drawMessages(QPainter &painter, float curvature, bool groupsMode)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int halfDiameter = mCircleDiameter / 2;
    // Many messages share their kind and ends (a rank posting to the same
    // partner again and again): their arrows are one shape, drawn once.
    QSet<ArrowKey> drawn;
    // The cap keeps a very long message list from reserving a huge table, as distinct arrows are
    // usually far fewer.
    drawn.reserve(qMin(mMessages.size(), 4096));
    for (const Message &message : qAsConst(mMessages)) {
        if (filterMessage(message))
            continue;
        const auto type = Message::MessageType(message.type);
        const auto pens = mPens.constFind(type);
        if (pens == mPens.constEnd())
            continue;
        const QLineF ends = arrowEnds(message);
        const QPointF a = ends.p1();
        const QPointF b = ends.p2();
        const ArrowKey key {int(type), a.x(), a.y(), b.x(), b.y()};
        if (drawn.contains(key))
            continue;
        drawn.insert(key);
        const float sign = type == Message::Send ? 1.0f : -1.0f;
        // For a send from (0, 0) to (100, 0) with curvature 1, w is (0, -10), the middle (50, -10)
        // and the control points (25, -9) and (75, -9).
        const QPointF w = sign * curvature * QPointF(0.1 * (b.y() - a.y()), -0.1 * (b.x() - a.x()));
        const QPointF m = (a + b) / 2 + w;
        const QPointF c1 = (3 * a + b) / 4 + 0.9 * w;
        const QPointF c2 = (a + 3 * b) / 4 + 0.9 * w;
        QPainterPath first(a);
        first.quadTo(c1, m);
        QPainterPath second(m);
        second.quadTo(c2, b);

        const QColor colour = pens->second.color();
        painter.setPen(QPen(colour, 1, Qt::SolidLine));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        if (type == Message::Receive || type == Message::Unexpected) {
            const QPointF p = second.pointAtPercent(0.9);
            const float length = pointLength(b - p);
            // A curve of no length has no direction for its head.
            if (length > 0.0f) {
                // Steps back from the end by the circle radius plus the 10 units of the triangle's
                // tip, so the tip just touches the circle. With a diameter of 50 that is 35 units.
                const QPointF h = b - (halfDiameter + 10) * (b - p) / length;
                // The curve is rebuilt to stop at the head, or its line would run on through the
                // tip. There are no process circles in the groups mode, where the curve keeps its
                // full length.
                if (!groupsMode) {
                    second = QPainterPath(m);
                    second.quadTo(c2, h);
                }
                drawPolygonAtEndOfPath(painter, second, h, mTriangle);
            }
        }
        // strokePath takes its own pen. The pen and brush set above serve the polygons, and the
        // middle marker is drawn after the strokes to lie on top.
        painter.strokePath(first, pens->first);
        painter.strokePath(second, pens->second);
        if (type == Message::Send)
            drawPolygonAtEndOfPath(painter, first, m, mTriangle);
        else if (type == Message::Receive)
            drawPolygonAtEndOfPath(painter, first, m, mRectangle);
    }
    painter.restore();
}

void MessageQueueWidget::drawPolygonAtEndOfPath(QPainter &painter, const QPainterPath &path,
                                                const QPointF &point, const QPolygon &polygon) const
{
    painter.save();
    painter.translate(point);
    // Path angles count counterclockwise from the right, painter rotation clockwise. For a path
    // going right the angle is 0 and the turn 270 degrees, which brings the tip from (0, 10) to
    // (10, 0).
    painter.rotate(270.0 - path.angleAtPercent(1));
    painter.drawPolygon(polygon, Qt::OddEvenFill);
    painter.restore();
}

void MessageQueueWidget::drawProcesses(QPainter &painter)
{
    painter.save();
    QFont font(QStringLiteral("Helvetica"), 20);
    font.setBold(true);
    painter.setFont(font);
    const int d = mCircleDiameter;
    const QColor highlight = ControlWindowLink::instance()->highlightColor(mGroupColour);
    for (int i = 0; i < mRankOfIndex.size() && i < mDisplayPoints.size(); ++i) {
        const int rank = mRankOfIndex.at(i);
        const QPoint p = mDisplayPoints.at(i);
        const QRect circle(p.x() - d / 2, p.y() - d / 2, d, d);
        if (mSelectedRanks.contains(rank)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mGroupColour);
            // A selected process gets a disc 10 units wider on each side in the group colour,
            // which shows as a ring around the highlighted circle.
            painter.drawEllipse(QRect(p.x() - (d / 2 + 10), p.y() - (d / 2 + 10), d + 20, d + 20));
            painter.setBrush(highlight);
        } else {
            painter.setBrush(mGroupColour);
        }
        painter.setPen(Qt::black);
        painter.drawEllipse(circle);
        painter.drawText(circle, Qt::AlignCenter | Qt::TextWordWrap, QString::number(rank));
    }
    painter.restore();
}

void MessageQueueWidget::mousePressEvent(QMouseEvent *event)
{
    if (mDisplayMode == GroupsMode)
        groupsModeMousePressEvent(event);
    else
        procsModeMousePressEvent(event);
}

// A plain click empties the selection first, then adds the process it hit, so it emits the signal
// twice on a hit and once on a miss. With Shift or Control the old selection stays and the hit
// process is toggled.
void MessageQueueWidget::procsModeMousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF q = mTransform.inverted().map(QPointF(event->localPos().toPoint()));
    // A rank of -1 (any source) can be drawn, so the pick has its own flag.
    bool found = false;
    int picked = 0;
    for (int i = 0; i < mDisplayPoints.size() && i < mRankOfIndex.size(); ++i) {
        if (pointLength(q - QPointF(mDisplayPoints.at(i))) <= mCircleDiameter / 2.0f) {
            picked = mRankOfIndex.at(i);
            found = true;
            break;
        }
    }
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        mSelectedRanks.clear();
        emit procSelectionChanged(mSelectedRanks, mLocalRanks);
        update();
    }
    if (!found)
        return;
    // remove gives false for a rank that was not selected, which is then inserted. After a plain
    // click the set is empty, so the clicked process always ends up selected.
    if (!mSelectedRanks.remove(picked))
        mSelectedRanks.insert(picked);
    emit procSelectionChanged(mSelectedRanks, mLocalRanks);
    update();
}

bool MessageQueueWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        if (mDisplayMode == GroupsMode)
            groupsModeToolTipEvent(static_cast<QHelpEvent *>(event));
        // Tooltip events end here in both modes and do not reach QWidget's own handling.
        return true;
    }
    return QWidget::event(event);
}

// The legend uses the pens and polygons of the graph itself, so a change to them in the
// constructor shows up in both.
QImage MessageQueueWidget::getKeyImage() const
{
    QImage image(240, 160, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is required.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QFont normal(QStringLiteral("Helvetica"), 10);
    painter.setFont(normal);
    const Message::MessageType types[3] = {Message::Send, Message::Receive, Message::Unexpected};
    const QString words[3] = {tr("Send"), tr("Receive"), tr("Unexpected")};
    for (int r = 0; r < 3; ++r) {
        const int y = 15 + 30 * r;
        const QPair<QPen, QPen> pens = mPens.value(types[r]);
        const QColor colour = pens.second.color();
        painter.setPen(QPen(colour, 1, Qt::SolidLine));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        QPainterPath first(QPointF(10, y));
        first.lineTo(55, y);
        QPainterPath second(QPointF(55, y));
        second.lineTo(100, y);
        painter.strokePath(first, pens.first);
        painter.strokePath(second, pens.second);
        if (types[r] == Message::Send)
            drawPolygonAtEndOfPath(painter, first, QPointF(55, y), mTriangle);
        else if (types[r] == Message::Receive)
            drawPolygonAtEndOfPath(painter, first, QPointF(55, y), mRectangle);
        // Mirrors drawMessages: a send carries its triangle in the middle, the other two types at
        // the end.
        if (types[r] != Message::Send)
            drawPolygonAtEndOfPath(painter, second, QPointF(100, y), mTriangle);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(120, 20 + 30 * r), words[r]);
    }
    const VProcessGroup *all = VProcessGroup::getVProcessGroup(0);
    const QColor fill = all ? all->getColor() : QColor(Qt::black);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    const QRect circle(40, 90, 30, 30);
    painter.drawEllipse(circle);
    QFont bold(QStringLiteral("Helvetica"), 10);
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("n"));
    painter.setFont(normal);
    painter.drawText(QPointF(120, 110), tr("Process"));
    painter.drawRect(QRect(15, 125, 80, 20));
    painter.drawText(QPointF(120, 140), tr("Process Group"));
    return image;
}
