/*
 * Tests the loader that rebuilds a profile from a recorded traffic log. Most tests compose a log
 * in a temporary folder, some then damage its bytes, and the result goes to one pass of
 * parseLogFile or to createFromFile. The first pass yields the session count, the play command,
 * the merged play and start-up answers and the targets; the second hands answers to a
 * ProfilerSystem and collects debug files. A log has to be closed before it is read. One test
 * records a live session against a scripted sampler and compares the replayed profile with the one
 * the session built.
 */
#include "debugger/session/tests/sessionfixture.h"
#include "profiler/session/profilersystemlogloader.h"

#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/streams/xmllog.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/registerresponses.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "testing/samplerdoublecourse.h"
#include "testing/scriptedsampler.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using namespace SamplerDouble;

// Compared with the loader's error as a whole string, so a change of wording there has to be made
// here too. The same text is expected for a missing file, a folder, an empty file and a log
// without the play command.
const QString corruptText = QStringLiteral(
        "File corrupt or not a log file - did not read expected <tt>lum_play</tt> element.");
// Expected when the play command names no usable sampler type. It is also the text when both types
// are missing, as the sampler is checked before the wrapper.
const QString samplerTypeText = QStringLiteral(
        "samplerType missing or invalid, ensure you are using a version of LUM compatible with "
        "version in the log file");
const QString wrapperTypeText = QStringLiteral(
        "wrapperType missing or invalid, ensure you are using a version of LUM compatible with "
        "version in the log file");

// The initialiser of the local static runs on the first call only, so this may be called from
// initTestCase() and again from each read() without registering the classes twice.
void registerAnswers()
{
    static const bool registered = [] {
        registerDebuggerResponses();
        LUMResponseFactoryPlugin::registerOnce();
        return true;
    }();
    Q_UNUSED(registered)
}

// A traffic log written by the traffic logger itself: every open() starts
// a session (appending to the file), close() ends it.
class TrafficLog
{
public:
    // The path is built from mDir, so mDir has to be declared before mPath. The file itself does
    // not exist until open() or setBytes() makes it.
    TrafficLog()
        : mPath(mDir.filePath(QStringLiteral("traffic.log")))
    {
    }

    QString path() const { return mPath; }
    void open()
    {
        mLog = std::make_unique<XmlLog>(QStringLiteral("Strix"));
        mLog->setLogging(mPath, XmlLog::NoHeader);
    }
    // Destroying the logger is what ends the session in the file. Tests do this before they read,
    // edit or replay the log.
    void close() { mLog.reset(); }
    // Needs an open log, as mLog is null before open() and after close(). The 5 comes out as the
    // fd attribute of the written start tag, which unreadableAnswersSkipped() matches in the
    // expected message.
    void write(const QString &text) { mLog->writeToLog(text, 5); }
    void write(const Command &command) { write(command.toString()); }
    void write(const Response &response) { write(response.toString()); }

    // Gives an empty array if the file cannot be opened, the same as for an empty log.
    QByteArray bytes() const
    {
        QFile file(mPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole file, to put back a damaged copy of a recorded log or to make one that no
    // logger wrote. If opening fails, QVERIFY records the failure and returns from this function
    // alone; the calling test goes on.
    void setBytes(const QByteArray &bytes)
    {
        QFile file(mPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    // Members are destroyed in reverse order: the logger first, which ends its session, and the
    // folder last, which removes the file. Moving mDir below mLog would remove the folder while
    // the logger may still be open.
    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<XmlLog> mLog;
};

CompactSet<int> allRanks(int ranks)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(0, ranks));
    return set;
}

// The play command as the driver sends it, with the changes applied; an
// invalid value takes the parameter out.
Command playCommand(int ranks, const QVariantMap &changes = {})
{
    // The defaults describe a run that replays without error: shared sampler and shared wrapper.
    // Tests therefore name just the parameters they are about.
    QVariantMap parameters {
        {QStringLiteral("numSamples"), 2000},
        {QStringLiteral("wrapperType"), QStringLiteral("SharedWrapper")},
        {QStringLiteral("samplerType"), QStringLiteral("SharedSampler")},
        {QStringLiteral("staticLinked"), QStringLiteral("no")},
        {QStringLiteral("metricDefinitions"), QVariantMap()},
        {QStringLiteral("startOffset"), 0u},
        {QStringLiteral("stopOffset"), 0u},
        {QStringLiteral("enableLineMetrics"), QStringLiteral("yes")},
        {QStringLiteral("timestamp"), qint64(1700000000)},
        {QStringLiteral("selectedRanks"), QString()},
        {QStringLiteral("cudaEnabled"), QStringLiteral("yes")},
        {QStringLiteral("rocmEnabled"), QStringLiteral("yes")},
        {QStringLiteral("enableCudaPcSampling"), QStringLiteral("no")},
        {QStringLiteral("enableCudaMemcpyAnalysis"), QStringLiteral("no")},
        {QStringLiteral("enableSPE"), QStringLiteral("no")},
        {QStringLiteral("speFilter"), QString()},
        {QStringLiteral("printUnwindErrors"), QStringLiteral("yes")},
        {QStringLiteral("threadAffinityEnabled"), QStringLiteral("yes")},
        {QStringLiteral("mpiCommMatrixType"), QString()},
    };
    // A valid value replaces a default or adds a parameter the defaults lack, such as
    // staticSampler. An invalid QVariant removes the key, which is how a log without samplerType
    // is made.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid())
            parameters.insert(it.key(), it.value());
        else
            parameters.remove(it.key());
    }
    Command command(QStringLiteral("lum_play"), QStringLiteral("profiler"));
    command.setTargetNodes(allRanks(ranks));
    command.setResponseExpected(true);
    command.addParameters(parameters);
    return command;
}

// The first pass takes the program's path from the target of this command. The path is not in the
// play command, so a log without this line leaves the targets empty.
Command treeserverInit(const QString &target)
{
    Command command(QStringLiteral("init"), QStringLiteral("treeserver"));
    command.addParameter(QStringLiteral("target"), target);
    command.addParameter(QStringLiteral("openmp"), QStringLiteral("no"));
    return command;
}

// Each rank gets its own process id (1000 for rank 0, 1001 for rank 1) and its own node id, so
// that the answers stay distinct when the first pass merges them and counts the ranks.
InitSucceededResponse initSucceeded(int rank)
{
    InitSucceededResponse init;
    init.addProcessInfo(QStringLiteral("/home/user/app"), {QStringLiteral("app")}, 1000 + rank,
                        rank, QString(), QStringLiteral("/home/user/app"));
    init.setNodeId(rank);
    return init;
}

// Turns text into an answer object through the factory, which has to know the answer classes
// first. The caller owns the result. Text that does not parse may show as a null pointer or as an
// answer whose isNull() is true, so callers that care test both.
std::unique_ptr<Response> read(const QString &text)
{
    registerAnswers();
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(text));
}

