/*
 * Checks how a report definition is put together from a full report, then partial reports for
 * template, architecture, generated CPU metrics and user or installed files, and what remains when
 * one of them is refused. Tests write small XML files into directories set up afresh for each
 * test, run the loader's load, and read the result back through its definition. Most files set the
 * units of the shared metric m to their own name, so the units tell which file was merged last,
 * while the set of metric ids tells which files were merged at all. A few tests call the loader's
 * helper methods directly, without loading anything.
 */
#include "common/portal/portal.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace gauge;
using namespace zorvane::CpuMetricParserTypes;

namespace {

const QByteArray Namespace = "http://www.tavrel.com/2016/ZorvaneReports";

// Creates the parent directories first, so tests can name paths in folders that do not exist yet.
// An existing file is replaced. A short write counts as failure, and the QFile going out of scope
// on return flushes and closes the file before the loader opens it.
bool writeFile(const QString &path, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The smallest base the tests build on: metric m with units "full", one summary entry e that shows
// it, and no subsections. Units still reading "full" after a load mean that no partial report
// changed m.
QByteArray fullReport()
{
    return "<report xmlns=\"" + Namespace + "\" name=\"Full\"><reportMetrics>"
           "<reportMetric id=\"m\" displayName=\"M\" units=\"full\"/></reportMetrics>"
           "<summary><heading>H</heading><entry id=\"e\" reportMetric=\"m\"/></summary><subsections/></report>";
}

// A partial report that adds metric id and sets the units of m to its name.
QByteArray partialReport(const QByteArray &name, const QByteArray &id)
{
    // Metric m is given without a display name because it changes a metric that the full report
    // already holds, while the second metric is new and brings its own. For example,
    // partialReport("arch", "a") turns the units of m into "arch" and adds "a" to the metric ids.
    return "<partialReport xmlns=\"" + Namespace + "\" name=\"" + name + "\"><reportMetrics>"
           "<reportMetric id=\"m\" units=\"" + name + "\"/><reportMetric id=\"" + id + "\" displayName=\"x\"/>"
           "</reportMetrics></partialReport>";
}

// The groups carry nothing but their names, which is enough for the loader to derive an
// architecture from them.
MetricDefinitions withGroups(const QStringList &groups)
{
    MetricDefinitions definitions;
    for (const QString &group : groups)
        definitions.addGroup(MetricGroup(group));
    return definitions;
}

} // namespace

class TestDefinitionLoader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function, and around each data row of the
    // data-driven ones, so no test sees files or settings left by another.
    void init();
    void cleanup();

    void loadsFullReport();
    void templateComesBeforeArchitecture();
    void defaultTemplateAddsNothing();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there. Renaming one without the other breaks the pairing.
    void architecture_data();
    void architecture();
    void architectureFromSystemInfo();
    void sourceVariableNamesAFile();
    void sourceVariableNamesADirectory();
    void missingSourceKeepsDefinition();
    void userFileBeatsInstallation();
    void architectureFileBeatsUserFile();
    void failingPartialStopsTheRest();
    void silentlyRefusedPartialStopsTheRest();
    void refusedPartialLeavesWhatCameBefore_data();
    void refusedPartialLeavesWhatCameBefore();
    void missingFullReport();
    void cpuMetricsSection();
    void noPerfSourceNoSection();
    void refusedCpuMetricsSectionStopsTheRest();
    void tooltips_data();
    void tooltips();
    void cpuMetricEnums();
    void checkReferences();

private:
    // The old setting goes first, so that its restoring does not undo the new.
    void setSource(int index, const QByteArray &value)
    {
        // The index is the position in this list and in m_source alike. The order matters to
        // missingSourceKeepsDefinition, which relies on index 2 being reported ahead of index 3.
        static const char *const names[] = {"KIV_PARTIAL_REPORT_SOURCE", "LUM_PARTIAL_REPORT_SOURCE",
                                            "ZORVANE_PARTIAL_REPORT_SOURCE", "STRIX_PARTIAL_REPORT_SOURCE"};
        // Assigning the new object alone would build it before the old one is destroyed, and the
        // old one's restoring would then overwrite the value just set.
        m_source[index].reset();
        m_source[index] = std::make_unique<EnvSetting>(names[index], value);
    }
    QString templateDir() const { return DefaultMetrics::reportDefinitionTemplateDir(); }
    // Lies under the fixture's own configuration directory, so it can be used only between init
    // and cleanup, while m_globals is set.
    QString userDir() const { return QDir(m_globals->localConfigDir()).filePath(QStringLiteral("yardstick/reports")); }
    // Gives a null string when nothing is loaded, so a comparison fails with a readable message
    // instead of dereferencing a null definition.
    QString unitsOfM(const YardstickDefinitionLoader &loader) const
    {
        return loader.definition() ? loader.definition()->getMetric(QStringLiteral("m")).units : QString();
    }

    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    // One slot for each variable in setSource. Declared after m_globals, so the settings are
    // destroyed before the fixture even if cleanup has not run.
    std::unique_ptr<EnvSetting> m_source[4];
};

