// The attach dialog over a real scan of scripted hosts: the jobs page and
// the processes page built from what the scan found, the choice handed to
// the owner, the hosts that could not be read, rescans and the check of the
// hosts file.
#include "common/dialogs/attachdialog.h"
#include "common/dialogs/hostsdialog.h"
#include "common/dialogs/tests/sessiondialogfixture.h"
#include "common/run/jobdisplay.h"
#include "common/startup/messagefilter.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/syscalls.h"
#include "common/widgets/rankswidget.h"
#include "testing/scriptedscanhosts.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

namespace {
// Builds one entry as a scan would report it. Without a job id the process belongs to no job. No
// test here passes a rank, so every process goes in with noRank.
ProcessListItem process(int pid, int ppid, const QString &name, const QString &exe,
                        const QString &host, const QString &jobId = QString(),
                        int rank = ProcessListItem::noRank)
{
    return ProcessListItem(pid, ppid, name, exe, host, jobId, rank);
}

// Makes four processes of one job, pids 100 to 103 under parent 99, dealt out over the hosts in
// turn: with {"x", "y"}, 100 and 102 run on x, 101 and 103 on y. The list of hosts must not be
// empty, or the remainder divides by zero. Test slots have to call it as ::solverJob, because the
// slot of the same name hides it.
AttachList solverJob(const QString &jobId, const QStringList &hosts)
{
    AttachList list;
    for (int i = 0; i < 4; ++i)
        list << process(100 + i, 99, "solver", "/opt/bin/solver", hosts.at(i % hosts.size()),
                        jobId);
    return list;
}

// Entries of the processes page in tree order: "name pid" and, for a
// child, an indent.
QStringList entries(const QTreeWidget *tree, bool shownOnly = true)
{
    // Column 0 is the name and column 2 the pid. With shownOnly a hidden top-level row is left
    // out, such as a forked child while the check box hides those.
    QStringList found;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tree->topLevelItem(i);
        if (!shownOnly || !top->isHidden())
            found << top->text(0) + QLatin1Char(' ') + top->text(2);
        for (int j = 0; j < top->childCount(); ++j)
            found << QStringLiteral("  ") + top->child(j)->text(0) + QLatin1Char(' ')
                    + top->child(j)->text(2);
    }
    return found;
}
// What answers the check of the hosts file.
enum LaunchService { Answers, DoesNotAnswer, NoLaunchService };

// A host like the fixture's, but without a launch service: the current
// portal while it lives (the fixture's host is installed again after it).
class HostWithoutLaunchService : public ScriptedLaunchHost
{
public:
    // The base constructor has already run here, so its objects are cleaned up first and then set
    // up again without the session launch.
    HostWithoutLaunchService()
    {
        cleanupObjects();
        initObjectsExcludingSessionLaunch();
    }
};
} // namespace

// Checks the dialog through its form() members and signals. Processes reach it in two ways: scan()
// hands a ready list to nodeComplete() with no host asked, while tests that name hosts run a real
// scan answered by mHosts. The fixture and the scripted hosts are shared by all slots, and init()
// puts them back before each one, so state that a new slot changes must be reset there too.
class TestAttachDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void noJobs();
    void solverJob();
    void namedJobsFirst();
    void multipleExecutables();
    void starterClickTakesChildren();
    void filteredJobLeavesTheChoice();
    void ownProcessHidden();
    void forkedChildrenFollowTheBox();
    void pidSortsAsNumber();
    void hostsLabel();
    void emptyApplicationAsks();
    void doubleClickOnlyWhenAttachable();
    void badAnswers();
    void scansThisHost();
    void failedHosts_data();
    void failedHosts();
    void failedHostShownAsWritten_data();
    void failedHostShownAsWritten();
    void manyFailedHostsFitTheScreen_data();
    void manyFailedHostsFitTheScreen();
    void rescanWithEveryHostDisabled();
    void restartWithEveryHostDisabled_data();
    void restartWithEveryHostDisabled();
    void rescanCancelsFirst();
    void deletedWhileScanning_data();
    void deletedWhileScanning();
    void invalidHostsFile();
    void hostNameWithBlankNotScanned_data();
    void hostNameWithBlankNotScanned();
    void hostsFileChecked_data();
    void hostsFileChecked();
    void failingLaunchService_data();
    void failingLaunchService();

private:
    // mHosts comes second because its scripts lie in a directory of the fixture; destruction in
    // reverse order then takes the hosts down first, as cleanupTestCase() does.
    std::unique_ptr<SessionDialogFixture> mFixture;
    std::unique_ptr<ScriptedScanHosts> mHosts;

    std::unique_ptr<AttachDialog> makeDialog();
    // One scan of no host whose answer is the given processes.
    void scan(AttachDialog &dialog, const AttachList &processes);
    // Replaces the whole node map with these hosts, all of them enabled; an empty list leaves
    // nothing to scan.
    void checkHosts(const QStringList &hosts);
    // Quits and starts again with the same home: the settings written, then
    // read by a store of their own.
    void restart();
};

void TestAttachDialog::initTestCase()
{
    // One portal for the whole run: the task manager outlives a test.
    mFixture = std::make_unique<SessionDialogFixture>();
    // The path comes from the fixture's globals, so the fixture has to exist before this line.
    mHosts = std::make_unique<ScriptedScanHosts>(
        mFixture->globals.globals()->resourcesPath() + QStringLiteral("/scripts"));
    // A failure here makes Qt Test skip the test slots, so none of them runs without its scripted
    // hosts.
    QVERIFY(mHosts->isValid());
}

void TestAttachDialog::cleanupTestCase()
{
    // The hosts go before the fixture that holds their scripts directory.
    mHosts.reset();
    mFixture.reset();
}

// Runs before each slot and each data row, so a row starts with no recorded questions, no prepared
// answers and no enabled host.
void TestAttachDialog::init()
{
    mFixture->host.setActsAsRemote(true);
    mFixture->asked.clear();
    mFixture->chosenFiles.clear();
    // Tests store lambdas here that capture their local variables by reference. One left in place
    // would write to variables that are gone by the next slot.
    mFixture->onModal = nullptr;
    mFixture->host.clearNodeListAnswer();
    mFixture->host.setFailing(false);
    // Setting a hosts file can fill nodeMap, as hostNameWithBlankNotScanned relies on, so the map
    // is emptied after this and not before.
    mFixture->config->setNodeListFile(QString());
    mHosts->clearScannedHosts();
    checkHosts({});
}

std::unique_ptr<AttachDialog> TestAttachDialog::makeDialog()
{
    // The answers must be attached before the first scan. Without them runModal() falls back to
    // exec(), and the run would wait for a user at the first message box.
    auto dialog = std::make_unique<AttachDialog>(nullptr, "AttachDialog", false);
    mFixture->answer(dialog->questions());
    return dialog;
}

void TestAttachDialog::checkHosts(const QStringList &hosts)
{
    // True marks a host as enabled and false as disabled. The map is written directly, so a test
    // whose dialog already exists calls configChanged() itself, as hostsLabel does.
    mFixture->config->nodeMap.clear();
    for (const QString &host : hosts)
        mFixture->config->nodeMap.insert(host, true);
}

void TestAttachDialog::restart()
{
    // Written first, because the new store has nothing but the two files to read from. The
    // assignment then destroys the old store, so pointers into it are no longer valid and a dialog
    // made over it should be gone by now.
    QVERIFY(mFixture->config->writeSettings());
    mFixture->config = std::make_unique<KIVConfig>(mFixture->path(QStringLiteral("system.config")),
                                                   mFixture->path(QStringLiteral("user.config")));
    QVERIFY(mFixture->config->read());
}

