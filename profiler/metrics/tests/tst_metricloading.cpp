/*
 * Writes definition files into temporary directories, loads them and checks the resulting
 * catalogue, result, message and warnings. The central test loads a directory as a whole and again
 * one file after the other, with several sizes of thread pool, and expects the same outcome; the
 * others cover file order, exclusion, user files before system files, configuration files and
 * saving. Environment variables, the global thread pool and the Qt message handler belong to the
 * whole process, so a test that changes one has to put it back before another test relies on it.
 */
#include "profiler/metrics/metricdefinitions.h"

#include "common/utils/suiteenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <unistd.h>

namespace {

// True if the file opened and took the whole content. An old file is replaced, but the directory
// must exist already. The QFile closes on return, so the bytes are flushed before a loader opens
// the path.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The id and the body are pasted in unescaped, so they must already be good XML. The body lands
// inside the metric element, which is how the configuration tests add their configFile.
QByteArray oneMetric(const QByteArray &id, const QByteArray &body = QByteArray())
{
    return "<metricdefinitions><metric id=\"" + id + "\">" + body
        + "</metric></metricdefinitions>";
}

// Null removes the variable and "" sets it to an empty value. The two differ for the loader: in
// exclusion_data() an empty value excludes the file and an unset one does not.
void setSuiteVariable(const char *name, const char *value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
    // Comes after the change, so that the next lookup finds the new value and not one kept from an
    // earlier test.
    discardEnvCache();
}

// A definition file of three metrics, a group of them and a source, with
// the extra elements at its end.
QByteArray numberedFile(int file, const QByteArray &extra = QByteArray())
{
    // The number goes into each id, so two files do not clash unless the extra elements make them.
    // File 7 gives the metrics f7_0 to f7_2, the group g7 holding f7_0, and the source s7 with
    // lib7.so.
    const QByteArray n = QByteArray::number(file);
    QByteArray text = "<metricdefinitions version=\"1.1\">";
    for (int j = 0; j < 3; ++j) {
        text += "<metric id=\"f" + n + "_" + QByteArray::number(j)
            + "\"><enabled>default_yes</enabled><units>B</units><source ref=\"s" + n
            + "\" functionName=\"get\"/><display><displayName>M</displayName></display>"
              "</metric>";
    }
    text += "<metricGroup id=\"g" + n + "\"><displayName>G" + n
        + "</displayName><metric ref=\"f" + n + "_0\"/></metricGroup><source id=\"s" + n
        + "\"><sharedLibrary>lib" + n + ".so</sharedLibrary></source>";
    return text + extra + "</metricdefinitions>";
}

// The unusual files by their place among the others.
using Files = QMap<int, QByteArray>;

// A Qt message handler is a plain function and cannot carry an object along, so the list it fills
// is reached through this pointer. It is set while capture() runs and null otherwise.
QStringList *capturedMessages = nullptr;

// Severity and place are dropped, and nothing is passed on to the earlier handler: while
// installed, this keeps the texts alone, in the order they come.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

// What a load gives: its result, message, catalogue and warnings.
struct Load
{
    // Starts as true because the file by file load joins the result of each file to it with "and".
    bool ok = true;
    QString error;
    MetricDefinitions definitions;
    QStringList warnings;
};

// Calls run with a fresh Load to fill and collects the messages sent meanwhile. Calls cannot be
// nested, since an inner one would leave the pointer null for the rest of the outer one.
template<typename Run>
Load capture(Run run)
{
    Load load;
    capturedMessages = &load.warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    run(load);
    // The earlier handler returns before the pointer is cleared. The pointer leads into the local
    // load, so it must not outlive this function.
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    return load;
}

} // namespace

// Lets a Files value be a column of a test table. The macro specialises a Qt template, so it
// stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Files)

class TestMetricLoading : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void filesLoadInNameOrder();
    void directoryReadsAsFileByFile_data();
    void directoryReadsAsFileByFile();
    void exclusion_data();
    void exclusion();
    void excludedFileStillCountsAsLoaded();
    void excludedUnreadableFileFails();
    void userFileTakesThePlaceOfTheSystemFile();
    void configurationFiles();
    void missingConfigurationFile();
    void configurationByEnvironment();
    void writeFileThenLoad();
    void failedWriteKeepsTheOldFile();
    void noStartElement();
};

