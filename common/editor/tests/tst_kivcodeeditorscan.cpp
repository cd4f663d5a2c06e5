/*
 * Checks how the editor picks scanner and checker commands for a source file, runs them and merges
 * their output into two per-line tables: the names on a line, and the lines where its enclosing
 * statements start. Some tests call static functions of the editor with ready text; others open an
 * editor through the fixture and read the tables back by line number, counted from 1. The one-time
 * setup links the built scanners into a temporary installation, and it has to succeed before an
 * editor can scan. The fixture is replaced for each test row, because its table of names is shared
 * by the editors opened from it.
 */
#include "kivcodeeditorfixture.h"

#include "common/config/editorconfig.h"
#include "common/portal/portal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

// A function with one loop: the scanners find its variables and its block.
const char LoopSource[] = "int total(int n)\n"
                          "{\n"
                          "    int sum = 0;\n"
                          "    for (int i = 0; i < n; i++) {\n"
                          "        sum = sum + i;\n"
                          "    }\n"
                          "    return sum;\n"
                          "}\n";

class tst_KIVCodeEditorScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandTable_data();
    void commandTable();
    void checkerCommandKeepsArgumentsWhole_data();
    void checkerCommandKeepsArgumentsWhole();
    void checkerTakesAtMost100Directories();
    void nameScanOutput_data();
    void nameScanOutput();
    void nameScanSizesFromTheOutput();
    void blockScanOutput();
    void scannersFillTheTables();
    void failedScannerKeepsTheTable_data();
    void failedScannerKeepsTheTable();
    void blockScannerOverflowKeepsTheTable();
    void mainArgumentsLeftOutOfTheFunctionHeader();
    void pythonGetsNamesOnly();
    void unreadableFileIsNotScanned();
    void selectionEndingAtALineStart();
    void checkerRunsInTheBackground();
    void checkerFailureWarnings_data();
    void checkerFailureWarnings();
    void modelRows();

private:
    // Made once and kept for the whole run, since the links to the scanners live in its
    // installation directory.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    // Declared after mGlobals, so it would also be destroyed first; cleanup() normally has emptied
    // it by then.
    std::unique_ptr<KIVEditorFixture> f;
};

void tst_KIVCodeEditorScan::initTestCase()
{
    // The installation's libexec gets the scanners the build made.
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    // A failed check in initTestCase() makes Qt Test skip the tests, so none runs against a
    // half-made installation.
    QVERIFY(mGlobals->isValid());
    const QDir built(QStringLiteral(STRIX_TEST_LIBEXEC_DIR));
    const QString libexec = mGlobals->installPath() + QStringLiteral("/libexec");
    QDir().mkpath(libexec);
    const QStringList scanners {"cxx-blockscan", "f77-blockscan", "f90-blockscan", "cxx-namescan",
                                "py-namescan",   "f77-namescan",  "f90-namescan"};
    for (const QString &name : scanners) {
        // On Unix link() makes a symbolic link without looking for its target. It fails if the
        // name is taken, but a scanner that was not built shows up only when a test runs it.
        QVERIFY2(QFile::link(built.filePath(name), libexec + QLatin1Char('/') + name),
                 qPrintable(name));
    }
}

void tst_KIVCodeEditorScan::init()
{
    // Qt Test calls init() before every data row too, so names or settings left by one row do not
    // reach the next.
    f = std::make_unique<KIVEditorFixture>();
    QVERIFY(f->dir.isValid());
}

void tst_KIVCodeEditorScan::cleanup()
{
    f.reset();
}