// The ranks' answers for each sample block merged into one, as they reach
// the front end.
QStringList mergedSampleBlocks(const Course::Options &options)
{
    QStringList texts;
    for (int b = 0; b < options.blocks; ++b) {
        std::unique_ptr<Response> merged;
        for (int r = 0; r < options.ranks; ++r) {
            // The sampler double returns a new object which this pointer owns. The node id has to
            // be set before the block is written out, so that the text read back says which rank
            // it came from.
            std::unique_ptr<SampleBlockResponse> block(Course::sampleBlock(r, b, options));
            block->setNodeId(r);
            // The block goes through its text form, so the merge works on what a reader of the log
            // would have, not on the object the sampler double built.
            std::unique_ptr<Response> again = read(block->toString());
            // The merge within the host comes before the merge across ranks, with the host that
            // the options give this rank.
            again->mergeAllRequiredResponsesOnHost(Course::hostOf(r, options));
            // The first rank's block becomes the base and later ranks are merged into it. With 2
            // ranks and 2 blocks the result is 2 texts, not 4. A failed merge ends the whole test
            // program, since there would be no valid log to test with.
            if (!merged)
                merged = std::move(again);
            else if (!merged->merge(nullptr, again.get()))
                qFatal("sample blocks do not merge");
        }
        texts.append(merged->toString());
    }
    return texts;
}

// The smallest run the tests share: 2 blocks of 3 samples on 2 ranks give 6 samples, the number
// that hugeLine() and manySessions() expect as a literal. Changing a value here means changing it
// there.
Course::Options smallRun()
{
    Course::Options options;
    options.ranks = 2;
    options.hosts = 1;
    options.blocks = 2;
    options.blockSize = 3;
    options.histograms = false;
    return options;
}

// A whole recorded session: the start-up, the play command with the
// changes, every rank's start, progress and play answers, the merged
// sample blocks and the answers that close the samples pass, unless
// `complete` is false.
void writeRun(TrafficLog &log, const Course::Options &options, const QVariantMap &changes = {},
              bool complete = true)
{
    log.write(treeserverInit(QStringLiteral("/home/user/app")));
    for (int r = 0; r < options.ranks; ++r)
        log.write(initSucceeded(r));
    log.write(playCommand(options.ranks, changes));
    // The course holds each rank's own sample blocks. They are left out because the merged ones
    // are written below; with both in the log the blocks would be counted twice. Histogram blocks
    // are left out as well, and secondPassRouting() adds them itself.
    for (const Course::Answer &answer : Course::run(options)) {
        if (!answer.kind.startsWith(QLatin1String("lum_sample_block_response"))
            && !answer.kind.startsWith(QLatin1String("lum_histogram_block_response")))
            log.write(answer.text);
    }
    for (const QString &block : mergedSampleBlocks(options))
        log.write(block);
    // Closes the samples with the range the blocks covered, 0 to 6 for the small run, in the name
    // of every rank.
    SendSamplesResponse samples(0, options.blocks * options.blockSize);
    samples.setNodeIds(allRanks(options.ranks));
    log.write(samples);
    // Without the metric errors answer the samples pass has not ended and the replay gives no
    // profile. hugeLine() uses this to place that answer itself, behind the line under test.
    if (!complete)
        return;
    SendMetricErrorsResponse errors;
    errors.setNodeIds(allRanks(options.ranks));
    log.write(errors);
}

// What a pass hands to the driver, by name.
class RecordingSystem : public ProfilerSystem
{
public:
    // The base class is constructed before the members of this class, so the definitions passed to
    // it cannot be an ordinary member. As a static member they exist before any test runs.
    RecordingSystem()
        : ProfilerSystem(QStringLiteral("app"), QDateTime(), 2, 1, ProfilerSystem::MpiJob,
                         ProfilerData::SharedSampler, ProfilerData::SharedWrapper, mDefinitions,
                         0, 0, false, false, false, QString(), CompactSet<int>(), false,
                         QStringLiteral("host"), MpiCommMatrixType())
    {
    }
    // Keeps the name and does not call the base class, so an answer is noted in order of arrival
    // but has no effect on the system. The answer is neither kept nor deleted here.
    void responseReceived(Response *response) override
    {
        names.append(response->getResponseName());
    }
    QStringList names;

private:
    static MetricDefinitions mDefinitions;
};
MetricDefinitions RecordingSystem::mDefinitions;

// The outputs of the first pass. The count starts at -1, a value no log can give, so that a pass
// which does not write it is noticed.
struct FirstPass
{
    bool opened = false;
    int sessions = -1;
    ProfilerPlayResponse play;
    InitSucceededResponse init;
    QString targets;
    QString playCommand;
};

// Fills the caller's struct in place. The three null pointers are the outputs that belong to the
// second pass: the histogram flag, the system and the debug files.
void firstPass(const QString &path, FirstPass *pass)
{
    pass->opened = ProfilerSystemLogLoader::parseLogFile(
            path, ProfilerSystemLogLoader::FirstPass, &pass->sessions, &pass->play, &pass->init,
            &pass->targets, &pass->playCommand, nullptr, nullptr, nullptr);
}

// The outputs of the second pass, with the names of the answers in the order in which the system
// received them.
struct SecondPass
{
    bool opened = false;
    bool sawHistogramBlock = false;
    QSet<QString> debugFiles;
    QStringList names;
};

// Here the outputs of the first pass are the null ones. The system lives only for the call, so its
// names are copied out before it goes.
SecondPass secondPass(const QString &path)
{
    SecondPass pass;
    RecordingSystem system;
    pass.opened = ProfilerSystemLogLoader::parseLogFile(
            path, ProfilerSystemLogLoader::SecondPass, nullptr, nullptr, nullptr, nullptr,
            nullptr, &pass.sawHistogramBlock, &system, &pass.debugFiles);
    pass.names = system.names;
    return pass;
}

// Holds what createFromFile() returns and writes. A null profile with an empty error is a possible
// outcome too, for a log that ends before the samples are complete.
struct Replay
{
    std::unique_ptr<ProfilerData> data;
    int sessions = -1;
    QString error;
};

