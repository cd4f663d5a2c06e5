/*
 * Switches the program between the local portal, a remote one and chains of remote portals
 * tunnelled through each other. doConnect installs a portal, opens the progress view and starts
 * the timer and the link; the attempt ends in onConnectSuccess or, on failure, time-out or cancel,
 * in endAttempt, after which the OK button leads to goBack. AboutToChange is sent while the old
 * portal is still installed, and Changed or Failed follows. These steps share mPortal, the view
 * and the request file, and many are queued so that their caller returns first. The last part
 * re-executes the program after a crash.
 */
#include "common/remote/remotelaunchmanager.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/remote/remoteportal.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/eventsleep.h"
#include "common/utils/filename.h"
#include "common/utils/pathbytes.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>

#include <atomic>
#include <cstring>
#include <ctime>
#include <limits>

#include <unistd.h>

extern char **environ;

// Set by the constructor when no other manager is registered, and cleared only by the destructor
// of that same manager.
RemoteLaunchManager *RemoteLaunchManager::sInstance = nullptr;

namespace {

KIVConfig *config()
{
    return KIVConfig::getInstance();
}

RemoteLaunchManager::ViewFactory &viewFactory()
{
    static RemoteLaunchManager::ViewFactory factory;
    return factory;
}

// The portals below `portal` down the tunnel chain, without those that
// `keep` itself runs through (they carry it). Deleted by the caller after
// the portal above them, whose tunnel shares their link.
QList<RemotePortal *> carriersToEnd(RemotePortal *portal, RemotePortal *keep)
{
    QList<RemotePortal *> spared;
    for (RemotePortal *p = keep; p; p = p->tunnel())
        spared << p;
    QList<RemotePortal *> carriers;
    // If C runs through B and B through A, replacing C by a portal that also runs through A gives
    // just B: C is left to the caller, and the walk stops at A because everything below a spared
    // portal is spared too. With a null `keep` it gives B and A.
    for (RemotePortal *p = portal ? portal->tunnel() : nullptr; p && !spared.contains(p);
         p = p->tunnel())
        carriers << p;
    return carriers;
}

} // namespace

RemoteLaunchView::~RemoteLaunchView() = default;

void RemoteLaunchManager::setViewFactory(ViewFactory factory)
{
    viewFactory() = std::move(factory);
}

RemoteLaunchView *RemoteLaunchManager::ensureView()
{
    // The view is made on first use. Without a factory it stays null, so callers test the result,
    // and a factory set later is still picked up by the next call.
    if (!mView && viewFactory())
        mView = viewFactory()(this);
    return mView.get();
}

bool RemoteLaunchManager::isAnyRemote()
{
    return Portal::getLocation() == Portal::Remote;
}

RemoteLaunchManager *RemoteLaunchManager::getInstance()
{
    if (!sInstance)
        sInstance = new RemoteLaunchManager(QStringLiteral("localhost"));
    return sInstance;
}

RemoteLaunchManager::RemoteLaunchManager(const QString &hostInfo)
    : mHostInfo(hostInfo)
{
    // Queued connections can only carry the state once its type is registered.
    qRegisterMetaType<RemoteConnectionState::Enum>();
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &RemoteLaunchManager::onConnectTimedOut);
    if (!sInstance)
        sInstance = this;
}

RemoteLaunchManager::~RemoteLaunchManager()
{
    mTimer.stop();
    closeConnectingToRemoteHostDialog();
    if (sInstance == this)
        sInstance = nullptr;
}

void RemoteLaunchManager::reset(const QString &hostInfo)
{
    mHostInfo = hostInfo;
}

bool RemoteLaunchManager::isForwarding() const
{
    return isForwarding(mPortal);
}

bool RemoteLaunchManager::isForwarding(const Portal *portal)
{
    const auto *remote = qobject_cast<const RemotePortal *>(portal);
    if (!remote)
        return false;
    // A remote portal counts as forwarded when it runs through another, or when the configuration
    // does not ask for remote launch, so that the portal must have come from a request. Without a
    // configuration each remote portal counts.
    return remote->tunnel() || !(config() && config()->remoteLaunchEnabled());
}

void RemoteLaunchManager::reconnectKIVClient()
{
    // Called by name without arguments, this reaches the overload that reads the configuration. It
    // is queued so that the portal is not replaced while the caller may still be using it.
    QMetaObject::invokeMethod(getInstance(), "doConnect", Qt::QueuedConnection);
}