void TestDefinitionLoader::init()
{
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    // Takes over all four variables, so that values in the environment the tests were started from
    // do not steer a load. Tests that need a source replace a single slot later.
    for (int i = 0; i < 4; ++i)
        setSource(i, QByteArray());
    // Every test starts from this base. Tests that need another full report overwrite the file,
    // and missingFullReport deletes it.
    QVERIFY(writeFile(DefaultMetrics::reportDefinitionFilePath(), fullReport()));
}

void TestDefinitionLoader::cleanup()
{
    // Undoes init in reverse order: the environment is restored first, then the fixture goes.
    for (auto &setting : m_source)
        setting.reset();
    m_globals.reset();
}

void TestDefinitionLoader::loadsFullReport()
{
    YardstickDefinitionLoader loader;
    // A loader holds no definition until a load has succeeded in reading the full report.
    QVERIFY(!loader.definition());
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(loader.definition());
    QCOMPARE(loader.definition()->reportName(), QStringLiteral("Full"));
    QCOMPARE(unitsOfM(loader), QStringLiteral("full"));
}

void TestDefinitionLoader::templateComesBeforeArchitecture()
{
    // The template name "custom" selects report-custom.xml, and the aarch64 group passed below
    // selects report-aarch64-perf.xml. Both set the units of m, so the final units show which of
    // the two was merged later.
    QVERIFY(writeFile(PathString::filePath(templateDir(), QStringLiteral("report-custom.xml")),
                      partialReport("custom", "c")));
    QVERIFY(writeFile(PathString::filePath(templateDir(), QStringLiteral("report-aarch64-perf.xml")),
                      partialReport("arch", "a")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(withGroups({QStringLiteral("aarch64_perf_overview_metrics")}), QStringLiteral("custom"), false, false,
                error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(unitsOfM(loader), QStringLiteral("arch"));
    // The units alone could also mean that the architecture file replaced the template. The metric
    // that only the template adds shows that both were merged.
    QVERIFY(loader.definition()->metricIds().contains(QStringLiteral("c")));
    // Skipping the architecture leaves the template's.
    loader.load(withGroups({QStringLiteral("aarch64_perf_overview_metrics")}), QStringLiteral("custom"), true, false,
                error);
    QCOMPARE(unitsOfM(loader), QStringLiteral("custom"));
    // A template that is not installed fails as its partial report.
    loader.load(MetricDefinitions(), QStringLiteral("other"), false, false, error);
    // The name "other" becomes report-other.xml in the template directory. The name "default" is
    // an exception: loadsFullReport passes it without such a file and gets no error.
    QCOMPARE(error, QStringLiteral("error when appending partial report definition; error=File '%1' does not exist")
                        .arg(PathString::filePath(templateDir(), QStringLiteral("report-other.xml"))));
}

void TestDefinitionLoader::defaultTemplateAddsNothing()
{
    // A file whose name merely begins like a default template must not be picked up.
    QVERIFY(writeFile(PathString::filePath(templateDir(), QStringLiteral("report-default-extra.xml")),
                      partialReport("extra", "x")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY(error.isEmpty());
    // The listing has one line for each merged file, so a single newline means that the full
    // report stands alone.
    QCOMPARE(loader.definition()->listDefinitionFiles(0).count(QLatin1Char('\n')), 1);
}

void TestDefinitionLoader::architecture_data()
{
    // The enum values are kept as plain ints, and the last two columns hold the expected results.
    // The processor column is an input only in rows that name a system architecture; in the others
    // it is never handed to the loader.
    QTest::addColumn<QString>("systemArch");
    QTest::addColumn<int>("processor");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("architecture");
    QTest::addColumn<int>("processorOut");
    QTest::newRow("nothing") << "" << 3 << QStringList() << 8 << 3;
    // A powerpc64 group without a processor generation gives the same result as the power8 group,
    // processor 0, while the power9 group gives 1.
    QTest::newRow("powerpc64 group") << "" << 3 << QStringList{"powerpc64_perf_overview_metrics"} << 3 << 0;
    QTest::newRow("power8 group") << "" << 3 << QStringList{"power8_perf_overview_metrics"} << 3 << 0;
    QTest::newRow("power9 group") << "" << 3 << QStringList{"power9_perf_overview_metrics"} << 3 << 1;
    // With both groups present aarch64 wins, and the power9 group does not leak into the
    // processor, which stays at 3 instead of becoming 1.
    QTest::newRow("aarch64 before power9") << "" << 3
                                           << QStringList{"aarch64_perf_overview_metrics", "power9_perf_overview_metrics"}
                                           << 7 << 3;
    QTest::newRow("aarch64 info") << "aarch64" << 3 << QStringList() << 7 << 3;
    // A processor given with the architecture is passed through unchanged. No file belongs to this
    // pair, so the load in the test must leave the units at "full".
    QTest::newRow("ppc64 KNL") << "ppc64" << 2 << QStringList() << 3 << 2;
    QTest::newRow("ppc64 power9") << "ppc64" << 1 << QStringList() << 3 << 1;
    // The architecture name is matched by case, so "PPC64" is not recognised and gives 8, as in
    // the first row. The aarch64 group is not used as a fallback once architecture information has
    // been set.
    QTest::newRow("capitals") << "PPC64" << 0 << QStringList{"aarch64_perf_overview_metrics"} << 8 << 0;
}

void TestDefinitionLoader::architecture()
{
    QFETCH(QString, systemArch);
    QFETCH(int, processor);
    QFETCH(QStringList, groups);
    MetricDefinitions definitions = withGroups(groups);
    // Left unset for rows with an empty name, because setting it would keep the loader from
    // looking at the groups.
    if (!systemArch.isEmpty())
        definitions.setArchitectureInfo(systemArch, TargetProcessor::Enum(processor));
    YardstickDefinitionLoader loader;
    SystemInfo::TargetArchitecture architecture;
    TargetProcessor::Enum processorOut;
    // With false as the first argument the answer comes from the definitions;
    // architectureFromSystemInfo covers true. Both output variables are uninitialised here and are
    // filled by the call.
    loader.getTargetArchAndProcessorType(false, architecture, processorOut, definitions);
    QTEST(int(architecture), "architecture");
    QTEST(int(processorOut), "processorOut");

    // The file the architecture picks, or none.
    for (const char *name : {"report-aarch64-perf.xml", "report-power8-perf.xml", "report-power9-perf.xml"})
        QVERIFY(writeFile(PathString::filePath(templateDir(), QLatin1String(name)),
                          partialReport(QByteArray(name).left(QByteArray(name).indexOf("-perf")), "p")));
    // Each file sets the units of m to its own name cut before "-perf", so report-power8-perf.xml
    // yields "report-power8". All three files are present for every row, which makes the units
    // show which one was chosen.
    QString error;
    loader.load(definitions, QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString units = unitsOfM(loader);
    // The expected file follows from the values returned above, which ties the choice made inside
    // load to getTargetArchAndProcessorType. Pairs without a file, such as architecture 3 with
    // processor 2, end in the last branch.
    if (architecture == SystemInfo::AARCH64)
        QCOMPARE(units, QStringLiteral("report-aarch64"));
    else if (architecture == YardstickDefinitionLoader::PowerPc64 && processorOut == TargetProcessor::Power8)
        QCOMPARE(units, QStringLiteral("report-power8"));
    else if (architecture == YardstickDefinitionLoader::PowerPc64 && processorOut == TargetProcessor::Power9)
        QCOMPARE(units, QStringLiteral("report-power9"));
    else
        QCOMPARE(units, QStringLiteral("full"));
}

void TestDefinitionLoader::architectureFromSystemInfo()
{
    // An existing portal is kept; one is installed only if there is none yet, before SystemInfo is
    // asked for anything.
    QVERIFY(Portal::getInstance() || Portal::setLocalPortal(new InProcessPortal));
    YardstickDefinitionLoader loader;
    SystemInfo::TargetArchitecture architecture;
    TargetProcessor::Enum processor;
    // The definitions carry two conflicting hints, an aarch64 group and ppc64 with Power8. With
    // true as the first argument neither counts: the architecture is the one SystemInfo reports,
    // and the processor comes back as Unknown in spite of the Power8 given here.
    MetricDefinitions definitions = withGroups({QStringLiteral("aarch64_perf_overview_metrics")});
    definitions.setArchitectureInfo(QStringLiteral("ppc64"), TargetProcessor::Power8);
    loader.getTargetArchAndProcessorType(true, architecture, processor, definitions);
    QCOMPARE(int(architecture), int(SystemInfo::getInstance().getTargetArchitecture()));
    QCOMPARE(int(processor), int(TargetProcessor::Unknown));
}

void TestDefinitionLoader::sourceVariableNamesAFile()
{
    // A file named directly by the variable is read whatever its suffix. In a directory the same
    // suffix would be passed over, as d.txt is in the next test.
    const QString extra = QDir(m_globals->scratchPath()).filePath(QStringLiteral("extra.txt"));
    QVERIFY(writeFile(extra, partialReport("extra", "x")));
    setSource(3, extra.toLocal8Bit());
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("user.xml")), partialReport("user", "u")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(unitsOfM(loader), QStringLiteral("extra"));
    // A source variable replaces the user directory instead of adding to it, so the file written
    // there is not merged.
    QVERIFY(!loader.definition()->metricIds().contains(QStringLiteral("u")));
}

void TestDefinitionLoader::sourceVariableNamesADirectory()
{
    const QString dir = QDir(m_globals->scratchPath()).filePath(QStringLiteral("partials"));
    // Of the files written here only B.xml and a.xml count. An upper-case suffix, another suffix
    // and a hidden file are each left out.
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("B.xml")), partialReport("b", "b")));
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("a.xml")), partialReport("a", "a")));
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("c.XML")), partialReport("c", "c")));
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("d.txt")), partialReport("d", "d")));
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral(".hidden.xml")), partialReport("h", "h")));
    // The directory name itself ends in .xml, which checks that directories are not taken for
    // reports and that their contents are not searched.
    QVERIFY(writeFile(QDir(dir).filePath(QStringLiteral("sub.xml/e.xml")), partialReport("e", "e")));
    setSource(1, dir.toLocal8Bit());
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Sorted ignoring case: a, then B.
    QCOMPARE(unitsOfM(loader), QStringLiteral("b"));
    const QSet<QString> ids = loader.definition()->metricIds();
    // Comparing the whole set, not just looking for a and b, is what shows that c, d, h and e were
    // left out.
    QCOMPARE(ids, (QSet<QString>{"m", "a", "b"}));

    QStringList list;
    // The helper appends full paths to the list it is given. A directory that does not exist adds
    // nothing and leaves the earlier entries in place.
    loader.addPartialReportsFromPath(list, dir);
    QCOMPARE(list, (QStringList{QDir(dir).filePath("a.xml"), QDir(dir).filePath("B.xml")}));
    loader.addPartialReportsFromPath(list, QStringLiteral("/nonexistent"));
    QCOMPARE(list.size(), 2);
}

