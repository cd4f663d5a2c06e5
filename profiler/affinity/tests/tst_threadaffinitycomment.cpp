/*
 * Tests the comment base by setting its fields and reading the text back, then through a real
 * check at the end. The category and link tables hold enum values as int and the slots cast them
 * back, which lets a row try a value outside the enum. The last test passes node names that look
 * like placeholders or markup through ThreadAffinityNoBindingsSet and expects them as plain text.
 */
#include "checkfixture.h"

#include "profiler/affinity/threadaffinitybindingchecks.h"

#include <QtTest>

// The comment base: its category label, node text, links and emptiness,
// and text from the data shown as written.
class TestThreadAffinityComment : public QObject
{
    Q_OBJECT

private slots:
    void categoryLabel_data();
    void categoryLabel();
    void nodesText_data();
    void nodesText();
    void hyperlinks_data();
    void hyperlinks();
    void emptyWithoutCulpritProcess();
    void friendlyLine();
    void dataTextShownAsWritten_data();
    void dataTextShownAsWritten();
};

void TestThreadAffinityComment::categoryLabel_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("label");
    QTest::newRow("error") << 0 << "<b>[ERROR]</b>";
    QTest::newRow("warning") << 1 << "<b>[WARNING]</b>";
    QTest::newRow("information") << 2 << "<b>[INFORMATION]</b>";
    // No label belongs to 7, so the placeholder stays in the text unreplaced.
    QTest::newRow("outside") << 7 << "<b>[%1]</b>";
}

void TestThreadAffinityComment::categoryLabel()
{
    QFETCH(int, category);
    QFETCH(QString, label);
    const ThreadAffinityComment comment {ThreadAffinityCommentCategory(category)};
    QCOMPARE(comment.categoryComment(), label);
}

void TestThreadAffinityComment::nodesText_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("similar");
    QTest::addColumn<QString>("text");
    QTest::newRow("similar nodes") << "node01" << 3 << "node01 (3 similar)";
    QTest::newRow("alone") << "node01" << 0 << "node01";
    // The space before the bracket stays even when the name is empty.
    QTest::newRow("no name") << "" << 2 << " (2 similar)";
    QTest::newRow("markup in the name") << "a<b>&c" << 0 << "a&lt;b&gt;&amp;c";
}

void TestThreadAffinityComment::nodesText()
{
    QFETCH(QString, node);
    QFETCH(int, similar);
    QFETCH(QString, text);
    ThreadAffinityComment comment(Warning);
    comment.setNode(node);
    comment.setSimilar(similar);
    QCOMPARE(comment.nodesComment(), text);
    // A plain comment consists of the category label, a space and the node text, with no line
    // break tag at the end.
    QCOMPARE(comment.comment(), "<b>[WARNING]</b> " + text);
}

void TestThreadAffinityComment::hyperlinks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("link");
    QTest::newRow("threads") << int(Threads) << int(NoFocus)
                             << "<a href=\"#taa_select_threads#12-15\">12-15</a>";
    QTest::newRow("threads, focus") << int(Threads) << int(Focus)
                                    << "<a href=\"#taa_select_threads#taa_focus#12-15\">12-15</a>";
    QTest::newRow("ranks") << int(Ranks) << int(NoFocus)
                           << "<a href=\"#taa_select_ranks#12-15\">12-15</a>";
    QTest::newRow("processes") << int(Processes) << int(Focus)
                               << "<a href=\"#taa_select_processes#taa_focus#12-15\">12-15</a>";
    QTest::newRow("PUs") << int(PUs) << int(NoFocus) << "<a href=\"#taa_select_pus#12-15\">12-15</a>";
    // No link target belongs to 9, so the address holds just the id list.
    QTest::newRow("outside") << 9 << int(NoFocus) << "<a href=\"#12-15\">12-15</a>";
}

void TestThreadAffinityComment::hyperlinks()
{
    QFETCH(int, kind);
    QFETCH(int, focus);
    QFETCH(QString, link);
    QCOMPARE(ThreadAffinityComment::hyperlink(TAACommentHyperlink(kind), "12-15",
                                              TAACommentFocus(focus)),
             link);
}

void TestThreadAffinityComment::emptyWithoutCulpritProcess()
{
    ThreadAffinityComment comment(Error);
    // A rank and a thread do not make a comment count as filled; empty() turns false only with the
    // first process.
    comment.addCulpritRank(1);
    comment.addCulpritThread(7);
    QVERIFY(comment.empty());
    comment.addCulpritProcess(40);
    // The second insertion of the same id changes nothing, as the culprits are a set.
    comment.addCulpritProcess(40);
    QVERIFY(!comment.empty());
    QCOMPARE(comment.culpritProcesses().toPaddedString(0), QStringLiteral("40"));
    comment.addCulpritProcess(INT_MAX); // no range can hold it; nothing breaks
    // A range ends one past its last value, and INT_MAX + 1 does not fit in an int. The set
    // therefore still holds just 40.
    QCOMPARE(comment.culpritProcesses().totalSize(), 1);
}

void TestThreadAffinityComment::friendlyLine()
{
    ThreadAffinityComment comment(Information);
    comment.setFriendlyDescription("cores are oversubscribed");
    QCOMPARE(comment.friendlyComment(), QStringLiteral("<b>[INFORMATION]</b> cores are oversubscribed<br/>"));
}

void TestThreadAffinityComment::dataTextShownAsWritten_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("shown");
    // If the name were inserted by one arg() call in a chain, a later call would replace its "%2".
    // The name has to come out untouched.
    QTest::newRow("placeholder in the name") << "n%2" << "n%2";
    QTest::newRow("markup in the name") << "a<b>" << "a&lt;b&gt;";
    // The angle brackets are escaped but the quotes stay as they are.
    QTest::newRow("a link in the name") << "<a href=\"#taa_select_pus#0\">x</a>"
                                        << "&lt;a href=\"#taa_select_pus#0\"&gt;x&lt;/a&gt;";
}

void TestThreadAffinityComment::dataTextShownAsWritten()
{
    QFETCH(QString, node);
    QFETCH(QString, shown);
    CheckNode checked("core:2 pu:1", node);
    // The mask covers both PUs of the node, so the thread is unbound and the check is sure to
    // produce a comment that carries the name.
    checked.addProcess(10, 0, {threadOf(1, TAA::MainThread, maskFromSet("0-1"))});
    const auto comments = checked.review(ThreadAffinityNoBindingsSet());
    QCOMPARE(comments.size(), 1);
    const QString text = comments.first()->comment();
    // The expected text uses a single arg() call, which does not scan the inserted name again, so
    // a "%2" in it survives here too.
    QCOMPARE(text, QStringLiteral("<b>[ERROR]</b> %1, rank <a href=\"#taa_select_ranks#0\">0</a>: "
                                  "No bindings set for thread <a href=\"#taa_select_threads#1\">1</a> "
                                  "from process <a href=\"#taa_select_processes#10\">10</a>.<br/>")
                           .arg(shown));
    // One link each for the rank, the thread and the process. A name that came through as markup
    // would add a fourth.
    QCOMPARE(linksOf(text).size(), 3);
}

QTEST_GUILESS_MAIN(TestThreadAffinityComment)
#include "tst_threadaffinitycomment.moc"