// Runs the complete load as a caller would. The loader returns a plain pointer, which the result
// takes over.
Replay replay(const QString &path)
{
    Replay result;
    result.data.reset(ProfilerSystemLogLoader::createFromFile(path, &result.sessions,
                                                              &result.error));
    return result;
}

// Puts the type flags into one string, so that a test row can give a single expected value and a
// failure shows both types. Precompiled is asked before static, so a profile with both flags set
// reads as precompiled.
QString typesOf(const ProfilerData &data)
{
    const QString wrapper = data.precompiledWrapperUsed() ? QStringLiteral("precompiled")
            : data.isMpiWrapperStaticallyLinked()         ? QStringLiteral("static")
                                                          : QStringLiteral("shared");
    return QStringLiteral("%1 sampler, %2 wrapper")
            .arg(data.isSamplerStaticallyLinked() ? QStringLiteral("static")
                                                  : QStringLiteral("shared"),
                 wrapper);
}

// The profile's document without what the replay does not take from the
// log: the times of the run, where it was launched from and the ranks
// chosen; and the program's path, which comes from the tree server's
// start-up, not in the sampler double's log.
QString comparable(const ProfilerData &data)
{
    QString text = QString::fromUtf8(data.toXml(ProfilerData::WriteGatheredRun));
    // The leading space ties each name to the start of an attribute: the timestamp alternative
    // does not match inside finished_timestamp, which is why that one is listed too. The value
    // runs to the next quote, so a whole attribute goes and its neighbours stay.
    static const QRegularExpression volatiles(QStringLiteral(
            " (timestamp|finished_timestamp|launchHost|target|profiledRanks)=\"[^\"]*\""));
    text.replace(volatiles, QString());
    return text;
}

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a slot ending in _data first
// to get the rows for its test. The class has no members: each test makes its own log in its own
// folder, so tests can be run alone or moved.
class TestProfilerSystemLogLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void replaysRecordedRun();
    void replayEqualsLiveRun();
    void sessions_data();
    void sessions();
    void onlyFirstSessionReplayed();
    void selfClosingResponse();
    void responseOnOneLine();
    void nestedResponses();
    void treeserverTargets_data();
    void treeserverTargets();
    void playCommandTypes_data();
    void playCommandTypes();
    void playCommandSettings();
    void noPlayCommand_data();
    void noPlayCommand();
    void endsBeforeSamplesComplete_data();
    void endsBeforeSamplesComplete();
    void secondPassRouting();
    void histogramRequestRead_data();
    void histogramRequestRead();
    void unreadableAnswersSkipped();
    void getFilesLines_data();
    void getFilesLines();
    void getFilesFromLog();
    void hostileLogs_data();
    void hostileLogs();
    void hugeLine_data();
    void hugeLine();
    void manySessions();
};

// Runs once before the tests. The variables, such as KIV_OVERWRITE_LOG, are removed so that the
// developer's environment has no say in how the log is opened: tests with several sessions need
// each open() to append.
void TestProfilerSystemLogLoader::initTestCase()
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv((QByteArray(prefix) + "OVERWRITE_LOG").constData());
    registerAnswers();
}

void TestProfilerSystemLogLoader::replaysRecordedRun()
{
    TrafficLog log;
    log.open();
    const Course::Options options = smallRun();
    writeRun(log, options);
    log.close();

    // The plain case: a complete single session. The sample count is 2 blocks of 3, the target
    // comes from the tree server's command, and the host name is the fixed one that a replayed
    // profile carries. The node count follows the ranks, 2, although the options place both on one
    // host.
    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.error, QString());
    QCOMPARE(result.sessions, 1);
    QCOMPARE(result.data->numSamples(), options.blocks * options.blockSize);
    QCOMPARE(result.data->target(), QStringLiteral("/home/user/app"));
    QCOMPARE(result.data->numTargetProcs(), options.ranks);
    QCOMPARE(result.data->numNodes(), options.ranks);
    QCOMPARE(result.data->getHostname(), QStringLiteral("log2lum"));
    QCOMPARE(typesOf(*result.data), QStringLiteral("shared sampler, shared wrapper"));
}

// A run of a real session against the sampler double, recorded by the
// traffic logger as it goes, replays into the profile the run built.
void TestProfilerSystemLogLoader::replayEqualsLiveRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.log"));
    // Declared outside the block below, so that the live profile outlives the system and session
    // that produced it and can be compared with the replay.
    std::unique_ptr<ProfilerData> live;
    {
        const int ranks = 4;
        SessionFixture fixture(ranks);
        ScriptedSampler sampler(fixture.backend);
        Course::Options course;
        course.ranks = ranks;
        course.hosts = 2;
        // The double has to have its course and its traffic log set before the session starts,
        // since the log must hold the run from its first command.
        sampler.setCourse(course);
        sampler.setSamplesRecorded(5);
        sampler.setSpeTables(1, 10);
        sampler.setTrafficLog(path);
        MetricDefinitions definitions;
        ProfilerSystem system(QStringLiteral("/work/a.out"), QDateTime(), ranks, 2,
                              ProfilerSystem::MpiJob, ProfilerData::SharedSampler,
                              ProfilerData::SharedWrapper, definitions, 0, 0, false, false, false,
                              QString(), allRanks(ranks), false, QStringLiteral("login1"),
                              MpiCommMatrixType::fromString(QStringLiteral("bytes")));
        VSystem2 *session = fixture.session.get();
        // The system does not talk to the session itself: its commands leave by a signal and are
        // passed on here. With the session as context, the connection ends when the session is
        // destroyed.
        connect(&system, &ProfilerSystem::sendCommand, session,
                [session](Command &command) { session->sendCommand(command); });
        // The receiver owns the exception, so it is deleted even though the test has no use for
        // it.
        connect(&system, &ProfilerSystem::reportException, session,
                [](Exception *error) { delete error; });
        // The profile is handed over with the signal; the pointer takes it, which is also what the
        // wait for live below looks for.
        connect(&system, &ProfilerSystem::dataReady, session,
                [&live](ProfilerData *ready) { live.reset(ready); });
        system.joinSession(session);
        QSignalSpy complete(&system, &ProfilerSystem::profilingComplete);
        // Queued, so the start happens inside the event loop that QTRY_COMPARE runs, with the spy
        // and all connections in place by then.
        QMetaObject::invokeMethod(&system, &ProfilerSystem::start, Qt::QueuedConnection);
        QTRY_COMPARE(complete.size(), 1);
        // Samples are asked for only after the run is reported complete. The profile then arrives
        // by dataReady, while QTRY_VERIFY keeps the events going.
        system.gatherSamples();
        QTRY_VERIFY(live);
        // Ends the log's session before the file is read back.
        sampler.closeTrafficLog();
    }
    // Keeps the comparison below from passing on two profiles that are both empty.
    QVERIFY(live->numSamples() > 0);

    const Replay result = replay(path);
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.sessions, 1);
    QCOMPARE(result.data->numSamples(), live->numSamples());
    QCOMPARE(comparable(*result.data), comparable(*live));
    // Gives tasks still in the global thread pool up to 10 seconds to end before the profiles are
    // destroyed on return.
    QThreadPool::globalInstance()->waitForDone(10000);
}

