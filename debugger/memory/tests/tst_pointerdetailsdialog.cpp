/*
 * Drives a PointerDetailsDialog against a scripted session and checks what it shows, copies and
 * emits. Most tests go through ask(), which scripts the back end's answer, sends the dialog's
 * request and waits until the dialog reports the data; the labels, lists and signals are then
 * inspected. A few tests bypass that path by calling setData() or responseReceived() directly.
 * init() builds the session and redirects source jumps into mJumps, so both must be in place
 * before a dialog is used, and cleanup() undoes them.
 */
#include "debugger/memory/pointerdetailsdialog.h"

#include "common/widgets/humanbytes.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

// The details of one pointer asked of a rank's back end and shown: the
// sentence of its location kind, its size, its two stacks, the jumps to
// source, the copies and the comparison links.
class TestPointerDetailsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void message_data();
    void message();
    void size_data();
    void size();
    void bothStacksShownAndJumped();
    void framesInView_data();
    void framesInView();
    void allocationStackOnly();
    void copiesAStack();
    void linksHandOnThePointer_data();
    void linksHandOnThePointer();
    void adviceLinkIsClicked_data();
    void adviceLinkIsClicked();
    void programTextStaysPlain_data();
    void programTextStaysPlain();
    void otherAnswersAreIgnored();
    void noProcessSendsNothing();

private:
    // Asks a rank (1 unless given) of the session and waits for the answer.
    bool ask(PointerDetailsDialog &dialog, int location, quint64 size,
             const QString &allocated = QString(), const QString &deallocated = QString(),
             const QString &memkind = QString(), int rank = 1);
    QString labelText(const PointerDetailsDialog &dialog, const char *name) const;

    // Must exist before a dialog asks for anything, since ask() scripts its back end. A test that
    // needs another job size replaces it.
    std::unique_ptr<SessionFixture> mFixture;
    // Jumps requested since init(), in order, each written as "file:line".
    QStringList mJumps;
    // Stands for the main window while it exists.
    std::unique_ptr<QObject> mMainWindow;
};

// QtTest runs this before each test function and again for each data row, so no jumps or scripted
// answers carry over from one row to the next.
void TestPointerDetailsDialog::init()
{
    // Four processes give ranks 0 to 3: the default rank 1 of ask() exists, and rank 17 in
    // noProcessSendsNothing() does not.
    mFixture = std::make_unique<SessionFixture>(4);
    mJumps.clear();
    mMainWindow = std::make_unique<QObject>();
    MemoryWindowLink::instance()->setMainWindow(mMainWindow.get());
    MemoryWindowLink::instance()->jumpTo = [this](const QString &file, int line) {
        mJumps << QStringLiteral("%1:%2").arg(file).arg(line);
    };
}

void TestPointerDetailsDialog::cleanup()
{
    // The link is a shared instance that outlives a single test, so the callback, which captures
    // this, is taken out before the objects of the test go away.
    MemoryWindowLink::instance()->jumpTo = nullptr;
    mMainWindow.reset();
    mFixture.reset();
}

// Returns false if no dataReceived arrives within five seconds, so callers wrap it in QVERIFY. The
// wait runs the event loop, which is what lets the scripted answer reach the dialog.
bool TestPointerDetailsDialog::ask(PointerDetailsDialog &dialog, int location, quint64 size,
                                   const QString &allocated, const QString &deallocated,
                                   const QString &memkind, int rank)
{
    // The lambda captures by value because the back end keeps it after ask() may have returned. It
    // copies the uid, ranks and pointer of the actual request into the answer, so the reply
    // belongs to the question that was sent. The address is 0xbeef in each answer.
    mFixture->backend.setAnswer(
            QStringLiteral("get pointer details"),
            [=](const ScriptedBackend::Sent &sent) {
                return QStringList{ScriptedBackend::pointerDetailsText(
                        sent.uid, sent.nodes, sent.parameters.value("pointer").toString(),
                        location, size, allocated, deallocated, 0xbeef, memkind)};
            });
    // The spy is created before the request so that it is already connected when the answer comes
    // in.
    QSignalSpy received(&dialog, &PointerDetailsDialog::dataReceived);
    dialog.getPointerDetails(QStringLiteral("p"), rank);
    return received.wait(5000);
}