void TestAttachDialog::scan(AttachDialog &dialog, const AttachList &processes)
{
    // The spy exists before the scan starts, so a completion cannot slip by unseen. A QVERIFY that
    // fails in this helper returns from the helper alone; the calling slot goes on and fails at
    // its own checks.
    QSignalSpy done(&dialog, &AttachDialog::scanCompleted);
    dialog.startScan();
    QVERIFY(dialog.isScanning());
    // Both buttons are off while a scan runs, so that neither a rescan nor a change of hosts can
    // be clicked in the middle of it.
    QVERIFY(!dialog.form().mRescanButton->isEnabled());
    QVERIFY(!dialog.form().mEditHostsButton->isEnabled());
    // The scan is still open at this point even with no host to ask, since its end needs the event
    // loop. That gap is what lets the test put in an answer of its own.
    dialog.nodeComplete(QVariant::fromValue(processes));
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    QVERIFY(!dialog.isScanning());
}

// Follows the tab through three scans that find nothing: the first of a showing moves to the
// processes page, the second leaves the tab where the user put it, and the first after a hide and
// show moves it again.
void TestAttachDialog::noJobs()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    QCOMPARE(dialog->objectName(), QStringLiteral("AttachDialog"));
    QCOMPARE(ui.mTabWidget->currentIndex(), 0);
    dialog->show();
    scan(*dialog, {});
    QCOMPARE(ui.mStatusLabel->text(), QStringLiteral("No nodes to scan."));
    // The first scan of a showing that finds no job turns to the processes.
    QCOMPARE(ui.mTabWidget->currentIndex(), 1);
    QCOMPARE(ui.mTreeWidget->topLevelItemCount(), 0);
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to listed processes"));
    QVERIFY(!ui.mAttachButton->isEnabled());
    QVERIFY(ui.mRescanButton->isEnabled());

    // Going back to the jobs page by hand must hold: the next scan in the same showing may not
    // turn the page away again.
    ui.mTabWidget->setCurrentIndex(0);
    scan(*dialog, {});
    QCOMPARE(ui.mTabWidget->currentIndex(), 0);
    // With no job the tool box still has one page, a placeholder with a hint, so a count of 1 does
    // not by itself mean that a job was found.
    QCOMPARE(ui.mJobToolBox->count(), 1);
    QCOMPARE(ui.mJobToolBox->itemText(0), QStringLiteral("No jobs found"));
    QCOMPARE(qobject_cast<QLabel *>(ui.mJobToolBox->widget(0))->text(),
             QStringLiteral("Try the 'list of all processes' tab instead"));
    QVERIFY(!ui.mRanksWidget->isEnabled());
    QVERIFY(!ui.label->isEnabled());
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to..."));
    QVERIFY(!ui.mAttachButton->isEnabled());

    // A new showing turns to the processes page again.
    dialog->hide();
    dialog->show();
    scan(*dialog, {});
    QCOMPARE(ui.mTabWidget->currentIndex(), 1);
}

// One job from the scan to the attach: its title, the ranks on offer, a subset typed by the user,
// and the lists handed over on the click.
void TestAttachDialog::solverJob()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    scan(*dialog, ::solverJob("n1:99", {"n1"}));
    QCOMPARE(ui.mTabWidget->currentIndex(), 0);
    QCOMPARE(ui.mJobToolBox->count(), 1);
    QCOMPARE(ui.mJobToolBox->itemText(0), QStringLiteral("solver (4 processes on 1 node)"));
    QVERIFY(ui.mRanksWidget->isEnabled());
    // The processes came in without ranks, yet four of them give the valid ranks 0-3, so the
    // dialog numbers them itself.
    QCOMPARE(ui.mRanksWidget->validRanks().toString(false), QStringLiteral("0-3"));
    ui.mRanksWidget->findChild<QLineEdit *>("mSubsetEdit")->setText("0,1");
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to solver (2 processes)"));
    QVERIFY(ui.mAttachButton->isEnabled());
    QCOMPARE(ui.mAppNameProcesses->text(), QStringLiteral("/opt/bin/solver"));

    QSignalSpy attached(dialog.get(), &AttachDialog::attachClicked);
    ui.mAttachButton->click();
    QCOMPARE(attached.size(), 1);
    // Ranks 0 and 1 are pids 100 and 101, so the entry at index 1 has pid 101. The entire job list
    // still has all four processes, whatever subset was typed.
    QCOMPARE(dialog->getAttachList().size(), 2);
    QCOMPARE(dialog->getAttachList().value(1).getPid(), 101);
    QCOMPARE(dialog->getEntireJobAttachList().size(), 4);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    // A range without its end is not a usable set of ranks, so the button goes off instead of
    // falling back to the whole job.
    ui.mRanksWidget->findChild<QLineEdit *>("mSubsetEdit")->setText("0-");
    QVERIFY(!ui.mAttachButton->isEnabled());
}

// The job with a bracketed prefix in its id was found second but is listed first, and its title
// ends in [123], taken from "[pals]x:123". The plain id "n1:7" adds nothing to its title.
void TestAttachDialog::namedJobsFirst()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    AttachList found = ::solverJob("n1:7", {"n1"});
    found += ::solverJob("[pals]x:123", {"x", "y"});
    // A job process repeated without job id stays in its job only.
    found << process(100, 99, "solver", "/opt/bin/solver", "x");
    scan(*dialog, found);
    QCOMPARE(ui.mJobToolBox->count(), 2);
    QCOMPARE(ui.mJobToolBox->itemText(0), QStringLiteral("solver (4 processes on 2 nodes) [123]"));
    QCOMPARE(ui.mJobToolBox->itemText(1), QStringLiteral("solver (4 processes on 1 node)"));
    // Nine entries went in, 4 + 4 + 1, and eight remain: pid 100 on host x was already part of the
    // second job. Pid 100 on n1 is kept as a process of its own, because a pid counts together
    // with its host.
    QCOMPARE(dialog->processList().size(), 8);
}

// Two selected processes with different executables replace the name field by a fixed text. Two
// with no known executable do not count as different, so the field stays there for the user to
// fill in.
void TestAttachDialog::multipleExecutables()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    // The rows come out sorted by name, so the top-level indexes 0 to 3 used below are a, b, c and
    // d.
    scan(*dialog, {process(10, 1, "a", "/bin/a", "n1"), process(11, 1, "b", "/bin/b", "n1"),
                   process(12, 1, "c", "", "n1"), process(13, 1, "d", "", "n1")});
    ui.mTreeWidget->topLevelItem(0)->setSelected(true);
    ui.mTreeWidget->topLevelItem(1)->setSelected(true);
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to selected processes"));
    QVERIFY(ui.mAppNameProcesses->isHidden());
    QVERIFY(!ui.mMultipleExes->isHidden());
    QCOMPARE(ui.mMultipleExes->text(), QStringLiteral("Multiple applications selected"));

    ui.mTreeWidget->clearSelection();
    ui.mTreeWidget->topLevelItem(2)->setSelected(true);
    ui.mTreeWidget->topLevelItem(3)->setSelected(true);
    QVERIFY(!ui.applicationWidget->isHidden());
    QVERIFY(!ui.mAppNameProcesses->isHidden());
    QVERIFY(ui.mAppNameProcesses->isEnabled());
    QVERIFY(ui.mAppButtonProcesses->isEnabled());
    QVERIFY(ui.mMultipleExes->isHidden());
}

