/*
 * Drives the message queue graph with scripted messages and process groups and checks what it lays
 * out, paints and picks. Most tests start a session, which leaves a group of all its ranks behind,
 * hand the widget the shared visibility flags and a group, and then wait for the pending update
 * before they read a result. Positions are in the widget's own units, a square of 1000 with its
 * centre at (500, 500), and tests that click map them through the world transform first. The
 * widget reads and writes the visibility flags through a pointer into the test object, so they are
 * restored after each test.
 */
#include "debugger/control/messagequeuewidget.h"

#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

namespace {

// For a receive, the first rank is the one that receives: entry(Message::Receive, 1, 2) is drawn
// as an arrow from rank 2 to rank 1. The backend takes the communicator before the ranks, so the
// order of arguments changes here.
Message entry(int type, int from, int to, const QString &communicator = QStringLiteral("world"))
{
    return ScriptedBackend::queueEntry(type, communicator, from, to);
}

// A QSet has no fixed order of iteration, so the ranks are sorted before they are compared with a
// literal list.
QList<int> rankList(const QSet<int> &set)
{
    QList<int> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The message queue graph: which ranks it draws and where, its arrows'
// ends, picking, and the rings of process groups.
class TestMessageQueueWidget : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void processesUpToFortyAreLaidOut_data();
    void processesUpToFortyAreLaidOut();
    void localRanksOfACommunicator();
    void selfMessageEndsAtTheCentre();
    void repeatedMessagesPaintOnce();
    void anySourceOnlyWithRanksWithMessages();
    void hiddenTypesAreNotCounted();
    void settersCoalesce();
    void plainClickSelectsOneProcess();
    void modifiedClickOnNothingKeepsTheSelection();
    void axisLabels_data();
    void axisLabels();
    void overlappingGroupsStackOutwards();
    void groupsAreLaidOutAndPicked();
    void noProcessesHitNothing();
    void keyImage();

private:
    void startSession(int processes);
    void settle(MessageQueueWidget &widget);

    std::unique_ptr<SessionFixture> mFixture;
    // Passed to the widget by address, so it has to outlive each widget. The widget can change it:
    // showMessage() and filterMessage() both write flags.
    QMap<Message::MessageType, bool> mFlags {
        {Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
};

void TestMessageQueueWidget::cleanup()
{
    // The groups go while the session still exists; the fixture is reset after them.
    VProcessGroup::destroy();
    mFixture.reset();
    // hiddenTypesAreNotCounted() switches one flag off and removes another, which would leak into
    // the tests that follow.
    mFlags = {{Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
}

// Needs at least one process, because the rank text runs from 0 to processes - 1: 8 gives "0-7".
// Nothing here makes the new group current, yet the tests get it back from
// VProcessGroup::getCurrent().
void TestMessageQueueWidget::startSession(int processes)
{
    mFixture = std::make_unique<SessionFixture>(processes);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks(QStringLiteral("0-%1").arg(processes - 1)));
}

// The setters only leave an update pending, and the event loop carries it out, so this turns the
// loop until nothing is pending. On a timeout the macro returns from this helper only: the test is
// marked as failed but goes on with its next line.
void TestMessageQueueWidget::settle(MessageQueueWidget &widget)
{
    QTRY_VERIFY(!widget.isUpdatePending());
}

void TestMessageQueueWidget::processesUpToFortyAreLaidOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("points");
    // 40 is the last count that gets points. With 41 the list of points is empty, although
    // displayedCount() still answers 41.
    QTest::newRow("40") << 40 << 40;
    QTest::newRow("41") << 41 << 0;
}

void TestMessageQueueWidget::processesUpToFortyAreLaidOut()
{
    QFETCH(int, count);
    QFETCH(int, points);
    startSession(count);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    settle(widget);
    QCOMPARE(widget.displayedCount(), count);
    QCOMPARE(widget.displayPoints().size(), points);
    if (points > 0) {
        // Index 0 at the top, then clockwise.
        QCOMPARE(widget.displayPoints().first(), QPoint(500, 100));
        // Rank 10 of 40 is a quarter turn clockwise from the top, so with a radius of 400 it lands
        // at (500 + 400, 500). Rank 99 is not displayed and gets the centre as its answer.
        QCOMPARE(widget.rankToPoint(10), QPoint(900, 500));
        QCOMPARE(widget.rankToPoint(99), QPoint(500, 500));
    }
}

void TestMessageQueueWidget::localRanksOfACommunicator()
{
    startSession(8);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    widget.setCommRanks({{QStringLiteral("split"), ranks("4-7")}});
    widget.setCommunicator(QStringLiteral("split"));
    settle(widget);
    // Without local ranks the communicator's members show under their global numbers, 4-7. With
    // them the same four processes are numbered 0-3.
    QCOMPARE(widget.displayedRanks(), ranks("4-7"));
    widget.setLocalRanks(true);
    settle(widget);
    QCOMPARE(widget.displayedRanks(), ranks("0-3"));
    // Placed by their local ranks; messages of other communicators are hidden.
    Message local = entry(Message::Send, 0, 0, QStringLiteral("split"));
    // The global ranks of this message, 0 and 0, are not in "split" at all. It is shown only
    // because its local ranks 1 and 2 are looked at. filterMessage() answers true for a message
    // that is hidden.
    local.fromLocalRank = 1;
    local.toLocalRank = 2;
    QVERIFY(!widget.filterMessage(local));
    QVERIFY(widget.filterMessage(entry(Message::Send, 1, 2)));
}

void TestMessageQueueWidget::selfMessageEndsAtTheCentre()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    settle(widget);
    // Both ends of a self message would fall on one point, so one of them moves to the centre: a
    // send runs from its rank to the centre, a receive from the centre to its rank. Between two
    // different ranks a receive points at the receiver, so from 1 and to 2 gives a line from 2 to
    // 1.
    QCOMPARE(widget.arrowEnds(entry(Message::Send, 1, 1)),
             QLineF(widget.rankToPoint(1), QPointF(500, 500)));
    QCOMPARE(widget.arrowEnds(entry(Message::Receive, 1, 1)),
             QLineF(QPointF(500, 500), widget.rankToPoint(1)));
    QCOMPARE(widget.arrowEnds(entry(Message::Receive, 1, 2)),
             QLineF(widget.rankToPoint(2), widget.rankToPoint(1)));
}

void TestMessageQueueWidget::repeatedMessagesPaintOnce()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    // Hidden, the widget draws in its own 1000 by 1000 units.
    const auto paint = [&widget, this](const QList<Message> &messages) {
        widget.setMessages(messages);
        settle(widget);
        QImage image(1000, 1000, QImage::Format_RGB32);
        QPainter painter(&image);
        widget.paintContents(painter, image.rect());
        return image;
    };
    const QImage once = paint({entry(Message::Send, 0, 2), entry(Message::Receive, 1, 3)});
    // Guards the comparison below: if no arrow were painted at all, the repeated list would match
    // as well.
    QVERIFY(once != paint({}));
    // Fifty copies of both messages. Blended edge pixels would grow heavier each time an arrow was
    // painted again, so exact equality of the images shows that each arrow was drawn once.
    QList<Message> repeated;
    for (int i = 0; i < 50; ++i)
        repeated << entry(Message::Send, 0, 2) << entry(Message::Receive, 1, 3);
    // The same arrows, edges and all: a repeated message adds no ink.
    QCOMPARE(paint(repeated), once);
    // Another kind between the same ranks is an arrow of its own.
    repeated << entry(Message::Receive, 0, 2);
    QVERIFY(paint(repeated) != once);
}

void TestMessageQueueWidget::anySourceOnlyWithRanksWithMessages()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    const Message anySource = entry(Message::Receive, 2, -1);
    widget.setMessages({anySource});
    settle(widget);
    // Rank -1, any source, has no place on a circle of the group's ranks, so the message is
    // hidden. Once only ranks with messages are shown, -1 is one of the displayed ranks and the
    // same message appears.
    QVERIFY(widget.filterMessage(anySource));
    widget.setShowOnlyRanksWithMessages(true);
    settle(widget);
    QCOMPARE(widget.displayedRanks(), ranks("-1,2"));
    QVERIFY(!widget.filterMessage(anySource));
    // The message is a receive, so its line starts at the source, here the point of rank -1.
    QCOMPARE(widget.arrowEnds(anySource).p1(), QPointF(widget.rankToPoint(-1)));
    // The centre is what a rank without a place gets, so any other point shows that -1 was really
    // laid out.
    QVERIFY(widget.rankToPoint(-1) != QPoint(500, 500));
}

