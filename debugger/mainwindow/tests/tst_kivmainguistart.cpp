// The debugger window's start of a session: at once without the profiler;
// with it, after the default metric definitions and the preloads, and the
// sampler's start once the session has started up; the snapshots of an
// offline run.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/launch/backgroundtaskrunner.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/tests/mainguifixture.h"
#include "common/portal/stringmap.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/mainwindow/tests/groupsession.h"
#include "debugger/session/vprocessgroup.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/metrics/metricdefinitions.h"
#include "testing/envsetting.h"

#include <QAction>
#include <QDataStream>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// A controller whose refused starts and kills are only counted.
class Logic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Does not call the base class, so an abandoned start changes nothing but the count, and the
    // controller and its boxes can still be examined afterwards.
    void killAndClearSession() override { ++abandoned; }
    void killSession() override { ++kills; }
    int abandoned = 0;
    int kills = 0;
};

// The non-blocking critical boxes over the main window, by text.
QStringList criticalTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        // Other boxes, such as warnings or questions, are passed over, so an empty list means only
        // that no critical box is open.
        if (box->icon() == QMessageBox::Critical)
            texts << box->text();
    }
    return texts;
}

// The warnings printed while it lives.
class WarningCapture
{
public:
    // qInstallMessageHandler() takes a plain function, so the handler is static and finds the live
    // object through sCapture, which is set before the handler goes in. Only one capture can exist
    // at a time: a second would take over the pointer and clear it on its way out.
    WarningCapture() { sCapture = this; mPrevious = qInstallMessageHandler(&handle); }
    ~WarningCapture()
    {
        // The previous handler goes back first, so no message arrives here once the pointer is
        // cleared.
        qInstallMessageHandler(mPrevious);
        sCapture = nullptr;
    }
    QStringList warnings;

private:
    // Messages of other types are dropped, and nothing is handed on to the previous handler, so
    // output is silent while a capture lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && sCapture)
            sCapture->warnings << text;
    }
    static WarningCapture *sCapture;
    QtMessageHandler mPrevious = nullptr;
};
WarningCapture *WarningCapture::sCapture = nullptr;

// A controller whose launch is looked at: the preloads it fills, and what
// the preloads object holds when the shell's start begins (which then goes
// no further).
class PreloadLogic : public Logic
{
public:
    PreloadLogic(MainWindow &window, const ArgParser *parser)
        : Logic(window, parser)
    {
    }
    using KIVMainGUI::setPreloads;
    // The preloads object's check (the directory required) passes.
    bool checkSharedDirectory(bool, bool required) override
    {
        // The same check is made at two points, told apart by this flag. With it set, the answer
        // is yes and no shared directory has to exist; without it, the call marks the beginning of
        // the shell's start.
        if (required)
            return true;
        // Taken at this moment to show the order of events: libraries collected later would be
        // missing. The placeholder text keeps "no object" apart from "an object with an empty
        // list".
        atShellStart = getLumPreloads() ? getLumPreloads()->metricSourcePreloads()
                                        : QStringList {QStringLiteral("no preloads object")};
        ++shellStarts;
        // Refusing here ends the start, so nothing is launched.
        return false;
    }
    QStringList atShellStart;
    int shellStarts = 0;
};

// The connected host, which describes each file as found where it is named.
class FilesHost : public HomeHost
{
public:
    using HomeHost::HomeHost;
    // Reports a regular file for whatever path is asked, unchanged and without looking at the
    // disk, so tests can name files that do not exist.
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info;
        info.absoluteFilePath = filename;
        info.fileName = QFileInfo(filename).fileName();
        info.isFile = true;
        return info;
    }
};

// A description of the host with the given architecture.
SystemInfo hostWithArchitecture(SystemInfo::TargetArchitecture architecture)
{
    // Builds the description through its own stream operators. The order and types written must
    // match what operator>> reads; a field added there has to be added here too, or the later ones
    // are read from the wrong bytes.
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList() << true << false << false << false << false << architecture
            << quint32(0) << QString() << QString();
    }
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