// Selecting the starter of a job stands for the processes it started: the click selects its
// children, and the attach takes those without the starter itself.
void TestAttachDialog::starterClickTakesChildren()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    // The starter carries no job id of its own. The solvers name it as their parent and in their
    // id "n1:50", and the tree puts them below it.
    AttachList found {process(50, 1, "mpirun", "mpirun", "n1")};
    for (int i = 0; i < 3; ++i)
        found << process(51 + i, 50, "solver", "/opt/bin/solver", "n1", "n1:50");
    found << process(60, 1, "other", "/bin/other", "n1");
    // Processes of the job met without job id stay in the job only.
    found << process(52, 50, "solver", "/opt/bin/solver", "n1");
    // The jobs page would be first; this test looks at the processes page.
    dialog->show();
    scan(*dialog, found);
    // Six entries went in but five rows come out: pid 52 was reported both with and without its
    // job id, and the one with the id is kept.
    QCOMPARE(entries(ui.mTreeWidget),
             (QStringList {"mpirun 50", "  solver 51", "  solver 52", "  solver 53", "other 60"}));
    QTreeWidgetItem *starter = ui.mTreeWidget->topLevelItem(0);
    starter->setSelected(true);
    // Called directly because setSelected() changes the selection without a click, and it is the
    // click that extends the choice to the children.
    dialog->itemClicked(starter, 0);
    QVERIFY(starter->child(2)->isSelected());
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to selected processes"));
    QSignalSpy attached(dialog.get(), &AttachDialog::attachClicked);
    ui.mAttachButton->click();
    QCOMPARE(attached.size(), 1);
    QStringList taken;
    for (const ProcessListItem &item : dialog->getAttachList())
        taken << QStringLiteral("%1 %2").arg(item.getPid()).arg(item.getJobID());
    // Each solver is taken once and with its job id, pid 52 included; mpirun 50 is not among them.
    QCOMPARE(taken, (QStringList {"51 n1:50", "52 n1:50", "53 n1:50"}));
    // The entire job list belongs to an attach from the jobs page and stays empty for one from the
    // processes page.
    QVERIFY(dialog->getEntireJobAttachList().isEmpty());
}

// A job the filter hides is out of the choice with its processes, even
// those selected before; it comes back as it was.
void TestAttachDialog::filteredJobLeavesTheChoice()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    AttachList found {process(50, 1, "mpirun", "mpirun", "n1")};
    for (int i = 0; i < 3; ++i)
        found << process(51 + i, 50, "solver", "/opt/bin/solver", "n1", "n1:50");
    // This process has the solver's executable, yet the filter "solv" hides it further down: the
    // filter does not look at the path. The same path also keeps the choice to one application.
    found << process(60, 1, "other", "/opt/bin/solver", "n1");
    dialog->show();
    scan(*dialog, found);
    QTreeWidgetItem *job = ui.mTreeWidget->topLevelItem(0);
    QTreeWidgetItem *other = ui.mTreeWidget->topLevelItem(1);
    job->child(1)->setSelected(true);
    other->setSelected(true);
    // Attaches and gives the pids taken, or an empty list when the click sent no signal. An attach
    // accepts the dialog and thereby closes it, so it is shown again for the next step. The spy
    // decides the result, so a list left from an earlier click cannot pass for a new one.
    const auto taken = [&dialog, &ui]() {
        QSignalSpy attached(dialog.get(), &AttachDialog::attachClicked);
        ui.mAttachButton->click();
        QStringList pids;
        for (const ProcessListItem &item : dialog->getAttachList())
            pids << QString::number(item.getPid());
        dialog->show();
        return attached.isEmpty() ? QStringList() : pids;
    };

    ui.mFilterEdit->setText(QStringLiteral("other"));
    QVERIFY(job->isHidden());
    QVERIFY(!other->isHidden());
    QVERIFY(ui.mAttachButton->isEnabled());
    // Pid 52 is still selected inside the hidden job but is not taken; just the visible selection
    // counts.
    QCOMPARE(taken(), QStringList {"60"});
    // Inverting leaves the hidden job alone.
    dialog->invertSelection();
    // The visible entry loses its selection, while the hidden job keeps child 1 selected and child
    // 0 not, exactly as before the inversion.
    QVERIFY(!other->isSelected());
    QVERIFY(job->child(1)->isSelected());
    QVERIFY(!job->child(0)->isSelected());
    // Nothing selected: every listed entry is taken.
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to listed processes"));
    // The selection hidden in the job does not count as one here, so the button speaks of listed
    // processes and takes the single row that is listed.
    QCOMPARE(taken(), QStringList {"60"});

    ui.mFilterEdit->setText(QStringLiteral("solv"));
    QVERIFY(!job->isHidden());
    QVERIFY(other->isHidden());
    // The filter leaves the button's text alone; a change of selection sets it.
    dialog->updateProcessesPageAttachText();
    QCOMPARE(ui.mAttachButton->text(), QStringLiteral("&Attach to selected processes"));
    // The job is back with the selection it had, so pid 52 alone is taken and not all three
    // solvers.
    QCOMPARE(taken(), QStringList {"52"});
    ui.mFilterEdit->setText(QStringLiteral("nothing like it"));
    QVERIFY(!ui.mAttachButton->isEnabled());
}

// The same pid is reported from three hosts. It is the test's own process when the host is
// "localhost" or this machine's name, and both of those rows are left out. On another host the
// number belongs to some other process, which stays.
void TestAttachDialog::ownProcessHidden()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    const int own = int(sc_getpid());
    scan(*dialog, {process(own, 1, "front", "", "localhost"),
                   process(own, 1, "front", "", ScriptedScanHosts::localHostName()),
                   process(own, 1, "elsewhere", "", "other-host")});
    QCOMPARE(entries(ui.mTreeWidget), QStringList {QStringLiteral("elsewhere %1").arg(own)});
}

// Server 11 is a child of server 10 with the same name and counts as forked. Helper 12 has the
// same parent but another name, so it is listed whatever the box says.
void TestAttachDialog::forkedChildrenFollowTheBox()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    scan(*dialog, {process(10, 1, "server", "", "n1"), process(11, 10, "server", "", "n1"),
                   process(12, 10, "helper", "", "n1")});
    QVERIFY(ui.mHideForkedChildren->isChecked());
    QCOMPARE(entries(ui.mTreeWidget), (QStringList {"helper 12", "server 10"}));
    ui.mHideForkedChildren->click();
    QCOMPARE(entries(ui.mTreeWidget), (QStringList {"helper 12", "server 10", "server 11"}));
    // Ticks the box again before the filter is set, so the two ways of hiding rows are tested
    // together: a row has to pass both to be listed.
    ui.mHideForkedChildren->click();
    ui.mFilterEdit->setText("help");
    QCOMPARE(entries(ui.mTreeWidget), QStringList {"helper 12"});
    QVERIFY(ui.mAttachButton->isEnabled());
    ui.mFilterEdit->setText("nothing like it");
    QVERIFY(entries(ui.mTreeWidget).isEmpty());
    QVERIFY(!ui.mAttachButton->isEnabled());
}

// Compared as text the pids would come out as 10, 100, 9. The expected order 9, 10, 100 shows that
// column 2 is compared by value, while column 0 still sorts as text.
void TestAttachDialog::pidSortsAsNumber()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    scan(*dialog, {process(100, 1, "a", "", "n1"), process(9, 1, "b", "", "n1"),
                   process(10, 1, "c", "", "n1")});
    ui.mTreeWidget->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(entries(ui.mTreeWidget), (QStringList {"b 9", "c 10", "a 100"}));
    ui.mTreeWidget->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(entries(ui.mTreeWidget), (QStringList {"c 10", "b 9", "a 100"}));
}