void TestMessageQueueWidget::hiddenTypesAreNotCounted()
{
    startSession(8);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setShowOnlyRanksWithMessages(true);
    // Ranks 5 and 6 drop out because unexpected messages are switched off below, and 3 and 4
    // because type 9 is not a known one. Only the send from 0 to 1 still counts.
    widget.setMessages(
        {entry(Message::Send, 0, 1), entry(Message::Unexpected, 5, 6), entry(9, 3, 4)});
    widget.showMessage(Message::Unexpected, false);
    settle(widget);
    QCOMPARE(widget.displayedRanks(), ranks("0-1"));
    // A type outside the three is hidden and gets no flag.
    QCOMPARE(mFlags.size(), 3);
    QVERIFY(widget.filterMessage(entry(9, 0, 1)));
    // A known type without a flag is hidden from then on.
    mFlags.remove(Message::Receive);
    QVERIFY(widget.filterMessage(entry(Message::Receive, 0, 1)));
    // The default of true matters: were the flag still missing, value() would answer true and the
    // check would fail. It passes only if filterMessage() stored false in the map.
    QCOMPARE(mFlags.value(Message::Receive, true), false);
}

void TestMessageQueueWidget::settersCoalesce()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    // Works off the update left by the first setter, so that the pending one seen below comes from
    // the three setters that follow. Without a group the layout has 0 ranks.
    settle(widget);
    widget.setGroup(VProcessGroup::getCurrent());
    widget.setCircleDiameter(60);
    widget.setLocalRanks(false);
    QVERIFY(widget.isUpdatePending());
    // Nothing is recomputed before the event loop turns.
    QCOMPARE(widget.displayedCount(), 0);
    settle(widget);
    QCOMPARE(widget.displayedCount(), 4);
    // Unlike the setters, clear() acts at once. Its count of -1 means that there is no layout, as
    // opposed to 0 for a layout without ranks, and no update is left pending that would bring the
    // ranks back.
    widget.clear();
    QCOMPARE(widget.displayedCount(), -1);
    QVERIFY(!widget.isUpdatePending());
}

