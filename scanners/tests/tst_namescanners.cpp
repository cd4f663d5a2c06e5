// The four name scanners, run as programs: the variable names of every line,
// as a line number and a name per record.
#include "scannerrun.h"

#include <QtTest>

// The programs write a line number and a name as two output lines; pairs() joins them to
// "line:name" so that a table row can list them in order. For a member chain the base object comes
// first and the whole chain second. The remaining slots check the cut of long bases, long lines,
// empty input and input that is no valid source.
class tst_NameScanners : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void longBaseIsCut_data();
    void longBaseIsCut();
    void emptyInputGivesNothing();
    void longLines_data();
    void longLines();
    void badInputNeverStops_data();
    void badInputNeverStops();
};

// The records as "line:name", one entry per record.
static QStringList pairs(const QByteArray& out)
{
    const QStringList lines = outputLines(out);
    QStringList result;
    // Stops before a last line without a partner, which would otherwise be read past the end.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        result << lines.at(i) + QLatin1Char(':') + lines.at(i + 1);
    // An odd line is kept as an entry of its own, so that half a record makes the comparison fail
    // and does not vanish.
    if (lines.size() % 2)
        result << QStringLiteral("unpaired:") + lines.last();
    return result;
}

static QStringList expect(const char* text)
{
    // Split at the bar, because names may hold blanks: "1:a . b" is a single entry.
    return QString::fromLatin1(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

void tst_NameScanners::names_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");

    const QString cxx = QStringLiteral("cxx-namescan");
    const QString py = QStringLiteral("py-namescan");
    const QString f90 = QStringLiteral("f90-namescan");
    const QString f77 = QStringLiteral("f77-namescan");

    // Names followed by a parenthesis, such as main and printf, are left out, and so is the type
    // name after struct. A method call gives its object alone: s.method(q) yields s and q, while
    // p.x yields p and p.x.
    QTest::newRow("cxx: main")
        << cxx
        << QByteArray("#include <stdio.h>\n"
                      "int main(int argc, char **argv) {\n"
                      "struct point p;\n"
                      "p.x = argc + obj->count;\n"
                      "printf(\"%d\\n\", p.x); /* done */\n"
                      "s.method(q);\n"
                      "return 0;\n"
                      "}\n")
        << expect("2:argc|2:argv|3:p|4:p|4:p.x|4:argc|4:obj|4:obj->count|5:p|5:p.x|6:s|6:q");
    // Blanks stay in the text: the base is "a " with its trailing blank. A name with :: is one
    // name without a separate base.
    QTest::newRow("cxx: scopes and blanks in chains")
        << cxx << QByteArray("x = ns::value + a . b + p -> q;\n")
        << expect("1:x|1:ns::value|1:a |1:a . b|1:p |1:p -> q");
    // A chain does not reach over the line end: obj and field come out as two names, each with its
    // own line.
    QTest::newRow("cxx: member access on the next line")
        << cxx << QByteArray("a = obj\n.field;\nb = c;\n") << expect("1:a|1:obj|2:field|3:b|3:c");
    // The base ends at the first dot even where an arrow comes earlier: p->q.r has the base p->q,
    // not p.
    QTest::newRow("cxx: first dot wins")
        << cxx << QByteArray("a.b.c; p->q.r;\n") << expect("1:a|1:a.b.c|1:p->q|1:p->q.r");
    // Digits are skipped and a name starts at the first letter, so 0x1F leaves x1F and 10UL leaves
    // UL.
    QTest::newRow("cxx: this and number letters")
        << cxx << QByteArray("this->x = 1e5 + 0x1F + 10UL;\n")
        << expect("1:this|1:this->x|1:e5|1:x1F|1:UL");
    // The name after class is left out across the line end too, while the base class is reported.
    QTest::newRow("cxx: class name on the next line")
        << cxx << QByteArray("class\nFoo : Base {\nint y;\n") << expect("2:Base|3:y");
    // MAX is left out as a name before a parenthesis; its parameter is reported both in the list
    // and in the body. The path in the second directive is read like code, with x as the base of
    // x.h.
    QTest::newRow("cxx: macro names are reported")
        << cxx << QByteArray("#define MAX(a) (a)\n#include <sys/x.h>\n")
        << expect("1:a|1:a|2:sys|2:x|2:x.h");
    QTest::newRow("cxx: comment across lines")
        << cxx << QByteArray("/* a\nb */ c\n// d\ne\n") << expect("2:c|4:e");

    // The class line gives nothing, not even Base. Inside the f-string the parts in braces are
    // read as code, so y and self.z are reported and the word between them is not.
    QTest::newRow("py: class and method")
        << py
        << QByteArray("import os\n"
                      "class Foo(Base):\n"
                      "    def bar(self, x):\n"
                      "        y = self.value + x  # note q\n"
                      "        print(f'{y} and {self.z}')\n"
                      "        return os.path.join(y)\n")
        << expect("1:os|3:self|3:x|4:y|4:self|4:self.value|4:x|5:y|5:self|5:self.z|6:os|6:y");
    QTest::newRow("py: name starting with class")
        << py << QByteArray("classes = [1, 2]\n") << expect("1:classes");
    QTest::newRow("py: loop, numbers, braces")
        << py << QByteArray("for j in range(3):\nx = e1 + 2j\nd = {k: v}\n")
        << expect("1:j|2:x|2:e1|3:d|3:k|3:v");
    // Doubled braces do not hide what they enclose: b is reported like a.
    QTest::newRow("py: doubled braces")
        << py << QByteArray("f'{a} {{b}}'\n") << expect("1:a|1:b");
    QTest::newRow("py: prefixes and triple quotes")
        << py << QByteArray("rb'x' + Rf\"{y}\" + '''a\n' b'''\nz\n") << expect("1:y|3:z");
    // Without a quote behind them the prefix letters are ordinary names.
    QTest::newRow("py: prefix letter alone is a name")
        << py << QByteArray("b = r + f\n") << expect("1:b|1:r|1:f");

    // The names after program, use and call are left out, those after only: are kept. The number
    // 1.5e3 is skipped whole, and so is .gt. in lower case.
    QTest::newRow("f90: program")
        << f90
        << QByteArray("program demo\n"
                      "use mpi, only: mpi_comm_world\n"
                      "integer :: i, ierr\n"
                      "type(point) :: p\n"
                      "! comment x\n"
                      "call mpi_init(ierr)\n"
                      "p%x = 1.5e3 + i\n"
                      "if (p%x .gt. 0) print *, 'str y', n\n"
                      "end program demo\n")
        << expect("2:mpi_comm_world|3:i|3:ierr|4:point|4:p|6:ierr|7:p|7:p%x|7:i|8:p|8:p%x|8:n");
    QTest::newRow("f90: star comment line")
        << f90 << QByteArray("* star comment\nx = 1\n") << expect("2:x");
    // An exponent with d is not part of the number, unlike the e in 1.5e3, so d0 comes out as a
    // name.
    QTest::newRow("f90: blanks in chain, d exponent")
        << f90 << QByteArray("a % b = c\nx = 1.0d0\n") << expect("1:a |1:a % b|1:c|2:x|2:d0");
    // The word after call is skipped as the routine's name; here that is obj, so method is
    // reported alone and not as a chain.
    QTest::newRow("f90: call of a method")
        << f90 << QByteArray("call obj%method(x)\n") << expect("1:method|1:x");
    QTest::newRow("f90: other dot operators are names")
        << f90 << QByteArray("IF (A .LT. B)\n") << expect("1:A|1:LT|1:B");

    // SUB is left out after CALL, but FUNC before a blank and a parenthesis is reported, as is the
    // array X. The statement label and the label after DO give nothing.
    QTest::newRow("f77: program")
        << f77
        << QByteArray("C comment z\n"
                      "      PROGRAM DEMO\n"
                      "      INTEGER I, N\n"
                      "      CALL SUB(N)\n"
                      "      DO 10 I = 1, N\n"
                      "      X(I) = FUNC (I) + 1.0E2\n"
                      "   10 CONTINUE\n"
                      "      WRITE(6,*) 'txt w', X\n"
                      "      END\n")
        << expect("3:I|3:N|4:N|5:I|5:N|6:X|6:I|6:FUNC|6:I|8:X");
    // CALL needs a name on the same line to count as a keyword.
    QTest::newRow("f77: call alone is a name")
        << f77 << QByteArray("      CALL\n      ALLOCATE(A)\n") << expect("1:CALL|2:ALLOCATE|2:A");
}

void tst_NameScanners::names()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);

    const ScannerRun run = runScanner(program, input);
    QVERIFY2(run.finished, qPrintable(program));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(pairs(run.out), expected);
    QVERIFY(run.err.isEmpty());
}