void TestDefinitionLoader::missingSourceKeepsDefinition()
{
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    // The loader owns this object. The pointer may be used after the next load only because that
    // load fails before replacing the definition.
    const ReportDefinition *kept = loader.definition();
    QVERIFY(kept);
    setSource(3, "/nonexistent/reports");
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QCOMPARE(error, QStringLiteral("Partial report source location specified by STRIX_PARTIAL_REPORT_SOURCE does not "
                                   "exist; location=/nonexistent/reports"));
    // Compares addresses, so it shows that the very same object was kept and not an equal one
    // built again. The source location is therefore checked before the old definition is given up.
    QCOMPARE(loader.definition(), kept);
    // The first form that is set is named.
    setSource(2, "/nonexistent/z");
    // Index 3 is still set to its absent path as well, so the message naming index 2 shows which
    // of the two takes precedence.
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QCOMPARE(error, QStringLiteral("Partial report source location specified by ZORVANE_PARTIAL_REPORT_SOURCE does "
                                   "not exist; location=/nonexistent/z"));
}

void TestDefinitionLoader::userFileBeatsInstallation()
{
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("foo.xml")), partialReport("user", "u")));
    QVERIFY(writeFile(QDir(DefaultMetrics::reportDefinitionPartialsDir()).filePath(QStringLiteral("foo.xml")),
                      partialReport("installed", "i")));
    QVERIFY(writeFile(QDir(DefaultMetrics::reportDefinitionPartialsDir()).filePath(QStringLiteral("zoo.xml")),
                      partialReport("zoo", "z")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two files named foo.xml compete and the user's is merged, so u is present and the installed
    // i is not. The installed zoo.xml has no rival and is still read, after foo.xml, as the units
    // show.
    QCOMPARE(loader.definition()->metricIds(), (QSet<QString>{"m", "u", "z"}));
    QCOMPARE(unitsOfM(loader), QStringLiteral("zoo"));
}

void TestDefinitionLoader::architectureFileBeatsUserFile()
{
    QVERIFY(writeFile(PathString::filePath(templateDir(), QStringLiteral("report-aarch64-perf.xml")),
                      partialReport("arch", "a")));
    // The file name is the same as that of the architecture file, and this alone makes the two
    // duplicates although they lie in different directories.
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("report-aarch64-perf.xml")), partialReport("user", "u")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(withGroups({QStringLiteral("aarch64_perf_overview_metrics")}), QStringLiteral("default"), false, false,
                error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(loader.definition()->metricIds(), (QSet<QString>{"m", "a"}));

    // Only the file name is compared, and by case: /z/a.xml is dropped because of /x/a.xml,
    // whereas /w/A.xml stays.
    QStringList list{"/x/a.xml", "/y/b.xml", "/z/a.xml", "/w/A.xml", "/x/a.xml"};
    loader.removeDuplicatePartialReportFileNames(list);
    // A repeated path takes out its first listing, keeping the later one.
    QCOMPARE(list, (QStringList{"/y/b.xml", "/w/A.xml", "/x/a.xml"}));
}

void TestDefinitionLoader::failingPartialStopsTheRest()
{
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("a.xml")), partialReport("a", "a")));
    // The id "m.x" would put a value beneath "m", which already holds one. User files are read in
    // name order, so this one fails after a.xml and before c.xml.
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("b.xml")),
                      "<partialReport xmlns=\"" + Namespace + "\" name=\"b\"><reportMetrics>"
                      "<reportMetric id=\"m.x\" displayName=\"X\"/></reportMetrics></partialReport>"));
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("c.xml")), partialReport("c", "c")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    // The message gives the file as a URL followed by a line number. The start and the end are
    // compared separately so that the test does not depend on that number.
    QVERIFY2(error.startsWith(QStringLiteral("error when appending partial report definition; error=Error in %1 at line ")
                                  .arg(QUrl::fromLocalFile(QDir(userDir()).filePath(QStringLiteral("b.xml"))).toString())),
             qPrintable(error));
    QVERIFY(error.endsWith(QLatin1String("Partial metric id name collision detected between \"m.x\" and \"m\".")));
    // Unlike a source location that does not exist, a refused partial report does not bring back
    // an earlier definition. What was merged up to the failure is kept, here m and a, and c.xml is
    // not reached.
    QCOMPARE(loader.definition()->metricIds(), (QSet<QString>{"m", "a"}));
    QCOMPARE(unitsOfM(loader), QStringLiteral("a"));
}

