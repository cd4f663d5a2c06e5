/*
 * Writes profiles to XML, reads them back and compares the results, in memory and through plain
 * and gzip-packed files, and pins the exact error text for damaged input. Most tests start from
 * one fixed profile or from a tiny hand-made document, pass it through the reader or the file
 * loader, and compare getters or the bytes of a second writing. Loads from a file also report to a
 * progress object, whose end state, messages and lifetime are checked. The cancel flag, the
 * warning hook, the metric locations and the thread pool limit are process-wide, so a test that
 * changes one relies on a restore step before the next test runs.
 */
#include "common/portal/portal.h"
#include "common/tasks/progressobject.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/sample.h"
#include "testing/fulldevice.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {

using ProfileGenerator::Options;

// Lives outside the test class because the loader is given a plain function to ask, which can
// carry no state of its own. cleanup() sets it back to false after each test.
bool cancelRequested = false;
bool isCancelRequested()
{
    return cancelRequested;
}

// Builds the profile that most tests share. Several values are deliberately out of order or
// sensitive, so that a test can tell the written form from the form that was set.
std::unique_ptr<ProfilerData> generated()
{
    Options options;
    options.samples = 6;
    options.ranks = 3;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv"),
                                  QStringLiteral("main@a.c:3;io@b.c:7")};
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    options.specials = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main}};
    auto profile = ProfileGenerator::profile(options);
    profile->setCommandLine(QStringLiteral("mpirun -n 3 ./a.out"));
    profile->setProfiledRanks(QStringLiteral("0-2"));
    // B comes before API_TOKEN and the token has a plain value. Readers of the written document
    // expect "API_TOKEN=***" first and "B=1" second, so this one line exercises both sorting and
    // masking.
    profile->setLaunchEnvironment({QStringLiteral("B=1"), QStringLiteral("API_TOKEN=x")});
    // Set with b.c first; documentForm() expects a.c first in the document.
    profile->setDebugFileSet({QStringLiteral("/src/b.c"), QStringLiteral("/src/a.c")});
    profile->setPrologue({{QStringLiteral("Program"), QStringLiteral("a.out")}});
    // One entry is enough to see the matrix survive. The trailing 2 and true come back as
    // getUnsupportedCommunicator() and isMpiWaitsomeOrWaitallUsed().
    profile->setMpiCommMatrixData(
        {MpiCommMatrixData(QStringLiteral("bytes"), QStringLiteral("Bytes"), 64, std::nullopt,
                           {{0, 1, 64}})},
        2, true);
    // The text "no counter" is what readsBackEqual() asks for by metric name, which shows that the
    // nesting of metric, error type and sample is rebuilt.
    profile->setMetricErrors(
        {{QStringLiteral("num_bytes"),
          {{MetricError::ErrorType(1),
            {{7,
              MetricError(QStringLiteral("num_bytes"), 7, QStringLiteral("no counter"), 1,
                          MetricError::ErrorType(1))}}}}}});
    return profile;
}

// Reads a document into a fresh profile; the error text, or null.
std::unique_ptr<ProfilerData> read(const QByteArray &document, QString *error)
{
    auto profile = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    // On failure the half-filled profile is dropped here, so callers get either a complete profile
    // or null. A test that needs the state after a failed read has to call readXml() itself.
    if (!profile->readXml(reader, error, nullptr))
        return nullptr;
    return profile;
}

// The smallest document the reader takes, with what is given at the top.
QByteArray minimalDocument(const QString &children, const QString &rootAttributes = QString())
{
    // The definitions are written by their own class, so the document keeps step with the format.
    // Without them the reader goes looking for metric files on disk, as missingMetricDefinitions()
    // shows.
    QString definitions;
    QXmlStreamWriter writer(&definitions);
    MetricDefinitions().writeXML(writer);
    // The three texts are filled in by one arg() call, so a percent sign followed by a digit
    // inside the children isn't replaced again. The children come before the definitions, and
    // numSamples is 0, so no sample section is needed.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile numSamples=\"0\" "
                          "targetProcs=\"2\" %1>%2%3</profile>\n")
        .arg(rootAttributes, children, definitions)
        .toUtf8();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() once at
// the start and cleanup() after each test and each data row. A slot ending in _data fills the rows
// for the test of the same name, so the two names must change together.
class TestProfilerDataFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readsBackEqual();
    void documentForm();
    void legacyEntryFunctionRoundTrip();
    void writeModesAgreeWithoutRemarks();
    void embeddedRemarksRoundTrip();
    void outsideToolsAcceptTheFile();
    void fileOfTheOutsidePackerLoads();
    void unfinishedDocumentIsAFailure();
    void versions_data();
    void versions();
    void sectionErrors_data();
    void sectionErrors();
    void sampleCountMismatch();
    void hugeSampleCountIsRefusedNotReserved();
    void cutDocumentsFail();
    void unexpectedElementsAreSkipped();
    void secretsOfOldFilesAreMasked();
    void missingMetricDefinitions();
    void saveAndLoadThroughThePortal();
    void loadFailures_data();
    void loadFailures();
    void cancelledLoad();
    void progressEndedInsideAReportIsLeftAlone();
    void progressDeletedByAReceiverIsLeftAlone_data();
    void progressDeletedByAReceiverIsLeftAlone();
    void failedSaveKeepsTheSource();
    void samplesAsTheStreamWriterWritesThem_data();
    void samplesAsTheStreamWriterWritesThem();
};

void TestProfilerDataFile::initTestCase()
{
    // Installs the in-process portal just when no source code reader is there yet. If this slot
    // fails, Qt Test runs none of the tests.
    if (!Portal::getSourceCodeReaderInstance())
        QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    QVERIFY(Portal::getSourceCodeReaderInstance());
}

