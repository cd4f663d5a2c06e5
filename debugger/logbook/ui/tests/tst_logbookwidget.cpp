// The logbook's widget: its bars and context menus by role, finding entries
// by their message, the annotation dialog, scrolling to the newest entry and
// the text dump.
#include "debugger/logbook/ui/logbookwidget.h"

#include "common/utils/singleton.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "testing/recordingofflinelog.h"
#include "tracepointtext.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Keeps the order of the menu, so comparing the list checks the places of the entries as well as
// their texts.
QStringList menuTexts(const LogbookWidget *widget)
{
    QStringList texts;
    const QList<QAction *> actions = widget->contextMenu()->actions();
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

// log() sends the message to the registered logs and not to a given view. It shows up in the
// widget because init() has registered mView.
void info(const QString &text, const QString &details = QString())
{
    LogMessage message = LogMessage::create(LogMessage::Info, text, CompactSet<int>());
    message.setDetails(details);
    message.log();
}

// Runs one line of a logbook script: "info text", "note text" (an
// annotation, with its icon), "details text/details", "stop text", "stack
// text" (the current stack of the last stop), "out text" (program output),
// "tp ranks/seq" (a tracepoint hit with a value), "expand text" (the first
// entry whose message holds it), "retext text/new" (that entry's message
// changed), "remove text", and "turn" (control back in the event loop,
// where the tree lays itself out). A "|" in a text is a line break.
void runLine(LogbookWidget *widget, const QString &line)
{
    // The first word is the verb, and the rest, with its further spaces, the text. A check that
    // fails in here returns from this function alone, so the caller asks after each line whether
    // the test has failed.
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    QString text = line.section(QLatin1Char(' '), 1);
    // Done before the split at "/", so both halves can have several lines: "retext beta/beta|now
    // of|three lines" finds "beta" and gives it three lines.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    const QString first = text.section(QLatin1Char('/'), 0, 0);
    const QString second = text.section(QLatin1Char('/'), 1);
    const CompactSet<int> rank0(0);
    if (verb == QLatin1String("info")) {
        info(text);
    } else if (verb == QLatin1String("note")) {
        // createAnnotation() hands its object to the caller; the unique_ptr deletes it after
        // log().
        const std::unique_ptr<LogMessage> note(LogMessage::createAnnotation(text));
        note->log();
    } else if (verb == QLatin1String("details")) {
        info(first, second);
    } else if (verb == QLatin1String("stop")) {
        LogStop stop(text, rank0);
        stop.setStopReason(LogStop::UserDefinedBreakpoint);
        stop.updateTargetText();
        stop.log();
    } else if (verb == QLatin1String("stack")) {
        LogData::create(LogData::CurrentStack, text + QLatin1Char('\n'), rank0).log();
    } else if (verb == QLatin1String("out")) {
        LogRawOutput(rank0, QStringLiteral("program"), QStringLiteral("output"),
                     (text + QLatin1Char('\n')).toUtf8(), text + QLatin1Char('\n'))
            .log();
    } else if (verb == QLatin1String("tp")) {
        // The arguments are given in reverse: %1 is the sequence and %2 the ranks. "tp 0/2" thus
        // becomes "1/2/0 i=0..2", so each hit has a value of its own.
        LogTracepoints(tracepointtext::answer({QStringLiteral("1/%1/%2 i=%2..%1").arg(second, first)}))
            .log();
    } else if (verb == QLatin1String("expand")) {
        QVERIFY(widget->expandItem(text));
    } else if (verb == QLatin1String("retext")) {
        // Without Qt::MatchRecursive, findItems looks at the top-level rows alone. Of several that
        // contain the text, the first is changed.
        const QList<QTreeWidgetItem *> found = widget->tree()->findItems(first, Qt::MatchContains, 3);
        QVERIFY(!found.isEmpty());
        found.first()->setText(3, second);
    } else if (verb == QLatin1String("remove")) {
        QVERIFY(widget->removeItem(text));
    } else if (verb == QLatin1String("turn")) {
        // Lets the tree do the layout it has put off. Lines without a "turn" between them reach
        // the tree within a single layout.
        QCoreApplication::processEvents();
    } else {
        // A misspelt verb fails the test instead of quietly making the script shorter.
        QFAIL(qPrintable(QStringLiteral("unknown line: ") + line));
    }
}

// What the tree shows: every row it lays out with its place, the scroll
// bars and the columns.
QStringList geometry(QTreeWidget *tree)
{
    QStringList rows;
    // The iterator also visits rows under collapsed parents, which have no place on screen; the
    // two checks below leave those and the hidden ones out.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->isHidden())
            continue;
        // All ancestors count: a row under an expanded parent is still not shown if that parent's
        // own parent is collapsed.
        bool shown = true;
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            shown = shown && parent->isExpanded();
        if (!shown)
            continue;
        // The rectangle is relative to the viewport, so a different scroll position moves y for
        // each row, even where all heights agree.
        const QRect rect = tree->visualItemRect(item);
        rows << QStringLiteral("%1 %2,%3 %4x%5")
                    .arg(item->text(3).left(20))
                    .arg(rect.x())
                    .arg(rect.y())
                    .arg(rect.width())
                    .arg(rect.height());
    }
    // The maximum follows from the total height and width of the content, so a wrong measure of a
    // row far outside the view shows here too.
    rows << QStringLiteral("vertical %1/%2 horizontal %3/%4")
                .arg(tree->verticalScrollBar()->value())
                .arg(tree->verticalScrollBar()->maximum())
                .arg(tree->horizontalScrollBar()->value())
                .arg(tree->horizontalScrollBar()->maximum());
    // Column widths can follow from the measured cells, so they are part of what has to agree.
    QStringList columns;
    for (int column = 0; column < tree->columnCount(); ++column)
        columns << QString::number(tree->header()->sectionSize(column));
    rows << columns.join(QLatin1Char(' '));
    return rows;
}

} // namespace

class TestLogbookWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void barsAndMenusFollowTheRole();
    void findsEntriesByTheirMessage();
    void annotationsGoIntoThisLogbookOnly_data();
    void annotationsGoIntoThisLogbookOnly();
    void theSessionsLogbookScrollsToTheNewest();
    void dumpsEveryItem();
    void changedEntriesAreMeasuredAgain();
    void rowsAreLaidOutAsTheyAreNow();
    void aGrowingLogbookShowsWhatMeasuringEveryRowShows_data();
    void aGrowingLogbookShowsWhatMeasuringEveryRowShows();

private:
    LogbookWidget *widget() const { return mView->getLogbookWidget(); }

    std::unique_ptr<QWidget> mDock;
    LogbookView *mView = nullptr;
    // Stands for the other logs of a session: it records the calls it gets, which shows whether
    // something was logged for all or for this logbook alone.
    RecordingOfflineLog *mOther = nullptr;
};

// Both logs are registered, so a message's own log() reaches the view and the recorder alike.
// Messages given to mView->log() go to the view alone.
void TestLogbookWidget::init()
{
    mDock = std::make_unique<QWidget>();
    mView = new LogbookView(MainLogbook, mDock.get(), nullptr);
    mOther = new RecordingOfflineLog(OfflineLog::Ignore, OfflineLog::Ignore, mDock.get());
    Singleton<OfflineSupport>::instance()->addLogNoReparent(mView);
    Singleton<OfflineSupport>::instance()->addLogNoReparent(mOther);
}

// The registry is a singleton that holds plain pointers, so both logs leave it before the dock, on
// which they were made, is destroyed.
void TestLogbookWidget::cleanup()
{
    Singleton<OfflineSupport>::instance()->removeNoReparentedLog(mView);
    Singleton<OfflineSupport>::instance()->removeNoReparentedLog(mOther);
    mDock.reset();
}

