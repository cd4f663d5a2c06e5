// The session's logbook view: registered with the offline support, it
// lists the events of the logbook as rows of its widget, gathers program
// output per period and jumps to a tracepoint's function or line.
#include "debugger/logbook/ui/logbookview.h"

#include "debugger/logbook/ui/logbookwidget.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/logbook/offlinesupport.h"
#include "testing/envsetting.h"

#include <QPixmap>
#include <QRandomGenerator>

#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Turns a rank list such as "0-3" or "0,20,40" into the set type the events take. The tests write
// ranks in the same notation that the view shows in column 1, so input and expected cell can be
// compared by eye.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// Column 3 of the top-level entries.
QStringList entries(const LogbookView &view)
{
    // This column holds the text of an event, so the list reads as the sequence of rows a user
    // sees. Children such as output lines or details are left out.
    QStringList texts;
    const QTreeWidget *tree = view.getLogbookWidget()->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(3);
    return texts;
}

// Logs a piece of program output for rank 0, passing the same text once as UTF-8 bytes and once as
// a string. The text may end inside a line. Nothing here names the view: log() reaches it through
// the offline support it was registered with in init().
void output(const QString &channel, const QString &text)
{
    LogRawOutput(ranks("0"), QStringLiteral("program"), channel, text.toUtf8(), text).log();
}

// Logs a stop with a reason set. The default reason is the one whose stops of equal text merge
// within a period; the snapshot test passes another one.
void stop(const QString &text, const QString &rankText,
          LogStop::StopReason reason = LogStop::UserDefinedBreakpoint)
{
    LogStop event(text, ranks(rankText));
    event.setStopReason(reason);
    event.log();
}

// Logs a message for rank 0. Empty details add no child to the entry, so callers that leave them
// out can count data sections from child 0.
void message(LogMessage::Type type, const QString &text, const QString &details = QString())
{
    LogMessage event = LogMessage::create(type, text, ranks("0"));
    event.setDetails(details);
    event.log();
}

// A variables payload: per name its tag text, icon and value texts.
QVariant variables(const QMap<QString, QStringList> &values, const QString &tag = QString())
{
    // A QMap keeps its keys sorted, so the rows come out by name whatever order the caller wrote.
    // For {"c", {"3", "", "x"}} the list becomes tag, icon, "3", "", "x": values start at index 2.
    QMap<QString, QVariant> map;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QList<QVariant> list{tag, QPixmap()};
        for (const QString &text : it.value())
            list << text;
        map.insert(it.key(), list);
    }
    return map;
}

// Data makes no top-level row of its own. It is put as a section under an entry logged before it,
// so a test has to log a suitable message first.
void data(LogData::Type type, const QVariant &payload)
{
    LogData::create(type, payload, ranks("0")).log();
}

// Builds the XML of one hit of tracepoint 1. Hits with the same seq count as one hit seen by
// several ranks, and another seq makes a separate row, so tests vary seq to choose between merging
// and adding.
QString hits(const QString &nodes, int seq = 1)
{
    return QStringLiteral("<response name=\"tracepoints\"><tracepoint nodes=\"%1\" id=\"1\" "
                          "seq=\"%2\"/></response>")
        .arg(nodes)
        .arg(seq);
}

// Reads direct children only, in display order; an item without children gives an empty list.
QStringList childTexts(const QTreeWidgetItem *item, int column)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(column);
    return texts;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every run
// starts with an empty view. That matters because events travel through a process-wide singleton:
// a view that stayed registered would also receive the events of later tests.
class TestLogbookView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheEventsItIsHanded();
    void outputGathersPerPeriodAndJoinsPieces();
    void doubleClickJumpsToTheTracepoint();
    void clearEmptiesTheTree();
    void stopsOfOneKeyShareAnEntryPerPeriod();
    void tracepointHitsMergeIntoOnePeriodEntry();
    void repeatedSnapshotsUpdateTheirSection_data();
    void repeatedSnapshotsUpdateTheirSection();
    void sectionsFollowKindOrder();
    void variablesShowTheirTags();
    void rawOutputRows_data();
    void rawOutputRows();
    void largeIconsAreScaledDown_data();
    void largeIconsAreScaledDown();
    void refreshShowsTheMainListOnly();
    void outputLinesOfOlderLogbooks();
    void aHitOfAnUnknownTracepointJumpsNowhere();
    void mergedStopsShowWhatEveryChangeTold_data();
    void mergedStopsShowWhatEveryChangeTold();
    void mergedStopsOfRemovedEntries_data();
    void mergedStopsOfRemovedEntries();
    void refreshShowsWhatTheLogShowed_data();
    void refreshShowsWhatTheLogShowed();
    void refreshHoldsNoStopOfTheLastPeriod();
    void refreshOpensNoLineOfTheLastOutput();

private:
    // Owns the view and its widget through Qt's parent-child tree; resetting it destroys both.
    std::unique_ptr<QWidget> mDock;
    // Not owning. It is valid from init() until cleanup() resets the dock, and must not be deleted
    // on its own.
    LogbookView *mView = nullptr;
};

