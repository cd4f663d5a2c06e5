#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QString>

class AutoTerminalWidget;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class RemotePortal;

// Shown while a connection is made: a message naming the host, a busy bar,
// the connection's terminal for answering prompts, and Cancel. When the
// attempt ends it shows the outcome with OK and, for a reverse-connect
// request, offers to discard the request. It only presents: what Cancel and
// OK do is decided by whoever connects to its buttons.
class ConnectingToRemoteHostDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit ConnectingToRemoteHostDialog(const QString &hostName, QWidget *parent = nullptr);
    ~ConnectingToRemoteHostDialog() override;

    void setRemotePortal(RemotePortal *portal);
    void setDiscardRequestOptionVisible(bool visible);
    bool isDiscardRequest() const;

    void onConnectSuccess();
    void onConnectFailure(const QString &reason);
    void setCancelled();
    void internalFailureHandling();
    void resetTerminal();

    // Escape and closing the window never bypass the buttons: OK once the
    // attempt has ended, Cancel before.
    void reject() override;

    QLabel *messageLabel() const { return mMessageLabel; }
    QProgressBar *progressBar() const { return mProgressBar; }
    AutoTerminalWidget *terminalWidget() const { return mTerminalWidget; }
    QCheckBox *discardRequestCheckBox() const { return mDiscardRequest; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    QPushButton *cancelButton() const { return mCancelButton; }

public slots:
    void updateFixedHeightConstraint(bool terminalVisible);

private:
    void endAttempt();
    void showOkButton();

    QVBoxLayout *mLayout = nullptr;
    QLabel *mMessageLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    AutoTerminalWidget *mTerminalWidget = nullptr;
    QCheckBox *mDiscardRequest = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
    QString mHostName;
    bool mDiscardRequestOptionVisible = false;
    QPushButton *mCancelButton = nullptr;
};