// Resets shared state here and not at the end of the tests, because a failed QVERIFY or QCOMPARE
// returns at once and would skip a reset written there.
void TestProfilerDataFile::cleanup()
{
    cancelRequested = false;
    // The hook set in failedSaveKeepsTheSource() holds a reference to a local list, which is gone
    // once that test returns. An empty hook keeps later warnings from reaching it.
    ProfilerData::setWarningHook(ProfilerData::WarningHook());
}

// Compares field by field first, so a failure names the field, and then writes the copy again to
// cover what has no getter check here.
void TestProfilerDataFile::readsBackEqual()
{
    auto profile = generated();
    const QByteArray document = profile->toXml(ProfilerData::WriteGatheredRun);
    QString error;
    auto copy = read(document, &error);
    QVERIFY2(copy, qPrintable(error));
    QCOMPARE(copy->numSamples(), 6);
    QCOMPARE(copy->getLumFileVersion(), ProfilerData::CURRENT_LUM_FILE_VERSION);
    QCOMPARE(copy->getNumberOfProfiledRanks(), 3);
    // The copy is not equal to what was set: the list is sorted and the token's value is replaced
    // by three asterisks.
    QCOMPARE(copy->launchEnvironment(),
             (QStringList {QStringLiteral("API_TOKEN=***"), QStringLiteral("B=1")}));
    QCOMPARE(copy->mpiCommMatrixData(), profile->mpiCommMatrixData());
    QCOMPARE(copy->getUnsupportedCommunicator(), 2);
    QVERIFY(copy->isMpiWaitsomeOrWaitallUsed());
    QCOMPARE(copy->getFirstMetricError(QStringLiteral("num_bytes")), QStringLiteral("no counter"));
    QCOMPARE(copy->entryFunctionPositions(), profile->entryFunctionPositions());
    QCOMPARE(copy->getPrologue(), profile->getPrologue());
    QCOMPARE(copy->jobStartTime(), profile->jobStartTime());
    // Byte equality needs a stable writer: a value that is already masked must stay as it is, and
    // sets must come out in the same order each time.
    QCOMPARE(copy->toXml(ProfilerData::WriteGatheredRun), document);
}

// Pins the text of the document itself, which a round trip can't do, since a reader and a writer
// that changed together would still agree.
void TestProfilerDataFile::documentForm()
{
    auto profile = generated();
    profile->setThreadAffinityData(ThreadAffinityData());
    const QString document = QString::fromUtf8(profile->toXml(ProfilerData::WriteGatheredRun));
    QVERIFY(document.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    QVERIFY(document.contains(QStringLiteral("<!DOCTYPE profile SYSTEM \"profile.dtd\">")));
    // The entry function and script attributes belong to profiles that were read with them, as in
    // legacyEntryFunctionRoundTrip(). A profile with neither must not mention them, even as empty
    // attributes.
    QVERIFY(!document.contains(QStringLiteral("entryFunction")));
    QVERIFY(!document.contains(QStringLiteral("python_script")));
    QVERIFY(document.indexOf(QStringLiteral("<file>/src/a.c</file>"))
            < document.indexOf(QStringLiteral("<file>/src/b.c</file>")));
    // The children in the order of the format.
    const QStringList order {QStringLiteral("<notes"),
                             QStringLiteral("<omp_num_threads"),
                             QStringLiteral("<omp_metadata"),
                             QStringLiteral("<lum_build_info"),
                             QStringLiteral("<architecture_info"),
                             QStringLiteral("<num_nodes_by_arch"),
                             QStringLiteral("<num_nodes_by_cpuid"),
                             QStringLiteral("<gpu_profiling"),
                             QStringLiteral("<prologue"),
                             QStringLiteral("<io_summary"),
                             QStringLiteral("<metric "),
                             QStringLiteral("<allsamples"),
                             QStringLiteral("<files"),
                             QStringLiteral("<libraries"),
                             QStringLiteral("<launch_environment"),
                             QStringLiteral("<footprints_hash_table"),
                             QStringLiteral("<metricdefinitions"),
                             QStringLiteral("<mpi_comms_matrix_data"),
                             QStringLiteral("<compiler_remarks"),
                             QStringLiteral("<metric_error")};
    // Each search starts at the previous hit, so a tag that occurs only before its predecessor
    // gives -1 and fails. The space in "<metric " matters: without it the search could stop at
    // "<metric_error" or "<metricdefinitions".
    int at = 0;
    for (const QString &tag : order) {
        const int next = document.indexOf(tag, at);
        // Position 0 belongs to the XML declaration, so a real hit is above it, and -1 means not
        // found from this point on.
        QVERIFY2(next > 0, qPrintable(tag));
        at = next;
    }
    // A literal number, so raising CURRENT_LUM_FILE_VERSION fails here, while readsBackEqual()
    // compares with the constant and would still pass. The rows in versions_data() for 16 and 17
    // depend on the same limit.
    QVERIFY(document.contains(QStringLiteral("lum_file_version=\"16\"")));
    QVERIFY(document.contains(QStringLiteral("lum_file_version_oldest_compatible=\"16\"")));
    QVERIFY(document.contains(QStringLiteral("has_regions=\"unknown\"")));
    QVERIFY(document.contains(QStringLiteral("processorType=\"Unknown\"")));
    // Shows that the token is masked in the written bytes, and not just when a reader asks for it.
    QVERIFY(!document.contains(QStringLiteral("API_TOKEN=x")));
}

void TestProfilerDataFile::legacyEntryFunctionRoundTrip()
{
    // A CDATA section can't hold its own end mark, so the note is split over two sections: "a ]]"
    // and "> b" join to "a ]]> b". The root attributes give a single entry function in the older
    // form.
    const QByteArray legacy
        = minimalDocument(QStringLiteral("<notes><![CDATA[a ]]]]><![CDATA[> b]]></notes>"),
                          QStringLiteral("entryFunctionLinenum=\"12\" entryFunctionName=\"main\" "
                                         "entryFunctionFile=\"/src/m.c\" "
                                         "python_script=\"/work/run.py\""));
    QString error;
    auto profile = read(legacy, &error);
    QVERIFY2(profile, qPrintable(error));
    QCOMPARE(profile->getNotes(), QStringLiteral("a ]]> b"));
    QCOMPARE(profile->entryFunctionPositions().size(), 1);
    QCOMPARE(profile->entryFunctionPositions().first().line, 12);
    // The file named by the entry function attribute has to join the profile's file set, although
    // the document has no files section.
    QVERIFY(profile->profileFileSet().contains(QStringLiteral("/src/m.c")));
    QCOMPARE(profile->pythonRootScriptname(), QStringLiteral("/work/run.py"));
    // With zero samples there is nothing to merge, so the call must give an empty result.
    QVERIFY(!profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext(), DataScope::Threads, -1, -1));

    const QByteArray written = profile->toXml(ProfilerData::WriteSavedProfile);
    // The count must be exactly 1, since an attribute given twice on one element makes the
    // document malformed.
    QCOMPARE(written.count("entryFunctionLinenum=\"12\""), 1);
    QCOMPARE(written.count("entryFunctionName=\"main\""), 1);
    QCOMPARE(written.count("entryFunctionFile=\"/src/m.c\""), 1);
    QVERIFY(written.contains("python_script=\"/work/run.py\""));
    // The second trip proves that the writer also copes with the CDATA end mark inside the notes,
    // which the hand-made input alone wouldn't show.
    auto again = read(written, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->getNotes(), QStringLiteral("a ]]> b"));
    QCOMPARE(again->entryFunctionPositions(), profile->entryFunctionPositions());
}

