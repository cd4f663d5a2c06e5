/*
 * Checks the parsing of listings on its own and then the page around it. The parser tests call
 * AssemblyModel directly and compare the document text with both lookup tables. The page tests
 * build an AssemblyPage and feed it a listing by hand, or pair it with a StoppedJob, whose
 * scripted back end answers the thread and disassembly requests. The static sourcePath is shared
 * by all of them: an AssemblyPage clears it when made and when destroyed, so a test sets it only
 * after making the page. Replies come through the event loop, hence the QTRY macros where a
 * listing is awaited.
 */
#include "assemblytesting.h"

#include "common/config/kivconfig.h"
#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/plist/parallelstackview.h"
#include "common/plist/parallelstackviewmodel.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Locations = QMap<InterleavedDisassemblyLocation, int>;

namespace {

// Key of an instruction: the line half is 0, as in the viewer's own lookups.
InterleavedDisassemblyLocation at(quint64 address)
{
    return {address, 0};
}

// Key of a source line: the address half is 0.
InterleavedDisassemblyLocation source(int line)
{
    return {0, line};
}

// Every entry as "address:line=document line", in table order.
QStringList entries(const Locations &table)
{
    QStringList texts;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        texts << QStringLiteral("%1:%2=%3")
                         .arg(it.key().address, 0, 16)
                         .arg(it.key().line)
                         .arg(it.value());
    return texts;
}

// One stopped thread whose stack stands at these addresses of the file,
// innermost first.
ScriptedBackend::Answer threadsAt(const QString &file, const QList<quint64> &addresses,
                                  const QString &function)
{
    // Captured by value, because the answer is kept and called after this function has returned
    // and its arguments are gone.
    return [file, addresses, function](const ScriptedBackend::Sent &command) {
        ThreadsResponse threads;
        auto *thread = new ThreadResponse;
        auto *stack = new StackResponse;
        QList<PositionResponse *> frames;
        QStringList texts;
        for (int i = 0; i < addresses.size(); ++i) {
            auto *frame =
                    new PositionResponse(file, 6 + i, i == 0 ? function : QStringLiteral("main"));
            frame->address = addresses.at(i);
            frames << frame;
            texts << QStringLiteral("#%1 0x%2 in %3 () at %4:%5")
                             .arg(i)
                             .arg(addresses.at(i), 0, 16)
                             .arg(frame->function, file)
                             .arg(frame->line);
        }
        stack->setContent(0, texts, frames);
        thread->setContent(TypesafeIndex<ThreadDebuggerIdTag>(1),
                           TypesafeIndex<ThreadUniqueIdTag>(100), stack, QString(), false);
        thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(1));
        threads.setContent(TypesafeIndex<ThreadIndexTag>::ZERO, {thread});
        // The reply repeats the uid and the nodes of the command it answers, so one answer serves
        // whichever ranks ask.
        threads.setCommandUid(command.uid);
        threads.setNodeIds(command.nodes);
        return QStringList {threads.toString()};
    };
}

// Four ranks standing in f of the file at the address, in the current
// group "All" (red) with rank 0 current.
struct StoppedJob
{
    StoppedJob(const QString &file, const QList<quint64> &stack,
               const QString &function = QStringLiteral("f"))
    {
        // Set before the connection, so that no request for threads can come before its answer is
        // in place.
        fixture.backend.setAnswer(QStringLiteral("get threads"),
                                  threadsAt(file, stack, function));
        fixture.connect(4, 0);
        all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor(200, 0, 0));
        all->addProcesses(ranks("0-3"));
        VProcessGroup::setCurrent(all.get());
        all->setCurrentProcessByIndex(0);
        // Each rank is asked for its threads, since the current process has no position until such
        // a reply has been handled.
        for (int rank = 0; rank < 4; ++rank)
            VProcess::getVProcessByRank(rank)->getThreads(false);
        // Replies need the event loop. The loop stops once the current position has a function and
        // gives up after 50 rounds, so a reply that never comes makes the test fail instead of
        // hang.
        for (int i = 0; i < 50 && VProcess::getCurrent()->getPosition().function.isEmpty(); ++i)
            QCoreApplication::processEvents();
        // Forgets the commands of the setup, so that listingsAsked counts only what the test
        // itself causes.
        fixture.backend.clearSent();
    }
    ~StoppedJob()
    {
        // The group goes before the static group state is destroyed; the fixture, as a member,
        // lasts until this body has ended.
        all.reset();
        VProcessGroup::destroy();
    }
    int listingsAsked() const
    {
        // Counts requests sent, not listings received, so it can be checked right after an update
        // without waiting.
        return fixture.backend.sentNamed(QStringLiteral("disassemble /m")).size();
    }
    SessionFixture fixture;
    std::unique_ptr<VProcessGroup> all;
};