// Qt Test calls this after each test function and each row of its table, also when a check failed
// and the test returned early, so a variable set by exclusion() does not reach the next row.
void TestMetricLoading::cleanup()
{
    setSuiteVariable("STRIX_SAMPLER_DISABLE_ROCM_PROFILING", nullptr);
    setSuiteVariable("STRIX_SAMPLER_DISABLE_NCCL_PROFILING", nullptr);
}

void TestMetricLoading::filesLoadInNameOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Written in the order b, A, c, so that the expected order can come from the names and not
    // from the time of writing.
    QVERIFY(writeFile(dir.filePath("b.xml"), oneMetric("b")));
    QVERIFY(writeFile(dir.filePath("A.xml"), oneMetric("a")));
    QVERIFY(writeFile(dir.filePath("c.XML"), oneMetric("c")));
    // Neither the hidden file nor the directory called d.xml may be read: "h" must not turn up in
    // the catalogue, and the directory must not count as a file that failed.
    QVERIFY(writeFile(dir.filePath(".hidden.xml"), oneMetric("h")));
    QVERIFY(QDir(dir.path()).mkdir("d.xml"));
    MetricDefinitions definitions;
    QString error;
    QVERIFY(definitions.loadMetricDefinitionsDirectory(dir.path(), &error));
    QVERIFY(error.isNull());
    const QMap<QString, Metric> metrics = definitions.getAllMetrics();
    QCOMPARE(metrics.keys(), (QList<QString> {"a", "b", "c"}));
    // The map is sorted by id, so its keys do not tell when a metric was loaded. The index does:
    // A.xml gives 0, b.xml 1 and c.XML 2.
    QCOMPARE(metrics.value("a").getIndex(), 0u);
    QCOMPARE(metrics.value("b").getIndex(), 1u);
    QCOMPARE(metrics.value("c").getIndex(), 2u);
}

namespace {

// The cases whose catalogue and messages must not depend on how the files
// are read.
QVector<QPair<const char *, Files>> unusualCases()
{
    // Ids such as f2_00 and f2_10 are new but sort between taken ones: f2_0, f2_00, f2_1, f2_10,
    // f2_2. They try an insertion into the middle of the sorted catalogue, while f2_3 and f99 fall
    // after the metrics of file 2.
    return {
        {"clean", Files()},
        {"metric taken", Files {{7, numberedFile(7, "<metric id=\"f2_1\"/><metric id=\"x\"/>")}}},
        {"metric taken within the file", Files {{3, numberedFile(3, "<metric id=\"f3_0\"/>")}}},
        // The taken id is the place the new id before it goes.
        {"metric taken after a new one",
         Files {{7, numberedFile(7, "<metric id=\"f2_00\"/><metric id=\"f2_1\"/>")}}},
        {"new metrics among those taken",
         Files {{7, numberedFile(7, "<metric id=\"f2_00\"/><metric id=\"f2_10\"/>"
                                    "<metric id=\"f2_3\"/><metric id=\"f99\"/>")}}},
        {"group extended later",
         Files {{9,
                 numberedFile(9,
                              "<metricGroup id=\"g2\"><displayName>Other</displayName>"
                              "<metric ref=\"f9_1\"/></metricGroup>")}}},
        {"group of another architecture",
         Files {{4, numberedFile(4, "<metricGroup id=\"aarch64_g\"/>")}}},
        {"source taken", Files {{5, numberedFile(5, "<source id=\"s1\"/>")}}},
        {"warnings in file order",
         Files {{4, numberedFile(4, "<unknown/>")},
                {8, numberedFile(8, "<other/>")},
                {11, numberedFile(11, "<metric id=\"w\"><odd/></metric>")}}},
        {"cut file", Files {{6, numberedFile(6).left(200)}}},
        {"not xml", Files {{2, QByteArray("\x01\x02 binary", 9)}}},
        {"message without failure, then failure without message",
         Files {{1,
                 numberedFile(1,
                              "<metric id=\"r\"><display><rel type=\"odd\" name=\"x\"/>"
                              "</display></metric>")},
                {3, numberedFile(3, "<metric id=\"e\"><enabled>maybe</enabled></metric>")}}},
        {"bad version", Files {{10, "<metricdefinitions version=\"9\"/>"}}},
    };
}

} // namespace