// A session file named on the command line.
class SessionParser : public TestParser
{
public:
    explicit SessionParser(const QString &file)
        : mFile(file)
    {
    }
    QString getSessionFile() const override { return mFile; }

private:
    QString mFile;
};

} // namespace

// Most of these tests follow one path: startSession() creates a reader when the profiler is on,
// the test emits the reader's signal itself, and the controller either goes on to the shell's
// start or gives up. Two signs tell how far it got. The main window becomes visible only when the
// shell's start is reached, and PreloadLogic counts the calls of the directory check made there.
// Given up starts show in Logic's counters and in criticalTexts().
class TestKIVMainGUIStart : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void withoutTheProfilerStartsAtOnce();
    void profilerStartWaitsForTheDefinitions();
    void aNewerStartDiscardsTheOlderReader();
    void unreadableDefinitionsGiveUpTheStart();
    void aMetricThatCannotBeDisabledGivesUpTheStart();
    void samplerCommandsAfterStartup_data();
    void samplerCommandsAfterStartup();
    void offlineSnapshots_data();
    void offlineSnapshots();
    void memoryDebuggingThatFailedIsOffForTheRun();
    void emptySessionFileLoadsNothing();
    void unloadableSessionFileIsShown_data();
    void unloadableSessionFileIsShown();
    void launchPreloadsWithTheProfilerInside_data();
    void launchPreloadsWithTheProfilerInside();
    void definitionsReachThePreloadsBeforeTheStart();
    void theWrapperTaskHoldsTheStart();
};

// Runs after each test and data row. The process groups and the main window are shared between
// tests; a window left visible would break the checks that use its visibility as the sign of a
// start.
void TestKIVMainGUIStart::cleanup()
{
    VProcessGroup::destroy();
    MainWindow::destroyWindow();
}

void TestKIVMainGUIStart::withoutTheProfilerStartsAtOnce()
{
    // A null value leaves the variable unset, which turns the profiler off; the other tests use
    // "1" or "yes" to turn it on.
    EnvSetting lum("STRIX_LUM_IN_KIV", QByteArray());
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QVERIFY(!logic.getLumPreloads());
    QVERIFY(!MainWindow::getWindow()->isVisible());

    // A count of 0 is refused by the shell's start, which shows the window
    // first.
    logic.startSession(0, false);
    QVERIFY(MainWindow::getWindow()->isVisible());
    QVERIFY(!logic.getDefaultMetricDefinitionsReader());
    QVERIFY(!logic.getMetricDefinitions());
    QVERIFY(logic.findChildren<DefaultMetricDefinitionsReader *>().isEmpty());
}

void TestKIVMainGUIStart::profilerStartWaitsForTheDefinitions()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "1");
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QVERIFY(logic.getLumPreloads());

    logic.startSession(0, false);
    DefaultMetricDefinitionsReader *reader = logic.getDefaultMetricDefinitionsReader();
    QVERIFY(reader);
    QVERIFY(logic.getMetricDefinitions());
    // The definitions object exists while the reader works but is still empty, so its presence
    // alone does not mean that the metrics are known.
    QVERIFY(logic.getMetricDefinitions()->isEmpty());
    QVERIFY(!MainWindow::getWindow()->isVisible());

    QVariantMap map;
    map.insert(QStringLiteral("metrics"), QStringList {QStringLiteral("cpu_time_percentage")});
    // Stands in for the reader's own result. No events are processed between startSession() and
    // this line, so a queued answer cannot get in first.
    emit reader->defaultMetricDefinitionsLoaded(MetricDefinitions::fromQVariantMap(map));
    // No MPI to wrap: the shell's start follows at once.
    QVERIFY(MainWindow::getWindow()->isVisible());
    QVERIFY(!logic.getDefaultMetricDefinitionsReader());
    QCOMPARE(*logic.getMetricDefinitions(), MetricDefinitions::fromQVariantMap(map));
    QVERIFY(criticalTexts().isEmpty());
    // The reader is still alive when its signal returns, since deleting an object inside its own
    // signal would be fatal; it is only scheduled for deletion. Deferred deletions are not carried
    // out by a plain processEvents() at this level, so they are sent explicitly.
    QPointer<DefaultMetricDefinitionsReader> gone(reader);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
}

