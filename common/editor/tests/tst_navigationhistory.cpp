/*
 * Checks a navigation history that keeps a back and a forward stack around the cursor. Putting a
 * location extends the back stack and empties the forward one. A move first drops entries at the
 * current position, then pushes that position on the opposite stack and returns the new top, which
 * stays where it is until a later move leaves it. Callers therefore pass the position they really
 * reached into the next move. Most tests compare the history's debug text, which shows both stacks
 * at once.
 */
#include "common/editor/navigationhistory.h"

#include <QDebug>
#include <QtTest>

namespace {

Position at(const QString &file, int line, int column)
{
    return Position(file, line, column);
}

// The temporary QDebug ends with the statement, so the text is complete before it is returned. Its
// automatic spacing leaves the blank that ends each expected string.
QString textOf(const NavigationHistory &history)
{
    QString text;
    QDebug(&text) << history;
    return text;
}

} // namespace

// Each test builds its own history on the stack, so nothing is shared and the tests can run in any
// order.
class tst_NavigationHistory : public QObject
{
    Q_OBJECT

private slots:
    void samePlaceKeepsFirst();
    void otherFileIsKept();
    void keepsNewest150();
    void backTwiceThenForward();
    void emptyBackStackLeavesForward();
    void entriesAtCursorAreDropped();
    void putAfterBackEmptiesForward();
    void canGoIgnoresFunctionAndAddress();
    void pathsCompareAsFileNames();
    void unreachedEntryIsOfferedAgain();
    void clearEmptiesBoth();
    void textForm_data();
    void textForm();
};

// For a put, the same file and line count as the same place whatever the column, so 10:7 adds
// nothing and the column of the first put survives.
void tst_NavigationHistory::samePlaceKeepsFirst()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 10, 1));
    history.putLocation(at(QStringLiteral("a.c"), 10, 7));
    QCOMPARE(textOf(history), QStringLiteral("NavigationHistory(Back(a.c:10:1), <cursor>, Forward()) "));
}

void tst_NavigationHistory::otherFileIsKept()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 10, 1));
    history.putLocation(at(QStringLiteral("b.c"), 10, 1));
    QCOMPARE(textOf(history),
             QStringLiteral("NavigationHistory(Back(a.c:10:1, b.c:10:1), <cursor>, Forward()) "));
}

void tst_NavigationHistory::keepsNewest150()
{
    NavigationHistory history;
    // Puts 151 different lines, one more than the limit. No two neighbours share a line, so none
    // is merged and the first has to be pushed out.
    for (int line = 1; line <= 151; ++line)
        history.putLocation(at(QStringLiteral("a.c"), line, 0));
    const Position current = at(QStringLiteral("z.c"), 1, 0);
    int steps = 0;
    Position reached = current;
    Position last;
    for (;;) {
        const Position next = history.moveInNavigationHistory(EditorManager::Backwards, reached);
        if (next.file.isEmpty())
            break;
        last = next;
        reached = next;
        ++steps;
    }
    QCOMPARE(steps, 150);
    QCOMPARE(last.line, 2); // the first put is gone
}

void tst_NavigationHistory::backTwiceThenForward()
{
    NavigationHistory history;
    const Position p1 = at(QStringLiteral("a.c"), 1, 0);
    const Position p2 = at(QStringLiteral("a.c"), 2, 0);
    const Position p3 = at(QStringLiteral("a.c"), 3, 0);
    history.putLocation(p1);
    history.putLocation(p2);
    history.putLocation(p3);

    Position reached = history.moveInNavigationHistory(EditorManager::Backwards, p3);
    QCOMPARE(reached.line, 2);
    reached = history.moveInNavigationHistory(EditorManager::Backwards, reached);
    QCOMPARE(reached.line, 1);
    QCOMPARE(textOf(history),
             QStringLiteral("NavigationHistory(Back(a.c:1:0), <cursor>, Forward(a.c:2:0, a.c:3:0)) "));
    QVERIFY(history.canGoForwardsFrom(reached));
    QVERIFY(!history.canGoBackwardsFrom(reached));
    reached = history.moveInNavigationHistory(EditorManager::Forwards, reached);
    QCOMPARE(reached.line, 2);
}

void tst_NavigationHistory::emptyBackStackLeavesForward()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 1, 0));
    const Position first = history.moveInNavigationHistory(EditorManager::Backwards,
                                                           at(QStringLiteral("a.c"), 5, 0));
    QCOMPARE(first.line, 1);
    const QString before = textOf(history);
    // The only back entry is the cursor's own position and is dropped. With no target left, the
    // position is not pushed forward either, so a.c:5:0 stays the only forward entry.
    const Position none = history.moveInNavigationHistory(EditorManager::Backwards, first);
    QVERIFY(none.file.isEmpty());
    QCOMPARE(none.line, -1);
    QCOMPARE(textOf(history), QStringLiteral("NavigationHistory(Back(), <cursor>, Forward(a.c:5:0)) "));
    QVERIFY(before != textOf(history)); // the reached entry was dropped, nothing pushed
}