void TestProfilerSystemLogLoader::sessions_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    // Reading goes on to the end of the log, so that the count is the
    // whole log's.
    QTest::newRow("three") << 3;
    QTest::newRow("five") << 5;
}

void TestProfilerSystemLogLoader::sessions()
{
    QFETCH(int, sessions);
    TrafficLog log;
    if (sessions == 0) {
        // A log cut before its first line was written whole.
        log.setBytes(playCommand(2).toString().toUtf8());
    }
    for (int s = 0; s < sessions; ++s) {
        // Each round opens and closes the log, which is what adds a session to the same file. The
        // sample number marks the session, 100 for the first and 101 for the second, so the check
        // for 100 below shows that the play command was taken from the first.
        log.open();
        log.write(playCommand(2, {{QStringLiteral("numSamples"), 100 + s}}));
        log.close();
    }
    FirstPass pass;
    firstPass(log.path(), &pass);
    QVERIFY(pass.opened);
    QCOMPARE(pass.sessions, sessions);
    // Before the first session nothing is read.
    QCOMPARE(pass.playCommand.contains(QLatin1String("<command")), sessions > 0);
    if (sessions > 0)
        QVERIFY2(pass.playCommand.contains(QLatin1String(">100</parameter>")),
                 qPrintable(pass.playCommand));

    // The full load has to report the same count as the first pass by itself. Whether it gives a
    // profile is not asked, as these logs hold no answers.
    const Replay result = replay(log.path());
    QCOMPARE(result.sessions, sessions);
}

void TestProfilerSystemLogLoader::onlyFirstSessionReplayed()
{
    TrafficLog log;
    Course::Options first = smallRun();
    log.open();
    // The two sessions differ in every value checked below: the first has a static sampler, 2
    // ranks and 6 samples, the second a shared sampler, 3 ranks and 9 samples. Anything taken from
    // the second session shows as a wrong number.
    writeRun(log, first, {{QStringLiteral("samplerType"), QStringLiteral("StaticSampler")}});
    log.close();
    Course::Options second = smallRun();
    second.ranks = 3;
    second.blocks = 3;
    log.open();
    writeRun(log, second);
    log.close();

    FirstPass pass;
    firstPass(log.path(), &pass);
    QCOMPARE(pass.sessions, 2);
    QVERIFY(pass.playCommand.contains(QLatin1String("StaticSampler")));
    // 2 and not 5: the start-up answers of the second session's 3 ranks are not merged in.
    QCOMPARE(pass.init.getCount(), first.ranks);
    QCOMPARE(pass.play.metric(QString::fromLatin1(METRIC_NUM_SAMPLES)).max().to_int(),
             first.blocks * first.blockSize);

    // The second pass has to stop at the same place as the first: 2 sample blocks, where both
    // sessions together hold 5.
    const SecondPass data = secondPass(log.path());
    QCOMPARE(data.names.count(QStringLiteral("lum_sample_block_response")), first.blocks);

    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.sessions, 2);
    QCOMPARE(result.data->numSamples(), first.blocks * first.blockSize);
    QCOMPARE(result.data->numTargetProcs(), first.ranks);
    QCOMPARE(typesOf(*result.data), QStringLiteral("static sampler, shared wrapper"));
}

void TestProfilerSystemLogLoader::selfClosingResponse()
{
    SendSpeTablesResponse closing;
    closing.setNodeIds(allRanks(2));
    const QString text = closing.toString().trimmed();
    // Checks the premise of the test: this answer is a single line that closes itself, with no end
    // line to wait for. A reader that looked for one would swallow the answer that follows.
    QVERIFY2(!text.contains(QLatin1Char('\n')) && text.endsWith(QLatin1String("/>")),
             qPrintable(text));

    TrafficLog log;
    log.open();
    log.write(closing);
    SendMetricErrorsResponse errors;
    errors.setNodeIds(allRanks(2));
    log.write(errors);
    // Written a second time so that the self-closing form is covered both before another answer
    // and as the last one of the session.
    log.write(closing);
    log.close();

    const SecondPass pass = secondPass(log.path());
    QCOMPARE(pass.names,
             QStringList({QStringLiteral("lum_send_spe_tables_response"),
                          QStringLiteral("lum_metric_errors_response"),
                          QStringLiteral("lum_send_spe_tables_response")}));
}

// A back end may send an answer on one line; the line is then the whole
// answer, and the lines after it are read as the next.
void TestProfilerSystemLogLoader::responseOnOneLine()
{
    SendSamplesResponse samples(0, 6);
    samples.setNodeIds(allRanks(2));
    QString oneLine = samples.toString();
    // Removes each line break with the indent after it. The check that follows makes sure that the
    // answer still has a separate end tag, which makes this a different case from the self-closing
    // one.
    oneLine.replace(QRegularExpression(QStringLiteral("\n\\s*")), QString());
    QVERIFY(oneLine.endsWith(QLatin1String("</response>")));

    TrafficLog log;
    log.open();
    log.write(oneLine);
    SendMetricErrorsResponse errors;
    errors.setNodeIds(allRanks(2));
    log.write(errors);
    log.close();

    const SecondPass pass = secondPass(log.path());
    QCOMPARE(pass.names,
             QStringList({QStringLiteral("lum_send_samples_response"),
                          QStringLiteral("lum_metric_errors_response")}));
}