void TestMetricLoading::directoryReadsAsFileByFile_data()
{
    QTest::addColumn<Files>("unusual");
    QTest::addColumn<int>("poolThreads"); // 0: as the pool is
    QTest::addColumn<bool>("slowFiles");
    QTest::addColumn<bool>("slowUnusual");
    // Six rows for each case. The name goes through "%s" because addRow() takes a format, as
    // printf does.
    for (const auto &unusual : unusualCases()) {
        QTest::addRow("%s", unusual.first) << unusual.second << 0 << false << false;
        QTest::addRow("%s, slow files", unusual.first) << unusual.second << 0 << true << false;
        QTest::addRow("%s, one helper, slow files", unusual.first)
            << unusual.second << 1 << true << false;
        QTest::addRow("%s, three helpers, slow files", unusual.first)
            << unusual.second << 3 << true << false;
        // A helper is then mostly still reading an unusual file when its
        // turn comes, and the file is read a second time by the caller.
        QTest::addRow("%s, one helper, slow unusual files", unusual.first)
            << unusual.second << 1 << true << true;
        QTest::addRow("%s, three helpers, slow unusual files", unusual.first)
            << unusual.second << 3 << true << true;
    }
}

// However the files are read, the catalogue, the result, the message and
// the warnings are those of reading one file after the other: with helper
// threads or none, and with files that take long to read, so that later
// ones are read first.
void TestMetricLoading::directoryReadsAsFileByFile()
{
    QFETCH(Files, unusual);
    QFETCH(int, poolThreads);
    QFETCH(bool, slowFiles);
    QFETCH(bool, slowUnusual);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    // The two digits make the order of names that of the numbers. With "f2" and "f10" the
    // directory would give f10 first, and the list of paths would no longer be in the order of the
    // directory load.
    for (int i = 0; i < 24; ++i) {
        paths << dir.filePath(QStringLiteral("f%1.xml").arg(i, 2, 10, QLatin1Char('0')));
        QByteArray text = unusual.value(i, numberedFile(i));
        // The padding is an XML comment of 262144 characters before the root, so it costs time to
        // read and defines nothing. Files 0 and 12 are slow ones at the start and in the middle,
        // with quick files after them. A cut file is cut before the padding goes in, so it still
        // breaks at the same place.
        if ((slowFiles && (i == 0 || i == 12) && !unusual.contains(i))
            || (slowUnusual && unusual.contains(i)))
            text.prepend("<!-- " + QByteArray(1 << 18, 'x') + " -->");
        QVERIFY(writeFile(paths.last(), text));
    }
    // The pool is shared by the whole process. Its size is put back right after the directory
    // load, and no check stands in between that could return early and leave it changed.
    QThreadPool *threads = QThreadPool::globalInstance();
    const int maxThreads = threads->maxThreadCount();
    if (poolThreads > 0)
        threads->setMaxThreadCount(poolThreads);
    // Both loads get the same architecture, set before reading, since it decides what is kept; the
    // group aarch64_g belongs to another one.
    const Load whole = capture([&dir](Load &load) {
        load.definitions.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
        load.ok = load.definitions.loadMetricDefinitionsDirectory(dir.path(), &load.error);
    });
    threads->setMaxThreadCount(maxThreads);
    const Load byFile = capture([&paths](Load &load) {
        load.definitions.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
        // The load stands to the left of "&&", so it runs for each path even after a failure. With
        // the sides swapped, the first failure would stop the reading, and the later files would
        // be missing from the reference.
        for (const QString &path : paths)
            load.ok = load.definitions.loadXMLfile(path, &load.error) && load.ok;
    });
    QCOMPARE(whole.ok, byFile.ok);
    QCOMPARE(whole.error, byFile.error);
    QCOMPARE(whole.warnings, byFile.warnings);
    // A failure here shows the differing id, while the comparison of the maps below can only say
    // that they differ.
    QCOMPARE(whole.definitions.getAllMetrics().keys(), byFile.definitions.getAllMetrics().keys());
    QVERIFY(whole.definitions.getAllMetrics() == byFile.definitions.getAllMetrics());
    QVERIFY(whole.definitions.getGroups() == byFile.definitions.getGroups());
    QVERIFY(whole.definitions.getSources() == byFile.definitions.getSources());
    QCOMPARE(whole.definitions.getMetricIdByIndex(0), byFile.definitions.getMetricIdByIndex(0));
    // Adding changes the catalogue and both loads are const, so copies are used. One more metric
    // must be treated alike by both, which can show a difference in their inner state that the
    // maps do not.
    MetricDefinitions next = whole.definitions;
    MetricDefinitions nextByFile = byFile.definitions;
    QCOMPARE(next.addDefinition(Metric(QStringLiteral("next"))),
             nextByFile.addDefinition(Metric(QStringLiteral("next"))));
}