void tst_NameScanners::longBaseIsCut_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("separator");

    QTest::newRow("cxx: dot") << QStringLiteral("cxx-namescan") << QByteArray(".");
    QTest::newRow("cxx: arrow") << QStringLiteral("cxx-namescan") << QByteArray("->");
    QTest::newRow("py") << QStringLiteral("py-namescan") << QByteArray(".");
    QTest::newRow("f90") << QStringLiteral("f90-namescan") << QByteArray("%");
}

void tst_NameScanners::longBaseIsCut()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, separator);

    // The base object is cut to 255 characters; the chain is written whole.
    const QByteArray base(300, 'b');
    const QByteArray chain = base + separator + "member";
    const ScannerRun run = runScanner(program, chain + "\n");
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // The first record holds 255 letters, the second the 300 letters with separator and member.
    // Both are needed: the first shows the cut, the second that the chain is spared.
    QCOMPARE(pairs(run.out), QStringList({QStringLiteral("1:") + QString::fromLatin1(base.left(255)),
                                          QStringLiteral("1:") + QString::fromLatin1(chain)}));
}

void tst_NameScanners::emptyInputGivesNothing()
{
    for (const char* program : {"cxx-namescan", "py-namescan", "f90-namescan", "f77-namescan"}) {
        const ScannerRun run = runScanner(QString::fromLatin1(program), QByteArray());
        QVERIFY2(run.finished, program);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.isEmpty(), program);
    }
}

