#include "debugger/values/statisticsresponse.h"
#include "debugger/values/variableranges.h"
#include "debugger/variables/variableitemdata.h"
#include "debugger/variables/variablepersistentitemdata.h"
#include "debugger/variables/viewmode.h"

#include <QImage>
#include <QtTest>

#include <limits>

class tst_VariableItemData : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void statistics_data();
    void statistics();
    void nullStatisticsCountNothing();
    void sparklineFromNumbers();
    void sparklineWithoutNumbers();
    void rangeLabelNeedsDifferentLabels();
    void clearStatisticsEmptiesEverything();
    void lastFetchingMoreExpression();
    void persistentDefaults_data();
    void persistentDefaults();
    void viewModeNames_data();
    void viewModeNames();
    void parseViewMode_data();
    void parseViewMode();
    void unknownViewModeWarns_data();
    void unknownViewModeWarns();
};

namespace {

// A statistics answer with the given counters, read from its real form.
std::unique_ptr<StatisticsResponse> statisticsOf(qint64 equal, qint64 count, qint64 errors)
{
    const QString xml = QStringLiteral("<statistics><count>%1</count><errors>%2</errors>"
                                       "<equalbaseline>%3</equalbaseline></statistics>")
                            .arg(count)
                            .arg(errors)
                            .arg(equal);
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    auto statistics = std::make_unique<StatisticsResponse>();
    QString error;
    if (!statistics->readXml(reader, &error))
        qWarning("statistics not read: %s", qPrintable(error));
    return statistics;
}

VariableRanges rangesWith(const QVector<QPair<int, QPair<double, double>>> &numbers,
                          const QVector<int> &errors = {})
{
    VariableRanges ranges;
    ranges.ensureBuckets();
    for (const auto &number : numbers) {
        VariableRange &range = ranges.ranges[number.first];
        range.min = number.second.first;
        range.max = number.second.second;
        range.minMaxSet = true;
    }
    for (int bucket : errors)
        ranges.ranges[bucket].errors = true;
    return ranges;
}

// The rows of a column of the picture that are not the background.
QVector<QPair<int, QRgb>> drawnRows(const QImage &image, int x)
{
    QVector<QPair<int, QRgb>> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb pixel = image.pixel(x, y);
        if (pixel != qRgb(240, 240, 240))
            rows.append({y, pixel});
    }
    return rows;
}

} // namespace

void tst_VariableItemData::initialState()
{
    VariableItemData data;
    QCOMPARE(data.equalProcs(), 0);
    QCOMPARE(data.totalProcs(), 0);
    QVERIFY(data.allProcsEqual());
    QVERIFY(!data.statisticsAcrossThreads());
    QVERIFY(!data.fetchingMore());
    QVERIFY(data.lastFetchingMoreExpression().isNull());
    QCOMPARE(data.lastFetchingMoreStripDepth(), -1);
    QVERIFY(data.sparklineRanges().ranges.isEmpty());
    QVERIFY(data.rangeLabel().isNull());
    const QImage picture = data.sparklinePixmap().toImage();
    QCOMPARE(picture.size(), QSize(26, 13));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(12, 6)), 0);
}

void tst_VariableItemData::statistics_data()
{
    QTest::addColumn<qint64>("equal");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<int>("equalProcs");
    QTest::addColumn<int>("totalProcs");
    QTest::addColumn<bool>("allEqual");

    QTest::newRow("errors never count below the equal ones")
        << qint64(3) << qint64(4) << qint64(2) << 3 << 3 << true;
    QTest::newRow("no baseline counts nothing")
        << qint64(0) << qint64(8) << qint64(0) << 0 << 0 << true;
    QTest::newRow("some differ") << qint64(2) << qint64(5) << qint64(1) << 2 << 4 << false;
    QTest::newRow("all equal") << qint64(6) << qint64(6) << qint64(0) << 6 << 6 << true;
    QTest::newRow("fewer counted than equal")
        << qint64(5) << qint64(1) << qint64(0) << 5 << 5 << true;
}

void tst_VariableItemData::statistics()
{
    QFETCH(qint64, equal);
    QFETCH(qint64, count);
    QFETCH(qint64, errors);
    const auto statistics = statisticsOf(equal, count, errors);
    QCOMPARE(statistics->equalBaseLine(), equal);

    VariableItemData data;
    data.setStatistics(statistics.get());
    QTEST(data.equalProcs(), "equalProcs");
    QTEST(data.totalProcs(), "totalProcs");
    QTEST(data.allProcsEqual(), "allEqual");
}

