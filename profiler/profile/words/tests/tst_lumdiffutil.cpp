/*
 * Pins the exact output of the LUMDiffUtil functions: the significance test, the brushes and
 * colours, and the rich text of tool-tip tables. Two of the tests are driven by tables of rows,
 * the rest compare directly. The HTML is compared character by character, so any change to
 * spacing, attributes or padding in it has to be made here as well. Tests that need a palette take
 * it from one helper, which fixes the colour expected in the markup.
 */
#include "profiler/profile/words/lumdiffutil.h"

#include <QPalette>
#include <QtTest>

#include <limits>

namespace {

// The padding of three non-breaking spaces that the expected cells share.
const QString sp = QStringLiteral("&nbsp;&nbsp;&nbsp;");

// Sets the one role that the baseline colour is read from, so that no expected text depends on the
// platform's own palette.
QPalette baselinePalette()
{
    QPalette palette;
    palette.setColor(QPalette::PlaceholderText, QColor("#123456"));
    return palette;
}

} // namespace

class TestLUMDiffUtil : public QObject
{
    Q_OBJECT

private slots:
    void significantDifference_data();
    void significantDifference();
    void brushesAndColours();
    void baselineText();
    void startElement();
    void endAndSectionHeader();
    void row_data();
    void row();
};

void TestLUMDiffUtil::significantDifference_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("baseline");
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<bool>("significant");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("equal") << qint64(100) << qint64(100) << qint64(0) << qint64(0) << false;
    // A difference of 0 is more than -5, so comparing with the thresholds alone would give true;
    // equality has to be decided first.
    QTest::newRow("equal, negative thresholds")
        << qint64(100) << qint64(100) << qint64(-5) << qint64(-5) << false;
    // The difference of 10 is compared with the larger threshold, here 9.
    QTest::newRow("above threshold") << qint64(110) << qint64(100) << qint64(9) << qint64(5)
                                     << true;
    // A difference of 10 against a threshold of 10 is not strictly more.
    QTest::newRow("at threshold") << qint64(110) << qint64(100) << qint64(10) << qint64(5)
                                  << false;
    // The value lies below the baseline, so the distance counts without its sign: 10, which the
    // larger minimum of 10 still covers.
    QTest::newRow("below, larger minimum") << qint64(90) << qint64(100) << qint64(5)
                                           << qint64(10) << false;
    // One further down, 11 is more than 10.
    QTest::newRow("below, past minimum") << qint64(89) << qint64(100) << qint64(5) << qint64(10)
                                         << true;
    // The larger of -3 and -2 is -2, and a difference of 1 exceeds it.
    QTest::newRow("negative thresholds") << qint64(1) << qint64(0) << qint64(-3) << qint64(-2)
                                         << true;
    // The true distance is 2^64 - 1, which does not fit in a qint64, so a plain signed subtraction
    // would overflow. It must still count as more than the largest possible threshold, 2^63 - 1.
    QTest::newRow("extremes, no overflow") << max << min << max << qint64(0) << true;
    QTest::newRow("extremes reversed") << min << max << qint64(0) << qint64(0) << true;
}

void TestLUMDiffUtil::significantDifference()
{
    QFETCH(qint64, value);
    QFETCH(qint64, baseline);
    QFETCH(qint64, threshold);
    QFETCH(qint64, minimum);
    QFETCH(bool, significant);
    QCOMPARE(LUMDiffUtil::significantDifference(value, baseline, threshold, minimum),
             significant);
}