void TestLogbookView::init()
{
    // The dock has to exist first, since the view takes it as parent.
    mDock = std::make_unique<QWidget>();
    mView = new LogbookView(MainLogbook, mDock.get(), nullptr);
    // Registration is what connects the view to log(). It leaves the parent alone, so the dock
    // remains the owner; listsTheEventsItIsHanded() checks that.
    Singleton<OfflineSupport>::instance()->addLogNoReparent(mView);
}

void TestLogbookView::cleanup()
{
    // The view goes with its dock, and leaves the offline support then.
    mDock.reset();
    // An empty list shows that destroying the view also unregistered it. Otherwise the singleton
    // would keep a pointer to a deleted object and the next log() would use it.
    QVERIFY(Singleton<OfflineSupport>::instance()->logs().isEmpty());
}

void TestLogbookView::listsTheEventsItIsHanded()
{
    QCOMPARE(mView->role(), MainLogbook);
    QCOMPARE(mView->parent(), mDock.get());
    QCOMPARE(mView->getLogbookWidget()->parentWidget(), mDock.get());
    QCOMPARE(mView->getLogbookWidget()->tree()->columnCount(), 4);

    // An empty rank set is allowed and shows as "n/a" in column 1, unlike the stop below, which
    // shows "0-3".
    LogMessage::create(LogMessage::Info, QStringLiteral("Startup complete."), CompactSet<int>())
        .log();
    LogMessage focus
        = LogMessage::create(LogMessage::Focus, QStringLiteral("Focus on rank 2"), ranks("2"));
    focus.setDetails(QStringLiteral("Group All"));
    focus.log();
    LogStop stop(QStringLiteral("Process stopped at breakpoint 1"), ranks("0-3"));
    stop.setStopReason(LogStop::UserDefinedBreakpoint);
    stop.log();
    QCOMPARE(
        entries(*mView),
        (QStringList{"Startup complete.", "Focus on rank 2", "Process stopped at breakpoint 1"}));
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("n/a"));
    QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("0-3"));
    QVERIFY(tree->topLevelItem(0)->text(0).contains(QLatin1Char(':')));
    // Details under a caption; none where there are none.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    const QTreeWidgetItem *caption = tree->topLevelItem(1)->child(0);
    QCOMPARE(caption->text(0), QStringLiteral("Details"));
    QCOMPARE(caption->child(0)->text(0), QStringLiteral("Group All"));
    QVERIFY(mView->toString().contains(QStringLiteral("Focus on rank 2")));
    QVERIFY(mView->toString().contains(QStringLiteral("Group All")));
}

void TestLogbookView::outputGathersPerPeriodAndJoinsPieces()
{
    // The first piece ends without a newline, so its row stays open: "ab" and "c\nd\n" give the
    // rows "abc" and "d". The error text gets its own red row under the same entry. Play then
    // begins a new period, so "f" goes to a second Output entry instead of the first.
    output(QStringLiteral("output"), QStringLiteral("ab"));
    output(QStringLiteral("output"), QStringLiteral("c\nd\n"));
    output(QStringLiteral("error"), QStringLiteral("e\n"));
    LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks("0")).log();
    output(QStringLiteral("output"), QStringLiteral("f\n"));
    QCOMPARE(entries(*mView), (QStringList{"Output", "Play", "Output"}));
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    const QTreeWidgetItem *first = tree->topLevelItem(0);
    QCOMPARE(first->childCount(), 3);
    QCOMPARE(first->child(0)->text(3), QStringLiteral("abc"));
    QCOMPARE(first->child(1)->text(3), QStringLiteral("d"));
    QCOMPARE(first->child(2)->text(3), QStringLiteral("e"));
    QCOMPARE(first->child(2)->foreground(3).color(), QColor(Qt::red));
    QCOMPARE(tree->topLevelItem(2)->childCount(), 1);
}

void TestLogbookView::doubleClickJumpsToTheTracepoint()
{
    // Two spies are needed because the target depends on the tracepoint: one with a function name
    // jumps to the function, one without jumps to its file and line.
    QSignalSpy lines(mView, &LogbookView::jumpToFileLine);
    QSignalSpy functions(mView, &LogbookView::jumpToFunction);
    LogAddTracepoint(QString(), QStringLiteral("hello.c"), 12, 3, QStringLiteral("Tracepoint 3"),
                     ranks("0"))
        .log();
    // Already known: no second entry.
    LogAddTracepoint(QString(), QStringLiteral("hello.c"), 12, 3, QStringLiteral("Tracepoint 3"),
                     ranks("0"))
        .log();
    // Number 4 was not added before, yet editing it still makes an entry, and its function name is
    // what the jump below uses.
    LogEditTracepoint(QStringLiteral("main"), QStringLiteral("hello.c"), 12, 4,
                      QStringLiteral("Tracepoint 4 changed"), ranks("0"))
        .log();
    LogMessage::create(LogMessage::Info, QStringLiteral("plain"), CompactSet<int>()).log();
    QCOMPARE(entries(*mView), (QStringList{"Tracepoint 3", "Tracepoint 4 changed", "plain"}));

    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    // Emitting the tree's signal stands in for a mouse double click, so no visible window is
    // needed. The columns differ between the calls, 3 here and 0 below, as any cell of the row may
    // be clicked.
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 3);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("hello.c"));
    QCOMPARE(lines.at(0).at(1).toInt(), 12);
    emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
    QCOMPARE(functions.size(), 1);
    QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("main"));
    // An entry without a tracepoint, or none at all: nothing.
    emit tree->itemDoubleClicked(tree->topLevelItem(2), 0);
    // A null item must be tolerated, and it must not emit either signal.
    mView->onItemDoubleClicked(nullptr, 0);
    // The sum is still 2, one jump of each kind from above, so neither of the last two calls added
    // any.
    QCOMPARE(lines.size() + functions.size(), 2);
}