void TestMetricLoading::exclusion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("arch");
    // QByteArray() is null and leaves the variable unset; QByteArray("") is empty but not null and
    // sets it.
    QTest::addColumn<QByteArray>("rocm"); // null: unset
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("perf on x86_64") << "perf.xml" << "x86_64" << QByteArray() << QStringList()
                                    << true;
    QTest::newRow("perf on aarch64") << "perf.xml" << "aarch64" << QByteArray() << QStringList()
                                     << false;
    // The name need not begin with "perf": having it inside is enough.
    QTest::newRow("containing perf") << "myperf.xml" << "x86_64" << QByteArray() << QStringList()
                                     << true;
    QTest::newRow("hi1620") << "perf-hi1620.xml" << "" << QByteArray() << QStringList() << true;
    QTest::newRow("rocm unset") << "rocm.xml" << "x86_64" << QByteArray() << QStringList()
                                << false;
    // Being set is what counts, not the value, so "0" and the empty value exclude the file as
    // well.
    QTest::newRow("rocm set to 0") << "rocm.xml" << "x86_64" << QByteArray("0") << QStringList()
                                   << true;
    QTest::newRow("rocm set empty") << "rocm.xml" << "x86_64" << QByteArray("") << QStringList()
                                    << true;
    QTest::newRow("ignored by name") << "gpu.xml" << "x86_64" << QByteArray()
                                     << QStringList {"gpu"} << true;
    // The entries are matched against the path and not just the name: "/sub/" occurs in
    // "sub/cpu.xml" under the temporary directory, but not in "cpu.xml".
    QTest::newRow("ignored by directory") << "cpu.xml" << "x86_64" << QByteArray()
                                          << QStringList {"/sub/"} << true;
    QTest::newRow("plain") << "cpu.xml" << "x86_64" << QByteArray() << QStringList {"gpu"}
                           << false;
}

void TestMetricLoading::exclusion()
{
    QFETCH(QString, name);
    QFETCH(QString, arch);
    QFETCH(QByteArray, rocm);
    QFETCH(QStringList, ignore);
    QFETCH(bool, excluded);
    setSuiteVariable("STRIX_SAMPLER_DISABLE_ROCM_PROFILING", rocm.isNull() ? nullptr : rocm.constData());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(writeFile(dir.filePath("sub/" + name), oneMetric("m")));
    MetricDefinitions definitions;
    // The architecture and the ignored files must be set before loading, as they decide which
    // files are read.
    definitions.setArchitectureInfo(arch, TargetProcessor::Unknown);
    definitions.setIgnoreFiles(ignore);
    QCOMPARE(definitions.metricsFileShouldBeExcluded(dir.filePath("sub/" + name)), excluded);
    // Leaving a file out is no failure: the directory load succeeds in both cases, and the empty
    // catalogue is what shows the exclusion.
    QVERIFY(definitions.loadMetricDefinitionsDirectory(dir.filePath("sub"), nullptr));
    QCOMPARE(definitions.getAllMetrics().isEmpty(), excluded);
}