bool RemoteLaunchManager::needsReconnect()
{
    KIVConfig *settings = config();
    auto *remote = qobject_cast<RemotePortal *>(Portal::getInstance());
    // With remote launch off, a reconnect is needed only to get away from a remote portal.
    if (!settings || !settings->remoteLaunchEnabled())
        return remote != nullptr;
    if (!remote)
        return true;
    // The settings are put into the same list form as the live connection's parameters, so that
    // the two can be compared as a whole.
    RemoteParams::Ssh ssh;
    ssh.hostnames = settings->getRemoteLaunchHostname();
    ssh.remoteInstallPath = settings->getRemoteLaunchPath();
    ssh.privateKeyPath = settings->getRemoteLaunchPrivateKeyPath();
    ssh.userScript = settings->getRemoteLaunchUserScript();
    if (!remote->isSameConnection(ssh.asList()))
        return true;
    const bool sourcesLocal = Portal::getSourceFilesLocation() == Portal::Local;
    if (settings->isLocalSources() != sourcesLocal)
        return true;
    return settings->keepAlivePacketInterval() != remote->keepAliveInterval();
}

void RemoteLaunchManager::handleAndEmitStateChange(RemoteConnectionState::Enum state)
{
    switch (state) {
    case RemoteConnectionState::AboutToChange:
        // Each host keeps its own system configuration: write it back through
        // the portal that is about to go.
        if (config() && Portal::getInstance() && Portal::getInstance()->utils())
            config()->writeSystemSettings();
        emit connectionAboutToChange();
        break;
    case RemoteConnectionState::Changed:
        emit connectionChanged();
        break;
    case RemoteConnectionState::Failed:
        emit connectionFailed();
        break;
    }
    // Comes after the specific signal, so directly connected slots of that one have already run.
    emit connectionStateChanged(state);
}

void RemoteLaunchManager::readSystemSettings()
{
    if (config())
        config()->readSystemSettings();
}

void RemoteLaunchManager::postQueued(const char *slot)
{
    // The name is looked up at run time: moc must know a slot of that name callable without
    // arguments, or Qt only prints a warning and nothing is called.
    QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
}

void RemoteLaunchManager::doConnect()
{
    RemotePortal *portal = nullptr;
    KIVConfig *settings = config();
    if (settings && settings->remoteLaunchEnabled()) {
        portal = new RemotePortal(settings->getRemoteLaunchHostname(),
                                  settings->getRemoteLaunchPath(),
                                  settings->getRemoteLaunchPrivateKeyPath(),
                                  settings->getRemoteLaunchUserScript(), {QStringLiteral("-C")});
        portal->setKeepAliveInterval(settings->keepAlivePacketInterval());
    }
    // With remote launch off the portal is still null here, which makes the other overload go
    // local.
    doConnect(portal, true);
}

void RemoteLaunchManager::goLocal()
{
    Portal::setLocal(true);
    if (RemoteLaunchView *view = ensureView())
        view->setFilesLocal(true, true);
    mPortal = nullptr;
    // Read after the switch, so the settings come through the portal now installed, and before
    // Changed, so its listeners find them loaded.
    readSystemSettings();
    handleAndEmitStateChange(RemoteConnectionState::Changed);
}

