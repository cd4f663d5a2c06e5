// The attach dialog's scan of the checked hosts: the check of the hosts
// file, the background task and its per-host answers, the report of hosts
// that could not be read, and the grouping of what was found.
#include "common/dialogs/attachdialog.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/attachscan.h"
#include "common/dialogs/failedhostsbox.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/filename.h"
#include "common/widgets/guiutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Host names and paths come from the user's files: a "<" or "&" in them
// must show as itself in the rich-text box, and a line break as one.
QString asHtml(const QString &plain)
{
    return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString friendlyName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// The hosts of the table that are checked, in its (sorted) order.
QStringList checkedHosts(const HostInfoMap &hosts)
{
    QStringList names;
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it) {
        if (it.value())
            names.append(it.key());
    }
    return names;
}

// The store keeps the enabled hosts in the hosts file and the disabled ones
// in a companion beside it. A hosts file it wrote from a table with no host
// enabled lists no name, which the launch service's check would refuse as
// no list of hosts (and without a launch service could not be checked at
// all); it means "no hosts", so the scan runs and says "No nodes to scan.".
// A file of the user's own without the companion is still checked.
bool writtenWithNoHostEnabled(const KIVConfig &config, Portal &portal, const QString &hostsFile)
{
    if (config.enabledNodeCount() != 0)
        return false;
    QString disabled;
    return portal.readTextFile(KIVConfig::disabledNodeListFile(hostsFile), disabled) == 0;
}
} // namespace

void AttachDialog::startScan()
{
    if (!onScannablePage())
        return;
    KIVTimer::masterTimer.eventStart("scan");
    mScanTimed = true;

    ui->mTreeWidget->clear();
    mProcessList.clear();
    mItems.clear();
    mJobs.clear();

    KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    const QString hostsFile = config ? config->getNodeListFile(true) : QString();
    if (mCheckHostsFile && !hostsFile.isEmpty()
        && !writtenWithNoHostEnabled(*config, *portal, hostsFile)) {
        SessionLaunch *launch = portal->sessionLaunch();
        const Maybe<BoolQStringQPair> answer
            = launch ? launch->checkAttachNodeList(hostsFile) : Maybe<BoolQStringQPair>();
        if (!answer.isValid()) {
            cannotScan(launch ? tr("Cannot scan for processes: the launch service did not "
                                   "answer the check of the hosts file \"%1\".")
                                    .arg(hostsFile)
                              : tr("Cannot scan for processes: there is no launch service to "
                                   "check the hosts file \"%1\".")
                                    .arg(hostsFile));
            return;
        }
        if (!answer.value().first) {
            const QString error = answer.value().second;
            const QString text = !error.isEmpty()
                ? error + QLatin1Char('\n')
                    + tr("Please edit the hosts file \"%1\" or select another in the options "
                         "dialog.")
                          .arg(hostsFile)
                : tr("The 'Attach hosts' file specified (\"%1\") does not contain a "
                     "newline-delimited list of hostnames\nPlease select another in the options "
                     "dialog.")
                      .arg(hostsFile);
            QMessageBox box(QMessageBox::Warning, tr("Attach file invalid"), text,
                            QMessageBox::Ok, this);
            mQuestions.runModal(box);
            cannotScan(tr("Cannot scan for processes: the hosts file \"%1\" is not valid.")
                           .arg(hostsFile));
            return;
        }
    }

    // A name read from a hosts file is not checked as the hosts dialog
    // checks what the user types (and a file chosen there is not checked
    // again): one with a blank would go to remote-exec as two words. Such
    // hosts are left out of the scan, and the user is told.
    QStringList hostNames = config ? checkedHosts(config->nodeMap) : QStringList();
    const auto holdsBlank = [](const QString &name) {
        return name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\t'));
    };
    QStringList refused;
    for (const QString &name : qAsConst(hostNames)) {
        if (holdsBlank(name))
            refused << QLatin1Char('"') + name + QLatin1Char('"');
    }
    if (!refused.isEmpty()) {
        hostNames.erase(std::remove_if(hostNames.begin(), hostNames.end(), holdsBlank),
                        hostNames.end());
        QMessageBox box(QMessageBox::Warning, tr("Hosts not scanned"),
                        tr("These hosts hold a blank and are not scanned: %1. A host name holds "
                           "no blank. Please correct them in the hosts file \"%2\" or remove "
                           "them in the hosts dialog.")
                            .arg(refused.join(QLatin1String(", ")), hostsFile),
                        QMessageBox::Ok, this);
        mQuestions.runModal(box);
        if (hostNames.isEmpty()) {
            cannotScan(tr("Cannot scan for processes: every ticked host holds a blank."));
            return;
        }
    }

    ui->mAttachButton->setEnabled(false);
    ui->mRemoveButton->setEnabled(false);
    mAttachable = false;
    // The task's own words follow; a reason why an earlier scan could not
    // start must not stand beside this one.
    ui->mStatusLabel->clear();
    showJobsSearching();
    if (!mBusyCursorSet) {
        mBusyCursorSet = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }

    QVariantMap arguments;
    const LaunchConfig launchConfig = config ? LaunchConfig(*config) : LaunchConfig();
    arguments.insert(QStringLiteral("launchConfig"), QVariant::fromValue(launchConfig));
    mScannedHostCount = hostNames.size();
    arguments.insert(QStringLiteral("hostNames"), hostNames);

    mScanProgress = BackgroundTaskManager::getInstance()->addThreadTaskWP(
        BackgroundTaskManager::NodeScan, QStringLiteral("ListProcessesTask"), arguments,
        tr("Scan Nodes"),
        tr("Please wait while %1 scans your nodes for processes...").arg(friendlyName()), this,
        "scanComplete", "nodeComplete", true);
    if (mScanProgress)
        mStatusConnection = connect(mScanProgress, &ProgressObject::statusTextChanged,
                                    ui->mStatusLabel, &QLabel::setText);
    updateScanButtonStates();
}