void tst_KIVCodeEditorScan::commandTable_data()
{
    // A null QString() in a command column means that the file gets no such command;
    // commandTable() tells null from merely empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lint");
    QTest::addColumn<QString>("nameScan");
    QTest::addColumn<QString>("blockScan");
    QTest::addColumn<QString>("checker");
    QTest::newRow("fixed form") << "a.f" << true << "/opt/z/libexec/f77-namescan"
                                << "/opt/z/libexec/f77-blockscan" << "ftnchek";
    // Turning lint off takes away the checker alone; both scanners stay as in the row above.
    QTest::newRow("fixed form, lint off") << "a.f" << false << "/opt/z/libexec/f77-namescan"
                                          << "/opt/z/libexec/f77-blockscan" << QString();
    // Free form has no checker even with lint on, while fixed form gets ftnchek.
    QTest::newRow("free form") << "a.f90" << true << "/opt/z/libexec/f90-namescan"
                               << "/opt/z/libexec/f90-blockscan" << QString();
    QTest::newRow("c") << "a.c" << true << "/opt/z/libexec/cxx-namescan"
                       << "/opt/z/libexec/cxx-blockscan" << "cppcheck";
    QTest::newRow("c++") << "a.cpp" << true << "/opt/z/libexec/cxx-namescan"
                         << "/opt/z/libexec/cxx-blockscan" << "cppcheck";
    QTest::newRow("c, lint off") << "a.c" << false << "/opt/z/libexec/cxx-namescan"
                                 << "/opt/z/libexec/cxx-blockscan" << QString();
    QTest::newRow("python") << "a.py" << true << "/opt/z/libexec/py-namescan" << QString()
                            << QString();
    QTest::newRow("assembler") << "a.s" << true << QString() << QString() << QString();
    QTest::newRow("plain text") << "a.txt" << true << QString() << QString() << QString();
}

void tst_KIVCodeEditorScan::commandTable()
{
    QFETCH(QString, name);
    QFETCH(bool, lint);
    QFETCH(QString, nameScan);
    QFETCH(QString, blockScan);
    QFETCH(QString, checker);
    // Fortran's form is told from the text.
    const QByteArray text = name.endsWith(QLatin1String(".f"))
            ? QByteArray("      program p\n      x = 1\n      end\n")
            : QByteArray("program p\n  x = 1\nend program p\n");
    // The file must exist with its content before detection, as the Fortran form is read from it.
    // Rows in other languages get the free-form text as well and are still expected to be told
    // apart by name.
    const QString path = f->writeFile(name, text);
    QString names, blocks, check, checkerName;
    KIVCodeEditor::detectStaticCheckerNames(path, lint, QStringLiteral("/opt/z"), nullptr, names,
                                            blocks, check, checkerName);
    QCOMPARE(names, nameScan);
    // A null and an empty QString compare equal, so the line above would pass for either; nullness
    // needs its own check.
    QCOMPARE(names.isNull(), nameScan.isNull());
    QCOMPARE(blocks, blockScan);
    QCOMPARE(blocks.isNull(), blockScan.isNull());
    QCOMPARE(checkerName, checker);
    QCOMPARE(check.isNull(), checker.isEmpty());
    if (checker == QLatin1String("cppcheck")) {
        // The template contains blanks and is therefore quoted. The path is appended bare, which
        // holds as long as the temporary directory's path has nothing in it that needs quoting.
        QCOMPARE(check, QStringLiteral("/opt/z/libexec/cppcheck "
                                       "--suppress=normalCheckLevelMaxBranches --enable=style "
                                       "--template=\"[{file}:{line}]: ({severity}) {message}\" ")
                         + path);
    } else if (checker == QLatin1String("ftnchek")) {
        QCOMPARE(check, QStringLiteral("/opt/z/libexec/ftnchek -quiet -brief -wrap=999 ") + path);
    }
}

void tst_KIVCodeEditorScan::checkerCommandKeepsArgumentsWhole_data()
{
    // Each row puts blanks, quotes or shell characters into both an include directory and the
    // source path; each must come back as one unchanged word.
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/usr/include/app" << "/src/a.c";
    QTest::newRow("blank") << "/home/my dir/include" << "/home/my dir/a b.c";
    QTest::newRow("semicolon") << "/tmp/x; rm -rf ~" << "/src/a;touch x.c";
    QTest::newRow("quotes") << "/tmp/\"q\" 'r'" << "/src/\"it's\".c";
    QTest::newRow("dollar and backquote") << "/tmp/$(id)`id`" << "/src/$HOME.c";
}

