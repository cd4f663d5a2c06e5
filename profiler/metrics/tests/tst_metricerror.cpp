/*
 * Reads a MetricError from XML text, writes it back and compares both the fields and the exact
 * bytes, then checks merging and refused input. The XML tests go through readOne(), which puts a
 * reader on the first element before readXml() takes over, and the table test also uses write(),
 * whose bytes it feeds back in for a second pass. The tests share no state: each builds its own
 * errors.
 */
#include "profiler/metrics/metricerror.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// The name of the element is not looked at here, so readXml() itself has to turn down a foreign
// one; otherElement() depends on that. A null message is handed on as it is.
bool readOne(const QByteArray &text, MetricError &error, QString *message = nullptr)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    return error.readXml(reader, message);
}

// No document start is written here, so the bytes hold the bare element and can be compared with a
// literal.
QByteArray write(const MetricError &error)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    error.writeXml(writer);
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another plus "_data" fills that
// one's table. Renaming one of such a pair without the other leaves the test without its rows.
class TestMetricError : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrite_data();
    void readAndWrite();
    void typeTexts_data();
    void typeTexts();
    void mergeUnitesRanks();
    void otherElement();
    void unclosedElement();
};

void TestMetricError::readAndWrite_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("metricId");
    QTest::addColumn<int>("errorId");
    // The enumerator as a number: 0 suite error, 1 error, 2 suite warning, 3 warning, the same
    // numbers as in typeTexts_data().
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QByteArray>("written");
    // Blanks around a value are dropped on reading, so " 0-3,7 " is written back as "0-3,7".
    QTest::newRow("warning with ranges")
        << QByteArray("<metric_error metric_id=\" m \" error_id=\"12\" "
                      "error_type=\"metric_warning\" message=\" no counters \" "
                      "rank_list=\" 0-3,7 \"/>")
        << "m" << 12 << 3 << "no counters" << "0-3,7"
        << QByteArray("<metric_error metric_id=\"m\" error_id=\"12\" error_type=\"metric_warning\" "
                      "message=\"no counters\" rank_list=\"0-3,7\"/>");
    // A missing attribute is no failure: the type falls back to 1 and the number to 0, and the
    // five attributes are still written out.
    QTest::newRow("no attributes")
        << QByteArray("<metric_error></metric_error>") << "" << 0 << 1 << "" << ""
        << QByteArray("<metric_error metric_id=\"\" error_id=\"0\" error_type=\"metric_error\" "
                      "message=\"\" rank_list=\"\"/>");
    // Types 0 and 1 are written with the same text, so type 0 comes back as 1 from the second
    // read. The id "x" is no number and gives 0.
    QTest::newRow("suite error reads back plain")
        << QByteArray("<metric_error error_type=\"zorvane_metric_error\" error_id=\"x\"/>") << ""
        << 0 << 0 << "" << ""
        << QByteArray("<metric_error metric_id=\"\" error_id=\"0\" error_type=\"metric_error\" "
                      "message=\"\" rank_list=\"\"/>");
    QTest::newRow("suite warning kept")
        << QByteArray("<metric_error error_type=\"zorvane_metric_warning\" rank_list=\"4\"/>") << ""
        << 0 << 2 << "" << "4"
        << QByteArray("<metric_error metric_id=\"\" error_id=\"0\" "
                      "error_type=\"zorvane_metric_warning\" message=\"\" rank_list=\"4\"/>");
    // The list is read up to the first bad item: 1 is kept, the 3 after the gap is dropped, and
    // the read still succeeds. The unknown type "odd" counts as 1.
    QTest::newRow("empty item ends the ranks")
        << QByteArray("<metric_error error_type=\"odd\" rank_list=\"1,,3\"/>") << "" << 0 << 1 << ""
        << "1"
        << QByteArray("<metric_error metric_id=\"\" error_id=\"0\" error_type=\"metric_error\" "
                      "message=\"\" rank_list=\"1\"/>");
    // Here 5-3 ends the list, so the 9 is lost too, although it is a good rank by itself.
    QTest::newRow("backward range ends the ranks")
        << QByteArray("<metric_error rank_list=\"2,5-3,9\"/>") << "" << 0 << 1 << "" << "2"
        << QByteArray("<metric_error metric_id=\"\" error_id=\"0\" error_type=\"metric_error\" "
                      "message=\"\" rank_list=\"2\"/>");
}