void TestKIVMainGUIStart::aNewerStartDiscardsTheOlderReader()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "yes");
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.startSession(0, false);
    // A QPointer, because the second start gives this reader up and its deletion is checked at the
    // end. Until deferred deletions are run it still exists and can emit.
    QPointer<DefaultMetricDefinitionsReader> first = logic.getDefaultMetricDefinitionsReader();
    logic.startSession(0, false);
    DefaultMetricDefinitionsReader *second = logic.getDefaultMetricDefinitionsReader();
    QVERIFY(first && second && first != second);

    // The older answer is not heard.
    emit first->defaultMetricDefinitionsLoaded(MetricDefinitions());
    emit first->error(QStringLiteral("late"));
    QVERIFY(!MainWindow::getWindow()->isVisible());
    QCOMPARE(logic.getDefaultMetricDefinitionsReader(), second);
    QVERIFY(criticalTexts().isEmpty());

    // Empty definitions are enough to continue the start.
    emit second->defaultMetricDefinitionsLoaded(MetricDefinitions());
    QVERIFY(MainWindow::getWindow()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

void TestKIVMainGUIStart::unreadableDefinitionsGiveUpTheStart()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "1");
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.startSession(4, false);
    DefaultMetricDefinitionsReader *reader = logic.getDefaultMetricDefinitionsReader();
    emit reader->error(QStringLiteral("Failed to read default metric definitions from /x."));
    QVERIFY(!logic.getDefaultMetricDefinitionsReader());
    // The box puts a fixed introduction before the reader's own message, and exactly one box may
    // appear.
    QCOMPARE(criticalTexts(),
             QStringList {QStringLiteral("Failed to load default metrics definitions: "
                                         "Failed to read default metric definitions from /x.")});
    QCOMPARE(logic.abandoned, 1);
    // The kill comes after the current event.
    QCOMPARE(logic.kills, 0);
    QCoreApplication::processEvents();
    QCOMPARE(logic.kills, 1);
    // A second error of the same reader changes nothing.
    emit reader->error(QStringLiteral("again"));
    QCOMPARE(logic.abandoned, 1);
    QVERIFY(!MainWindow::getWindow()->isVisible());
}

void TestKIVMainGUIStart::aMetricThatCannotBeDisabledGivesUpTheStart()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "1");
    // With only the core metrics wanted, the others get disabled before the run, and a metric set
    // to EnabledAlways refuses that.
    EnvSetting core("STRIX_CORE_METRICS_ONLY", "1");
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.startSession(4, false);

    MetricDefinitions definitions;
    Metric kept(QStringLiteral("rss"));
    // Also EnabledAlways, but as a core metric it is not asked to go off, so it causes no error.
    kept.setEnabledSetting(Metric::EnabledAlways);
    Metric dropped(QStringLiteral("a_dropped"));
    // The prefixes matter: metrics are kept in a QMap, sorted by key, so a_dropped comes before
    // b_stuck and is already disabled when the latter fails. The order in which they are added has
    // no effect.
    Metric stuck(QStringLiteral("b_stuck"));
    stuck.setEnabledSetting(Metric::EnabledAlways);
    definitions.addDefinition(kept);
    definitions.addDefinition(dropped);
    definitions.addDefinition(stuck);
    emit logic.getDefaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(definitions);

    const QStringList texts = criticalTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(QLatin1String("Could not disable metric: b_stuck.")),
             qPrintable(texts.first()));
    QCOMPARE(logic.abandoned, 1);
    QVERIFY(!MainWindow::getWindow()->isVisible());
    // Those before it stay disabled; the core metric stays on.
    const QMap<QString, Metric> metrics = logic.getMetricDefinitions()->getAllMetrics();
    QVERIFY(!metrics.value(QStringLiteral("a_dropped")).isEnabled());
    QVERIFY(metrics.value(QStringLiteral("rss")).isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(logic.kills, 1);
}