void TestMessageQueueWidget::plainClickSelectsOneProcess()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    widget.resize(600, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The transform follows the widget's size, so it is read only after the window is up and the
    // layout is done. At 600 by 400 the square has a side of 400 and the remaining 200 is split,
    // which puts its left edge at x = 100.
    settle(widget);
    // Twice as wide as high: the square stands centred horizontally.
    QCOMPARE(widget.worldTransform().map(QPointF(0, 0)), QPointF(100, 0));
    QSignalSpy selected(&widget, &MessageQueueWidget::procSelectionChanged);
    const QPoint rank2 = widget.worldTransform().map(QPointF(widget.rankToPoint(2))).toPoint();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, rank2);
    // A plain click first clears the selection and then selects the rank, so listeners see an
    // empty set in between. With Ctrl the rank is added to those already selected.
    QCOMPARE(selected.size(), 2);
    QVERIFY(selected.at(0).at(0).value<QSet<int>>().isEmpty());
    QCOMPARE(rankList(selected.at(1).at(0).value<QSet<int>>()), QList<int> {2});
    const QPoint rank3 = widget.worldTransform().map(QPointF(widget.rankToPoint(3))).toPoint();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ControlModifier, rank3);
    QCOMPARE(rankList(widget.selectedRanks()), (QList<int> {2, 3}));
    // A plain click on empty space clears the selection with one signal.
    selected.clear();
    // (300, 200) is the centre of the square, since 100 + 500 * 0.4 = 300, and no rank stands
    // there.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(selected.size(), 1);
    QVERIFY(widget.selectedRanks().isEmpty());
}

