/*
 * Runs the reader of default metric definitions against small directories that are built afresh
 * for each test, and checks what its two signals deliver. init() writes a system and a user
 * directory, and a test points a reader at one, both or neither. The outcome of start() is judged
 * by its return value, by the catalogue carried in defaultMetricDefinitionsLoaded and by the text
 * carried in error. Spies have to be connected before start(), because the signals are counted as
 * soon as it returns. The last test repeats the exchange through a proxy and an in-process portal,
 * where the return value arrives wrapped in a Maybe.
 */
#include "profiler/metrics/defaultmetricdefinitionsreaderimpl.h"

#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/utils/singleton.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"

#include "testing/inprocessportal.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Comparing the count with the size turns a short write into a failure. Empty content gives 0 == 0
// and so creates an empty file, which is how init() makes libuser.so. The QFile destructor closes
// the file before the caller goes on.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Each metric has another setting: cpu cannot be switched off, gpu starts off and mem starts on.
// mem refers to the source "user", which stands in kUser, so its library is known when both
// directories are loaded.
const QByteArray kSystem = R"(<metricdefinitions>
<metric id="cpu"><enabled>always</enabled><source ref="core"/></metric>
<metric id="gpu"><enabled>default_no</enabled><source ref="cuda"/></metric>
<metric id="mem"><enabled>default_yes</enabled><source ref="user"/></metric>
<source id="core"><sharedLibrary>libcore.so</sharedLibrary></source>
<source id="cuda"><sharedLibrary>libcuda-sampler.so</sharedLibrary></source>
</metricdefinitions>)";

// One source with both outcomes of the path search: init() creates libuser.so next to this file,
// while no test creates missing.so.
const QByteArray kUser = R"(<metricdefinitions>
<source id="user"><sharedLibrary>libuser.so</sharedLibrary><preload>missing.so</preload></source>
</metricdefinitions>)";

} // namespace

class TestDefaultMetricDefinitionsReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startsFromTheInstallation();
    void loadsUserThenSystem();
    void failingUserDirectoryStillLoads();
    void missingUserDirectoryIsSilent();
    void missingSystemDirectoryIsReported();
    void nothingToLoad();
    void unknownIdToEnable();
    void ignoredFiles();
    void copyCopiesNothing();
    void throughThePortal();

private:
    // Owns the files of the current test. Assigning a new directory in init() deletes the previous
    // one with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_system;
    QString m_user;
};

// Qt Test calls this slot before each test function, so a file added by one test, such as
// broken.xml, is not seen by the next. If a check fails here, the test function itself is not run.
void TestDefaultMetricDefinitionsReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_system = m_dir->filePath("system");
    m_user = m_dir->filePath("user");
    QVERIFY(QDir().mkpath(m_system) && QDir().mkpath(m_user));
    QVERIFY(writeFile(m_system + "/main.xml", kSystem));
    QVERIFY(writeFile(m_user + "/mine.xml", kUser));
    QVERIFY(writeFile(m_user + "/libuser.so", ""));
}

void TestDefaultMetricDefinitionsReader::startsFromTheInstallation()
{
    // The install path has to be set before the reader is started without a directory of its own.
    // It goes into a singleton that outlives this test, so other tests name their directories
    // explicitly instead of relying on the default.
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(m_dir->path());
    DefaultMetricDefinitionsReaderImpl reader;
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    // Nothing below the install path: a broken installation, reported.
    QVERIFY(reader.start());
    // The directory is reported, yet start() has returned true. In these tests false stands for a
    // metric that could not be switched as requested.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("Failed to read default metric definitions from %1/lum/metrics.")
                 .arg(m_dir->path()));
}

