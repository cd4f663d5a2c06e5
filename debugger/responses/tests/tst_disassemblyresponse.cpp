/*
 * Tests the two disassembly answers: one that holds instructions as separate fields, and one that
 * holds source and assembler lines as the debugger printed them. Both are filled in code, written
 * to XML, read back through the factory and compared by their listing text. Malformed XML is read
 * directly, to pin down what the reader refuses and what it keeps. The remaining tests give raw
 * debugger text to the interleaved answer's parser and to its static helpers for locations and
 * addresses.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

namespace {

// Gives an instruction with neither symbol nor operands, so the rows also show that a reader
// accepts one without them. Address and bytes are inserted as given, which lets rows pass
// malformed ones.
QString instruction(const QString &address, const QString &bytes)
{
    return QStringLiteral("<instruction><address>%1</address><bytes>%2</bytes><name>nop</name>"
                          "</instruction>")
            .arg(address, bytes);
}

} // namespace

class TestDisassemblyResponse : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void roundTrip();
    void text_data();
    void text();
    void interleavedRoundTrip();
    void interleavedIgnoresEmptyLines();
    void parseGdbOutput_data();
    void parseGdbOutput();
    void parseLineOrAddress_data();
    void parseLineOrAddress();
    void parseAddress_data();
    void parseAddress();
};

// The count column is checked for failed reads too, so it states how many instructions remain in
// the object after an error.
void TestDisassemblyResponse::reading_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("good") << instruction("0x4005d0", "ff") << "bits=\"64\"" << true << 1;
    // The address needs the lower-case prefix "0x"; an upper-case X or a missing prefix fails the
    // whole read.
    QTest::newRow("upper-case X") << instruction("0X4005d0", "ff") << "" << false << 0;
    QTest::newRow("no prefix") << instruction("4005d0", "ff") << "" << false << 0;
    // Bytes are pairs of hex digits with exactly one blank between them, so a doubled blank and a
    // trailing one are both errors.
    QTest::newRow("two spaces") << instruction("0x1", "ff  00") << "" << false << 0;
    QTest::newRow("trailing space") << instruction("0x1", "ff ") << "" << false << 0;
    QTest::newRow("bad bits") << instruction("0x1", "ff") << "bits=\"x\"" << false << 0;
    // Instructions are stored as they are read and not rolled back: the first is kept when "zz"
    // stops the second, which gives false with a count of 1.
    QTest::newRow("earlier ones stay") << instruction("0x1", "90") + instruction("0x2", "zz") << ""
                                       << false << 1;
    // The unknown element has a child of its own, so the reader must skip the complete subtree to
    // find the instruction after it.
    QTest::newRow("unknown child skipped") << "<other><x/></other>" + instruction("0x1", "90")
                                           << "" << true << 1;
}

void TestDisassemblyResponse::reading()
{
    QFETCH(QString, body);
    QFETCH(QString, attributes);
    QFETCH(bool, ok);
    QFETCH(int, count);
    DisassemblyResponse answer;
    // The helper is qualified because the local variable answer hides the function of the same
    // name.
    QCOMPARE(reads(answer, responsetest::answer(DISASSEMBLY, body, attributes)), ok);
    QCOMPARE(answer.instructions().size(), count);
}

void TestDisassemblyResponse::roundTrip()
{
    DisassemblyResponse answer;
    answer.setAddressBits(64);
    answer.addInstruction({0x4005d0, QStringLiteral("main+4"), QByteArray("\x48\x89\xe5", 3),
                           QStringLiteral("mov"), QStringLiteral("%rsp,%rbp")});
    // An instruction with nothing but an address must survive the trip as well, so the size check
    // below expects 2.
    answer.addInstruction({0x4005d3, QString(), QByteArray(), QString(), QString()});
    const QString text = answer.toString();
    QScopedPointer<Response> holder;
    auto *back = fromFactory<DisassemblyResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->addressBits(), 64);
    QCOMPARE(back->instructions().size(), 2);
    QCOMPARE(back->instructions().first().bytes, QByteArray("\x48\x89\xe5", 3));
    QCOMPARE(back->text(), answer.text());
    QVERIFY(text.contains(QLatin1String("<bytes>48 89 e5</bytes>")));
    // An empty name is still written as an element. Either spelling is accepted, since both mean
    // the same in XML.
    QVERIFY(text.contains(QLatin1String("<name></name>")) || text.contains(QLatin1String("<name/>")));
}

// With 32 bits the digits are padded with blanks to 32 / 4 = 8 places, so "4005d" gets three
// blanks after the "0x". With 0 bits there is no padding. A symbol follows the address after one
// blank, before the colon.
void TestDisassemblyResponse::text_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no bits") << 0 << "" << "0x4005d:    nop x\n";
    QTest::newRow("32 bits") << 32 << "" << "0x   4005d:    nop x\n";
    QTest::newRow("symbol") << 0 << "f+1" << "0x4005d f+1:    nop x\n";
}

void TestDisassemblyResponse::text()
{
    QFETCH(int, bits);
    QFETCH(QString, symbol);
    QFETCH(QString, expected);
    DisassemblyResponse answer;
    answer.setAddressBits(bits);
    answer.addInstruction({0x4005d, symbol, QByteArray(), QStringLiteral("nop"), QStringLiteral("x")});
    QCOMPARE(answer.text(), expected);
}

void TestDisassemblyResponse::interleavedRoundTrip()
{
    InterleavedDisassemblyResponse answer;
    answer.fileName(QStringLiteral("/src/a.c"));
    answer.addInstruction({QStringLiteral("12\t  x = 1;")});
    answer.addInstruction({QStringLiteral("   0x4005d0 <+4>:\tmov %rsp,%rbp")});
    const QString text = answer.toString();
    // The search text has no closing bracket, so it also matches longer tag names that begin the
    // same way. Two lines were added, yet three matches are expected.
    QCOMPARE(text.count(QLatin1String("<instruction")), 3);
    QScopedPointer<Response> holder;
    auto *back = fromFactory<InterleavedDisassemblyResponse>(text, holder);
    QVERIFY(back);
    QCOMPARE(back->text(), answer.text());
    QCOMPARE(back->getFilename(), QStringLiteral("/src/a.c"));
}

// A line without text is not stored, so the answer stays invalid as if nothing had been added.
void TestDisassemblyResponse::interleavedIgnoresEmptyLines()
{
    InterleavedDisassemblyResponse answer;
    answer.addInstruction({QString()});
    QVERIFY(!answer.isValid());
}

// Text before the "Dump of" line and after the end line is dropped, and so are those two lines.
// The "=>" marker becomes two blanks, which keeps the columns aligned, and "\r\n" becomes "\n".
// Without a header the listing is empty; without an end line it runs to the end of the output. The
// last row also shows that the header may start in lower case.
void TestDisassemblyResponse::parseGdbOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("listing");
    QTest::newRow("dump") << "junk\r\nDump of assembler code for function main:\r\n"
                             "=> 0x1 <+0>:\tpush %rbp\r\n   0x2 <+1>:\tret\r\n"
                             "End of assembler dump.\r\nafter\n"
                          << "   0x1 <+0>:\tpush %rbp\n   0x2 <+1>:\tret\n";
    QTest::newRow("no dump") << "0x1 push\n" << "";
    QTest::newRow("no end") << "dump of\n10\tx;\n" << "10\tx;\n";
}

void TestDisassemblyResponse::parseGdbOutput()
{
    QFETCH(QString, output);
    QFETCH(QString, listing);
    InterleavedDisassemblyResponse answer;
    answer.parseGdbOutput(output);
    QCOMPARE(answer.text(), listing);
}

// The location is the address or source line number at the start of a line, after blanks and an
// optional "=>" marker. A line that starts with a letter gives an empty string.
void TestDisassemblyResponse::parseLineOrAddress_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("location");
    QTest::newRow("marker and address") << "=> 0x4005d0 <+4>:\tmov" << "0x4005d0";
    QTest::newRow("address") << "   0x4005d0 <+4>:\tmov" << "0x4005d0";
    QTest::newRow("line number") << "12\t  x = 1;" << "12";
    QTest::newRow("letter") << "main () at a.c" << "";
    // Digits after the tab belong to the source text and must not be taken for the location: the
    // answer is 7, not 42. The next two rows check the same for a numeric Fortran label and for
    // instruction bytes.
    QTest::newRow("text starting with a number") << "7\t  42 + x;" << "7";
    QTest::newRow("Fortran label") << "15\t100   continue" << "15";
    QTest::newRow("address then bytes") << "   0x4005d0 <+4>:\t48 89 e5" << "0x4005d0";
}

void TestDisassemblyResponse::parseLineOrAddress()
{
    QFETCH(QString, line);
    QFETCH(QString, location);
    QCOMPARE(InterleavedDisassemblyResponse::parseLineOrAddressString(line), location);
}

// Digits are read as hex with or without the prefix, so "ff" gives 15 * 16 + 15 = 255. Text that
// is not hex gives 0, which a caller cannot tell from a real address of zero.
void TestDisassemblyResponse::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("address");
    QTest::newRow("prefixed") << "0x4005d0" << quint64(0x4005d0);
    QTest::newRow("bare") << "ff" << quint64(255);
    QTest::newRow("not hex") << "zz" << quint64(0);
}

void TestDisassemblyResponse::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(quint64, address);
    QCOMPARE(InterleavedDisassemblyResponse::parseAddress(text), address);
}

QTEST_GUILESS_MAIN(TestDisassemblyResponse)
#include "tst_disassemblyresponse.moc"
