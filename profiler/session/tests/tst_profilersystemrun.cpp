// The sampler driver's start, run and hand-over: the play command and its
// settings, the progress and play answers, the continue-job time-out, the
// profile made from the merged play answer, the routing of the "lum"
// answers, the data-ready sequence, the finish of the job and the driver's
// lifetime beside its session.
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "debugger/session/action.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "profiler/session/profilersystem.h"
#include "profiler/session/samplersettings.h"
#include "testing/envsetting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The table of everyAnswerNameIsRouted() has a column of this type, and QTest::addColumn() and
// QFETCH need it known to the meta-type system. The macro must stand at global scope, so it can't
// move into the unnamed namespace below.
Q_DECLARE_METATYPE(std::shared_ptr<Response>)

namespace {

// What the driver sent, copied when it was sent.
struct Sent
{
    QString name;
    QString target;
    QString nodes;
    // False by default, so the empty Sent that lastNamed() returns for a name never sent also says
    // that no response was expected.
    bool responseExpected = false;
    QVariantMap parameters;
};

// The log messages of one type while it lives.
class MessageCapture
{
public:
    // Takes over the process-wide Qt message handler until destruction. One capture may live at a
    // time: sCapture holds a single instance, and the destructor sets it to null, not to an
    // earlier capture.
    explicit MessageCapture(QtMsgType type = QtWarningMsg)
        : mType(type)
    {
        sCapture = this;
        mPrevious = qInstallMessageHandler(&handle);
    }
    ~MessageCapture()
    {
        // Puts the earlier handler back before clearing sCapture, so later messages go where they
        // went before the capture.
        qInstallMessageHandler(mPrevious);
        sCapture = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages;

private:
    // Static because qInstallMessageHandler() takes a plain function pointer; it finds its object
    // through sCapture. Messages of another type are dropped, not passed to mPrevious, so they
    // don't show in the test's output while a capture lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (sCapture && type == sCapture->mType)
            sCapture->messages << text;
    }
    static MessageCapture *sCapture;
    QtMsgType mType;
    QtMessageHandler mPrevious = nullptr;
};
MessageCapture *MessageCapture::sCapture = nullptr;

// The notices the driver gave through the hook, as "warning: <text>" or
// "information: <text>"; the hook goes with it.
class NoticeRecorder
{
public:
    NoticeRecorder()
    {
        // The hook is static to ProfilerSystem and keeps this pointer, so the recorder must stay
        // where it was made and be alive for as long as the hook is set. That is why copying is
        // deleted and the destructor takes the hook away.
        ProfilerSystem::setNoticeHook([this](ProfilerSystem::Notice notice, const QString &text) {
            notices << (notice == ProfilerSystem::Notice::Warning ? QStringLiteral("warning: ")
                                                                  : QStringLiteral("information: "))
                    + text;
        });
    }
    // Leaves no hook at all instead of bringing back an earlier one, so two recorders can't be
    // nested.
    ~NoticeRecorder() { ProfilerSystem::setNoticeHook(nullptr); }
    NoticeRecorder(const NoticeRecorder &) = delete;
    NoticeRecorder &operator=(const NoticeRecorder &) = delete;

    QStringList notices;
};

// Holds the recorder's prefix as well as the driver's text. Without a hook the same text is logged
// without the prefix, as matrixNoticeWithoutAHookIsLogged() expects.
const QString MatrixNotice
    = QStringLiteral("warning: MPI Comm Matrix collection disabled due to large rank count.");
const QString ThreadMultipleText
    = QStringLiteral("Your program makes MPI calls on non-main threads.\nThe activity chart will "
                     "reflect the time spent in MPI calls, however MPI metrics will not include "
                     "MPI activity on non-main threads.");

// One function-local static for the whole program: it outlives every driver built with it, and
// playCommandCarriesTheRunSettings() can compare the sent definitions with the very object the
// driver was given.
MetricDefinitions &definitions()
{
    static MetricDefinitions metrics;
    return metrics;
}

// What a test may vary in the driver's constructor. The remaining arguments are fixed in Driver,
// and their values come back in the expected play parameters.
struct DriverOptions
{
    // The driver's own process count, which is separate from the number of ranks given to
    // SessionFixture. progressReports() counts down from this 4 without any session, while the
    // matrix test varies the session's ranks and leaves this as it is.
    int processes = 4;
    ProfilerSystem::Flags flags;
    ProfilerData::SamplerType samplerType = ProfilerData::SharedSampler;
    ProfilerData::WrapperType wrapperType = ProfilerData::SharedWrapper;
    MpiCommMatrixType matrixType;
    bool captureEnvironment = false;
};

// The driver as the session state machine holds it, with what it sends
// recorded, and the parts a subclass may reach.
class Driver : public ProfilerSystem
{
public:
    // The session is looked up here, once, so a test that wants commands to reach a fixture must
    // make the fixture before the driver. Of the fixed arguments, 5 and 60 are sent as startOffset
    // and stopOffset, "filter" as speFilter and ranks 0-3 as selectedRanks.
    explicit Driver(const DriverOptions &options = DriverOptions())
        : ProfilerSystem(QStringLiteral("/work/a.out"),
                         QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), options.processes, 2,
                         options.flags, options.samplerType, options.wrapperType, definitions(), 5,
                         60, true, false, true, QStringLiteral("filter"), ranks("0-3"),
                         options.captureEnvironment, QStringLiteral("login1"), options.matrixType)
    {
        // As the session state machine does: the session sends what the
        // driver sends, and so knows the play command's action.
        if (VSystem2 *session = VSystem2::getVSystem2())
            connect(this, &ProfilerSystem::sendCommand, session,
                    [session](Command &command) { session->sendCommand(command); });
        // The signal passes the command by reference, so its fields are copied during the emission
        // and nothing keeps a pointer to it. Without a session this is the only connection made
        // here, and the tests can still read what would have been sent.
        connect(this, &ProfilerSystem::sendCommand, this, [this](Command &command) {
            sent.append({command.getName(), command.getTarget(),
                         command.getTargetNodes().toString(), command.isResponseExpected(),
                         command.parameters()});
        });
        // Turns each exception into "trace:message|message", for example "22004:51" for a report
        // with one message, so that tests can compare whole reports as strings.
        connect(this, &ProfilerSystem::reportException, this, [this](Exception *error) {
            reports << error->getTrace() + QLatin1Char(':')
                    + error->getMessages().join(QLatin1Char('|'));
            // The exception arrives as a raw pointer and this receiver frees it, after its text
            // has been copied. A second receiver connected later would be handed a deleted object.
            delete error;
        });
    }

    // Once the sample pass is complete the profile is the receiver's: here
    // the test's.
    ~Driver() override { delete data(); }

    using ProfilerSystem::processCompletePlayResponse;

