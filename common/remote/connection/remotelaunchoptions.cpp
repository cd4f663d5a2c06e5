#include "common/remote/connection/remotelaunchoptions.h"

#include "common/remote/connection/testremotelaunchdialog.h"
#include "common/remote/connection/hostnamecombobox.h"
#include "common/remote/connection/sshconnector.h"
#include "common/remote/connection/terminalsshprocess.h"
#include "common/utils/expandvars.h"
#include "common/utils/filename.h"
#include "common/widgets/filedialog.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

constexpr char kHelpPage[] = "strix/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system";

QLabel *fieldLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

bool isInstallationSubdirectory(const QString &component)
{
    return component == QLatin1String("bin") || component == QLatin1String("lib")
        || component == QLatin1String("libexec");
}

} // namespace

RemoteLaunchOptions::RemoteLaunchOptions(QWidget *parent, const RemoteLaunchSettings &setting)
    : FixedHeightDialog(parent)
    , mSettingId(setting.id)
{
    buildForm();
    mPlaceholderText = QStringLiteral("%1@<hostname>").arg(localUserName());
    mHostname->setPlaceholderText(mPlaceholderText);
    mPathToKIV->setText(QString::fromUtf8(FileNameSuiteInstallationDirectorySystem));

    connect(mTestRemoteLaunchButton, &QPushButton::clicked, this,
            &RemoteLaunchOptions::testRemoteLaunch);
    connect(mSelectPrivateKeyFileButton, &QPushButton::clicked, this,
            &RemoteLaunchOptions::selectPrivateKeyFileDialog);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this,
            &RemoteLaunchOptions::on_buttonBox_helpRequested);
    connect(mHostname, &QComboBox::currentTextChanged, this,
            &RemoteLaunchOptions::updateEnabledStates);
    connect(mHostname, &QComboBox::currentTextChanged, this,
            &RemoteLaunchOptions::on_hostname_currentTextChanged);
    connect(mMultiHopHelpLabel, &QLabel::linkActivated, this,
            &RemoteLaunchOptions::on_multiHopHelpLabel_linkActivated);
    connect(mPathToKIV, &QLineEdit::textChanged, this, &RemoteLaunchOptions::updateEnabledStates);
    connect(mKeepAlivePacketEnableCheckBox, &QCheckBox::stateChanged, this,
            &RemoteLaunchOptions::updateEnabledStates);

    const bool existing = !setting.host.isNull();
    if (existing) {
        mConnectionName->setText(setting.name);
        mHostname->setEditText(setting.host);
        mPathToKIV->setText(setting.path);
        mPrivateKeyPath->setText(setting.privateKeyPath);
        mUserScript->setText(setting.script);
        mAlwaysLookForSourceFilesLocally->setChecked(setting.localSourceFiles);
        // The sign says on or off; the magnitude is the period either way.
        mKeepAlivePacketEnableCheckBox->setChecked(setting.keepAliveInterval > 0);
        mKeepAlivePacketIntervalSpinBox->setValue(setting.keepAliveInterval > 0
                                                      ? setting.keepAliveInterval
                                                      : -setting.keepAliveInterval);
        mProxyThroughLoginNodeCheckBox->setChecked(setting.proxyThroughLogin);
    }
    updateEnabledStates();
    on_hostname_currentTextChanged();
    if (!existing)
        mHostname->setFocus();
}

RemoteLaunchOptions::~RemoteLaunchOptions() = default;

