/*
 * Compares the text widths that MDATextWidths returns with those of QFontMetrics, and the column
 * width of an MDATable filled with plain texts with one filled with items. The width tests take
 * their strings from sampleTexts(), picked so that adding up single characters may not give the
 * width of the whole. A last test fills cells in different orders, in dense and sparse tables, and
 * reads them back. The _data methods supply the rows that QtTest feeds to the method of the same
 * name.
 */
#include "gui-util/mdatable.h"
#include "gui-util/mdatablewidths.h"

#include <QFontMetrics>
#include <QtTest>

namespace {

// Each known kind changes one property of the application's default font. Another name, such as
// "default", matches no branch and gives that font unchanged.
QFont fontOf(const QString &kind)
{
    QFont font;
    if (kind == QLatin1String("fractional"))
        font.setPointSizeF(9.7);
    else if (kind == QLatin1String("bold"))
        font.setBold(true);
    else if (kind == QLatin1String("spaced"))
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    else if (kind == QLatin1String("serif"))
        font.setFamily(QStringLiteral("Serif"));
    return font;
}

// Kerning pairs, possible ligatures, a tab, a control character, a combining accent and outer
// spaces are here because their width can depend on neighbours or on special handling. The empty
// string covers the zero case.
QStringList sampleTexts()
{
    return {QString(), QStringLiteral("0"), QStringLiteral("123.5"), QStringLiteral("-1.25e+10"),
            QStringLiteral("AVAWAV"), QStringLiteral("To Ta Te"), QStringLiteral("office fish"),
            QStringLiteral("WWWWWWW"), QStringLiteral("iiiiiii"), QStringLiteral("(1.5,-2.5)"),
            QStringLiteral("a\tb"), QStringLiteral("h\u00e9llo"), QStringLiteral("\u65e5\u672c"),
            QStringLiteral("a\u009cbcdef"), QStringLiteral("e\u0301"), QStringLiteral("  x  ")};
}

} // namespace

class tst_MDATableWidths : public QObject
{
    Q_OBJECT

private slots:
    void sameAsShaping_data();
    void sameAsShaping();
    void fontChangeMeasuresAgain();
    void columnWidthAsItemsMeasure_data();
    void columnWidthAsItemsMeasure();
    void fillInAnyOrder_data();
    void fillInAnyOrder();
};

void tst_MDATableWidths::sameAsShaping_data()
{
    QTest::addColumn<QString>("font");
    for (const char *kind : {"default", "fractional", "bold", "spaced", "serif"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void tst_MDATableWidths::sameAsShaping()
{
    QFETCH(QString, font);
    const QFont f = fontOf(font);
    const QFontMetrics metrics(f);
    MDATextWidths widths;
    QStringList texts = sampleTexts();
    // Runs from -500 to 609.63 with up to seven significant digits, so signs, points and digits
    // meet in many combinations.
    for (int i = 0; i < 3000; ++i)
        texts << QString::number(i * 0.37 - 500, 'g', 7);
    // Puts each printable ASCII character on both sides of 14 others, such as "A A" and "A'A", so
    // a pair is measured in both orders.
    for (int c = 0x20; c < 0x7f; ++c) {
        for (int n = 0x20; n < 0x7f; n += 7)
            texts << QString(QChar(c)) + QChar(n) + QChar(c);
    }
    // Twice: the second round takes what the first learnt.
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : qAsConst(texts))
            QCOMPARE(widths.advance(f, text), metrics.horizontalAdvance(text));
    }
}

void tst_MDATableWidths::fontChangeMeasuresAgain()
{
    MDATextWidths widths;
    QFont small;
    small.setPixelSize(10);
    QFont large;
    large.setPixelSize(31);
    const QString text = QStringLiteral("12345.678");
    QCOMPARE(widths.advance(small, text), QFontMetrics(small).horizontalAdvance(text));
    QCOMPARE(widths.advance(large, text), QFontMetrics(large).horizontalAdvance(text));
    QVERIFY(widths.advance(large, text) > widths.advance(small, text));
    // Going back to the first font shows that a width learnt for the large font is not handed out
    // for the small one.
    QCOMPARE(widths.advance(small, text), QFontMetrics(small).horizontalAdvance(text));
}

void tst_MDATableWidths::columnWidthAsItemsMeasure_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("dense") << false << 0;
    QTest::newRow("sparse") << true << 0;
    QTest::newRow("sparse, large font") << true << 27;
}