void RemoteLaunchManager::doConnect(RemotePortal *portal, bool announce)
{
    // Left set from an earlier cancel, this would make the handlers ignore the result of the new
    // attempt.
    mCancelled = false;
    if (announce)
        handleAndEmitStateChange(RemoteConnectionState::AboutToChange);

    if (!portal) {
        // The installed portal goes with setLocal; the carriers below it
        // would otherwise keep their ssh processes.
        const QList<RemotePortal *> carriers = carriersToEnd(mPortal, nullptr);
        // The chain was walked beforehand, because this call deletes the portal from which the
        // ones below are reached.
        goLocal();
        qDeleteAll(carriers);
        return;
    }

    bool deletePrevious = true;
    // When goBack returns from C to its carrier B, the walk starts at B, which is spared at once:
    // the list stays empty and setRemote deletes only C.
    QList<RemotePortal *> carriers;
    if (mPortal && mPortal != portal) {
        if (portal->tunnel() == mPortal) {
            // The current portal now carries the new one.
            mPortal->disconnect(this);
            deletePrevious = false;
        } else {
            // Replaced: every carrier of the old chain goes too, but not
            // those the new portal runs through.
            carriers = carriersToEnd(mPortal, portal);
        }
    }

    mHostInfo = portal->hostInfo();
    // Set before setRemote deletes the previous portal, so that nothing running during that
    // deletion finds the old pointer here.
    mPortal = portal;
    connect(portal, &QObject::destroyed, this, &RemoteLaunchManager::resetTerminal);
    // The replaced portal goes here and its carriers only on the next line, since it still uses
    // their link while it is being destroyed.
    Portal::setRemote(portal, deletePrevious);
    qDeleteAll(carriers);

    // Sources may be read from this machine although the program runs on the other; without a
    // configuration they are read remotely.
    const bool localSources = config() && config()->isLocalSources();
    if (localSources)
        Portal::setLocalSourceCodeReader();
    else
        Portal::setRemoteSourceCodeReader();
    if (RemoteLaunchView *view = ensureView())
        view->setFilesLocal(false, localSources);

    // Connected before start() so that an early result is not lost, and queued so that it is
    // handled only after this function has returned.
    connect(portal, &RemotePortal::connectionSucceeded, this,
            &RemoteLaunchManager::onConnectSuccess, Qt::QueuedConnection);
    connect(portal, &RemotePortal::connectionFailed, this,
            qOverload<const QString &>(&RemoteLaunchManager::onConnectFailure),
            Qt::QueuedConnection);

    openConnectingToRemoteHostDialog();
    // Started before the link, so that time spent inside start() counts towards the limit.
    timerStart();
    portal->setProxyThroughLoginNode(config() && config()->getProxyThroughLoginNode());
    portal->start();
}

int RemoteLaunchManager::connectionTimeoutMs()
{
    // Read afresh at each start: the user may change it between attempts.
    TemporaryEnvVarCachingDisabler fresh;
    // A result of 5000 is used as it is, 0 lets the timer fire on the next pass of the event loop,
    // and -1 or 3000000000 (an int ends at 2147483647) give the default.
    const qint64 ms = suiteEnvInt("REMOTE_CONNECTION_TIMEOUT", qint64(DefaultConnectionTimeoutMs));
    // A timer cannot wait a negative time, nor longer than an int holds:
    // such a value would mean no time-out at all, or a wrapped one.
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        return DefaultConnectionTimeoutMs;
    return int(ms);
}

void RemoteLaunchManager::openConnectingToRemoteHostDialog()
{
    // A dialog kept open after an earlier success goes now; any other is
    // replaced (and deleted) as well, never left behind.
    if (RemoteLaunchView *view = ensureView())
        view->openConnecting(mHostInfo, mPortal);
}

void RemoteLaunchManager::closeConnectingToRemoteHostDialog()
{
    if (mView)
        mView->closeConnecting();
}

void RemoteLaunchManager::timerStart()
{
    mTimer.setSingleShot(true);
    mTimer.start(connectionTimeoutMs());
}

void RemoteLaunchManager::timerStop()
{
    mTimer.stop();
}

void RemoteLaunchManager::onConnectTimedOut()
{
    if (!mCancelled)
        onConnectFailure(QStringLiteral("Connection Timed Out"));
}

void RemoteLaunchManager::disconnectStartupSignalsFromPortal()
{
    // Removes only the connections that belong to an attempt; those for exceptions and a lost
    // connection are made after a success and are not touched here.
    if (!mPortal)
        return;
    disconnect(mPortal, &QObject::destroyed, this, nullptr);
    disconnect(mPortal, &RemotePortal::connectionSucceeded, this, nullptr);
    disconnect(mPortal, &RemotePortal::connectionFailed, this, nullptr);
}