// A missing label yields a marker text instead of a null dereference, so the calling comparison
// fails with a readable message.
QString TestPointerDetailsDialog::labelText(const PointerDetailsDialog &dialog,
                                            const char *name) const
{
    const auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

void TestPointerDetailsDialog::message_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("memkind");
    QTest::addColumn<QString>("message");
    QTest::newRow("null") << 1 << "" << "The expression is a null pointer.";
    QTest::newRow("heap") << 3 << "" << "The expression points to a valid heap allocation.";
    QTest::newRow("freed") << 6 << ""
                           << "The expression points to an allocation that has already been "
                              "freed.";
    // The memory's name enters the sentence for location 17; the rows of other locations pass an
    // empty name.
    QTest::newRow("memkind") << 17 << "HBW"
                             << "The expression points to a valid location in HBW.";
    // The back end's name of the memory is shown as written, never read as
    // markup.
    QTest::newRow("memkind with markup") << 17 << "<b>H&amp;W"
                                         << "The expression points to a valid location in "
                                            "<b>H&amp;W.";
    // Locations 16 and 0 give the same sentence. message() therefore compares location() as well,
    // which tells the two apart.
    QTest::newRow("not in scope") << 16 << ""
                                  << "The expression points to invalid memory or memory that was "
                                     "not allocated on the heap.";
    QTest::newRow("invalid") << 0 << ""
                             << "The expression points to invalid memory or memory that was not "
                                "allocated on the heap.";
    QTest::newRow("pmem") << 18 << "" << "The expression points to a valid PMDK allocation.";
}

void TestPointerDetailsDialog::message()
{
    QFETCH(int, location);
    QFETCH(QString, memkind);
    PointerDetailsDialog dialog(nullptr);
    // Until an answer arrives the label holds a placeholder. Checking it first shows that the
    // later text really came from the answer.
    QCOMPARE(labelText(dialog, "mTypeLabel"), QStringLiteral("waiting for data..."));
    QVERIFY(ask(dialog, location, 0, QString(), QString(), memkind));
    QTEST(labelText(dialog, "mTypeLabel"), "message");
    QCOMPARE(int(dialog.findChild<QLabel *>(QStringLiteral("mTypeLabel"))->textFormat()),
             int(Qt::PlainText));
    QCOMPARE(int(dialog.location()), location);
    QCOMPARE(dialog.getMemkindName(), memkind);
    // The expression as asked, followed by the address from the answer in parentheses.
    QCOMPARE(labelText(dialog, "mPointerLabel"), QStringLiteral("p (0xbeef)"));
    const QList<ScriptedBackend::Sent> sent =
            mFixture->backend.sentNamed(QStringLiteral("get pointer details"));
    // One request for one call, addressed to the asked rank alone.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("1"));
}

void TestPointerDetailsDialog::size_data()
{
    QTest::addColumn<quint64>("size");
    QTest::addColumn<QString>("bytes");
    // 1023 and 1024 sit on either side of the limit from which a readable size is added. The
    // expected text calls humanBytes() itself, so this test does not depend on how that function
    // words the size.
    QTest::newRow("1023") << quint64(1023) << "bytes";
    QTest::newRow("1024") << quint64(1024) << QString("bytes (" + humanBytes(1024) + ")");
}

void TestPointerDetailsDialog::size()
{
    QFETCH(quint64, size);
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    QVERIFY(ask(dialog, 3, size));
    QTEST(labelText(dialog, "mBytesLabel"), "bytes");
    // The number is written in the system locale, so its digit grouping can differ between
    // machines; the expectation is built the same way.
    QCOMPARE(dialog.getSizeLabelText(), QLocale::system().toString(size));
    QVERIFY(dialog.findChild<QLabel *>("mBytesLabel")->isVisible());
    // No stacks: the height stays fixed to the contents.
    QVERIFY(dialog.isFixedSizeConstraint());
}