// Shorthand for tests without a local variable of the same name. Where a test declares its own
// viewer, that name hides this function and the page's pointer is used directly.
AssemblyViewer &viewer(AssemblyPage &page)
{
    return *page.viewer;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test: it
// fills the table whose rows the test of the same name is run with.
class tst_AssemblyViewer : public QObject
{
    Q_OBJECT

private slots:
    void locationsOrderBySum();
    void exampleListing();
    void blankLinesComeOnlyAfterInstructions_data();
    void blankLinesComeOnlyAfterInstructions();
    void linesWithoutAPlaceAreLeftOut_data();
    void linesWithoutAPlaceAreLeftOut();
    void sourceLinesComeFromTheLocalFile();
    void hexAddresses_data();
    void hexAddresses();
    void pageShowsTheListingReadOnly();
    void marginClicksOnInstructions();
    void marginClicksOnSourceLines();
    void marksFollowTheListingsLines();
    void bannersFollowTheSourceFile();
    void newerSourceBanner();
    void framesAreShaded();
    void newListingOnlyWhenThePositionLeavesIt();
    void tabTextFollowsTheFunction();
    void unknownFunctionAsksNothing();
};

// Locations compare by address plus line. One half is 0 in the keys used here, so source lines
// sort before code at ordinary addresses, which is the order entries relies on.
void tst_AssemblyViewer::locationsOrderBySum()
{
    QVERIFY(source(5) < at(0x401000));
    QVERIFY(at(0x401000) < at(0x401001));
    QVERIFY(source(4) < source(5));
    QVERIFY(at(7) == source(7));
}

void tst_AssemblyViewer::exampleListing()
{
    Locations toLine;
    QMap<int, InterleavedDisassemblyLocation> toLocation;
    int first = -1;
    int last = -1;
    // The leading colons are needed: inside the class the plain name means this test slot, not the
    // shared listing.
    const QString document =
            AssemblyModel::parseInstructions(::exampleListing(), toLine, toLocation, first, last);
    QCOMPARE(document.split(QLatin1Char('\n')),
             (QStringList {"5\t{", "   0x0000000000401000 <+0>:\tpush   %rbp",
                           "   0x0000000000401001 <+1>:\tmov    %rsp,%rbp", "",
                           "6\t  return 0;", "=> 0x0000000000401004 <+4>:\tmov    $0x0,%eax",
                           ""}));
    // The bounds are the source's own line numbers, 5 and 6, not their places 1 and 5 in the
    // document.
    QCOMPARE(first, 5);
    QCOMPARE(last, 6);
    QCOMPARE(entries(toLine),
             (QStringList {"0:5=1", "0:6=5", "401000:0=2", "401001:0=3", "401004:0=6"}));
    QCOMPARE(toLocation.keys(), (QList<int> {1, 2, 3, 5, 6}));
    QCOMPARE(toLocation.value(6).address, quint64(0x401004));
    QCOMPARE(toLocation.value(1).line, 5);
}

void tst_AssemblyViewer::blankLinesComeOnlyAfterInstructions_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("document");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Two source lines in a row stay together; the blank is added only where an instruction is
    // followed by a source line.
    QTest::newRow("source after source")
            << "3\ta\n4\tb\n   0x10 <+0>:\tnop\n"
            << QStringList {"3\ta", "4\tb", "   0x10 <+0>:\tnop", ""} << 3 << 4;
    // Without source lines both bounds become 0 rather than staying at the -1 they start from. The
    // page depends on that to accept address breakpoints whose line is 0.
    QTest::newRow("instructions only")
            << "Dump\n   0x10 <+0>:\tnop\n   0x11 <+1>:\tret\nEnd\n"
            << QStringList {"   0x10 <+0>:\tnop", "   0x11 <+1>:\tret", ""} << 0 << 0;
    QTest::newRow("one blank for several instructions")
            << "   0x10 <+0>:\tnop\n   0x11 <+1>:\tnop\n\n\n9\tz\n"
            << QStringList {"   0x10 <+0>:\tnop", "   0x11 <+1>:\tnop", "", "9\tz", ""} << 9
            << 9;
}