void TestDefinitionLoader::silentlyRefusedPartialStopsTheRest()
{
    // An empty id is refused without a parser message of its own, so the loader supplies the
    // reason. That text names the plain path, with no URL and no line number.
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("a.xml")),
                      "<partialReport xmlns=\"" + Namespace + "\" name=\"a\"><reportMetrics>"
                      "<reportMetric id=\"\" displayName=\"X\"/></reportMetrics></partialReport>"));
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("b.xml")), partialReport("b", "b")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QCOMPARE(error, QStringLiteral("error when appending partial report definition; error=File '%1' was refused: a "
                                   "required attribute is empty")
                        .arg(QDir(userDir()).filePath(QStringLiteral("a.xml"))));
    QCOMPARE(unitsOfM(loader), QStringLiteral("full"));
}

void TestDefinitionLoader::refusedPartialLeavesWhatCameBefore_data()
{
    // The body is what goes inside the partial report b.xml, and the reason is the text the error
    // must end with. Each body begins with items that are accepted, so that there is something to
    // take back when a later one is refused.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    // Entry e2 is fine by itself. The entry called "m" places its advice at "m.advice", beneath
    // the value of metric m, and so causes the refusal after e2 has been read.
    QTest::newRow("entry whose advice clashes with a metric")
        << QByteArray("<summary><entry id=\"e2\" reportMetric=\"m\"/><entry id=\"m\" "
                      "reportMetric=\"m\"/></summary>")
        << "The value of metric \"m\" at \"m\" would hide the value of the advice of summary entry "
           "\"m\" at "
           "\"m.advice\" in the report data: a value cannot also hold other values";
    // The metrics part is valid and would set the units of m to "b" and add metric b. The summary
    // then refers to an unknown metric, and both changes have to disappear.
    QTest::newRow("metrics, then an entry of no metric")
        << QByteArray(
               "<reportMetrics><reportMetric id=\"m\" units=\"b\"/><reportMetric id=\"b\" "
               "displayName=\"B\"/>"
               "</reportMetrics><summary><entry id=\"x\" reportMetric=\"nothing\"/></summary>")
        << "There is no metric with id=\"nothing\" in this report";
}