void RemoteLaunchManager::onConnectSuccess()
{
    // Disconnecting does not withdraw a queued call that is already posted, so a success can still
    // arrive after a cancel, or after the portal is gone.
    if (mCancelled || !mPortal)
        return;
    // The request counts as answered from here on: should the arguments below be refused, the view
    // is told that there is no request file.
    mRequestFile.clear();
    timerStop();
    disconnectStartupSignalsFromPortal();

    if (isForwarding()) {
        // On a false return parseReverseConnectArgs has ended the attempt and shown the reason
        // itself, if there was a portal.
        if (!parseReverseConnectArgs())
            return;
        // The session that asked for this connection may name the system
        // configuration of its host; the store reads it through this portal.
        const QString systemConfig
            = ArgParser::commandLine ? ArgParser::commandLine->getSystemConfig() : QString();
        if (!systemConfig.isEmpty())
            mPortal->setSystemConfigPath(systemConfig);
        // Follows setSystemConfigPath so that the named configuration is the one read, and comes
        // before the arguments are applied, so their receivers find it loaded.
        readSystemSettings();
        // An emitted signal returns the value of the last slot that ran directly, or false when
        // nothing is connected; so without a receiver the function stops here and Changed is not
        // sent.
        if (!emit applyReverseConnectArgs())
            return;
    } else {
        readSystemSettings();
    }

    connect(mPortal, &RemotePortal::reportException, this, &RemoteLaunchManager::reportException,
            Qt::DirectConnection);
    // Queued, so that the portal has left the function that noticed the loss before anything here
    // reacts to it.
    connect(mPortal, &Portal::connectionLost, this, &RemoteLaunchManager::onConnectionLost,
            Qt::QueuedConnection);

    if (suiteEnvFlag("KEEP_REMOTE_TERMINAL") && mView)
        mView->showConnected();
    else
        closeConnectingToRemoteHostDialog();
    // Sent last, when the settings and arguments of the new host are in place.
    handleAndEmitStateChange(RemoteConnectionState::Changed);
}

void RemoteLaunchManager::endAttempt(bool cancelled, const QString &reason)
{
    // Both failure and cancel end here. The unconnected portal stays installed, with the view
    // showing the outcome, until goBack takes it down or another connection replaces it.
    timerStop();
    if (cancelled)
        mCancelled = true;
    if (mView)
        mView->showAttemptEnded(cancelled, reason, !mRequestFile.isEmpty());
    disconnectStartupSignalsFromPortal();
}

void RemoteLaunchManager::onConnectFailure(const QString &reason)
{
    // After a cancel the view already shows its outcome, and a late failure or time-out must not
    // overwrite it.
    if (mCancelled)
        return;
    endAttempt(false, reason);
}

void RemoteLaunchManager::onConnectFailure()
{
    onConnectFailure(QString());
}

void RemoteLaunchManager::cancelButtonPressed()
{
    endAttempt(true, QString());
}

void RemoteLaunchManager::okButtonPressed()
{
    if (mView && mView->isDiscardRequest() && !mRequestFile.isEmpty()) {
        // A request file name that is still set means its connection did not succeed, so the file
        // is removed through the portal below the current one, which cannot do it itself.
        Portal *below = Portal::getInstance() ? Portal::getInstance()->tunnelOrLocal() : nullptr;
        if (below)
            below->removeFile(mRequestFile); // a failed removal is not reported
    }
    mRequestFile.clear();
    if (mView)
        mView->dismissConnecting();
    // Posted calls run in order: the first cuts the portal's connections and reports Failed, the
    // second then looks for a portal to return to. Both wait until the view's button handler has
    // returned.
    postQueued("onConnectionLost0");
    postQueued("goBack");
}

void RemoteLaunchManager::goBack(bool queued)
{
    if (queued) {
        postQueued("goBack");
        return;
    }
    // Announced once here; this is why doConnect is told below not to announce again.
    handleAndEmitStateChange(RemoteConnectionState::AboutToChange);

    RemotePortal *p = mPortal ? mPortal->tunnel() : nullptr;
    // If C runs through B and B through A, and only A is still connected, the first round deletes
    // C and then B, and the second makes A current. When no carrier is connected the loop runs out
    // and the program goes local.
    while (p) {
        if (p->isConnected()) {
            // The carrier becomes current again as it is, without a new
            // connection; setRemote deletes the portal above it.
            doConnect(p, false);
            return;
        }
        // True in the first round at most. The top portal must go before its carrier, whose link
        // it uses.
        if (mPortal) {
            Portal::setRemote(nullptr, true);
            mPortal = nullptr;
        }
        // Read before the delete, as the way down the chain goes through p.
        RemotePortal *below = p->tunnel();
        delete p;
        p = below;
    }

    // Otherwise needsReconnect() would find remote launch enabled with a local portal and ask for
    // a reconnect.
    if (config())
        config()->setRemoteLaunchEnabled(false);
    mCancelled = false;
    goLocal();
}