// "init succeeded" carries the errors of its start-up as "exception"
// answers inside it, each with its own end line.
void TestProfilerSystemLogLoader::nestedResponses()
{
    InitSucceededResponse withErrors = initSucceeded(0);
    std::unique_ptr<QDomDocument> document(withErrors.toDoc());
    const Exception error(1234, QStringLiteral("a library was not found"));
    std::unique_ptr<QDomDocument> nested(error.toDoc());
    // A DOM node belongs to its document, so the exception's element is imported as a deep copy
    // before it can be appended to the other document.
    document->documentElement().appendChild(
            document->importNode(nested->documentElement(), true));
    // Names the rank as text, because the changed document is read back into an answer below and
    // that answer needs to know where it came from.
    document->documentElement().setAttribute(QStringLiteral("nodes"), QStringLiteral("0"));
    std::unique_ptr<Response> rank0 = read(document->toString(1));
    QVERIFY(rank0 && !rank0->isNull());
    const QString text = rank0->toString();
    // Checks that the text really has an inner and an outer end line. Stopping at the first would
    // cut the answer short and leave the rest as stray lines.
    QVERIFY2(text.count(QLatin1String("</response>")) == 2, qPrintable(text));

    TrafficLog log;
    log.open();
    log.write(text);
    log.write(initSucceeded(1));
    log.close();

    FirstPass pass;
    firstPass(log.path(), &pass);
    // Both ranks are counted, so reading went on properly after the nested answer, and the one
    // exception survived the merge.
    QCOMPARE(pass.init.getCount(), 2);
    QCOMPARE(pass.init.exceptions().size(), 1);
}

void TestProfilerSystemLogLoader::treeserverTargets_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one") << QStringList {"/a"} << "/a";
    // Targets are joined in the order of the log. The rows below show that a repeated target is
    // listed once and that an empty one leaves neither a gap nor a separator.
    QTest::newRow("two") << QStringList {"/a", "/b"} << "/a ; /b";
    QTest::newRow("same twice") << QStringList {"/a", "/a"} << "/a";
    QTest::newRow("empty target") << QStringList {"", "/b"} << "/b";
}

void TestProfilerSystemLogLoader::treeserverTargets()
{
    QFETCH(QStringList, targets);
    QFETCH(QString, expected);
    TrafficLog log;
    log.open();
    for (const QString &target : targets)
        log.write(treeserverInit(target));
    // Another command to the tree server, and an init to another target.
    Command hold(QStringLiteral("hold connections"), QStringLiteral("treeserver"));
    hold.addParameter(QStringLiteral("target"), QStringLiteral("/c"));
    log.write(hold);
    Command plugin(QStringLiteral("init plugin"), QStringLiteral("profiler"));
    plugin.addParameter(QStringLiteral("target"), QStringLiteral("/d"));
    log.write(plugin);
    log.close();

    FirstPass pass;
    firstPass(log.path(), &pass);
    // Neither /c nor /d may turn up. The first command goes to the tree server but is no init; the
    // second has a name that merely begins with init and goes to the profiler.
    QCOMPARE(pass.targets, expected);
}

void TestProfilerSystemLogLoader::playCommandTypes_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("error");

    // An invalid QVariant, which playCommand() takes as the order to remove the parameter.
    const QVariant absent;
    const QVariantMap withoutTypes {{"samplerType", absent}, {"wrapperType", absent}};
    // Starts from a play command with neither type and adds what the row gives, so the row sees
    // the old parameter names without the defaults deciding the result.
    auto with = [&](const QVariantMap &more) {
        QVariantMap map = withoutTypes;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };

    QTest::newRow("shared")
            << QVariantMap() << "shared sampler, shared wrapper" << QString();
    QTest::newRow("static and precompiled")
            << QVariantMap {{"samplerType", "StaticSampler"}, {"wrapperType", "PrecompiledWrapper"}}
            << "static sampler, precompiled wrapper" << QString();
    QTest::newRow("static wrapper")
            << QVariantMap {{"wrapperType", "StaticWrapper"}} << "shared sampler, static wrapper"
            << QString();
    // Older names state the type as a pair of yes and no values. Both members of a pair are
    // needed, as the rows with one name alone expect an error.
    QTest::newRow("old names")
            << with({{"staticSampler", "yes"}, {"dynamicSampler", "no"},
                     {"staticWrapper", "no"}, {"dynamicWrapper", "yes"}})
            << "static sampler, shared wrapper" << QString();
    // When both sampler names say yes, the dynamic one decides, so the sampler is shared. The
    // wrapper pair is not in conflict here and gives static.
    QTest::newRow("old names, both yes")
            << with({{"staticSampler", "yes"}, {"dynamicSampler", "yes"},
                     {"staticWrapper", "yes"}, {"dynamicWrapper", "no"}})
            << "shared sampler, static wrapper" << QString();
    QTest::newRow("new sampler name wins over old")
            << QVariantMap {{"samplerType", "SharedSampler"}, {"staticSampler", "yes"},
                            {"dynamicSampler", "no"}}
            << "shared sampler, shared wrapper" << QString();
    QTest::newRow("no sampler type") << with({{"wrapperType", "SharedWrapper"}}) << QString()
                                     << samplerTypeText;
    QTest::newRow("old sampler name alone")
            << with({{"staticSampler", "yes"}, {"wrapperType", "SharedWrapper"}}) << QString()
            << samplerTypeText;
    // The value is compared with its case: staticsampler is not StaticSampler. An unknown value
    // gives the same error as a missing one.
    QTest::newRow("unknown sampler type")
            << QVariantMap {{"samplerType", "staticsampler"}} << QString() << samplerTypeText;
    QTest::newRow("no wrapper type")
            << with({{"samplerType", "StaticSampler"}}) << QString() << wrapperTypeText;
    QTest::newRow("old wrapper name alone")
            << with({{"samplerType", "StaticSampler"}, {"dynamicWrapper", "yes"}}) << QString()
            << wrapperTypeText;
    QTest::newRow("neither: the sampler first") << withoutTypes << QString() << samplerTypeText;
}

void TestProfilerSystemLogLoader::playCommandTypes()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QString, types);
    QFETCH(QString, error);

    TrafficLog log;
    log.open();
    writeRun(log, smallRun(), changes);
    log.close();

    const Replay result = replay(log.path());
    QCOMPARE(result.error, error);
    // A profile and an error exclude each other here: each row has one or the other, since the log
    // itself is complete.
    QCOMPARE(bool(result.data), error.isEmpty());
    if (result.data)
        QCOMPARE(typesOf(*result.data), types);
}