void TestDefaultMetricDefinitionsReader::loadsUserThenSystem()
{
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    reader.setUserMetricsDirectory(m_user);
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    // The first list enables and the second disables: gpu goes from default_no to on, mem from
    // default_yes to off.
    QVERIFY(reader.start({QStringLiteral("gpu")}, {QStringLiteral("mem")}));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(loaded.size(), 1);
    const auto definitions = loaded.at(0).at(0).value<MetricDefinitions>();
    // The architecture is that of the machine running the test, so it is compared with sc_arch()
    // and not with a fixed name.
    QCOMPARE(definitions.getSystemArch(), sc_arch());
    QCOMPARE(definitions.getProcessorType(), TargetProcessor::Unknown);
    QVERIFY(definitions.areMetricsSuccessfullyEnabledDisabled());
    QVERIFY(definitions.getMetricById("gpu")->isEnabled());
    QVERIFY(!definitions.getMetricById("mem")->isEnabled());
    // "user" is used by no enabled metric any more.
    QCOMPARE(definitions.getSources().keys(), (QList<QString> {"core", "cuda"}));

    // With the lists empty every metric keeps the state of its definition;
    // the user's library is found in the user's directory, the missing
    // preload keeps its bare name.
    QVERIFY(reader.start());
    // The spy keeps the signals of both runs, so the second catalogue is at index 1. The switches
    // of the first run are not carried over: gpu is off again.
    const auto plain = loaded.at(1).at(0).value<MetricDefinitions>();
    QVERIFY(!plain.getMetricById("gpu")->isEnabled());
    // The additional parentheses keep the commas of the braced list from being taken as separators
    // of macro arguments.
    QCOMPARE(plain.getSources().keys(), (QList<QString> {"core", "user"}));
    QCOMPARE(plain.getSources().value("user").getSharedLibrary(), m_user + "/libuser.so");
    QCOMPARE(plain.getSources().value("user").getPreloads(), QStringList {"missing.so"});
    // The library of the system's file keeps the name written there; it is not joined to the
    // system directory.
    QCOMPARE(plain.getSources().value("core").getSharedLibrary(), QString("libcore.so"));
}

void TestDefaultMetricDefinitionsReader::failingUserDirectoryStillLoads()
{
    QVERIFY(writeFile(m_user + "/broken.xml", "<metricdefinitions version=\"9\"/>"));
    // The same name in both: only the user's copy is tried.
    QVERIFY(writeFile(m_user + "/main.xml", "<metricdefinitions><metric id=\"own\"/>"
                                            "</metricdefinitions>"));
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    reader.setUserMetricsDirectory(m_user);
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    QVERIFY(reader.start());
    // One bad file costs one error and does not stop the reading: main.xml sorts after broken.xml
    // and is still loaded.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).at(0).toString().contains("version '9' not supported"),
             qPrintable(errors.at(0).at(0).toString()));
    QCOMPARE(loaded.size(), 1);
    // cpu, gpu and mem are defined in the system's main.xml, which is passed over, and mine.xml
    // defines no metric. That leaves "own".
    QCOMPARE(loaded.at(0).at(0).value<MetricDefinitions>().getAllMetrics().keys(),
             QList<QString> {"own"});
}

void TestDefaultMetricDefinitionsReader::missingUserDirectoryIsSilent()
{
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    reader.setUserMetricsDirectory(m_dir->filePath("nobody"));
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    QVERIFY(reader.start());
    QCOMPARE(errors.size(), 0);
    QCOMPARE(loaded.size(), 1);
    // mem is counted although its source "user" is defined nowhere in this run: a reference to an
    // unknown source does not remove the metric.
    QCOMPARE(loaded.at(0).at(0).value<MetricDefinitions>().getAllMetrics().size(), 3);
}

void TestDefaultMetricDefinitionsReader::missingSystemDirectoryIsReported()
{
    DefaultMetricDefinitionsReaderImpl reader;
    const QString gone = m_dir->filePath("not-installed");
    // Unlike the missing user directory in missingUserDirectoryIsSilent(), this one must produce
    // an error.
    reader.setSystemMetricsDirectory(gone);
    reader.setUserMetricsDirectory(m_user);
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    QVERIFY(reader.start());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("Failed to read default metric definitions from %1.").arg(gone));
    // The user's definitions loaded: they are still delivered.
    QCOMPARE(loaded.size(), 1);
}