void TestProfilerDataFile::writeModesAgreeWithoutRemarks()
{
    auto profile = generated();
    // The generated profile has no compiler remarks, and without them the two modes must give the
    // same bytes.
    QCOMPARE(profile->toXml(ProfilerData::WriteGatheredRun),
             profile->toXml(ProfilerData::WriteSavedProfile));
}

void TestProfilerDataFile::embeddedRemarksRoundTrip()
{
    QString error;
    // The profile has no samples; the remarks alone must make hasEmbeddedCompilerRemarks() true
    // and give a model for their debugPath.
    auto profile
        = read(minimalDocument(QStringLiteral(
                   "<compiler_remarks><item debugPath=\"/src/solver.c\"><remark kind=\"1\" "
                   "file=\"/src/solver.c\" line=\"4\" column=\"7\" message=\"vectorised\" "
                   "passes=\"\" identifiers=\"\"/></item></compiler_remarks>")),
               &error);
    QVERIFY2(profile, qPrintable(error));
    QVERIFY(profile->hasEmbeddedCompilerRemarks());
    const QSharedPointer<OptimisationRemarksModel> model
        = profile->optimisationRemarksModel(QStringLiteral("/src/solver.c"));
    QVERIFY(model);
    QCOMPARE(model->parent(), profile.get());
    // A profile that carries remarks looks for no reports of other files.
    QVERIFY(!profile->optimisationRemarksModel(QStringLiteral("/src/other.c")));
    // Written with the mode that asks for all remarks, and then read once more to show that the
    // written section is one the reader accepts.
    const QByteArray written = profile->toXml(ProfilerData::WriteAllRemarks);
    QVERIFY(written.contains("debugPath=\"/src/solver.c\""));
    QVERIFY(written.contains("message=\"vectorised\""));
    auto again = read(written, &error);
    QVERIFY2(again, qPrintable(error));
    QVERIFY(again->optimisationRemarksModel(QStringLiteral("/src/solver.c")));
}

// Uses other programs as judges, so that a mistake shared by this code's own packer and unpacker
// can't hide. Without gzip the whole test is skipped.
void TestProfilerDataFile::outsideToolsAcceptTheFile()
{
    const QString gzipTool = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzipTool.isEmpty())
        QSKIP("gzip is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    auto profile = generated();
    QVERIFY(profile->writeToFile(path, ProfilerData::WriteGatheredRun));
    QProcess test;
    // gzip -t unpacks without output and checks the stored checksum and length, so a file cut
    // short or closed too early gives a non-zero exit code.
    test.start(gzipTool, {QStringLiteral("-t"), path});
    QVERIFY(test.waitForFinished(30000));
    QCOMPARE(test.exitCode(), 0);
    QProcess unpack;
    unpack.start(gzipTool, {QStringLiteral("-dc"), path});
    QVERIFY(unpack.waitForFinished(30000));
    QCOMPARE(unpack.exitCode(), 0);
    const QByteArray document = unpack.readAllStandardOutput();
    // The unpacked bytes must match the in-memory document, which ties writeToFile() and toXml()
    // to the same output.
    QCOMPARE(document, profile->toXml(ProfilerData::WriteGatheredRun));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Returns instead of skipping, so the gzip checks above still count as a pass where xmllint is
    // not installed.
    if (xmllint.isEmpty())
        return;
    QProcess lint;
    // xmllint reports on standard error; merging the channels puts its words into the failure
    // message below.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // Checks well-formedness only, since no validation option is given, and --nonet keeps it from
    // fetching anything. The packed file is handed over as it is, so xmllint has to unpack it
    // itself.
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    QVERIFY(lint.waitForFinished(30000));
    QVERIFY2(lint.exitCode() == 0, lint.readAll().constData());
}