void TestProfilerSystemLogLoader::playCommandSettings()
{
    TrafficLog log;
    log.open();
    // The values differ from the defaults, so a setting that is not read shows up. The stop offset
    // is text that is no number, and the log still has to replay.
    writeRun(log, smallRun(),
             {{QStringLiteral("staticLinked"), QStringLiteral("yes")},
              {QStringLiteral("startOffset"), 7u},
              {QStringLiteral("stopOffset"), QStringLiteral("soon")},
              {QStringLiteral("enableCudaPcSampling"), QStringLiteral("yes")},
              {QStringLiteral("enableCudaMemcpyAnalysis"), QStringLiteral("yes")}});
    log.close();

    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.data->samplerStartOffset(), 7u);
    QVERIFY(result.data->cudaPcSamplingEnabled());
    QVERIFY(result.data->cudaMemcpyAnalysisEnabled());
    QVERIFY(!result.data->targetLastModified().isValid());
}

void TestProfilerSystemLogLoader::noPlayCommand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sessions");
    QTest::newRow("no play command") << "no play" << 1;
    // The name lum_playing begins with lum_play, so this row fails if the command is matched by
    // its beginning. The session counts all the same, as it was opened and closed by the logger.
    QTest::newRow("play command of another target name") << "other name" << 1;
    QTest::newRow("missing file") << "missing" << 0;
    QTest::newRow("folder") << "folder" << 0;
    QTest::newRow("empty file") << "empty" << 0;
    QTest::newRow("binary") << "binary" << 0;
}

void TestProfilerSystemLogLoader::noPlayCommand()
{
    QFETCH(QString, kind);
    QFETCH(int, sessions);
    TrafficLog log;
    QString path = log.path();
    if (kind == QLatin1String("no play")) {
        log.open();
        log.write(treeserverInit(QStringLiteral("/a")));
        log.write(initSucceeded(0));
        log.close();
    } else if (kind == QLatin1String("other name")) {
        log.open();
        Command other(QStringLiteral("lum_playing"), QStringLiteral("profiler"));
        log.write(other);
        log.close();
    } else if (kind == QLatin1String("missing")) {
        path += QStringLiteral(".missing");
        // A message has to be announced before the call that prints it, and Qt Test fails the test
        // if it does not come. Here the text is also checked for the function and the path.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("parseLogFile.*: Unable to open "
                                                               "log file: .*missing$")));
    } else if (kind == QLatin1String("folder")) {
        path = QFileInfo(path).absolutePath();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Unable to open log file: ")));
    } else if (kind == QLatin1String("empty")) {
        log.setBytes(QByteArray());
    } else {
        // The array is filled completely by the loop below. The fixed seed gives the same bytes on
        // each run, so a failure can be repeated.
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char &c : bytes)
            c = char(random.bounded(256));
        log.setBytes(bytes);
    }

    QString error;
    int count = -1;
    std::unique_ptr<ProfilerData> data(
            ProfilerSystemLogLoader::createFromFile(path, &count, &error));
    QVERIFY(!data);
    QCOMPARE(error, corruptText);
    QCOMPARE(count, sessions);
    // Without the caller's outputs too.
    if (kind == QLatin1String("missing") || kind == QLatin1String("folder"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Unable to open log file: ")));
    // The same load with null for both outputs, which the loader has to accept. For a path that
    // cannot be opened the warning comes again, and one announcement covers one message, hence the
    // second one above.
    QVERIFY(!ProfilerSystemLogLoader::createFromFile(path, nullptr, nullptr));
}

void TestProfilerSystemLogLoader::endsBeforeSamplesComplete_data()
{
    // The number tells in which sample block the log is cut, counted from the start of the file;
    // -1 means no cut but a run written without its last answer.
    QTest::addColumn<int>("cut");
    QTest::newRow("without the metric errors") << -1;
    QTest::newRow("cut in the last sample block") << 2;
    QTest::newRow("cut in the first sample block") << 1;
}

void TestProfilerSystemLogLoader::endsBeforeSamplesComplete()
{
    QFETCH(int, cut);
    TrafficLog log;
    log.open();
    // With a cut the run is written complete, so that the cut alone is what makes it end early.
    writeRun(log, smallRun(), {}, cut >= 0);
    log.close();
    if (cut >= 0) {
        // The log ends in the middle of the block.
        const QByteArray bytes = log.bytes();
        int at = -1;
        // Finds the block by its number: each round searches from just behind the last hit, so 2
        // gives the second block. Starting at -1 makes the first search begin at 0.
        for (int i = 0; i < cut; ++i)
            at = bytes.indexOf("name=\"lum_sample_block_response\"", at + 1);
        QVERIFY(at > 0);
        log.setBytes(bytes.left(at + 2000));
    }

    // A log that ends early gives no profile and no error text either: the caller's string has to
    // keep its value, while the session count is still written.
    QString error = QStringLiteral("unchanged");
    int sessions = -1;
    std::unique_ptr<ProfilerData> data(
            ProfilerSystemLogLoader::createFromFile(log.path(), &sessions, &error));
    QVERIFY(!data);
    QCOMPARE(error, QStringLiteral("unchanged"));
    QCOMPARE(sessions, 1);
}

void TestProfilerSystemLogLoader::histogramRequestRead_data()
{
    QTest::addColumn<QString>("collect");
    QTest::addColumn<bool>("expected");
    QTest::newRow("asked") << QStringLiteral("true") << true;
    QTest::newRow("not asked") << QStringLiteral("false") << false;
    // The null string stands for no request at all and is told apart from the other rows by
    // isNull() below.
    QTest::newRow("no request") << QString() << false;
}

void TestProfilerSystemLogLoader::histogramRequestRead()
{
    QFETCH(QString, collect);
    QFETCH(bool, expected);
    TrafficLog log;
    log.open();
    log.write(playCommand(2));
    if (!collect.isNull()) {
        Command samples(QStringLiteral("lum_send_samples"), QStringLiteral("profiler"), nullptr);
        samples.setTargetNodes(allRanks(2));
        samples.addParameter(QStringLiteral("blockSize"), 1);
        samples.addParameter(QStringLiteral("collectHistograms"), collect == QLatin1String("true"));
        log.write(samples);
    }
    log.close();
    // Left as it is when the log says nothing.
    bool collectHistograms = false;
    FirstPass pass;
    // Called directly, because firstPass() does not pass the last, optional output for the
    // histogram request.
    QVERIFY(ProfilerSystemLogLoader::parseLogFile(
            log.path(), ProfilerSystemLogLoader::FirstPass, &pass.sessions, &pass.play,
            &pass.init, &pass.targets, &pass.playCommand, nullptr, nullptr, nullptr,
            &collectHistograms));
    QCOMPARE(collectHistograms, expected);
}

void TestProfilerSystemLogLoader::secondPassRouting()
{
    // A lambda called on the spot lets the changed options stay const.
    const Course::Options options = [] {
        Course::Options o = smallRun();
        o.histograms = true;
        return o;
    }();
    TrafficLog log;
    log.open();
    writeRun(log, options);
    // writeRun() has left the histogram blocks out, so they are added here, after the answers that
    // close the samples. They are the ranks' own blocks, unmerged.
    for (const Course::Answer &answer : Course::run(options)) {
        if (answer.kind.startsWith(QLatin1String("lum_histogram_block_response")))
            log.write(answer.text);
    }
    SendHistogramsResponse histograms;
    histograms.setNodeIds(allRanks(2));
    log.write(histograms);
    // An answer whose start line names another after its start tag: only
    // its own name counts.
    ProfilerProgressResponse progress(ProfilerProgressResponse::Status::Finished, 100, 1);
    progress.setNodeId(0);
    QString named = progress.toString().trimmed();
    const QString mention = QStringLiteral("<!-- name=\"lum_sample_block_response\" -->");
    // A self-closing answer has no inside for the remark, so it is opened first: the closing slash
    // goes, then the remark and an end line follow. Otherwise the remark is put right behind the
    // start tag.
    if (named.endsWith(QLatin1String("/>")))
        named = named.left(named.size() - 2) + QLatin1Char('>') + mention
                + QStringLiteral("\n</response>");
    else
        named.insert(named.indexOf(QLatin1Char('>')) + 1, mention);
    // The altered answer must still be readable; else it would be missing from the names for the
    // wrong reason.
    QVERIFY(read(named) && !read(named)->isNull());
    log.write(named);
    log.close();

    const SecondPass pass = secondPass(log.path());
    // For 2 ranks and 2 blocks this makes 11 names: 2 sampler starts, 2 merged sample blocks, 2
    // closing answers, 4 histogram blocks and their closing answer. The start-up, progress and
    // play answers are in the log too but must not reach the system.
    QStringList expected;
    for (int r = 0; r < options.ranks; ++r)
        expected << QStringLiteral("lum_sampler_init");
    for (int b = 0; b < options.blocks; ++b)
        expected << QStringLiteral("lum_sample_block_response");
    expected << QStringLiteral("lum_send_samples_response")
             << QStringLiteral("lum_metric_errors_response");
    for (int i = 0; i < options.blocks * options.ranks; ++i)
        expected << QStringLiteral("lum_histogram_block_response");
    expected << QStringLiteral("lum_send_histograms_response");
    QCOMPARE(pass.names, expected);
    QVERIFY(pass.sawHistogramBlock);

    // A log without histogram blocks has to leave the flag false, so the check above cannot pass
    // by a flag that is set for any log.
    TrafficLog without;
    without.open();
    writeRun(without, smallRun());
    without.close();
    QVERIFY(!secondPass(without.path()).sawHistogramBlock);
}

void TestProfilerSystemLogLoader::unreadableAnswersSkipped()
{
    TrafficLog log;
    log.open();
    // The inner element is not closed, so this is no valid XML although its start and end lines
    // are found. The name alone must not be enough to pass it on.
    log.write(QStringLiteral("<response name=\"lum_send_samples_response\" rns=\"lum\" "
                             "nodes=\"0\">\n<broken>\n</response>"));
    // Known by name but not readable by its class.
    log.write(QStringLiteral("<response name=\"lum_sample_block_response\" rns=\"lum\" "
                             "nodes=\"0\">\n<sample>\n</response>"));
    // A good answer behind the two bad ones shows that reading goes on after a failure.
    SendMetricErrorsResponse errors;
    errors.setNodeIds(allRanks(2));
    log.write(errors);
    log.close();

    // The message quotes the answer as it stands in the log, so it has the fd and time attributes
    // that the logger added to the text written above. Time varies and is matched by a pattern.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^ ={69}\nWarning: failed to parse response:\n"
                                             "<response fd=\"5\" time=\"[0-9.]+\" name=\"lum_send_"
                                             "samples_response\"[^\n]*\n<broken>\n</response>\n"
                                             "={69}$")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
                                             QStringLiteral("failed to parse response:\n.*"
                                                            "lum_sample_block_response")));
    const SecondPass pass = secondPass(log.path());
    QCOMPARE(pass.names, QStringList {QStringLiteral("lum_metric_errors_response")});
}