void TestMessageQueueWidget::modifiedClickOnNothingKeepsTheSelection()
{
    startSession(4);
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setGroup(VProcessGroup::getCurrent());
    widget.resize(400, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    settle(widget);
    const QPoint rank0 = widget.worldTransform().map(QPointF(widget.rankToPoint(0))).toPoint();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, rank0);
    // Created after the first click, so that the signals of selecting rank 0 are not counted.
    QSignalSpy selected(&widget, &MessageQueueWidget::procSelectionChanged);
    // The centre of the 400 by 400 window, where no rank stands. A plain click there would clear
    // the selection; with Shift there is no change and no signal.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 200));
    QCOMPARE(selected.size(), 0);
    QCOMPARE(rankList(widget.selectedRanks()), QList<int> {0});
}

void TestMessageQueueWidget::axisLabels_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QList<int>>("ends");
    QTest::addColumn<QList<int>>("labels");
    // The ticks keep the labels few: a step of 4 for 16 ranks, 2 for 10 and 1 for 7.
    QTest::newRow("16") << 16 << QList<int>() << QList<int>() << QList<int> {0, 4, 8, 12};
    QTest::newRow("10") << 10 << QList<int>() << QList<int>() << QList<int> {0, 2, 4, 6, 8};
    QTest::newRow("7") << 7 << QList<int>() << QList<int>() << QList<int> {0, 1, 2, 3, 4, 5, 6};
    // The ticks are 20 apart. The start at 10 gets a label of its own, while the end at 19, right
    // beside the tick at 20, gets none.
    QTest::newRow("100 with 10-19")
        << 100 << QList<int> {10} << QList<int> {19} << QList<int> {0, 10, 20, 40, 60, 80};
    // Ranks below 0 or past the last rank, here -3, 40 and 12 of 10, add no label, so the result
    // equals that of the plain "10" row.
    QTest::newRow("ranks outside the job")
        << 10 << QList<int> {-3, 40} << QList<int> {12} << QList<int> {0, 2, 4, 6, 8};
    QTest::newRow("none") << 0 << QList<int>() << QList<int>() << QList<int>();
}

void TestMessageQueueWidget::axisLabels()
{
    QFETCH(int, n);
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, ends);
    QFETCH(QList<int>, labels);
    QCOMPARE(MessageQueueWidget::chooseAxisLabels(n, starts, ends), labels);
}

void TestMessageQueueWidget::overlappingGroupsStackOutwards()
{
    QList<MessageQueueWidget::DisplayRange> ranges;
    // A range lands one level above the highest earlier range it meets: 4-12 meets 0-8 and gets
    // level 2, 20-30 meets none and gets 1, 10-22 meets levels 2 and 1 and gets 3. layOutLevels()
    // writes the levels into the list and returns how many there are.
    for (const auto &r : {Range<int>(0, 8), Range<int>(4, 12), Range<int>(20, 30),
                          Range<int>(10, 22), Range<int>(12, 20)}) {
        MessageQueueWidget::DisplayRange range;
        range.ranks = r;
        ranges << range;
    }
    QCOMPARE(MessageQueueWidget::layOutLevels(ranges), 4);
    QList<int> levels;
    for (const auto &range : ranges)
        levels << range.level;
    // 12-20 lies outside 10-22, which lies outside both 4-12 and 20-30.
    QCOMPARE(levels, (QList<int> {1, 2, 1, 3, 4}));
}