void tst_AssemblyViewer::blankLinesComeOnlyAfterInstructions()
{
    QFETCH(QString, listing);
    Locations toLine;
    QMap<int, InterleavedDisassemblyLocation> toLocation;
    // Starting from -1, a value no row expects, shows that the parser writes both bounds in every
    // case.
    int first = -1;
    int last = -1;
    const QString document =
            AssemblyModel::parseInstructions(listing, toLine, toLocation, first, last);
    QTEST(document.split(QLatin1Char('\n')), "document");
    QTEST(first, "first");
    QTEST(last, "last");
}

void tst_AssemblyViewer::linesWithoutAPlaceAreLeftOut_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << "" << QStringList() << 0;
    QTest::newRow("words only") << "no address here\nEnd of assembler dump.\n" << QStringList()
                                << 0;
    // The line looks like an instruction, but 0xzz is no number, so neither table gets an entry.
    QTest::newRow("unreadable address") << "   0xzz <+0>:\tnop\n" << QStringList() << 0;
    // The later of two equal addresses is the one found.
    QTest::newRow("same address twice")
            << "   0x10 <+0>:\tnop\n   0x10 <+0>:\tnop\n" << QStringList {"10:0=2"} << 2;
    // Source text that starts with a number keeps its line's own number.
    QTest::newRow("numbers in the source text")
            << "7\t  42;\n15\t100   continue\n" << QStringList {"0:7=1", "0:15=2"} << 2;
    // The arrow of the current instruction may touch the address, and 0x20 is still read.
    QTest::newRow("marker without blanks")
            << "=>0x20 <+0>:\tret\n" << QStringList {"20:0=1"} << 1;
}

void tst_AssemblyViewer::linesWithoutAPlaceAreLeftOut()
{
    QFETCH(QString, listing);
    QFETCH(int, lines);
    Locations toLine;
    QMap<int, InterleavedDisassemblyLocation> toLocation;
    int first = -1;
    int last = -1;
    AssemblyModel::parseInstructions(listing, toLine, toLocation, first, last);
    // The first table is compared entry by entry and the second by size alone, which is enough to
    // tell lines that share a key from lines that were dropped.
    QTEST(entries(toLine), "entries");
    QCOMPARE(toLocation.size(), lines);
}

void tst_AssemblyViewer::sourceLinesComeFromTheLocalFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int one;\nint two;\nint three;\nint four;\nint f(void)\n{\n");
    // Closed before parsing, so that the buffered text is on disk when the parser reads the file.
    file.close();
    Locations toLine;
    QMap<int, InterleavedDisassemblyLocation> toLocation;
    int first = 0;
    int last = 0;
    const QString listing = QStringLiteral("5\tsent by the debugger\n   0x10 <+0>:\tnop\n"
                                           "9\tbeyond the file\n");
    // The parser takes the file's path from the static member, not from an argument.
    AssemblyViewer::sourcePath = path;
    QCOMPARE(AssemblyModel::parseInstructions(listing, toLine, toLocation, first, last)
                     .split(QLatin1Char('\n')),
             (QStringList {"5\tint f(void)", "   0x10 <+0>:\tnop", "", "9\tbeyond the file",
                           ""}));
    // A missing file leaves the debugger's own text.
    AssemblyViewer::sourcePath = dir.filePath(QStringLiteral("gone.c"));
    QCOMPARE(AssemblyModel::parseInstructions(listing, toLine, toLocation, first, last)
                     .split(QLatin1Char('\n'))
                     .first(),
             QStringLiteral("5\tsent by the debugger"));
    QStringList lines;
    // With the file still missing, the text comes back unchanged and the list of lines stays
    // empty.
    QCOMPARE(AssemblyModel::getFileContent(QStringLiteral("5\tx"), 5, lines),
             QStringLiteral("5\tx"));
    QVERIFY(lines.isEmpty());
    // There is no AssemblyPage in this test to clear the shared path, so it is done by hand.
    AssemblyViewer::sourcePath.clear();
}