void TestLogbookWidget::barsAndMenusFollowTheRole()
{
    // The main logbook can be exported, compared and annotated; a pane of the comparison, further
    // down, can only open a file.
    QCOMPARE(menuTexts(widget()), (QStringList{"Export Logbook", "Compare with saved logbook...",
                                               "Add annotation"}));
    const QToolBar *bar = widget()->findChild<QToolBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QCOMPARE(bar->actions().size(), 3);
    QCOMPARE(bar->actions().at(1)->toolTip(),
             QStringLiteral("Compare logbook with another logbook file"));
    // The line with the file's name belongs to the comparison panes; the session's own logbook has
    // none.
    QVERIFY(!widget()->findChild<QLineEdit *>());
    const QStringList headers{"Time", "", "", "Message"};
    QTreeWidgetItem *header = widget()->tree()->headerItem();
    QCOMPARE(header->text(0), headers.at(0));
    QCOMPARE(header->text(3), headers.at(3));
    QVERIFY(!header->text(1).isEmpty());

    LogbookView pane(CompareRight, nullptr, nullptr);
    LogbookWidget *paneWidget = pane.getLogbookWidget();
    QCOMPARE(menuTexts(paneWidget), QStringList{"Open Logbook"});
    const auto *name = paneWidget->findChild<QLineEdit *>();
    QVERIFY(name);
    // The line shows which file is open and is no place to type one: setFilename() changes it.
    QVERIFY(name->isReadOnly());
    paneWidget->setFilename(QStringLiteral("/tmp/a.html"));
    QCOMPARE(name->text(), QStringLiteral("/tmp/a.html"));
    QCOMPARE(paneWidget->findChild<QToolBar *>()->actions().last()->toolTip(),
             QStringLiteral("Open logbook file"));
}

void TestLogbookWidget::findsEntriesByTheirMessage()
{
    // The five entries have the rows 0 to 4. Rows 2 and 4 both hold "stopped at breakpoint" and
    // differ in case, which the searches below make use of.
    info(QStringLiteral("first"));
    info(QStringLiteral("second"), QStringLiteral("why"));
    info(QStringLiteral("Process Stopped At Breakpoint"));
    info(QStringLiteral("fourth"));
    info(QStringLiteral("Process stopped at breakpoint again"));
    QVERIFY(!widget()->removeItem(QStringLiteral("nowhere")));
    QVERIFY(!widget()->expandItem(QStringLiteral("nowhere")));
    QVERIFY(widget()->expandItem(QStringLiteral("stopped at")));
    QTreeWidget *tree = widget()->tree();
    // "stopped at" finds "Stopped At" in row 2, so case does not matter, and the search ends at
    // the first match: row 4 stays closed.
    QVERIFY(tree->topLevelItem(2)->isExpanded());
    QVERIFY(!tree->topLevelItem(4)->isExpanded());

    // The entry is found whatever the case, "SECOND" for "second", but the row below it needs its
    // exact text: "details" does not find "Details".
    QVERIFY(widget()->expandSecondLevelItem(QStringLiteral("SECOND"), QStringLiteral("Details")));
    QVERIFY(tree->topLevelItem(1)->child(0)->isExpanded());
    // Opening the second level leaves the entry itself as it was, so the opened row is not visible
    // yet.
    QVERIFY(!tree->topLevelItem(1)->isExpanded());
    QVERIFY(!widget()->expandSecondLevelItem(QStringLiteral("second"), QStringLiteral("details")));

    // Takes out the first match alone. Row 2 goes, "fourth" moves up into its place, and the other
    // breakpoint entry becomes row 3.
    QVERIFY(widget()->removeItem(QStringLiteral("breakpoint")));
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(2)->text(3), QStringLiteral("fourth"));
    QCOMPARE(tree->topLevelItem(3)->text(3),
             QStringLiteral("Process stopped at breakpoint again"));
}

void TestLogbookWidget::annotationsGoIntoThisLogbookOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("logged");
    QTest::newRow("confirmed") << "look here" << true << true;
    // Confirming an empty text counts as no annotation, the same as cancelling.
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("cancelled") << "look here" << false << false;
}