// Eight enabled hosts are cut to the first five names and "...". The disabled "aaunchecked" would
// come first by name but is not listed.
void TestAttachDialog::hostsLabel()
{
    auto dialog = makeDialog();
    QStringList hosts;
    for (int i = 1; i <= 8; ++i)
        hosts << QStringLiteral("host00000%1").arg(i);
    checkHosts(hosts);
    mFixture->config->nodeMap.insert(QStringLiteral("aaunchecked"), false);
    dialog->configChanged();
    QCOMPARE(dialog->form().mHostsListLabel->text(),
             QStringLiteral("host000001, host000002, host000003, host000004, host000005, ..."));
    // With no host to scan the line says so.
    checkHosts({});
    dialog->configChanged();
    QCOMPARE(dialog->form().mHostsListLabel->text(), QStringLiteral("none"));
    // Hosts that exist but are all disabled get a text of their own, different from "none" for an
    // empty table, so the user can tell the two cases apart.
    mFixture->config->nodeMap.insert(QStringLiteral("a"), false);
    mFixture->config->nodeMap.insert(QStringLiteral("b"), false);
    dialog->configChanged();
    QCOMPARE(dialog->form().mHostsListLabel->text(), QStringLiteral("every host is disabled"));
}

// A process without a known executable can be attached to only after the user names one. No file
// is prepared for the first click, so the chooser answers as if cancelled and the attach is given
// up; the second click finds an answer and goes through.
void TestAttachDialog::emptyApplicationAsks()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    scan(*dialog, {process(10, 1, "a", "", "n1")});
    ui.mTreeWidget->topLevelItem(0)->setSelected(true);
    QVERIFY(ui.mAttachButton->isEnabled());
    QSignalSpy attached(dialog.get(), &AttachDialog::attachClicked);
    ui.mAttachButton->click();
    QCOMPARE(mFixture->asked.value(0).title, QStringLiteral("Choose Application"));
    QVERIFY(attached.isEmpty());
    // The dialog has not been accepted, so it stays usable for the second try.
    QCOMPARE(dialog->result(), 0);

    mFixture->chosenFiles << QStringList {"/opt/bin/a"};
    ui.mAttachButton->click();
    QCOMPARE(attached.size(), 1);
    QCOMPARE(dialog->getAppName(), QStringLiteral("/opt/bin/a"));
    QCOMPARE(dialog->getAttachList().size(), 1);
}

// The slot is called directly and so gets past the disabled button. It has to check for itself
// whether attaching is possible, or a double click would start a second session.
void TestAttachDialog::doubleClickOnlyWhenAttachable()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    scan(*dialog, {process(10, 1, "a", "/bin/a", "n1")});
    QSignalSpy attached(dialog.get(), &AttachDialog::attachClicked);
    // A session runs: a double click must not start a second one.
    dialog->setRunning(true);
    QVERIFY(!ui.mAttachButton->isEnabled());
    dialog->itemDoubleClicked(ui.mTreeWidget->topLevelItem(0), 0);
    QVERIFY(attached.isEmpty());
    dialog->setRunning(false);
    dialog->itemDoubleClicked(ui.mTreeWidget->topLevelItem(0), 0);
    QCOMPARE(attached.size(), 1);
}

// Answers that are not process lists, and odd entries in a real list, must neither end the scan
// nor spoil the rest of what it found.
void TestAttachDialog::badAnswers()
{
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    ui.mTabWidget->setCurrentIndex(1);
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    // A plain string and an empty QVariant are passed over, and the scan still takes the proper
    // list that follows.
    dialog->nodeComplete(QVariant(QStringLiteral("not a process list")));
    dialog->nodeComplete(QVariant());
    dialog->nodeComplete(QVariant::fromValue(AttachList {
        process(-5, 1, "negative", "", "n1"), process(20, 1, "twice", "", "n1"),
        process(20, 1, "twice", "", "n1"), process(21, 1, "odd job", "", "n1", "[pals]"),
        process(22, -1, "no parent", "", "n1")}));
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    // Three rows are left of five entries: the negative pid is dropped, pid 20 on n1 is kept once,
    // and the process with parent -1 appears at the top level like one whose parent was not found.
    QCOMPARE(entries(ui.mTreeWidget), (QStringList {"no parent 22", "odd job 21", "twice 20"}));
    QCOMPARE(dialog->jobs().value(QStringLiteral("[pals]")).jobId, QString());
}

// A real scan of this machine under two names, so that the processes started below are reported
// twice and have to be merged.
void TestAttachDialog::scansThisHost()
{
    const QString here = ScriptedScanHosts::localHostName();
    checkHosts({"localhost", here});
    const qint64 starter = mHosts->startJob(4);
    QVERIFY(starter > 0);
    // Read straight after startJob(), before startForker() is run and asked for its children
    // through the same call.
    const QList<qint64> solvers = mHosts->lastChildren();
    const qint64 lone = mHosts->startLoneSolver();
    QVERIFY(lone > 0);
    QVERIFY(mHosts->startForker() > 0);
    const qint64 forkedChild = mHosts->lastChildren().value(0);

    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    // The order in which the hosts are asked does not matter here, so both lists are sorted before
    // they are compared.
    QStringList asked = mHosts->scannedHosts();
    asked.sort();
    QStringList expected {"localhost", here};
    expected.sort();
    QCOMPARE(asked, expected);

    // Each process once, whichever of the two names reported it.
    QHash<qint64, int> seen;
    for (const ProcessListItem &item : dialog->processList())
        ++seen[item.getPid()];
    for (const qint64 pid : solvers)
        QCOMPARE(seen.value(pid), 1);
    QCOMPARE(seen.value(lone), 1);
    QCOMPARE(seen.value(starter), 1);

    // The stand-in job, named by its starter.
    const JobData *job = nullptr;
    // Other jobs may be running on the machine, so the test's own one is picked by the pid of its
    // starter, which is part of the job id.
    for (const JobData &candidate : dialog->jobs()) {
        if (!candidate.processes.isEmpty()
            && candidate.processes.first().getJobIDPid() == int(starter))
            job = &candidate;
    }
    QVERIFY(job);
    QCOMPARE(job->processes.size(), 4);
    QCOMPARE(job->application, QStringLiteral("solver"));
    // One node, although two host names were scanned: both names stand for the same machine.
    QCOMPARE(job->nodes.size(), 1);

    // The processes page nests the job under its starter; the front end
    // itself is not offered.
    ui.mTabWidget->setCurrentIndex(1);
    ui.mFilterEdit->clear();
    const QString ownPid = QString::number(sc_getpid());
    QTreeWidgetItem *starterItem = nullptr;
    QTreeWidgetItem *forked = nullptr;
    // Hidden rows are still part of the tree, so the loop also finds the forked child that the
    // check box keeps out of sight.
    for (int i = 0; i < ui.mTreeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui.mTreeWidget->topLevelItem(i);
        // The test program is the front end here, so its own pid must be on no row at all, not
        // even a hidden one.
        QVERIFY(item->text(2) != ownPid);
        if (item->text(2) == QString::number(starter))
            starterItem = item;
        if (item->text(2) == QString::number(forkedChild))
            forked = item;
    }
    QVERIFY(starterItem);
    QCOMPARE(starterItem->text(0), QStringLiteral("mpirun"));
    QCOMPARE(starterItem->childCount(), 4);
    QCOMPARE(starterItem->child(0)->text(0), QStringLiteral("solver"));
    QVERIFY(forked);
    QCOMPARE(forked->text(4), QStringLiteral("Yes"));
    // The box that hides forked children is ticked from the start, so the row is marked "Yes" and
    // hidden without a click.
    QVERIFY(forked->isHidden());
}

// Each row lists the buttons pressed in turn. Help does not settle the question: the box comes up
// again, which is why that row needs a second press.
void TestAttachDialog::failedHosts_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("status");
    const QString disabled = QStringLiteral("2 nodes scanned; the node that failed is now disabled.");
    QTest::newRow("disable") << QStringList {"Disable Failed Hosts"} << true << disabled;
    QTest::newRow("help, then disable")
        << QStringList {"Help", "Disable Failed Hosts"} << true << disabled;
    QTest::newRow("ignore") << QStringList {"Ignore"} << false << "2 nodes scanned.";
}