    QStringList sentNames() const
    {
        QStringList names;
        for (const Sent &command : sent)
            names << command.name;
        return names;
    }
    // Searches from the end, so after a second start it finds the newest command of that name. If
    // there is none it returns an empty Sent, whose parameters yield default values.
    Sent lastNamed(const QString &name) const
    {
        for (int i = sent.size() - 1; i >= 0; --i) {
            if (sent.at(i).name == name)
                return sent.at(i);
        }
        return Sent();
    }
    // The action of the last play command sent.
    Action *playAction() const
    {
        // The actions are found as children of the driver, and the newest child comes last. Before
        // start() there is none and the result is null, which answerPlay() checks.
        const QList<Action *> actions = findChildren<Action *>();
        return actions.isEmpty() ? nullptr : actions.last();
    }
    QTimer *continueJobTimer() const
    {
        // Found by type and object name, so a renamed timer object in the driver gives null here.
        // The tests check the pointer or use it straight after start().
        return findChild<QTimer *>(QStringLiteral("ProfilerSystem::mContinueJobTimer"));
    }
    QTimer *finishTimer() const
    {
        return findChild<QTimer *>(QStringLiteral("ProfilerSystem::mFinishTimer"));
    }

    QList<Sent> sent;
    QStringList reports;
};

// One process's answer to the play command.
QExplicitlySharedDataPointer<ProfilerPlayResponse>
playAnswer(int rank, int numSamples = 100, qint64 runtimeMs = 2000, int stopReason = 1)
{
    // The answer is reference counted. A call such as playAnswer(0).data() passes a pointer that
    // lives until the end of the full statement, which is long enough for a direct call but not
    // for keeping.
    QExplicitlySharedDataPointer<ProfilerPlayResponse> answer(new ProfilerPlayResponse(
        rank, false, numSamples, runtimeMs, {}, false, false, false, {}, QString(), QString(), {}));
    // Reason 1 is the default and stands for a process that ran to its end; the time-out test also
    // uses 0 for no reason and 2 for another one.
    answer->setStopReason(stopReason);
    // The rank goes into the node id too, beside the constructor argument, so that the answer can
    // be tied to the process it came from.
    answer->setNodeId(rank);
    return answer;
}

// Hands the answers to the play action as the session does, then completes
// it: the merged answer reaches the driver.
void answerPlay(Driver &driver,
                const QList<QExplicitlySharedDataPointer<ProfilerPlayResponse>> &answers)
{
    // Takes the latest action, so after a second start() the second play command is answered and
    // not the first.
    Action *action = driver.playAction();
    // Inside a helper QVERIFY returns from the helper alone: the test is marked as failed but its
    // function runs on. Here it keeps a null action from being used.
    QVERIFY(action);
    for (const auto &answer : answers)
        action->responseReceived(nullptr, answer.data());
    action->complete(nullptr);
}

QExplicitlySharedDataPointer<ProfilerProgressResponse> progressOf(int stopped, int analysing = 0,
                                                                  int progress = 0)
{
    // Starts from a default-constructed answer and merges one answer per process into it, the way
    // several processes' reports become one. progressOf(0, 2, 50) therefore holds two analysing
    // processes at 50 each and none that stopped.
    QExplicitlySharedDataPointer<ProfilerProgressResponse> merged(new ProfilerProgressResponse);
    for (int i = 0; i < stopped; ++i) {
        ProfilerProgressResponse one(ProfilerProgressResponse::Status::Stopped, 0, 0);
        merged->mergeResponse(nullptr, one);
    }
    for (int i = 0; i < analysing; ++i) {
        ProfilerProgressResponse one(ProfilerProgressResponse::Status::Analysing, progress, 0);
        merged->mergeResponse(nullptr, one);
    }
    return merged;
}

// The run's signals in order, as short texts.
QStringList *recordRunSignals(ProfilerSystem &driver)
{
    // The list lives on the heap and is freed on destroyed(), which ~QObject emits after the
    // subclass destructors have run. Signals sent during the driver's destruction thus still find
    // it, but the caller must not use the pointer once the driver is gone.
    auto *events = new QStringList;
    QObject::connect(&driver, &QObject::destroyed, [events] { delete events; });
    QObject::connect(
        &driver, &ProfilerSystem::profilingProgressChanged, &driver,
        [events](int running) { *events << QStringLiteral("progress %1").arg(running); });
    QObject::connect(&driver, &ProfilerSystem::profilingStopped, &driver,
                     [events] { *events << QStringLiteral("stopped"); });
    QObject::connect(&driver, &ProfilerSystem::analysisProgressChanged, &driver,
                     [events](int waiting, int mean) {
                         *events << QStringLiteral("analysis %1 %2").arg(waiting).arg(mean);
                     });
    return events;
}

// A footprint table whose footprints use the given number of labels.
FootprintsHashTable footprintsWith(int attributes)
{
    FootprintsHashTable table;
    QStringList footprint;
    for (int i = 0; i < attributes; ++i)
        footprint << QStringLiteral("attribute%1").arg(i);
    // Two footprints sharing labels: the count is of distinct labels.
    table.hashForFootprint(footprint);
    // With 51 labels the second footprint repeats the first 25, so counting per footprint would
    // give 76. footprintAttributes() expects 51, and no report at all for 50 labels, where such a
    // count would be 75.
    table.hashForFootprint(footprint.mid(0, attributes / 2));
    return table;
}

// The sample pass of a run that recorded no samples: the closing answer,
// then the metric errors.
void completeSamplePass(ProfilerSystem &driver)
{
    // The order matters: noProfileBeforeTheSamplePass() shows that data() is still null after the
    // closing answer and is set once the metric errors have come.
    QExplicitlySharedDataPointer<SendSamplesResponse> closing(new SendSamplesResponse(0, 0));
    driver.responseReceived(closing.data());
    QExplicitlySharedDataPointer<SendMetricErrorsResponse> errors(new SendMetricErrorsResponse);
    driver.responseReceived(errors.data());
}

// Sets the flag once the events posted before it have been delivered.
void markAfterPostedEvents(QObject *context, bool *delivered)
{
    *delivered = false;
    // A queued call goes behind the events already posted in this thread. When a test's
    // QTRY_VERIFY sees the flag, an earlier queued signal would have arrived, so a count of 0
    // means that it was never sent and not that it is still on its way. The flag must outlive the
    // call, while a deleted context drops it.
    QMetaObject::invokeMethod(
        context, [delivered] { *delivered = true; }, Qt::QueuedConnection);
}

} // namespace

// Each test builds its own driver, and its own session if it needs one. What they share is
// mConfig, the static notice hook and the process environment, so a test that changes one of these
// has to put it back before the next runs.
class TestProfilerSystemRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void playCommandCarriesTheRunSettings();
    void sampleCount_data();
    void sampleCount();
    void histogramsSetting_data();
    void histogramsSetting();
    void matrixTypeIsReducedByRankCount_data();
    void matrixTypeIsReducedByRankCount();
    void matrixNoticeWithoutAHookIsLogged();
    void wrapperTypeOutsideItsNamesIsLeftOut();
    void secondStartWarnsAndSendsAgain();
    void stopAsksTheSamplerToStop();

    void continueJobTimeout_data();
    void continueJobTimeout();
    void continueJobTimeoutPlaysTheHeldProcesses();
    void progressReports();
    void missingWrapperIsWarnedAboutOnce_data();
    void missingWrapperIsWarnedAboutOnce();
    void mergedPlayAnswerBuildsTheProfile();
    void footprintAttributes_data();
    void footprintAttributes();
    void notes_data();
    void notes();
    void cancelledPlayBuildsTheProfileWithoutCompleting();
    void directCallCompletesNothing();
    void threadMultipleIsToldThroughTheHook();

    void dataReadyFollowsTheSamples_data();
    void dataReadyFollowsTheSamples();
    void noProfileBeforeTheSamplePass();
    void playAnswerAfterTheHandOverBuildsNoSecondProfile();
    void finishTimeout_data();
    void finishTimeout();
    void finishAbortedIsQueued();
    void unknownAnswerOnlyWarns();
    void everyAnswerNameIsRouted_data();
    void everyAnswerNameIsRouted();

    void answerAfterTheDriverIsDeletedIsDropped_data();
    void answerAfterTheDriverIsDeletedIsDropped();
    void deletingTheDriverWithThePlayPendingCallsNothingBack();