void TestPointerDetailsDialog::bothStacksShownAndJumped()
{
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    QVERIFY(ask(dialog, 6, 64, QStringLiteral("main@a.c:3;make@a.c:20;malloc"),
                QStringLiteral("main@a.c:4;drop@b.c:9;free")));
    auto *allocated = dialog.findChild<QListWidget *>("mAllocatedStackListWidget");
    auto *deallocated = dialog.findChild<QListWidget *>("mDeallocatedStackListWidget");
    QCOMPARE(allocated->count(), 3);
    QCOMPARE(deallocated->count(), 3);
    QVERIFY(allocated->item(0)->text().startsWith(QLatin1String("#0 ")));
    QVERIFY(!dialog.isDeallocatedStackHidden());
    // With stacks to show, the fixed height is given up for a minimum, so the user can enlarge the
    // lists.
    QVERIFY(!dialog.isFixedSizeConstraint());
    QCOMPARE(dialog.minimumHeight(), 300);
    QVERIFY(dialog.findChild<QLabel *>("clickAdvice")->isVisible());
    // Frames innermost first: frame 1 of each stack is in the program.
    dialog.jumpToFrame(1, PointerDetailsDialog::AllocatedStack);
    dialog.jumpToFrame(1, PointerDetailsDialog::DeallocatedStack);
    // Out of range, or a frame without a file: nothing.
    dialog.jumpToFrame(7, PointerDetailsDialog::DeallocatedStack);
    dialog.jumpToFrame(0, PointerDetailsDialog::AllocatedStack);
    // Exactly two entries, in call order: this also proves that row 7 and the malloc frame, which
    // has no file, added nothing.
    QCOMPARE(mJumps, (QStringList{"a.c:20", "b.c:9"}));
    QVERIFY(dialog.canJumpToFrame(1));
    QVERIFY(!dialog.canJumpToFrame(0));
    // Three frames occupy rows 0 to 2, so 3 is the first row past the end.
    QVERIFY(!dialog.canJumpToFrame(3));
}

void TestPointerDetailsDialog::framesInView_data()
{
    // The lists are filled either when they already have their size on screen or before they have
    // been laid out. Scrolling depends on that size, so both orders are tried.
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("answer while shown") << true;
    QTest::newRow("answer before shown") << false;
}

void TestPointerDetailsDialog::framesInView()
{
    QFETCH(bool, shownFirst);
    PointerDetailsDialog dialog(nullptr);
    if (shownFirst)
        dialog.show();
    QVERIFY(ask(dialog, 6, 64, QStringLiteral("main@a.c:3;make@a.c:20;malloc"),
                QStringLiteral("main@a.c:4;drop@b.c:9;free")));
    if (!shownFirst)
        dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Scrolled to the last frame, yet frame #0 shows once all three fit.
    for (const char *name : {"mAllocatedStackListWidget", "mDeallocatedStackListWidget"}) {
        auto *list = dialog.findChild<QListWidget *>(QLatin1String(name));
        QCOMPARE(list->count(), 3);
        // A precondition for the loop below: if the viewport were lower than three rows, no scroll
        // position could show them together.
        QVERIFY(list->viewport()->height() >= 3 * list->visualItemRect(list->item(0)).height());
        // Retried, because layout and scrolling may settle only after further events have been
        // processed.
        for (int row = 0; row < 3; ++row)
            QTRY_VERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(row))));
    }
}

void TestPointerDetailsDialog::allocationStackOnly()
{
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    QVERIFY(ask(dialog, 3, 16, QStringLiteral("main@a.c:3;malloc")));
    QVERIFY(dialog.isDeallocatedStackHidden());
    // A jump into the hidden stack, which has no rows, must be harmless.
    dialog.jumpToFrame(5, PointerDetailsDialog::DeallocatedStack);
    QVERIFY(mJumps.isEmpty());
}