// The reverse of the test before: here the file comes from outside and the loader has to take it,
// once plain and once packed.
void TestProfilerDataFile::fileOfTheOutsidePackerLoads()
{
    const QString gzipTool = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzipTool.isEmpty())
        QSKIP("gzip is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QFile plain(path);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    const QByteArray document = generated()->toXml(ProfilerData::WriteGatheredRun);
    plain.write(document);
    // Closed before loading, because buffered bytes may not have reached the disk until then.
    plain.close();
    // A plain document loads as it is ...
    std::unique_ptr<ProfilerData> fromPlain(ProfilerData::createFromFile(path, nullptr, nullptr));
    QVERIFY(fromPlain);
    // ... and so does one packed by the outside packer.
    QProcess pack;
    // gzip replaces run.lum with run.lum.gz, so the plain file no longer exists after this and the
    // second load needs the longer name.
    pack.start(gzipTool, {QStringLiteral("-9"), QStringLiteral("-f"), path});
    QVERIFY(pack.waitForFinished(30000));
    QCOMPARE(pack.exitCode(), 0);
    std::unique_ptr<ProfilerData> packed(
        ProfilerData::createFromFile(path + QStringLiteral(".gz"), nullptr, nullptr));
    QVERIFY(packed);
    QCOMPARE(packed->toXml(ProfilerData::WriteGatheredRun), document);
}

void TestProfilerDataFile::unfinishedDocumentIsAFailure()
{
    auto profile = generated();
    const QByteArray whole = profile->toXml(ProfilerData::WriteGatheredRun);
    QVERIFY(!whole.isEmpty());
    // The device runs out early, halfway, and three bytes before the end. The last case is the
    // hard one: nearly all has been written, and the failure of the final bytes must still reach
    // the return value.
    for (const qint64 room : {qint64(100), qint64(whole.size() / 2), qint64(whole.size() - 3)}) {
        FullDevice device(room);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY(!profile->writeXml(&device, ProfilerData::WriteGatheredRun));
    }
    // The same call on a device with enough room succeeds, which shows that the failures above
    // came from the device and not from the profile.
    QBuffer enough;
    QVERIFY(enough.open(QIODevice::WriteOnly));
    QVERIFY(profile->writeXml(&enough, ProfilerData::WriteGatheredRun));
    QCOMPARE(enough.data(), whole);
}

// An empty error column means that the read must succeed. The version column is checked after
// failures too, so it records how far the reader got.
void TestProfilerDataFile::versions_data()
{
    QTest::addColumn<QString>("buildInfo");
    QTest::addColumn<QString>("gpu");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("error");
    const QString withRocm = QStringLiteral(
        "<gpu_profiling enabled=\"no\" pcSampling=\"no\" cudaUsed=\"no\" rocmUsed=\"yes\"/>");
    const QString withoutRocm
        = QStringLiteral("<gpu_profiling enabled=\"no\" pcSampling=\"no\" cudaUsed=\"no\"/>");
    const auto info = [](const QString &attributes) {
        return QStringLiteral("<lum_build_info %1/>").arg(attributes);
    };
    // The limit is inclusive: a file that asks for at least 16 loads, and the next row, asking for
    // 17, is refused.
    QTest::newRow("oldest compatible 16")
        << info(QStringLiteral("lum_file_version=\"16\" lum_file_version_oldest_compatible=\"16\""))
        << withRocm << 16 << QString();
    QTest::newRow("oldest compatible 17")
        << info(QStringLiteral("lum_file_version=\"17\" lum_file_version_oldest_compatible=\"17\""))
        << withRocm << 17
        << QStringLiteral("This LUM file cannot be read by this version of . You need a more "
                          "recent version of LUM.");
    // A version of -1 written in the file is refused, yet the row without build info ends with the
    // same -1 and loads. The check therefore belongs to reading the element, not to the final
    // value.
    QTest::newRow("negative version")
        << info(QStringLiteral("lum_file_version=\"-1\"")) << withRocm << -1
        << QStringLiteral("The LUM file cannot be read by this version of . The LUM file is too "
                          "old.");
    QTest::newRow("version not a number")
        << info(QStringLiteral("lum_file_version=\"x\"")) << withRocm << 0
        << QStringLiteral("lum_file_version attribute invalid: x");
    // The version stays 16 although the read fails, because it is stored before the second
    // attribute is parsed.
    QTest::newRow("oldest not a number")
        << info(QStringLiteral("lum_file_version=\"16\" lum_file_version_oldest_compatible=\"y\""))
        << withRocm << 16
        << QStringLiteral("lum_file_version_oldest_compatible attribute invalid.");
    // Two kinds of absence differ: no lum_build_info element leaves -1, while an element without
    // the version attribute gives 0.
    QTest::newRow("no build info") << QString() << withRocm << -1 << QString();
    QTest::newRow("no version") << info(QString()) << withoutRocm << 0 << QString();
    // The rocmUsed attribute is required from version 12 on. Version 11 loads without it and
    // version 12 fails, so the two rows mark the exact boundary.
    QTest::newRow("version 11 without rocm")
        << info(QStringLiteral("lum_file_version=\"11\"")) << withoutRocm << 11 << QString();
    QTest::newRow("version 12 without rocm")
        << info(QStringLiteral("lum_file_version=\"12\"")) << withoutRocm << 12
        << QStringLiteral("Attribute 'rocmUsed' missing from 'gpu_profiling'");
    QTest::newRow("no build info, no rocm") << QString() << withoutRocm << -1 << QString();
}

