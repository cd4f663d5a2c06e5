#include "common/remote/connection/remotelaunchuilogic.h"

#include "common/config/kivconfig.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/remoteportal.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/toplevelwindow.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr char kHelpPage[] = "strix/connecting_to_a_remote_system/reverse_connect.html#reverse-connect";

bool isInteractive()
{
    return ArgParser::commandLine && ArgParser::commandLine->isInteractive();
}

} // namespace

RemoteLaunchUiLogic::RemoteLaunchUiLogic(QObject *parent)
    : QObject(parent)
{
    if (KIVConfig *config = KIVConfig::getInstance()) {
        config->addConfigListener(QStringLiteral("remote launch settings"), this, SLOT(update()));
        config->addConfigListener(QStringLiteral("remote launch enabled"), this, SLOT(update()));
    }
}

RemoteLaunchUiLogic::~RemoteLaunchUiLogic()
{
    if (KIVConfig *config = KIVConfig::getInstance()) {
        config->removeConfigListener(QStringLiteral("remote launch settings"), this, SLOT(update()));
        config->removeConfigListener(QStringLiteral("remote launch enabled"), this, SLOT(update()));
    }
}

void RemoteLaunchUiLogic::setPortal(Portal *portal)
{
    if (mPortal && isInteractive() && mReverseConnectEnabled) {
        mPendingRequests.clear();
        if (SessionLaunch *launch = mPortal->sessionLaunch()) {
            disconnect(launch, &SessionLaunch::reverseConnectionsAvailable, this, nullptr);
            launch->setReverseConnectEnabled(false);
        }
        mReverseConnectEnabled = false;
    }
    mPortal = portal;
    if (portal)
        setReverseConnectEnabled(true);
    update();
}

void RemoteLaunchUiLogic::setReverseConnectEnabled(bool on)
{
    if (!isInteractive() || !mPortal || on == mReverseConnectEnabled)
        return;
    mPendingRequests.clear();
    if (SessionLaunch *launch = mPortal->sessionLaunch()) {
        if (on) {
            connect(launch, &SessionLaunch::reverseConnectionsAvailable, this,
                    &RemoteLaunchUiLogic::onReverseConnectionsAvailable);
            // A host reached by forwarding is not asked to look for further
            // requests unless that is allowed explicitly.
            if (RemoteLaunchManager::isForwarding(mPortal)
                && !suiteEnvFlag("ENABLE_UNLIMITED_FORWARDING")) {
                mReverseConnectEnabled = true;
                return;
            }
            launch->setReverseConnectEnabled(true);
        } else {
            disconnect(launch, &SessionLaunch::reverseConnectionsAvailable, this, nullptr);
            launch->setReverseConnectEnabled(false);
        }
    }
    mReverseConnectEnabled = on;
}

void RemoteLaunchUiLogic::enableReverseConnect()
{
    setReverseConnectEnabled(true);
}

void RemoteLaunchUiLogic::disableReverseConnect()
{
    setReverseConnectEnabled(false);
}

void RemoteLaunchUiLogic::update()
{
    mItems.clear();
    mIndexes.clear();
    KIVConfig *config = KIVConfig::getInstance();
    const QStringList labels = config ? config->getKnownRemoteLaunchHostnameLabels() : QStringList();
    auto *remote = qobject_cast<RemotePortal *>(mPortal);
    const bool tunnelled = remote && remote->tunnel();
    const bool forwarding = RemoteLaunchManager::isForwarding(mPortal);

    mIndexes.insert(IndexOff, mItems.size());
    mItems << tr("Off");
    if (tunnelled) {
        mIndexes.insert(IndexGoBack, mItems.size());
        mItems << tr("Go back to %1").arg(remote->tunnel()->hostInfo());
    }
    if (!forwarding) {
        mIndexes.insert(IndexConfigure, mItems.size());
        mItems << tr("Configure...");
    }
    int current = 0;
    if (!forwarding && !labels.isEmpty()) {
        mItems << QString();
        const int first = mItems.size();
        mIndexes.insert(IndexFirstHost, first);
        mItems << labels;
        mIndexes.insert(IndexEndOfHosts, mItems.size());
        if (config && config->remoteLaunchEnabled()) {
            const int k = config->getKnownRemoteLaunchIds().indexOf(config->getRemoteLaunchId());
            if (k >= 0)
                current = first + k;
        }
    }
    if (forwarding) {
        mItems << QString();
        current = mItems.size();
        mItems << remote->hostInfo();
    }
    mIndexes.insert(IndexCurrent, current);
    emit changed();
}