void TestLogbookWidget::annotationsGoIntoThisLogbookOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, accept);
    QFETCH(bool, logged);
    QString title;
    // Set up before addAnnotation(), which blocks in the dialog. Capturing by reference is fine,
    // since the dialog is answered before that call returns.
    answerNextModal<QInputDialog>(this, [&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        dialog->setTextValue(text);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    widget()->addAnnotation();
    QCOMPARE(title, QStringLiteral("Logbook Annotation"));
    QCOMPARE(widget()->tree()->topLevelItemCount(), logged ? 1 : 0);
    QCOMPARE(mView->getLogbookModel()->events().size(), logged ? 1 : 0);
    if (logged)
        QCOMPARE(widget()->tree()->topLevelItem(0)->text(3), text);
    // An annotation is a note in this one logbook: the recorder is registered as well and still
    // gets nothing.
    QVERIFY(mOther->calls.isEmpty());
}

void TestLogbookWidget::theSessionsLogbookScrollsToTheNewest()
{
    // The pane gets the same size and the same messages as the session's logbook, so the role is
    // what makes the difference in scrolling.
    LogbookView pane(CompareLeft, nullptr, nullptr);
    pane.getLogbookWidget()->resize(300, 120);
    pane.getLogbookWidget()->show();
    widget()->resize(300, 120);
    mDock->show();
    // 60 rows are far more than fit into a height of 120, so both trees need a scroll bar.
    for (int i = 0; i < 60; ++i) {
        const std::unique_ptr<LogMessage> message(LogMessage::createAnnotation(QString::number(i)));
        mView->log(message.get());
        pane.log(message.get());
    }
    QScrollBar *bar = widget()->tree()->verticalScrollBar();
    QScrollBar *paneBar = pane.getLogbookWidget()->tree()->verticalScrollBar();
    // Layout and scrolling happen in the event loop, so these two checks keep trying while events
    // are handled.
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Makes the next check mean something: the pane could have scrolled and stayed at the top all
    // the same.
    QVERIFY(paneBar->maximum() > 0);
    QCOMPARE(paneBar->value(), 0);
}

void TestLogbookWidget::dumpsEveryItem()
{
    info(QStringLiteral("one"));
    // The time differs from run to run, so it is taken from the tree and not written into the
    // expected text.
    const QString time = widget()->tree()->topLevelItem(0)->text(0);
    // Each column is followed by a space, so the empty third one leaves two between "n/a" and the
    // message. The line break ends the row, and an empty line ends the entry.
    QCOMPARE(widget()->dump(), time + QStringLiteral(" n/a  one \n\n"));
    widget()->clear();
    info(QStringLiteral("two"), QStringLiteral("why"));
    const QString second = widget()->tree()->topLevelItem(0)->text(0);
    // The rows below an entry give just their text, each on its own line, whether they are
    // expanded or not: nothing has opened them here.
    QCOMPARE(widget()->dump(), second + QStringLiteral(" n/a  two \nDetails \nwhy \n\n"));
    QCOMPARE(mView->toString(), widget()->dump());
}

void TestLogbookWidget::changedEntriesAreMeasuredAgain()
{
    widget()->resize(600, 200);
    mDock->show();
    QTreeWidget *tree = widget()->tree();
    for (int i = 0; i < 3; ++i) {
        const std::unique_ptr<LogMessage> message(LogMessage::createAnnotation(QString::number(i)));
        mView->log(message.get());
    }
    QTRY_VERIFY(tree->topLevelItemCount() >= 3);
    QTreeWidgetItem *item = tree->topLevelItem(tree->topLevelItemCount() - 1);
    // Plain text from here on; changing the kind is a change too.
    item->setData(3, Qt::UserRole, 0);
    // The delegate is asked directly, through the model's index for the message column, so the
    // test sees the measure itself and not a layout made from it.
    const QModelIndex index = tree->model()->index(tree->indexOfTopLevelItem(item), 3);
    // The same option serves all the measures up to the font change, so a different size can only
    // come from the item.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    QAbstractItemDelegate *delegate = tree->itemDelegate();
    const QSize before = delegate->sizeHint(option, index);
    // Asking again about an unchanged cell gives the same size, be it measured anew or remembered.
    QCOMPARE(delegate->sizeHint(option, index), before);

    // Longer text, and text of more lines, give a wider and a taller cell.
    item->setText(3, QStringLiteral("a much longer annotation than the one before"));
    const QSize wider = delegate->sizeHint(option, index);
    QVERIFY(wider.width() > before.width());
    item->setText(3, QStringLiteral("first line\nsecond line\nthird line"));
    QVERIFY(delegate->sizeHint(option, index).height() > before.height());

    // So is every cell in a new font.
    const QSize tall = delegate->sizeHint(option, index);
    QFont big = tree->font();
    // A font set in pixels has a point size of -1, so the size is tripled in whichever unit it was
    // given.
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() * 3);
    else
        big.setPixelSize(big.pixelSize() * 3);
    tree->setFont(big);
    // The option copied the tree's font when it was filled, so it has to be given the new one as
    // well.
    option.font = big;
    QVERIFY(delegate->sizeHint(option, index).height() > tall.height());

    // An item removed and another made in its place is measured afresh.
    delete tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    // The new item may get the very address of the one just deleted. A measure remembered by
    // address would then give the old, larger size.
    auto *fresh
        = new QTreeWidgetItem(QStringList {QString(), QString(), QString(), QStringLiteral("x")});
    tree->addTopLevelItem(fresh);
    const QSize small = delegate->sizeHint(
        option, tree->model()->index(tree->indexOfTopLevelItem(fresh), 3));
    // "x" is far narrower than the long annotation, so a width left over from the old item would
    // show.
    QVERIFY(small.width() < wider.width());
}