void tst_KIVCodeEditorScan::checkerCommandKeepsArgumentsWhole()
{
    QFETCH(QString, directory);
    QFETCH(QString, path);
    for (const bool cppcheck : {true, false}) {
        const QString command = KIVCodeEditor::checkerCommand(
                cppcheck, QStringLiteral("/opt/my suite"), {directory}, path);
        // splitCommand() splits at blanks outside double quotes and reads three double quotes in a
        // row as one literal quote. No shell takes part in this check, so semicolons, dollars and
        // backquotes are ordinary characters.
        const QStringList words = QProcess::splitCommand(command);
        // Program, option, directory and path are the least there can be; the look-ups from the
        // end below need at least three words.
        QVERIFY(words.size() >= 4);
        QCOMPARE(words.first(), QStringLiteral("/opt/my suite/libexec/")
                                        + (cppcheck ? "cppcheck" : "ftnchek"));
        QCOMPARE(words.last(), path);
        // The order at the end is option, directory, path. With a directory such as "/home/my
        // dir/include", a missing quote would shift these positions.
        QCOMPARE(words.at(words.size() - 2), directory);
        QCOMPARE(words.at(words.size() - 3),
                 cppcheck ? QStringLiteral("-I") : QStringLiteral("-include"));
        if (cppcheck) {
            // The quotes around the template are gone after splitting, but its blanks must not
            // have cut it into several words.
            QVERIFY(words.contains(
                    QStringLiteral("--template=[{file}:{line}]: ({severity}) {message}")));
        }
    }
}

void tst_KIVCodeEditorScan::checkerTakesAtMost100Directories()
{
    QStringList directories;
    for (int i = 0; i < 120; ++i)
        directories << QStringLiteral("/inc/%1").arg(i);
    const QString command = KIVCodeEditor::checkerCommand(true, QStringLiteral("/opt/z"),
                                                          directories, QStringLiteral("/s/a.c"));
    // Of /inc/0 to /inc/119 the first hundred are taken, so the last one used is /inc/99 and the
    // remaining twenty are dropped.
    QCOMPARE(command.count(QStringLiteral(" -I ")), 100);
    QVERIFY(command.endsWith(QStringLiteral("-I /inc/99 /s/a.c")));
}

void tst_KIVCodeEditorScan::nameScanOutput_data()
{
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected"); // "line:names;..." of the non-empty entries
    QTest::newRow("names once each")
            << QStringList {"3", "x", "3", "y", "3", "x"} << 5 << 5 << "3:x,y";
    QTest::newRow("line 0 dropped") << QStringList {"0", "a", "2", "b"} << 5 << 5 << "2:b";
    // The closing "4" has no name after it, so the incomplete pair leaves no entry.
    QTest::newRow("odd last line ignored") << QStringList {"2", "b", "4"} << 5 << 5 << "2:b";
    QTest::newRow("beyond the table") << QStringList {"5", "z", "4", "w"} << 5 << 5 << "4:w";
    // A bad number costs its own pair only. Reading goes on two items further, so "2", "c" is
    // still understood as a pair.
    QTest::newRow("garbage numbers") << QStringList {"x", "a", "-3", "b", "2", "c"} << 4 << 4
                                     << "2:c";
    QTest::newRow("empty output") << QStringList() << 3 << 3 << QString();
    QTest::newRow("no line count, last pair for 12")
            << QStringList {"1", "a", "12", "m"} << 0 << 13 << "1:a;12:m";
    QTest::newRow("no line count, huge number")
            << QStringList {"1", "a", "2000000000", "m"} << 0 << 0 << QString();
}

void tst_KIVCodeEditorScan::nameScanOutput()
{
    QFETCH(QStringList, output);
    QFETCH(int, lineCount);
    QFETCH(int, size);
    QFETCH(QString, expected);
    QVector<QStringList> table;
    KIVCodeEditor::mergeNameScan(table, output, lineCount);
    // The size is compared on its own because the text built below shows only the entries that
    // hold names.
    QCOMPARE(table.size(), size);
    QStringList entries;
    for (int i = 0; i < table.size(); ++i) {
        if (!table.at(i).isEmpty())
            entries << QStringLiteral("%1:%2").arg(i).arg(table.at(i).join(QLatin1Char(',')));
    }
    QCOMPARE(entries.join(QLatin1Char(';')), expected);
}