void TestAttachDialog::failedHosts()
{
    QFETCH(QStringList, presses);
    QFETCH(bool, disabled);
    QFETCH(QString, status);
    checkHosts({"broken1", "fixed1"});
    // One process with pid 5 and parent 1, in the form that the scan script prints. It gives the
    // scan a host that answers beside the one that fails.
    mHosts->setListing("fixed1", "5 1 /usr/bin/prog\n");
    auto dialog = makeDialog();
    QSignalSpy help(dialog.get(), &AttachDialog::launchAssistant);
    // A copy is used up one press at a time, so that presses keeps its size for the checks after
    // the scan.
    QStringList pressed = presses;
    mFixture->onModal = [&pressed](QDialog &modal) {
        // When the presses run out, the empty text matches no button and the box is rejected. A
        // box too many then shows up in the count of questions.
        return SessionDialogFixture::press(modal, pressed.isEmpty() ? QString() : pressed.takeFirst());
    };
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    QVERIFY(pressed.isEmpty());
    QCOMPARE(mFixture->asked.size(), presses.size());
    QCOMPARE(mFixture->asked.value(0).title, QStringLiteral("Remote-exec Failed"));
    const QString text = mFixture->asked.value(0).text;
    QVERIFY2(text.startsWith("<p>Strix Debugger could not read processes from the node "
                             "<tt>broken1</tt> using the remote-exec script.</p>"),
             qPrintable(text));
    QVERIFY(text.contains("/libexec/remote-exec broken1 "));
    QVERIFY(text.contains("<tt>STRIX_NODE_SCAN_TIMEOUT</tt>"));
    QCOMPARE(help.size(), presses.contains("Help") ? 1 : 0);
    // Disabling keeps the host in the table with the value false, while Ignore leaves it true for
    // the next scan.
    QCOMPARE(mFixture->config->nodeMap.value("broken1"), !disabled);
    QCOMPARE(mFixture->config->nodeMap.value("fixed1"), true);
    // The label follows the changed settings from the event loop, so it may lag behind the end of
    // the scan.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->form().mHostsListLabel->text(),
                              disabled ? QStringLiteral("fixed1") : QStringLiteral("broken1, fixed1"),
                              5000);
    // The process of the good host is kept although the other host failed.
    QCOMPARE(dialog->processList().size(), 1);
    QCOMPARE(dialog->form().mStatusLabel->text(), status);
}

// Names that would change if the message took them for markup: a tag, an entity that must not turn
// into a bare ampersand, and a line break with an open bracket after it.
void TestAttachDialog::failedHostShownAsWritten_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("tag") << "node<b>1</b>";
    QTest::newRow("ampersand") << "a&amp;b";
    QTest::newRow("line break") << "one\ntwo<";
}

void TestAttachDialog::failedHostShownAsWritten()
{
    QFETCH(QString, host);
    checkHosts({host});
    auto dialog = makeDialog();
    // The text the box's label shows, rendered as the label renders it.
    QString shown;
    mFixture->onModal = [&shown](QDialog &modal) {
        // This is the object name that QMessageBox itself gives to the label of its text.
        auto *label = modal.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            // A label set to AutoText decides by mightBeRichText() whether it shows markup. The
            // same question is asked here, so the document renders the text the way the label
            // does.
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            QTextDocument document;
            if (rich)
                document.setHtml(label->text());
            else
                document.setPlainText(label->text());
            shown = document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
        }
        return SessionDialogFixture::press(modal, QStringLiteral("Ignore"));
    };
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    QCOMPARE(mFixture->asked.value(0).title, QStringLiteral("Remote-exec Failed"));
    // The name is compared unescaped, so escaping it too little or twice would both fail. The
    // command line offered for testing by hand, checked next, is held to the same rule.
    QVERIFY2(shown.startsWith(QStringLiteral("Strix Debugger could not read processes from the "
                                             "node %1 using the remote-exec script.")
                                  .arg(host)),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("/libexec/remote-exec %1 ").arg(host)), qPrintable(shown));
}

namespace {

// A label's text as it reads on the screen.
QString shownText(const QLabel &label)
{
    // The text is parsed as HTML in every case, so entities are decoded and the result compares
    // with plain words. A text without markup, such as "3 nodes failed", comes back unchanged.
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// In global coordinates, because frameGeometry() of a top-level window uses them too and the two
// are compared with contains().
QRect onScreen(const QWidget &widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// What the box shows a user, taken while it is up.
struct ShownBox
{
    QRect box;
    QList<QRect> buttons;
    QStringList texts;
    QString list;
    bool listScrolls = false;
    QRect advice;
};

} // namespace

void TestAttachDialog::manyFailedHostsFitTheScreen_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("scrolls");
    // Three names fit without scrolling, so a scroll bar there would be as wrong as a missing one
    // for eight hundred.
    QTest::newRow("three hosts") << 3 << false;
    QTest::newRow("eight hundred hosts") << 800 << true;
}

// Hosts that could not be read, on a screen 1000 pixels high: the box names
// them in the order of the hosts table with the message's own words, counts
// them, and scrolls a list that the screen cannot hold, so that the advice
// and the buttons stay on the screen.
void TestAttachDialog::manyFailedHostsFitTheScreen()
{
    QFETCH(int, count);
    QFETCH(bool, scrolls);
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenBefore = screen->geometry();
    const QRect availableBefore = screen->availableGeometry();
    // The screen is shared with the slots that follow. The guard puts its size back even when a
    // check fails and returns early.
    const auto restore = qScopeGuard([&] {
        QWindowSystemInterface::handleScreenGeometryChange(screen, screenBefore, availableBefore);
        QWindowSystemInterface::flushWindowSystemEvents();
    });
    // Starts 24 pixels below the top of a screen 1024 high, which leaves exactly 1000 for windows,
    // as after a panel along the upper edge.
    const QRect available(0, 24, 1280, 1000);
    QWindowSystemInterface::handleScreenGeometryChange(screen, QRect(0, 0, 1280, 1024), available);
    // The new size arrives as a window system event, so the test waits until the screen reports it
    // before any box is laid out.
    QTRY_COMPARE(screen->availableGeometry(), available);

    // The first host by name is the last whose scan ends.
    QStringList hosts {QStringLiteral("a-slow")};
    for (int i = 1; i < count; ++i)
        hosts << QStringLiteral("node%1").arg(i, 3, 10, QLatin1Char('0'));
    checkHosts(hosts);
    auto dialog = makeDialog();
    ShownBox shown;
    mFixture->onModal = [&shown](QDialog &modal) {
        // Shown without exec(), so that the box can be measured and the handler can still press a
        // button. If it never gets exposed, shown stays empty and the checks below fail.
        modal.show();
        if (QTest::qWaitForWindowExposed(&modal)) {
            shown.box = modal.frameGeometry();
            for (QAbstractButton *button : modal.findChildren<QAbstractButton *>()) {
                // Buttons that exist but are hidden would upset the count of three checked below.
                if (button->isVisible())
                    shown.buttons << onScreen(*button);
            }
            for (const QLabel *label : modal.findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                shown.texts << shownText(*label);
                if (shown.texts.last().startsWith(QLatin1String("To test the remote-exec")))
                    shown.advice = onScreen(*label);
            }
            if (const auto *area = modal.findChild<QScrollArea *>()) {
                if (const auto *list = qobject_cast<const QLabel *>(area->widget()))
                    shown.list = shownText(*list);
                // A visible bar alone is not enough: a maximum above 0 means that there is
                // something to scroll to.
                shown.listScrolls = area->verticalScrollBar()->isVisible()
                    && area->verticalScrollBar()->maximum() > 0;
            }
        }
        return SessionDialogFixture::press(modal, QStringLiteral("Ignore"));
    };
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    // The longer limit leaves room for the row with eight hundred hosts.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 120000);
    QCOMPARE(mFixture->asked.size(), 1);
    QCOMPARE(mFixture->asked.at(0).title, QStringLiteral("Remote-exec Failed"));
    // The box in its frame, its advice and its three buttons are on the
    // screen.
    QVERIFY2(available.contains(shown.box),
             qPrintable(QStringLiteral("%1 px high at %2").arg(shown.box.height()).arg(shown.box.y())));
    QVERIFY(!shown.advice.isEmpty());
    QVERIFY(shown.box.contains(shown.advice));
    QCOMPARE(shown.buttons.size(), 3);
    for (const QRect &button : shown.buttons)
        QVERIFY(shown.box.contains(button));

    // The names of the message in the order they were made in.
    const QString paragraph = QStringLiteral("Strix Debugger could not read processes from nodes "
                                             "(%1) using the remote-exec script.")
                                  .arg(hosts.join(QLatin1String(", ")));
    const QString text = mFixture->asked.at(0).text;
    // The message holds the paragraph in escaped form, while the list shown on screen is compared
    // with the plain one.
    QVERIFY2(text.startsWith(QStringLiteral("<p>%1</p><p>To test the remote-exec script")
                                 .arg(paragraph.toHtmlEscaped())),
             qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("/libexec/remote-exec a-slow ")));
    QCOMPARE(shown.list, paragraph);
    QCOMPARE(shown.listScrolls, scrolls);
    QVERIFY2(shown.texts.contains(QStringLiteral("%1 nodes failed").arg(count)),
             qPrintable(shown.texts.join(QLatin1String(" | "))));
}

