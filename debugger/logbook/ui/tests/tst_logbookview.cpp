// The session's logbook view: registered with the offline support, it
// lists the events of the logbook as rows of its widget, gathers program
// output per period and jumps to a tracepoint's function or line.
#include "debugger/logbook/ui/logbookview.h"

#include "debugger/logbook/ui/logbookwidget.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/offlinesupport.h"

#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// Column 3 of the top-level entries.
QStringList entries(const LogbookView &view)
{
    QStringList texts;
    const QTreeWidget *tree = view.getLogbookWidget()->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(3);
    return texts;
}

void output(const QString &channel, const QString &text)
{
    LogRawOutput(ranks("0"), QStringLiteral("program"), channel, text.toUtf8(), text).log();
}

} // namespace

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

private:
    std::unique_ptr<QWidget> mDock;
    LogbookView *mView = nullptr;
};

void TestLogbookView::init()
{
    mDock = std::make_unique<QWidget>();
    mView = new LogbookView(MainLogbook, mDock.get(), nullptr);
    Singleton<OfflineSupport>::instance()->addLogNoReparent(mView);
}

void TestLogbookView::cleanup()
{
    // The view goes with its dock, and leaves the offline support then.
    mDock.reset();
    QVERIFY(Singleton<OfflineSupport>::instance()->logs().isEmpty());
}

void TestLogbookView::listsTheEventsItIsHanded()
{
    QCOMPARE(mView->role(), MainLogbook);
    QCOMPARE(mView->parent(), mDock.get());
    QCOMPARE(mView->getLogbookWidget()->parentWidget(), mDock.get());
    QCOMPARE(mView->getLogbookWidget()->tree()->columnCount(), 4);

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
    QSignalSpy lines(mView, &LogbookView::jumpToFileLine);
    QSignalSpy functions(mView, &LogbookView::jumpToFunction);
    LogAddTracepoint(QString(), QStringLiteral("hello.c"), 12, 3, QStringLiteral("Tracepoint 3"),
                     ranks("0"))
        .log();
    // Already known: no second entry.
    LogAddTracepoint(QString(), QStringLiteral("hello.c"), 12, 3, QStringLiteral("Tracepoint 3"),
                     ranks("0"))
        .log();
    LogEditTracepoint(QStringLiteral("main"), QStringLiteral("hello.c"), 12, 4,
                      QStringLiteral("Tracepoint 4 changed"), ranks("0"))
        .log();
    LogMessage::create(LogMessage::Info, QStringLiteral("plain"), CompactSet<int>()).log();
    QCOMPARE(entries(*mView), (QStringList{"Tracepoint 3", "Tracepoint 4 changed", "plain"}));

    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 3);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("hello.c"));
    QCOMPARE(lines.at(0).at(1).toInt(), 12);
    emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
    QCOMPARE(functions.size(), 1);
    QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("main"));
    // An entry without a tracepoint, or none at all: nothing.
    emit tree->itemDoubleClicked(tree->topLevelItem(2), 0);
    mView->onItemDoubleClicked(nullptr, 0);
    QCOMPARE(lines.size() + functions.size(), 2);
}

void TestLogbookView::clearEmptiesTheTree()
{
    LogMessage::create(LogMessage::Info, QStringLiteral("one"), CompactSet<int>()).log();
    output(QStringLiteral("output"), QStringLiteral("x\n"));
    mView->clear();
    QCOMPARE(entries(*mView), QStringList());
    // The period's output entry went with it.
    output(QStringLiteral("output"), QStringLiteral("y\n"));
    QCOMPARE(entries(*mView), (QStringList{"Output"}));

    // A view nobody registered sees nothing of the session.
    LogbookView pane(CompareLeft, nullptr, nullptr);
    LogMessage::create(LogMessage::Info, QStringLiteral("two"), CompactSet<int>()).log();
    QCOMPARE(entries(pane), QStringList());
    QVERIFY(!pane.getLogbookWidget()->parent());
}

QTEST_MAIN(TestLogbookView)
#include "tst_logbookview.moc"
