/*
 * Drives a Feedback through check and remove and observes it from outside: by lastMessage, by the
 * changed signal caught in a QSignalSpy, and by widgets that depend on it. Each test builds its
 * own Feedback, so the tests share no state and may run in any order. Where a spy is made after
 * some set-up calls, it counts only the emissions that follow.
 */
#include "common/mainwindow/feedback/feedback.h"

#include <QtTest>

#include <QPushButton>

class TestFeedback : public QObject
{
    Q_OBJECT

private slots:
    void repeatedProblemMovesToTheEnd();
    void sameMessageTwiceChangesNothing();
    void falseConditionClears();
    void removeUnknownEmitsNothing();
    void connectEnabledFollowsTheLastProblem();
    void summaryShowsTheLatestProblem();
};

void TestFeedback::repeatedProblemMovesToTheEnd()
{
    Feedback feedback;
    QVERIFY(feedback.check("a", true, "m1"));
    feedback.check("b", true, "m2");
    QCOMPARE(feedback.lastMessage(), QStringLiteral("m2"));
    // The new text takes the list from a, b to b, a, so "a" is now the latest.
    feedback.check("a", true, "m3");
    QCOMPARE(feedback.lastMessage(), QStringLiteral("m3"));
    feedback.remove("a");
    QCOMPARE(feedback.lastMessage(), QStringLiteral("m2"));
}

void TestFeedback::sameMessageTwiceChangesNothing()
{
    Feedback feedback;
    feedback.check("a", true, "m1");
    feedback.check("b", true, "m2");
    QSignalSpy spy(&feedback, &Feedback::changed);
    feedback.check("a", true, "m1");
    feedback.check("a", true, "m1");
    // Both calls emit although neither alters the list: listeners must cope with hearing the same
    // state twice.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // Unchanged: a stays before b.
    QCOMPARE(feedback.lastMessage(), QStringLiteral("m2"));
}

void TestFeedback::falseConditionClears()
{
    Feedback feedback;
    QSignalSpy spy(&feedback, &Feedback::changed);
    // Clearing an id that was never recorded still emits, unlike remove with an unknown id.
    QVERIFY(!feedback.check("a", false, "m"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    feedback.check("a", true, "m");
    QVERIFY(!feedback.isEmpty());
    feedback.check("a", false, "m");
    QVERIFY(feedback.isEmpty());
    QVERIFY(feedback.lastMessage().isEmpty());
}

void TestFeedback::removeUnknownEmitsNothing()
{
    Feedback feedback;
    feedback.check("a", true, "m");
    QSignalSpy spy(&feedback, &Feedback::changed);
    feedback.remove("b");
    QCOMPARE(spy.size(), 0);
    feedback.remove("a");
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestFeedback::connectEnabledFollowsTheLastProblem()
{
    Feedback feedback;
    feedback.check("bp:filename", true, "A file name is needed");
    feedback.check("bp:function", true, "A function is needed");
    QPushButton ok;
    feedback.connectEnabled(&ok);
    QVERIFY(!ok.isEnabled());
    // One of two problems is gone, so the button must stay disabled.
    feedback.check("bp:filename", false, QString());
    QVERIFY(!ok.isEnabled());
    feedback.check("bp:function", false, QString());
    QVERIFY(ok.isEnabled());
    feedback.check("bp:line", true, "Bad line");
    QVERIFY(!ok.isEnabled());
}

void TestFeedback::summaryShowsTheLatestProblem()
{
    Feedback feedback;
    QWidget parent;
    FeedbackSummaryWidget *summary = feedback.createSummaryWidget(&parent);
    QCOMPARE(summary->parentWidget(), &parent);
    // Taken before there is any message, as the floor for the growth check below.
    const int twoLines = summary->minimumSizeHint().height();
    QVERIFY(twoLines > 0);
    QCOMPARE(summary->minimumSizeHint().width(), 0);
    QVERIFY(summary->text().isEmpty());
    summary->resize(120, 40);
    QImage empty = summary->grab().toImage();

    feedback.check("a", true, "<b>Bounds</b> are wrong");
    QCOMPARE(summary->text(), QStringLiteral("Bounds are wrong"));
    QVERIFY(summary->grab().toImage() != empty);

    QString longText;
    // Twenty times five characters make 100, too much for one line in a widget 120 px wide.
    for (int i = 0; i < 20; ++i)
        longText += QStringLiteral("word ");
    feedback.check("a", true, longText);
    const int grown = summary->minimumSizeHint().height();
    QVERIFY(grown > twoLines);
    // The same id with a shorter text: the height must stay at its largest value so far.
    feedback.check("a", true, "short");
    QCOMPARE(summary->minimumSizeHint().height(), grown);
    feedback.remove("a");
    QVERIFY(summary->text().isEmpty());
}

// The summary and the button are widgets, so the tests need the application object this macro
// creates.
QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