void RemoteLaunchManager::turnOff()
{
    // Takes the whole chain down, unlike goBack, which stops at the first carrier that is still
    // connected.
    if (!mPortal)
        return;
    if (config())
        config()->setRemoteLaunchEnabled(false);
    // Read while mPortal still exists; setRemote deletes it below.
    RemotePortal *below = mPortal->tunnel();
    // Sent before the portal goes, since the system settings are written back through it.
    handleAndEmitStateChange(RemoteConnectionState::AboutToChange);
    Portal::setRemote(nullptr, true);
    mPortal = nullptr;
    while (below) {
        RemotePortal *next = below->tunnel();
        delete below;
        below = next;
    }
    readSystemSettings();
    handleAndEmitStateChange(RemoteConnectionState::Changed);
}

void RemoteLaunchManager::doForward(const RemoteParams::PreTcp &request, bool pending)
{
    mRequestFile = request.requestFilename;
    // A pending request is only stored, to be carried out by doPendingForward; a second one
    // replaces the first.
    if (pending) {
        mPendingForward = request;
        return;
    }
    Portal *current = Portal::getInstance();
    // The portal in use now decides how to reach the new host. With no portal the null makes
    // doConnect go local.
    doConnect(current ? current->forward(request) : nullptr, true);
}

void RemoteLaunchManager::doPendingForward(bool queued)
{
    if (!mPendingForward.isValid())
        return;
    if (queued) {
        postQueued("doPendingForward");
        return;
    }
    // Code further down the stack is waiting in an event loop and may be using the current portal,
    // so the switch is put off until the sleep is over.
    if (eventSleep::isActive()) {
        eventSleep::invokeLater(this, "doPendingForward");
        return;
    }
    const RemoteParams::PreTcp request = mPendingForward;
    // Replaced before connecting, so that a second posted call does not forward the same request
    // again.
    mPendingForward = RemoteParams::PreTcp();
    // Set again because an attempt that succeeded since doForward has cleared it.
    mRequestFile = request.requestFilename;
    Portal *current = Portal::getInstance();
    doConnect(current ? current->forward(request) : nullptr, true);
}

bool RemoteLaunchManager::parseReverseConnectArgs()
{
    if (!mPortal)
        return false;
    const QStringList arguments = mPortal->reverseConnectArgs();
    // Stays at its zero value when the host gives no valid system information, and the arguments
    // are parsed with that.
    Platform::Enum platform = Platform::Enum();
    if (PortalUtils *utils = mPortal->utils()) {
        const auto info = utils->getSystemInfo();
        if (info.isValid())
            platform = info.value().getPlatform();
    }
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    // Without a current tool there is nothing to check the arguments, which counts as success.
    const QString error = tool ? tool->setGlobalArgParser(arguments, platform) : QString();
    if (!error.isEmpty()) {
        argumentError(error);
        return false;
    }
    return true;
}

void RemoteLaunchManager::argumentError(const QString &errorMsg)
{
    // Ending the attempt leaves mPortal installed, so the error can still be printed on the remote
    // side afterwards.
    onConnectFailure(tr("Argument error: %1").arg(errorMsg));
    if (mPortal && mPortal->utils())
        mPortal->utils()->printToStdErr(errorMsg + QLatin1Char('\n'));
}

void RemoteLaunchManager::onConnectionLost()
{
    // Posted once more, so calls already waiting in the event queue run before the portal's
    // connections are cut.
    postQueued("onConnectionLost0");
}

void RemoteLaunchManager::onConnectionLost0()
{
    // Cut first, so that further signals from a broken portal start no new round. The portal
    // itself is not removed here.
    if (mPortal) {
        disconnect(mPortal, &RemotePortal::reportException, this, nullptr);
        disconnect(mPortal, &Portal::connectionLost, this, nullptr);
    }
    resetTerminal();
    handleAndEmitStateChange(RemoteConnectionState::Failed);
}

void RemoteLaunchManager::resetTerminal()
{
    if (mView)
        mView->resetTerminal();
}