void tst_VariableItemData::nullStatisticsCountNothing()
{
    VariableItemData data;
    data.setStatistics(statisticsOf(2, 5, 0).get());
    data.setStatistics(nullptr);
    QCOMPARE(data.equalProcs(), 0);
    QCOMPARE(data.totalProcs(), 0);
}

void tst_VariableItemData::sparklineFromNumbers()
{
    VariableRanges ranges = rangesWith({{0, {1, 1}}, {23, {9, 9}}});
    ranges.minLabel = QStringLiteral("1");
    ranges.maxLabel = QStringLiteral("9");
    VariableItemData data;
    data.setSparkline(ranges);
    QCOMPARE(data.sparklineRanges().ranges.size(), VariableRanges::NUM_RANGES);
    QCOMPARE(data.sparklineRanges().maxLabel, QStringLiteral("9"));
    QCOMPARE(data.rangeLabel(), QStringLiteral("from 1 to 9"));
    const QImage picture = data.sparklinePixmap().toImage();
    QCOMPARE(picture.pixel(0, 0), qRgb(240, 240, 240));
    // The lowest value at the bottom row, the highest at the top.
    QCOMPARE(drawnRows(picture, 1), (QVector<QPair<int, QRgb>> {{12, qRgb(0, 0, 0)}}));
    QCOMPARE(drawnRows(picture, 24), (QVector<QPair<int, QRgb>> {{0, qRgb(0, 0, 0)}}));
}

void tst_VariableItemData::sparklineWithoutNumbers()
{
    VariableRanges ranges = rangesWith({}, {0, 5});
    ranges.minLabel = QStringLiteral("a");
    ranges.maxLabel = QStringLiteral("b");
    VariableItemData data;
    data.setSparkline(ranges);
    QCOMPARE(data.sparklineRanges().ranges.size(), VariableRanges::NUM_RANGES);
    QVERIFY(data.sparklineRanges().ranges.at(5).errors);
    QVERIFY(data.rangeLabel().isNull());
    const QImage picture = data.sparklinePixmap().toImage();
    QCOMPARE(qAlpha(picture.pixel(12, 6)), 0);
}

void tst_VariableItemData::rangeLabelNeedsDifferentLabels()
{
    VariableRanges ranges = rangesWith({{0, {1, 1}}, {1, {2, 2}}});
    ranges.minLabel = ranges.maxLabel = QStringLiteral("1.0");
    VariableItemData data;
    data.setSparkline(ranges);
    QVERIFY(data.rangeLabel().isNull());
}

void tst_VariableItemData::clearStatisticsEmptiesEverything()
{
    VariableRanges ranges = rangesWith({{0, {1, 1}}, {1, {2, 2}}});
    ranges.minLabel = QStringLiteral("1");
    ranges.maxLabel = QStringLiteral("2");
    VariableItemData data;
    data.setStatistics(statisticsOf(1, 2, 0).get());
    data.setSparkline(ranges);
    data.setFetchingMore(true);
    data.clearStatistics();
    QCOMPARE(data.equalProcs(), 0);
    QCOMPARE(data.totalProcs(), 0);
    QVERIFY(data.sparklineRanges().ranges.isEmpty());
    QVERIFY(data.sparklineRanges().minLabel.isNull());
    QVERIFY(data.sparklineRanges().maxLabel.isNull());
    QVERIFY(data.rangeLabel().isNull());
    QCOMPARE(qAlpha(data.sparklinePixmap().toImage().pixel(1, 6)), 0);
    QVERIFY(data.fetchingMore());
}

void tst_VariableItemData::lastFetchingMoreExpression()
{
    VariableItemData data;
    data.setLastFetchingMoreExpression(QStringLiteral("a(:,2)"), 1);
    QCOMPARE(data.lastFetchingMoreExpression(), QStringLiteral("a(:,2)"));
    QCOMPARE(data.lastFetchingMoreStripDepth(), 1);
}