private:
    // Declared before mConfig and so destroyed after it: the directory outlives the configuration
    // whose paths lie in it.
    QTemporaryDir mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestProfilerSystemRun::initTestCase()
{
    LUMResponseFactoryPlugin::registerOnce();
    // A failure in initTestCase() makes QtTest skip the tests, so none runs with a configuration
    // that has no directory.
    QVERIFY(mConfigDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mConfigDir.filePath(QStringLiteral("system")),
                                          mConfigDir.filePath(QStringLiteral("user")));
    // Remarks are off as the common starting point. With them on, a further step comes between the
    // samples and dataReady, as the "remarks" rows of dataReadyFollowsTheSamples_data() show.
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(false);
}

void TestProfilerSystemRun::cleanup()
{
    // QtTest runs this after each test function and each data row, also when one has failed, so no
    // hook reaches the next test.
    ProfilerSystem::setNoticeHook(nullptr);
}

void TestProfilerSystemRun::playCommandCarriesTheRunSettings()
{
    SessionFixture fixture(4);
    // Marks all four ranks as not running first. The later check that the running set is 0-3 then
    // proves that start() set it, and not that the fixture began that way.
    VProcess::setRunning(ranks("0-3"), false);
    DriverOptions options;
    options.flags = ProfilerSystem::StaticLinked;
    options.matrixType = MpiCommMatrixType(MpiCommMatrixType::Calls);
    Driver driver(options);
    // Has to come before start(), which reads the setting into the play command as "no".
    driver.setPrintUnwindErrors(false);
    QSignalSpy started(&driver, &ProfilerSystem::profilingStarted);
    // The exact time of the call isn't known to the test, so the sent timestamp is held between
    // two readings in whole seconds. The bounds are inclusive because all three usually fall in
    // the same second.
    const qint64 before = QDateTime::currentDateTime().toSecsSinceEpoch();
    driver.start();
    const qint64 after = QDateTime::currentDateTime().toSecsSinceEpoch();

    // The plugin is initialised before the play command goes out, so the order of the names is
    // checked as well as the names.
    QCOMPARE(driver.sentNames(), QStringList({"init plugin", "lum_play"}));
    const Sent &init = driver.sent.at(0);
    QCOMPARE(init.target, QStringLiteral("profiler"));
    QCOMPARE(init.nodes, QStringLiteral("0-3"));
    QVERIFY(!init.responseExpected);
    QVERIFY(init.parameters.isEmpty());

    const Sent &play = driver.sent.at(1);
    QCOMPARE(play.target, QStringLiteral("profiler"));
    QCOMPARE(play.nodes, QStringLiteral("0-3"));
    QVERIFY(play.responseExpected);
    QVariantMap parameters = play.parameters;
    // take() removes the two entries that can't be written as fixed strings below, so that the
    // rest can be compared as a complete set.
    const qint64 timestamp = parameters.take(QStringLiteral("timestamp")).toLongLong();
    QVERIFY(timestamp >= before && timestamp <= after);
    QCOMPARE(parameters.take(QStringLiteral("metricDefinitions")).toMap(),
             definitions().toQVariantMap());
    // numSamples is 2000 because twice the default count of 1000 is sent. The wrapper, the static
    // link and the matrix type come from this test's options, the others from Driver's fixed
    // arguments or the driver itself.
    const QVariantMap expected {
        {"numSamples", 2000},
        {"wrapperType", "SharedWrapper"},
        {"samplerType", "SharedSampler"},
        {"staticLinked", "yes"},
        {"startOffset", 5u},
        {"stopOffset", 60u},
        {"enableLineMetrics", "yes"},
        {"selectedRanks", ranks("0-3").toString()},
        {"cudaEnabled", "yes"},
        {"rocmEnabled", "yes"},
        {"enableCudaPcSampling", "yes"},
        {"enableCudaMemcpyAnalysis", "no"},
        {"enableSPE", "yes"},
        {"speFilter", "filter"},
        {"printUnwindErrors", "no"},
        {"threadAffinityEnabled", "yes"},
        {"mpiCommMatrixType", "calls"},
    };
    // Comparing the key lists first catches a parameter too many as well as one too few. A
    // QVariantMap sorts its keys, so the order written above has no effect. The values are then
    // compared as text, so 5u matches whatever integer type was sent.
    QCOMPARE(parameters.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(parameters.value(it.key()).toString(), it.value().toString());
    QCOMPARE(started.count(), 1);
    QCOMPARE(VProcess::getRunningSet().toString(), QStringLiteral("0-3"));
    // start() switches this on for the session; finishTimeout() checks that finish() switches it
    // off again.
    QVERIFY(fixture.session->ignoreFinishedProcessesOnCriticalError());
}

void TestProfilerSystemRun::sampleCount_data()
{
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<int>("numSamples"); // as sent: twice the count
    QTest::addColumn<QString>("warning");

    const QByteArray unset;
    const QString invalid = QStringLiteral(
        "The value of \"%1\" for %2 is invalid. It should be a positive integer greater than 0. "
        "Using the default setting of 1000 instead.");
    const QString strix = QStringLiteral("STRIX_SAMPLER_NUM_SAMPLES");
    QTest::newRow("none") << unset << unset << 2000 << QString();
    QTest::newRow("zero") << QByteArray("0") << unset << 2000 << invalid.arg("0", strix);
    QTest::newRow("negative") << QByteArray("-5") << unset << 2000 << invalid.arg("-5", strix);
    // The first variable that is set decides even when it can't be read as a number: the result is
    // the default 2 x 1000 with a warning, not 2 x 200 from the lum setting.
    QTest::newRow("letters before the lum setting")
        << QByteArray("abc") << QByteArray("200") << 2000 << invalid.arg("abc", strix);
    QTest::newRow("strix before lum") << QByteArray("300") << QByteArray("200") << 600 << QString();
    QTest::newRow("lum alone") << unset << QByteArray("200") << 400 << QString();
    // Twice the count must fit the parameter.
    QTest::newRow("double overflows")
        << QByteArray("1073741824") << unset << 2000 << invalid.arg("1073741824", strix);
    // 2 x 1073741823 is 2147483646, one below the largest int. The row above asks for one more,
    // and its double, 2147483648, no longer fits, so that count is refused as invalid.
    QTest::newRow("largest") << QByteArray("1073741823") << unset << 2147483646 << QString();
}

void TestProfilerSystemRun::sampleCount()
{
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, lum);
    QFETCH(int, numSamples);
    QFETCH(QString, warning);
    EnvSetting strixCount("STRIX_SAMPLER_NUM_SAMPLES", strix);
    // The setting is read under three prefixes. This one is kept empty, so a value in the
    // environment of the test run can't decide a row.
    EnvSetting zorvaneCount("ZORVANE_SAMPLER_NUM_SAMPLES", QByteArray());
    EnvSetting lumCount("LUM_NUM_SAMPLES", lum);

    // Made before the driver, so warnings from its construction count too. The whole list is
    // compared, and a second or unexpected warning fails the row.
    MessageCapture warnings;
    Driver driver;
    driver.start();
    QCOMPARE(warnings.messages, warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(driver.lastNamed(QStringLiteral("lum_play")).parameters.value("numSamples").toInt(),
             numSamples);
}

void TestProfilerSystemRun::histogramsSetting_data()
{
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<bool>("histograms");
    const QByteArray unset;
    QTest::newRow("none") << unset << unset << false;
    // The two spellings of "off" check that letter case makes no difference; "1" and "true" both
    // switch the histograms on.
    QTest::newRow("Off") << unset << QByteArray("Off") << false;
    QTest::newRow("OFF") << unset << QByteArray("OFF") << false;
    QTest::newRow("1") << unset << QByteArray("1") << true;
    QTest::newRow("true") << unset << QByteArray("true") << true;
    QTest::newRow("strix before lum") << QByteArray("no") << QByteArray("1") << false;
}

void TestProfilerSystemRun::histogramsSetting()
{
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, lum);
    QFETCH(bool, histograms);
    EnvSetting strixHistograms("STRIX_SAMPLER_ENABLE_HISTOGRAMS", strix);
    EnvSetting zorvaneHistograms("ZORVANE_SAMPLER_ENABLE_HISTOGRAMS", QByteArray());
    EnvSetting lumHistograms("LUM_ENABLE_HISTOGRAMS", lum);
    Driver driver;
    driver.start();
    // The choice isn't part of the play command but travels with the request for samples, so the
    // run has to be answered before gatherSamples() is called.
    answerPlay(driver, {playAnswer(0, 10, 1000)});
    driver.gatherSamples();
    QCOMPARE(driver.lastNamed(QStringLiteral("lum_send_samples"))
                 .parameters.value(QStringLiteral("collectHistograms"))
                 .toBool(),
             histograms);
}