void tst_AssemblyViewer::hexAddresses_data()
{
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    // Zero stands for no address: it gives a null string and is not valid.
    QTest::newRow("none") << quint64(0) << QString() << false;
    // Addresses are padded to 16 digits, so 255, or ff, gets 14 zeros in front.
    QTest::newRow("255") << quint64(255) << "0x00000000000000ff" << true;
    // Formatting and validity are separate: all ones is written out in full and still does not
    // count as an address.
    QTest::newRow("all ones") << ~quint64(0) << "0xffffffffffffffff" << false;
    QTest::newRow("text") << quint64(0x401106) << "0x0000000000401106" << true;
}

void tst_AssemblyViewer::hexAddresses()
{
    QFETCH(quint64, address);
    QFETCH(QString, hex);
    QCOMPARE(AssemblyModel::convertToHexAddress(address), hex);
    // QCOMPARE takes a null and an empty string as equal, so nullness is compared on its own.
    QCOMPARE(AssemblyModel::convertToHexAddress(address).isNull(), hex.isNull());
    QTEST(AssemblyModel::isValidAddress(address), "valid");
}

void tst_AssemblyViewer::pageShowsTheListingReadOnly()
{
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    // Before any listing both bounds are -1, unlike the 0 of a listing without source lines.
    QCOMPARE(viewer.firstSourceLine(), -1);
    QCOMPARE(viewer.lastSourceLine(), -1);
    // Opening reports success but loads nothing, as the empty document on the next line shows.
    QVERIFY(viewer.open(QStringLiteral("/etc/hostname"), QString()));
    QVERIFY(viewer.getBaseEditor()->document()->toPlainText().isEmpty());
    QVERIFY(viewer.getAddressAtLine(1).isNull());

    viewer.openDisassembly(::exampleListing());
    QVERIFY(viewer.getBaseEditor()->isReadOnly());
    QCOMPARE(page.line(1), QStringLiteral("5\t{"));
    QCOMPARE(page.line(6), QStringLiteral("=> 0x0000000000401004 <+4>:\tmov    $0x0,%eax"));
    QCOMPARE(viewer.firstSourceLine(), 5);
    QCOMPARE(viewer.getAddressAtLine(2), QStringLiteral("0x0000000000401000"));
    QVERIFY(viewer.getAddressAtLine(1).isNull());
    QVERIFY(viewer.getAddressAtLine(4).isNull());
    // Each listing replaces the last.
    viewer.openDisassembly(QStringLiteral("   0x20 <+0>:\tret\n"));
    // One instruction and the newline after it make two blocks, the second of them empty.
    QCOMPARE(viewer.getBaseEditor()->document()->blockCount(), 2);
    QCOMPARE(viewer.firstSourceLine(), 0);
    // The function in the tab text comes from updateViewer's cached position; openDisassembly
    // alone does not set it.
    QCOMPARE(viewer.tabText(), QStringLiteral("Disassembly"));
}

