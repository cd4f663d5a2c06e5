// The disassembly page and window over what a real debugger prints: a small
// C program is compiled while the test runs, its function listed by gdb
// ("disassemble /m" and "/r"), and the scripted back end hands those lines
// to the session unchanged.

#include "assemblytesting.h"

#include "common/widgets/readonlyselectiontreewidget.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char program[] = R"(int add(int a, int b)
{
    int sum = a + b;
    return sum;
}

int main(void)
{
    int x = add(2, 3);
    return x - 5;
}
)";

// What one child process left behind. The exit code and output can be relied on only when finished
// is true.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QString &directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // Error output is kept apart, so warnings from gdb or gcc cannot land in the middle of a
    // listing.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    Run result;
    // The limits are 30 seconds to start and 60 to finish. A program that cannot start fails the
    // first wait, and the second is then not tried.
    result.finished = process.waitForStarted(30000) && process.waitForFinished(60000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return result;
}

// The lines of gdb's listing, from "Dump of" to "End of assembler dump.".
QStringList dump(const QString &output)
{
    QStringList lines;
    // Once the header is seen the flag stays set, so both the header and the end line are part of
    // the result. Without a header the list is empty, which the tests catch by checking its size.
    bool in = false;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        in = in || line.startsWith(QLatin1String("Dump of"));
        if (in)
            lines << line;
        if (line.startsWith(QLatin1String("End of assembler dump.")))
            break;
    }
    return lines;
}

QStringList instructionAddresses(const QStringList &lines)
{
    // The optional arrow covers the current instruction, and leading zeros stay outside the
    // capture: a line starting "=> 0x0000000000401106 <+0>:" yields 401106. Source lines start
    // with a decimal number and do not match.
    static const QRegularExpression address(QStringLiteral("^(?:=>)?\\s*0x0*([0-9a-f]+)\\s"));
    QStringList addresses;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = address.match(line);
        if (match.hasMatch())
            addresses << match.captured(1);
    }
    return addresses;
}

// Four stopped ranks, rank 0 current.
struct Job
{
    Job()
    {
        all.addProcesses(ranks("0-3"));
        VProcessGroup::setCurrent(&all);
        all.setCurrentProcessByIndex(0);
    }
    // Members are built in this order and destroyed in reverse, so the session exists before the
    // group is made and outlasts it.
    SessionFixture fixture {4};
    VProcessGroup all {QStringLiteral("All"), Qt::gray};
};

} // namespace

class tst_DisassemblyGdb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pageShowsTheInterleavedListing();
    void windowShowsTheRawListing();
    void currentInstructionMarker();

private:
    QStringList gdb(const QStringList &commands, QString *all = nullptr);

    QTemporaryDir mDir;
    QString mGdb;
    QString mSource;
    QString mBinary;
    // Empty when both tools were found; otherwise the reason each test gives when it skips itself.
    QString mSkip;
};

QStringList tst_DisassemblyGdb::gdb(const QStringList &commands, QString *all)
{
    // With -nx gdb reads no init files, so a user's own settings cannot change the listing. The
    // commands follow as -ex options and run in the order given.
    QStringList arguments {QStringLiteral("-batch"), QStringLiteral("-nx")};
    for (const QString &command : commands)
        arguments << QStringLiteral("-ex") << command;
    arguments << mBinary;
    const Run result = run(mGdb, arguments, mDir.path());
    if (all)
        *all = result.output;
    // The full output is handed out before this, even for a run that timed out; the listing is
    // returned only for a finished one.
    return result.finished ? dump(result.output) : QStringList();
}

void tst_DisassemblyGdb::initTestCase()
{
    QVERIFY(mDir.isValid());
    mGdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (mGdb.isEmpty() || gcc.isEmpty()) {
        mSkip = QStringLiteral("gdb and gcc are needed (Debian packages gdb and gcc, "
                               "scripts/install-deps)");
        return;
    }
    mSource = mDir.filePath(QStringLiteral("add.c"));
    QFile file(mSource);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();
    mBinary = mDir.filePath(QStringLiteral("add"));
    // The line table from -g is what "/m" interleaves by, -O0 keeps the frame setup the tests look
    // for, and -no-pie gives fixed addresses, the same in the file and in a running process.
    const Run built = run(gcc,
                          {QStringLiteral("-g"), QStringLiteral("-O0"), QStringLiteral("-no-pie"),
                           mSource, QStringLiteral("-o"), mBinary},
                          mDir.path());
    QVERIFY2(built.finished && built.exitCode == 0, "the program did not build");
}

void tst_DisassemblyGdb::cleanup()
{
    VProcessGroup::destroy();
}