// Disabling the only failed host leaves no host to scan: the rescan says
// so, instead of keeping the count of the scan before it. The hosts file
// then holds what the dialog itself wrote, no name at all, and is not
// checked again, as after a choice in the hosts dialog.
void TestAttachDialog::rescanWithEveryHostDisabled()
{
    checkHosts({"broken1"});
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    mFixture->onModal = [](QDialog &modal) {
        return SessionDialogFixture::press(modal, QStringLiteral("Disable Failed Hosts"));
    };
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    QCOMPARE(mFixture->asked.size(), 1);
    QCOMPARE(mFixture->asked.at(0).title, QStringLiteral("Remote-exec Failed"));
    // The default of true makes a missing entry fail as well: the host has to be in the table and
    // disabled.
    QCOMPARE(mFixture->config->nodeMap.value("broken1", true), false);
    QCOMPARE(ui.mStatusLabel->text(),
             QStringLiteral("1 node scanned; the node that failed is now disabled. No enabled "
                            "nodes are left to scan."));
    // The label follows the settings' change notice, sent from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(ui.mHostsListLabel->text(), QStringLiteral("every host is disabled"),
                              10000);

    mHosts->clearScannedHosts();
    // Emptied so that the wait below can be ended only by the rescan and not by the first scan's
    // signal.
    done.clear();
    QVERIFY(ui.mRescanButton->isEnabled());
    ui.mRescanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(ui.mStatusLabel->text(), QStringLiteral("No nodes to scan."), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    // No "Attach file invalid" box, and no host asked.
    QCOMPARE(mFixture->asked.size(), 1);
    QVERIFY(mHosts->scannedHosts().isEmpty());
    QVERIFY(dialog->processList().isEmpty());
    QVERIFY(ui.mRescanButton->isEnabled());
}

void TestAttachDialog::restartWithEveryHostDisabled_data()
{
    QTest::addColumn<int>("launchService");
    // The column is an int because QFETCH needs a type known to Qt's meta type system, and the
    // enum is not declared to it.
    QTest::newRow("launch service answers") << int(Answers);
    QTest::newRow("launch service does not answer") << int(DoesNotAnswer);
    QTest::newRow("no launch service") << int(NoLaunchService);
}

// The hosts file written when the only host was disabled names no host.
// After a restart a new dialog reads it as no hosts, as the rescan before
// the restart did: no "Attach file invalid" box, and a scan that says so
// even without a launch service to check the file.
void TestAttachDialog::restartWithEveryHostDisabled()
{
    QFETCH(int, launchService);
    checkHosts({"broken1"});
    {
        // The inner block destroys this dialog before restart() replaces the settings store it was
        // working with.
        auto first = makeDialog();
        mFixture->onModal = [](QDialog &modal) {
            return SessionDialogFixture::press(modal, QStringLiteral("Disable Failed Hosts"));
        };
        QSignalSpy done(first.get(), &AttachDialog::scanCompleted);
        first->show();
        first->startScan();
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
        QCOMPARE(mFixture->asked.size(), 1);
        QCOMPARE(mFixture->asked.at(0).title, QStringLiteral("Remote-exec Failed"));
        QCOMPARE(mFixture->config->enabledNodeCount(), 0);
    }

    restart();
    // The path of the hosts file was saved along with the settings, so the new store really has a
    // file to read and is not simply empty.
    QVERIFY(!mFixture->config->getNodeListFile(false).isEmpty());
    QCOMPARE(mFixture->config->enabledNodeCount(), 0);
    // The disabled host is still listed, disabled, for Choose Hosts.
    QCOMPARE(mFixture->config->nodeMap, (HostInfoMap {{"broken1", false}}));
    // Set after the restart, so only the second dialog meets the failing or absent launch service.
    mFixture->host.setFailing(launchService == DoesNotAnswer);
    // Made before the dialog, so it outlives it: locals go in reverse order, and the dialog is
    // destroyed while this portal is still the current one.
    const std::unique_ptr<HostWithoutLaunchService> bare
        = launchService == NoLaunchService ? std::make_unique<HostWithoutLaunchService>() : nullptr;
    mFixture->asked.clear();
    mFixture->onModal = nullptr;
    mHosts->clearScannedHosts();

    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    // Correct right after construction, with no call of configChanged().
    QCOMPARE(ui.mHostsListLabel->text(), QStringLiteral("every host is disabled"));
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    // As the main window opens it.
    dialog->show();
    dialog->startScan();
    QTRY_COMPARE_WITH_TIMEOUT(ui.mStatusLabel->text(), QStringLiteral("No nodes to scan."), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    QCOMPARE(ui.mTabWidget->currentIndex(), 1);

    // Rescan nodes says it again (the line emptied first, so that it is
    // this scan's own word that shows).
    done.clear();
    ui.mStatusLabel->clear();
    QVERIFY(ui.mRescanButton->isEnabled());
    ui.mRescanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(ui.mStatusLabel->text(), QStringLiteral("No nodes to scan."), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    ui.mTabWidget->setCurrentIndex(0);
    QCOMPARE(ui.mJobToolBox->itemText(0), QStringLiteral("No jobs found"));
    // Holds for all three rows: with no host left to scan, even a launch service that fails or is
    // missing leads to no question.
    QVERIFY2(mFixture->asked.isEmpty(), qPrintable(mFixture->asked.value(0).title));
    QVERIFY(mHosts->scannedHosts().isEmpty());
    QVERIFY(ui.mRescanButton->isEnabled());
}

// A rescan during a scan first cancels the running one and then starts another. The host gives no
// answer, so neither scan can end by itself and each has to report exactly one cancellation.
void TestAttachDialog::rescanCancelsFirst()
{
    checkHosts({"silent1"});
    auto dialog = makeDialog();
    QSignalSpy cancelled(dialog.get(), &AttachDialog::scanCancelled);
    QSignalSpy completed(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    // A QPointer turns null when the object is deleted, which shows below that the first scan's
    // progress is really cleaned up.
    QPointer<BackgroundTaskProgress> first = dialog->scanProgress();
    QVERIFY(first);
    dialog->rescan();
    QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 10000);
    // By the time the first cancellation has been seen, the second scan is under way with a
    // progress object of its own.
    QVERIFY(dialog->isScanning());
    QPointer<BackgroundTaskProgress> second = dialog->scanProgress();
    QVERIFY(second);
    QVERIFY(second != first);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
    dialog->cancelScan();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled.size() == 2, 10000);
    QVERIFY(!dialog->isScanning());
    // A cancelled scan must not also report completion; a listener gets one signal or the other.
    QVERIFY(completed.isEmpty());
}

void TestAttachDialog::deletedWhileScanning_data()
{
    // The first column is the expected outcome, not a setting. The second picks the cancel during
    // which events are let in: 0 for none, 1 for the dialog's own and 2 for the one from the task
    // manager.
    QTest::addColumn<bool>("endsWhileDeleting");
    QTest::addColumn<int>("endingCancel");
    // Whether the settings change while the listener lets events in.
    QTest::addColumn<bool>("settingsChange");
    // The end arrives once the dialog is gone.
    QTest::newRow("end after") << false << 0 << false;
    // A listener of the progress (a please-wait box showing "Cancelling...")
    // lets events in while the deletion cancels the scan, and the end
    // arrives among them.
    QTest::newRow("end during") << true << 1 << false;
    // The same listener lets the end in only when the task manager cancels
    // the scan again as the widget itself goes, no dialog left to call.
    QTest::newRow("end as the widget goes") << true << 2 << false;
    // Among the events let in then, the settings' change notice, which the
    // dialog follows while it is open.
    QTest::newRow("settings change as the widget goes") << true << 2 << true;
}

namespace {
// Global because a Qt message handler is a plain function and cannot carry captured state.
QStringList g_warnings;
// Every warning but the platform's own note (the offscreen platform's about
// size hints), which the program drops there too.
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !MessageFilter::isPlatformNote(type, message))
        g_warnings.append(message);
}
} // namespace