void TestLogbookView::clearEmptiesTheTree()
{
    LogMessage::create(LogMessage::Info, QStringLiteral("one"), CompactSet<int>()).log();
    output(QStringLiteral("output"), QStringLiteral("x\n"));
    // Clearing has to forget the remembered output entry as well as the items. If it were kept,
    // the "y" below would be added to an item that no longer exists instead of opening a new
    // Output entry.
    mView->clear();
    QCOMPARE(entries(*mView), QStringList());
    // The period's output entry went with it.
    output(QStringLiteral("output"), QStringLiteral("y\n"));
    QCOMPARE(entries(*mView), (QStringList{"Output"}));

    // A view nobody registered sees nothing of the session.
    LogbookView pane(CompareLeft, nullptr, nullptr);
    // Goes to the registered view only; the pane stays empty because it was constructed but not
    // handed to the offline support.
    LogMessage::create(LogMessage::Info, QStringLiteral("two"), CompactSet<int>()).log();
    QCOMPARE(entries(pane), QStringList());
    QVERIFY(!pane.getLogbookWidget()->parent());
}

void TestLogbookView::stopsOfOneKeyShareAnEntryPerPeriod()
{
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    // Ranks "0-1" and "2" share text and period, so they become one entry showing "0-2".
    // Breakpoint 2 has another text and keeps its own row with "3".
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("0-1"));
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("2"));
    stop(QStringLiteral("Process stopped at breakpoint 2"), QStringLiteral("3"));
    QCOMPARE(entries(*mView), (QStringList{"Play", "Process stopped at breakpoint 1",
                                           "Process stopped at breakpoint 2"}));
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("0-2"));
    QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("3"));
    // A new period: the same key starts a new entry.
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("1"));
    // Five rows: Play, the two stop entries, the second Play and the new stop. The earlier entry
    // keeps its ranks, as merging does not reach back across a period.
    QCOMPARE(tree->topLevelItemCount(), 5);
    QCOMPARE(tree->topLevelItem(4)->text(1), QStringLiteral("1"));
    // The model keeps every event, the stops one by one.
    QCOMPARE(mView->getLogbookModel()->events().size(), 6);
}

void TestLogbookView::tracepointHitsMergeIntoOnePeriodEntry()
{
    // The first two messages carry the same tracepoint and seq, so "0-1" and "2-3" join to "0-3".
    // Seq 2 is a different hit and gets its own row with rank "0".
    LogTracepoints(hits("0-1")).log();
    LogTracepoints(hits("2-3")).log();
    LogTracepoints(hits("0", 2)).log();
    QCOMPARE(entries(*mView), (QStringList{"Tracepoints"}));
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    // The second message only adds ranks to the first hit.
    QCOMPARE(childTexts(entry, 1), (QStringList{"0-3", "0"}));
    QCOMPARE(entry->child(0)->data(3, Qt::UserRole).toInt(), 2);
    QCOMPARE(entry->child(0)->data(0, Qt::UserRole + 2).toInt(), 1);
    // Two messages were merged into this row, yet its display list holds a single element: the
    // second message did not append to it.
    QCOMPARE(entry->child(0)->data(3, Qt::DisplayRole).toList().size(), 1);
    message(LogMessage::ProgressStepOver, QStringLiteral("Step"));
    // The step opened a new period, so this hit makes a second Tracepoints entry rather than a
    // third row in the first one.
    LogTracepoints(hits("1", 3)).log();
    QCOMPARE(entries(*mView), (QStringList{"Tracepoints", "Step", "Tracepoints"}));
}

void TestLogbookView::repeatedSnapshotsUpdateTheirSection_data()
{
    // The null array and "1" are told apart with isNull() in the test, so the first row must stay
    // a null QByteArray and not become some other text.
    QTest::addColumn<QByteArray>("disableMerge");
    QTest::newRow("merging") << QByteArray();
    QTest::newRow("merging disabled") << QByteArray("1");
}

