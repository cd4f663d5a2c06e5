/*
 * Checks a value list that can be held as one separated text, as a string list or as both, and
 * then the array runs and blocks built from it. The table-driven slots build a value in one form
 * and read it back in the other. Later slots append, slice and clear, and the last two wrap values
 * in runs with subscripts and collect those in a block. The slots share no state.
 */
#include "common/protocol/arrayblock.h"
#include "common/protocol/arrayelements.h"
#include "common/protocol/qstringorqstringlist.h"

#include <QtTest>

namespace {

typedef QVector<unsigned long long> Subscript;

} // namespace

// Lets the class be stored in a QVariant, which the data columns of appendOther_data() need. The
// macro specialises a Qt template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QStringOrQStringList)

class TestArrayElements : public QObject
{
    Q_OBJECT

private slots:
    void textToList_data();
    void textToList();
    void listToText_data();
    void listToText();
    void appendValues();
    void appendNullToNothing();
    void appendOther_data();
    void appendOther();
    void first();
    void slice();
    void emptyAndClear();
    void emptyBlocks_data();
    void emptyBlocks();
    void runsAndBlocks();
};

void TestArrayElements::textToList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("spaceAfterComma");
    QTest::addColumn<bool>("escaped");
    QTest::addColumn<QStringList>("values");

    const QStringList quoted{QStringLiteral("a\"b"), QStringLiteral("c")};
    // Text that starts with a quote is read as quoted values whatever the flags say, so this row
    // and the next expect the same list. The doubled quote in the first value becomes one.
    QTest::newRow("quoted, flags off") << "\"a\"\"b\", \"c\"" << false << false << quoted;
    QTest::newRow("quoted, flags on") << "\"a\"\"b\", \"c\"" << true << true << quoted;
    QTest::newRow("no closing quote") << "\"abc" << false << true << QStringList{"abc"};
    // The last two quotes are one doubled quote and not a close, so the value is a followed by a
    // quote and simply ends with the text.
    QTest::newRow("doubled quote at the end") << "\"a\"\"" << false << true << QStringList{"a\""};
    QTest::newRow("empty quoted value") << "\"\",\"x\"" << false << true << QStringList{"", "x"};
    QTest::newRow("empty middle") << "a,,b" << false << false << QStringList{"a", "", "b"};
    // With the flag on, the separator is a comma and a space; the text has none, so it stays one
    // value with both commas in it.
    QTest::newRow("other separator") << "a,,b" << true << false << QStringList{"a,,b"};
    QTest::newRow("space after comma") << "1, 2, 3" << true << false << QStringList{"1", "2", "3"};
    // Empty text counts as one empty value, not as no values.
    QTest::newRow("empty text") << "" << false << false << QStringList{""};
}

void TestArrayElements::textToList()
{
    QFETCH(QString, text);
    QFETCH(bool, spaceAfterComma);
    QFETCH(bool, escaped);
    QFETCH(QStringList, values);
    const QStringOrQStringList v(text, spaceAfterComma, escaped);
    QCOMPARE(v.size(), values.size());
    QCOMPARE(v.toStringList(), values);
    // Both forms are kept once converted.
    QCOMPARE(v.toString(), text);
    QCOMPARE(v.size(), values.size());
}

void TestArrayElements::listToText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("spaceAfterComma");
    QTest::addColumn<bool>("escaped");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringList{"1", "2"} << false << false << "1,2";
    QTest::newRow("spaced") << QStringList{"1", "2"} << true << false << "1, 2";
    QTest::newRow("escaped") << QStringList{"a\"b", "c"} << true << true << "\"a\"\"b\", \"c\"";
    // Without values the text is null, not just empty.
    QTest::newRow("empty list") << QStringList() << false << true << QString();
}

void TestArrayElements::listToText()
{
    QFETCH(QStringList, values);
    QFETCH(bool, spaceAfterComma);
    QFETCH(bool, escaped);
    QFETCH(QString, text);
    // For a list the escape flag comes before the space flag, while the text constructor takes
    // them the other way round. Both are bool, so the compiler does not notice a swap.
    const QStringOrQStringList v(values, escaped, spaceAfterComma);
    QCOMPARE(v.toString(), text);
    // QCOMPARE takes a null and an empty QString as equal, so the difference needs its own check.
    QCOMPARE(v.toString().isNull(), text.isNull());
    QCOMPARE(v.size(), values.size());
    // An empty list cannot make the way back: its null text would be read as one empty value.
    if (!values.isEmpty())
        QCOMPARE(QStringOrQStringList(text, spaceAfterComma, escaped).toStringList(), values);
}