void TestLUMDiffUtil::brushesAndColours()
{
    QCOMPARE(LUMDiffUtil::baselineEquivalent(), QStringLiteral("~~"));
    QCOMPARE(LUMDiffUtil::gapBackgroundPattern().color(), QColor("#B8B8B8"));
    QCOMPARE(LUMDiffUtil::gapBackgroundPattern().style(), Qt::BDiagPattern);
    // Pins the number behind Qt's enumerator, apart from the brush that uses it.
    QCOMPARE(int(Qt::BDiagPattern), 12);
    QCOMPARE(LUMDiffUtil::aligmentPointGlyphPattern().color(), QColor("#D1D1D1"));
    QCOMPARE(LUMDiffUtil::aligmentPointGlyphPattern().style(), Qt::Dense6Pattern);
    QCOMPARE(LUMDiffUtil::gapBackgroundSolid().color(), QColor("#D1D1D1"));
    QCOMPARE(LUMDiffUtil::gapBackgroundSolid().style(), Qt::SolidPattern);
    QCOMPARE(LUMDiffUtil::alignmentPointColour(), QColor("#FF0000"));
}

void TestLUMDiffUtil::baselineText()
{
    QPalette palette = baselinePalette();
    // Only the disabled group gets another colour. A new palette's current group is the active
    // one, so the first colour must still be found.
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor("#abcdef"));
    QCOMPARE(LUMDiffUtil::baselineTextColour(palette), QColor("#123456"));
    QCOMPARE(LUMDiffUtil::colourBaselineText("1.5s", palette),
             QStringLiteral("<font color=#123456>1.5s</font>"));
}

void TestLUMDiffUtil::startElement()
{
    // Both forms of the start element open with the same table style and two empty header cells.
    const QString head = "<table style=\"white-space:nowrap;table-layout:fixed;\"><tr><th></th>"
                         "<th></th>";
    QCOMPARE(LUMDiffUtil::tooltipTableStartElement(false, baselinePalette()),
             head + "<th></th></tr>");
    // Comparing gives five header cells instead of three, and only the word for the baseline is
    // wrapped in the baseline colour.
    QCOMPARE(LUMDiffUtil::tooltipTableStartElement(true, baselinePalette()),
             head + "<th>" + sp + "Current</th><th>" + sp
                 + "<font color=#123456>Baseline</font></th><th>" + sp + "Change from" + sp
                 + "<br/>baseline</th></tr>");
}

void TestLUMDiffUtil::endAndSectionHeader()
{
    QCOMPARE(LUMDiffUtil::tooltipTableEndElement(), QStringLiteral("</table>"));
    QCOMPARE(LUMDiffUtil::tooltipTableSectionHeaderRow("Times"),
             QStringLiteral("<tr><td colspan=3><strong>Times</strong></td></tr>"));
}

void TestLUMDiffUtil::row_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("comparing");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QString>("expected");
    // A baseline of "b" and a change of "D" are passed although nothing is compared; neither may
    // show up in the row.
    QTest::newRow("plain") << false << false << "b"
                           << "<tr><td></td><td>L:" + sp + "</td><td>V</td></tr>";
    QTest::newRow("right") << true << false << "b"
                           << "<tr><td></td><td>L:" + sp + "</td><td align=\"right\">V</td></tr>";
    // Right alignment applies to the value, baseline and change cells, but not to the label.
    QTest::newRow("comparing") << true << true << "B"
                               << "<tr><td></td><td>L:" + sp + "</td><td align=\"right\">V</td>"
                                  "<td align=\"right\">" + sp + "<font color=#123456>B</font></td>"
                                  "<td align=\"right\">" + sp + "D</td></tr>";
    // An empty baseline keeps its cell, so the change stays in its column, but the cell holds the
    // padding alone, without a font element.
    QTest::newRow("comparing, no baseline") << false << true << ""
                                            << "<tr><td></td><td>L:" + sp + "</td><td>V</td><td>"
                                               + sp + "</td><td>" + sp + "D</td></tr>";
}

void TestLUMDiffUtil::row()
{
    QFETCH(bool, right);
    QFETCH(bool, comparing);
    QFETCH(QString, baseline);
    QFETCH(QString, expected);
    // Label, value and change are the same for each row of data; the colon after the label is
    // added by the function.
    QCOMPARE(LUMDiffUtil::tooltipTableRow("L", "V", right, comparing, baseline, "D",
                                          baselinePalette()),
             expected);
}

QTEST_GUILESS_MAIN(TestLUMDiffUtil)
#include "tst_lumdiffutil.moc"