void TestProfilerDataFile::versions()
{
    QFETCH(QString, buildInfo);
    QFETCH(QString, gpu);
    QFETCH(QString, error);
    // Calls readXml() directly instead of the helper, because the helper throws the profile away
    // on failure and the version must still be asked for.
    auto profile = std::make_unique<ProfilerData>();
    // The build info goes before the GPU element, since whether rocmUsed may be left out depends
    // on the version already read.
    QXmlStreamReader reader(minimalDocument(buildInfo + gpu));
    QString message;
    QCOMPARE(profile->readXml(reader, &message, nullptr), error.isEmpty());
    QCOMPARE(message, error);
    QTEST(profile->getLumFileVersion(), "version");
}

void TestProfilerDataFile::sectionErrors_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("error");
    // The declared number is a minimum to fulfil: 2 declared with one value is an error, while in
    // the next row 1 declared with two values loads and the second value is ignored.
    QTest::newRow("too few thread counts")
        << QStringLiteral("<omp_num_threads distinct_values=\"2\"><omp_num_threads_value>4"
                          "</omp_num_threads_value></omp_num_threads>")
        << QStringLiteral("too few 'omp_num_threads_value' elements as children to "
                          "omp_num_threads element");
    QTest::newRow("extra thread count passed over")
        << QStringLiteral("<omp_num_threads distinct_values=\"1\"><omp_num_threads_value>4"
                          "</omp_num_threads_value><omp_num_threads_value>8"
                          "</omp_num_threads_value></omp_num_threads>")
        << QString();
    QTest::newRow("bad regions value")
        << QStringLiteral("<omp_metadata has_regions=\"maybe\"/>")
        << QStringLiteral("Unexpected value 'maybe' for 'has_regions' in 'omp_metadata' "
                          "element. Expected 'yes', 'no' or 'unknown'");
    // An absent attribute is treated as an empty value and gets the same message as a wrong one,
    // with nothing between the quotes.
    QTest::newRow("no regions value")
        << QStringLiteral("<omp_metadata/>")
        << QStringLiteral("Unexpected value '' for 'has_regions' in 'omp_metadata' element. "
                          "Expected 'yes', 'no' or 'unknown'");
    QTest::newRow("architecture without processor")
        << QStringLiteral("<architecture_info systemArch=\"x86_64\"/>")
        << QStringLiteral("Attribute 'processorType' missing from 'architecture_info'");
    // This section is strict about its children, unlike the files section, where
    // unexpectedElementsAreSkipped() expects a strange element to be passed over.
    QTest::newRow("environment with another child")
        << QStringLiteral("<launch_environment><item>A=1</item><other/></launch_environment>")
        << QStringLiteral("Expected end element for launch_environment: other");
    // The message of the nested reader is kept whole and the section's name is put in front of it.
    QTest::newRow("bad prologue")
        << QStringLiteral("<prologue><line/></prologue>")
        << QStringLiteral("Failed to read prologue: Expected element 'item', got element 'line'.");
}

void TestProfilerDataFile::sectionErrors()
{
    QFETCH(QString, children);
    QFETCH(QString, error);
    QString message;
    auto profile = read(minimalDocument(children), &message);
    QCOMPARE(bool(profile), error.isEmpty());
    QCOMPARE(message, error);
    // Applies to the row that declares one thread count and gives 4 and 8. Just 4 may remain, so
    // the extra value must not slip into the set.
    if (profile && children.contains(QStringLiteral("omp_num_threads")))
        QCOMPARE(profile->ompNumThreads(), QSet<QString> {QStringLiteral("4")});
}

void TestProfilerDataFile::sampleCountMismatch()
{
    Options options;
    options.samples = 9;
    QByteArray document = ProfileGenerator::profile(options)->toXml(ProfilerData::WriteGatheredRun);
    // Raises the declared count by one and leaves the nine samples alone. If the writer's
    // attribute form changed, nothing would be replaced, the document would load, and the next
    // check would fail.
    document.replace("numSamples=\"9\"", "numSamples=\"10\"");
    QString error;
    QVERIFY(!read(document, &error));
    QCOMPARE(error, QStringLiteral("file corrupt - expected 10 sample elements but found 9"));
}

void TestProfilerDataFile::hugeSampleCountIsRefusedNotReserved()
{
    QByteArray document
        = ProfileGenerator::profile(Options())->toXml(ProfilerData::WriteGatheredRun);
    // The default options give 4 samples, and the new count is the largest 32-bit int. A reader
    // that reserved room for that many before reading could run out of memory and never reach the
    // comparison that gives the error below.
    document.replace("numSamples=\"4\"", "numSamples=\"2147483647\"");
    QString error;
    QVERIFY(!read(document, &error));
    QCOMPARE(error,
             QStringLiteral("file corrupt - expected 2147483647 sample elements but "
                            "found 4"));
}