void TestArrayElements::appendValues()
{
    QStringOrQStringList v(true, true);
    v.append(QStringLiteral("x"));
    v.append(QStringLiteral("y\"z"));
    QCOMPARE(v.toString(), QStringLiteral("\"x\", \"y\"\"z\""));
    QCOMPARE(v.toString().size(), 11);
    QCOMPARE(v.size(), 2);
    // This call makes the list, which the append below depends on. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    QCOMPARE(v.toStringList(), (QStringList{"x", "y\"z"}));

    // Once the list is held, values go to the list and the text is rebuilt.
    v.append(QStringLiteral("w"));
    QCOMPARE(v.size(), 3);
    QCOMPARE(v.toString(), QStringLiteral("\"x\", \"y\"\"z\", \"w\""));
    QCOMPARE(QStringOrQStringList::escape(QStringLiteral("\"q\"")), QStringLiteral("\"\"q\"\""));
}

void TestArrayElements::appendNullToNothing()
{
    QStringOrQStringList v;
    v.append(QString());
    // A null value still counts as one value. The text turns from null to empty to show that, and
    // the separator in front of b below comes from this first value.
    QVERIFY(!v.toString().isNull());
    QVERIFY(v.toString().isEmpty());
    QVERIFY(!v.isEmpty());
    v.append(QStringLiteral("b"));
    QCOMPARE(v.toString(), QStringLiteral(",b"));
    QCOMPARE(v.size(), 2);
}

void TestArrayElements::appendOther_data()
{
    QTest::addColumn<QStringOrQStringList>("mine");
    QTest::addColumn<QStringOrQStringList>("theirs");
    QTest::addColumn<QStringList>("values");

    const QStringOrQStringList nothing;
    const QStringOrQStringList text(QStringLiteral("1,2"), false, false);
    const QStringOrQStringList list(QStringList{"3", "4"}, false, false);
    QTest::newRow("text onto text") << text << text << QStringList{"1", "2", "1", "2"};
    QTest::newRow("list onto text") << text << list << QStringList{"1", "2", "3", "4"};
    QTest::newRow("text onto list") << list << text << QStringList{"3", "4", "1", "2"};
    QTest::newRow("nothing onto text") << text << nothing << QStringList{"1", "2"};
    QTest::newRow("text onto nothing") << nothing << text << QStringList{"1", "2"};
    QTest::newRow("list onto nothing") << nothing << list << QStringList{"3", "4"};
}

void TestArrayElements::appendOther()
{
    QFETCH(QStringOrQStringList, mine);
    QFETCH(QStringOrQStringList, theirs);
    QFETCH(QStringList, values);
    mine.append(theirs);
    QCOMPARE(mine.size(), values.size());
    QCOMPARE(mine.toStringList(), values);
    QCOMPARE(mine.toString(), values.join(QLatin1Char(',')));
}

void TestArrayElements::first()
{
    // Held as text, the value is not split and first() gives the whole text; held as a list, it
    // gives the first entry.
    QCOMPARE(QStringOrQStringList(QStringLiteral("1,2,3"), false, false).first(), QStringLiteral("1,2,3"));
    QCOMPARE(QStringOrQStringList(QStringList{"1", "2"}, false, false).first(), QStringLiteral("1"));
    QVERIFY(QStringOrQStringList().first().isNull());
}

void TestArrayElements::slice()
{
    const QStringOrQStringList text(QStringLiteral("a,b,c,d"), false, true);
    const QStringOrQStringList middle = text.slice(1, 2);
    QCOMPARE(middle.toStringList(), (QStringList{"b", "c"}));
    QVERIFY(middle.isEscaped());
    QVERIFY(!middle.isSpaceAfterComma());

    const QStringOrQStringList whole = text.slice(0, 4);
    QCOMPARE(whole.toString(), QStringLiteral("a,b,c,d"));
    QVERIFY(whole.isEscaped());
    QCOMPARE(text.slice(0, 10).size(), 4);
    // With -1 as the second argument the slice takes everything from the start position on.
    QCOMPARE(text.slice(2, -1).toStringList(), (QStringList{"c", "d"}));
    QCOMPARE(text.slice(3, 5).toStringList(), QStringList{"d"});
    QCOMPARE(text.slice(9, 2).size(), 0);
}