// numSamples is what the command carries, twice the count read from the environment: 250 gives
// 500, and the default of 1000 gives 2000. The variables are consulted in the order of their
// columns, and the first one set wins.
void TestKIVMainGUIStart::samplerCommandsAfterStartup_data()
{
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("zorvane");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<int>("numSamples");
    QTest::addColumn<QString>("warning");
    const QByteArray unset;
    const QString none;
    const QString invalid = QStringLiteral(
            "The value of \"%1\" for %2 is invalid. It should be a positive integer greater "
            "than 0. Using the default setting of 1000 instead.");
    QTest::newRow("none set") << unset << unset << unset << 2000 << none;
    QTest::newRow("strix 250") << QByteArray("250") << unset << unset << 500 << none;
    // Text that is not a whole number falls back to the default silently, with or without leading
    // digits, while a number out of range also prints a warning.
    QTest::newRow("not a number") << unset << unset << QByteArray("many") << 2000 << none;
    QTest::newRow("digits then text") << QByteArray("12abc") << unset << unset << 2000 << none;
    // Leading blanks and a plus sign are accepted: 12 is read, and 24 is sent.
    QTest::newRow("blanks and sign") << QByteArray("  +12") << unset << unset << 24 << none;
    QTest::newRow("negative") << unset << QByteArray("-3") << unset << 2000
                              << invalid.arg(QStringLiteral("-3"),
                                             QStringLiteral("ZORVANE_SAMPLER_NUM_SAMPLES"));
    QTest::newRow("zero") << QByteArray("0") << unset << unset << 2000
                          << invalid.arg(QStringLiteral("0"),
                                         QStringLiteral("STRIX_SAMPLER_NUM_SAMPLES"));
    // 7 from the first variable beats 9 from the last, hence 14.
    QTest::newRow("strix first") << QByteArray("7") << unset << QByteArray("9") << 14 << none;
    QTest::newRow("zorvane before lum") << unset << QByteArray("5") << QByteArray("9") << 10
                                        << none;
    // Twice the count must fit the parameter.
    QTest::newRow("double overflows") << QByteArray("1073741824") << unset << unset << 2000
                                      << invalid.arg(QStringLiteral("1073741824"),
                                                     QStringLiteral("STRIX_SAMPLER_NUM_SAMPLES"));
    // One less still fits: 2 x 1073741823 = 2147483646.
    QTest::newRow("largest") << QByteArray("1073741823") << unset << unset << 2147483646 << none;
    // Too many digits for a 64-bit integer. It counts as a number out of range, so it is warned
    // about, unlike "many".
    QTest::newRow("beyond a long") << unset << unset << QByteArray("99999999999999999999999")
                                   << 2000
                                   << invalid.arg(QStringLiteral("99999999999999999999999"),
                                                  QStringLiteral("LUM_NUM_SAMPLES"));
}