void TestProfilerSystemRun::matrixTypeIsReducedByRankCount_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("kivMaxRanks");
    QTest::addColumn<QByteArray>("strixMaxRanks");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("notice");

    const QByteArray unset;
    // "auto" stands for all three types up to and including 1024 ranks. One rank more gives none,
    // and without a notice, because the user didn't ask for a type by name.
    QTest::newRow("auto at 1024") << 1024 << "auto" << unset << unset << "calls,bytes,time"
                                  << false;
    QTest::newRow("auto at 1025") << 1025 << "auto" << unset << unset << "" << false;
    // A type asked for by name has a higher bound. 46340 x 46340 is 2147395600, which fits a
    // signed 32-bit int, while 46341 x 46341 is 2147488281, which doesn't; the first is collected
    // and the second is dropped with a notice.
    QTest::newRow("calls at 46341") << 46341 << "calls" << unset << unset << "" << true;
    QTest::newRow("calls at 46340") << 46340 << "calls" << unset << unset << "calls" << false;
    // The first set variable decides even when unusable: the default holds,
    // and the later prefix's 10 is not consulted.
    QTest::newRow("unusable first setting")
        << 20 << "calls" << QByteArray("12x") << QByteArray("10") << "calls" << false;
    QTest::newRow("setting lowers the bound")
        << 4 << "calls,time" << unset << QByteArray("3") << "" << true;
}

void TestProfilerSystemRun::matrixTypeIsReducedByRankCount()
{
    QFETCH(int, ranks);
    QFETCH(QString, type);
    QFETCH(QByteArray, kivMaxRanks);
    QFETCH(QByteArray, strixMaxRanks);
    QFETCH(QString, sent);
    QFETCH(bool, notice);
    EnvSetting kiv("KIV_MPI_MATRIX_MAX_RANKS", kivMaxRanks);
    EnvSetting strix("STRIX_MPI_MATRIX_MAX_RANKS", strixMaxRanks);
    SessionFixture fixture(ranks);
    // The bound is held against the session's ranks, as the driver's own process count stays 4 in
    // every row. This makes sure that the fixture really has the row's number before the outcome
    // is judged.
    QCOMPARE(VProcess::getAllRanks().totalSize(), qint64(ranks));

    NoticeRecorder recorder;
    DriverOptions options;
    options.matrixType = MpiCommMatrixType::fromString(type);
    Driver driver(options);
    driver.start();
    QCOMPARE(driver.lastNamed(QStringLiteral("lum_play"))
                 .parameters.value(QStringLiteral("mpiCommMatrixType"))
                 .toString(),
             sent);
    QCOMPARE(recorder.notices, notice ? QStringList {MatrixNotice} : QStringList());
}

void TestProfilerSystemRun::matrixNoticeWithoutAHookIsLogged()
{
    // A bound of 1 with two ranks is the smallest case in which a named type is dropped.
    EnvSetting strix("STRIX_MPI_MATRIX_MAX_RANKS", "1");
    SessionFixture fixture(2);
    DriverOptions options;
    options.matrixType = MpiCommMatrixType(MpiCommMatrixType::Bytes);
    Driver driver(options);
    MessageCapture warnings;
    driver.start();
    QCOMPARE(warnings.messages,
             QStringList {QStringLiteral("MPI Comm Matrix collection disabled due to large rank "
                                         "count.")});
    QCOMPARE(driver.lastNamed(QStringLiteral("lum_play")).parameters.value("mpiCommMatrixType"),
             QVariant(QString()));
}

void TestProfilerSystemRun::wrapperTypeOutsideItsNamesIsLeftOut()
{
    DriverOptions options;
    // The enum has no name for 3. The driver is expected to leave the parameter out rather than
    // send an empty or made-up name, and to send the others as usual.
    options.wrapperType = ProfilerData::WrapperType(3);
    Driver driver(options);
    driver.start();
    const QVariantMap parameters = driver.lastNamed(QStringLiteral("lum_play")).parameters;
    QVERIFY(!parameters.contains(QStringLiteral("wrapperType")));
    QCOMPARE(parameters.value(QStringLiteral("samplerType")).toString(),
             QStringLiteral("SharedSampler"));
    // A full play command has 19 parameters: the 17 listed in playCommandCarriesTheRunSettings()
    // with the timestamp and the metric definitions. Without wrapperType 18 are left, so nothing
    // else was dropped with it.
    QCOMPARE(parameters.size(), 18);

    DriverOptions named;
    named.wrapperType = ProfilerData::StaticWrapper;
    named.samplerType = ProfilerData::StaticSampler;
    Driver other(named);
    other.start();
    const QVariantMap sent = other.lastNamed(QStringLiteral("lum_play")).parameters;
    QCOMPARE(sent.value(QStringLiteral("wrapperType")).toString(), QStringLiteral("StaticWrapper"));
    QCOMPARE(sent.value(QStringLiteral("samplerType")).toString(), QStringLiteral("StaticSampler"));
    QCOMPARE(sent.size(), 19);
}