void tst_KIVCodeEditorScan::nameScanSizesFromTheOutput()
{
    // A table that already holds entries is shrunk or grown as asked.
    QVector<QStringList> table(20, QStringList {"old"});
    KIVCodeEditor::mergeNameScan(table, {"2", "new"}, 4);
    QCOMPARE(table.size(), 4);
    QCOMPARE(table.at(2), (QStringList {"old", "new"}));
}

void tst_KIVCodeEditorScan::blockScanOutput()
{
    QVector<QList<int>> flow(8);
    KIVCodeEditor::mergeBlockScan(flow, {"5,1,3", "", "garbage", "8,1", "9,2", "2,,1"});
    QCOMPARE(flow.at(5), (QList<int> {1, 3}));
    // Start 3 is already there and is not repeated; only 4 is added.
    KIVCodeEditor::mergeBlockScan(flow, {"5,3,4"});
    QCOMPARE(flow.at(5), (QList<int> {1, 3, 4}));
    // Empty parts read as 0, like any other part that is not a number.
    QCOMPARE(flow.at(2), (QList<int> {0, 1}));
    // "garbage" is line 0, which has no parts beyond it.
    QVERIFY(flow.at(0).isEmpty());
}

void tst_KIVCodeEditorScan::scannersFillTheTables()
{
    const QString path = f->writeFile(QStringLiteral("loop.c"), LoopSource);
    KIVCodeEditor *editor = f->open(path);
    QCOMPARE(editor->staticCheckerName(), QStringLiteral("cppcheck"));
    // One entry per line and one for the end.
    QCOMPARE(f->variables.size(), editor->getBaseEditor()->document()->blockCount() + 1);
    QVERIFY(f->variables.at(5).contains(QStringLiteral("sum")));
    QVERIFY(f->variables.at(5).contains(QStringLiteral("i")));
    QVERIFY(editor->controlFlow().at(5).contains(4));
    const QStringList onLine = editor->getVariablesOnLines(false, 5, -1);
    QVERIFY(!onLine.contains(QStringLiteral("n")));
    QVERIFY(editor->getVariablesOnLines(true, 5, -1).contains(QStringLiteral("n")));

    // A second editor of the file shares the table and does not scan it again.
    f->variables[7] = QStringList {"marker"};
    KIVCodeEditor *second = f->open(path);
    QCOMPARE(second->getVariablesOnLines(false, 7, -1), QStringList {"marker"});
    QCOMPARE(second->controlFlow(), editor->controlFlow());
}

void tst_KIVCodeEditorScan::failedScannerKeepsTheTable_data()
{
    // onLine3 lists the names expected to be added behind the one the table already has; an empty
    // list means the table is unchanged.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QStringList>("onLine3");
    QTest::newRow("complete") << 0 << QByteArray("3\nsum\n3\ni\n") << QStringList{"sum", "i"};
    // Output that ends without a newline still counts in full when the status is 0.
    QTest::newRow("last line cut") << 0 << QByteArray("3\nsum\n3\ni") << QStringList{"sum", "i"};
    QTest::newRow("nothing printed") << 0 << QByteArray() << QStringList{};
    QTest::newRow("buffer overflow") << 2 << QByteArray("3\nsum\n") << QStringList{};
    // Shells usually report 137 for a process ended by signal 9 (128 + 9). The records are
    // complete here, yet the status alone rules them out.
    QTest::newRow("killed") << 137 << QByteArray("3\nsum\n3\ni\n") << QStringList{};
}