void TestKIVMainGUIStart::samplerCommandsAfterStartup()
{
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, zorvane);
    QFETCH(QByteArray, lum);
    QFETCH(int, numSamples);
    QFETCH(QString, warning);
    EnvSetting inKiv("STRIX_LUM_IN_KIV", "1");
    EnvSetting strixCount("STRIX_SAMPLER_NUM_SAMPLES", strix);
    EnvSetting zorvaneCount("ZORVANE_SAMPLER_NUM_SAMPLES", zorvane);
    EnvSetting lumCount("LUM_NUM_SAMPLES", lum);
    GroupSession session;
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    ScriptedBackend &backend = session.fixture->backend;
    // Drops what setting up the session and init() have sent, so only commands from here on are
    // examined.
    backend.clearSent();

    // Installed before the signal, so that a warning printed while the count is being read is
    // caught.
    WarningCapture capture;
    emit logic.sessionStartupComplete(session.fixture->session.get());
    // Queued: after every direct receiver of the start-up's end.
    QVERIFY(backend.sentNamed(QStringLiteral("lum_init")).isEmpty());
    // Delivers the queued call; the check before it shows that nothing was sent during the signal
    // itself.
    QCoreApplication::processEvents();

    // What others send on the start-up's end is theirs.
    QList<ScriptedBackend::Sent> sent;
    for (const ScriptedBackend::Sent &command : backend.sent()) {
        if (command.target == QLatin1String("profiler"))
            sent << command;
    }
    // The order is part of the check: the plugin is loaded on all four processes first, without an
    // answer expected, and then lum_init, which does expect one, starts the sampler.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).name, QStringLiteral("init plugin"));
    QCOMPARE(sent.at(0).target, QStringLiteral("profiler"));
    QCOMPARE(sent.at(0).nodes.toString(), QStringLiteral("0-3"));
    QVERIFY(!sent.at(0).responseExpected);
    const ScriptedBackend::Sent &init = sent.at(1);
    QCOMPARE(init.name, QStringLiteral("lum_init"));
    QCOMPARE(init.target, QStringLiteral("profiler"));
    QCOMPARE(init.nodes.toString(), QStringLiteral("0-3"));
    QVERIFY(init.responseExpected);
    QCOMPARE(init.parameters.value(QStringLiteral("numSamples")).toInt(), numSamples);
    QCOMPARE(init.parameters.value(QStringLiteral("startOffset")).toInt(), 0);
    QCOMPARE(init.parameters.value(QStringLiteral("stopOffset")).toInt(), 0);
    QVERIFY(init.parameters.contains(QStringLiteral("metricDefinitions")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The time stamp is in seconds. The margin of a minute allows for a slow machine.
    QVERIFY(qAbs(init.parameters.value(QStringLiteral("timestamp")).toLongLong() - now) < 60);
    // The rows without a warning use a null string, and for them not a single warning of any
    // origin may be printed.
    QCOMPARE(capture.warnings, warning.isNull() ? QStringList() : QStringList {warning});
}

void TestKIVMainGUIStart::offlineSnapshots_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("periodic");
    QTest::newRow("every 5 minutes") << 5 << true;
    QTest::newRow("none") << 0 << false;
}

void TestKIVMainGUIStart::offlineSnapshots()
{
    QFETCH(int, minutes);
    QFETCH(bool, periodic);
    QTemporaryDir dir;
    // Not passed to the controller, although its interval decides about the timer, so it has to be
    // built and filled in before the session is announced.
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.setOfflineSnapshotInterval(minutes);
    TestParser offline({}, false);
    // The global command line is what makes this run an offline one. It points to a local object
    // here, so the old pointer is kept to be put back.
    ArgParser *saved = std::exchange(ArgParser::commandLine, &offline);
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    {
        Logic logic(*MainWindow::getWindow(), nullptr);
        logic.init();
        emit logic.sessionInitiated();
        QCOMPARE(support->periodicSnapshotTimer().isActive(), periodic);
        if (periodic)
            QCOMPARE(support->periodicSnapshotTimer().interval(), 300000);
        // Holds for both rows: an interval of 0 turns off only the periodic timer, not the
        // snapshots asked for by signal.
        QVERIFY(support->signalSnapshotsEnabled());

        emit logic.sessionTerminating();
        QVERIFY(!support->periodicSnapshotTimer().isActive());
        QVERIFY(!support->signalSnapshotsEnabled());
        // The interval lasts for one session: its end sets the configuration back to 0, which is
        // why the interactive part below sets 5 again.
        QCOMPARE(config.getOfflineSnapshotInterval(), 0);
    }
    ArgParser::commandLine = saved;

    // An interactive run takes no snapshots.
    config.setOfflineSnapshotInterval(5);
    Logic interactive(*MainWindow::getWindow(), nullptr);
    interactive.init();
    emit interactive.sessionInitiated();
    QVERIFY(!support->periodicSnapshotTimer().isActive());
    QVERIFY(!support->signalSnapshotsEnabled());
}