// A partial report refused after it had added some of its items leaves the
// definition as the partial reports before it made it.
void TestDefinitionLoader::refusedPartialLeavesWhatCameBefore()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const QString refused = QDir(userDir()).filePath(QStringLiteral("b.xml"));
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("a.xml")), partialReport("a", "a")));
    QVERIFY(writeFile(refused,
                      "<partialReport xmlns=\"" + Namespace + "\" name=\"b\">" + body
                          + "</partialReport>"));
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("c.xml")), partialReport("c", "c")));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY2(error.startsWith(
                 QStringLiteral(
                     "error when appending partial report definition; error=Error in %1 at line ")
                     .arg(QUrl::fromLocalFile(refused).toString())),
             qPrintable(error));
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    const ReportDefinition *definition = loader.definition();
    // Without the rollback the second row would leave b in this set, and the units below would
    // read "b".
    QCOMPARE(definition->metricIds(), (QSet<QString> {"m", "a"}));
    QCOMPARE(unitsOfM(loader), QStringLiteral("a"));
    const auto entries = definition->getSummaryDefinition().entries;
    // The one entry left is e from the full report; in the first row e2 must be gone again.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().id, QStringLiteral("e"));
    // The list of merged files is rolled back too: b.xml has no line, and the remaining ones
    // appear in merge order as name and URL.
    QCOMPARE(
        definition->listDefinitionFiles(0),
        QStringLiteral("Full (%1)\na (%2)\n")
            .arg(
                QUrl::fromLocalFile(DefaultMetrics::reportDefinitionFilePath()).toString(),
                QUrl::fromLocalFile(QDir(userDir()).filePath(QStringLiteral("a.xml"))).toString()));
}