// The first load leaves out perf.xml on x86_64 but remembers its name. On aarch64 the name would
// be accepted, as exclusion_data() shows, yet the second perf.xml is passed over. Both loads must
// use the same object for this.
void TestMetricLoading::excludedFileStillCountsAsLoaded()
{
    QTemporaryDir user;
    QTemporaryDir system;
    QVERIFY(user.isValid() && system.isValid());
    QVERIFY(writeFile(user.filePath("perf.xml"), oneMetric("u")));
    QVERIFY(writeFile(system.filePath("perf.xml"), oneMetric("s")));
    MetricDefinitions definitions;
    definitions.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
    QVERIFY(definitions.loadMetricDefinitionsDirectory(user.path(), nullptr));
    definitions.setArchitectureInfo(QStringLiteral("aarch64"), TargetProcessor::Unknown);
    QVERIFY(definitions.loadMetricDefinitionsDirectory(system.path(), nullptr));
    QVERIFY(definitions.getAllMetrics().isEmpty());
}

void TestMetricLoading::excludedUnreadableFileFails()
{
    if (geteuid() == 0)
        QSKIP("the file permissions do not stop root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("perf.xml");
    QVERIFY(writeFile(path, oneMetric("m")));
    // Leaves the owner the right to write but not to read, so opening the file for reading fails.
    // Root is let through regardless, hence the skip above.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    MetricDefinitions definitions;
    QString error;
    QVERIFY(!definitions.loadXMLfile(path, &error));
    QVERIFY2(error.startsWith(path + ": "), qPrintable(error));
}

// The directory loaded first wins, so the user's must come before the system's. A name is taken
// once its file has loaded: cpu.xml of the system is passed over, while bad.xml, which failed for
// the user, is read from the system.
void TestMetricLoading::userFileTakesThePlaceOfTheSystemFile()
{
    QTemporaryDir user;
    QTemporaryDir system;
    QVERIFY(user.isValid() && system.isValid());
    QVERIFY(writeFile(user.filePath("bad.xml"), "<nothing/>"));
    QVERIFY(writeFile(user.filePath("cpu.xml"), oneMetric("cpu.user")));
    QVERIFY(writeFile(system.filePath("bad.xml"), oneMetric("bad.system")));
    QVERIFY(writeFile(system.filePath("cpu.xml"), oneMetric("cpu.system")));
    MetricDefinitions definitions;
    QString error;
    // The user's bad file fails first; the user's cpu.xml still loads.
    QVERIFY(!definitions.loadMetricDefinitionsDirectory(user.path(), &error));
    QVERIFY(error.contains("the element found is nothing instead of metricdefinitions"));
    QString second;
    QVERIFY(definitions.loadMetricDefinitionsDirectory(system.path(), &second));
    // A failed name is tried again in the next directory.
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"bad.system", "cpu.user"}));
}

void TestMetricLoading::configurationFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The length is given because the text begins with a zero byte, at which a plain literal would
    // end. The ten bytes must arrive unchanged under the id of the metric.
    const QByteArray binary("\x00\x01\xff config", 10);
    QVERIFY(writeFile(dir.filePath("m.cfg"), binary));
    QVERIFY(writeFile(dir.filePath("m.xml"),
                      oneMetric("m", "<configFile file=\"" + dir.filePath("m.cfg").toUtf8() + "\"/>")));
    MetricDefinitions definitions;
    QVERIFY(definitions.loadMetricDefinitionsDirectory(dir.path(), nullptr));
    QCOMPARE(definitions.getConfigs().value("m"), binary);
}

void TestMetricLoading::missingConfigurationFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath("missing.cfg");
    QVERIFY(writeFile(dir.filePath("m.xml"),
                      oneMetric("m", "<configFile file=\"" + missing.toUtf8() + "\"></configFile>")));
    MetricDefinitions definitions;
    QString error;
    QVERIFY(!definitions.loadMetricDefinitionsDirectory(dir.path(), &error));
    QCOMPARE(error, QStringLiteral("Error: unable to load configuration file %1 for metric m")
                        .arg(missing));
    // The failed configuration makes the load return false, but the metric itself stays in the
    // catalogue.
    QVERIFY(definitions.getMetricById(QStringLiteral("m")));
}