void TestLogbookView::repeatedSnapshotsUpdateTheirSection()
{
    QFETCH(QByteArray, disableMerge);
    EnvSetting setting("KIV_LOGBOOK_DISABLE_MERGE", disableMerge);
    // Before any data target: dropped.
    data(LogData::Locals, variables({{"lost", {"1"}}}));
    message(LogMessage::Select, QStringLiteral("Select rank 0"));
    data(LogData::Locals, variables({{"a", {"1"}}, {"b", {"2"}}}));
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    QCOMPARE(entry->childCount(), 1);
    const QTreeWidgetItem *section = entry->child(0);
    QCOMPARE(section->text(0), QStringLiteral("Locals"));
    QCOMPARE(childTexts(section, 1), (QStringList{"a", "b"}));
    // Kept to compare pointers below: with merging on, the row item itself must be reused and not
    // just replaced by an equal one.
    const QTreeWidgetItem *firstRow = section->child(0);

    // One variable replaces two, so the update has to drop a row. The empty value in the middle is
    // skipped when the values are joined, which gives "3 x".
    data(LogData::Locals, variables({{"c", {"3", "", "x"}}}));
    if (disableMerge.isNull()) {
        QCOMPARE(entry->childCount(), 1);
        QCOMPARE(entry->child(0), section);
        QCOMPARE(section->child(0), firstRow);
        QCOMPARE(childTexts(section, 1), (QStringList{"c"}));
        QCOMPARE(childTexts(section, 3), (QStringList{"3 x"}));
        // Growing from one row to three covers the other direction: the existing row is refilled
        // and two are added.
        data(LogData::Locals, variables({{"d", {"4"}}, {"e", {"5"}}, {"f", {"6"}}}));
        QCOMPARE(childTexts(section, 1), (QStringList{"d", "e", "f"}));
    } else {
        // With merging disabled the second snapshot gets a section of its own, and the first still
        // shows its old variables.
        QCOMPARE(childTexts(entry, 0), (QStringList{"Locals", "Locals"}));
        QCOMPARE(childTexts(entry->child(0), 1), (QStringList{"a", "b"}));
        QCOMPARE(childTexts(entry->child(1), 1), (QStringList{"c"}));
    }
}

void TestLogbookView::sectionsFollowKindOrder()
{
    EnvSetting testMode("KIV_OFFLINE_TEST_MODE", "1");
    // The details are passed so that the fixed order can be checked against them too; they come
    // before the data sections.
    message(LogMessage::Focus, QStringLiteral("Focus on rank 0"), QStringLiteral("why"));
    data(LogData::Locals, variables({{"a", {"1"}}}));
    data(LogData::CurrentStack, QStringLiteral("main\n"));
    const QList<QVariant> rows{QVariant(QStringList{"Processes", "Function"}),
                               QVariant(QStringList{"0", "main"})};
    // Logged after Locals and Current Stack but shown ahead of both: the kind decides the place,
    // not the time of arrival. The empty VariablesForStacks map that follows adds no section of
    // its own.
    data(LogData::Stacks, rows);
    data(LogData::VariablesForStacks, QVariant(QMap<QString, QVariant>()));
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    QCOMPARE(childTexts(entry, 0), (QStringList{"Details", "Stacks", "Current Stack", "Locals"}));
    // The test mode shows the stacks as a plain table.
    const QTreeWidgetItem *table = entry->child(1)->child(0);
    QCOMPARE(table->data(0, Qt::UserRole).toInt(), 0);
    QVERIFY(table->text(0).contains(QStringLiteral("Function")));
    QCOMPARE(entry->child(2)->child(0)->text(0), QStringLiteral("main"));
    // An empty stack updates the existing section and leaves one row with empty text, so child(0)
    // is still there to be read.
    data(LogData::CurrentStack, QString());
    QCOMPARE(entry->child(2)->child(0)->text(0), QString());
}

void TestLogbookView::variablesShowTheirTags()
{
    message(LogMessage::Select, QStringLiteral("Select"));
    QMap<QString, QVariant> payload;
    // Built by hand, as variables() gives one tag to all its names. The names are also in
    // alphabetical order, which is the order of the rows, so children 0 to 3 match the insertions
    // here.
    payload.insert("changed", QList<QVariant>{LogData::TAG_CHANGED, QPixmap(), "1"});
    payload.insert("differs", QList<QVariant>{LogData::TAG_DIFFER, QPixmap(), "2"});
    payload.insert("plain", QList<QVariant>{QString(), QPixmap(), "3"});
    // Shorter than its tag and icon: shown with what it has.
    payload.insert("short", QList<QVariant>{QString()});
    data(LogData::Evaluate, payload);
    const QTreeWidgetItem *section = mView->getLogbookWidget()->tree()->topLevelItem(0)->child(0);
    QCOMPARE(section->text(0), QStringLiteral("Evaluate"));
    QCOMPARE(childTexts(section, 1), (QStringList{"changed", "differs", "plain", "short"}));
    QCOMPARE(section->child(0)->font(3).weight(), 75);
    QCOMPARE(section->child(0)->foreground(3).color(), QColor(Qt::darkBlue));
    QVERIFY(section->child(1)->font(3).italic());
    QCOMPARE(section->child(1)->foreground(3).color(), QColor(Qt::darkGreen));
    QVERIFY(!section->child(2)->font(3).italic());
    // A brush style of NoBrush means that no foreground was set and the row uses the palette's
    // colour. Comparing colours would not tell this from explicit black.
    QCOMPARE(section->child(2)->foreground(3).style(), Qt::NoBrush);
    QCOMPARE(section->child(3)->text(3), QString());
}

