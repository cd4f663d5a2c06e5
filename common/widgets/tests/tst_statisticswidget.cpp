/*
 * Feeds hand-made statistics to the widget and checks the label texts and the exported string
 * list. addValues fills a StatisticsResponse from one comma-separated string, setStatistics passes
 * it to the widget, and shown reads a label back by its object name. All labels must be empty
 * before statistics arrive and filled afterwards. The response is passed by pointer and declared
 * before the widget, so it outlives it.
 */
#include "common/widgets/statisticswidget.h"

#include "debugger/values/statisticsresponse.h"

#include <QLabel>
#include <QtTest>

namespace {
// Values written "1,2,<error>,,x": a leading "#" marks one filtered value.
void addValues(StatisticsResponse &statistics, const QString &values)
{
    // split keeps empty parts, and these are added as values too: "<a>,<b>,<c>,,,1" gives six
    // parts, two of them empty.
    for (const QString &value : values.split(QLatin1Char(','))) {
        if (value == QLatin1String("#"))
            statistics.addFiltered(1);
        else
            statistics.addValue(value, 1, false);
    }
}

// The name must belong to an existing label, because the result of the search is used without a
// check.
QString shown(StatisticsWidget &widget, const char *name)
{
    return widget.findChild<QLabel *>(QLatin1String(name))->text();
}

// The 18 labels that show a value. A label added to the widget has to be added here as well, or
// the checks for empty and filled labels pass it by.
const char *const valueNames[] = {
    "statsCount", "statsFiltered", "statsErrors", "statsAggregate", "statsNumerical",
    "statsSum", "statsMin", "statsMax", "statsRange", "statsMean", "statsVar", "statsNan",
    "statsNegNan", "statsInf", "statsNegInf", "statsLessThanZero", "statsEqualZero",
    "statsGreaterThanZero"};
} // namespace

class tst_StatisticsWidget : public QObject
{
    Q_OBJECT

private slots:
    void emptyAfterConstruction();
    void values_data();
    void values();
    void asString();
};

void tst_StatisticsWidget::emptyAfterConstruction()
{
    StatisticsWidget widget;
    QCOMPARE(widget.windowTitle(), QStringLiteral("Statistics"));
    for (const char *name : valueNames)
        QVERIFY2(shown(widget, name).isEmpty(), name);
    const QStringList texts = widget.getStatisticsAsString();
    // Names and values alternate, so 18 pairs give 36 entries. Names sit at even positions, the
    // last one at 34, and values at odd ones.
    QCOMPARE(texts.size(), 36);
    QCOMPARE(texts.first(), QStringLiteral("count"));
    QCOMPARE(texts.at(34), QStringLiteral("greaterThanZero"));
    for (int i = 1; i < texts.size(); i += 2)
        QVERIFY(texts.at(i).isEmpty());
}

void tst_StatisticsWidget::values_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");

    // Filtered values still count: five of them give a count of 5, while everything computed from
    // values reads n/a.
    QTest::newRow("all filtered: count") << "#,#,#,#,#" << "statsCount" << "5";
    QTest::newRow("all filtered: not shown") << "#,#,#,#,#" << "statsFiltered" << "5";
    QTest::newRow("all filtered: sum") << "#,#,#,#,#" << "statsSum" << "n/a";
    QTest::newRow("all filtered: errors") << "#,#,#,#,#" << "statsErrors" << "n/a";
    QTest::newRow("all filtered: >0") << "#,#,#,#,#" << "statsGreaterThanZero" << "n/a";
    // A single value has a mean but no variance.
    QTest::newRow("one left: variance") << "#,#,#,#,3" << "statsVar" << "n/a";
    QTest::newRow("one left: mean") << "#,#,#,#,3" << "statsMean" << "3";
    // The mean of 1 and 3 is 2 and the squared deviations add up to 2. The expected 1 is that sum
    // divided by the number of values; dividing by one less would give 2.
    QTest::newRow("two left: variance") << "#,#,#,1,3" << "statsVar" << "1";
    // Three texts in angle brackets and two empty ones make five errors.
    QTest::newRow("errors and empties") << "<a>,<b>,<c>,,,1" << "statsErrors" << "5";
    // Numbers are shown with six significant digits, so 1234567.5 turns into the exponent form.
    QTest::newRow("large sum") << "1234567.5" << "statsSum" << "1.23457e+06";
    QTest::newRow("small mean") << "0.1,0.1" << "statsMean" << "0.1";
    QTest::newRow("range") << "-2,5" << "statsRange" << "7";
    QTest::newRow("below zero") << "-2,5,0" << "statsLessThanZero" << "1";
    QTest::newRow("equal zero") << "-2,5,0" << "statsEqualZero" << "1";
    QTest::newRow("infinity") << "inf,1" << "statsInf" << "1";
    // Infinity has a counter of its own and still takes part in the maximum.
    QTest::newRow("infinite max") << "inf,1" << "statsMax" << "inf";
    QTest::newRow("nan counted") << "nan,1" << "statsNan" << "1";
}

void tst_StatisticsWidget::values()
{
    QFETCH(QString, values);
    QFETCH(QString, label);
    QFETCH(QString, expected);

    StatisticsResponse statistics;
    addValues(statistics, values);
    StatisticsWidget widget;
    widget.setStatistics(&statistics);
    QCOMPARE(shown(widget, qPrintable(label)), expected);
    // Whatever the input, no label may stay blank; one without a result shows n/a.
    for (const char *name : valueNames)
        QVERIFY2(!shown(widget, name).isEmpty(), name);
}

void tst_StatisticsWidget::asString()
{
    StatisticsResponse statistics;
    addValues(statistics, QStringLiteral("1,2,#"));
    StatisticsWidget widget;
    widget.setStatistics(&statistics);
    const QStringList texts = widget.getStatisticsAsString();
    QCOMPARE(texts.size(), 36);
    // Two values and one filtered entry count as 3. Position 10 starts the sixth pair, the sum,
    // where the filtered entry adds nothing: 1 + 2 = 3.
    QCOMPARE(texts.mid(0, 6), (QStringList {"count", "3", "filtered", "1", "errors", "0"}));
    QCOMPARE(texts.mid(10, 2), (QStringList {"sum", "3"}));
    widget.clear();
    // Position 1 holds the value of the count, which read "3" before clear.
    QVERIFY(widget.getStatisticsAsString().at(1).isEmpty());
}

QTEST_MAIN(tst_StatisticsWidget)
#include "tst_statisticswidget.moc"