void TestProfilerSystemLogLoader::getFilesLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("source files")
            << QStringList {"<response name=\"files\" command=\"get files\">",
                            " <parameter name=\"files\" type=\"QVariantMap\">",
                            "  <source_file>/src/a.c</source_file>",
                            "  <source_file>/src/b&amp;c.c</source_file>", " </parameter>",
                            "</response>"}
            << QStringList {"/src/a.c", "/src/b&c.c"};
    // The parameter's type selects the element to read: with QStringList the item elements count,
    // and the source_file line among them is passed over.
    QTest::newRow("items")
            << QStringList {"<response name=\"files\" command=\"get files\">",
                            " <parameter name=\"files\" type=\"QStringList\">",
                            "  <item>/src/a.c</item>", "  <source_file>/src/x.c</source_file>",
                            " </parameter>", "</response>"}
            << QStringList {"/src/a.c"};
    // The type is not enough when there are just two lines: source_file is read although the
    // second line says QStringList, so /src/a.c is left out.
    QTest::newRow("two lines: source files whatever the second holds")
            << QStringList {"<response name=\"files\"><item>/src/a.c</item>",
                            "<parameter type=\"QStringList\"><source_file>/src/b.c</source_file>"}
            << QStringList {"/src/b.c"};
    QTest::newRow("nothing") << QStringList {"<response name=\"files\"/>"} << QStringList();
}

void TestProfilerSystemLogLoader::getFilesLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);
    // Compared as a set, since neither the order nor a repeated file matters.
    const QSet<QString> expected(files.cbegin(), files.cend());
    QCOMPARE(ProfilerSystemLogLoader::parseGetFilesResponse(lines), expected);
}