void TestLogbookView::rawOutputRows_data()
{
    // Chunk i is sent on channel i, so both lists need the same length. The rows are the expected
    // texts in column 3.
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("firstRed");
    QTest::newRow("one channel") << QStringList{"output", "output"} << QStringList{"ab", "c\nd\n"}
                                 << QStringList{"abc", "d"} << false;
    // The error text "ab" has no newline, but "c" arrives on another channel and must not be
    // joined to it.
    QTest::newRow("two channels") << QStringList{"error", "output"} << QStringList{"ab", "c\n"}
                                  << QStringList{"ab", "c"} << true;
    QTest::newRow("empty line") << QStringList{"output", "output"} << QStringList{"a\n", "\n"}
                                << QStringList{"a", ""} << false;
    // An empty chunk adds no row and leaves "ab" as it is, while the lone newline in the case
    // above does make an empty row.
    QTest::newRow("nothing printable") << QStringList{"output", "output"}
                                       << QStringList{"ab", ""} << QStringList{"ab"} << false;
}

void TestLogbookView::rawOutputRows()
{
    QFETCH(QStringList, channels);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, rows);
    QFETCH(bool, firstRed);
    for (int i = 0; i < chunks.size(); ++i)
        output(channels.at(i), chunks.at(i));
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    QCOMPARE(childTexts(entry, 3), rows);
    // Compared as a bool so that both outcomes are checked: red for error output, not red for
    // normal output. Column 0 is read here, while other tests read column 3, as the colour covers
    // more than the text cell.
    QCOMPARE(entry->child(0)->foreground(0).color() == QColor(Qt::red), firstRed);
}

void TestLogbookView::largeIconsAreScaledDown_data()
{
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<QSize>("shown");
    // The longer side is limited to 22 and the proportions are kept: 44 by 12 is halved to 22 by
    // 6. An icon that already fits keeps its size and is not enlarged.
    QTest::newRow("large") << QSize(32, 32) << QSize(22, 22);
    QTest::newRow("wide") << QSize(44, 12) << QSize(22, 6);
    QTest::newRow("small") << QSize(16, 16) << QSize(16, 16);
}

void TestLogbookView::largeIconsAreScaledDown()
{
    QFETCH(QSize, icon);
    QFETCH(QSize, shown);
    LogMessage event = LogMessage::create(LogMessage::Info, QStringLiteral("icon"), ranks("0"));
    QPixmap pixmap(icon);
    pixmap.fill(Qt::blue);
    event.setIcon(pixmap);
    event.log();
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    QCOMPARE(entry->data(2, Qt::DecorationRole).value<QPixmap>().size(), shown);
}

void TestLogbookView::refreshShowsTheMainListOnly()
{
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("0"));
    // Everything from this message to the next play belongs to the snapshot. The live view still
    // shows those events as top-level rows.
    message(LogMessage::Snapshot, QStringLiteral("Taking a snapshot"));
    stop(QStringLiteral("Process paused for a snapshot"), QStringLiteral("0-3"),
         LogStop::Snapshot);
    data(LogData::CurrentStack, QStringLiteral("main\n"));
    // The play that ends the snapshot belongs to it too.
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    // Two plays, two stops and the snapshot message; the stack data is a section and adds no row.
    QCOMPARE(entries(*mView).size(), 5);
    // The replay goes through the model's main list, which holds the snapshot message but not the
    // stop and play inside the snapshot, so five rows become three.
    mView->refresh();
    QCOMPARE(entries(*mView), (QStringList{"Play", "Process stopped at breakpoint 1",
                                           "Taking a snapshot"}));
    // The model is not grown by the replay.
    QCOMPARE(mView->getLogbookModel()->events().size(), 3);
}

void TestLogbookView::outputLinesOfOlderLogbooks()
{
    // The first argument is used for column 1 only when the line has no ranks: here "1-2" wins
    // over "2", while the next line has an empty set and shows "p". The trailing newline is not
    // part of the row text.
    LogOutput(QStringLiteral("2"), OutputLine{ranks("1-2"), QStringLiteral("error"), "bad\n"}).log();
    LogOutput(QStringLiteral("p"), OutputLine{CompactSet<int>(), QStringLiteral("output"), "ok"})
        .log();
    const QTreeWidgetItem *entry = mView->getLogbookWidget()->tree()->topLevelItem(0);
    QCOMPARE(entry->text(3), QStringLiteral("Output"));
    QCOMPARE(childTexts(entry, 3), (QStringList{"bad", "ok"}));
    QCOMPARE(childTexts(entry, 1), (QStringList{"1-2", "p"}));
    QCOMPARE(entry->child(0)->foreground(3).color(), QColor(Qt::red));
    QCOMPARE(entry->child(1)->foreground(3).style(), Qt::NoBrush);
}