// Each layout measures the rows with the tree's options of that moment: a
// parent's new text makes only its own row taller, and a new font every row.
void TestLogbookWidget::rowsAreLaidOutAsTheyAreNow()
{
    widget()->resize(600, 400);
    mDock->show();
    QTreeWidget *tree = widget()->tree();
    auto *parent = new QTreeWidgetItem(QStringList {QString(), QString(), QString(), QStringLiteral("parent")});
    auto *child = new QTreeWidgetItem(QStringList {QString(), QString(), QString(), QStringLiteral("child")});
    parent->addChild(child);
    tree->addTopLevelItem(parent);
    // The child has a rectangle on screen only while its parent is open.
    parent->setExpanded(true);
    // Forces the layout at once, so the height read next belongs to the current texts and font
    // without a turn of the event loop.
    const auto height = [tree](QTreeWidgetItem *item) {
        tree->doItemsLayout();
        return tree->visualItemRect(item).height();
    };
    const int parentBefore = height(parent);
    const int childBefore = height(child);
    QVERIFY(parentBefore > 0);
    // Both have one line in the same font; this common height is the measure for the checks that
    // follow.
    QCOMPARE(childBefore, parentBefore);

    parent->setText(3, QStringLiteral("first line\nsecond line\nthird line"));
    QVERIFY(height(parent) > 2 * parentBefore);
    // The child is laid out in the same pass as its parent, now three lines tall, and must not
    // take over anything of that height.
    QCOMPARE(height(child), childBefore);
    child->setText(3, QStringLiteral("one\ntwo"));
    QVERIFY(height(child) > childBefore);

    const int childTwoLines = height(child);
    QFont big = tree->font();
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() * 3);
    else
        big.setPixelSize(big.pixelSize() * 3);
    tree->setFont(big);
    // Three times the font makes two lines about three times as tall; asking for more than twice
    // leaves room for margins that do not grow.
    QVERIFY(height(child) > 2 * childTwoLines);
}