void tst_NavigationHistory::entriesAtCursorAreDropped()
{
    NavigationHistory history;
    const Position here = at(QStringLiteral("a.c"), 4, 2);
    history.putLocation(here);
    QVERIFY(!history.canGoBackwardsFrom(here));
    // The one entry is dropped as the cursor's own place, and the failed move leaves no trace on
    // the forward stack.
    const Position none = history.moveInNavigationHistory(EditorManager::Backwards, here);
    QVERIFY(none.file.isEmpty());
    QCOMPARE(textOf(history), QStringLiteral("NavigationHistory(Back(), <cursor>, Forward()) "));
}

void tst_NavigationHistory::putAfterBackEmptiesForward()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 1, 0));
    history.putLocation(at(QStringLiteral("a.c"), 2, 0));
    const Position reached =
        history.moveInNavigationHistory(EditorManager::Backwards, at(QStringLiteral("a.c"), 2, 0));
    QVERIFY(history.canGoForwardsFrom(reached));
    // A new location starts a new path, so the forward entry a.c:2:0 left by the move must go.
    history.putLocation(at(QStringLiteral("b.c"), 9, 0));
    QVERIFY(!history.canGoForwardsFrom(reached));
}

void tst_NavigationHistory::canGoIgnoresFunctionAndAddress()
{
    NavigationHistory history;
    // Function and address differ between the two positions while file, line and column agree,
    // which is enough to treat them as the same place.
    history.putLocation(Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, 1, 0x1000));
    const Position current(QStringLiteral("g"), QStringLiteral("a.c"), 3, 1, 0x2000);
    QVERIFY(!history.canGoBackwardsFrom(current));
    // The column does count here, unlike in putLocation(): from 3:2 the entry at 3:1 is still a
    // place to go back to.
    QVERIFY(history.canGoBackwardsFrom(at(QStringLiteral("a.c"), 3, 2)));
}

void tst_NavigationHistory::pathsCompareAsFileNames()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("/src/a.c"), 3, 0));
    // The doubled slash names the same file, so this put is merged with the first one and the
    // first spelling is kept.
    history.putLocation(at(QStringLiteral("/src//a.c"), 3, 5));
    QCOMPARE(textOf(history), QStringLiteral("NavigationHistory(Back(/src/a.c:3:0), <cursor>, Forward()) "));
}

void tst_NavigationHistory::unreachedEntryIsOfferedAgain()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 1, 0));
    const Position current = at(QStringLiteral("b.c"), 7, 0);
    QCOMPARE(history.moveInNavigationHistory(EditorManager::Backwards, current).line, 1);
    // The editor could not go there: the same move offers it again and does
    // not push the current position twice.
    QCOMPARE(history.moveInNavigationHistory(EditorManager::Backwards, current).line, 1);
    QCOMPARE(textOf(history),
             QStringLiteral("NavigationHistory(Back(a.c:1:0), <cursor>, Forward(b.c:7:0)) "));
}

void tst_NavigationHistory::clearEmptiesBoth()
{
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 1, 0));
    // This move leaves a.c:1:0 on the back stack and a.c:5:0 on the forward stack, so clear() has
    // something to remove from both.
    history.moveInNavigationHistory(EditorManager::Backwards, at(QStringLiteral("a.c"), 5, 0));
    history.clear();
    QCOMPARE(textOf(history), QStringLiteral("NavigationHistory(Back(), <cursor>, Forward()) "));
}

void tst_NavigationHistory::textForm_data()
{
    QTest::addColumn<QString>("expected");
    QTest::newRow("example")
        << "NavigationHistory(Back(a.c:10:0, a.c:20:4), <cursor>, Forward(b.c:5:1)) ";
}

void tst_NavigationHistory::textForm()
{
    QFETCH(QString, expected);
    NavigationHistory history;
    history.putLocation(at(QStringLiteral("a.c"), 10, 0));
    history.putLocation(at(QStringLiteral("a.c"), 20, 4));
    history.putLocation(at(QStringLiteral("b.c"), 5, 1));
    // Back from b.c:5:1 drops it from the back stack and keeps it forward;
    // the reached a.c:20:4 stays on the back stack until the next move.
    history.moveInNavigationHistory(EditorManager::Backwards, at(QStringLiteral("b.c"), 5, 1));
    QCOMPARE(textOf(history), expected);
    // Debug output continues with spaces after the history.
    QString text;
    QDebug(&text) << history << 7;
    // The blank before and after 7 shows that printing a history leaves the stream's automatic
    // spacing switched on for what follows.
    QVERIFY(text.endsWith(QStringLiteral(")) 7 ")));
}

// The history needs no widgets, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_NavigationHistory)
#include "tst_navigationhistory.moc"
