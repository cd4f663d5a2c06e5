// The debugger's side of starting a session: the command line's session
// file, the start itself (which, with the profiler inside the debugger,
// first waits for the default metric definitions and the profiler's
// preloads), the sampler's start after start-up, the periodic snapshots of
// offline runs and a memory debugger that could not start.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/portal/portalinfo.h"
#include "common/protocol/command.h"
#include "common/protocol/responsefactory.h"
#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/action.h"
#include "debugger/session/vsystem2.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/session/makeprofilercommand.h"
#include "profiler/session/samplersettings.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenuBar>
#include <QTimer>

LUMPreloads *KIVMainGUI::getLumPreloads() const
{
    return mLumPreloads;
}

DefaultMetricDefinitionsReader *KIVMainGUI::getDefaultMetricDefinitionsReader() const
{
    return mDefaultMetricDefinitionsReader;
}

void KIVMainGUI::loadInitialSession()
{
    MainGUI::loadInitialSession();
    const QString file = mArgParser ? mArgParser->getSessionFile() : QString();
    QString reason;
    if (file.isEmpty() || MainGUI::loadInitialSession(file, &reason))
        return;
    // Told as Load Session tells it, once the window is up: the file is read
    // before any window exists, and the start goes on without it.
    QTimer::singleShot(0, this, [this, file, reason] {
        OfflineBoxes::criticalMsgNonBlock(&mainWindow(), tr("Could not load session file"),
                                          unloadableSessionText(file, reason), QString());
    });
}

void KIVMainGUI::initProfilerInDebugger()
{
    if (!suiteEnvFlag("LUM_IN_KIV"))
        return;
    mLumPreloads = new LUMPreloads(this);
    connect(mLumPreloads, &LUMPreloads::startSession, this, &KIVMainGUI::continueStartSession);
    connect(mLumPreloads, &LUMPreloads::abortStartSession, this, &MainGUI::abortStartSession);
    // After every direct receiver of the start-up's end has run.
    connect(this, &MainGUI::sessionStartupComplete, this, &KIVMainGUI::startSampler,
            Qt::QueuedConnection);
    LUMResponseFactoryPlugin::registerOnce();
}

void KIVMainGUI::startSession(int numProcesses, bool fromAutoStartTool)
{
    mPendingNumProcesses = numProcesses;
    mPendingFromAutoStartTool = fromAutoStartTool;
    if (!suiteEnvFlag("LUM_IN_KIV") || !mLumPreloads) {
        MainGUI::startSession(numProcesses, fromAutoStartTool);
        return;
    }
    // A newer start discards the older reader and its answer.
    if (mDefaultMetricDefinitionsReader) {
        mDefaultMetricDefinitionsReader->disconnect(this);
        mDefaultMetricDefinitionsReader->deleteLater();
    }
    mMetricDefinitions = std::make_shared<MetricDefinitions>();

    Portal *portal = Portal::getInstance();
    auto *reader = new DefaultMetricDefinitionsReader(portal, this);
    mDefaultMetricDefinitionsReader = reader;
    if (portal) {
        const QString configDirectory = portal->info().configDir();
        if (!configDirectory.isEmpty())
            reader->setUserMetricsDirectory(
                    QDir(configDirectory).filePath(QStringLiteral("lum/metrics")));
    }
    // The controller adopts the definitions, then hands them to the preloads
    // object.
    connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &KIVMainGUI::defaultMetricDefinitionsLoaded);
    connect(reader, &DefaultMetricDefinitionsReader::error, this,
            &KIVMainGUI::defaultMetricDefinitionsReaderError);
    reader->start();
}

void KIVMainGUI::continueStartSession()
{
    MainGUI::startSession(mPendingNumProcesses, mPendingFromAutoStartTool);
}