void TestProfilerSystemLogLoader::getFilesFromLog()
{
    FilesResponse files({{QStringLiteral("/home/user/app"),
                          {QStringLiteral("/src/main.c"), QStringLiteral("/src/a<b>.c")}},
                         {QStringLiteral("/lib/libx.so"), {QStringLiteral("/src/x.c")}}});
    // Built by hand, the answer needs the name of the command it replies to, as a recorded one
    // would have.
    files.setCommandName(QStringLiteral("get files"));
    files.setNodeIds(allRanks(2));

    TrafficLog log;
    log.open();
    writeRun(log, smallRun());
    log.write(files);
    log.close();

    const SecondPass pass = secondPass(log.path());
    const QSet<QString> expected {QStringLiteral("/src/main.c"), QStringLiteral("/src/a<b>.c"),
                                  QStringLiteral("/src/x.c")};
    // The files of both binaries end up in one set of 3, without the binary they belong to. The
    // name with angle brackets shows that escaping in the log is undone.
    QCOMPARE(pass.debugFiles, expected);
    // The answer is used by the loader itself and is not passed on to the system.
    QVERIFY(!pass.names.contains(QStringLiteral("files")));

    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.data->debugFileSet(), expected);
}

void TestProfilerSystemLogLoader::hostileLogs_data()
{
    // The kind selects the damage in the switch of the test, with 4 handled by its default case.
    // The fraction matters for kinds 0 and 1 only, as the place where the damage begins.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("fraction");
    for (const double fraction : {0.1, 0.35, 0.5, 0.77, 0.9, 0.999})
        QTest::addRow("cut at %.3f", fraction) << 0 << fraction;
    QTest::newRow("binary tail") << 1 << 0.6;
    QTest::newRow("lines shuffled") << 2 << 0.0;
    QTest::newRow("no line breaks") << 3 << 0.0;
    QTest::newRow("line breaks only") << 4 << 0.0;
}

// Whatever the log holds, a profile, null with the error text or null
// without one; never a crash.
void TestProfilerSystemLogLoader::hostileLogs()
{
    QFETCH(int, kind);
    QFETCH(double, fraction);
    TrafficLog log;
    log.open();
    writeRun(log, smallRun());
    log.close();
    QByteArray bytes = log.bytes();
    // Fixed seeds here and in the shuffle keep the damage the same on each run.
    QRandomGenerator random(3);
    switch (kind) {
    case 0:
        bytes.truncate(int(bytes.size() * fraction));
        break;
    case 1:
        for (int i = int(bytes.size() * fraction); i < bytes.size(); ++i)
            bytes[i] = char(random.bounded(256));
        break;
    case 2: {
        // Splitting removes the line breaks, so each line gets one back when the log is put
        // together again. Answers are thus torn apart while every line stays whole.
        QList<QByteArray> lines = bytes.split('\n');
        std::shuffle(lines.begin(), lines.end(), std::mt19937(5));
        bytes.clear();
        for (const QByteArray &line : qAsConst(lines))
            bytes += line + '\n';
        break;
    }
    case 3:
        bytes.replace('\n', ' ');
        break;
    default:
        bytes = QByteArray(100000, '\n');
        break;
    }
    log.setBytes(bytes);

    const Replay result = replay(log.path());
    // Checks the form of the result, not which one it is: a profile comes without an error, and an
    // error is one of the three known texts. No profile and no error is accepted too.
    QVERIFY(!result.data || result.error.isEmpty());
    QVERIFY(result.error.isEmpty() || result.error == corruptText
            || result.error == samplerTypeText || result.error == wrapperTypeText);
}

void TestProfilerSystemLogLoader::hugeLine_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("debug record") << QByteArray("<debug time=\"1\" type=\"debug\">")
                                  << QByteArray("</debug>");
    QTest::newRow("unknown answer") << QByteArray("<response name=\"lum_progress_response\" "
                                                  "rns=\"lum\" nodes=\"0\">")
                                    << QByteArray("</response>");
    QTest::newRow("sample block answer")
            << QByteArray("<response name=\"lum_sample_block_response\" rns=\"lum\" "
                          "nodes=\"0\"><x>")
            << QByteArray("</x></response>");
    QTest::newRow("blanks") << QByteArray() << QByteArray("<response name=\"x\"/>");
}

// A line of 100 MB among the recorded run: the run replays all the same.
void TestProfilerSystemLogLoader::hugeLine()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    TrafficLog log;
    log.open();
    // Written without the metric errors answer, which is added below after the huge line. The
    // profile can then be complete only if reading gets past that line.
    writeRun(log, smallRun(), {}, false);
    log.close();
    {
        QByteArray bytes = log.bytes();
        // The last session end in the file. Inserting in front of it keeps the huge line and the
        // answer after it inside the session.
        const int at = bytes.lastIndexOf("</all_communications>");
        QByteArray line = head;
        // An empty head stands for the row of blanks; the other rows fill the inside of an element
        // with letters.
        line += QByteArray(100 * 1000 * 1000, head.isEmpty() ? ' ' : 'x');
        line += tail;
        line += '\n';
        SendMetricErrorsResponse errors;
        errors.setNodeIds(allRanks(2));
        line += errors.toString().toUtf8();
        bytes.insert(at, line);
        log.setBytes(bytes);
    }
    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    // The 6 samples of the small run: the huge sample block answer holds no real samples and must
    // add none.
    QCOMPARE(result.data->numSamples(), 6);
}

void TestProfilerSystemLogLoader::manySessions()
{
    TrafficLog log;
    log.open();
    writeRun(log, smallRun());
    log.close();
    QByteArray bytes = log.bytes();
    // The least that counts as a session: a start, a play command and an end, with no answers. If
    // one of these were replayed instead of the first, there would be no samples.
    const QByteArray session = "<all_communications time=\"x\" base=\"1\">\n"
                               "<command target=\"profiler\" name=\"lum_play\"/>\n"
                               "</all_communications>\n";
    // Reserved once, so that the appends below do not reallocate and copy the growing array.
    bytes.reserve(bytes.size() + session.size() * 100000);
    // Starts at 1 because the recorded run is the first session: 1 and 99999 make the 100000
    // expected below.
    for (int i = 1; i < 100000; ++i)
        bytes += session;
    log.setBytes(bytes);

    const Replay result = replay(log.path());
    QVERIFY2(result.data, qPrintable(result.error));
    QCOMPARE(result.sessions, 100000);
    QCOMPARE(result.data->numSamples(), 6);
}

// Runs without a GUI, so no display is needed, but with an application object, whose event loop
// the live run relies on. The moc include that follows is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestProfilerSystemLogLoader)

#include "tst_profilersystemlogloader.moc"