void AttachDialog::cannotScan(const QString &reason)
{
    ui->mStatusLabel->setText(reason);
    // The tables were emptied for the scan; a page saying that one is under
    // way would wait for ever.
    if (mJobDisplays.empty())
        showJobsNothing();
    endScanTiming();
}

void AttachDialog::nodeComplete(const QVariant &result)
{
    if (!mScanProgress)
        return;
    const AttachList processes = result.canConvert<AttachList>() ? result.value<AttachList>()
                                                                 : AttachList();
    mProcessList.append(processes);
}

void AttachDialog::scanComplete(const QVariant &result, bool)
{
    if (!mScanProgress)
        return;
    if (mScanProgress->isAborted()) {
        QMessageBox box(QMessageBox::Critical, mScanProgress->abortReason(),
                        mScanProgress->abortDetails(), QMessageBox::Abort, this);
        mQuestions.runModal(box);
    }
    const QStringList failed = result.toStringList();
    if (!failed.isEmpty())
        nodeTimeout(failed);
    removeDuplicatesFromList();
    mStalePages.insert(QStringLiteral("jobsPage"));
    mStalePages.insert(QStringLiteral("processesPage"));
    mAttachable = !mProcessList.isEmpty();
    ui->mAttachButton->setEnabled(!mRunning && !mProcessList.isEmpty());
    ui->mRemoveButton->setEnabled(true);
    restoreCursor();
    buildJobsList();

    // The scan has ended for the buttons before the pages are rebuilt.
    const bool cancelled = mScanProgress->isCancelled();
    mScanProgress->disconnect(this);
    mScanProgress->deleteLater();
    mScanProgress = nullptr;
    updateScanButtonStates();

    if (mJobs.isEmpty() && mSwitchToProcessesIfNoJobs && ui->mTabWidget->currentIndex() == 0) {
        ui->mTabWidget->setCurrentIndex(1);
        ui->mFilterEdit->setFocus();
        ui->mFilterEdit->selectAll();
        mSwitchToProcessesIfNoJobs = false;
    } else {
        on_mTabWidget_currentChanged(ui->mTabWidget->currentIndex());
    }
    updateScanButtonStates();
    endScanTiming();

    if (cancelled)
        emit scanCancelled();
    else
        emit scanCompleted();
}

void AttachDialog::endScanTiming()
{
    if (!mScanTimed)
        return;
    mScanTimed = false;
    KIVTimer::masterTimer.eventEnd("scan", true);
}

void AttachDialog::restoreCursor()
{
    if (!mBusyCursorSet)
        return;
    mBusyCursorSet = false;
    QApplication::restoreOverrideCursor();
}