void TestDefinitionLoader::missingFullReport()
{
    QVERIFY(QFile::remove(DefaultMetrics::reportDefinitionFilePath()));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    // A failure on the full report is worded as loading, not appending, and leaves a new loader
    // without a definition.
    QCOMPARE(error, QStringLiteral("error when loading report definition; error=File '%1' does not exist")
                        .arg(DefaultMetrics::reportDefinitionFilePath()));
    QVERIFY(!loader.definition());
    // With nothing kept there is nothing to check: the text stays as it was.
    QString errors = QStringLiteral("before");
    loader.check(MetricDefinitions(), errors);
    QCOMPARE(errors, QStringLiteral("before"));
}

void TestDefinitionLoader::cpuMetricsSection()
{
    MetricDefinitions definitions;
    MetricSource perf(QLatin1String(CpuMetricSelector::PerfMetricSourceId));
    // Ten events in the form name{...}[report(sample, aggregation, group)]. Nine are alike, one
    // more than the number of colours, so that the colours repeat. The last differs in sample
    // value, aggregation and group, and its name has characters that must be changed for an id.
    perf.setMetricDefinitionData(
        MetricDefinitionData(QStringLiteral("e0{1}[report(mean,mean,cpu)]; e1{2}[report(mean,mean,cpu)]; "
                                            "e2{3}[report(mean,mean,cpu)]; e3{4}[report(mean,mean,cpu)]; "
                                            "e4{5}[report(mean,mean,cpu)]; e5{6}[report(mean,mean,cpu)]; "
                                            "e6{7}[report(mean,mean,cpu)]; e7{8}[report(mean,mean,cpu)]; "
                                            "e8{9}[report(mean,mean,cpu)]; a-b:c{10}[report(max,min,grp)]")));
    QVERIFY(definitions.addSource(perf));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(definitions, QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ReportDefinition *definition = loader.definition();
    const auto subsection = definition->getSubsection(QStringLiteral("com.tavrel.strix.perf_event"));
    QCOMPARE(subsection.heading, QStringLiteral("CPU Metrics"));
    QCOMPARE(subsection.text, QStringLiteral("Configured Linux perf event metrics:"));
    QCOMPARE(subsection.order, -1000);
    QCOMPARE(subsection.maxAdviceStrings, 2);
    QCOMPARE(subsection.colour, QColor::fromHsl(108, 65, 50, 255));
    QCOMPARE(subsection.entries.size(), 10);
    const QList<ReportDefinition::MetricDef> metrics = definition->getMetricDefinitionList();
    // Metric m of the full report comes first, followed by the ten generated ones.
    QCOMPARE(metrics.size(), 11);
    for (int i = 0; i < 10; ++i) {
        const auto &entry = subsection.entries.at(i);
        // Entry i refers to the metric at i + 1 because m takes index 0. Orders go up in steps of
        // ten: entry 3 has order 30 and shows metrics.at(4).
        QCOMPARE(entry.order, 10 * i);
        QCOMPARE(entry.reportMetric, metrics.at(i + 1).id);
    }
    const auto &first = metrics.at(1);
    QCOMPARE(first.id, QStringLiteral("com.tavrel.strix.metrics.perf_event.e0.rate"));
    QCOMPARE(first.displayName, QStringLiteral("e0"));
    QCOMPARE(first.units, QStringLiteral("/s"));
    QCOMPARE(first.source, QStringLiteral("metric"));
    // The generated id serves both as the report metric's id and as the name of the profiler
    // metric it refers to.
    QCOMPARE(first.metricRef, first.id);
    QCOMPARE(int(first.sampleValue), int(ReportDefinition::SampleValueMean));
    QCOMPARE(int(first.aggregation), int(ReportDefinition::AggregationMean));
    QCOMPARE(first.tooltip, QStringLiteral("Mean number of e0 events/second, averaged across all processes and then time"));
    QCOMPARE(first.colour, QColor::fromHsl(108, 62, 60, 255));
    QCOMPARE(metrics.at(2).colour, QColor::fromHsl(108, 64, 38, 255));
    // The fifth colour is also the colour of the subsection checked above.
    QCOMPARE(metrics.at(5).colour, QColor::fromHsl(108, 65, 50, 255));
    // Eight colours, repeating.
    QCOMPARE(metrics.at(9).colour, first.colour);
    // The tenth event has index 9, and 9 modulo 8 is 1, so it shares its colour with the second
    // event at metrics.at(2).
    QCOMPARE(metrics.at(10).colour, metrics.at(2).colour);
    const auto &last = metrics.at(10);
    // In the id "-" becomes "_" and ":" becomes ".", so a-b:c turns into a_b.c before ".rate" is
    // added.
    QCOMPARE(last.id, QStringLiteral("com.tavrel.strix.metrics.perf_event.a_b.c.rate"));
    QCOMPARE(int(last.sampleValue), int(ReportDefinition::SampleValueMax));
    QCOMPARE(int(last.aggregation), int(ReportDefinition::AggregationMin));
    QCOMPARE(subsection.entries.at(9).group, QStringLiteral("grp"));
    // The generated section is listed like a merged file, under a descriptive name and with an
    // empty location.
    QVERIFY(definition->listDefinitionFiles(0).contains(QLatin1String("--perf-metrics string ()\n")));

    // Every generated metric names a profiler metric the definitions lack.
    QString errors = QStringLiteral("start");
    loader.check(definitions, errors);
    // Ten and not eleven, because m does not take its value from a profiler metric. Each message
    // is appended on a new line after the text already present.
    QCOMPARE(errors.count(QLatin1String(" is not defined.")), 10);
    QVERIFY(errors.startsWith(QLatin1String("start\nMetric com.tavrel.strix.metrics.perf_event.e0.rate (referenced by "
                                            "report metric com.tavrel.strix.metrics.perf_event.e0.rate) is not defined.")));
}

void TestDefinitionLoader::noPerfSourceNoSection()
{
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), QStringLiteral("default"), false, false, error);
    QVERIFY(loader.definition()->getSubsectionList().isEmpty());
}