void TestLogbookView::aHitOfAnUnknownTracepointJumpsNowhere()
{
    QSignalSpy lines(mView, &LogbookView::jumpToFileLine);
    LogTracepoints(hits("0")).log();
    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 3);
    // Added before the logbook saw it: the receiver decides.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).at(0).toString(), QString());
    QCOMPARE(lines.at(0).at(1).toInt(), 0);
}

// Stops of one key: after each merge the entry's cells are the union's,
// the tree hears of them once the turn ends, as setting each text would
// have told it, and then shows what a tree told of every change shows.
void TestLogbookView::mergedStopsShowWhatEveryChangeTold_data()
{
    // Entry i of "shown" is the ranks cell after stop i, so both lists must have the same length.
    // For the filled gap, 5 and 7 give "5,7", and adding 6 closes it to "5-7".
    QTest::addColumn<QStringList>("stops");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("one stop") << QStringList {"0"} << QStringList {"0"};
    QTest::newRow("adjacent ranks join")
        << QStringList {"0", "1", "2", "3"} << QStringList {"0", "0-1", "0-2", "0-3"};
    // The cell ends as it began, which is the case where no change may be reported at all.
    QTest::newRow("same ranks again")
        << QStringList {"0-3", "1", "0-3"} << QStringList {"0-3", "0-3", "0-3"};
    QTest::newRow("gaps widen the column")
        << QStringList {"0", "20", "40", "60", "80", "100", "120"}
        << QStringList {"0",
                        "0,20",
                        "0,20,40",
                        "0,20,40,60",
                        "0,20,40,60,80",
                        "0,20,40,60,80,100",
                        "0,20,40,60,80,100,120"};
    QTest::newRow("a gap filled") << QStringList {"5", "7", "6", "100000-199999"}
                                  << QStringList {"5", "5,7", "5-7", "5-7,100000-199999"};
}

void TestLogbookView::mergedStopsShowWhatEveryChangeTold()
{
    QFETCH(QStringList, stops);
    QFETCH(QStringList, shown);
    const QString text = QStringLiteral("Process stopped at breakpoint 1");
    // Column widths and row heights are compared at the end, so the tree has to be shown and laid
    // out at a known size. The second logbook below gets the same numbers.
    mDock->resize(800, 400);
    mDock->show();
    mView->getLogbookWidget()->resize(800, 400);
    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    stop(text, stops.first());
    // Lets everything pending from the new rows run out before the spy is made, so that it counts
    // the merges alone.
    QCoreApplication::processEvents();
    // Row 0 is the Play message. The pointer is kept across the merges, which must update this
    // item and not replace it.
    QTreeWidgetItem *entry = tree->topLevelItem(1);
    tree->setCurrentItem(entry);
    QCOMPARE(entry->text(1), shown.first());

    QSignalSpy changes(tree->model(), &QAbstractItemModel::dataChanged);
    for (int i = 1; i < stops.size(); ++i) {
        stop(text, stops.at(i));
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(entry->text(1), shown.at(i));
        QCOMPARE(entry->text(3), text);
    }
    // The cells were already right after each stop above, but the model has stayed silent: telling
    // the views is put off until the event loop runs.
    QCOMPARE(changes.count(), 0);
    QCoreApplication::processEvents();
    const bool changed = shown.last() != shown.first();
    // However many stops were merged, one signal covers them. Seven stops in the widest case give
    // one, and none is sent when the final text equals the first.
    QCOMPARE(changes.count(), changed ? 1 : 0);
    if (changed) {
        // What the item says when its text is set, with the views listening.
        QTreeWidget plain;
        // A reference item in an ordinary tree. Its single setText() shows which roles Qt itself
        // reports, so the roles are compared without being written down here.
        auto *item = new QTreeWidgetItem(&plain, QStringList {QString(), shown.first()});
        QSignalSpy told(plain.model(), &QAbstractItemModel::dataChanged);
        item->setText(1, shown.last());
        QCOMPARE(told.count(), 1);
        const QModelIndex cell = changes.first().at(0).toModelIndex();
        QCOMPARE(cell.row(), 1);
        QCOMPARE(cell.column(), 1);
        QVERIFY(!cell.parent().isValid());
        // Top left and bottom right are the same index, so just the ranks cell is reported and not
        // the whole row.
        QCOMPARE(changes.first().at(1).toModelIndex(), cell);
        QCOMPARE(changes.first().at(2).value<QVector<int>>(),
                 told.first().at(2).value<QVector<int>>());
    }
    // The selection stays where the user put it.
    QCOMPARE(tree->currentItem(), entry);
    QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *> {entry});

    // A logbook whose tree heard the final ranks at once, laid out alike.
    QWidget dock;
    dock.resize(800, 400);
    // Not registered with the offline support. It is fed through log() directly, so these two
    // events do not reach mView and the earlier ones did not reach it.
    LogbookView told(MainLogbook, &dock, nullptr);
    told.getLogbookWidget()->resize(800, 400);
    dock.show();
    LogMessage play
        = LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks("0"));
    told.log(&play);
    LogStop merged(text, ranks(shown.last()));
    merged.setStopReason(LogStop::UserDefinedBreakpoint);
    told.log(&merged);
    QCoreApplication::processEvents();
    QTreeWidget *other = told.getLogbookWidget()->tree();
    QCOMPARE(other->topLevelItem(1)->text(1), entry->text(1));
    // The late signal must still make the ranks column grow as it would have for the final text;
    // "0,20,40,60,80,100,120" is the row that tests this best.
    for (int column = 0; column < 4; ++column)
        QCOMPARE(tree->header()->sectionSize(column), other->header()->sectionSize(column));
    QCOMPARE(tree->visualItemRect(entry).height(),
             other->visualItemRect(other->topLevelItem(1)).height());
}

