#include "common/remote/connection/testremotelaunchdialog.h"

#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/remoteportal.h"
#include "common/utils/filename.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

void TestRemoteLaunchDialog::testRemoteLaunch(const RemoteLaunchSettings &setting,
                                              QWidget *parent)
{
    TestRemoteLaunchDialog dialog(setting, parent);
    dialog.go();
    dialog.exec();
}

void Ui_TestRemoteLaunchDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TestRemoteLaunchDialog"));
    dialog->resize(569, 180);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse
                                   | Qt::TextSelectableByMouse);
    vboxLayout->addWidget(label);
    terminalWidget = new AutoTerminalWidget(dialog);
    terminalWidget->setObjectName(QStringLiteral("terminalWidget"));
    vboxLayout->addWidget(terminalWidget);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    vboxLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_TestRemoteLaunchDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(TestRemoteLaunchDialog::tr("Test Remote Launch"));
    label->setText(TestRemoteLaunchDialog::tr("Testing..."));
}

TestRemoteLaunchDialog::TestRemoteLaunchDialog(const RemoteLaunchSettings &setting,
                                               QWidget *parent)
    : FixedHeightDialog(parent)
    , mSetting(setting)
{
    setupUi(this);
    init();
}

TestRemoteLaunchDialog::~TestRemoteLaunchDialog()
{
    destroy();
}

void TestRemoteLaunchDialog::init()
{
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &TestRemoteLaunchDialog::timeout);
    // While the user answers a prompt the test is not waiting by itself.
    connect(terminalWidget, &AutoTerminalWidget::newPrompt, &mTimer, &QTimer::stop);
    connect(terminalWidget, &AutoTerminalWidget::returnPressed, &mTimer,
            qOverload<>(&QTimer::start));
    connect(terminalWidget, &AutoTerminalWidget::visibilityChanged, this,
            &TestRemoteLaunchDialog::updateFixedHeightConstraint);
}

void TestRemoteLaunchDialog::go()
{
    // Keep-alive stays off: the portal lives only as long as the test.
    mPortal = std::make_unique<RemotePortal>(mSetting.host, mSetting.path,
                                             mSetting.privateKeyPath, mSetting.script,
                                             QStringList());
    mPortal->setProxyThroughLoginNode(mSetting.proxyThroughLogin);
    connect(mPortal.get(), &QObject::destroyed, this, &TestRemoteLaunchDialog::resetTerminal);
    terminalWidget->setTerminal(mPortal->terminal());
    connect(mPortal.get(), &RemotePortal::connectionSucceeded, this,
            &TestRemoteLaunchDialog::onConnectionSucceeded);
    connect(mPortal.get(), &RemotePortal::connectionFailed, this,
            &TestRemoteLaunchDialog::onConnectionFailed);
    mTimer.start(TestTimeoutMs);
    mPortal->start();
}

void TestRemoteLaunchDialog::destroy()
{
    mTimer.stop();
    mPortal.reset();
}

QString TestRemoteLaunchDialog::successText(const QString &description)
{
    static const QRegularExpression pattern(QStringLiteral(
        "hostname: \\|([^\\|]+)\\|\\nos: \\|([^\\|]+)\\|\\nversion: \\|([^\\|]+)\\|"));
    QString text = tr("Remote Launch test completed successfully.");
    const QRegularExpressionMatch match = pattern.match(description);
    if (!match.hasMatch())
        return text;
    // The markers run from %0, which QString::arg does not know; values are
    // put in one pass, so a value that itself holds a marker stays as it is.
    const QString details = tr("\n\nHostname: %0\nOS: %1\nVersion: %2");
    text.reserve(text.size() + details.size() + description.size());
    for (int i = 0; i < details.size(); ++i) {
        const QChar c = details.at(i);
        const int marker = c == QLatin1Char('%') && i + 1 < details.size()
            ? details.at(i + 1).digitValue()
            : -1;
        if (marker >= 0 && marker <= 2) {
            text += match.captured(marker + 1);
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

void TestRemoteLaunchDialog::showOutcome(const QString &text)
{
    // The test is over: Return in the terminal no longer starts a wait that
    // could end in a time-out over this outcome.
    mTimer.stop();
    disconnect(terminalWidget, &AutoTerminalWidget::returnPressed, &mTimer, nullptr);
    label->setText(text);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
}

void TestRemoteLaunchDialog::onConnectionSucceeded()
{
    mTimer.stop();
    terminalWidget->stop();
    showOutcome(successText(mPortal ? mPortal->testRemoteLaunch() : QString()));
}

void TestRemoteLaunchDialog::onConnectionFailed(const QString &reason)
{
    mTimer.stop();
    terminalWidget->stop();
    showOutcome(tr("Remote Launch test failed.\n\n%1").arg(reason));
}

void TestRemoteLaunchDialog::timeout()
{
    // Later reports of this attempt no longer reach the dialog; the portal
    // itself goes on until the dialog is deleted.
    if (mPortal)
        disconnect(mPortal.get(), nullptr, this, nullptr);
    showOutcome(tr("Remote Launch test timed out.\n\nEnsure the host name and the path to %1 "
                   "are correct.")
                    .arg(QString::fromUtf8(FileNameStrixBackend)));
}

void TestRemoteLaunchDialog::resetTerminal()
{
    terminalWidget->setTerminal(nullptr);
}

void TestRemoteLaunchDialog::updateFixedHeightConstraint(bool visible)
{
    setFixedHeightConstraint(!visible);
}
