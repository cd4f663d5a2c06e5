#pragma once

#include "common/config/remotelaunchsettings.h"
#include "common/widgets/fixedheightdialog.h"

#include <QString>

class HostnameComboBox;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Edits one remote launch setting: name, host (or hosts of a login through
// gateways), installation directory, script, private key, where sources are
// looked for, keep-alive and proxying through the login host. It never
// writes the configuration: the caller takes getSettings() once accepted.
class RemoteLaunchOptions : public FixedHeightDialog
{
    Q_OBJECT

public:
    RemoteLaunchOptions(QWidget *parent, const RemoteLaunchSettings &setting);
    ~RemoteLaunchOptions() override;

    RemoteLaunchSettings getSettings() const;
    QString interpretPathToKIV() const;
    // What the user typed to name an installation (a directory inside it,
    // or a program in one) as the installation's top directory.
    static QString interpretInstallationPath(const QString &typed);
    bool isHostnameValid() const;
    // Why the host text names no route that ssh takes as typed (a host name
    // with a blank, "login 1", is read as two hosts); empty when it does.
    static QString hostnameProblem(const QString &text);
    QLabel *hostnameProblemLabel() const { return mHostnameProblem; }
    QString placeholderText() const { return mPlaceholderText; }

    // The local user name for the host placeholder: LOGNAME, USER or
    // USERNAME, the first that is set and not empty, else "<user>".
    static QString localUserName();

    QLineEdit *connectionName() const { return mConnectionName; }
    HostnameComboBox *hostname() const { return mHostname; }
    QLabel *multiHopHelpLabel() const { return mMultiHopHelpLabel; }
    QLabel *pathToKIVLabel() const { return mPathToKIVLabel; }
    QLineEdit *pathToKIV() const { return mPathToKIV; }
    QLabel *userScriptLabel() const { return mUserScriptLabel; }
    QLineEdit *userScript() const { return mUserScript; }
    QLabel *privateKeyLabel() const { return mPrivateKeyLabel; }
    QLineEdit *privateKeyPath() const { return mPrivateKeyPath; }
    QPushButton *selectPrivateKeyFileButton() const { return mSelectPrivateKeyFileButton; }
    QCheckBox *alwaysLookForSourceFilesLocally() const { return mAlwaysLookForSourceFilesLocally; }
    QCheckBox *keepAlivePacketEnableCheckBox() const { return mKeepAlivePacketEnableCheckBox; }
    QSpinBox *keepAlivePacketIntervalSpinBox() const { return mKeepAlivePacketIntervalSpinBox; }
    QCheckBox *proxyThroughLoginNodeCheckBox() const { return mProxyThroughLoginNodeCheckBox; }
    QPushButton *testRemoteLaunchButton() const { return mTestRemoteLaunchButton; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    QPushButton *okButton() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void testRemoteLaunch();
    void updateEnabledStates();
    void selectPrivateKeyFileDialog();
    void on_hostname_currentTextChanged();
    void on_multiHopHelpLabel_linkActivated(const QString &link);
    void on_buttonBox_helpRequested();

private:
    void buildForm();

    QString mPlaceholderText;
    int mSettingId = 0;

    QLineEdit *mConnectionName = nullptr;
    HostnameComboBox *mHostname = nullptr;
    QLabel *mMultiHopHelpLabel = nullptr;
    QLabel *mHostnameProblem = nullptr;
    QLabel *mPathToKIVLabel = nullptr;
    QLineEdit *mPathToKIV = nullptr;
    QLabel *mUserScriptLabel = nullptr;
    QLineEdit *mUserScript = nullptr;
    QLabel *mPrivateKeyLabel = nullptr;
    QLineEdit *mPrivateKeyPath = nullptr;
    QPushButton *mSelectPrivateKeyFileButton = nullptr;
    QCheckBox *mAlwaysLookForSourceFilesLocally = nullptr;
    QCheckBox *mKeepAlivePacketEnableCheckBox = nullptr;
    QSpinBox *mKeepAlivePacketIntervalSpinBox = nullptr;
    QCheckBox *mProxyThroughLoginNodeCheckBox = nullptr;
    QPushButton *mTestRemoteLaunchButton = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
};