void RemoteLaunchUiLogic::clicked(int itemIndex)
{
    if (itemIndex < 0)
        return;
    if (itemIndex == index(IndexOff)) {
        RemoteLaunchManager::getInstance()->turnOff();
    } else if (itemIndex == index(IndexGoBack)) {
        RemoteLaunchManager::getInstance()->goBack(false);
    } else if (itemIndex == index(IndexConfigure)) {
        emit configureClicked();
    } else if (index(IndexFirstHost) >= 0 && itemIndex >= index(IndexFirstHost)
               && itemIndex < index(IndexEndOfHosts)) {
        KIVConfig *config = KIVConfig::getInstance();
        if (!config)
            return;
        const QList<RemoteLaunchSettings> settings = config->getRemoteLaunchSettings();
        const int position = itemIndex - index(IndexFirstHost);
        if (position >= settings.size())
            return;
        config->setCurrentRemoteLaunchSettings(settings.at(position));
        config->setRemoteLaunchEnabled(true);
        if (RemoteLaunchManager::needsReconnect())
            RemoteLaunchManager::reconnectKIVClient();
    }
}

void RemoteLaunchUiLogic::onReverseConnectionsAvailable(const ReverseConnectRequestList &requests)
{
    mPendingRequests = requests;
    showReverseConnectRequests();
}

void RemoteLaunchUiLogic::showReverseConnectRequests()
{
    if (!mReverseConnectEnabled)
        return;
    if (GuiUtil::isWindowBlocked()) {
        QTimer::singleShot(BlockedRetryMs, this, &RemoteLaunchUiLogic::showReverseConnectRequests);
        return;
    }
    ReverseConnectRequestList requests;
    requests.swap(mPendingRequests);
    for (ReverseConnectRequest &request : requests) {
        if (showReverseConnectRequest(request))
            break;
    }
}

bool RemoteLaunchUiLogic::showReverseConnectRequest(ReverseConnectRequest &request)
{
    QMessageBox box(TopLevelWindow::get());
    box.setWindowModality(Qt::WindowModal);
    request.checkTool(ZorvaneTool::getRegisteredCanonicalNames());
    ZorvaneTool *current = ZorvaneTool::currentTool();
    ZorvaneTool *requested = request.tool.isEmpty() ? current : ZorvaneTool::forName(request.tool);
    configureMsgBox(box, request);

    for (;;) {
        box.exec();
        if (box.buttonRole(box.clickedButton()) != QMessageBox::HelpRole)
            break;
        emit launchAssistant(QLatin1String(kHelpPage));
    }

    Portal *portal = Portal::getInstance();
    const QMessageBox::ButtonRole role = box.buttonRole(box.clickedButton());
    // Escape answers with the escape button, which is Reject.
    if (role == QMessageBox::RejectRole || !box.clickedButton()) {
        if (portal)
            portal->removeFile(request.tcp.requestFilename);
        return false;
    }
    if (role != QMessageBox::AcceptRole)
        return false;

    if (portal && portal->fileExists(request.tcp.requestFilename)) {
        const bool otherTool = requested && requested != current;
        RemoteLaunchManager::getInstance()->doForward(request.tcp, otherTool);
        if (otherTool && current)
            current->switchToTool(requested);
        return true;
    }
    QMessageBox::information(
        TopLevelWindow::get(), tr("Reverse Connect Request"),
        tr("The Reverse Connect request has already been accepted by another instance of %1.")
            .arg(requested ? requested->getFriendlyName() : QString()),
        QMessageBox::Ok);
    return false;
}