void TestProfilerDataFile::cutDocumentsFail()
{
    const QByteArray document = generated()->toXml(ProfilerData::WriteGatheredRun);
    const QByteArray end = "</profile>";
    // Cut in every section, also after every sample has been read: the
    // load fails with the reader's own words, never a partial profile.
    for (int cut = 10; cut < document.size() - 2; cut += qMax(1, document.size() / 97)) {
        const QByteArray part = document.left(cut);
        // A part that ends with the closing root tag is a complete document and would rightly
        // load, so it is passed over.
        if (part.endsWith(end))
            continue;
        QString error;
        QVERIFY2(!read(part, &error), qPrintable(QString::number(cut)));
        // Prints the tail of the part before the check below ends the test, since the check itself
        // wouldn't tell where the cut fell.
        if (error.isEmpty())
            qDebug() << cut << part.right(120);
        QVERIFY(!error.isEmpty());
    }
    const int files = document.indexOf("<files");
    QString error;
    // Cuts a few bytes after "<files" begins, where the text ends in a regular place and the XML
    // reader's plain end-of-document message is expected.
    QVERIFY(!read(document.left(files + 8), &error));
    QCOMPARE(error, QStringLiteral("Premature end of document."));
}

void TestProfilerDataFile::unexpectedElementsAreSkipped()
{
    QString error;
    // The unknown elements have content of their own, so skipping must cover the whole subtree. If
    // just the start tag were skipped, the notes inside gpu-profile would be taken for the
    // profile's notes.
    auto profile
        = read(minimalDocument(QStringLiteral(
                   "<gpu-profile><notes><![CDATA[inside]]></notes></gpu-profile>"
                   "<metric_bundle bundle_name=\"other\"><metric_bundle_entry/></metric_bundle>"
                   "<surprise><x/></surprise>"
                   "<notes><![CDATA[kept]]></notes>"
                   "<files><file>/a.c</file><odd/><file>/b.c</file></files>")),
               &error);
    QVERIFY2(profile, qPrintable(error));
    QCOMPARE(profile->getNotes(), QStringLiteral("kept"));
    // The odd element stands between two files, so b.c is found only if the loop goes on after
    // skipping it.
    QCOMPARE(profile->debugFileSet(),
             (QSet<QString> {QStringLiteral("/a.c"), QStringLiteral("/b.c")}));
}

// The document holds the plain password, as the writer no longer produces it, so the masking has
// to work for values that come in from a file. The result is also sorted: A, DB_PASSWORD, Z.
void TestProfilerDataFile::secretsOfOldFilesAreMasked()
{
    QString error;
    auto profile = read(minimalDocument(QStringLiteral(
                            "<launch_environment><item>Z=1</item><item>DB_PASSWORD=hunter2</item>"
                            "<item>A=2</item></launch_environment>")),
                        &error);
    QVERIFY2(profile, qPrintable(error));
    QCOMPARE(profile->launchEnvironment(),
             (QStringList {QStringLiteral("A=2"), QStringLiteral("DB_PASSWORD=***"),
                           QStringLiteral("Z=1")}));
}

void TestProfilerDataFile::missingMetricDefinitions()
{
    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    // A full copy of the shared object, because changing the locations affects every later test in
    // this process.
    const ZorvaneGlobals saved = *globals;
    QTemporaryDir dir;
    // The folder "gone" is never created, so a search for metric files below it must fail.
    globals->setLocationsAsFlatPath(dir.filePath(QStringLiteral("gone")));
    const QByteArray document
        = QByteArrayLiteral("<?xml version=\"1.0\"?><profile numSamples=\"0\"><notes/></profile>");
    QString error;
    // The outcome and both paths are stored first and checked only after the shared object has
    // been restored. A check made before that could return early and leave the wrong locations
    // behind.
    const bool ok = bool(read(document, &error));
    const QString install = globals->installPath();
    const QString resources = globals->resourcesPath();
    *globals = saved;
    QVERIFY(!ok);
    QVERIFY2(error.contains(install + QStringLiteral("/lum/metrics")), qPrintable(error));
    QVERIFY(error.contains(resources + QStringLiteral("/lum/metrics")));
    QVERIFY(error.contains(QStringLiteral("None of the expected directories exist")));
}

void TestProfilerDataFile::saveAndLoadThroughThePortal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    auto profile = generated();
    QVERIFY(profile->writeToFile(path, ProfilerData::WriteGatheredRun));
    // A successful save makes the new file the profile's source; failedSaveKeepsTheSource() covers
    // the other outcome.
    QCOMPARE(profile->sourceLumFile(), path);

    ProgressObject progress(QStringLiteral("load"), QString());
    // Connected before the load starts, since the first console text is expected at its very
    // beginning.
    QSignalSpy console(&progress, &ProgressObject::newConsoleText);
    std::unique_ptr<ProfilerData> loaded(ProfilerData::createFromFile(path, &progress, nullptr));
    QVERIFY2(loaded, qPrintable(progress.abortReason()));
    QVERIFY(progress.isFinished());
    QCOMPARE(loaded->sourceLumFile(), path);
    QCOMPARE(loaded->numSamples(), 6);
    QCOMPARE(loaded->toXml(ProfilerData::WriteGatheredRun),
             profile->toXml(ProfilerData::WriteGatheredRun));
    // The file line, then the run summary as the samples begin.
    QVERIFY(console.count() >= 2);
    QCOMPARE(console.at(0).at(0).toString(), QStringLiteral("Loading file %1\n").arg(path));
    QCOMPARE(console.at(1).at(0).toString(), loaded->metadataSummary());
}