void TestKIVMainGUIStart::memoryDebuggingThatFailedIsOffForTheRun()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    Logic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.initMenuBar();
    // The Tools menu's entries, by their texts.
    auto entry = [](const QString &text) -> QAction * {
        // An action may belong to the window or to the controller, so both are searched. The text
        // is compared whole, including the & that marks the shortcut key.
        for (QAction *action : MainWindow::getWindow()->findChildren<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        for (QAction *action : KIVMainGUI::sInstance->findChildren<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    QAction *usage = entry(QStringLiteral("&Current Memory Usage"));
    QAction *stats = entry(QStringLiteral("&Overall Memory Stats"));
    QAction *other = entry(QStringLiteral("P&rocess Details"));
    QVERIFY(usage && stats && other);
    // Enabled by hand, so that a disabled entry afterwards can only be the effect of the signal.
    // The third entry is the control: it has nothing to do with memory and must stay enabled.
    for (QAction *action : {usage, stats, other})
        action->setEnabled(true);
    QVERIFY(!config.isMemoryDebuggingTemporarilyDisabled());

    emit logic.exceptionHandler()->disableMemoryDebugging();
    // The setting is a temporary one in the configuration, separate from the user's own choice.
    QVERIFY(config.isMemoryDebuggingTemporarilyDisabled());
    QVERIFY(!usage->isEnabled());
    QVERIFY(!stats->isEnabled());
    QVERIFY(other->isEnabled());
}

void TestKIVMainGUIStart::emptySessionFileLoadsNothing()
{
    SessionParser parser {QString()};
    Logic logic(*MainWindow::getWindow(), &parser);
    logic.loadInitialSession();
    QVERIFY(logic.initialSessionText().isEmpty());

    // A named file is read through the host; one it cannot read is told.
    HomeHost host(QStringLiteral("/home/u"), QStringLiteral("/home/u/.strix"));
    // The host is not handed to the controller, but reading the session file goes through it, so
    // refusing this one call makes the file unreadable.
    host.refuse(QStringLiteral("readFile"));
    SessionParser named(QStringLiteral("/home/u/s.session"));
    Logic withFile(*MainWindow::getWindow(), &named);
    // Has to come before the load. QtTest also fails the test when an announced message does not
    // arrive, so this checks that the critical message is printed.
    QTest::ignoreMessage(QtCriticalMsg, "Can't open session '/home/u/s.session'");
    withFile.loadInitialSession();
    QVERIFY(withFile.initialSessionText().isEmpty());
}

void TestKIVMainGUIStart::unloadableSessionFileIsShown_data()
{
    QTest::addColumn<QByteArray>("content");
    // What the box gives as the reason; empty for a file that loads.
    QTest::addColumn<QString>("reason");
    QTest::newRow("session") << QByteArray("<?xml version=\"1.0\"?>\n<session/>\n") << QString();
    QTest::newRow("words") << QByteArray("not a session\n") << "It is not an XML document: ";
    QTest::newRow("other document")
        << QByteArray("<notes/>") << "Its root element is \"notes\", not \"session\".";
    // The file and why: "%1" is the path.
    QTest::newRow("missing") << QByteArray() << "The file \"%1\" does not exist.";
}

// The session file of the command line that does not load is told in the
// window, as Load Session tells it: the file and the reason. Nothing of it
// is kept for the session.
void TestKIVMainGUIStart::unloadableSessionFileIsShown()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blank in the directory name checks that the path comes through whole. The directory is
    // made only for rows with content, so in the "missing" row it does not exist either.
    const QString path = dir.filePath(QStringLiteral("my runs/s.session"));
    if (!content.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("my runs")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SessionParser parser(path);
    Logic logic(*MainWindow::getWindow(), &parser);
    // Announced only for this row, because an expected message that is not printed fails the test.
    if (content.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qPrintable("Can't open session '" + path + "'"));
    logic.loadInitialSession();
    if (reason.isEmpty()) {
        // The text is kept exactly as read, including the XML declaration and the final line
        // break.
        QCOMPARE(logic.initialSessionText(), QString::fromUtf8(content));
        return;
    }
    QVERIFY(logic.initialSessionText().isEmpty());
    // The box appears only once events are processed, so the test polls for it, for up to 30
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(criticalTexts().size(), 1, 30000);
    const QMessageBox *box = MainWindow::getWindow()->findChild<QMessageBox *>();
    QCOMPARE(box->windowTitle(), QStringLiteral("Could not load session file"));
    // The box holds rich text. Turning it into plain text undoes the markup and escapes, so the
    // path can be compared as it is and each paragraph starts on a new line.
    QTextDocument shown;
    shown.setHtml(box->text());
    const QString plain = shown.toPlainText();
    QVERIFY2(plain.startsWith(QStringLiteral("Tavrel Strix could not load the session file \"")
                              + path + QStringLiteral("\".")),
             qPrintable(plain));
    // The line break in front makes sure that the reason starts its own line. replace() changes
    // the string in place, so it works on a copy of the fetched one.
    QVERIFY2(plain.contains(QLatin1Char('\n') + QString(reason).replace(QLatin1String("%1"), path)),
             qPrintable(plain));
    QVERIFY2(plain.endsWith(QStringLiteral(
                 "Please ensure that the file is readable and is a valid session file.")),
             qPrintable(plain));
}

void TestKIVMainGUIStart::launchPreloadsWithTheProfilerInside_data()
{
    QTest::addColumn<QByteArray>("inKiv");
    QTest::addColumn<QStringList>("preloads");
    QTest::addColumn<bool>("nccl");
    QTest::newRow("profiler off") << QByteArray() << QStringList() << false;
    QTest::newRow("profiler inside")
        << QByteArray("1") << QStringList {QStringLiteral("liblum-sampler.so")} << true;
}

void TestKIVMainGUIStart::launchPreloadsWithTheProfilerInside()
{
    QFETCH(QByteArray, inKiv);
    QFETCH(QStringList, preloads);
    QFETCH(bool, nccl);
    EnvSetting lum("STRIX_LUM_IN_KIV", inKiv);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    // Without MPI there is no wrapper library, which leaves the sampler as the only possible
    // preload.
    config.mpiEnabled = false;
    // A leftover that neither row expects: setPreloads() must replace the list, not add to it.
    config.preloads = QStringList {QStringLiteral("libstale.so")};
    config.ncclPluginEnabled = false;
    HomeHost host(dir.filePath(QStringLiteral("home")));
    // No ROCm library on this host's architecture.
    host.answer(QStringLiteral("getSystemInfo"),
                QVariant::fromValue(hostWithArchitecture(SystemInfo::AARCH64)));
    PreloadLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QCOMPARE(bool(logic.getLumPreloads()), !inKiv.isEmpty());
    logic.setPreloads();
    // With the profiler off the list ends up empty and the plugin stays off; with it inside, the
    // sampler's library is listed and the plugin is switched on.
    QCOMPARE(config.preloads, preloads);
    QCOMPARE(config.ncclPluginEnabled, nccl);
}

void TestKIVMainGUIStart::definitionsReachThePreloadsBeforeTheStart()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "1");
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.mpiEnabled = false;
    PreloadLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.startSession(4, false);
    const QVariantMap source {{QStringLiteral("id"), QStringLiteral("gpu")},
                              {QStringLiteral("preload"), QStringList {"libgpu-src.so"}}};
    // The filter before a run drops the sources no enabled metric uses.
    const QVariantMap metric {{QStringLiteral("id"), QStringLiteral("rss")},
                              {QStringLiteral("sourceId"), QStringLiteral("gpu")},
                              {QStringLiteral("enabled"), QStringLiteral("default_yes")},
                              {QStringLiteral("enabled_value"), true}};
    const QVariantMap map {
        {QStringLiteral("metrics"), QVariantMap {{QStringLiteral("rss"), metric}}},
        {QStringLiteral("sources"), QVariantMap {{QStringLiteral("gpu"), source}}}};
    emit logic.getDefaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(
            MetricDefinitions::fromQVariantMap(map));
    // No wrapper task: the shell's start follows at once, with the sources'
    // libraries already collected for its launch.
    QCOMPARE(logic.shellStarts, 1);
    // The list was copied inside the start, so this proves that the definitions reached the
    // preloads object before it and not merely by the end of the signal.
    QCOMPARE(logic.atShellStart, QStringList {QStringLiteral("libgpu-src.so")});
}