void TestAttachDialog::deletedWhileScanning()
{
    QFETCH(bool, endsWhileDeleting);
    QFETCH(int, endingCancel);
    QFETCH(bool, settingsChange);
    // A host that never answers keeps the scan running until it is cancelled.
    checkHosts({"silent1"});
    BackgroundTaskManager *manager = BackgroundTaskManager::getInstance();
    // The checks below count the manager's scans, so one left over from an earlier slot would
    // spoil them.
    QCOMPARE(manager->numTasks(BackgroundTaskManager::NodeScan), 0);
    auto dialog = makeDialog();
    dialog->show();
    dialog->startScan();
    QPointer<BackgroundTaskProgress> progress = dialog->scanProgress();
    QVERIFY(progress);
    // Waits until the host has been asked, so the dialog is deleted with a scan truly under way
    // and not merely queued.
    QTRY_VERIFY_WITH_TIMEOUT(!mHosts->scannedHosts().isEmpty(), 10000);
    bool endedWhileDeleting = false;
    KIVConfig *config = mFixture->config.get();
    // Runs inside the destruction of the dialog and processes events until the scan has left the
    // task manager, or for ten seconds at most. This lets the end of the scan arrive at the worst
    // moment, which is the case under test.
    const auto letTheEndIn = [manager, &endedWhileDeleting, settingsChange, config] {
        // Makes a change notice pending, which the nested event loop below then delivers while the
        // dialog is half gone.
        if (settingsChange)
            config->setNodeListFile(QString());
        QElapsedTimer waited;
        waited.start();
        while (manager->numTasks(BackgroundTaskManager::NodeScan) != 0
               && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        endedWhileDeleting = manager->numTasks(BackgroundTaskManager::NodeScan) == 0;
    };
    // The dialog's own cancel tells the scan to stop and then shows
    // "Cancelling..."; the manager's second one, as the widget goes, only
    // marks it cancelled again.
    int cancels = 0;
    // The progress object is the context of both connections, so they stay in force while the
    // dialog goes and end with the progress itself.
    if (endingCancel == 1)
        connect(progress, &ProgressObject::pleaseWaitTextChanged, progress, letTheEndIn);
    else if (endingCancel == 2)
        connect(progress, &ProgressObject::cancelled, progress, [&cancels, letTheEndIn] {
            if (++cancels == 2)
                letTheEndIn();
        });
    QSignalSpy cancelled(dialog.get(), &AttachDialog::scanCancelled);
    QSignalSpy completed(dialog.get(), &AttachDialog::scanCompleted);
    g_warnings.clear();
    // Installed around the deletion alone, so messages from the setup or from the later scan are
    // not counted.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    dialog.reset();
    qInstallMessageHandler(previous);
    // Confirms that the row really produced its case. Without this, an end that came at another
    // time would let the test pass without testing anything.
    QCOMPARE(endedWhileDeleting, endsWhileDeleting);
    // Nothing was called on a dialog part way through going.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
    // In the first row the scan is still ending here; in the others it is gone already and this
    // returns at once.
    QTRY_COMPARE_WITH_TIMEOUT(manager->numTasks(BackgroundTaskManager::NodeScan), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(progress.isNull(), 5000);
    // The end reached no dialog: nothing was reported from one going away.
    QVERIFY(cancelled.isEmpty());
    QVERIFY(completed.isEmpty());
    // The next dialog's scan runs to its end.
    checkHosts({});
    // Shows that the task manager was left usable: a new dialog can scan although the last one
    // went in the middle of it.
    auto next = makeDialog();
    QSignalSpy done(next.get(), &AttachDialog::scanCompleted);
    next->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
}

// The verdict on the file comes from the scripted launch host, so the file is refused although its
// two lines are proper names. With no explanation the box uses a general text, and with one it
// puts that first.
void TestAttachDialog::invalidHostsFile()
{
    const QString file = writeFile(mFixture->path("hosts"), "a\nb\n");
    mHosts->setListing("a", "");
    mHosts->setListing("b", "");
    mFixture->config->setNodeListFile(file);
    mFixture->host.setNodeListAnswer(false, QString());
    auto dialog = makeDialog();
    dialog->startScan();
    // The check is over when startScan() returns, so the refusal can be tested without waiting.
    QVERIFY(!dialog->isScanning());
    QCOMPARE(mFixture->asked.value(0).title, QStringLiteral("Attach file invalid"));
    QCOMPARE(mFixture->asked.value(0).text,
             QStringLiteral("The 'Attach hosts' file specified (\"%1\") does not contain a "
                            "newline-delimited list of hostnames\nPlease select another in the "
                            "options dialog.")
                 .arg(file));
    QVERIFY(dialog->form().mRescanButton->isEnabled());

    mFixture->host.setNodeListAnswer(false, QStringLiteral("line 2 is not a host name"));
    dialog->startScan();
    QCOMPARE(mFixture->asked.value(1).text,
             QStringLiteral("line 2 is not a host name\nPlease edit the hosts file \"%1\" or "
                            "select another in the options dialog.")
                 .arg(file));

    // Hosts chosen in the hosts dialog are not checked again.
    mFixture->onModal = [](QDialog &modal) {
        // Accepts the hosts dialog and rejects whatever else is shown.
        return qobject_cast<HostsDialog *>(&modal) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->form().mEditHostsButton->click();
    QCOMPARE(mFixture->asked.value(2).title, QStringLiteral("Hosts"));
    QVERIFY(dialog->isScanning());
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    // The launch host would still refuse the file, so a fourth box would mean that the chosen
    // hosts had been checked once more.
    QCOMPARE(mFixture->asked.size(), 3);
}

// The rows differ in what is left to scan: with "a" in the file the scan goes on without the
// refused name, while a refused name alone leaves nothing to start.
void TestAttachDialog::hostNameWithBlankNotScanned_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("scanned");
    QTest::addColumn<QString>("refused");
    QTest::newRow("beside a host") << QByteArray("a\nnode 01\n") << QStringList {"a"}
                                   << "\"node 01\"";
    QTest::newRow("alone") << QByteArray("node 01\n") << QStringList() << "\"node 01\"";
}

// A line of an existing hosts file that is no host name (a blank in it) is
// not handed to remote-exec as two words: it is left out, and said.
void TestAttachDialog::hostNameWithBlankNotScanned()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, scanned);
    QFETCH(QString, refused);
    const QString file = writeFile(mFixture->path("hosts"), content);
    mHosts->setListing("a", "");
    mFixture->config->setNodeListFile(file);
    // Makes sure that the name with the blank was read into the table; otherwise the test would
    // pass without testing anything.
    QVERIFY(mFixture->config->nodeMap.contains(QStringLiteral("node 01")));
    // As after the hosts dialog, whose choice is not checked again.
    mFixture->host.setNodeListAnswer(true, QString());
    auto dialog = makeDialog();
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    dialog->startScan();
    QCOMPARE(mFixture->asked.value(0).title, QStringLiteral("Hosts not scanned"));
    QCOMPARE(mFixture->asked.value(0).text,
             QStringLiteral("These hosts hold a blank and are not scanned: %1. A host name "
                            "holds no blank. Please correct them in the hosts file \"%2\" or "
                            "remove them in the hosts dialog.")
                 .arg(refused, file));
    if (scanned.isEmpty()) {
        QVERIFY(!dialog->isScanning());
        QCOMPARE(dialog->form().mStatusLabel->text(),
                 QStringLiteral("Cannot scan for processes: every ticked host holds a blank."));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    }
    // A name split at its blank would show up here as the extra hosts "node" and "01".
    QCOMPARE(mHosts->scannedHosts(), scanned);
}