void tst_KIVCodeEditorScan::failedScannerKeepsTheTable()
{
    QFETCH(int, status);
    QFETCH(QByteArray, printed);
    QFETCH(QStringList, onLine3);
    // A scanner double with a blank in its path: it reads its input, prints
    // the records and ends with the status.
    QDir(f->dir.path()).mkpath(QStringLiteral("scan ners"));
    // The script reads all its input first, so the side that writes to it does not meet a closed
    // pipe. The records become the format of a shell printf inside single quotes, so they must not
    // contain a quote, percent sign or backslash.
    const QString scanner = f->writeFile(QStringLiteral("scan ners/namescan"),
                                         "#!/bin/sh\ncat >/dev/null\nprintf '" + printed
                                             + "'\nexit " + QByteArray::number(status) + "\n");
    QVERIFY(QFile::setPermissions(scanner, QFile::ReadOwner | QFile::ExeOwner));
    const QString source = f->writeFile(QStringLiteral("a.c"), f->lines(4));
    if (status != 0) {
        // The message has to be announced before the command runs, and the test fails if it never
        // comes. It names the command in its quoted form because of the blank in the path.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(KIVCodeEditor::quoteArgument(scanner)
                                        + QStringLiteral(" ended with exit status %1; its "
                                                         "output is not used.")
                                              .arg(status)));
    }
    QVector<QStringList> variables{{}, {}, {}, {QStringLiteral("kept")}, {}};
    KIVCodeEditor::applyGrabCommand(variables, KIVCodeEditor::quoteArgument(scanner),
                                    Portal::getSourceCodeReaderInstance(), source, 5);
    QCOMPARE(variables.size(), 5);
    QCOMPARE(variables.at(3), QStringList{QStringLiteral("kept")} + onLine3);
}

void tst_KIVCodeEditorScan::blockScannerOverflowKeepsTheTable()
{
    // The loop's records come first; then a ")" followed by more text
    // without ";" or "{" than the block scanner's input buffer holds.
    QByteArray text = QByteArray(LoopSource) + "int later(int n)\n";
    // Each added line has 10 characters, so about 20,000 follow the ")" without a ";" or "{".
    for (int i = 0; i < 2000; ++i)
        text += "    n = n\n";
    const QString path = f->writeFile(QStringLiteral("overflow.c"), text);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "cxx-blockscan.* ended with exit status 2; its output is not used\\.")));
    KIVCodeEditor *editor = f->open(path);
    QVERIFY(!editor->controlFlow().isEmpty());
    for (const QList<int> &starts : editor->controlFlow())
        QVERIFY(starts.isEmpty());
}

void tst_KIVCodeEditorScan::mainArgumentsLeftOutOfTheFunctionHeader()
{
    const QString path = f->writeFile(QStringLiteral("main.c"),
                                      "int main(int argc, char **argv)\n"
                                      "{\n"
                                      "    int n = argc + extra;\n"
                                      "    while (n > 0) {\n"
                                      "        n = n - 1;\n"
                                      "    }\n"
                                      "    return n;\n"
                                      "}\n");
    // Ten entries cover the eight lines of this file, so the indexes assigned below exist.
    f->variables.resize(10);
    KIVCodeEditor *editor = f->open(path);
    // Names of the header line as the scanner would give them.
    f->variables[1] = QStringList {"argc", "argv", "environ", "extra"};
    f->variables[3] = QStringList {"n", "argc", "extra"};
    f->variables[4] = QStringList {"n"};
    f->variables[5] = QStringList {"n"};
    QVERIFY(!editor->controlFlow().at(5).isEmpty());
    QCOMPARE(editor->controlFlow().at(5).first(), 1);
    QCOMPARE(editor->getVariablesOnLines(true, 5, -1), (QStringList {"n", "extra"}));
    // On the line itself they count.
    QCOMPARE(editor->getVariablesOnLines(true, 3, -1), (QStringList {"n", "argc", "extra"}));
    QCOMPARE(editor->getVariablesOnLines(false, 3, 5), (QStringList {"n", "argc", "extra"}));

    // The menu offers the tracepoint with the enclosing statements' names too.
    new VProcessGroup(QStringLiteral("All"), Qt::blue);
    QMenu menu;
    // The signal is handled directly in the same thread, so the menu is filled when emit returns.
    emit editor->getBaseEditor()->markContextMenuRequested(5, &menu);
    QCOMPARE(actionTexts(menu), (QStringList {"Add breakpoint ", "Add tracepoint (n)",
                                              "Add tracepoint (n, extra)"}));
    QSignalSpy tracepoints(editor, &KIVCodeEditor::requestTracepoint);
    actionNamed(menu, QStringLiteral("Add tracepoint (n, extra)"))->trigger();
    QCOMPARE(tracepoints.count(), 1);
    // The signal's third argument carries the names of the chosen action, here those of the line
    // and its enclosing statements.
    QCOMPARE(tracepoints.at(0).at(2).toStringList(), (QStringList {"n", "extra"}));
}