void TestKIVMainGUIStart::theWrapperTaskHoldsTheStart()
{
    EnvSetting lum("STRIX_LUM_IN_KIV", "1");
    EnvSetting preserve("STRIX_PRESERVE_WRAPPER", QByteArray());
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    FilesHost host(dir.filePath(QStringLiteral("home")));
    // The arguments are matched by position only, and the many bools convert silently, so a
    // parameter added to the constructor needs this list counted again.
    const MPIVersionInfo mpich(
            QStringLiteral("mpich"), QStringLiteral("mpich"), QStringLiteral("MPICH"),
            QStringLiteral("mpiexec"), QStringLiteral("mpiexec"), QStringList(), QString(),
            QString(), QStringList {QStringLiteral("-np")}, QStringList(),
            MPIVersionInfo::SendToProcesses, true, false, false, false, false, true, false, false,
            false, false, false, true, false, false, false, false, false, false, false, false,
            false, QString());
    config.setMPIName(QStringLiteral("mpich"));
    host.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(mpich));
    // Asks the host through the configuration. It fails here, with a clear cause, if the scripted
    // answer was not understood, instead of later with no task made.
    QVERIFY(config.getMPIVersionInfo().isValid());
    // MPI is what makes a wrapper necessary; the tests that switch it off go straight on to the
    // shell's start.
    config.setMPIEnabled(true);
    // Made while the host is the current portal: the task goes to its runner.
    BackgroundTaskManager tasks(600000, 600000);
    PreloadLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // Possible only after init(), which creates the preloads object, and needed before the start,
    // so that the task goes to the manager watched here.
    logic.getLumPreloads()->setTaskManager(&tasks);
    host.answer(QStringLiteral("getEnvironmentVariables"),
                QVariant::fromValue(StringMap {{QStringLiteral("LUM_MPI_WRAPPER"), QString()},
                                               {QStringLiteral("ZORVANE_MPI_WRAPPER"), QString()},
                                               {QStringLiteral("STRIX_MPI_WRAPPER"), QString()}}));
    host.answer(QStringLiteral("ensureSharedDirectorySubdir"), QStringLiteral("/shared/.zorvane"));
    // The host accepts the task but does not finish it, so the test chooses the moment when it
    // ends.
    host.answer(QStringLiteral("doThreadTask"), true);

    logic.startSession(4, false);
    emit logic.getDefaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(
            MetricDefinitions());
    // The definitions are in, yet the start is held: one wrapper task is pending and the shell's
    // start has not been reached.
    QCOMPARE(logic.shellStarts, 0);
    QCOMPARE(tasks.numTasks(BackgroundTaskManager::MpiWrapper), 1);
    // The manager picks the task's number, so it is read back from the first argument of the
    // recorded call. It stays at -1, and the check below fails, if the host was not asked.
    int id = -1;
    for (const FakePortal::Call &call : host.calls()) {
        if (call.method == QLatin1String("doThreadTask") && !call.arguments.isEmpty())
            id = call.arguments.first().toInt();
    }
    QVERIFY(id >= 0);

    const QString library = QStringLiteral("/shared/.zorvane/liblum-sampler-pmpi-h-1.so");
    // Ends the task as the host would. The signal must come from the runner's object and carry the
    // task's own number, followed by the result and a success flag.
    host.emitSignal(tasks.remoteRunner()->objectId(),
                    QStringLiteral("threadTaskFinished(int,QVariant,bool)"),
                    {id, QVariantMap {{QStringLiteral("wrapperLib"), library},
                                      {QStringLiteral("usedPrecompiled"), true}},
                     true});
    // The task's end continues the start.
    QCOMPARE(logic.shellStarts, 1);
    QVERIFY(logic.getLumPreloads()->usedPrecompiledWrapper());
    // The library is listed for deletion together with its three versioned names, so none of them
    // stays behind in the shared directory.
    QCOMPARE(logic.filesToDelete(),
             (QStringList {library, library + ".1", library + ".1.0", library + ".1.0.0"}));
    host.answer(QStringLiteral("getSystemInfo"),
                QVariant::fromValue(hostWithArchitecture(SystemInfo::AARCH64)));
    // Called by hand, because PreloadLogic stops the start before the launch would get this far.
    logic.setPreloads();
    // The wrapper from the finished task is appended after the sampler's library, and the order is
    // compared too.
    QCOMPARE(config.preloads, (QStringList {QStringLiteral("liblum-sampler.so"), library}));
}

// Defines main(), which a program can have only once, so this test is an executable of its own.
QTEST_MAIN(TestKIVMainGUIStart)
#include "tst_kivmainguistart.moc"