void TestProfilerSystemRun::secondStartWarnsAndSendsAgain()
{
    Driver driver;
    QSignalSpy started(&driver, &ProfilerSystem::profilingStarted);
    driver.start();
    // Starts after the first start(), so the single expected warning is known to come from the
    // second.
    MessageCapture warnings;
    driver.start();
    QCOMPARE(warnings.messages,
             QStringList {QStringLiteral("Attempt to start profiling with ProfilerSystem multiple "
                                         "times")});
    // The warning doesn't hold the second start back: both commands go out again and
    // profilingStarted is emitted a second time.
    QCOMPARE(driver.sentNames(),
             QStringList({"init plugin", "lum_play", "init plugin", "lum_play"}));
    QCOMPARE(started.count(), 2);
}

void TestProfilerSystemRun::stopAsksTheSamplerToStop()
{
    Driver driver;
    driver.start();
    QVERIFY(!driver.stoppedEarly());
    driver.stop();
    QVERIFY(driver.stoppedEarly());
    const Sent stop = driver.sent.last();
    QCOMPARE(stop.name, QStringLiteral("lum_stop"));
    // No answer is awaited for the stop; the end of the run is still told by the answers to the
    // play command.
    QVERIFY(!stop.responseExpected);
}

void TestProfilerSystemRun::continueJobTimeout_data()
{
    QTest::addColumn<int>("stopReason");
    QTest::addColumn<QByteArray>("exitSetting");
    QTest::addColumn<QByteArray>("unsetSetting");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");

    const QByteArray unset;
    // For a process that ran to its end 10000 ms is both the default and the least: 5000 is raised
    // to it and 60000 is taken as given. Without a reason the default is 30000, read from a
    // setting of its own.
    QTest::newRow("exit, setting below the least")
        << 1 << QByteArray("5000") << unset << true << 10000;
    QTest::newRow("exit, setting above") << 1 << QByteArray("60000") << unset << true << 60000;
    QTest::newRow("exit, no setting") << 1 << unset << unset << true << 10000;
    QTest::newRow("no reason, no setting") << 0 << unset << unset << true << 30000;
    QTest::newRow("no reason, setting above") << 0 << unset << QByteArray("45000") << true << 45000;
    // Any other reason stops a time-out that is already running. The interval isn't compared then,
    // so -1 is a mere filler.
    QTest::newRow("other reason") << 2 << unset << unset << false << -1;
}

void TestProfilerSystemRun::continueJobTimeout()
{
    QFETCH(int, stopReason);
    QFETCH(QByteArray, exitSetting);
    QFETCH(QByteArray, unsetSetting);
    QFETCH(bool, active);
    QFETCH(int, interval);
    EnvSetting exit("STRIX_CONTINUE_JOB_EXIT_TIMEOUT_MS", exitSetting);
    EnvSetting unsetTimeout("STRIX_CONTINUE_JOB_UNSET_TIMEOUT_MS", unsetSetting);
    SessionFixture fixture(4);

    Driver driver;
    driver.start();
    QTimer *timer = driver.continueJobTimer();
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    // Never early, as a coarse timer may be.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // A first process that ran to its end starts the time-out, which the
    // next answer then sets.
    driver.playAction()->responseReceived(nullptr, playAnswer(0, 100, 2000, 1).data());
    // The first answer alone starts the timer and takes rank 0 out of the running set. That gives
    // each row the same starting state, from which the second answer's reason restarts or stops
    // the timer.
    QVERIFY(timer->isActive());
    QVERIFY(!VProcess::getRunningSet().intersects(ranks("0")));
    driver.playAction()->responseReceived(nullptr, playAnswer(1, 100, 2000, stopReason).data());
    QCOMPARE(timer->isActive(), active);
    if (active)
        QCOMPARE(timer->interval(), interval);
    // Both ranks that answered have left the running set, whatever the second one's reason was.
    QCOMPARE(VProcess::getRunningSet().toString(), QStringLiteral("2-3"));
}

void TestProfilerSystemRun::continueJobTimeoutPlaysTheHeldProcesses()
{
    SessionFixture fixture(2);
    Driver driver;
    driver.start();
    // Rank 0 has finished and is held while rank 1 still runs, the state in which the time-out
    // matters.
    driver.playAction()->responseReceived(nullptr, playAnswer(0).data());
    QTimer *timer = driver.continueJobTimer();
    // Forgets the commands of start(), so that what is found below was sent because of the
    // time-out.
    fixture.backend.clearSent();
    // Its time-out, without waiting the whole of it.
    timer->start(1);
    QTRY_VERIFY(!fixture.backend.sent().isEmpty());
    bool played = false;
    // Looks for a command addressed to exactly rank 0. Other commands may be among those sent, so
    // a single match is enough.
    for (const ScriptedBackend::Sent &command : fixture.backend.sent())
        played = played || command.nodes.toString() == QStringLiteral("0");
    QVERIFY(played);
}

void TestProfilerSystemRun::progressReports()
{
    Driver driver;
    QStringList *events = recordRunSignals(driver);
    // Each report tells how many processes have newly stopped, not the total. Of four, 1, 1 and 2
    // stop, so 3, 2 and 0 are left running; reaching 0 brings "stopped" once and then the first
    // analysis report.
    driver.responseReceived(progressOf(1).data());
    driver.responseReceived(progressOf(1).data());
    driver.responseReceived(progressOf(2).data());
    QCOMPARE(*events,
             QStringList({"progress 3", "progress 2", "progress 0", "stopped", "analysis 4 0"}));
    // Once all have stopped, a report that stops none tells only the
    // analysis: two of four analysing, their progress 50 each.
    events->clear();
    // The mean is taken over all four processes: (50 + 50) / 4 is 25, and the two that have
    // reported no analysis are still waited for.
    driver.responseReceived(progressOf(0, 2, 50).data());
    QCOMPARE(*events, QStringList({"analysis 2 25"}));
}

void TestProfilerSystemRun::missingWrapperIsWarnedAboutOnce_data()
{
    QTest::addColumn<bool>("mpiJob");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<int>("warnings");
    QTest::newRow("MPI job, not wrapped") << true << false << 1;
    QTest::newRow("MPI job, wrapped") << true << true << 0;
    QTest::newRow("no MPI job") << false << false << 0;
}

void TestProfilerSystemRun::missingWrapperIsWarnedAboutOnce()
{
    QFETCH(bool, mpiJob);
    QFETCH(bool, wrapped);
    QFETCH(int, warnings);
    DriverOptions options;
    if (mpiJob)
        options.flags = ProfilerSystem::MpiJob;
    Driver driver(options);
    QSignalSpy warned(&driver, &ProfilerSystem::noMpiWrapperWarning);
    QExplicitlySharedDataPointer<ProfilerSamplerInitResponse> init(
        new ProfilerSamplerInitResponse(wrapped));
    driver.responseReceived(init.data());
    // The same answer a second time: the expected count of 1 shows that the driver warns once for
    // the run and not once per answer.
    driver.responseReceived(init.data());
    QCOMPARE(warned.count(), warnings);
}