// Each message has %1 where loadFailures() puts the path of the temporary file.
void TestProfilerDataFile::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // A null array stands for no file at all, while the "empty" row uses an empty but non-null
    // one, for which a file of zero bytes is created. Swapping the two forms would change what is
    // tested.
    QTest::newRow("missing") << QByteArray()
                             << QStringLiteral("File does not exist: %1.\nDid you mean to use "
                                               "the -o option?");
    const QString notProfile = QStringLiteral(
            "%1 is not a profile: it holds neither compressed profile data nor an XML document.");
    QTest::newRow("empty") << QByteArray("")
                           << QStringLiteral("%1 is not a profile: the file is empty.");
    QTest::newRow("plain text") << QByteArray("garbage bytes\n") << notProfile;
    // The first of the two bytes that mark gzip data. One byte alone must not count as compressed,
    // nor lead to a read past the end.
    QTest::newRow("one byte") << QByteArray("\x1f") << notProfile;
    QTest::newRow("space before the declaration")
        << QByteArray(" <?xml version=\"1.0\"?><profile/>") << notProfile;
    // The gzip mark and method byte are right, so the file passes as compressed and fails only
    // while being unpacked. The text after \x08 must not begin with a hexadecimal digit, or it
    // would become part of the escape.
    QTest::newRow("broken gzip") << QByteArray("\x1f\x8b\x08garbage")
                                 << QStringLiteral("An error occurred uncompressing the data in: %1");
    // Well-formed XML gets past the check of the content and is refused later, when the root
    // element turns out not to be profile.
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><other/>")
                                << QStringLiteral("%1: failed to read profile start element");
}

void TestProfilerDataFile::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.lum"));
    if (!content.isNull()) {
        // The file object ends with this block, which closes it and writes out its buffer before
        // the load below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ProgressObject progress(QStringLiteral("load"), QString());
    QVERIFY(!ProfilerData::createFromFile(path, &progress, nullptr));
    QVERIFY(progress.isAborted());
    QCOMPARE(progress.abortReason(), message.arg(path));
    QVERIFY(progress.abortDetails().isEmpty());
    // Without a progress object the failure is only the null result.
    QVERIFY(!ProfilerData::createFromFile(path, nullptr, nullptr));
}

void TestProfilerDataFile::cancelledLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QVERIFY(generated()->writeToFile(path, ProfilerData::WriteGatheredRun));
    // Set before the load begins, so the first time the loader asks, the answer is yes.
    cancelRequested = true;
    ProgressObject progress(QStringLiteral("load"), QString());
    QVERIFY(!ProfilerData::createFromFile(path, &progress, &isCancelRequested));
    // A cancelled load also returns null, but it must end as cancelled and not as aborted, so that
    // it isn't shown as an error.
    QVERIFY(progress.isCancelled());
    QVERIFY(!progress.isAborted());
}

void TestProfilerDataFile::progressEndedInsideAReportIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QVERIFY(generated()->writeToFile(path, ProfilerData::WriteGatheredRun));
    // The object lives in storage of the test's own, so that any touch
    // after its end shows, in every build.
    alignas(ProgressObject) unsigned char storage[sizeof(ProgressObject)];
    // The fill pattern for the storage once the object has ended. A later write through the old
    // pointer changes some byte of it, which the final check finds.
    constexpr unsigned char gone = 0xa5;
    auto *progress = new (storage) ProgressObject(QStringLiteral("load"), QString());
    bool ended = false;
    // The first report's watcher ends the load and its progress object, as
    // a load page's bar that lets queued events in may.
    connect(progress, &ProgressObject::running, this, [&] {
        // The destructor is called by name because the object was built in local storage, which
        // delete must not be used on.
        progress->~ProgressObject();
        std::memset(storage, gone, sizeof storage);
        ended = true;
    });
    const std::unique_ptr<ProfilerData> loaded(
        ProfilerData::createFromFile(path, progress, nullptr));
    // Without this the test could pass for the wrong reason, if the signal were never sent and
    // nothing had been ended.
    QVERIFY(ended);
    QVERIFY(std::all_of(std::begin(storage), std::end(storage),
                        [](unsigned char byte) { return byte == gone; }));
}

// The number selects the signal whose receiver deletes the object: 0 for running, 1 for
// statusTextChanged.
void TestProfilerDataFile::progressDeletedByAReceiverIsLeftAlone_data()
{
    QTest::addColumn<int>("report");
    QTest::newRow("running") << 0;
    QTest::newRow("status") << 1;
}

void TestProfilerDataFile::progressDeletedByAReceiverIsLeftAlone()
{
    QFETCH(int, report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QVERIFY(generated()->writeToFile(path, ProfilerData::WriteGatheredRun));
    // A receiver of the first report ends the work it shows (a load page
    // closed by the events its progress bar lets in): the load goes on
    // without it.
    auto *progress = new ProgressObject(QStringLiteral("load"), QString());
    // A QPointer becomes null when its object is deleted, so the check after the load proves that
    // the receiver really ran.
    QPointer<ProgressObject> watched(progress);
    if (report == 0)
        connect(progress, &ProgressObject::running, progress, [progress] { delete progress; });
    else
        connect(progress, &ProgressObject::statusTextChanged, progress,
                [progress] { delete progress; });
    std::unique_ptr<ProfilerData> loaded(ProfilerData::createFromFile(path, progress, nullptr));
    QVERIFY(!watched);
    // Losing the progress object is not a cancel: the load must finish and return the full profile
    // with its 6 samples.
    QVERIFY(loaded);
    QCOMPARE(loaded->numSamples(), 6);
}

void TestProfilerDataFile::failedSaveKeepsTheSource()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.lum"));
    auto profile = generated();
    // The first save has to succeed, so that there is a source path which the failed one could
    // wrongly replace.
    QVERIFY(profile->writeToFile(first, ProfilerData::WriteGatheredRun));
    QStringList warnings;
    ProfilerData::setWarningHook([&warnings](const QString &text) { warnings.append(text); });
    // Two levels that don't exist; the message must name the folder and not just the file.
    const QString nowhere = dir.filePath(QStringLiteral("missing/dir/run.lum"));
    QVERIFY(!profile->writeToFile(nowhere, ProfilerData::WriteGatheredRun));
    QCOMPARE(profile->sourceLumFile(), first);
    // Exactly one warning, so a failure reported both where it happens and further up would fail
    // here.
    QCOMPARE(warnings.size(), 1);
    // The file once, and the folder that is not there.
    QCOMPARE(warnings.first(),
             QStringLiteral("Error writing file %1: the folder %2 does not exist.")
                     .arg(nowhere, dir.filePath(QStringLiteral("missing/dir"))));
}

