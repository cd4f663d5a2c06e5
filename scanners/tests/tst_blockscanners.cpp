// The three block scanners, run as programs: for each line the start lines
// of the statements around it, one record per line.
#include "scannerrun.h"

#include <QtTest>

// Each test hands a text to one of the scanner programs through runScanner and compares what the
// program wrote, so the tests share no state and any one can run alone. A record is the line's
// number followed by the start lines of the statements still open when that line begins, outermost
// first. Table-driven slots pin single records for small inputs; the others check limits: nesting
// depth, buffer size and damaged input.
class tst_BlockScanners : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first to fill a table, then the slot of the same name
    // once per row, so the two names must change together.
    void records_data();
    void records();
    void deepNestingKeeps255();
    void fortranReplaceAtFullStack();
    void lookAheadBeyondBufferIsFatal();
    void longFortranTokenGrowsBuffer();
    void longCommentsFitTheBuffer_data();
    void longCommentsFitTheBuffer();
    void badInputKeepsOneRecordPerLine_data();
    void badInputKeepsOneRecordPerLine();
};

// Records are written as "1 2,1 3,1": one record per output line.
static QStringList recordList(const char* text)
{
    // The blank separates records and the comma stays inside one: "1 4,1,3" becomes the two
    // entries "1" and "4,1,3".
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void tst_BlockScanners::records_data()
{
    // QFETCH finds a column by this name and type, so both must match the variables that records()
    // fetches.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");

    const QString cxx = QStringLiteral("cxx-blockscan");
    const QString f77 = QStringLiteral("f77-blockscan");
    const QString f90 = QStringLiteral("f90-blockscan");

    QTest::newRow("cxx: empty") << cxx << QByteArray() << recordList("1");
    QTest::newRow("cxx: one line") << cxx << QByteArray("int x;") << recordList("1");
    QTest::newRow("cxx: one line ended") << cxx << QByteArray("int x;\n") << recordList("1 2");
    QTest::newRow("cxx: main with loop and else")
        << cxx
        << QByteArray("#include <stdio.h>\n"
                      "\n"
                      "int main() {\n"
                      "for (int i = 0; i < 10; i++) {\n"
                      "printf(\"x\");\n"
                      "}\n"
                      "if (a)\n"
                      "b();\n"
                      "else {\n"
                      "c();\n"
                      "}\n"
                      "return 0;\n"
                      "}\n")
        << recordList("1 2 3 4,3 5,3,4 6,3,4 7,3 8,3,7 9,3 10,3,9 11,3,9 12,3 13,3 14");
    QTest::newRow("cxx: else if and switch")
        << cxx
        << QByteArray("void f(int a)\n"
                      "{\n"
                      "if (a) {\n"
                      "x();\n"
                      "} else if (b) {\n"
                      "y();\n"
                      "} else {\n"
                      "z();\n"
                      "}\n"
                      "switch (a) {\n"
                      "case 1:\n"
                      "break;\n"
                      "}\n"
                      "}\n")
        << recordList("1 2,1 3,1 4,1,3 5,1,3 6,1,5,5 7,1,5,5 8,1,7 9,1,7 10,1 11,1,10 12,1,10 13,1,10 14,1 15");
    QTest::newRow("cxx: directive after blank line")
        << cxx << QByteArray("int x;\n\n#define A 1\nint y;\n") << recordList("1 2 3 4 5");
    // The for and its brace stand on the continuation line of the directive and open nothing, but
    // that line still gets its own record.
    QTest::newRow("cxx: continued directive")
        << cxx << QByteArray("#define LOOP \\\n  for (;;) {\nint y;\n") << recordList("1 2 3 4");
    QTest::newRow("cxx: do while")
        << cxx << QByteArray("void f() {\ndo {\nx();\n} while (c);\ny();\n}\n")
        << recordList("1 2,1 3,1 4,1 5,1 6,1 7");
    QTest::newRow("cxx: text in strings and comments")
        << cxx
        << QByteArray("void f() {\ns = \"{ if (x) {\"; c = '{';\n// if (y) {\n/* for (;;) {\n*/ z();\n}\n")
        << recordList("1 2,1 3,1 4,1 5,1 6,1 7");
    QTest::newRow("cxx: case with parentheses")
        << cxx << QByteArray("case (1):\nx;\ny;\n") << recordList("1 2,1 3 4");
    QTest::newRow("cxx: keyword inside a name")
        << cxx << QByteArray("iffy (a);\nformat (b)\nc;\n") << recordList("1 2 3 4");
    QTest::newRow("cxx: class body pushes nothing")
        << cxx << QByteArray("struct S {\nint a;\n};\n") << recordList("1 2 3 4");

    QTest::newRow("f77: program with labelled do")
        << f77
        << QByteArray("C comment line\n"
                      "      PROGRAM MAIN\n"
                      "      DO 10 I = 1, N\n"
                      "      IF (X .GT. 0) THEN\n"
                      "      Y = 1\n"
                      "      ELSE IF (X .LT. 0) THEN\n"
                      "      Y = 2\n"
                      "      ELSE\n"
                      "      Y = 3\n"
                      "      END IF\n"
                      "   10 CONTINUE\n"
                      "      END\n")
        << recordList("1 2 3,2 4,2,3 5,2,3,4 6,2,3,4 7,2,3,6 8,2,3,6 9,2,3,8 10,2,3,8 11,2,3 12,2,3 13,2");
    QTest::newRow("f90: select and function")
        << f90
        << QByteArray("program main\n"
                      "integer :: i\n"
                      "do i = 1, n\n"
                      "select case (i)\n"
                      "case (1)\n"
                      "x = 1\n"
                      "case default\n"
                      "x = 2\n"
                      "end select\n"
                      "end do\n"
                      "contains\n"
                      "function f(x)\n"
                      "if (x > 0) y = 1\n"
                      "end function f\n"
                      "end program main\n")
        << recordList("1 2,1 3,1 4,1,3 5,1,3,4 6,1,3,5 7,1,3,5 8,1,3,7 9,1,3,7 10,1,3 11,1 12,1 13,1,12 14,1,12,13 15 16");
    QTest::newRow("f77: empty") << f77 << QByteArray() << recordList("1");
    QTest::newRow("f77: column 1 makes comments")
        << f77 << QByteArray("      DO I = 1, N\nCDO\n*IF\n!IF\n1DO\n      END DO\n")
        << recordList("1 2,1 3,1 4,1 5,1 6,1 7");
    QTest::newRow("f90: column 1 is code")
        << f90 << QByteArray("C = 1\nDO I = 1, N\nEND DO\n") << recordList("1 2 3,2 4");
    QTest::newRow("f77: hash with name in column 1 is a comment")
        << f77 << QByteArray("#if A\n      DO I = 1, N\n") << recordList("1 2 3,2");
    QTest::newRow("f90: directive after blank lines")
        << f90 << QByteArray("\n\n#define DO 1\nx = 1\n") << recordList("1 2 3 4 5");
    // The line end parts the two words: else replaces the 1 with 2, then the if adds 3. On one
    // line they would make a single replacement.
    QTest::newRow("f90: else at line end, if on the next")
        << f90 << QByteArray("if (a) then\nelse\nif (b) then\n") << recordList("1 2,1 3,2 4,2,3");
    // The names begin with do, if and end, which must not count as those keywords.
    QTest::newRow("f90: keywords only as whole names")
        << f90 << QByteArray("double = iflag + endx\n") << recordList("1 2");
    QTest::newRow("f90: end and do apart are two keywords")
        << f90 << QByteArray("do\nend  do\nx\nend\tdo\n") << recordList("1 2,1 3,2 4,2 5,4");
    QTest::newRow("f90: end= in a read pops")
        << f90 << QByteArray("do\nread(5, end=10) x\ny\n") << recordList("1 2,1 3 4");
    QTest::newRow("cxx: keyword and parenthesis on separate lines")
        << cxx << QByteArray("if\n(c)\nx;\ny;\n") << recordList("1 2,1 3,1 4 5");
    QTest::newRow("cxx: lambda body and parenthesis in a string")
        << cxx << QByteArray("auto l = [](int a) {\nf(\")\");\n};\n") << recordList("1 2,1 3,1 4");
    // As with "end  do", the wider gap makes two keywords: end removes the 2 and function adds the
    // 3, which leaves "4,1,3".
    QTest::newRow("f90: two spaces before function")
        << f90 << QByteArray("do\ndo\nend  function\n") << recordList("1 2,1 3,1,2 4,1,3");
}

void tst_BlockScanners::records()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);

    const ScannerRun run = runScanner(program, input);
    // Checked first, since a failed check leaves the slot and the exit code of a run that did not
    // finish means nothing.
    QVERIFY2(run.finished, qPrintable(program));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(outputLines(run.out), expected);
    QVERIFY(run.err.isEmpty());
}