void tst_AssemblyViewer::marginClicksOnInstructions()
{
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    // Without source lines an address breakpoint (line 0) is in bounds.
    viewer.openDisassembly(QStringLiteral("Dump of assembler code for function f:\n"
                                          "   0x0000000000401000 <+0>:\tpush   %rbp\n"
                                          "   0x0000000000401001 <+1>:\tret\n"));
    QSignalSpy address(&viewer, &KIVCodeEditor::breakAtFunction);
    QSignalSpy deleted(&viewer, &KIVCodeEditor::deleteBreakpoint);
    QSignalSpy toggled(&viewer, &KIVCodeEditor::toggleBreakpoint);
    QVERIFY(QMetaObject::invokeMethod(&viewer, "markRequested", Q_ARG(int, 2),
                                      Q_ARG(Qt::KeyboardModifiers, Qt::NoModifier),
                                      Q_ARG(Qt::MouseButton, Qt::LeftButton)));
    QCOMPARE(address.size(), 1);
    QCOMPARE(address.at(0).at(0).toString(), QStringLiteral("*0x0000000000401001"));
    QCOMPARE(address.at(0).at(1).toInt(), 0);
    QVERIFY(address.at(0).at(2).toString().isEmpty());

    // The main window sets it; the page marks it and the next click deletes.
    auto *breakpoint = new Breakpoint(QString(), 0, QStringLiteral("*0x0000000000401001"),
                                      QString(), SimpleBreakpoint::BREAKPOINT);
    page.model.addBreakpoint(breakpoint, false);
    viewer.updateBreakpointMarks();
    BreakpointTextMark *mark = viewer.getBreakpointTextMark(2);
    QVERIFY(mark && mark->hasBreakpoint());
    QVERIFY(!mark->m_removeBreakpointsWhenRemoved);
    QVERIFY(!viewer.getBreakpointTextMark(1));
    // The right button has the same effect as the left, because the viewer ignores which button
    // was used.
    QVERIFY(QMetaObject::invokeMethod(&viewer, "markRequested", Q_ARG(int, 2),
                                      Q_ARG(Qt::KeyboardModifiers, Qt::NoModifier),
                                      Q_ARG(Qt::MouseButton, Qt::RightButton)));
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.at(0).at(0).toInt(), breakpoint->getId());
    // The delete signal was only recorded by the spy, so the breakpoint and its mark are still
    // there and Shift can toggle it.
    QVERIFY(QMetaObject::invokeMethod(&viewer, "markRequested", Q_ARG(int, 2),
                                      Q_ARG(Qt::KeyboardModifiers, Qt::ShiftModifier),
                                      Q_ARG(Qt::MouseButton, Qt::LeftButton)));
    QCOMPARE(toggled.size(), 1);
    // Still the one request of the first click: a marked line never asks for a second breakpoint.
    QCOMPARE(address.size(), 1);
    // A new listing does not take the breakpoint out of the model.
    viewer.openDisassembly(QStringLiteral("   0x30 <+0>:\tret\n"));
    // The new listing has only 0x30, so the breakpoint at 0x401001 finds no line and gets no mark,
    // yet it stays in the model.
    QVERIFY(!viewer.getBreakpointTextMark(1));
    QCOMPARE(page.model.getAllBreakpointsInFile(QString()).size(), 1);
}

void tst_AssemblyViewer::marginClicksOnSourceLines()
{
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    // Set after the page is made, because its constructor clears the path.
    AssemblyViewer::sourcePath = QStringLiteral("/src/f.c");
    viewer.openDisassembly(::exampleListing());
    QSignalSpy requested(&viewer, &KIVCodeEditor::requestBreakpoint);
    QSignalSpy deleted(&viewer, &KIVCodeEditor::deleteBreakpoint);
    QSignalSpy toggled(&viewer, &KIVCodeEditor::toggleBreakpoint);
    // A QVERIFY in a lambda leaves only the lambda, so a failed call is recorded while the test
    // goes on to the counts below.
    const auto click = [&viewer](int line, Qt::KeyboardModifiers modifiers) {
        QVERIFY(QMetaObject::invokeMethod(&viewer, "markRequested", Q_ARG(int, line),
                                          Q_ARG(Qt::KeyboardModifiers, modifiers),
                                          Q_ARG(Qt::MouseButton, Qt::LeftButton)));
    };
    click(4, Qt::NoModifier); // the blank line
    QCOMPARE(requested.size(), 0);
    click(5, Qt::NoModifier);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), 6);
    QCOMPARE(requested.at(0).at(1).toString(), QStringLiteral("/src/f.c"));

    // Two breakpoints on the line: a click deletes both, Shift does nothing.
    for (int i = 0; i < 2; ++i)
        page.model.addBreakpoint(new Breakpoint(QStringLiteral("/src/./f.c"), 6, QString(),
                                                QString(), SimpleBreakpoint::BREAKPOINT),
                                 false);
    viewer.updateBreakpointMarks();
    QCOMPARE(viewer.getBreakpointTextMark(5)->breakpoints().size(), 2);
    click(5, Qt::ShiftModifier);
    QCOMPARE(toggled.size(), 0);
    click(5, Qt::NoModifier);
    QCOMPARE(deleted.size(), 2);
    // The clicks on the marked line add no request to the earlier one.
    QCOMPARE(requested.size(), 1);
}