void TestProfilerSystemRun::mergedPlayAnswerBuildsTheProfile()
{
    EnvSetting count("STRIX_SAMPLER_NUM_SAMPLES", "1000");
    SessionFixture fixture(4);
    DriverOptions options;
    options.captureEnvironment = true;
    Driver driver(options);
    QSignalSpy complete(&driver, &ProfilerSystem::profilingComplete);
    QSignalSpy samplesStarted(&driver, &ProfilerSystem::gatherSamplesStarted);
    driver.start();
    auto widest = playAnswer(2, 800, 5000, 1);
    widest->setNodeArchitecture(QStringLiteral("aarch64"));
    // Most samples and the longest run come from different ranks, 800 from rank 2 and 9000 ms from
    // rank 1, so the sample request below shows that each maximum is taken on its own.
    answerPlay(driver, {playAnswer(0, 700, 3000), playAnswer(1, 10, 9000), widest});
    // The answer has been processed by now, but the profile isn't given out before the sample pass
    // is complete.
    QVERIFY(!driver.data());
    // profilingComplete is queued: it hasn't been emitted when complete() returns, and the next
    // line runs the event loop until it arrives.
    QCOMPARE(complete.count(), 0);
    QTRY_COMPARE(complete.count(), 1);
    QVERIFY(driver.hasSamples());
    QVERIFY(driver.hasDuration());

    // The sample pass asks for the samples recorded, not those asked for.
    driver.gatherSamples();
    const Sent samples = driver.lastNamed(QStringLiteral("lum_send_samples"));
    // 2000 samples were asked for, but 800 is the most that a process recorded.
    QCOMPARE(samples.parameters.value(QStringLiteral("numSamples")).toInt(), 800);
    QCOMPARE(samples.parameters.value(QStringLiteral("duration")).toLongLong(), 9000);
    QCOMPARE(samplesStarted.count(), 1);
    QCOMPARE(samplesStarted.at(0).at(0).toInt(), 800);
    QCOMPARE(samplesStarted.at(0).at(1).toInt(), 800);
}

void TestProfilerSystemRun::footprintAttributes_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("50") << 50 << QStringList();
    // 50 distinct labels are the most that pass without a report; one more reports code 22004 with
    // the count as its message.
    QTest::newRow("51") << 51 << QStringList {QStringLiteral("22004:51")};
}

void TestProfilerSystemRun::footprintAttributes()
{
    QFETCH(int, attributes);
    QFETCH(QStringList, reports);
    Driver driver;
    driver.start();
    auto answer = playAnswer(0);
    answer->setFootprintsTable(footprintsWith(attributes));
    answerPlay(driver, {answer});
    QCOMPARE(driver.reports, reports);
}

void TestProfilerSystemRun::notes_data()
{
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("zorvane");
    QTest::addColumn<QString>("notes");
    const QByteArray unset;
    // A variable that is set but empty doesn't end the search for notes, unlike the sample count,
    // where the first set variable decides even if its value is unusable.
    QTest::newRow("strix empty, zorvane set")
        << QByteArray("") << QByteArray("zorvane notes") << "zorvane notes";
    QTest::newRow("strix set") << QByteArray("strix notes") << QByteArray("zorvane notes")
                               << "strix notes";
    QTest::newRow("none") << unset << unset << "";
}

void TestProfilerSystemRun::notes()
{
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, zorvane);
    QFETCH(QString, notes);
    EnvSetting strixNotes("STRIX_NOTES", strix);
    EnvSetting zorvaneNotes("ZORVANE_NOTES", zorvane);
    Driver driver;
    QSignalSpy ready(&driver, &ProfilerSystem::dataReady);
    driver.start();
    // With no samples recorded there are no sample blocks to deliver, so the two closing answers
    // are the whole sample pass.
    answerPlay(driver, {playAnswer(0, 0, 1000)});
    completeSamplePass(driver);
    QVERIFY(driver.data());
    QCOMPARE(driver.data()->getNotes(), notes);
}

void TestProfilerSystemRun::cancelledPlayBuildsTheProfileWithoutCompleting()
{
    Driver driver;
    QSignalSpy complete(&driver, &ProfilerSystem::profilingComplete);
    driver.start();
    // As the session does when ranks answer the play command with errors.
    driver.playAction()->cancelRanks(ranks("0"));
    answerPlay(driver, {playAnswer(0, 300, 1000)});
    bool delivered = false;
    markAfterPostedEvents(&driver, &delivered);
    // Waits until everything queued earlier has been delivered; only then does a count of 0 for
    // profilingComplete mean something.
    QTRY_VERIFY(delivered);
    QCOMPARE(complete.count(), 0);
    // A cancelled play still leaves usable results: the samples count as recorded and the sample
    // pass goes on to a profile.
    QVERIFY(driver.hasSamples());
    completeSamplePass(driver);
    QVERIFY(driver.data());
}

void TestProfilerSystemRun::directCallCompletesNothing()
{
    Driver driver;
    QSignalSpy complete(&driver, &ProfilerSystem::profilingComplete);
    auto merged = playAnswer(0, 300, 1000);
    // No action is passed, so there is no play command that could have completed. The answer's
    // samples are taken in all the same, but profilingComplete isn't sent.
    driver.processCompletePlayResponse(nullptr, merged.data());
    bool delivered = false;
    markAfterPostedEvents(&driver, &delivered);
    QTRY_VERIFY(delivered);
    QCOMPARE(complete.count(), 0);
    QVERIFY(driver.hasSamples());

    // No answer at all is an error, not a crash.
    driver.processCompletePlayResponse(nullptr, nullptr);
    QCOMPARE(driver.reports.size(), 1);
    QVERIFY(driver.reports.first().startsWith(QStringLiteral("22001:")));
}

void TestProfilerSystemRun::threadMultipleIsToldThroughTheHook()
{
    // Differs from playAnswer() in the sixth constructor argument, which is true here. This is the
    // flag that brings up the notice about MPI calls on other threads.
    auto multiple = [] {
        QExplicitlySharedDataPointer<ProfilerPlayResponse> answer(new ProfilerPlayResponse(
            0, false, 10, 100, {}, true, false, false, {}, QString(), QString(), {}));
        answer->setNodeId(0);
        return answer;
    };
    {
        // The recorder lives in this inner block so that its destructor takes the hook away before
        // the second half, which checks the logged form.
        NoticeRecorder recorder;
        Driver driver;
        driver.start();
        answerPlay(driver, {multiple()});
        QCOMPARE(recorder.notices,
                 QStringList {QStringLiteral("information: ") + ThreadMultipleText});
    }
    // Without a hook it is logged.
    MessageCapture infos(QtInfoMsg);
    Driver driver;
    driver.start();
    answerPlay(driver, {multiple()});
    QCOMPARE(infos.messages, QStringList {ThreadMultipleText});
}

void TestProfilerSystemRun::dataReadyFollowsTheSamples_data()
{
    QTest::addColumn<bool>("speTablesMetric");
    QTest::addColumn<int>("speTables");
    QTest::addColumn<bool>("embedRemarks");
    QTest::addColumn<QStringList>("events");
    // Where nothing has to be fetched after the samples, dataReady follows at once.
    const QStringList direct {"samples stopped", "data ready"};
    QTest::newRow("no SPE metric") << false << 0 << false << direct;
    QTest::newRow("no SPE tables") << true << 0 << false << direct;
    QTest::newRow("SPE tables") << true << 1 << false
                                << QStringList {"samples stopped", "spe started", "spe stopped",
                                                "data ready"};
    QTest::newRow("remarks") << false << 0 << true
                             << QStringList {"samples stopped", "remarks started", "data ready"};
    // Shows the order of the two optional steps: the SPE tables are fetched completely before the
    // remarks are started.
    QTest::newRow("SPE tables, then remarks")
        << true << 1 << true
        << QStringList {"samples stopped", "spe started", "spe stopped", "remarks started",
                        "data ready"};
}