void RemoteLaunchOptions::buildForm()
{
    setObjectName(QStringLiteral("RemoteLaunchOptions"));
    setModal(true);
    resize(818, 358);
    setWindowTitle(tr("Remote Launch Settings"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);

    auto *connectionNameLabel = fieldLabel(QStringLiteral("connectionNameLabel"),
                                           tr("Connection Name:"), this);
    mConnectionName = new QLineEdit(this);
    mConnectionName->setObjectName(QStringLiteral("connectionName"));
    mConnectionName->setToolTip(
        tr("<html><head/><body><p>An Optional name for the connection.</p><p>If no name is "
           "provided <span style=\" font-style:italic;\">Host Name</span> will be "
           "used.</p></body></html>"));
    mConnectionName->setPlaceholderText(tr("Optional"));
    grid->addWidget(connectionNameLabel, 0, 0);
    grid->addWidget(mConnectionName, 0, 1);

    auto *hostnameLabel = fieldLabel(QStringLiteral("hostnameLabel"), tr("&Host Name:"), this);
    mHostname = new HostnameComboBox(this);
    mHostname->setObjectName(QStringLiteral("hostname"));
    mHostname->setToolTip(tr("The host name of the machine to connect to."));
    hostnameLabel->setBuddy(mHostname);
    grid->addWidget(hostnameLabel, 1, 0);
    grid->addWidget(mHostname, 1, 1);

    mMultiHopHelpLabel = new QLabel(
        tr("<a href=\"#multi-hop-help\">How do I connect via a gateway (multi-hop)?</a>"), this);
    mMultiHopHelpLabel->setObjectName(QStringLiteral("multiHopHelpLabel"));
    mHostnameProblem = new QLabel(this);
    mHostnameProblem->setObjectName(QStringLiteral("hostnameProblem"));
    mHostnameProblem->setTextFormat(Qt::PlainText);
    mHostnameProblem->setWordWrap(true);
    mHostnameProblem->hide();
    auto *belowHost = new QVBoxLayout;
    belowHost->setContentsMargins(0, 0, 0, 0);
    belowHost->addWidget(mHostnameProblem);
    belowHost->addWidget(mMultiHopHelpLabel);
    grid->addLayout(belowHost, 2, 1);

    mPathToKIVLabel = fieldLabel(QStringLiteral("pathToKIVLabel"),
                                 tr("Remote &Installation Directory:"), this);
    mPathToKIVLabel->setTextFormat(Qt::PlainText);
    mPathToKIVLabel->setWordWrap(false);
    mPathToKIV = new QLineEdit(this);
    mPathToKIV->setObjectName(QStringLiteral("pathToKIV"));
    mPathToKIV->setToolTip(tr("The path to the Tavrel Strix installation on the remote machine."));
    mPathToKIVLabel->setBuddy(mPathToKIV);
    grid->addWidget(mPathToKIVLabel, 3, 0);
    grid->addWidget(mPathToKIV, 3, 1);

    mUserScriptLabel = fieldLabel(QStringLiteral("userScriptLabel"), tr("Remote &Script:"), this);
    mUserScript = new QLineEdit(this);
    mUserScript->setObjectName(QStringLiteral("userScript"));
    mUserScript->setPlaceholderText(tr("Optional"));
    mUserScript->setToolTip(tr(
        "<html><head/><body><p>A path to a script (on the remote host) to be sourced before "
        "starting the Tavrel Strix remote daemon.</p><p>This can be used to load modules, set "
        "environment variables, etc.</p><p><span style=\" font-style:italic;\">Note: </span><span "
        "style=\" font-family:'Courier New,courier'; "
        "font-style:italic;\">&lt;remote-install-dir&gt;/remote-init</span><span style=\" "
        "font-style:italic;\"> and </span><span style=\" font-family:'Courier New,courier'; "
        "font-style:italic;\">$STRIX_CONFIG_DIR/remote-init</span><span style=\" "
        "font-style:italic;\"> will be sourced automatically on the remote "
        "host.</span></p><p><span style=\" font-style:italic;\">(</span><span style=\" "
        "font-family:'Courier New,courier'; font-style:italic;\">$STRIX_CONFIG_DIR</span><span "
        "style=\" font-style:italic;\"> defaults to </span><span style=\" "
        "font-family:'Courier New,courier'; font-style:italic;\">~/.zorvane</span><span "
        "style=\" font-style:italic;\">.)</span></p></body></html>"));
    mUserScriptLabel->setBuddy(mUserScript);
    grid->addWidget(mUserScriptLabel, 4, 0);
    grid->addWidget(mUserScript, 4, 1);

    mPrivateKeyLabel = fieldLabel(QStringLiteral("privateKeyLabel"), tr("Private &Key:"), this);
    mPrivateKeyPath = new QLineEdit(this);
    mPrivateKeyPath->setObjectName(QStringLiteral("privateKeyPath"));
    mPrivateKeyPath->setPlaceholderText(tr("Optional"));
    mPrivateKeyPath->setToolTip(tr("An optional file (on the local machine) that is used as "
                                   "private key for the SSH connection."));
    mSelectPrivateKeyFileButton = new QPushButton(this);
    mSelectPrivateKeyFileButton->setObjectName(QStringLiteral("selectPrivateKeyFileButton"));
    mSelectPrivateKeyFileButton->setIcon(QIcon(QStringLiteral(":/folder.png")));
    mSelectPrivateKeyFileButton->setToolTip(tr("Browse for the private key file."));
    mPrivateKeyLabel->setBuddy(mPrivateKeyPath);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(mPrivateKeyPath);
    keyRow->addWidget(mSelectPrivateKeyFileButton);
    grid->addWidget(mPrivateKeyLabel, 5, 0);
    grid->addLayout(keyRow, 5, 1);

    mAlwaysLookForSourceFilesLocally
        = new QCheckBox(tr("Always &look for source files locally"), this);
    mAlwaysLookForSourceFilesLocally->setObjectName(
        QStringLiteral("alwaysLookForSourceFilesLocally"));
    grid->addWidget(mAlwaysLookForSourceFilesLocally, 6, 1);

    auto *keepAlivePacketLabel = fieldLabel(QStringLiteral("keepAlivePacketLabel"),
                                            tr("KeepAlive Packets:"), this);
    mKeepAlivePacketEnableCheckBox = new QCheckBox(tr("&Enable"), this);
    mKeepAlivePacketEnableCheckBox->setObjectName(QStringLiteral("keepAlivePacketEnableCheckBox"));
    mKeepAlivePacketEnableCheckBox->setToolTip(
        tr("<html><head/><body><p>Check this box to enable KeepAlive packets. These are "
           "placeholder packets sent on regular intervals to keep some SSH connections from "
           "timing out.</p><p>The interval can be configured from the spin box "
           "below.</p></body></html>"));
    keepAlivePacketLabel->setBuddy(mKeepAlivePacketEnableCheckBox);
    grid->addWidget(keepAlivePacketLabel, 7, 0);
    grid->addWidget(mKeepAlivePacketEnableCheckBox, 7, 1);

    auto *intervalLabel = fieldLabel(QStringLiteral("keepAlivePacketIntervalLabel"),
                                     tr("I&nterval:"), this);
    mKeepAlivePacketIntervalSpinBox = new QSpinBox(this);
    mKeepAlivePacketIntervalSpinBox->setObjectName(
        QStringLiteral("keepAlivePacketIntervalSpinBox"));
    mKeepAlivePacketIntervalSpinBox->setMinimum(1);
    mKeepAlivePacketIntervalSpinBox->setMaximum(99);
    mKeepAlivePacketIntervalSpinBox->setValue(30);
    mKeepAlivePacketIntervalSpinBox->setSuffix(tr(" seconds"));
    intervalLabel->setBuddy(mKeepAlivePacketIntervalSpinBox);
    grid->addWidget(intervalLabel, 8, 0);
    grid->addWidget(mKeepAlivePacketIntervalSpinBox, 8, 1);

    mProxyThroughLoginNodeCheckBox = new QCheckBox(tr("&Proxy through login node"), this);
    mProxyThroughLoginNodeCheckBox->setObjectName(QStringLiteral("proxyThroughLoginNodeCheckBox"));
    mProxyThroughLoginNodeCheckBox->setChecked(true);
    mProxyThroughLoginNodeCheckBox->setToolTip(tr(
        "<html><head/><body><p>When using more than one intermediate host, select this to use "
        "the local SSH key for connecting to both the login and the batch nodes. This is "
        "equivalent to <span style=\" font-weight:600;\">not</span> setting "
        "STRIX_NO_SSH_PROXYCOMMAND.</p><p>When the option is not set, KIV will first try to "
        "connect to the login node, and then use the SSH key in the remote SSH configuration "
        "folder to connect to the batch node.</p></body></html>"));
    grid->addWidget(mProxyThroughLoginNodeCheckBox, 9, 1);

    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    mTestRemoteLaunchButton = new QPushButton(tr("&Test Remote Launch"), this);
    mTestRemoteLaunchButton->setObjectName(QStringLiteral("testRemoteLaunchButton"));
    testRow->addWidget(mTestRemoteLaunchButton);
    outer->addLayout(testRow);
    outer->addStretch();

    mButtonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(mButtonBox);

    setTabOrder(mConnectionName, mHostname);
    setTabOrder(mHostname, mPathToKIV);
    setTabOrder(mPathToKIV, mUserScript);
    setTabOrder(mUserScript, mPrivateKeyPath);
    setTabOrder(mPrivateKeyPath, mSelectPrivateKeyFileButton);
    setTabOrder(mSelectPrivateKeyFileButton, mAlwaysLookForSourceFilesLocally);
    setTabOrder(mAlwaysLookForSourceFilesLocally, mKeepAlivePacketEnableCheckBox);
    setTabOrder(mKeepAlivePacketEnableCheckBox, mKeepAlivePacketIntervalSpinBox);
    setTabOrder(mKeepAlivePacketIntervalSpinBox, mProxyThroughLoginNodeCheckBox);
    setTabOrder(mProxyThroughLoginNodeCheckBox, mTestRemoteLaunchButton);
}

QString RemoteLaunchOptions::localUserName()
{
    for (const char *name : {"LOGNAME", "USER", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("<user>");
}

QPushButton *RemoteLaunchOptions::okButton() const
{
    return mButtonBox->button(QDialogButtonBox::Ok);
}

RemoteLaunchSettings RemoteLaunchOptions::getSettings() const
{
    RemoteLaunchSettings setting;
    setting.id = mSettingId;
    setting.name = mConnectionName->text();
    setting.host = mHostname->currentText();
    setting.path = interpretPathToKIV();
    setting.privateKeyPath = mPrivateKeyPath->text();
    setting.script = mUserScript->text();
    setting.localSourceFiles = mAlwaysLookForSourceFilesLocally->isChecked();
    const int interval = mKeepAlivePacketIntervalSpinBox->value();
    setting.keepAliveInterval = mKeepAlivePacketEnableCheckBox->isChecked() ? interval : -interval;
    setting.proxyThroughLogin = mProxyThroughLoginNodeCheckBox->isChecked();
    return setting;
}

QString RemoteLaunchOptions::interpretPathToKIV() const
{
    return interpretInstallationPath(mPathToKIV->text());
}

QString RemoteLaunchOptions::interpretInstallationPath(const QString &typed)
{
    const QString text = typed.trimmed();
    QStringList components = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int drop = 0;
    if (!components.isEmpty() && isInstallationSubdirectory(components.last()))
        drop = 1;
    else if (components.size() >= 2 && isInstallationSubdirectory(components.at(components.size() - 2)))
        drop = 2;
    if (drop == 0)
        return text;
    components.erase(components.end() - drop, components.end());
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

bool RemoteLaunchOptions::isHostnameValid() const
{
    const QString host = mHostname->currentText();
    return !host.isEmpty() && host != mPlaceholderText;
}

QString RemoteLaunchOptions::hostnameProblem(const QString &text)
{
    const QStringList hops = SshConnector::splitRoute(text);
    for (const QString &hop : hops) {
        const QString refusal = TerminalSshProcess::checkHop(hop);
        if (!refusal.isEmpty())
            return refusal;
        // Blanks part the hosts of a route; a part of digits alone is the end
        // of a host name that held a blank ("login 1"), not a host of its own.
        static const QRegularExpression digitsAlone(
            QStringLiteral("\\A(?:[^@]*@)?[0-9]+(?::.*)?\\z"));
        if (hops.size() > 1 && digitsAlone.match(hop).hasMatch())
            return tr("\"%1\" is read as a route through the hosts %2, and \"%3\" is no host "
                      "name: a host name holds no blank.")
                .arg(text.trimmed(),
                     QLatin1Char('"') + hops.join(QLatin1String("\", \"")) + QLatin1Char('"'),
                     hop);
    }
    return QString();
}

void RemoteLaunchOptions::updateEnabledStates()
{
    const bool hostValid = isHostnameValid();
    const QString problem = hostValid ? hostnameProblem(mHostname->currentText()) : QString();
    mHostnameProblem->setText(problem);
    mHostnameProblem->setVisible(!problem.isEmpty());
    for (QWidget *widget : {static_cast<QWidget *>(mPathToKIVLabel),
                            static_cast<QWidget *>(mPrivateKeyLabel),
                            static_cast<QWidget *>(mPrivateKeyPath),
                            static_cast<QWidget *>(mSelectPrivateKeyFileButton),
                            static_cast<QWidget *>(mUserScriptLabel),
                            static_cast<QWidget *>(mUserScript),
                            static_cast<QWidget *>(mAlwaysLookForSourceFilesLocally)})
        widget->setEnabled(hostValid);
    const bool complete
        = hostValid && problem.isEmpty() && !mPathToKIV->text().trimmed().isEmpty();
    mTestRemoteLaunchButton->setEnabled(complete);
    if (QPushButton *ok = okButton())
        ok->setEnabled(complete);
    mKeepAlivePacketIntervalSpinBox->setEnabled(mKeepAlivePacketEnableCheckBox->isChecked());
    const int hops = mHostname->currentText().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    mProxyThroughLoginNodeCheckBox->setEnabled(hops > 1);
}

void RemoteLaunchOptions::testRemoteLaunch()
{
    TestRemoteLaunchDialog::testRemoteLaunch(getSettings(), this);
}

void RemoteLaunchOptions::selectPrivateKeyFileDialog()
{
    const QString filters = tr("OpenSSH Private Keys (*.pem id_rsa id_dsa)") + QLatin1String(";;")
        + tr("All Files(*)");
    const QString chosen = FileDialog::getLocalOpenFileName(
        this, tr("Select Private Key File"), expandVars(mPrivateKeyPath->text()), filters);
    if (!chosen.isEmpty())
        mPrivateKeyPath->setText(chosen);
}

void RemoteLaunchOptions::on_hostname_currentTextChanged()
{
    const QString host = mHostname->currentText();
    // The host serves as the name when none is given: show which.
    if (host.isEmpty() || host == mPlaceholderText)
        mConnectionName->setPlaceholderText(tr("Optional"));
    else
        mConnectionName->setPlaceholderText(host);
}

void RemoteLaunchOptions::on_multiHopHelpLabel_linkActivated(const QString &)
{
    QWhatsThis::showText(
        QCursor::pos(),
        tr("To login via one or more intermediate hosts (e.g. a gateway) enter the host names "
           "in order, separated by spaces, e.g.<br><code>gateway.example.com "
           "login.cluster.example.com</code><p><i>Note: You must be able to login to the third "
           "and subsequent hosts without a password.</i></p>"),
        mMultiHopHelpLabel);
}

void RemoteLaunchOptions::on_buttonBox_helpRequested()
{
    emit launchAssistant(QLatin1String(kHelpPage));
}