void tst_KIVCodeEditorScan::pythonGetsNamesOnly()
{
    const QString path = f->writeFile(QStringLiteral("s.py"),
                                      "def f(a):\n"
                                      "    if a:\n"
                                      "        b = a + 1\n"
                                      "    return b\n");
    f->config->getEditorConfig()->setLintEnabled(true);
    KIVCodeEditor *editor = f->open(path, nullptr, true);
    // Lint is switched on above, so the empty name comes from the language and not from the
    // setting.
    QVERIFY(editor->staticCheckerName().isEmpty());
    QVERIFY(f->variables.at(3).contains(QStringLiteral("b")));
    for (const QList<int> &entry : editor->controlFlow())
        QVERIFY(entry.isEmpty());
    // Python has no block scanner, so there are no enclosing starts and asking for them changes
    // nothing.
    QCOMPARE(editor->getVariablesOnLines(true, 3, -1), editor->getVariablesOnLines(false, 3, -1));

    // The table belongs to the fixture and still holds the Python names; without this the next
    // editor would find them.
    f->variables.clear();
    KIVCodeEditor *plain = f->open(f->writeFile(QStringLiteral("notes.txt"), "a = b\n"));
    QVERIFY(plain->staticCheckerName().isEmpty());
    QVERIFY(f->variables.isEmpty());
    QVERIFY(plain->getVariablesOnLines(true, 1, -1).isEmpty());
}

void tst_KIVCodeEditorScan::unreadableFileIsNotScanned()
{
    // The name would get C scanners, but the file is never written, so neither table entries nor
    // names may appear.
    KIVCodeEditor *editor = f->open(f->dir.filePath(QStringLiteral("gone.c")));
    QVERIFY(f->variables.isEmpty());
    QVERIFY(editor->getVariablesOnLines(true, 1, 3).isEmpty());
    QVERIFY(editor->getVariablesOnCurrentLines(true).isEmpty());
}

void tst_KIVCodeEditorScan::selectionEndingAtALineStart()
{
    // The table is filled before the editor opens, so the file is not scanned and line n holds
    // just the name "vn".
    f->variables.resize(12);
    for (int line = 1; line < 12; ++line)
        f->variables[line] = QStringList {QStringLiteral("v%1").arg(line)};
    KIVCodeEditor *editor =
            f->open(f->writeFile(QStringLiteral("plain.c"), KIVEditorFixture::lines(10)));
    QTextDocument *document = editor->getBaseEditor()->document();
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(3).position() + 3);
    cursor.setPosition(document->findBlockByNumber(6).position(), QTextCursor::KeepAnchor);
    editor->getBaseEditor()->setTextCursor(cursor);
    QCOMPARE(editor->getVariablesOnCurrentLines(false), (QStringList {"v4", "v5", "v6"}));
    cursor.setPosition(document->findBlockByNumber(8).position() + 2);
    // The editor works on its own copy of the cursor, so a moved cursor counts only after it is
    // set again.
    editor->getBaseEditor()->setTextCursor(cursor);
    QCOMPARE(editor->getVariablesOnCurrentLines(false), QStringList {"v9"});
}

void tst_KIVCodeEditorScan::checkerRunsInTheBackground()
{
    // The installation here has no checker wrapper: the task reports that
    // it did not run to its end, on line 1, and the editor keeps working.
    f->config->getEditorConfig()->setLintEnabled(true);
    KIVCodeEditor *editor =
            f->open(f->writeFile(QStringLiteral("k.c"), KIVEditorFixture::lines(5)), nullptr, true);
    QCOMPARE(editor->staticCheckerName(), QStringLiteral("cppcheck"));
    // The check runs the event loop while it waits, which lets the background task's result reach
    // the editor; it gives up after ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->warnings().isEmpty(), 10000);
    QCOMPARE(editor->warnings().value(1), QStringLiteral("cppcheck crashed.or was cancelled."));
    // Editing clears the warnings.
    editor->getBaseEditor()->insertPlainText(QStringLiteral("int y;\n"));
    QVERIFY(editor->warnings().isEmpty());
}