void tst_DisassemblyGdb::pageShowsTheInterleavedListing()
{
    if (!mSkip.isEmpty())
        QSKIP(qPrintable(mSkip));
    const QStringList interleaved = gdb({QStringLiteral("disassemble /m add")});
    QVERIFY2(interleaved.size() > 5, qPrintable(interleaved.join('\n')));
    Job job;
    // The interleaved lines go in the second argument and the raw ones in the third; each test
    // fills only the one its view uses.
    job.fixture.backend.setDisassembly(mSource, interleaved, {});
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    viewer.model()->disassemble();
    // The answer may come through the event loop, so the test waits for the line map to fill
    // before it reads anything from the viewer.
    QTRY_VERIFY(!viewer.lineToLocation().isEmpty());
    QCOMPARE(AssemblyViewer::sourcePath, mSource);
    // Lines 2 to 5 of the file, read from the local copy.
    QCOMPARE(viewer.firstSourceLine(), 2);
    QCOMPARE(viewer.lastSourceLine(), 5);
    QCOMPARE(page.line(1), QStringLiteral("2\t{"));
    QCOMPARE(viewer.locationToLine().value({0, 3}), 7);
    QCOMPARE(page.line(viewer.locationToLine().value({0, 3})),
             QStringLiteral("3\t    int sum = a + b;"));
    // Every instruction has its line, and the line reads its address.
    const QStringList addresses = instructionAddresses(interleaved);
    // Guards the loop below, which would pass without checking anything if no address had been
    // found.
    QVERIFY(addresses.size() >= 8);
    for (const QString &address : addresses) {
        const int line = viewer.locationToLine().value({address.toULongLong(nullptr, 16), 0});
        QVERIFY2(line > 0, qPrintable(address));
        QVERIFY(page.line(line).contains(address));
        // The viewer gives addresses padded to sixteen digits: 401106 is expected as
        // 0x0000000000401106.
        QCOMPARE(viewer.getAddressAtLine(line),
                 QStringLiteral("0x%1").arg(address.rightJustified(16, QLatin1Char('0'))));
    }
    // Header and end line are left out; one blank line before each source
    // line after the first.
    static const QRegularExpression sourceLine(QStringLiteral("^\\d+\\t"));
    const int sourceLines = interleaved.filter(sourceLine).size();
    QCOMPARE(sourceLines, 4);
    // The last line feed leaves one empty line at the end.
    QCOMPARE(viewer.getBaseEditor()->document()->blockCount(),
             sourceLines + addresses.size() + (sourceLines - 1) + 1);
}

void tst_DisassemblyGdb::windowShowsTheRawListing()
{
    if (!mSkip.isEmpty())
        QSKIP(qPrintable(mSkip));
    const QStringList raw = gdb({QStringLiteral("disassemble /r add")});
    QVERIFY2(raw.size() > 5, qPrintable(raw.join('\n')));
    Job job;
    job.fixture.backend.setDisassembly(mSource, {}, raw);
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    actor.setSymbolAndQuote(QStringLiteral("add"));
    QTRY_VERIFY(window.hasDisassembly());
    auto *rows = window.findChild<ReadOnlySelectionTreeWidget *>(
            QStringLiteral("instructionsTreeWidget"));
    const QStringList addresses = instructionAddresses(raw);
    QCOMPARE(rows->topLevelItemCount(), addresses.size());
    QTreeWidgetItem *first = rows->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("0x") + addresses.first());
    QCOMPARE(first->text(1), QStringLiteral("<+0>"));
    // The bytes are x86-64 machine code: 55 is push %rbp and, in the last row, c3 is ret.
    QCOMPARE(first->text(2), QStringLiteral("55"));
    QCOMPARE(first->text(3), QStringLiteral("push\t%rbp"));
    QTreeWidgetItem *last = rows->topLevelItem(rows->topLevelItemCount() - 1);
    QCOMPARE(last->text(2), QStringLiteral("c3"));
    QCOMPARE(last->text(3), QStringLiteral("ret"));
    // The window follows the program counter onto a listed instruction.
    const quint64 second = addresses.at(1).toULongLong(nullptr, 16);
    // The slot is called directly with the second address, so no process has to step; row 1 must
    // become current.
    window.currentInstructionAddressChanged(second);
    QCOMPARE(rows->currentItem(), rows->topLevelItem(1));
}

void tst_DisassemblyGdb::currentInstructionMarker()
{
    if (!mSkip.isEmpty())
        QSKIP(qPrintable(mSkip));
    QString output;
    // Without a function name, disassemble lists the function the program stopped in and marks the
    // current instruction with an arrow.
    const QStringList stopped = gdb({QStringLiteral("break add"), QStringLiteral("run"),
                                     QStringLiteral("disassemble /m")},
                                    &output);
    // gdb prints this when the breakpoint is set, and "Breakpoint 1," with a comma only when it is
    // hit. Both are needed: the first gives the address, the second proves that the program ran
    // and stopped there.
    static const QRegularExpression hit(QStringLiteral("Breakpoint 1 at 0x([0-9a-f]+)"));
    const QRegularExpressionMatch match = hit.match(output);
    if (!output.contains(QLatin1String("Breakpoint 1,")) || !match.hasMatch())
        QSKIP(qPrintable(QStringLiteral("gdb cannot run programs here (tracing not allowed?): ")
                         + output.left(400)));
    const quint64 pc = match.captured(1).toULongLong(nullptr, 16);
    Job job;
    job.fixture.backend.setDisassembly(mSource, stopped, {});
    AssemblyPage page;
    AssemblyViewer &viewer = *page.viewer;
    viewer.model()->disassemble();
    QTRY_VERIFY(!viewer.lineToLocation().isEmpty());
    // The arrow must not disturb the address lookup: the marked line is found under its plain
    // address like the others.
    const int line = viewer.locationToLine().value({pc, 0});
    QVERIFY(line > 0);
    QVERIFY(page.line(line).startsWith(QLatin1String("=> 0x")));
    QCOMPARE(viewer.lineToLocation().value(line).address, pc);
}

QTEST_MAIN(tst_DisassemblyGdb)
#include "tst_disassemblygdb.moc"