// The tree lays itself out after each turn that brought entries, with the
// heights of the rows it measured before and only the new or changed rows
// measured: it shows what a tree that measures every row anew shows (the
// font change makes it forget every measure), row by row, on screen too.
void TestLogbookWidget::aGrowingLogbookShowsWhatMeasuringEveryRowShows_data()
{
    QTest::addColumn<QStringList>("script");

    QStringList messages;
    // Each round adds four entries, and a turn follows every third round, after i = 2, 5, 8 and
    // 11. Each layout thus meets twelve new rows below those measured before.
    for (int i = 0; i < 12; ++i) {
        messages << QStringLiteral("info message %1").arg(i) << QStringLiteral("note annotation %1").arg(i)
                 << QStringLiteral("info first line %1|second line|third").arg(i)
                 << QStringLiteral("details with details %1/why|and how").arg(i);
        if (i % 3 == 2)
            messages << QStringLiteral("turn");
    }
    QTest::newRow("messages of one and of several lines, with and without icons")
        << (messages << QStringLiteral("expand with details 4") << QStringLiteral("turn")
                     << QStringLiteral("info after the expansion") << QStringLiteral("turn"));
    // The message column grows with its texts: some of them about as wide
    // as the tree, some wider, wrapped where a width is given.
    QStringList wide;
    // From 4 to 40 words in steps of 3, with a layout after each width. The info texts can break
    // at their spaces, while the notes are joined without any and cannot.
    for (int words = 4; words <= 40; words += 3) {
        QStringList text;
        for (int i = 0; i < words; ++i)
            text << QStringLiteral("word%1").arg(i);
        wide << QStringLiteral("info ") + text.join(QLatin1Char(' '))
             << QStringLiteral("note ") + text.join(QString()) << QStringLiteral("turn");
    }
    QTest::newRow("messages about as wide as the tree and wider") << wide;
    // The same stop comes twice, the second time after other entries and with a deeper stack,
    // while the first one stands open. Rows that were already measured can therefore change later.
    QTest::newRow("stops merging, with their stacks shown")
        << QStringList {QStringLiteral("stop stopped at a.c:1"), QStringLiteral("stack main|solve|a.c:1"),
                        QStringLiteral("turn"), QStringLiteral("expand stopped at a.c:1"),
                        QStringLiteral("info between"), QStringLiteral("turn"),
                        QStringLiteral("stop stopped at a.c:1"), QStringLiteral("stack main|solve|step|a.c:1"),
                        QStringLiteral("stop stopped at b.c:9"), QStringLiteral("turn"),
                        QStringLiteral("stack main"), QStringLiteral("info after"), QStringLiteral("turn")};
    // The entry is opened after its first line, so the later output adds rows, or lines, in plain
    // view.
    QStringList output {QStringLiteral("out first"), QStringLiteral("turn"), QStringLiteral("expand Output")};
    for (int i = 0; i < 30; ++i) {
        output << QStringLiteral("out line %1").arg(i);
        if (i % 7 == 0)
            output << QStringLiteral("note output %1").arg(i) << QStringLiteral("turn");
    }
    QTest::newRow("output under its expanded entry") << (output << QStringLiteral("turn"));
    // Hits of two ranks arrive in several turns, with a message between them, while their entry is
    // open.
    QTest::newRow("tracepoint hits beside messages")
        << QStringList {QStringLiteral("tp 0/1"), QStringLiteral("turn"), QStringLiteral("expand Tracepoints"),
                        QStringLiteral("tp 1/1"), QStringLiteral("tp 0/2"), QStringLiteral("info between"),
                        QStringLiteral("turn"), QStringLiteral("tp 1/2"), QStringLiteral("tp 0/3"),
                        QStringLiteral("note after"), QStringLiteral("turn")};
    // beta grows to three lines and later shrinks back to one, gamma gets shorter and delta goes.
    // A height kept from before any of these would move the rows below.
    QTest::newRow("entries changed and removed between turns")
        << QStringList {QStringLiteral("info alpha"), QStringLiteral("info beta"), QStringLiteral("note gamma"),
                        QStringLiteral("info delta"), QStringLiteral("turn"),
                        QStringLiteral("retext beta/beta|now of|three lines"), QStringLiteral("info epsilon"),
                        QStringLiteral("turn"), QStringLiteral("retext gamma/short"),
                        QStringLiteral("remove delta"), QStringLiteral("info zeta"), QStringLiteral("turn"),
                        QStringLiteral("retext beta/beta on one line"), QStringLiteral("turn")};
}

void TestLogbookWidget::aGrowingLogbookShowsWhatMeasuringEveryRowShows()
{
    QFETCH(QStringList, script);
    widget()->resize(500, 260);
    mDock->resize(500, 260);
    mDock->show();
    // A window that is not on screen yet may put off its layout, and the comparison would start
    // from a tree never laid out.
    QVERIFY(QTest::qWaitForWindowExposed(mDock.get()));
    for (const QString &line : qAsConst(script)) {
        runLine(widget(), line);
        // A failed check inside runLine() does not end this function, so it stops here instead of
        // running the rest of the script on a wrong tree.
        if (QTest::currentTestFailed())
            return;
    }
    QCoreApplication::processEvents();
    QTreeWidget *tree = widget()->tree();
    // Taken before the font event, while the tree still stands on the measures it gathered turn by
    // turn.
    const QStringList shown = geometry(tree);
    const QImage picture = tree->grab().toImage();

    // The event is sent without any new font, so the measures are forgotten but must come out the
    // same again. Any difference below comes from a stale one.
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(tree, &fontChange);
    QCoreApplication::processEvents();
    QCOMPARE(shown, geometry(tree));
    // The picture also covers what the rectangles do not, such as how text is wrapped and where
    // icons are drawn.
    QCOMPARE(picture, tree->grab().toImage());
}

QTEST_MAIN(TestLogbookWidget)
#include "tst_logbookwidget.moc"