void TestDefaultMetricDefinitionsReader::nothingToLoad()
{
    DefaultMetricDefinitionsReaderImpl reader;
    // An empty system directory means that there is none to read, which differs from a path that
    // does not exist: no error follows.
    reader.setSystemMetricsDirectory(QString());
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    // unknownIdToEnable() shows that an unknown id is refused once a catalogue has been read. Here
    // nothing is read, so the id is not checked and start() succeeds.
    QVERIFY(reader.start({QStringLiteral("anything")}));
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(errors.size(), 0);
}

void TestDefaultMetricDefinitionsReader::unknownIdToEnable()
{
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&reader, &DefaultMetricDefinitionsReaderImpl::error);
    // The file itself is read without an error; the refused id alone makes start() return false
    // and holds the catalogue back.
    QVERIFY(!reader.start({QStringLiteral("nope")}));
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(
        "\nRequested enabling of unrecognised metric: nope."));
    // An always-enabled metric cannot be disabled.
    QVERIFY(!reader.start({}, {QStringLiteral("cpu")}));
    // Index 1, because the spy still holds the error of the first start().
    QVERIFY(errors.at(1).at(0).toString().startsWith("\nCould not disable metric: cpu."));
}

void TestDefaultMetricDefinitionsReader::ignoredFiles()
{
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    reader.setUserMetricsDirectory(m_user);
    // Names are given without their suffix: "main" stands for main.xml.
    reader.setIgnoreFiles({QStringLiteral("main")});
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QVERIFY(reader.start());
    QCOMPARE(loaded.size(), 1);
    // mine.xml is still read but brings a source and no metric, so a catalogue without metrics is
    // delivered rather than none.
    QVERIFY(loaded.at(0).at(0).value<MetricDefinitions>().getAllMetrics().isEmpty());
}

void TestDefaultMetricDefinitionsReader::copyCopiesNothing()
{
    DefaultMetricDefinitionsReaderImpl reader;
    reader.setSystemMetricsDirectory(m_system);
    reader.setUserMetricsDirectory(m_user);
    // QObject itself cannot be copied, so the reader's copy constructor decides what is taken
    // over. The copy behaves like a reader without directories: start() succeeds and neither
    // signal is sent.
    const DefaultMetricDefinitionsReaderImpl copy(reader);
    QSignalSpy loaded(&copy, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&copy, &DefaultMetricDefinitionsReaderImpl::error);
    QVERIFY(const_cast<DefaultMetricDefinitionsReaderImpl &>(copy).start());
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(errors.size(), 0);
}

void TestDefaultMetricDefinitionsReader::throughThePortal()
{
    InProcessPortal portal;
    DefaultMetricDefinitionsReader proxy(&portal, nullptr);
    QVERIFY(proxy.objectId() >= 0);
    QSignalSpy loaded(&proxy, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded);
    QSignalSpy errors(&proxy, &DefaultMetricDefinitionsReader::error);
    QVERIFY(proxy.setSystemMetricsDirectory(m_system));
    QVERIFY(proxy.setUserMetricsDirectory(m_user));
    const Maybe<bool> started = proxy.start({QStringLiteral("gpu")}, {});
    QVERIFY(started.isValid());
    QVERIFY(started.value());
    QCOMPARE(errors.size(), 0);
    QCOMPARE(loaded.size(), 1);
    const auto definitions = loaded.at(0).at(0).value<MetricDefinitions>();
    // Disabled metrics would be listed too; getAllMetrics() does not look at the state.
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"cpu", "gpu", "mem"}));
    QVERIFY(definitions.getMetricById("gpu")->isEnabled());
    QCOMPARE(definitions.getSources().value("user").getSharedLibrary(), m_user + "/libuser.so");

    // isValid() and value() answer different questions: a refused start is still a valid answer,
    // whose value is false. The second list is left to its default.
    const Maybe<bool> refused = proxy.start({QStringLiteral("nope")});
    QVERIFY(refused.isValid());
    QVERIFY(!refused.value());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(loaded.size(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDefaultMetricDefinitionsReader)
#include "tst_defaultmetricdefinitionsreader.moc"