void tst_AssemblyViewer::marksFollowTheListingsLines()
{
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    AssemblyViewer::sourcePath = QStringLiteral("/src/f.c");
    // The model is given each breakpoint as it is made; the pointer is returned for the step that
    // reports a change.
    const auto add = [&page](const QString &file, int line, const QString &function) {
        auto *breakpoint =
                new Breakpoint(file, line, function, QString(), SimpleBreakpoint::BREAKPOINT);
        page.model.addBreakpoint(breakpoint, false);
        return breakpoint;
    };
    add(QStringLiteral("/src/f.c"), 5, QString());
    add(QStringLiteral("/src/f.c"), 9, QString()); // outside the listing's lines
    add(QStringLiteral("/src/g.c"), 6, QString()); // another file
    // An address breakpoint the back end placed on source line 6.
    add(QStringLiteral("/src/f.c"), 6, QStringLiteral("*0x401001"));
    viewer.openDisassembly(::exampleListing());
    QStringList marked;
    for (int line = 1; line <= 6; ++line) {
        if (const BreakpointTextMark *mark = viewer.getBreakpointTextMark(line))
            marked << QStringLiteral("%1:%2").arg(line).arg(mark->breakpoints().size());
    }
    QCOMPARE(marked, (QStringList {"1:1", "3:1"}));
    // A change to a breakpoint of the file redraws the marks.
    Breakpoint *later = add(QStringLiteral("/src/f.c"), 6, QString());
    viewer.breakpointChanged(later);
    QVERIFY(viewer.getBreakpointTextMark(5));
}