void TestMetricLoading::configurationByEnvironment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A decomposed spelling of its name: found as given, not composed.
    const QString cfg = dir.filePath(QString::fromUtf8("cafe\xcc\x81.cfg"));
    QVERIFY(writeFile(cfg, "from env"));
    // For "m" the variable goes before the file attribute, whose default does not exist. For "w"
    // the variable names a missing file, which gives a warning and not a failed load.
    QVERIFY(writeFile(dir.filePath("m.xml"),
                      "<metricdefinitions><metric id=\"m\"><configFile env=\"STRIX_TEST_CFG\" "
                      "file=\"/nonexistent/default.cfg\"/></metric>"
                      "<metric id=\"w\"><configFile env=\"STRIX_TEST_CFG_MISSING\"/></metric>"
                      "</metricdefinitions>"));
    qputenv("STRIX_TEST_CFG", cfg.toUtf8());
    qputenv("STRIX_TEST_CFG_MISSING", "/nonexistent/x.cfg");
    MetricDefinitions definitions;
    // Has to be announced before the load. It also makes the warning a requirement: the test fails
    // if the message does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("configFile attribute 'env' invalid: file "
                                            "'/nonexistent/x.cfg' not found"));
    QVERIFY(definitions.loadMetricDefinitionsDirectory(dir.path(), nullptr));
    // Removed before the comparisons, since a failed one returns at once and cleanup() does not
    // know these two. The content checked below was thus read during the load.
    qunsetenv("STRIX_TEST_CFG");
    qunsetenv("STRIX_TEST_CFG_MISSING");
    QCOMPARE(definitions.getConfigs().value("m"), QByteArray("from env"));
    QCOMPARE(definitions.getMetricById("m")->getConfigurationFilenameEnvironmentVariable(),
             QString("STRIX_TEST_CFG"));
    // A variable that led to no file is not kept with the metric.
    QVERIFY(definitions.getMetricById("w")->getConfigurationFilenameEnvironmentVariable().isEmpty());
}

void TestMetricLoading::writeFileThenLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One metric, one group and one source, so that each of the three maps compared at the end has
    // an entry to lose.
    QVERIFY(writeFile(dir.filePath("in.xml"),
                      "<metricdefinitions><metric id=\"m\"><units>s</units></metric>"
                      "<metricGroup id=\"g\"><metric ref=\"m\"/></metricGroup>"
                      "<source id=\"s\"><sharedLibrary>l.so</sharedLibrary></source>"
                      "</metricdefinitions>"));
    MetricDefinitions original;
    QVERIFY(original.loadXMLfile(dir.filePath("in.xml"), nullptr));
    const QString out = dir.filePath("out.xml");
    QVERIFY(original.writeXMLFile(out));
    MetricDefinitions copy;
    QString error;
    QVERIFY2(copy.loadXMLfile(out, &error), qPrintable(error));
    QCOMPARE(copy.getAllMetrics(), original.getAllMetrics());
    QCOMPARE(copy.getGroups(), original.getGroups());
    QCOMPARE(copy.getSources(), original.getSources());
}

void TestMetricLoading::failedWriteKeepsTheOldFile()
{
    if (geteuid() == 0)
        QSKIP("the directory permissions do not stop root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("defs.xml");
    QVERIFY(writeFile(path, "old contents"));
    // A directory where no new file can be made: the save file cannot
    // start, and the old file stays whole.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    MetricDefinitions definitions;
    definitions.addDefinition(Metric(QStringLiteral("m")));
    QVERIFY(!definitions.writeXMLFile(path));
    // The right to write is given back before the remaining checks, because the temporary
    // directory cannot delete its contents without it.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
    // Missing parent directories are not created for the caller; the write just fails.
    QVERIFY(!definitions.writeXMLFile(dir.filePath("no/such/dir/defs.xml")));
}

void TestMetricLoading::noStartElement()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("empty.xml");
    QVERIFY(writeFile(path, "<!-- nothing -->"));
    MetricDefinitions definitions;
    QString error;
    QVERIFY(!definitions.loadXMLfile(path, &error));
    // The path appears twice, since arg() replaces both places marked %1: once before the line
    // number 1 and once in the message itself.
    QCOMPARE(error, QStringLiteral("%1:1: %1: failed to read metric definitions start element")
                        .arg(path));
}

QTEST_GUILESS_MAIN(TestMetricLoading)
#include "tst_metricloading.moc"