void TestProfilerSystemRun::dataReadyFollowsTheSamples()
{
    QFETCH(bool, speTablesMetric);
    QFETCH(int, speTables);
    QFETCH(bool, embedRemarks);
    QFETCH(QStringList, events);
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(embedRemarks);
    Driver driver;
    QStringList seen;
    connect(&driver, &ProfilerSystem::gatherSamplesStopped, this,
            [&seen] { seen << QStringLiteral("samples stopped"); });
    connect(&driver, &ProfilerSystem::gatherSpeTablesStarted, this,
            [&seen] { seen << QStringLiteral("spe started"); });
    connect(&driver, &ProfilerSystem::gatherSpeTablesStopped, this,
            [&seen] { seen << QStringLiteral("spe stopped"); });
    connect(&driver, &ProfilerSystem::gatherOptimisationModelsStarted, this,
            [&seen] { seen << QStringLiteral("remarks started"); });
    connect(&driver, &ProfilerSystem::dataReady, this, [&seen, &driver](ProfilerData *data) {
        // Checks the pointer as well as the event, so a profile other than the one data() returns
        // would spoil the expected list.
        seen << (data && data == driver.data() ? QStringLiteral("data ready")
                                               : QStringLiteral("data ready, not the profile"));
    });
    driver.start();
    auto answer = playAnswer(0, 0, 1000);
    // Keeps an answer that lacks the metric apart from one that has it with the value 0; both must
    // lead straight to dataReady.
    if (speTablesMetric) {
        answer->setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_NUM_SPE_TABLES),
                                           SampleValue(speTables));
        answer->setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_NUM_SPE_EVENT_LINES),
                                           SampleValue(10));
    }
    answerPlay(driver, {answer});
    // Forgets the commands of the run, so the check below sees just those that the sample pass
    // caused.
    driver.sent.clear();
    completeSamplePass(driver);
    QCOMPARE(driver.sentNames().contains(QStringLiteral("lum_send_spe_tables")), speTables > 0);
    if (speTables > 0) {
        QExplicitlySharedDataPointer<PositionMetricTableBlockResponse> block(
            new PositionMetricTableBlockResponse(QStringLiteral("spe_position_metric_tables"),
                                                 PositionMetricTable(0, QStringLiteral("loads"),
                                                                     QStringLiteral("Loads"),
                                                                     QString(), QString()),
                                                 0));
        // The table comes before its closing answer, and one block matches the one table announced
        // in the metric. The closing answer is what ends this step.
        driver.responseReceived(block.data());
        QExplicitlySharedDataPointer<SendSpeTablesResponse> closing(new SendSpeTablesResponse);
        driver.responseReceived(closing.data());
    }
    QCOMPARE(seen, events);
    QCOMPARE(driver.reports, QStringList());
    // mConfig is shared by all the tests, so the setting made for this row is put back to the
    // value from initTestCase().
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(false);
}

void TestProfilerSystemRun::noProfileBeforeTheSamplePass()
{
    Driver driver;
    QVERIFY(!driver.data());
    driver.start();
    answerPlay(driver, {playAnswer(0, 0, 1000)});
    QVERIFY(!driver.data());
    QExplicitlySharedDataPointer<SendSamplesResponse> closing(new SendSamplesResponse(0, 0));
    driver.responseReceived(closing.data());
    // The closing answer for the samples isn't the end of the pass: the metric errors are still to
    // come, and until then nothing is handed out.
    QVERIFY(!driver.data());
    // At dataReady the profile is the receiver's already.
    ProfilerData *seen = nullptr;
    connect(&driver, &ProfilerSystem::dataReady, this, [&driver, &seen] { seen = driver.data(); });
    QExplicitlySharedDataPointer<SendMetricErrorsResponse> errors(new SendMetricErrorsResponse);
    driver.responseReceived(errors.data());
    QVERIFY(driver.data());
    QCOMPARE(seen, driver.data());
}

void TestProfilerSystemRun::playAnswerAfterTheHandOverBuildsNoSecondProfile()
{
    Driver driver;
    QSignalSpy ready(&driver, &ProfilerSystem::dataReady);
    driver.start();
    answerPlay(driver, {playAnswer(0, 0, 1000)});
    completeSamplePass(driver);
    QCOMPARE(ready.count(), 1);
    // Kept for comparison by address: after the second run data() must return this same object,
    // which Driver's destructor deletes once.
    ProfilerData *handed = driver.data();
    QVERIFY(handed);

    // A second start: its merged play answer makes no profile nobody owns,
    // and the one handed over stays the run's.
    MessageCapture warnings;
    driver.start();
    answerPlay(driver, {playAnswer(0, 0, 2000)});
    QCOMPARE(driver.data(), handed);
    completeSamplePass(driver);
    // The second sample pass must not announce the profile again, as a receiver told twice would
    // take the same object as its own twice.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(driver.data(), handed);
    // Searched for instead of compared as a whole, because the second start() logs a warning of
    // its own about starting multiple times.
    QVERIFY(warnings.messages.contains(
        QStringLiteral("ProfilerSystem: a play answer after the sample pass is ignored")));
}

void TestProfilerSystemRun::finishTimeout_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");
    // The default is 300000 ms, five minutes, and a word that isn't a number falls back to it.
    // Zero and negative numbers are valid and mean that there is no time limit.
    QTest::newRow("unset") << QByteArray() << true << 300000;
    QTest::newRow("a word") << QByteArray("word") << true << 300000;
    QTest::newRow("0") << QByteArray("0") << false << -1;
    QTest::newRow("-1") << QByteArray("-1") << false << -1;
    QTest::newRow("5000") << QByteArray("5000") << true << 5000;
}

void TestProfilerSystemRun::finishTimeout()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, active);
    QFETCH(int, interval);
    EnvSetting timeout("KIV_MPI_FINALIZE_TIMEOUT_MS", setting);
    SessionFixture fixture(2);
    Driver driver;
    driver.start();
    QVERIFY(fixture.session->ignoreFinishedProcessesOnCriticalError());
    // The processes that stopped sampling are held.
    for (int rank = 0; rank < 2; ++rank)
        driver.playAction()->responseReceived(nullptr, playAnswer(rank).data());
    // Drops what was sent up to here, so that a command found after finish() comes from playing
    // the held processes.
    fixture.backend.clearSent();
    driver.finish();
    QTimer *timer = driver.finishTimer();
    // The timer object exists even when the setting switches it off; it just isn't started.
    QVERIFY(timer);
    QCOMPARE(timer->isActive(), active);
    if (active) {
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QCOMPARE(timer->interval(), interval);
    }
    QVERIFY(!fixture.session->ignoreFinishedProcessesOnCriticalError());
    // Every rank is played.
    QTRY_VERIFY(!fixture.backend.sent().isEmpty());
    // Stopping must also be harmless in the rows where the timer never ran.
    driver.stopFinishTimer();
    QVERIFY(!timer->isActive());
}