void tst_AssemblyViewer::bannersFollowTheSourceFile()
{
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.c"));
    // An empty path means that no listing has named a file, so no banner is due.
    viewer.updateBanner(QString());
    QVERIFY(viewer.banners().isEmpty());
    viewer.updateBanner(path);
    QVERIFY(viewer.hasBanner(AssemblyViewer::FileNotFoundKey));
    // Copied, so the values compared below do not depend on the page's list.
    const CodeEditor::Banner banner = viewer.banners().last();
    QCOMPARE(banner.text, QStringLiteral("The source code file could not be found, Disassembly "
                                         "may not match your source code."));
    QCOMPARE(banner.toolTip, QStringLiteral("<p>The source code file could not be found, it may "
                                            "have been renamed or deleted."));
    QVERIFY(banner.closable);
    viewer.updateBanner(path);
    // A second update with the file still missing does not stack another banner.
    QCOMPARE(viewer.banners().size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The same call that raised the banner takes it away once the file exists.
    viewer.updateBanner(path);
    QVERIFY(!viewer.hasBanner(AssemblyViewer::FileNotFoundKey));
}

void tst_AssemblyViewer::newerSourceBanner()
{
    QTemporaryDir dir;
    // Kept in a temporary directory, so the user's own settings neither affect the test nor are
    // changed by it. Declared before the page, it also outlives it.
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    const QString source = dir.filePath(QStringLiteral("f.c"));
    const QString binary = dir.filePath(QStringLiteral("prog"));
    for (const QString &path : {source, binary}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    {
        QFile file(binary);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file has to be open for its time to be set. Both files were just written, so moving
        // the binary back 3600 seconds makes the source clearly the newer one.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    AssemblyPage page;
    const FilesResponse files({{binary, {source}}});
    // The checker learns here which source belongs to which binary; the page holds a pointer to
    // this same checker.
    page.checker.updateSourceFiles(&files);
    AssemblyViewer::sourcePath = source;
    viewer(page).openDisassembly(::exampleListing());
    QVERIFY(viewer(page).hasBanner(KIVCodeEditor::FILE_NEWER_THAN_BINARY_KEY));
    // The source file exists, so only the other banner may show.
    QVERIFY(!viewer(page).hasBanner(AssemblyViewer::FileNotFoundKey));
    const CodeEditor::Banner banner = viewer(page).banners().constLast();
    // The words set in the viewer's constructor are joined with the binary's name alone, without
    // its directory.
    QCOMPARE(banner.text, QStringLiteral("Source code file is newer than disassembly of prog. "
                                         "Please recompile then restart your debugging session."));
    QCOMPARE(banner.toolTip,
             QStringLiteral("<p>The source code has been modified since prog was compiled. "
                            "Disassembly may not match your source code. Please recompile then "
                            "restart your debugging session."));
    // Turned off in the settings, the banner goes, though the page's own
    // name is no source file at all.
    config.setShowOutdatedSourceFileMessages(false);
    // The changed setting may reach the page through the event loop, so the test waits for the
    // result instead of reading it at once.
    QTRY_VERIFY(!viewer(page).hasBanner(KIVCodeEditor::FILE_NEWER_THAN_BINARY_KEY));
    config.setShowOutdatedSourceFileMessages(true);
    QTRY_VERIFY(viewer(page).hasBanner(KIVCodeEditor::FILE_NEWER_THAN_BINARY_KEY));
}

void tst_AssemblyViewer::framesAreShaded()
{
    const QString file = QStringLiteral("/src/f.c");
    StoppedJob job(file, {0x401004, 0x401020});
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    // Another process stands at B of the same file.
    KIVPSVModelItem root;
    // The tree has main in f.c at its top with two callees: f in the same file, and g in another
    // file at an address that the listing does contain.
    auto *mainFrame = root.createChild(Position(QStringLiteral("main"), file, 9, -1, 0x401020));
    mainFrame->createChild(Position(QStringLiteral("f"), file, 5, -1, 0x401001));
    mainFrame->createChild(Position(QStringLiteral("g"), QStringLiteral("/src/g.c"), 5, -1,
                                    0x401000));
    // The view owns its model.
    ParallelStackView stacks(new ParallelStackViewModel);
    stacks.setPsvData(&root, true);
    viewer.setParallelStackView(&stacks);
    AssemblyViewer::sourcePath = file;
    viewer.openDisassembly(::exampleListing());

    QCOMPARE(viewer.lineOfCurrentFrame(), 6);
    QCOMPARE(viewer.currentLine(), 6);
    // The child f comes before its parent main because the tree is walked from the leaves up. The
    // frame of g is left out by its file, not by its address.
    QCOMPARE(viewer.frameAddresses(), (QList<quint64> {0x401001, 0x401000 + 0x20}));
    CodeEditorBaseWidget *base = viewer.getBaseEditor();
    const QColor red(200, 0, 0);
    QCOMPARE(viewer.property("currentFrameColour").value<QColor>(), red);
    // One part of the group's colour and two of 240 per channel: (226, 160, 160) after integer
    // division.
    const QColor paler((200 + 2 * 240) / 3, (2 * 240) / 3, (2 * 240) / 3);
    QCOMPARE(viewer.property("nonCurrentProcessColour").value<QColor>(), paler);
    // At depth 0 the current frame has the group's colour unfaded.
    QCOMPARE(base->lineHighlight(6), red);
    // Depth 1 (the second frame of two is current's caller): the paler
    // colour itself.
    const int depth = VProcess::getCurrent()->getDepth();
    QCOMPARE(base->lineHighlight(3),
             KIVCodeEditor::onionSkinColour(paler, KIVCodeEditor::fadeColour, depth));
    QVERIFY(!base->lineHighlight(2).isValid()); // g.c is another file
    QVERIFY(!base->lineHighlight(1).isValid());
    // The tree is a local object, so the page lets go of the view and the view of the tree before
    // they are destroyed.
    viewer.setParallelStackView(nullptr);
    stacks.setPsvData(nullptr, true);

    // Without a host there is no current frame, and nothing is shaded.
    AssemblyPage orphan(false);
    orphan.viewer->openDisassembly(::exampleListing());
    QCOMPARE(orphan.viewer->lineOfCurrentFrame(), 0);
    QVERIFY(!orphan.viewer->getBaseEditor()->lineHighlight(6).isValid());
}

void tst_AssemblyViewer::newListingOnlyWhenThePositionLeavesIt()
{
    const QString file = QStringLiteral("/src/f.c");
    StoppedJob job(file, {0x401004, 0x401020});
    // Empty parts are skipped so that the listing's final newline does not become an extra line of
    // the answer.
    job.fixture.backend.setDisassembly(
            file, ::exampleListing().split(QLatin1Char('\n'), Qt::SkipEmptyParts), {});
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    viewer.updateViewer();
    // No position is cached yet, and that alone is reason to ask.
    QCOMPARE(job.listingsAsked(), 1);
    // One listing is enough for the page, so only the current rank gets the command and not the
    // whole group of four.
    QCOMPARE(job.fixture.backend.sentNamed(QStringLiteral("disassemble /m")).first().nodes,
             ranks("0"));
    // Correct at once, before the listing has come, because the position is cached when the
    // request is made.
    QCOMPARE(viewer.tabText(), QStringLiteral("Disassembly (f)"));
    QTRY_COMPARE(page.line(1), QStringLiteral("5\t{"));
    // The path was cleared when the page was made, so it is the reply that named the file.
    QCOMPARE(AssemblyViewer::sourcePath, file);
    QCOMPARE(viewer.lineOfCurrentFrame(), 6);
    // Same function and file, no frame addresses: never asked again.
    viewer.updateViewer();
    QCOMPARE(job.listingsAsked(), 1);

    // With frame addresses, a position off them asks again; on them not.
    KIVPSVModelItem root;
    root.createChild(Position(QStringLiteral("f"), file, 5, -1, 0x401004));
    // The view owns its model.
    ParallelStackView stacks(new ParallelStackViewModel);
    stacks.setPsvData(&root, true);
    viewer.setParallelStackView(&stacks);
    // Needed before the update: the decision to ask uses the frame addresses gathered by the last
    // shading, not the tree itself.
    viewer.updateLineHighlighting();
    viewer.updateViewer();
    // 0x401004 is among the known frames, so the listing shown still serves.
    QCOMPARE(job.listingsAsked(), 1);
    KIVPSVModelItem moved;
    moved.createChild(Position(QStringLiteral("f"), file, 5, -1, 0x401001));
    stacks.setPsvData(&moved, true);
    viewer.updateLineHighlighting();
    QCOMPARE(viewer.frameAddresses(), (QList<quint64> {0x401001}));
    // Function and file are unchanged, but the only known frame is now 0x401001 and the process
    // stands at 0x401004, so a second listing is asked for.
    viewer.updateViewer();
    QCOMPARE(job.listingsAsked(), 2);
    viewer.setParallelStackView(nullptr);
    stacks.setPsvData(nullptr, true);

    // The session's end forgets the position.
    viewer.resetCache();
    QVERIFY(!viewer.hasCachedListing());
    // With the position forgotten the request goes out again, although the process has not moved.
    viewer.updateViewer();
    QCOMPARE(job.listingsAsked(), 3);
}

void tst_AssemblyViewer::tabTextFollowsTheFunction()
{
    const QString file = QStringLiteral("/src/f.c");
    StoppedJob job(file, {0x401004});
    job.fixture.backend.setDisassembly(
            file, ::exampleListing().split(QLatin1Char('\n'), Qt::SkipEmptyParts), {});
    // The container goes after the page, which it held.
    CodeViewContainerProxy container;
    AssemblyPage page;
    container.addEditor(page.viewer.get());
    viewer(page).setCodeViewContainer(&container);
    // The viewer renames the tab only if the container finds a page under this path, so the test
    // makes sure of it first.
    QCOMPARE(container.find(CodeEditor::DisassemblyPath), page.viewer.get());
    viewer(page).updateViewer();
    QCOMPARE(container.tabLabel(page.viewer.get()), QStringLiteral("Disassembly (f)"));
    // The listing arrives later; the next update jumps to the current line.
    QTRY_COMPARE(page.line(6).left(2), QStringLiteral("=>"));
    viewer(page).jumpTo(1, 0);
    viewer(page).updateViewer();
    QCOMPARE(viewer(page).currentLine(), 6);
    // The jump back needs no new listing, since the position is the one cached.
    QCOMPARE(job.listingsAsked(), 1);
}

void tst_AssemblyViewer::unknownFunctionAsksNothing()
{
    StoppedJob job(QStringLiteral("/src/f.c"), {0x401004}, QStringLiteral("??"));
    QCOMPARE(VProcess::getCurrent()->getPosition().function, QStringLiteral("??"));
    AssemblyPage page;
    viewer(page).updateViewer();
    QCOMPARE(job.listingsAsked(), 0);
    // The unknown position is not cached either, so a later stop in a known function counts as the
    // first and asks for its listing.
    QVERIFY(!viewer(page).hasCachedListing());
    QCOMPARE(viewer(page).tabText(), QStringLiteral("Disassembly"));
}

// Supplies main with the application object the widgets need. The include after it brings in the
// moc code for the test class, which is declared in this source file and not in a header.
QTEST_MAIN(tst_AssemblyViewer)
#include "tst_assemblyviewer.moc"