void tst_NameScanners::longLines_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");
    // One of the rows expects the program to give up, so the exit code is part of the table.
    QTest::addColumn<int>("exitCode");

    const QByteArray longText(40000, 'a');
    const QString cxx = QStringLiteral("cxx-namescan");
    // Comments and strings are skipped a character at a time, whatever their length.
    QTest::newRow("cxx: line comment") << cxx << "// " + longText + "\nb;\n" << expect("2:b") << 0;
    QTest::newRow("cxx: block comment")
        << cxx << "/*\n" + longText + "\n*/ b;\n" << expect("3:b") << 0;
    QTest::newRow("cxx: string") << cxx << "s = \"" + longText + "\"; b;\n" << expect("1:s|1:b") << 0;
    QTest::newRow("f90: comment")
        << QStringLiteral("f90-namescan") << "x = 1 ! " + longText + "\ny\n" << expect("1:x|2:y") << 0;
    QTest::newRow("f77: comment")
        << QStringLiteral("f77-namescan") << "      X = 1 ! " + longText + "\n      Y\n"
        << expect("1:X|2:Y") << 0;
    // A name is one token: beyond the fixed buffer the look-ahead scanners stop.
    QTest::newRow("cxx: name beyond the buffer") << cxx << "b;\n" + longText + ";\n" << expect("1:b") << 2;
    // The Python scanner has no look-ahead rules, so its buffer grows.
    QTest::newRow("py: long name")
        << QStringLiteral("py-namescan") << "b\n" + longText + "\n"
        << QStringList({QStringLiteral("1:b"), QStringLiteral("2:") + QString::fromLatin1(longText)}) << 0;
}

void tst_NameScanners::longLines()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);

    const ScannerRun run = runScanner(program, input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(pairs(run.out), expected);
    // The exit code decides what standard error must hold: the buffer message after a failure,
    // nothing otherwise.
    QCOMPARE(run.err, exitCode ? QByteArray("input buffer overflow, can't enlarge buffer because scanner uses REJECT\n")
                               : QByteArray());
}

void tst_NameScanners::badInputNeverStops_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("input");

    static const char binaryText[] = "\0\x01\xff{}}}\nx\x80\x7f\"\n'\n/*\n";
    // The explicit length keeps the text behind the leading zero byte.
    const QByteArray binary(binaryText, sizeof binaryText - 1);
    const QByteArray unbalanced("}}}}\n{{ a\nf'{ b\n\"open string\n/* open comment\nc\n");
    for (const char* program : {"cxx-namescan", "py-namescan", "f90-namescan", "f77-namescan"}) {
        QTest::addRow("%s: binary", program) << QString::fromLatin1(program) << binary;
        QTest::addRow("%s: unbalanced", program) << QString::fromLatin1(program) << unbalanced;
    }
}

void tst_NameScanners::badInputNeverStops()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, input);

    // Which names such input yields is left open; the checks below hold the shape of the output
    // and the range of its line numbers.
    const ScannerRun run = runScanner(program, input);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // Whole records only, each with a line of the input.
    const QStringList lines = outputLines(run.out);
    QCOMPARE(lines.size() % 2, 0);
    for (int i = 0; i < lines.size(); i += 2) {
        bool ok = false;
        const int line = lines.at(i).toInt(&ok);
        QVERIFY(ok);
        // The unbalanced text has six newlines, so line numbers from 1 to 7 are accepted.
        QVERIFY(line >= 1 && line <= input.count('\n') + 1);
    }
}

// A core application is enough here, as the scanners run as separate programs and no window is
// shown.
QTEST_GUILESS_MAIN(tst_NameScanners)
#include "tst_namescanners.moc"