void tst_KIVCodeEditorScan::checkerFailureWarnings_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("ranToItsEnd");
    QTest::addColumn<QString>("warning");
    // The exit code is 0 here, so a run that did not reach its end must be reported whatever the
    // code says.
    QTest::newRow("crashed") << 0 << false << "cppcheck crashed.or was cancelled.";
    QTest::newRow("exit code") << 3 << true << "cppcheck exited with exit code 3.";
    QTest::newRow("clean") << 0 << true << QString();
}

void tst_KIVCodeEditorScan::checkerFailureWarnings()
{
    QFETCH(int, exitCode);
    QFETCH(bool, ranToItsEnd);
    QFETCH(QString, warning);
    KIVCodeEditor *editor =
            f->open(f->writeFile(QStringLiteral("c.c"), KIVEditorFixture::lines(5)));
    // Neither line has the checker's "[file:line]: (severity) message" form, so they add no
    // warnings and the count below covers the failure alone.
    const QStringList output {"garbage", ""};
    // The slot is found by name and argument types at run time. A changed name or signature still
    // compiles, but invokeMethod() then returns false and the test fails here.
    QVERIFY(QMetaObject::invokeMethod(editor, "staticCodeCheckProcessFinished",
                                      Q_ARG(QStringList, output),
                                      Q_ARG(int, exitCode), Q_ARG(bool, ranToItsEnd)));
    const QMultiMap<int, QString> warnings = editor->warnings();
    if (warning.isEmpty()) {
        QVERIFY(warnings.isEmpty());
    } else {
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.value(1), warning);
    }
}

void tst_KIVCodeEditorScan::modelRows()
{
    // Not under QAbstractItemModelTester: a row's display value is the list
    // of the line's names, which its display check wants as one text.
    QVector<QStringList> table {{}, {"a"}, {"b", "c"}};
    // The model works on the caller's table through the pointer, so inserting and removing rows
    // changes the table itself.
    KIVCodeEditor::VariablesOnLineModel model(&table, nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.rowCount(), 3);
    // The rows form a flat list: an entry has no children.
    QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toStringList(),
             (QStringList {"b", "c"}));
    QVERIFY(!model.data(model.index(2, 0), Qt::ToolTipRole).isValid());
    // A negative row, a count of 0 and a row past the end are refused; with three rows, 4 is too
    // far but 3 appends.
    QVERIFY(!model.insertRows(-1, 1));
    QVERIFY(!model.insertRows(0, 0));
    QVERIFY(!model.insertRows(4, 1));
    QVERIFY(model.insertRows(3, 2));
    // The new row at 1 pushes "a" from index 1 to 2, and the table grows from 3 + 2 to 6 entries.
    QVERIFY(model.insertRows(1, 1));
    QCOMPARE(table.size(), 6);
    QCOMPARE(table.at(2), QStringList {"a"});
    // Rows 5 and 6 are asked for but 5 is the last, so the whole removal is refused rather than
    // cut short.
    QVERIFY(!model.removeRows(5, 2));
    QVERIFY(!model.removeRows(0, 0));
    QVERIFY(model.removeRows(1, 1));
    QCOMPARE(table.at(1), QStringList {"a"});
    // The refused calls must not signal, or views would count rows that do not exist; only the two
    // accepted insertions do.
    QCOMPARE(inserted.count(), 2);
    // The signal carries parent, first and last row: two rows inserted at 3 occupy 3 and 4.
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    QCOMPARE(removed.count(), 1);
    model.reset();
    QCOMPARE(reset.count(), 1);
    // A reset tells the views to read again and leaves the table alone: six entries less the
    // removed one are five.
    QCOMPARE(model.rowCount(), 5);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included at
// the end, where the class is known.
QTEST_MAIN(tst_KIVCodeEditorScan)
#include "tst_kivcodeeditorscan.moc"
