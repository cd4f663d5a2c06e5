/*
 * Checks the XML report definitions from three sides: xmllint validates the source files against
 * the schema, the schema built into the binary is compared with its source, and
 * YardstickDefinitionLoader loads the definitions as a conversion would. Qt Test calls init()
 * before and cleanup() after every test function and data row, so a loader test starts with a new
 * globals fixture and a new copy of the definitions under its install path. The two schema tests
 * read the source tree directly through the build macros.
 */
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/model/yardstickdefinitionloader.h"
#include "testing/copytree.h"
#include "testing/envsetting.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace gauge;

namespace {

// Paths come back prefixed with the source directory, which the xmllint test relies on when it
// compares output. QDirIterator gives no fixed order, so sorting makes runs and failures
// repeatable.
QStringList installedFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(YARDSTICKS_SOURCE_DIR), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

// The report definitions we install, read as a profile's conversion reads them.
class TestInstalledDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void schemaAcceptsEveryFile();
    void schemaIsCompiledIn();
    void defaultReportIsComplete();
    void architectureFilesLoad_data();
    void architectureFilesLoad();

private:
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    // Held as a member so that the setting outlasts init() and covers the test body.
    std::unique_ptr<EnvSetting> m_source;
};

void TestInstalledDefinitions::init()
{
    // The fixture has to exist before the copy below, because its install path is the target.
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    m_source = std::make_unique<EnvSetting>("STRIX_PARTIAL_REPORT_SOURCE", QByteArray());
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(m_globals->installPath()).filePath(QStringLiteral("yardsticks"))));
}

void TestInstalledDefinitions::cleanup()
{
    // Undone in the reverse order of init(), so the setting goes while the globals still exist.
    m_source.reset();
    m_globals.reset();
}

void TestInstalledDefinitions::schemaAcceptsEveryFile()
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        QSKIP("xmllint is missing: install libxml2-utils (scripts/install-deps)");
    const QStringList files = installedFiles();
    // An empty list would let the loop pass without checking a single file, so a wrong directory
    // has to fail here.
    QVERIFY(files.size() >= 4);
    for (const QString &file : files) {
        QProcess lint;
        // One merged stream lets a single readAll() see what xmllint writes to either standard
        // output or standard error.
        lint.setProcessChannelMode(QProcess::MergedChannels);
        lint.start(xmllint,
                   {QStringLiteral("--noout"), QStringLiteral("--schema"),
                    QStringLiteral(SCHEMA_FILE), file});
        // This is false both when the process cannot start and when it runs past 60 seconds;
        // errorString() tells which.
        QVERIFY2(lint.waitForFinished(60000), qPrintable(lint.errorString()));
        // It names each file it validates; anything else it says is a fault.
        const QString said = QString::fromLocal8Bit(lint.readAll()).trimmed();
        // A zero exit is not enough: a warning printed beside it also fails the comparison. The
        // text was trimmed first, since the closing newline would otherwise break the match.
        QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0
                     && said == file + QStringLiteral(" validates"),
                 qPrintable(QStringLiteral("xmllint refused %1 (exit %2): %3")
                                .arg(file)
                                .arg(lint.exitCode())
                                .arg(said)));
    }
}

void TestInstalledDefinitions::schemaIsCompiledIn()
{
    // Resources in a static library may not be registered unless something refers to them; without
    // this call the open below could fail.
    Q_INIT_RESOURCE(yardstickcustom);
    QFile compiled(ReportDefinition::DefaultSchemaFilename);
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    QFile source(QStringLiteral(SCHEMA_FILE));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray schema = compiled.readAll();
    QCOMPARE(schema, source.readAll());
    // A plain text search, so the schema has to write the attribute with double quotes and no
    // spaces around the equals sign.
    QVERIFY(schema.contains("targetNamespace=\"" + ReportDefinition::NamespaceUri.toUtf8() + "\""));
}