void TestPointerDetailsDialog::copiesAStack()
{
    PointerDetailsDialog dialog(nullptr);
    QVERIFY(ask(dialog, 3, 16, QStringLiteral("main@a.c:3;make@a.c:20;malloc")));
    auto *allocated = dialog.findChild<QListWidget *>("mAllocatedStackListWidget");
    dialog.copyStackToClipboard(allocated);
    const QString text = QApplication::clipboard()->text();
    // Each of the three frames ends in a newline, the last one included, hence three newlines and
    // not two.
    QCOMPARE(text.count(QLatin1Char('\n')), 3);
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    QVERIFY(text.startsWith(allocated->item(0)->text() + QLatin1Char('\n')));
    // Copying the empty stack replaces the clipboard's content. The allocation stack was there
    // just before, so an ignored call would leave its text and fail the comparison.
    dialog.copyDeallocatedStackToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void TestPointerDetailsDialog::linksHandOnThePointer_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("threads");
    // The two numbers are how often the process and the thread comparison signals are expected.
    // The unknown link "#x" must trigger neither.
    QTest::newRow("#cpc") << "#cpc" << 1 << 0;
    QTest::newRow("#ctc") << "#ctc" << 0 << 1;
    QTest::newRow("other") << "#x" << 0 << 0;
}

void TestPointerDetailsDialog::linksHandOnThePointer()
{
    QFETCH(QString, link);
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    QVERIFY(ask(dialog, 3, 8));
    // A job of four processes offers the comparison across processes.
    auto *processesAdvice = dialog.findChild<QLabel *>("mCompareProcessesAdvice");
    QVERIFY(processesAdvice->isVisible());
    QVERIFY(!dialog.findChild<QLabel *>("mCompareThreadsAdvice")->isVisible());
    QSignalSpy cpc(&dialog, &PointerDetailsDialog::sendExpressionToCPC);
    QSignalSpy ctc(&dialog, &PointerDetailsDialog::sendExpressionToCTC);
    // The label's signal is emitted by hand, which tests the handling of the link name alone and
    // allows names the label does not offer. adviceLinkIsClicked() covers the real mouse path.
    emit processesAdvice->linkActivated(link);
    QTEST(int(cpc.size()), "processes");
    QTEST(int(ctc.size()), "threads");
    for (const QSignalSpy *spy : {&cpc, &ctc}) {
        // The first argument of the first emission is the expression, handed on as it was asked
        // for, without the address.
        if (!spy->isEmpty())
            QCOMPARE(spy->first().first().toString(), QStringLiteral("p"));
    }
}

void TestPointerDetailsDialog::adviceLinkIsClicked_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<bool>("acrossProcesses");
    QTest::newRow("job of four") << 4 << "mCompareProcessesAdvice" << "compare across processes"
                                 << true;
    QTest::newRow("one process") << 1 << "mCompareThreadsAdvice" << "compare across threads"
                                 << false;
}

void TestPointerDetailsDialog::adviceLinkIsClicked()
{
    QFETCH(int, processes);
    QFETCH(QString, advice);
    QFETCH(QString, linkText);
    QFETCH(bool, acrossProcesses);
    // The old session is destroyed first. Assigning directly would construct the new fixture while
    // the old one was still alive.
    mFixture.reset();
    mFixture = std::make_unique<SessionFixture>(processes);
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Rank 0 is in every job.
    QVERIFY(ask(dialog, 3, 8, QString(), QString(), QString(), 0));
    auto *label = dialog.findChild<QLabel *>(advice);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    // The link is shown as a link, not as its markup.
    QCOMPARE(int(label->textFormat()), int(Qt::RichText));
    QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    QVERIFY(!label->openExternalLinks());
    // The document turns the label's markup into the words a user reads, so the link's position
    // can be measured in visible characters.
    QTextDocument shown;
    shown.setHtml(label->text());
    const QString plain = shown.toPlainText();
    QVERIFY2(!plain.contains(QLatin1Char('<')), qPrintable(plain));
    const int linkStart = plain.indexOf(linkText);
    // indexOf() gives -1 if the link text is missing. Zero is refused too, as the link is expected
    // to follow some introductory words.
    QVERIFY2(linkStart > 0, qPrintable(plain));

    // A click on the middle of the link's words sends the comparison.
    QSignalSpy cpc(&dialog, &PointerDetailsDialog::sendExpressionToCPC);
    QSignalSpy ctc(&dialog, &PointerDetailsDialog::sendExpressionToCTC);
    const QFontMetrics metrics(label->font());
    const QRect contents = label->contentsRect();
    // Width of the words before the link plus half the link's own width. If those were 60 and 100
    // pixels, the click would land 110 pixels right of the contents' left edge. This holds while
    // the text is left-aligned on one line.
    const int x = contents.left() + metrics.horizontalAdvance(plain.left(linkStart))
            + metrics.horizontalAdvance(linkText) / 2;
    // If the label were too narrow for its text, the computed point would miss the link; this
    // fails with both numbers instead of as an unexplained missing signal.
    QVERIFY2(x < contents.right(),
             qPrintable(QStringLiteral("%1 %2").arg(x).arg(contents.right())));
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, contents.center().y()));
    QSignalSpy &sent = acrossProcesses ? cpc : ctc;
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), QStringLiteral("p"));
    // The comparison that was not clicked must stay silent.
    QCOMPARE((acrossProcesses ? ctc : cpc).size(), 0);
}