namespace {

// The start time (seconds since the epoch) of a program that a restart
// started; a crash within RestartGuardSeconds of it does not restart again.
constexpr char kRestartedAtVariable[] = "STRIX_RESTARTED_AT";
// Keeps a program that crashes right after its start from restarting itself without end.
constexpr qint64 RestartGuardSeconds = 60;
// Entries of the environment handed on; more are dropped.
constexpr int MaxRestartEnvironment = 4096;

// Everything a restart needs, made before any crash, so that the restart
// itself runs only async-signal-safe calls (it runs inside a crash handler).
struct RestartData
{
    QByteArray program;
    qint64 restartedAt = 0; // when this program was started by a restart; 0: it was not
    // The longest marker takes 44 bytes: 18 for the name, one for "=", at most 24 digits and the
    // closing null.
    char marker[64] = {};
    // The two extra places are for the marker and the closing null. At 8 bytes a pointer the array
    // takes about 32 KB, which is too much for a small signal stack, so it lives in this object.
    const char *environment[MaxRestartEnvironment + 2] = {};
    std::atomic<bool> prepared {false};
    std::atomic<int> restarting {0};
};

RestartData &restartData()
{
    static RestartData *const data = new RestartData;
    return *data;
}

// Writes "<name>=<seconds>" into the buffer, with signal-safe work only.
void formatMarker(char *buffer, size_t size, qint64 seconds)
{
    const size_t nameLength = std::strlen(kRestartedAtVariable);
    char digits[24];
    int count = 0;
    // Collects the digits from the last to the first, so 125 is stored as 5, 2, 1 and written out
    // backwards below. The body runs at least once, which gives "0" for zero; the value must not
    // be negative.
    do {
        digits[count++] = char('0' + seconds % 10);
        seconds /= 10;
    } while (seconds > 0 && count < int(sizeof digits));
    // Counts the "=" and the closing null as well. A buffer that is too small gets an empty string
    // and never a marker cut short.
    if (nameLength + 1 + size_t(count) + 1 > size) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, kRestartedAtVariable, nameLength);
    size_t at = nameLength;
    buffer[at++] = '=';
    while (count > 0)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
}

} // namespace

void prepareRestart()
{
    // Call this at start-up: it allocates memory, which must not be left to a signal handler.
    RestartData &d = restartData();
    d.program = pathToBytes(QDir(Singleton<ZorvaneGlobals>::instance()->libexecPath())
                                .filePath(QLatin1String(FileName::suiteExecutable)));
    bool ok = false;
    const qint64 startedAt = qgetenv(kRestartedAtVariable).toLongLong(&ok);
    // A variable that is missing, not a number or not positive counts as a normal start.
    d.restartedAt = ok && startedAt > 0 ? startedAt : 0;
    // Stored last, so that a handler that sees true also sees the finished path and time.
    d.prepared.store(true);
}

void restart(int)
{
    RestartData &d = restartData();
    // A second crash while restarting (in here) must not restart again.
    if (d.restarting.exchange(1) != 0)
        return;
    if (!d.prepared.load())
        prepareRestart();
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 seconds = now.tv_sec;
    // With a restart at 1000, a crash at 1030 ends here while one at 1060 restarts again; a clock
    // set back to before 1000 does not block it. This return leaves `restarting` at 1, so later
    // calls do nothing either.
    if (d.restartedAt > 0 && seconds >= d.restartedAt
        && seconds - d.restartedAt < RestartGuardSeconds)
        return;

    // The environment as it is now, with the new program's start time.
    const size_t markerLength = std::strlen(kRestartedAtVariable);
    int count = 0;
    for (char **entry = environ; entry && *entry && count < MaxRestartEnvironment; ++entry) {
        // An old marker is left out, or the new program could read that one instead of its own.
        // The "=" must follow directly, so a variable whose longer name merely begins the same way
        // is kept.
        if (std::strncmp(*entry, kRestartedAtVariable, markerLength) == 0
            && (*entry)[markerLength] == '=')
            continue;
        // Only the pointer is copied; the strings stay where they are until execve has read them.
        d.environment[count++] = *entry;
    }
    formatMarker(d.marker, sizeof d.marker, seconds);
    // The loop ends with count at 4096 at most, so the marker and the null after it go to places
    // 4096 and 4097, the last two of the array.
    d.environment[count++] = d.marker;
    d.environment[count] = nullptr;
    // The new program gets its own path as the only argument; those of the crashed run are not
    // handed on.
    const char *argv[] = {d.program.constData(), nullptr};
    ::execve(d.program.constData(), const_cast<char *const *>(argv),
             const_cast<char *const *>(d.environment));
    // The exec failed: the caller ends the program.
    d.restarting.store(0);
}
