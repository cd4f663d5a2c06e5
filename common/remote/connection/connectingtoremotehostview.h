#pragma once

#include "common/remote/remotelaunchmanager.h"

#include <QPointer>

class ConnectingToRemoteHostDialog;

// The remote launch manager's view in the program: the connecting dialog,
// a child of the main window, and the file dialogs' local or remote state.
class ConnectingToRemoteHostView : public RemoteLaunchView
{
public:
    explicit ConnectingToRemoteHostView(RemoteLaunchManager *manager);
    ~ConnectingToRemoteHostView() override;

    // Gives every remote launch manager this view; start-up calls it once.
    static void install();
    // The open dialog of a manager's attempt, or null.
    static ConnectingToRemoteHostDialog *dialogOf(const RemoteLaunchManager *manager);

    ConnectingToRemoteHostDialog *dialog() const;

    void setFilesLocal(bool allFilesLocal, bool sourcesLocal) override;
    void openConnecting(const QString &hostInfo, RemotePortal *portal) override;
    void closeConnecting() override;
    void showConnected() override;
    void showAttemptEnded(bool cancelled, const QString &reason, bool offerDiscard) override;
    bool isDiscardRequest() const override;
    void dismissConnecting() override;
    void resetTerminal() override;

private:
    RemoteLaunchManager *const mManager;
    // Owned here, but a child of the main window, which may go first: guarded.
    QPointer<ConnectingToRemoteHostDialog> mDialog;
};
