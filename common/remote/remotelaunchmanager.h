#pragma once

#include "common/launch/remoteparams.h"
#include "common/protocol/exception.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Portal;
class RemoteLaunchManager;
class RemotePortal;

namespace RemoteConnectionState {
// Sent to listeners in this order for a change: AboutToChange, then Changed
// or Failed.
enum Enum { AboutToChange = 0, Changed = 1, Failed = 2 };
} // namespace RemoteConnectionState

Q_DECLARE_METATYPE(RemoteConnectionState::Enum)

// What the user sees of the switch: the window shown while a connection is
// made, and where the file dialogs browse. The GUI side (the connection
// dialogs) makes one for each manager through the factory it sets at
// start-up; without it the manager switches with nothing shown.
class RemoteLaunchView
{
public:
    virtual ~RemoteLaunchView();

    // Every file dialog browses this host, or the dialogs may browse the
    // remote one, the dialogs of source files as sourcesLocal says.
    virtual void setFilesLocal(bool allFilesLocal, bool sourcesLocal) = 0;

    // The window of a new attempt, replacing any earlier one. Its Cancel
    // reaches cancelButtonPressed(); a new prompt on the connection's
    // terminal stops the time-out (timerStop()) and an answer to it starts
    // it again (timerStart()).
    virtual void openConnecting(const QString &hostInfo, RemotePortal *portal) = 0;
    virtual void closeConnecting() = 0;
    // The attempt succeeded and the window stays, with OK reaching
    // okButtonPressed(); nothing when there is no window.
    virtual void showConnected() = 0;
    // The attempt failed or was cancelled; the window shows why, offers to
    // discard the reverse-connect request when asked, and its OK reaches
    // okButtonPressed(). Nothing when there is no window.
    virtual void showAttemptEnded(bool cancelled, const QString &reason, bool offerDiscard) = 0;
    virtual bool isDiscardRequest() const = 0;
    // Called from the window's own OK: it goes once that has returned.
    virtual void dismissConnecting() = 0;
    virtual void resetTerminal() = 0;
};

// Decides which portal the whole program works through: the in-process one
// or a remote portal built from the current remote launch setting (or from
// a reverse-connect request). It installs the portal, has its view show the
// connecting dialog while the connection is made, and goes back when the
// attempt fails or the link is lost. States:
//   local -> connecting (doConnect with a portal)
//   connecting -> connected (success) | failed, waiting for OK (failure,
//                 time-out, Cancel)
//   failed -> Failed announced, then goBack (OK)
//   connected -> lost (Failed announced) | local (goBack, turnOff)
// Every change is announced: AboutToChange before the portal is replaced
// (the system settings are written through the old portal first), Changed
// after (and re-read through the new one).
//
// Portal chain: a portal made from a reverse-connect request through a
// remote portal tunnels through it (tunnel()); only the newest is held, the
// carriers below are reached through tunnel().
class RemoteLaunchManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultConnectionTimeoutMs = 60000;

    static RemoteLaunchManager *getInstance();
    explicit RemoteLaunchManager(const QString &hostInfo);

    // Makes the view of each manager, when it first needs one.
    using ViewFactory = std::function<std::unique_ptr<RemoteLaunchView>(RemoteLaunchManager *)>;
    static void setViewFactory(ViewFactory factory);
    ~RemoteLaunchManager() override;

    void reset(const QString &hostInfo);

    // Whether the process-wide portal reaches a remote host.
    static bool isAnyRemote();
    bool isForwarding() const;
    // A remote portal that came from a reverse connection rather than from
    // the user's remote launch setting.
    static bool isForwarding(const Portal *portal);
    static void reconnectKIVClient();
    static bool needsReconnect();

    void doConnect(RemotePortal *portal, bool announce);
    bool parseReverseConnectArgs();
    void openConnectingToRemoteHostDialog();
    void closeConnectingToRemoteHostDialog();
    void disconnectStartupSignalsFromPortal();

    // The connection time-out: REMOTE_CONNECTION_TIMEOUT in milliseconds,
    // read at each start, or the default when unset or not a number.
    static int connectionTimeoutMs();

    RemotePortal *portal() const { return mPortal; }
    // Null until the factory has made one.
    RemoteLaunchView *view() const { return mView.get(); }
    QString hostInfo() const { return mHostInfo; }
    QString requestFile() const { return mRequestFile; }
    bool isCancelled() const { return mCancelled; }
    const QTimer &connectionTimer() const { return mTimer; }

signals:
    void connectionStateChanged(RemoteConnectionState::Enum state);
    void connectionAboutToChange();
    void connectionChanged();
    void connectionFailed();
    void reportException(Exception *exception);
    bool applyReverseConnectArgs();

public slots:
    void timerStart();
    void timerStop();
    void cancelButtonPressed();
    void okButtonPressed();
    void turnOff();
    void doForward(const RemoteParams::PreTcp &request, bool pending);
    void doPendingForward(bool queued = false);
    void goBack(bool queued = false);
    void argumentError(const QString &errorMsg);
    void doConnect();
    void onConnectSuccess();
    void onConnectFailure();
    void onConnectFailure(const QString &reason);
    void onConnectionLost();
    void onConnectionLost0();
    void resetTerminal();
    void onConnectTimedOut();

private:
    void handleAndEmitStateChange(RemoteConnectionState::Enum state);
    void goLocal();
    void readSystemSettings();
    void endAttempt(bool cancelled, const QString &reason);
    void postQueued(const char *slot);
    // The view, made by the factory on first use; null without a factory.
    RemoteLaunchView *ensureView();

    static RemoteLaunchManager *sInstance;

    QString mHostInfo;
    QString mRequestFile;
    RemoteParams::PreTcp mPendingForward;
    RemotePortal *mPortal = nullptr;
    std::unique_ptr<RemoteLaunchView> mView;
    bool mCancelled = false;
    QTimer mTimer;
};

// Replaces the running program by a fresh start of itself; returns only
// when that is not done: the exec failed, or the program was itself started
// by a restart a short while ago (a crash soon after a restart must end the
// program, not loop). Only async-signal-safe calls once prepared, so a crash
// handler may call it; the handler's installer calls prepareRestart() first.
void restart(int signalNumber);
// Takes the program's path and whether it was itself started by a restart.
void prepareRestart();