void TestArrayElements::emptyAndClear()
{
    QVERIFY(QStringOrQStringList().isEmpty());
    QCOMPARE(QStringOrQStringList().size(), 0);
    // Even a null text counts as one empty value, unlike the default-constructed object above.
    const QStringOrQStringList fromEmptyText(QString(), false, false);
    QVERIFY(!fromEmptyText.isEmpty());
    QCOMPARE(fromEmptyText.size(), 1);
    QStringOrQStringList v(QStringList{"1"}, false, false);
    v.clear();
    QVERIFY(v.isEmpty());
    QCOMPARE(v.size(), 0);
    QVERIFY(v.toString().isNull());
}

void TestArrayElements::emptyBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("three") << 3 << ",,";
    QTest::newRow("one") << 1 << "";
}

void TestArrayElements::emptyBlocks()
{
    QFETCH(int, size);
    QFETCH(QString, text);
    // The count is taken from the third argument, not worked out from the subscripts: the second
    // row passes 1 with the same span of three.
    const ArrayElements run(Subscript{0, 0}, Subscript{0, 2}, size, false);
    QVERIFY(run.isEmptyBlock());
    QCOMPARE(run.emptyBlockSize(), size);
    QCOMPARE(run.toString(), text);
    const QStringList values = run.toStringList();
    QCOMPARE(values.size(), size);
    for (const QString &value : values)
        QVERIFY(value.isNull());
    // The inherited size() sees the stored values, and an empty block stores none; the nulls in
    // the list above are made from the count.
    QCOMPARE(run.QStringOrQStringList::size(), 0);
}

void TestArrayElements::runsAndBlocks()
{
    ArrayBlock block(3, Subscript{0, 0}, Subscript{1, 2});
    QCOMPARE(block.rank(), 3);
    QCOMPARE(block.fromSubscript(), (Subscript{0, 0}));
    QCOMPARE(block.toSubscript(), (Subscript{1, 2}));
    block.addElements(Subscript{0, 0}, Subscript{0, 2}, QStringList{"1", "2", "3"}, false);
    block.addElements(Subscript{1, 0}, Subscript{1, 1}, QStringLiteral("4, 5"), true);
    block.addElements(Subscript{1, 2}, Subscript{1, 2}, QStringOrQStringList(QStringLiteral("\"6\""), true, true),
                      false);
    block.addElements(Subscript{1, 2}, Subscript{1, 2}, 1, false);
    block.addElements(QList<ArrayElements>{ArrayElements(Subscript{0, 0}, Subscript{0, 0}, QStringLiteral("7"), false)});

    const QList<ArrayElements> runs = block.elements();
    // Four single calls and a list of one make five runs, in the order added. Runs with the same
    // or overlapping subscripts, such as the two at 1,2, are kept apart.
    QCOMPARE(runs.size(), 5);
    QCOMPARE(runs.at(0).toString(), QStringLiteral("1,2,3"));
    QVERIFY(!runs.at(0).isEscaped());
    // A text run is taken with the plain separator: the flags are off.
    QCOMPARE(runs.at(1).toStringList(), (QStringList{"4", " 5"}));
    QVERIFY(runs.at(1).isColumnMajor());
    QCOMPARE(runs.at(1).startSubscript(), (Subscript{1, 0}));
    QCOMPARE(runs.at(1).endSubscript(), (Subscript{1, 1}));
    QVERIFY(runs.at(2).isEscaped());
    QVERIFY(runs.at(2).isSpaceAfterComma());
    QCOMPARE(runs.at(2).toStringList(), QStringList{"6"});
    QVERIFY(runs.at(3).isEmptyBlock());
    QCOMPARE(runs.at(4).first(), QStringLiteral("7"));
}

// Supplies main() with a core application, without a GUI. The .moc include below is needed because
// a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestArrayElements)
#include "tst_arrayelements.moc"