QString RemoteLaunchUiLogic::errorText(const ReverseConnectRequest &request)
{
    switch (request.error()) {
    case ReverseConnectRequest::NoError:
        break;
    case ReverseConnectRequest::CannotOpenFile:
        return tr("The Reverse Connect request file can not be accessed.\n\nYou might need to "
                  "delete the file manually in order to prevent the same error from happening "
                  "in the future again.");
    case ReverseConnectRequest::InvalidFormat:
        return tr("The Reverse Connect request file has an invalid format.");
    case ReverseConnectRequest::IncompatibleVersion:
        // A request of another version holds the version text in its command line.
        return tr("The Reverse Connect request file has incompatible version '%1'.")
            .arg(request.commandLine);
    case ReverseConnectRequest::InvalidTool:
        return tr("The Reverse Connect request file has invalid tool '%1'.").arg(request.tool);
    case ReverseConnectRequest::InvalidConnectionData:
        return tr("The Reverse Connect request file has invalid connection data.");
    }
    return QString();
}

namespace {

// A message box wraps its text at about half the screen's width, which can
// part a command from its arguments; the user is asked to judge the command,
// so its line is kept whole where the box can be as wide as the line. A
// longer one wraps at the box's full width, still inside the box.
void keepOnOneLine(QMessageBox &box, const QString &line)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QLayout *layout = box.layout();
    if (!label || !layout || line.isEmpty())
        return;
    // A least width set replaces the text's own in the box's sizing, so it
    // covers every line of the text, not the command's alone.
    int wanted = label->fontMetrics().horizontalAdvance(line);
    for (const QString &each : label->text().split(QLatin1Char('\n')))
        wanted = qMax(wanted, label->fontMetrics().horizontalAdvance(each));
    wanted += 2;
    // What the icon, spacing and margins take beside the text.
    layout->invalidate();
    const int text = qMax(label->minimumWidth(), label->minimumSizeHint().width());
    const int besides = qMax(0, layout->totalMinimumSize().width() - text);
    const int room = GuiUtil::messageBoxWidthLimit(box) - besides;
    label->setMinimumWidth(qMax(0, qMin(wanted, room)));
}

} // namespace

void RemoteLaunchUiLogic::configureMsgBox(QMessageBox &box, const ReverseConnectRequest &request)
{
    box.setWindowTitle(tr("Reverse Connect Request"));
    QPushButton *reject = box.addButton(tr("Reject"), QMessageBox::RejectRole);
    box.setDefaultButton(reject);
    box.setEscapeButton(reject);
    box.addButton(QMessageBox::Help);

    if (request.error() == ReverseConnectRequest::NoError) {
        ZorvaneTool *tool = request.tool.isEmpty() ? ZorvaneTool::currentTool()
                                                   : ZorvaneTool::forName(request.tool);
        box.setIcon(QMessageBox::Information);
        QString text = tr("A new Reverse Connect request is available from %1 for %2.")
                           .arg(request.tcp.firstHostname(),
                                tool ? tool->getFriendlyName() : QString());
        const QString commandLine = request.commandLine.isEmpty()
                                        ? QString()
                                        : tr("Command Line: %1").arg(request.commandLine);
        if (!commandLine.isEmpty())
            text += QStringLiteral("\n\n") + commandLine;
        text += tr("\n\nDo you want to accept this request?");
        box.setText(text);
        keepOnOneLine(box, commandLine);
        box.setDefaultButton(box.addButton(tr("Accept"), QMessageBox::AcceptRole));
    } else {
        box.setIcon(QMessageBox::Warning);
        box.setText(errorText(request) + QStringLiteral("\n\n")
                    + tr("File: %1\n\n").arg(request.tcp.requestFilename)
                    + tr("The request is not valid and can only be rejected."));
    }
}