void tst_BlockScanners::deepNestingKeeps255()
{
    QByteArray input;
    for (int i = 0; i < 300; ++i)
        input += "if (c) {\n";
    const ScannerRun run = runScanner(QStringLiteral("cxx-blockscan"), input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = outputLines(run.out);
    QCOMPARE(lines.size(), 301);
    QCOMPARE(lines.at(254).split(QLatin1Char(',')).size(), 1 + 254);
    QCOMPARE(lines.at(255).split(QLatin1Char(',')).size(), 1 + 255);
    QCOMPARE(lines.at(300).split(QLatin1Char(',')).size(), 1 + 255);
    QVERIFY(lines.at(300).endsWith(QLatin1String(",254,255")));
}

void tst_BlockScanners::fortranReplaceAtFullStack()
{
    QByteArray input;
    for (int i = 0; i < 260; ++i)
        input += "do\n";
    input += "else\n";
    const ScannerRun run = runScanner(QStringLiteral("f90-blockscan"), input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = outputLines(run.out);
    QCOMPARE(lines.size(), 262);
    const QStringList last = lines.last().split(QLatin1Char(','));
    QCOMPARE(last.size(), 1 + 255);
    // The innermost of the 255 kept statements is now the "else" on line 261.
    QCOMPARE(last.at(254), QStringLiteral("254"));
    QCOMPARE(last.at(255), QStringLiteral("261"));
}

void tst_BlockScanners::lookAheadBeyondBufferIsFatal()
{
    // After "f()" the scanner must look on for a brace to know whether a body follows, and 17000
    // characters of a name do not fit its fixed buffer. The records begun before that point must
    // still arrive.
    QByteArray input("int a;\nint b;\nf()");
    input += QByteArray(17000, 'x');
    input += "{\n";
    const ScannerRun run = runScanner(QStringLiteral("cxx-blockscan"), input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(outputLines(run.out), recordList("1 2 3"));
    // This is the message of a flex scanner whose buffer cannot grow, which ends the program with
    // exit code 2.
    QCOMPARE(run.err, QByteArray("input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"));
}

void tst_BlockScanners::longFortranTokenGrowsBuffer()
{
    // The Fortran block scanners look ahead nowhere, so a long name is read whole.
    QByteArray input("do\n");
    input += QByteArray(40000, 'x');
    input += "\nend do\n";
    for (const char* program : {"f77-blockscan", "f90-blockscan"}) {
        const ScannerRun run = runScanner(QString::fromLatin1(program), input);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(outputLines(run.out).size(), 4);
    }
}

void tst_BlockScanners::longCommentsFitTheBuffer_data()
{
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<QStringList>("expected");

    // The comment is read a character at a time: its length is not a token's.
    QTest::newRow("line comment") << QByteArray("// ") << recordList("1 2,1 3,1 4,1");
    QTest::newRow("block comment") << QByteArray("/* ") << recordList("1 2,1 3,1 4,1");
    QTest::newRow("string") << QByteArray("s = \"") << recordList("1 2,1 3,1 4,1");
}

void tst_BlockScanners::longCommentsFitTheBuffer()
{
    QFETCH(QByteArray, opener);
    QFETCH(QStringList, expected);

    QByteArray input("f() {\n");
    input += opener + QByteArray(40000, 'a') + "\n";
    input += "*/\"; g();\n";
    const ScannerRun run = runScanner(QStringLiteral("cxx-blockscan"), input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(outputLines(run.out), expected);
}

void tst_BlockScanners::badInputKeepsOneRecordPerLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");

    static const char binaryText[] = "\0\x01\xff\xfe{}}}\n\x80\x7f\"\n'\n/*\n";
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end; the one subtracted is the literal's own terminator.
    const QByteArray binary(binaryText, sizeof binaryText - 1);
    // Closing braces come first, while nothing is open to close.
    const QByteArray unbalanced("}}}}\n{{\nif (\n\"open string\n/* open comment\n");
    for (const char* program : {"cxx-blockscan", "f77-blockscan", "f90-blockscan"}) {
        QTest::addRow("%s: binary", program) << QString::fromLatin1(program) << binary;
        QTest::addRow("%s: unbalanced", program) << QString::fromLatin1(program) << unbalanced;
    }
}

void tst_BlockScanners::badInputKeepsOneRecordPerLine()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);

    const ScannerRun run = runScanner(program, input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = outputLines(run.out);
    // The binary text has four newlines and so needs five records, the unbalanced one five and
    // six.
    QCOMPARE(lines.size(), input.count('\n') + 1);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i).section(QLatin1Char(','), 0, 0), QString::number(i + 1));
}

// Needs no display, since it makes a QCoreApplication. The moc file included below is required
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_BlockScanners)
#include "tst_blockscanners.moc"