void tst_VariableItemData::persistentDefaults_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("vector");
    QTest::addColumn<bool>("onlyDefault");

    QTest::newRow("defaults") << QString() << 0 << -1 << 0 << true;
    QTest::newRow("empty type") << QStringLiteral("") << 0 << -1 << 0 << true;
    QTest::newRow("a blank type") << QStringLiteral(" ") << 0 << -1 << 0 << false;
    QTest::newRow("language") << QString() << int(LanguageC) << -1 << 0 << false;
    QTest::newRow("mode") << QString() << 0 << int(ViewModeOctal) << 0 << false;
    QTest::newRow("vector") << QString() << 0 << -1 << 4 << false;
    QTest::newRow("negative vector") << QString() << 0 << -1 << -1 << false;
}

void tst_VariableItemData::persistentDefaults()
{
    QFETCH(QString, type);
    QFETCH(int, language);
    QFETCH(int, mode);
    QFETCH(int, vector);
    QFETCH(bool, onlyDefault);

    VariablePersistentItemData data;
    QVERIFY(data.overrideType().isNull());
    QCOMPARE(data.overrideLanguage(), LanguageAuto);
    QCOMPARE(data.viewMode(), ViewModeDefault);
    QCOMPARE(data.vectorElementCount(), 0);
    data.setOverrideType(type);
    data.setOverrideLanguage(LanguageTag(language));
    data.setViewMode(ViewMode(mode));
    data.setVectorElementCount(vector);
    QCOMPARE(data.overrideType(), type);
    QCOMPARE(data.containsOnlyDefaultData(), onlyDefault);
    QCOMPARE(data.containsNonDefaultData(), !onlyDefault);

    data = VariablePersistentItemData();
    data.setOverrideType(QStringLiteral(" "));
    data.setOverrideType(QStringLiteral(""));
    QVERIFY(data.containsOnlyDefaultData());
}

void tst_VariableItemData::viewModeNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("internal");
    QTest::addColumn<QString>("display");

    QTest::newRow("default") << -1 << "default"
                             << "Default";
    QTest::newRow("integer") << 0 << "integer"
                             << "Integer";
    QTest::newRow("hexadecimal") << 1 << "hexadecimal"
                                 << "Hexadecimal";
    QTest::newRow("binary") << 2 << "binary"
                            << "Binary";
    QTest::newRow("octal") << 3 << "octal"
                           << "Octal";
    QTest::newRow("float") << 4 << "float"
                           << "Float";
    QTest::newRow("raw") << 5 << "raw"
                         << "Raw";
    QTest::newRow("address") << 6 << "address"
                             << "Address";
}

void tst_VariableItemData::viewModeNames()
{
    QFETCH(int, mode);
    QFETCH(QString, internal);
    QTEST(viewModeToString(ViewMode(mode)), "internal");
    QTEST(viewModeToDisplayString(ViewMode(mode)), "display");
    QCOMPARE(int(stringToViewMode(internal)), mode);
}

void tst_VariableItemData::parseViewMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warns");

    QTest::newRow("raw") << "raw" << 5 << false;
    QTest::newRow("default") << "default" << -1 << false;
    QTest::newRow("display name") << "Raw" << -1 << true;
    QTest::newRow("Hexadecimal") << "Hexadecimal" << -1 << true;
    QTest::newRow("empty") << "" << -1 << true;
    QTest::newRow("null") << QString() << -1 << true;
    QTest::newRow("blank after") << "raw " << -1 << true;
}

void tst_VariableItemData::parseViewMode()
{
    QFETCH(QString, text);
    QFETCH(bool, warns);
    if (warns)
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("View mode '%1'' not recognised.").arg(text)));
    QTEST(int(stringToViewMode(text)), "mode");
}

void tst_VariableItemData::unknownViewModeWarns_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("-2") << -2;
    QTest::newRow("7") << 7;
    QTest::newRow("int min") << std::numeric_limits<int>::min();
    QTest::newRow("int max") << std::numeric_limits<int>::max();
}

void tst_VariableItemData::unknownViewModeWarns()
{
    QFETCH(int, mode);
    const QByteArray warning
        = QStringLiteral("View mode '%1'' not recognised.").arg(mode).toLatin1();
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    QVERIFY(viewModeToString(ViewMode(mode)).isNull());
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    QVERIFY(viewModeToDisplayString(ViewMode(mode)).isNull());
}

QTEST_MAIN(tst_VariableItemData)
#include "tst_variableitemdata.moc"