void TestPointerDetailsDialog::programTextStaysPlain_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // Must stay the same string as the one programTextStaysPlain() passes to setData(). It
    // contains a working "#ctc" link, so reading it as markup would change the label's text into
    // something clickable.
    const QString pointer = QStringLiteral("<a href=\"#ctc\">x</a>[i<j]");
    QTest::newRow("pointer") << "mPointerLabel" << QString(pointer + " (0x10)");
    QTest::newRow("message") << "mTypeLabel" << "<b>bold</b> &amp;";
    QTest::newRow("size") << "mSizeLabel" << QLocale::system().toString(10);
    QTest::newRow("bytes") << "mBytesLabel" << "bytes";
}

void TestPointerDetailsDialog::programTextStaysPlain()
{
    QFETCH(QString, label);
    PointerDetailsDialog dialog(nullptr);
    dialog.show();
    // The data is set without the back end, which gives full control over the strings: expression,
    // message, size, allocation stack, an empty deallocation stack and the address 0x10.
    dialog.setData(QStringLiteral("<a href=\"#ctc\">x</a>[i<j]"),
                   QStringLiteral("<b>bold</b> &amp;"), 10, {QStringLiteral("<i>f</i> at a.c:1")},
                   {}, 0x10);
    auto *shown = dialog.findChild<QLabel *>(label);
    QVERIFY(shown);
    QTEST(shown->text(), "text");
    QCOMPARE(int(shown->textFormat()), int(Qt::PlainText));
    QSignalSpy ctc(&dialog, &PointerDetailsDialog::sendExpressionToCTC);
    // A click on the plain text must not act as a click on a link, even where the text spells one
    // out.
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->rect().center());
    QCOMPARE(ctc.size(), 0);
    // A stack line is a list entry, shown as written.
    auto *allocated = dialog.findChild<QListWidget *>("mAllocatedStackListWidget");
    // The dialog adds just the frame number in front; the markup of the frame itself is left
    // untouched.
    QCOMPARE(allocated->item(0)->text(), QStringLiteral("#0 <i>f</i> at a.c:1"));
}

void TestPointerDetailsDialog::otherAnswersAreIgnored()
{
    PointerDetailsDialog dialog(nullptr);
    // A well-formed answer of another kind, here a stop. The shared pointer stays in scope during
    // the call because the dialog is handed only the raw pointer.
    QExplicitlySharedDataPointer<Response> other =
            parse(ScriptedBackend::stopText(1, ranks("1"), 3));
    // Announced before the call, since QtTest matches messages as they are printed. It also fails
    // the test if the warning never appears, so the warning is itself part of what is checked.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("PointerDetailsDialog::responseReceived : "
                                            "unrecognised response .*"));
    dialog.responseReceived(nullptr, other.data());
    QCOMPARE(labelText(dialog, "mTypeLabel"), QStringLiteral("waiting for data..."));
}

void TestPointerDetailsDialog::noProcessSendsNothing()
{
    PointerDetailsDialog dialog(nullptr);
    // Forgets earlier traffic, so that whatever is found afterwards was sent by this dialog.
    mFixture->backend.clearSent();
    dialog.getPointerDetails(QStringLiteral("p"), 17);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("get pointer details")).isEmpty());
    // No answer will come for a request that was not sent, so a dialog left busy would wait for
    // ever.
    QVERIFY(!dialog.isBusy());
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPointerDetailsDialog)
#include "tst_pointerdetailsdialog.moc"