void KIVMainGUI::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    if (mDefaultMetricDefinitionsReader) {
        mDefaultMetricDefinitionsReader->deleteLater();
        mDefaultMetricDefinitionsReader = nullptr;
    }
    if (!mMetricDefinitions)
        mMetricDefinitions = std::make_shared<MetricDefinitions>();
    *mMetricDefinitions = metricDefinitions;

    QString errorText;
    const bool filtered = suiteEnvFlag("CORE_METRICS_ONLY")
        ? mMetricDefinitions->applyFilter(MetricDefinitions::MetricFilterCoreOnly(), errorText)
        : mMetricDefinitions->applyFilter(MetricDefinitions::MetricFilterAcceptAll(), errorText);
    if (!filtered) {
        failProfilerStart(errorText);
        return;
    }
    if (!mLumPreloads) {
        MainGUI::abortStartSession();
        return;
    }
    mLumPreloads->probeApplication();
    // The preloads object collects the metric sources' libraries before the
    // start is prepared: a start that needs no wrapper task launches at
    // once, and its preloads are filled during that launch.
    mLumPreloads->defaultMetricDefinitionsLoaded(*mMetricDefinitions);
    // Otherwise the preloads object emits startSession or abortStartSession.
    if (mLumPreloads->prepareToStartSession(true))
        MainGUI::startSession(mPendingNumProcesses, mPendingFromAutoStartTool);
}

void KIVMainGUI::defaultMetricDefinitionsReaderError(const QString &errorMessage)
{
    if (mDefaultMetricDefinitionsReader) {
        // One failure ends the start; the reader's further errors are not
        // heard.
        mDefaultMetricDefinitionsReader->disconnect(this);
        mDefaultMetricDefinitionsReader->deleteLater();
        mDefaultMetricDefinitionsReader = nullptr;
    }
    failProfilerStart(tr("Failed to load default metrics definitions: %1").arg(errorMessage));
}

void KIVMainGUI::failProfilerStart(const QString &message)
{
    QMetaObject::invokeMethod(this, "killSession", Qt::QueuedConnection);
    OfflineBoxes::criticalMsgNonBlock(&mainWindow(), message);
    MainGUI::abortStartSession();
}

int KIVMainGUI::samplerSampleCount()
{
    // A text that reads as no number takes the default quietly here.
    return ::samplerSampleCount(UnreadableSampleCount::Quiet);
}

void KIVMainGUI::startSampler()
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    const int samples = samplerSampleCount();

    Command initPlugin = makeProfilerCommand(CMD_INIT_PLUGIN, nullptr);
    session->sendCommand(initPlugin);

    auto *action = new Action(this);
    Command init = makeProfilerCommand(CMD_LUM_INIT, action);
    init.setResponseExpected(true);
    init.addParameter(QStringLiteral("numSamples"), 2 * samples);
    init.addParameter(QStringLiteral("metricDefinitions"),
                      mMetricDefinitions ? mMetricDefinitions->toQVariantMap() : QVariantMap());
    init.addParameter(QStringLiteral("startOffset"), 0);
    init.addParameter(QStringLiteral("stopOffset"), 0);
    init.addParameter(QStringLiteral("timestamp"),
                      qlonglong(QDateTime::currentDateTime().toSecsSinceEpoch()));
    session->sendCommand(init);
}

void KIVMainGUI::startSnapshotTimers()
{
    KIVConfig *config = KIVConfig::getInstance();
    const int minutes = config ? config->getOfflineSnapshotInterval() : 0;
    if (!OfflineSupport::isOffline())
        return;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    if (minutes >= 1) {
        support->initializePeriodicSnapshotTimer(minutes);
        support->startPeriodicSnapshotTimer();
    }
    support->enableSignalSnapshots();
}

void KIVMainGUI::stopSnapshotTimers()
{
    if (!OfflineSupport::isOffline())
        return;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->disableSignalSnapshots();
    support->stopPeriodicSnapshotTimer();
    // A later session of the same run takes no periodic snapshots.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setOfflineSnapshotInterval(0);
}

void KIVMainGUI::disableMemoryDebugging()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setMemoryDebuggingTemporarilyDisabled(true);
    // The Tools menu's two memory windows.
    for (QAction *action : {mToolsMenuActions[MemoryUsageTool], mToolsMenuActions[MemoryStatisticsTool]}) {
        if (action)
            action->setEnabled(false);
    }
}