void AttachDialog::nodeTimeout(const QStringList &failed)
{
    // In the order of the hosts table, as the hosts label and Choose Hosts
    // list them, not in the order their scans ended.
    QStringList hosts = failed;
    std::sort(hosts.begin(), hosts.end());
    Portal *portal = Portal::getInstance();
    QString hostnameCommand = QStringLiteral("hostname");
    for (const QString &candidate : {QStringLiteral("/bin/hostname"),
                                     QStringLiteral("/usr/bin/hostname")}) {
        if (portal->getFileInfo(candidate).isExecutable) {
            hostnameCommand = candidate;
            break;
        }
    }
    restoreCursor();
    const QString libexec = portal->kivPath() + QLatin1String("/libexec");

    const QString first = hosts.size() == 1
        ? tr("<p>%1 could not read processes from the node <tt>%2</tt> using the remote-exec "
             "script.</p>")
        : tr("<p>%1 could not read processes from nodes (%2) using the remote-exec script.</p>");
    const QString advice
        = tr("<p>To test the remote-exec script you can run <nobr><tt>%3/remote-exec %4 "
             "%5</tt></nobr> at the command line.</p><p>The %1 user guide describes the "
             "requirements for a working remote-exec script.</p><p>You can increase the "
             "timeout by setting the environment variable <tt>%6NODE_SCAN_TIMEOUT</tt> to "
             "higher than the default 20 (seconds).</p>");
    // One message, filled at once so that a "%" in a host name stays as it
    // is; the box shows its first paragraph apart.
    const QString message = (first + advice)
                                .arg(friendlyName(), asHtml(hosts.join(QLatin1String(", "))),
                                     asHtml(libexec), asHtml(hosts.first()),
                                     asHtml(hostnameCommand),
                                     QLatin1String(FileName::suiteEnvVarPrefix));
    const int firstEnd = message.indexOf(QLatin1String("</p>"));
    const int adviceStart = firstEnd < 0 ? 0 : firstEnd + 4;

    FailedHostsBox box(message.left(adviceStart), message.mid(adviceStart), hosts.size());
    QPushButton *disable = box.addButton(tr("Disable Failed Hosts"), QMessageBox::AcceptRole);
    QPushButton *ignore = box.addButton(tr("Ignore"), QMessageBox::RejectRole);
    QPushButton *help = box.addButton(tr("Help"), QMessageBox::HelpRole);
    box.setDefaultButton(ignore);
    connect(help, &QPushButton::clicked, this, &AttachDialog::helpNodeTimeoutButtonClicked);
    mQuestions.runModal(box);
    if (box.clickedButton() == help) {
        help->setEnabled(false);
        mQuestions.runModal(box);
    }
    if (box.clickedButton() != disable)
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    HostInfoMap table = config->nodeMap;
    for (const QString &host : hosts)
        table.insert(host, false);
    // The hosts file then holds what the store writes from this choice, as
    // after one in the hosts dialog, and is not checked again: with every
    // host disabled it names none, which the check would refuse, and the
    // next scan would not run to say "No nodes to scan.".
    mCheckHostsFile = false;
    config->setNodeMap(table);

    // The count of the scan alone would read as if the failed hosts were
    // still to be scanned.
    disconnect(mStatusConnection);
    const QString scanned = plural(mScannedHostCount, tr("%1 node"), tr("%1 nodes"));
    QString status = hosts.size() == 1
        ? tr("%1 scanned; the node that failed is now disabled.").arg(scanned)
        : tr("%1 scanned; the %2 nodes that failed are now disabled.").arg(scanned).arg(hosts.size());
    if (config->enabledNodeCount() == 0)
        status += QLatin1Char(' ') + tr("No enabled nodes are left to scan.");
    ui->mStatusLabel->setText(status);
}

void AttachDialog::removeDuplicatesFromList()
{
    PortalUtils *utils = Portal::getInstance()->utils();
    const Maybe<SystemInfo> info = utils ? utils->getSystemInfo() : Maybe<SystemInfo>();
    if (!info.isValid())
        return;
    mLocalHostName = info.value().hostname();
    AttachScan::removeDuplicates(mProcessList, mLocalHostName);
}

void AttachDialog::buildJobsList()
{
    mJobs = AttachScan::buildJobs(mProcessList);
}

void AttachDialog::rescan()
{
    if (!mScanProgress) {
        startScan();
        return;
    }
    if (!mRescanConnection)
        mRescanConnection
            = connect(this, &AttachDialog::scanCancelled, this, &AttachDialog::delayedRescan);
    mScanProgress->cancel();
}

void AttachDialog::delayedRescan()
{
    disconnect(mRescanConnection);
    mRescanConnection = {};
    startScan();
}

void AttachDialog::cancelScan()
{
    if (mScanProgress)
        mScanProgress->cancel();
}

void AttachDialog::updateScanButtonStates()
{
    const bool enable = !mScanProgress && onScannablePage();
    ui->mEditHostsButton->setEnabled(enable);
    ui->mRescanButton->setEnabled(enable);
}

void AttachDialog::helpNodeTimeoutButtonClicked()
{
    emit launchAssistant(
        QStringLiteral("strix/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
}