// Entries that go while their merged ranks are not yet told: the others
// are still told, the gone ones never (the sanitizer sees to that). A
// refresh shows the events again, and tells of its own merges.
void TestLogbookView::mergedStopsOfRemovedEntries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("told");

    // Before the removal, row 1 is breakpoint 1 with "0-1" waiting to be told and row 2 is
    // breakpoint 2 with "0-2". Removing the first must cancel its notice and keep the second.
    QTest::newRow("remove by text") << "remove" << QStringList {"0-2"};
    QTest::newRow("take the entry") << "take" << QStringList {"0-2"};
    QTest::newRow("delete the entry") << "delete" << QStringList {"0-2"};
    // The Play row goes, so both stop entries move up by one. Both must still be told, each at the
    // row where it now stands.
    QTest::newRow("delete an entry in front") << "delete first" << QStringList {"0-1", "0-2"};
    QTest::newRow("clear") << "clear" << QStringList {};
    QTest::newRow("refresh") << "refresh" << QStringList {"0-1", "0-2"};
}

void TestLogbookView::mergedStopsOfRemovedEntries()
{
    QFETCH(QString, how);
    QFETCH(QStringList, told);
    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("0"));
    stop(QStringLiteral("Process stopped at breakpoint 2"), QStringLiteral("0"));
    QCoreApplication::processEvents();
    // Made after the events were processed and before the second stops, so that it sees just the
    // merges and what the removal causes. Up to the call below, no event loop turn may come
    // between, or the ranks would be told too early.
    QSignalSpy changes(tree->model(), &QAbstractItemModel::dataChanged);
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("1"));
    stop(QStringLiteral("Process stopped at breakpoint 2"), QStringLiteral("1-2"));
    if (how == QLatin1String("remove")) {
        // Part of the text is enough to find the entry. The true result proves that something was
        // removed.
        QVERIFY(mView->removeItem(QStringLiteral("breakpoint 1")));
    } else if (how == QLatin1String("take")) {
        // takeTopLevelItem() hands the item to the caller, who has to delete it.
        delete tree->takeTopLevelItem(1);
    } else if (how == QLatin1String("delete")) {
        // Deleting an item takes it out of its tree first, so the view learns of this without any
        // call of its own being made.
        delete tree->topLevelItem(1);
    } else if (how == QLatin1String("delete first")) {
        delete tree->topLevelItem(0);
    } else if (how == QLatin1String("clear")) {
        mView->clear();
    } else {
        // Both entries are made anew from the four separate stops, so the merges happen again on
        // new items and both ranks cells are told.
        mView->refresh();
    }
    QCoreApplication::processEvents();
    // The ranks cells told, in order; a refresh also sets its icons.
    QStringList ranksTold;
    for (const QList<QVariant> &change : qAsConst(changes)) {
        const QModelIndex cell = change.at(0).toModelIndex();
        QVERIFY(cell.isValid());
        // Reads the text as it is now, after the event loop has run, and not as it was when the
        // signal came. Other columns are skipped, as the icons set by a refresh would otherwise be
        // counted.
        if (cell.column() == 1)
            ranksTold << cell.data().toString();
    }
    QCOMPARE(ranksTold, told);
}

// Every cell text and colour of the tree, item by item, with the depth.
QStringList treeCells(const QTreeWidget *tree)
{
    QStringList cells;
    // A stack in place of recursion. Items are pushed last to first, so taking from the end visits
    // each parent before its children, and the children from top to bottom.
    QList<std::pair<const QTreeWidgetItem *, int>> work;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        work.append({tree->topLevelItem(i), 0});
    while (!work.isEmpty()) {
        const auto [item, depth] = work.takeLast();
        // A cell string starts with the depth, then has "|text/colour" for each column. The depth
        // keeps trees apart that have the same texts but different nesting.
        QString cell = QString::number(depth);
        for (int column = 0; column < tree->columnCount(); ++column)
            cell += QLatin1Char('|') + item->text(column) + QLatin1Char('/')
                + item->foreground(column).color().name();
        cells << cell;
        for (int i = item->childCount() - 1; i >= 0; --i)
            work.append({item->child(i), depth + 1});
    }
    return cells;
}