void TestInstalledDefinitions::defaultReportIsComplete()
{
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), DefaultMetrics::templateName(), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ReportDefinition *definition = loader.definition();
    QVERIFY(definition);
    // Each summary percentage needs a display name and a breakdown subsection that can be found in
    // the same definition.
    for (const char *id : {DefaultMetrics::SummaryCpuPercent, DefaultMetrics::SummaryMpiPercent,
                           DefaultMetrics::SummaryIoPercent, DefaultMetrics::SummaryPythonPercent}) {
        const auto metric = definition->getMetric(QLatin1String(id));
        QCOMPARE(metric.id, QLatin1String(id));
        QVERIFY(!metric.displayName.isEmpty());
        QVERIFY2(!definition->getSubsection(metric.breakdownSubsection).id.isEmpty(), id);
    }
    QStringList entries;
    for (const auto &entry : definition->getSummaryDefinition().entries)
        entries << entry.id;
    // The whole list is compared, so an extra entry or a changed order fails as well as a missing
    // one.
    QCOMPARE(entries, (QStringList{DefaultMetrics::SummaryEntryCpu, DefaultMetrics::SummaryEntryMpi,
                                   DefaultMetrics::SummaryEntryIo, DefaultMetrics::SummaryEntryPython}));
    for (const char *id : {DefaultMetrics::SubsectionCpu, DefaultMetrics::SubsectionMpi, DefaultMetrics::SubsectionIo,
                           DefaultMetrics::SubsectionMemory, DefaultMetrics::SubsectionOpenmp,
                           DefaultMetrics::SubsectionThreads, DefaultMetrics::SubsectionCuda,
                           DefaultMetrics::SubsectionRocm, DefaultMetrics::SubsectionEnergy,
                           DefaultMetrics::SubsectionPerf, DefaultMetrics::SubsectionThreadAffinity,
                           DefaultMetrics::SubsectionNccl}) {
        const auto subsection = definition->getSubsection(QLatin1String(id));
        QCOMPARE(subsection.id, QLatin1String(id));
        QVERIFY2(subsection.maxAdviceStrings >= 2, id);
    }
    // Every figure the conversion stores has a metric, and no metric clashes
    // with the built-ins in the report data.
    PMetricValues values;
    values << createMetricValues(*definition);
    for (const char *id : {DefaultMetrics::CpuMemPercent, DefaultMetrics::MpiRateError, DefaultMetrics::EnergyHasMetrics,
                           DefaultMetrics::ThreadAffinityBoundLogicalCoreString, DefaultMetrics::NcclP2pAbsolute,
                           DefaultMetrics::SystemLoadAvgError, DefaultMetrics::MemError})
        QVERIFY2(values.hasMetricDefinition(QLatin1String(id)), id);
    // The casts to int let QCOMPARE print both values when the types differ.
    QCOMPARE(int(values.getMetricDefinition(QLatin1String(DefaultMetrics::MpiRateError)).type), int(PMetricType::String));
    QCOMPARE(int(values.getMetricDefinition(QLatin1String(DefaultMetrics::CpuShowWaitingAcc)).type), int(PMetricType::Bool));
    for (const auto &metric : definition->getMetricDefinitionList())
        QVERIFY2(!DefaultMetrics::containsImplicitMetric(metric.id), qPrintable(metric.id));
}

// Each row names a metric group; the test body runs once per row with only that group defined.
void TestInstalledDefinitions::architectureFilesLoad_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("aarch64") << "aarch64_perf_overview_metrics";
    QTest::newRow("power8") << "power8_perf_overview_metrics";
    QTest::newRow("power9") << "power9_perf_overview_metrics";
}

void TestInstalledDefinitions::architectureFilesLoad()
{
    QFETCH(QString, group);
    MetricDefinitions definitions;
    definitions.addGroup(MetricGroup(group));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(definitions, DefaultMetrics::templateName(), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto perf = loader.definition()->getSubsection(QLatin1String(DefaultMetrics::SubsectionPerf));
    QVERIFY(!perf.entries.isEmpty());
    QString errors;
    // The group was built from its name alone, with no metrics added, and check() has to mention
    // the cycles-per-instruction metric in its errors.
    loader.check(definitions, errors);
    QVERIFY(errors.contains(QLatin1String(DefaultMetrics::PerfCyclesPerIns)));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include below
// supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestInstalledDefinitions)
#include "tst_installeddefinitions.moc"