// The launch host reads the hosts file: every non-empty line one host name.
void TestAttachDialog::hostsFileChecked_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("explanation"); // empty: valid, the scan runs
    QTest::newRow("names") << QByteArray("a\n\nb\n") << QString();
    QTest::newRow("windows line ends") << QByteArray("a\r\nb\r\n") << QString();
    QTest::newRow("no line end") << QByteArray("node-1.cluster") << QString();
    QTest::newRow("two words") << QByteArray("a\nb c\n") << "Line 2 is not a host name.";
    // The literal is split after \x7f because the E that follows is a hexadecimal digit and would
    // be read as part of the escape. The length of 7 counts the line end.
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\n", 7)
                            << "Line 1 is not a host name.";
    // Empty lines are skipped, so a file made of nothing else is refused for holding no names and
    // not for a bad line.
    QTest::newRow("empty") << QByteArray("\n\n") << "\"%1\" holds no host names.";
    QTest::newRow("missing") << QByteArray() << "Cannot read \"%1\".";
}

void TestAttachDialog::hostsFileChecked()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, explanation);
    const QString file = mFixture->path("checked-hosts");
    // The rows share one path. Without this the "missing" row would find the file of the row
    // before it.
    QFile::remove(file);
    // isNull() and not isEmpty(): a null array means no file at all, while an empty one would mean
    // an empty file.
    if (!content.isNull())
        writeFile(file, content);
    mFixture->config->setNodeListFile(file);
    auto dialog = makeDialog();
    QSignalSpy completed(dialog.get(), &AttachDialog::scanCompleted);
    QSignalSpy cancelled(dialog.get(), &AttachDialog::scanCancelled);
    dialog->startScan();
    if (explanation.isEmpty()) {
        QVERIFY(dialog->isScanning());
        // Either end will do, because the point here is that the file was accepted and not what
        // its hosts answered.
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty() || !cancelled.isEmpty(), 30000);
        for (const Asked &asked : qAsConst(mFixture->asked))
            QVERIFY(asked.title != QLatin1String("Attach file invalid"));
        return;
    }
    QVERIFY(!dialog->isScanning());
    QCOMPARE(dialog->form().mStatusLabel->text(),
             QStringLiteral("Cannot scan for processes: the hosts file \"%1\" is not valid.")
                 .arg(file));
    QCOMPARE(mFixture->asked.size(), 1);
    // Just one box: the refusal stops the scan before any host is asked, so no failure of a host
    // can follow.
    QCOMPARE(mFixture->asked.at(0).title, QStringLiteral("Attach file invalid"));
    // Not every explanation names the file.
    QCOMPARE(mFixture->asked.at(0).text,
             QString(explanation).replace(QLatin1String("%1"), file)
                 + QStringLiteral("\nPlease edit the hosts file \"%1\" or select another in the "
                                  "options dialog.")
                       .arg(file));
}

// Both reasons name the file through %1, which the test replaces with the path of the row's hosts
// file.
void TestAttachDialog::failingLaunchService_data()
{
    QTest::addColumn<int>("launchService");
    QTest::addColumn<QString>("reason");
    QTest::newRow("launch service does not answer")
        << int(DoesNotAnswer)
        << "Cannot scan for processes: the launch service did not answer the check of the hosts "
           "file \"%1\".";
    QTest::newRow("no launch service")
        << int(NoLaunchService)
        << "Cannot scan for processes: there is no launch service to check the hosts file "
           "\"%1\".";
}

// A scan that cannot start says why below the tabs, and no page goes on
// saying that one is under way; the next scan that starts drops the reason.
void TestAttachDialog::failingLaunchService()
{
    QFETCH(int, launchService);
    QFETCH(QString, reason);
    const QString file = writeFile(mFixture->path("hosts"), "a\n");
    mHosts->setListing("a", "");
    mFixture->config->setNodeListFile(file);
    mFixture->host.setFailing(launchService == DoesNotAnswer);
    // Stands in as the current portal from here until bare.reset(), so the dialog below is made
    // without a launch service.
    auto bare = launchService == NoLaunchService ? std::make_unique<HostWithoutLaunchService>()
                                                 : nullptr;
    auto dialog = makeDialog();
    const Ui::AttachDialog &ui = dialog->form();
    dialog->show();
    dialog->startScan();
    QVERIFY(!dialog->isScanning());
    // No box is shown in this case, unlike for a file that was checked and refused; the status
    // line alone carries the reason.
    QVERIFY(mFixture->asked.isEmpty());
    QCOMPARE(ui.mStatusLabel->text(), reason.arg(file));
    QCOMPARE(ui.mJobToolBox->count(), 1);
    QCOMPARE(ui.mJobToolBox->itemText(0), QStringLiteral("No jobs found"));
    QVERIFY(ui.mRescanButton->isEnabled());

    mFixture->host.setFailing(false);
    // Gives the portal back to the fixture's host, so the rescan finds a launch service that
    // answers the check. In the other row bare is null and this does nothing.
    bare.reset();
    mFixture->host.setActsAsRemote(true);
    QSignalSpy done(dialog.get(), &AttachDialog::scanCompleted);
    ui.mRescanButton->click();
    QVERIFY(dialog->isScanning());
    // Checked while the scan is still running: the old reason has to go when a scan starts and not
    // when it ends.
    QVERIFY(!ui.mStatusLabel->text().startsWith(QLatin1String("Cannot scan")));
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 30000);
    QCOMPARE(ui.mStatusLabel->text(), QStringLiteral("1 node scanned."));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAttachDialog)
#include "tst_attachdialog.moc"