// The section of the run's perf-event metrics is refused as a partial
// report is when its values would not keep apart from the report's; the
// partial reports after it are not read.
void TestDefinitionLoader::refusedCpuMetricsSectionStopsTheRest()
{
    // This id lacks the ".rate" ending, so it does not equal the generated id but is its parent:
    // the generated metric would lie beneath a value that already exists.
    const QByteArray taken = "com.tavrel.strix.metrics.perf_event.e0";
    QByteArray full = fullReport();
    full.replace("</reportMetrics>",
                 "<reportMetric id=\"" + taken + "\" displayName=\"T\"/></reportMetrics>");
    QVERIFY(writeFile(DefaultMetrics::reportDefinitionFilePath(), full));
    QVERIFY(writeFile(QDir(userDir()).filePath(QStringLiteral("a.xml")), partialReport("a", "a")));
    MetricDefinitions definitions;
    MetricSource perf(QLatin1String(CpuMetricSelector::PerfMetricSourceId));
    perf.setMetricDefinitionData(
        MetricDefinitionData(QStringLiteral("e0{1}[report(mean,mean,cpu)]")));
    QVERIFY(definitions.addSource(perf));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(definitions, QStringLiteral("default"), false, false, error);
    // The section does not come from a file, so the message has neither file nor line. A single
    // arg call fills every %1.
    QCOMPARE(error,
             QStringLiteral(
                 "error when appending partial report definition; error=The value of metric \"%1\" "
                 "at \"%1\" would hide the value of metric \"%1.rate\" at \"%1.rate\" in the "
                 "report data: a value cannot also hold other values")
                 .arg(QString::fromLatin1(taken)));
    const ReportDefinition *definition = loader.definition();
    // Neither the generated e0.rate nor a from the user's a.xml is present, so the section is
    // handled before the user files and its refusal ends the load.
    QCOMPARE(definition->metricIds(), (QSet<QString> {"m", QString::fromLatin1(taken)}));
    QVERIFY(definition->getSubsectionList().isEmpty());
    QCOMPARE(unitsOfM(loader), QStringLiteral("full"));
}