void TestProfilerDataFile::samplesAsTheStreamWriterWritesThem_data()
{
    QTest::addColumn<int>("workers");
    // A sample with a GPU tree, markup and text beyond ASCII, or a character
    // no document may hold, every that many samples (0: none).
    QTest::addColumn<int>("gpuEvery");
    QTest::addColumn<int>("oddEvery");
    QTest::addColumn<int>("refusedAt");

    // Each case runs with one thread and with four, giving eight rows. The output must not depend
    // on how the work was divided.
    for (const int workers : {1, 4}) {
        const QByteArray name = QByteArray::number(workers) + " worker(s)";
        QTest::newRow((name + ", generated").constData()) << workers << 0 << 0 << -1;
        // With 30 samples, the GPU trees fall on 0, 7, 14, 21 and 28 and the odd texts on 0, 5, 10
        // up to 25, so sample 0 has both.
        QTest::newRow((name + ", GPU and odd texts").constData()) << workers << 7 << 5 << -1;
        QTest::newRow((name + ", control character first").constData()) << workers << 0 << 0 << 0;
        // Sample 25 of 30 comes late, so other samples may already have been written when the
        // forbidden character turns up. In the other rows, -1 matches no sample.
        QTest::newRow((name + ", control character late").constData()) << workers << 0 << 0 << 25;
    }
}

void TestProfilerDataFile::samplesAsTheStreamWriterWritesThem()
{
    QFETCH(int, workers);
    QFETCH(int, gpuEvery);
    QFETCH(int, oddEvery);
    QFETCH(int, refusedAt);

    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(workers);
    // The global pool serves the whole process. The guard restores its limit on every way out,
    // including a failed check and the early return for refused documents.
    const auto restore
        = qScopeGuard([saved] { QThreadPool::globalInstance()->setMaxThreadCount(saved); });
    Options options;
    options.samples = 30;
    options.ranks = 4;
    options.threadsPerRank = 2;
    options.sleepingEvery = 3;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv!libmpi.so"),
                                  QStringLiteral("main@a.c:3;io@b.c:7")};
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    // The same settings with no samples give an empty profile, to which the loop adds its own
    // samples. That way the test keeps pointers to them and can alter them.
    Options none = options;
    none.samples = 0;
    auto profile = ProfileGenerator::profile(none);
    QList<const Sample *> samples;
    for (int s = 0; s < options.samples; ++s) {
        // release() ends the unique_ptr's hold on the sample before the plain pointer is handed to
        // addSample(). The list borrows the pointers and is used only while the profile is alive.
        Sample *sample = ProfileGenerator::sample(s, options).release();
        profile->addSample(sample);
        samples.append(sample);
        // Both stacks start with main, so the tree has a first child to hang further items on.
        auto *top = static_cast<BaseLUMPSVModelItem *>(sample->psv()->childAt(0));
        // The test for more than zero comes first, because the remainder by 0 is undefined.
        if (gpuEvery > 0 && s % gpuEvery == 0)
            sample->gpuPsv()->addKernelHit(Position(QStringLiteral("kernel<%1>").arg(s)));
        // The name mixes markup characters, an emoji outside the 16-bit range, an accented letter
        // and a tab, so escaping and encoding both have to match the stream writer's.
        if (oddEvery > 0 && s % oddEvery == 0)
            new LUMPSVModelItem(top, Position(QString::fromUcs4(U"f<\"&\U0001F600\u00e9\t")),
                                QStringLiteral("lib\u4e2d.so"));
        // U+0002 can't appear in an XML 1.0 document, not even escaped, so the writer has to
        // refuse it.
        if (s == refusedAt)
            new LUMPSVModelItem(top, Position(QStringLiteral("bad\u0002")), QString());
    }

    const QByteArray document = profile->toXml(ProfilerData::WriteGatheredRun);
    if (refusedAt >= 0) {
        // One refused sample must empty the whole result; a document without that sample, or cut
        // at it, would look valid.
        QVERIFY(document.isEmpty());
        return;
    }
    // The samples as one stream writer writes them after an element inside
    // <profile><allsamples>, as the whole document once was written.
    const QByteArray expected = SamplesText::streamWritten(samples);
    QVERIFY(!expected.isEmpty());
    const QByteArray open = "<allsamples>";
    // If the tag is not found, indexOf gives -1 and from becomes 11, which is below the tag's 12
    // characters, so the check below catches it.
    const int from = document.indexOf(open) + open.size();
    // The line break and the indent belong to the closing tag's line, so they are part of the
    // search text and stay out of the compared range.
    const int to = document.indexOf("\n    </allsamples>");
    QVERIFY(from > open.size() && to > from);
    QCOMPARE(document.mid(from, to - from), expected);
    // Makes sure that the rows with GPU trees really produced one, since two texts without it
    // would also be equal.
    if (gpuEvery > 0)
        QVERIFY(expected.contains("<gpu-profile"));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The include
// after it is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProfilerDataFile)
#include "tst_profilerdatafile.moc"
