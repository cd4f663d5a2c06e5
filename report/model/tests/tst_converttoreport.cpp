#include "report/model/reportconversion.h"

#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/yardstick.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace gauge;
using ProfileGenerator::Options;

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Main-thread time: MPI, I/O and compute in turn.
Options mixedRun()
{
    Options options;
    options.samples = 4;
    options.ranks = 2;
    options.nodes = 1;
    options.runtimeMs = 10000;
    options.stacks = QStringList {"main;MPI_Allreduce", "main;read", "main;solve", "main;solve"};
    return options;
}

} // namespace

class TestConvertToReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mismatchedCores();
    void filledReport();
    void otherTemplate();
    void savedProfile();

private:
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    std::unique_ptr<EnvSetting> m_source;
    std::unique_ptr<YardstickDefinitionLoader> m_loader;
};

void TestConvertToReport::initTestCase()
{
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    m_source = std::make_unique<EnvSetting>("STRIX_PARTIAL_REPORT_SOURCE", QByteArray());
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(m_globals->installPath()).filePath(QStringLiteral("yardsticks"))));
    m_loader = std::make_unique<YardstickDefinitionLoader>();
    QString error;
    m_loader->load(MetricDefinitions(), DefaultMetrics::templateName(), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(m_loader->definition());
}

void TestConvertToReport::cleanupTestCase()
{
    m_loader.reset();
    m_source.reset();
    m_globals.reset();
}

void TestConvertToReport::mismatchedCores()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree(
        profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext::take(nullptr),
                                                 DataScope::Threads, -1, -1));
    QVERIFY(tree);
    tree->setCoresPerProcess(profile->maxNumCoresPerProcess() + 3);
    YardstickSummary summary {1, 2, 3, 4};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal error")));
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, tree.get(), *m_loader->definition(), DefaultMetrics::templateName(),
        &summary));
    QVERIFY(report);
    QVERIFY(!report->getMetricValue(QStringLiteral("overview.cpu.percent")).isValid());
    QVERIFY(!report->hasWarningMessage());
    QCOMPARE(summary.computePercent, 1.0);
    QCOMPARE(summary.pythonPercent, 4.0);
}

void TestConvertToReport::filledReport()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    YardstickSummary summary;
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        &summary));
    QVERIFY(report);
    QCOMPARE(summary.mpiPercent, 25.0);
    QCOMPARE(summary.ioPercent, 25.0);
    QCOMPARE(summary.computePercent, 50.0);
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.cpu.percent")).toDouble(), 50.0);
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.mpi.absolute")).toDouble(), 2.5);
    QCOMPARE(report->getMetricValue(QStringLiteral("applicationDetails.exeName")).toString(),
             QStringLiteral("a.out"));
    QCOMPARE(report->getMetricValue(QStringLiteral("report.src.values")).toString().left(16),
             QStringLiteral("zorvane:/a.out_2"));
    QCOMPARE(report->getMetricValue(QStringLiteral("applicationDetails.time.plain")).toInt(), 10);
    QVERIFY(std::isnan(report->getMetricValue(QStringLiteral("nccl.p2pRate")).toDouble()));
    QCOMPARE(report->getMetricValue(QStringLiteral("memory.error")).toString(),
             QStringLiteral("Process memory usage metrics:  Node memory usage metrics: "));

    QCOMPARE(report->prepareCachedInfo(), 0);
    QByteArray json;
    const int result = report->generateAndWriteUsingCachedInfo(json, YardstickJson);
    QVERIFY2(result == 0, report->getErrorMessage());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());
    for (const YardstickType type : {YardstickText, YardstickCsv, YardstickCommandLineSummary}) {
        QByteArray out;
        QCOMPARE(report->generateAndWriteUsingCachedInfo(out, type), 0);
        QVERIFY(!out.isEmpty());
    }
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    QVERIFY2(text.contains("a.out"), text.constData());
}

void TestConvertToReport::otherTemplate()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    const std::unique_ptr<yardstick> withSummary(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    const std::unique_ptr<yardstick> without(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), QStringLiteral("custom"), nullptr));
    const QString advice = QStringLiteral("overview.advice");
    QVERIFY(!withSummary->getMetricValue(advice).toString().isEmpty());
    QVERIFY(without->getMetricValue(advice).toString().isEmpty());
}

void TestConvertToReport::savedProfile()
{
    // Written as a saved profile and read back, as an offline report reads it.
    const QByteArray document
        = ProfileGenerator::profile(mixedRun())->toXml(ProfilerData::WriteSavedProfile);
    ProfilerData profile;
    QXmlStreamReader reader(document);
    QString error;
    QVERIFY2(profile.readXml(reader, &error, nullptr), qPrintable(error));
    const std::unique_ptr<yardstick> report(convertToReport(
        profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    QVERIFY2(!report->hasErrorMessage(), report->getErrorMessage());

    QByteArray json;
    QCOMPARE(report->generateAndWrite(json, YardstickJson), 0);
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    QVERIFY(parsed.isObject());
    QVERIFY2(json.contains("\"exeName\""), json.constData());
    QByteArray csv;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(csv, YardstickCsv), 0);
    QVERIFY2(csv.contains("25"), csv.constData());
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    QVERIFY2(text.contains("a.out"), text.constData());
}

QTEST_GUILESS_MAIN(TestConvertToReport)
#include "tst_converttoreport.moc"