void TestMessageQueueWidget::groupsAreLaidOutAndPicked()
{
    startSession(16);
    auto *split = new VProcessGroup(QStringLiteral("Split"), Qt::red);
    // Two separate runs, so this group yields two ranges, and "Wide" adds the third. The group of
    // all 16 ranks yields none. "Wide" shares ranks 2 and 3 with the run 0-3 and therefore moves
    // out to level 2.
    split->addProcesses(ranks("0-3,8-9"));
    auto *wide = new VProcessGroup(QStringLiteral("Wide"), Qt::blue);
    wide->addProcesses(ranks("2-5"));
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setDisplayMode(MessageQueueWidget::GroupsMode);
    widget.resize(500, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    settle(widget);
    QCOMPARE(widget.displayedCount(), 16);
    QCOMPARE(widget.displayRanges().size(), 3);
    QCOMPARE(widget.numberOfLevels(), 2);
    QCOMPARE(widget.displayRanges().at(2).level, 2);
    // The ends of the groups' runs, then the ticks of 4.
    QCOMPARE(widget.axisLabels(), (QList<int> {0, 2, 3, 4, 5, 8, 9, 12}));
    // The inner circle, the rings and the labels together fill exactly half of the 1000 units.
    QCOMPARE(widget.innerRadius() + widget.ringWidth() + widget.labelSize(), 500);

    // The middle of a rank's slot on a level, in widget pixels.
    const auto at = [&widget](int rank, int level) {
        const int lw = widget.ringWidth() / widget.numberOfLevels();
        const double r = widget.innerRadius() + lw * (level - 0.5);
        const double a = qDegreesToRadians(rank * 360.0 / 16);
        return widget.worldTransform().map(QPointF(500 + r * qSin(a), 500 - r * qCos(a))).toPoint();
    };
    QCOMPARE(widget.getGroupAtPosition(at(1, 1)), split->getId());
    QCOMPARE(widget.getGroupAtPosition(at(9, 1)), split->getId());
    QCOMPARE(widget.getGroupAtPosition(at(4, 2)), wide->getId());
    // Rank 12 is in neither group, and the centre lies inside the inner circle. Both answer -1, as
    // no group is there.
    QCOMPARE(widget.getGroupAtPosition(at(12, 1)), -1);
    QCOMPARE(widget.getGroupAtPosition(widget.worldTransform().map(QPoint(500, 500))), -1);

    QSignalSpy selected(&widget, &MessageQueueWidget::groupSelectionChanged);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at(9, 1));
    QCOMPARE(selected.size(), 2);
    QCOMPARE(rankList(widget.selectedGroups()), QList<int> {split->getId()});
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier,
                      widget.worldTransform().map(QPoint(500, 500)));
    QVERIFY(widget.selectedGroups().isEmpty());
    // Arrows end on the inner circle.
    const QLineF ends = widget.arrowEnds(entry(Message::Send, 0, 8));
    // Only the distance from the centre is checked, rounded because the end point may not fall on
    // whole units.
    QCOMPARE(qRound(QLineF(QPointF(500, 500), ends.p1()).length()), widget.innerRadius());
    widget.repaint();
}

void TestMessageQueueWidget::noProcessesHitNothing()
{
    // No session is started, so there are no ranks to divide the circle by. Picking, placing and
    // painting all have to cope with a count of 0; the painting at the end has no result to
    // compare and only has to run through.
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&mFlags);
    widget.setDisplayMode(MessageQueueWidget::GroupsMode);
    widget.resize(300, 300);
    settle(widget);
    QCOMPARE(widget.displayedCount(), 0);
    QCOMPARE(widget.getGroupAtPosition(QPoint(150, 20)), -1);
    QCOMPARE(widget.rankToPoint(0), QPoint(500, 500));
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    widget.paintContents(painter, image.rect());
}

void TestMessageQueueWidget::keyImage()
{
    MessageQueueWidget widget(nullptr);
    // The key needs neither flags nor a group nor a layout, so a bare widget will do.
    const QImage key = widget.getKeyImage();
    QCOMPARE(key.size(), QSize(240, 160));
    QCOMPARE(key.format(), QImage::Format_RGB32);
    // The send line's first half is drawn in the send colour.
    QCOMPARE(QColor(key.pixel(30, 15)), QColor(255, 32, 32));
}

QTEST_MAIN(TestMessageQueueWidget)
#include "tst_messagequeuewidget.moc"
