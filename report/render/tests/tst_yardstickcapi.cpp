/*
 * Calls the C functions of the library and compares what they return with what the report object
 * behind the handle then holds. Values go in through the public setters and come back through
 * yardstick_internal_get_value, under ids worked out by the report's own configuration. The other
 * tests look at return codes, error messages and logged warnings. A test that needs a handle
 * creates it from the XML read in initTestCase and frees it at the end, so no report state passes
 * between tests.
 */
#include "report/render/capi/yardstick.h"
#include "report/render/yardstick.h"

#include <QtTest>

// Declared by hand here, so the parameter types have to stay those of the definition or the
// program will not link.
QVariant yardstick_internal_get_value(const yardstick *report, const char *metricId);

// The C interface seen from inside: where its setters store what they get.
class TestYardstickCapi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sectionAdviceGoesToSlotOne();
    void declaredMetricStoredUnderItsJsonId();
    void internalValueOfNullHandle();
    void notProvidedFunctionsWarn();
    void countBeyondWhatAReportShows();
    void deepAdviceRefused_data();
    void deepAdviceRefused();

private:
    // Read once and then left unchanged; constData() ends in a null byte and so serves as a C
    // string.
    QByteArray m_xml;
};

void TestYardstickCapi::initTestCase()
{
    QFile file(QFINDTESTDATA("data/report.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_xml = file.readAll();
}

void TestYardstickCapi::sectionAdviceGoesToSlotOne()
{
    yardstick *report = yardstick_create(m_xml.constData());
    QCOMPARE(yardstick_set_section_advice(report, "cpu", "<b>first</b> slot"), 0);
    // Slot numbers are given explicitly, and 1 is the slot the setter is expected to fill. The
    // markup has to come back unchanged.
    const QString id
        = gauge::ReportDefinition::SubsectionDef::adviceJsonValue(report->reportConfig(), "cpu", 1);
    QCOMPARE(yardstick_internal_get_value(report, id.toUtf8().constData()).toString(),
             QString("<b>first</b> slot"));
    yardstick_free(report);
}

void TestYardstickCapi::declaredMetricStoredUnderItsJsonId()
{
    yardstick *report = yardstick_create(m_xml.constData());
    // The setter takes the metric's id from the report, while the value lies under the id that
    // metricJsonId makes of it. The application detail further down is set and read under one and
    // the same id.
    QCOMPARE(yardstick_set_value_double(report, "compute", 12.5), 0);
    const QString id = report->reportConfig().metricJsonId("compute");
    QCOMPARE(yardstick_internal_get_value(report, id.toUtf8().constData()), QVariant(12.5));
    QCOMPARE(yardstick_set_value_int(report, ZORVANE_APPLICATION_DETAIL_NUM_NODES, 2), 0);
    QCOMPARE(yardstick_internal_get_value(report, ZORVANE_APPLICATION_DETAIL_NUM_NODES),
             QVariant(2));
    yardstick_free(report);
}

void TestYardstickCapi::internalValueOfNullHandle()
{
    // A null handle gives an invalid QVariant instead of being dereferenced.
    QVERIFY(!yardstick_internal_get_value(nullptr, "x").isValid());
}

void TestYardstickCapi::notProvidedFunctionsWarn()
{
    // Has to be announced before the call. QTest also fails the test if the warning does not come,
    // so this checks the text as well as silencing it.
    QTest::ignoreMessage(
        QtWarningMsg,
        "The function int yardstick_write_html(struct yardstick *const, char **) is not "
        "yet implemented in the Yardstick library. Were you intending on using the "
        "Custom Yardsticks library instead?");
    QCOMPARE(yardstick_write_html(nullptr, nullptr), 1);
    QTest::ignoreMessage(
        QtWarningMsg,
        "The function const char *yardstick_library_id_string() is not yet implemented "
        "in the Yardstick library. Were you intending on using the Custom Yardsticks "
        "library instead?");
    QCOMPARE(QString(yardstick_library_id_string()), QString());
}

void TestYardstickCapi::countBeyondWhatAReportShows()
{
    QByteArray xml = m_xml;
    // 2147483647 still fits a 32-bit int, so it is the limit of 100 that refuses it and not the
    // number parsing. The replacement depends on the exact attribute text in the data file;
    // without a match the report would load without this error.
    xml.replace("maxAdviceStrings=\"2\"", "maxAdviceStrings=\"2147483647\"");
    yardstick *report = yardstick_create(xml.constData());
    // A refused report still yields a handle, because the handle carries the error, and it has to
    // be freed like a good one.
    QVERIFY(report);
    QCOMPARE(yardstick_has_error(report), 1);
    const QString error = QString::fromUtf8(yardstick_error_message(report));
    // The line number is that of the attribute in data/report.xml, so lines added or removed above
    // it change this text. The column is left open.
    QVERIFY2(error.startsWith("Error in  at line 19 column"), qPrintable(error));
    QVERIFY2(error.endsWith("Attribute 'maxAdviceStrings' cannot be more than 100. "
                            "Current value = 2147483647."),
             qPrintable(error));
    yardstick_free(report);
}

void TestYardstickCapi::deepAdviceRefused_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QByteArray>("advice");
    QTest::addColumn<QString>("message");
    // 5000 levels lie far past the bound, while the 101 used below is the first depth over the 100
    // that the message names.
    const QByteArray deep
        = QByteArray("<b>").repeated(5000) + "x" + QByteArray("</b>").repeated(5000);
    const QString tooDeep("advice string nests elements too deeply: at most 100 levels are "
                          "accepted");
    // Three setters with three texts each make nine rows.
    for (const char *setter : {"summary entry", "dominant metric", "section"}) {
        QTest::addRow("%s, too deep", setter) << setter << deep << tooDeep;
        QTest::addRow("%s, just too deep", setter)
            << setter << QByteArray("<b>").repeated(101) + "x" + QByteArray("</b>").repeated(101)
            << tooDeep;
        QTest::addRow("%s, a link", setter)
            << setter << QByteArray("<a href=\"u\">x</a>")
            << QString("invalid HTML sequence found in advice string");
    }
}

// Each advice setter says why it refuses a text: markup it does not take,
// or nesting past its bound, which it names.
void TestYardstickCapi::deepAdviceRefused()
{
    QFETCH(QString, setter);
    QFETCH(QByteArray, advice);
    QFETCH(QString, message);
    yardstick *report = yardstick_create(m_xml.constData());
    QVERIFY(!yardstick_has_error(report));
    // A start value that differs from the expected 8, so a code that was not set could not pass.
    int code = -1;
    // Names other than the first two go to the section setter, so a further setter in the table
    // needs a branch of its own.
    if (setter == "summary entry")
        code = yardstick_set_summary_entry_advice(report, "compute", advice.constData());
    else if (setter == "dominant metric")
        code = yardstick_set_dominant_metric_advice(report, advice.constData());
    else
        code = yardstick_set_section_advice(report, "cpu", advice.constData());
    // Both kinds of refusal share code 8; the message is what tells them apart.
    QCOMPARE(code, 8);
    QCOMPARE(QString(yardstick_error_message(report)), message);
    yardstick_free(report);
}

QTEST_GUILESS_MAIN(TestYardstickCapi)
#include "tst_yardstickcapi.moc"