// The column a table fills by setText is as wide as when the same texts
// come in items of their own, whose size hints measure them.
void tst_MDATableWidths::columnWidthAsItemsMeasure()
{
    QFETCH(bool, sparse);
    QFETCH(int, pixelSize);
    const QStringList texts = sampleTexts() + QStringList {QStringLiteral("two\nlines of text")};
    MDATable byText(4, 5);
    MDATable byItem(4, 5);
    for (MDATable *table : {&byText, &byItem}) {
        table->setSparse(sparse);
        // Zero keeps the default font. The font is set before there are texts, and alike on both
        // tables, so only the way of filling differs.
        if (pixelSize > 0) {
            QFont f = table->font();
            f.setPixelSize(pixelSize);
            table->setFont(f);
        }
    }
    for (const QString &text : texts) {
        // Both tables are emptied for each text, so that a wider text from an earlier round cannot
        // hide a difference.
        byText.clearData();
        byItem.clearData();
        byText.setText(1, 2, text);
        byItem.setItem(1, 2, new MDATableItem(&byItem, text));
        byText.adjustColumnWidth();
        byItem.adjustColumnWidth();
        QCOMPARE(byText.columnWidth(), byItem.columnWidth());
    }
    byText.clearData();
    byItem.clearData();
    // 4 and 5 share no factor, so the 20 steps reach each cell once. Step 7 writes "8641.97" to
    // row 3, column 2.
    for (int i = 0; i < 20; ++i) {
        const QString text = QString::number(i * 1234.5678, 'f', i % 5);
        byText.setText(i % 4, i % 5, text);
        byItem.setItem(i % 4, i % 5, new MDATableItem(&byItem, text));
    }
    byText.adjustColumnWidth();
    byItem.adjustColumnWidth();
    QCOMPARE(byText.columnWidth(), byItem.columnWidth());
    // Equal widths would prove little if both tables had stayed at some tiny width.
    QVERIFY(byText.columnWidth() > 20);
}

void tst_MDATableWidths::fillInAnyOrder_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("dense, in order") << false << false;
    QTest::newRow("dense, reversed") << false << true;
    QTest::newRow("sparse, in order") << true << false;
    QTest::newRow("sparse, reversed") << true << true;
}

void tst_MDATableWidths::fillInAnyOrder()
{
    QFETCH(bool, sparse);
    QFETCH(bool, reversed);
    const qint64 rows = 7;
    const qint64 cols = 9;
    MDATable table(rows, cols);
    table.setSparse(sparse);
    auto name = [](qint64 r, qint64 c) { return QStringLiteral("%1:%2").arg(r).arg(c); };
    // Every third cell, then all of them: the second pass replaces texts
    // and fills the gaps between cells already held.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass writes 21 of the 63 cells. Reversed, n = 3 gives i = 59, which is row 6,
        // column 5.
        for (qint64 n = 0; n < rows * cols; n += pass == 0 ? 3 : 1) {
            const qint64 i = reversed ? rows * cols - 1 - n : n;
            table.setText(i / cols, i % cols, name(i / cols, i % cols) + QString::number(pass));
        }
    }
    // Neither position is in the table, and both writes must be ignored. The loop below would find
    // the text if it had landed in a real cell.
    table.setText(rows, 0, QStringLiteral("outside"));
    table.setText(0, -1, QStringLiteral("outside"));
    QCOMPARE(table.isSparse(), sparse);
    for (qint64 r = 0; r < rows; ++r) {
        for (qint64 c = 0; c < cols; ++c) {
            const MDATableItem *item = table.item(r, c);
            QVERIFY(item);
            QCOMPARE(item->row(), r);
            QCOMPARE(item->col(), c);
            QCOMPARE(item->text(), name(r, c) + QLatin1Char('1'));
        }
    }
    QVERIFY(!table.item(rows, 0));
    // A cleared cell has no item at all, and setting a text there creates one again.
    table.clearCell(3, 4);
    QVERIFY(!table.item(3, 4));
    table.setText(3, 4, QStringLiteral("again"));
    QCOMPARE(table.text(3, 4), QStringLiteral("again"));
}

QTEST_MAIN(tst_MDATableWidths)
#include "tst_mdatablewidths.moc"
