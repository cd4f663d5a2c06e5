/*
 * Checks how a position given as text is split into either a function or a file with line and
 * column, and how it is written back. QTest runs parse() once per row of parse_data(), whose
 * values must be streamed in the order and types of the columns. A function leaves line and column
 * at -1, a file without a column gets column 0, and a rejected text leaves the parts empty and is
 * written back unchanged.
 */
#include "common/widgets/positionstring.h"

#include <QtTest>

class tst_PositionString : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void debugOutput();
};

void tst_PositionString::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written");

    // QTest matches the type of a streamed value against its column, so the enumerators are turned
    // into int.
    const int ok = PositionString::OK;
    QTest::newRow("function") << "main" << ok << "main"
                              << "" << -1 << -1 << "main";
    QTest::newRow("file alone is a function") << "foo.c" << ok << "foo.c"
                                              << "" << -1 << -1 << "foo.c";
    QTest::newRow("qualified") << "Class::method" << ok << "Class::method"
                               << "" << -1 << -1 << "Class::method";
    QTest::newRow("global scope") << "::main" << ok << "::main"
                                  << "" << -1 << -1 << "::main";
    // The double colon makes this a function, so the trailing :12 stays part of the name and sets
    // no line.
    QTest::newRow("qualified with line") << "Class::method:12" << ok << "Class::method:12"
                                         << "" << -1 << -1 << "Class::method:12";
    QTest::newRow("file line") << "foo.c:12" << ok << ""
                               << "foo.c" << 12 << 0 << "foo.c:12";
    QTest::newRow("file line column") << "foo.c:12:5" << ok << ""
                                      << "foo.c" << 12 << 5 << "foo.c:12:5";
    // Column 0 counts as no column: toString() drops it and gives foo.c:12, while text() keeps the
    // input.
    QTest::newRow("column 0") << "foo.c:12:0" << ok << ""
                              << "foo.c" << 12 << 0 << "foo.c:12";
    QTest::newRow("escaped colon") << "my\\:file.c:3" << ok << ""
                                   << "my:file.c" << 3 << 0 << "my\\:file.c:3";
    QTest::newRow("empty") << "" << ok << ""
                           << "" << -1 << -1 << "";
    QTest::newRow("no line") << "foo.c:" << int(PositionString::INVALID_LINE_NUMBER) << ""
                             << "" << -1 << -1 << "foo.c:";
    QTest::newRow("no file") << ":12" << int(PositionString::INVALID_FILENAME) << ""
                             << "" << -1 << -1 << ":12";
    // The number of parts decides first: b is no line number either, yet the state is
    // TOO_MANY_PARTS.
    QTest::newRow("too many") << "a:b:c:d" << int(PositionString::TOO_MANY_PARTS) << ""
                              << "" << -1 << -1 << "a:b:c:d";
    QTest::newRow("bad column") << "foo.c:12:x" << int(PositionString::INVALID_COLUMN_NUMBER) << ""
                                << "" << -1 << -1 << "foo.c:12:x";
    // The only colon is escaped and separates nothing, so one part is left. Unlike foo.c above,
    // that is an error and not a function.
    QTest::newRow("too few") << "a\\:b" << int(PositionString::TOO_FEW_PARTS) << ""
                             << "" << -1 << -1 << "a\\:b";
    QTest::newRow("bad line") << "foo.c:x" << int(PositionString::INVALID_LINE_NUMBER) << ""
                              << "" << -1 << -1 << "foo.c:x";
    // 99999999999 exceeds the 2147483647 a 32-bit int holds, so it must be refused and not wrapped
    // to some other line.
    QTest::newRow("line beyond int")
        << "foo.c:99999999999" << int(PositionString::INVALID_LINE_NUMBER) << ""
        << "" << -1 << -1 << "foo.c:99999999999";
}

void tst_PositionString::parse()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, written);

    const PositionString position(text);
    QCOMPARE(int(position.state()), state);
    QCOMPARE(position.isValid(), state == PositionString::OK);
    QCOMPARE(position.position().function, function);
    QCOMPARE(position.position().file.toString(), file);
    QCOMPARE(position.position().line, line);
    QCOMPARE(position.position().column, column);
    QCOMPARE(position.toString(), written);
    QCOMPARE(position.text(), text);
    // The written form must be stable: parsing it and writing it again changes nothing.
    if (position.isValid())
        QCOMPARE(PositionString(written).toString(), written);
}

void tst_PositionString::debugOutput()
{
    QString out;
    // The temporary QDebug ends with the statement, which completes the output; trimmed() removes
    // the space it leaves at the end.
    QDebug(&out) << PositionString("foo.c:12:x");
    QCOMPARE(out.trimmed(),
             QStringLiteral("PositionString (valid = No, state = INVALID_COLUMN_NUMBER, string = "
                            "\"foo.c:12:x\")"));
    // QDebug appends to the string, so the first result has to go before the second is compared.
    out.clear();
    QDebug(&out) << PositionString("my\\:file.c:3:4");
    QCOMPARE(out.trimmed(),
             QStringLiteral("PositionString (valid = Yes, string = \"my\\:file.c:3:4\", "
                            "function = \"\", file name = \"my:file.c\", line number = 3, "
                            "column number = 4)"));
}

QTEST_MAIN(tst_PositionString)
#include "tst_positionstring.moc"