void TestDefinitionLoader::tooltips_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("aggregation");
    QTest::addColumn<QString>("text");
    // The positions in both arrays are the enum values that the test casts back, so their order
    // must match the enums.
    const char *samples[] = {"minimum", "maximum", "average (mean)", "total"};
    const char *aggregations[] = {"minimum", "maximum", "mean"};
    for (int s = 0; s < 4; ++s) {
        for (int a = 0; a < 3; ++a) {
            // Mean with mean, row "2-2", has a shorter sentence of its own. The other eleven pairs
            // fill the general one; row "0-1", for instance, takes the minimum across processes
            // and then the maximum across intervals.
            const QString text = s == 2 && a == 2
                ? QStringLiteral("Mean number of ev events/second, averaged across all processes and then time")
                : QStringLiteral("Take the %1 number of ev events/second across all processes for each sample interval, "
                                 "then from that take the %2 value across all sample intervals")
                      .arg(QLatin1String(samples[s]), QLatin1String(aggregations[a]));
            QTest::addRow("%d-%d", s, a) << s << a << text;
        }
    }
    // The values 4 and 3 lie just past the ends of the two arrays and must give no text.
    QTest::newRow("other sample") << 4 << 0 << QString();
    QTest::newRow("other aggregation") << 0 << 3 << QString();
}

void TestDefinitionLoader::tooltips()
{
    QFETCH(int, sample);
    QFETCH(int, aggregation);
    // The description depends on its arguments alone, so a const loader that has loaded nothing
    // will do.
    const YardstickDefinitionLoader loader;
    const auto s = YardstickLineSampleValue(sample);
    const auto a = YardstickLineAggregation(aggregation);
    QTEST(loader.descriptionForSampleValueAndAggregation(QStringLiteral("ev"), s, a), "text");
}

void TestDefinitionLoader::cpuMetricEnums()
{
    const YardstickDefinitionLoader loader;
    QCOMPARE(int(loader.cpuMetricToYardstickEnum(SampleMin)), int(ReportDefinition::SampleValueMin));
    QCOMPARE(int(loader.cpuMetricToYardstickEnum(SampleSum)), int(ReportDefinition::SampleValueSum));
    // Values outside the enum map to Unset. The type of the cast picks the overload, one for
    // sample values and one for aggregations.
    QCOMPARE(int(loader.cpuMetricToYardstickEnum(YardstickLineSampleValue(7))), int(ReportDefinition::SampleValueUnset));
    QCOMPARE(int(loader.cpuMetricToYardstickEnum(AggregationMean)), int(ReportDefinition::AggregationMean));
    QCOMPARE(int(loader.cpuMetricToYardstickEnum(YardstickLineAggregation(-1))), int(ReportDefinition::AggregationUnset));
}

void TestDefinitionLoader::checkReferences()
{
    // Covers the kinds of metric that check has to tell apart: m has no source, r1 refers to a
    // metric that is defined below, r2 to one that is not, and r3 has an internal source without a
    // reference. Only r2 should be reported.
    QVERIFY(writeFile(DefaultMetrics::reportDefinitionFilePath(),
                      "<report xmlns=\"" + Namespace + "\" name=\"Full\"><reportMetrics>"
                      "<reportMetric id=\"m\" displayName=\"M\"/>"
                      "<reportMetric id=\"r1\" displayName=\"R\" source=\"metric\"><sourceDetails metricRef=\"have\" sampleValue=\"min\" aggregation=\"min\"/></reportMetric>"
                      "<reportMetric id=\"r2\" displayName=\"R\" source=\"metric\"><sourceDetails metricRef=\"lack\" sampleValue=\"min\" aggregation=\"min\"/></reportMetric>"
                      "<reportMetric id=\"r3\" displayName=\"R\" source=\"internal\"/>"
                      "</reportMetrics><summary><heading>H</heading><entry id=\"e\" reportMetric=\"m\"/></summary>"
                      "<subsections/></report>"));
    MetricDefinitions definitions;
    definitions.addDefinition(Metric(QStringLiteral("have"), 0));
    YardstickDefinitionLoader loader;
    QString error;
    loader.load(definitions, QStringLiteral("default"), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString errors;
    loader.check(definitions, errors);
    // The newline comes before the message even when the text was empty.
    QCOMPARE(errors, QStringLiteral("\nMetric lack (referenced by report metric r2) is not defined."));
    // The loaded definition stays the same. Check looks at the definitions passed to it, so adding
    // the metric is enough to clear the report without another load.
    definitions.addDefinition(Metric(QStringLiteral("lack"), 0));
    errors = QStringLiteral("kept");
    loader.check(definitions, errors);
    // When nothing is wrong the caller's text is left alone, neither cleared nor extended.
    QCOMPARE(errors, QStringLiteral("kept"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in this
// source file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestDefinitionLoader)
#include "tst_definitionloader.moc"