void TestMetricError::readAndWrite()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, metricId);
    QFETCH(int, errorId);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, ranks);
    QFETCH(QByteArray, written);
    MetricError error;
    QString text;
    QVERIFY(readOne(element, error, &text));
    // Null, not just empty: a successful read leaves the message unset, even where part of the
    // rank list was dropped.
    QVERIFY(text.isNull());
    QCOMPARE(error.getMetricId(), metricId);
    QCOMPARE(error.getErrorId(), errorId);
    QCOMPARE(int(error.getErrorType()), type);
    QCOMPARE(error.getMessage(), message);
    QCOMPARE(error.getRankSet().toPaddedString(0), ranks);
    QCOMPARE(write(error), written);

    // What was written must come out the same when read and written again. The type is not
    // compared here, since a suite error returns as a plain one.
    MetricError again;
    QVERIFY(readOne(written, again));
    QCOMPARE(write(again), written);
}

void TestMetricError::typeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("suite error") << 0 << "metric_error";
    QTest::newRow("error") << 1 << "metric_error";
    QTest::newRow("suite warning") << 2 << "zorvane_metric_warning";
    QTest::newRow("warning") << 3 << "metric_warning";
    // A number outside the four types gets the text of a plain error.
    QTest::newRow("out of range") << 9 << "metric_error";
}

void TestMetricError::typeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(MetricError::errorTypeToString(MetricError::ErrorType(type)), text);
}

void TestMetricError::mergeUnitesRanks()
{
    // The end of a Range is not part of it: (0, 2) holds 0 and 1, (1, 5) holds 1 to 4. The shared
    // 1 counts once, which gives "0-4".
    CompactSet<int> low;
    low.insertRange(Range<int>(0, 2));
    CompactSet<int> high;
    high.insertRange(Range<int>(1, 5));
    MetricError first(QStringLiteral("m"), 3, QStringLiteral("first"), low, MetricError::Warning);
    const MetricError second(QStringLiteral("other"), 4, QStringLiteral("second"), high,
                             MetricError::Error);
    // Ranks are taken over, while id, number, text and type stay those of the first, so merging an
    // Error into a Warning leaves a Warning.
    first.merge(second);
    QCOMPARE(first.getRankSet().toPaddedString(0), QString("0-4"));
    QCOMPARE(first.getMetricId(), QString("m"));
    QCOMPARE(first.getErrorId(), 3);
    QCOMPARE(first.getMessage(), QString("first"));
    QCOMPARE(first.getErrorType(), MetricError::Warning);

    MetricError single(QStringLiteral("m"), 1, QString(), 6, MetricError::Error);
    // Rank 7 is missing between 6 and 8, so the two stay separate items instead of becoming a
    // range.
    single.addRank(8);
    QCOMPARE(single.getRankSet().toPaddedString(0), QString("6,8"));
}

// A foreign element is refused without a message and without a change to the error. In
// unclosedElement() the refusal does set a message, which tells the two cases apart.
void TestMetricError::otherElement()
{
    MetricError error;
    QString text = QStringLiteral("untouched");
    QVERIFY(!readOne("<metric_warning metric_id=\"m\"/>", error, &text));
    QCOMPARE(text, QString("untouched"));
    QVERIFY(error.getMetricId().isEmpty());
}

// The start tag and its attribute are good, but the text ends before the closing tag, so the read
// fails at its last step.
void TestMetricError::unclosedElement()
{
    MetricError error;
    QString text;
    QVERIFY(!readOne("<metric_error metric_id=\"m\">", error, &text));
    QCOMPARE(text, QString("failed to read 'metric_error' end element"));
}

QTEST_GUILESS_MAIN(TestMetricError)
#include "tst_metricerror.moc"