// Raw output is put under its entry in runs while the logbook is shown
// again: the tree must be the one the events made as they came, for runs
// broken by other events, new periods, channels and lines in pieces, and
// stops of one key on several ranks.
void TestLogbookView::refreshShowsWhatTheLogShowed_data()
{
    QTest::addColumn<uint>("seed");
    // The seed is also the row's name, so a failing sequence can be run again by that name.
    for (uint seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestLogbookView::refreshShowsWhatTheLogShowed()
{
    QFETCH(uint, seed);
    QRandomGenerator random(seed);
    // Between them these cover an open line, a closed one, a blank line, a break inside a piece,
    // several lines at once, nothing at all, and a blank line followed by an open one.
    const QStringList pieces{"a", "b\n", "\n", "c\nd", "e\nf\n", "", "g h\n\ni"};
    for (int i = 0; i < 300; ++i) {
        // Of 20 values, 12 give raw output, so long runs of it are common, and each of the other
        // four kinds gets 2 and breaks the runs now and then.
        const int what = random.bounded(20);
        if (what < 12) {
            // bounded(3) is 0 in one case of three, so about a third of the pieces go to the error
            // channel.
            output(random.bounded(3) ? QStringLiteral("output") : QStringLiteral("error"),
                   pieces.at(random.bounded(pieces.size())));
        } else if (what < 14) {
            LogOutput(QStringLiteral("0: "),
                      OutputLine{ranks("0"), QStringLiteral("output"), QStringLiteral("line\n")})
                .log();
        } else if (what < 16) {
            message(LogMessage::ProgressPlay, QStringLiteral("Play"));
        } else if (what < 18) {
            // Just two texts and four ranks, so that stops of one key often meet within a period
            // and merge.
            stop(QStringLiteral("Process stopped at breakpoint %1").arg(random.bounded(2)),
                 QString::number(random.bounded(4)));
        } else {
            message(LogMessage::Info, QStringLiteral("note %1").arg(i), QStringLiteral("more"));
        }
    }
    QCoreApplication::processEvents();
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    // Taken as plain strings, since the refresh rebuilds the items and pointers to them could not
    // be compared afterwards.
    const QStringList logged = treeCells(tree);
    mView->refresh();
    QCoreApplication::processEvents();
    QCOMPARE(treeCells(tree), logged);
    // Refreshed twice, still the same.
    mView->refresh();
    // The second replay starts from the state the first one left behind, so anything carried over
    // between replays, such as an open line or a held stop, would show here.
    QCoreApplication::processEvents();
    QCOMPARE(treeCells(tree), logged);
}

// Widgets need the application object that this macro sets up. The moc file is included because
// the Q_OBJECT class is defined in a source file. The tests below it are run as well, being
// declared as slots in the class.
QTEST_MAIN(TestLogbookView)
#include "tst_logbookview.moc"

// The log ends with a stop held for merging; shown again, the first stop
// of that key must not take its ranks.
void TestLogbookView::refreshHoldsNoStopOfTheLastPeriod()
{
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("0"));
    message(LogMessage::ProgressPlay, QStringLiteral("Play"));
    stop(QStringLiteral("Process stopped at breakpoint 1"), QStringLiteral("3"));
    QCoreApplication::processEvents();
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    const auto ranksShown = [tree] {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(1);
        return texts;
    };
    // The ranks of the first stop, of Play and of the last stop. If the held stop outlived the
    // start of the replay, rank 3 would turn up in the first cell.
    const QStringList shown{"0", "0", "3"};
    QCOMPARE(ranksShown(), shown);
    mView->refresh();
    QCoreApplication::processEvents();
    QCOMPARE(ranksShown(), shown);
}

// The log ends inside a line of raw output; shown again, its first raw
// output starts a row of its own, as it did.
void TestLogbookView::refreshOpensNoLineOfTheLastOutput()
{
    // A complete line comes first, so the raw "c" must open a row of its own. Having no newline,
    // that row is still open when the log ends, which is the state the refresh has to forget.
    LogOutput(QStringLiteral("0: "),
              OutputLine{ranks("0"), QStringLiteral("output"), QStringLiteral("line\n")})
        .log();
    output(QStringLiteral("output"), QStringLiteral("c"));
    QCoreApplication::processEvents();
    const QTreeWidget *tree = mView->getLogbookWidget()->tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    const QStringList rows{"line", "c"};
    QCOMPARE(childTexts(tree->topLevelItem(0), 3), rows);
    mView->refresh();
    QCoreApplication::processEvents();
    // One entry before and after: both events fall in the same period, and the refresh must not
    // put the raw output under a second Output entry.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(childTexts(tree->topLevelItem(0), 3), rows);
}