void TestProfilerSystemRun::finishAbortedIsQueued()
{
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "1");
    Driver driver;
    QSignalSpy aborted(&driver, &ProfilerSystem::finishAborted);
    // Starts at -1, a value no count can have, so the later comparison with 0 also proves that the
    // slot ran.
    int abortedInsideTheTimeout = -1;
    driver.finish();
    // The timer can't fire before the event loop runs in QTRY_COMPARE, so there is time to connect
    // to it even with a time-out of 1 ms.
    QTimer *timer = driver.finishTimer();
    // Connected after the driver's own slot: runs right after it.
    connect(timer, &QTimer::timeout, this, [&] { abortedInsideTheTimeout = aborted.count(); });
    MessageCapture warnings;
    QTRY_COMPARE(aborted.count(), 1);
    // finishAborted hadn't been sent when the driver's time-out slot returned, yet it arrived
    // later. A receiver may therefore delete the driver without doing so inside the timer's own
    // signal.
    QCOMPARE(abortedInsideTheTimeout, 0);
    QCOMPARE(warnings.messages,
             QStringList {QStringLiteral(": timed out after 1 ms waiting for MPI_Finalize; please "
                                         "inform support via support@tavrel.example.")});
}

void TestProfilerSystemRun::unknownAnswerOnlyWarns()
{
    Driver driver;
    driver.start();
    driver.sent.clear();
    QSignalSpy stopped(&driver, &ProfilerSystem::profilingStopped);
    QSignalSpy progress(&driver, &ProfilerSystem::profilingProgressChanged);
    // The namespace is one the driver handles and just the name is unknown, so it is the routing
    // by name that turns the answer away.
    QExplicitlySharedDataPointer<Response> unknown(
        new Response(LUM_NAMESPACE, QStringLiteral("lum_no_such_response")));
    MessageCapture warnings;
    driver.responseReceived(unknown.data());
    QCOMPARE(warnings.messages,
             QStringList {QStringLiteral("ProfilerSystem::responseReceived: Unrecognised "
                                         "response, ignoring \"lum_no_such_response\"")});
    QVERIFY(driver.sent.isEmpty());
    QVERIFY(driver.reports.isEmpty());
    // The unknown answer leaves the driver as it was: no command, no report and no change in the
    // run's progress.
    QCOMPARE(stopped.count() + progress.count(), 0);
}

void TestProfilerSystemRun::everyAnswerNameIsRouted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::shared_ptr<Response>>("answer");
    // Names the row after the answer's own response name, so a failure tells which one wasn't
    // routed. The name is read before the pointer goes to the shared_ptr that keeps the answer for
    // the table.
    auto add = [](Response *answer) {
        const QString name = answer->getResponseName();
        QTest::newRow(qPrintable(name)) << name << std::shared_ptr<Response>(answer);
    };
    add(new ProfilerProgressResponse);
    add(new SendSamplesResponse);
    add(new SendHistogramsResponse);
    add(new HistogramBlockResponse);
    add(new SendMetricsCollectedAtTheEndResponse);
    add(new SendMetricErrorsResponse);
    add(new SampleBlockResponse);
    add(new ProfilerSamplerInitResponse);
    add(new PositionMetricTableBlockResponse);
    add(new SendSpeTablesResponse);
    add(new ThreadAffinityResponse);
    add(new SendMpiCommMatrixResponse);
}

void TestProfilerSystemRun::everyAnswerNameIsRouted()
{
    QFETCH(QString, name);
    QFETCH(std::shared_ptr<Response>, answer);
    // Makes sure that an answer isn't passed over because of its namespace, which would say
    // nothing about its name.
    QCOMPARE(answer->getResponseNamespace(), LUM_NAMESPACE);
    Driver driver;
    driver.start();
    answerPlay(driver, {playAnswer(0, 0, 1000)});
    MessageCapture warnings;
    driver.responseReceived(answer.get());
    // The answers are default-constructed and come outside their usual order, so other warnings
    // are allowed. Just the one for a name without a route fails the row.
    for (const QString &warning : warnings.messages)
        QVERIFY2(!warning.contains(QStringLiteral("Unrecognised response")), qPrintable(warning));
}

void TestProfilerSystemRun::answerAfterTheDriverIsDeletedIsDropped_data()
{
    QTest::addColumn<bool>("otherSessionCurrent");
    QTest::newRow("another session is current") << true;
    QTest::newRow("no session is current") << false;
}

void TestProfilerSystemRun::answerAfterTheDriverIsDeletedIsDropped()
{
    QFETCH(bool, otherSessionCurrent);
    SessionFixture joined(2);
    auto driver = std::make_unique<Driver>();
    // Joins this session explicitly. That is the one the driver must leave in its destructor,
    // whichever session is current by then.
    driver->joinSession(joined.session.get());
    QSignalSpy progress(driver.get(), &ProfilerSystem::profilingProgressChanged);
    ProfilerProgressResponse report(ProfilerProgressResponse::Status::Stopped, 0, 0);
    report.setNodeId(0);
    // Sent as text through the backend, so it takes the session's way to its listeners instead of
    // a direct call to the driver.
    joined.backend.injectNow(report.toString());
    // Proves that the driver was listening; otherwise the later "no listener" would hold even if
    // it had never joined.
    QCOMPARE(progress.count(), 1);

    // The session the driver joined stops being the current one.
    auto other = std::make_unique<SessionFixture>();
    // Making the second fixture replaced the current session, and destroying it leaves none. The
    // row thus covers a null current session.
    if (!otherSessionCurrent)
        other.reset();
    QVERIFY(VSystem2::getVSystem2() != joined.session.get());
    // Destroyed while its session isn't the current one. A destructor that looked up the current
    // session to sign off would leave a dangling listener in the joined one.
    driver.reset();

    MessageCapture warnings;
    joined.backend.injectNow(report.toString());
    // The session itself reports that nobody takes the answer, so the deleted driver is no longer
    // registered with it.
    QVERIFY2(warnings.messages.join(QLatin1Char('\n')).contains(QStringLiteral("no listener")),
             qPrintable(warnings.messages.join(QLatin1Char('\n'))));
}

void TestProfilerSystemRun::deletingTheDriverWithThePlayPendingCallsNothingBack()
{
    SessionFixture fixture(2);
    auto driver = std::make_unique<Driver>();
    driver->start();
    // A QPointer becomes null when its object is destroyed, so the check at the end can tell that
    // the action went with the driver.
    QPointer<Action> action = driver->playAction();
    QVERIFY(action);
    // One rank has answered; the other still plays when the driver goes,
    // which cancels the play command (and so completes its action).
    action->responseReceived(nullptr, playAnswer(0).data());
    // Cancelling completes the action while the driver is being destroyed. Its callback must not
    // reach the driver then, since the parts it would use may already be gone.
    driver.reset();
    QVERIFY(!action);
}

// Runs the tests with a QCoreApplication: timers and queued signals get their event loop, and no
// display is needed. The moc file is included below because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestProfilerSystemRun)
#include "tst_profilersystemrun.moc"
