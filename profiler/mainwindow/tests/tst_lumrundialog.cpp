/*
 * Tests LUMRunDialog against an install tree and configuration made for each test: panel order,
 * the round trip of settings, the SPE scan and the checks before a launch. init() builds the
 * globals, tool and configuration; a test then picks a host, or leaves makeDialog() to take the
 * real one, and makes the dialog. Settings go from LUMConfig into the panels by readConfig() and
 * back by updateConfig(). ScriptedHost gives prepared answers and leaves tasks for the test to
 * finish, while RealHost runs real programs. The host must be current before the task manager is
 * made, and cleanup() starts with the dialog.
 */
#include "profiler/mainwindow/lumrundialog.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/backgroundtaskrunner.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "debugger/session/morphable.h"
#include "gui-util/detailswidget.h"
#include "profiler/analysis/gui/compilerremarkdetailswidget.h"
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"
#include "profiler/mainwindow/durationconfigurationwidget.h"
#include "profiler/mainwindow/metricsenabler.h"
#include "testing/inprocessportal.h"
#include "testing/localfilesportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The smallest tool that init() can register as the current one. It must outlive its registration,
// so cleanup() clears the registration before deleting it.
class Tool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("lum"); }
    QString getShortFriendlyName() const override { return QStringLiteral("Profiler"); }
    bool isLogicInitialised() const override { return true; }
};

// The dialog with its messages kept instead of shown.
class Dialog : public LUMRunDialog
{
public:
    Dialog() : LUMRunDialog(nullptr, nullptr) {}

    using KIVRun::applicationDetailsWidget;
    using KIVRun::cudaDetailsWidget;
    using KIVRun::intelXeDetailsWidget;
    using KIVRun::memoryDebuggingDetailsWidget;
    using KIVRun::mpiDetailsWidget;
    using KIVRun::pluginsDetailsWidget;
    using KIVRun::rocmDetailsWidget;
    using KIVRun::verticalLayout;

    // Both lists grow together, so entry i of each belongs to the same call. They are never
    // emptied here, which lets runChecks() compare the whole list and so notice a second, unwanted
    // message too.
    void showMessage(const QString &message, const QString &helpLink) override
    {
        messages << message;
        helpLinks << helpLink;
    }
    // The object must match in both type and object name: the right name on another class gives
    // null, just as a missing name does. That is why a plain QVERIFY on the result checks that a
    // control exists as the expected kind.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }
    // Finds a button by its exact label, searching the whole dialog. A changed label gives null,
    // which a caller must check before using the button if it wants a test failure and not a
    // crash.
    QRadioButton *filterButton(const QString &text) const
    {
        for (QRadioButton *button : findChildren<QRadioButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QStringList messages;
    QStringList helpLinks;
};

// Makes a SystemInfo by writing its stream form by hand and reading it back with the class's own
// operator, so that the architecture can be chosen freely, whatever machine runs the test.
SystemInfo systemInfo(SystemInfo::TargetArchitecture architecture)
{
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the same bytes are opened for reading.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The reader takes values by position, with nothing to name them: a string list, five
        // flags, the architecture, a 32-bit number and two strings. The order and the widths here
        // must follow SystemInfo's stream operator, or the architecture is read from the wrong
        // bytes.
        out << QStringList() << false << false << false << false << false << architecture
            << quint32(0) << QString() << QString();
    }
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

// Describes an MPI that differs between tests only in whether it can preload libraries. The one
// name is used for the first three arguments, and configureMpi() stores it in the configuration
// through getName().
MPIVersionInfo mpiInfo(bool canPreload)
{
    const QString name = QStringLiteral("Test MPI");
    // The flags are plain bools told apart only by position, so a shifted one still compiles.
    // canPreload goes in twice, first negated and later as it is: with false the earlier place
    // gets true and the later one false. Keep the two opposed when editing the list.
    return MPIVersionInfo(name, name, name, QStringLiteral("mpiexec.hydra"),
                          QStringLiteral("mpiexec.hydra"), QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          MPIVersionInfo::SendToProcesses, true, false, false, false, !canPreload,
                          true, false, false, false, false, false, canPreload, false, false,
                          false, false, false, false, false, false, false, QString());
}

// A host whose answers are the test's: its system information, its MPI
// and its task runner (the test finishes the tasks). The current portal
// while it lives.
class ScriptedHost : public LocalFilesPortal
{
public:
    ScriptedHost(const QString &install, SystemInfo::TargetArchitecture architecture)
        : mInstall(install)
    {
        // The system information is prepared before the objects are set up and the host becomes
        // current, so no one can ask for it and find no answer.
        answer(QStringLiteral("getSystemInfo"), QVariant::fromValue(systemInfo(architecture)));
        initObjects();
        Portal::setRemote(this, false);
    }
    // Runs before the base class is destroyed, so the current portal never points to a
    // half-destroyed host.
    ~ScriptedHost() override { Portal::setRemote(nullptr, false); }
    QString kivPath() override { return mInstall; }
    // Knows $HOME only and leaves other variables as they are. The application path in
    // runChecks(), $HOME/a<b>.out, becomes /home/me/a<b>.out, a fixed result that does not depend
    // on the user running the test.
    QString expandVariables(const QString &s) override
    {
        QString expanded = s;
        return expanded.replace(QStringLiteral("$HOME"), QStringLiteral("/home/me"));
    }

private:
    QString mInstall;
};

// This host, its programs and task runner real, the suite installed in the
// test's tree.
class RealHost : public InProcessPortal
{
public:
    explicit RealHost(const QString &install)
        : mInstall(install)
    {
        // The objects are set up first and the host is made current after that; the destructor
        // goes the opposite way, so the host is current only while its objects exist.
        initObjectsExcludingSessionLaunch();
        Portal::setRemote(this, false);
    }
    ~RealHost() override
    {
        // Stops being current before the objects are cleaned up, so that nothing reaches them
        // through the portal during the cleanup.
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
    QString kivPath() override { return mInstall; }

private:
    QString mInstall;
};

// Replaces the file if it exists. The directory must be there already, as QFile does not create
// it. Gives false if the file can't be opened, takes fewer bytes than given, or refuses the
// permissions.
bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    // Closing flushes the buffered content and gives up the write handle; a script still open for
    // writing can be refused when it is started.
    file.close();
    // For a plain file the first half is true and the permissions stay untouched. For a script the
    // owner's execute and read bits are added to those already set; reading is needed as well
    // because the shell opens the script to interpret it.
    return !executable
        || file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

// One group with a metric for each of three settings: a is always on, b is off by default and c is
// on by default. Tests enable b and disable c, so both choices differ from the defaults and can't
// come back by accident. The single group is also the one top-level item that panelSetUp() waits
// for.
const QByteArray kMetrics = R"(<metricdefinitions>
<metricGroup id="g"><displayName>Group</displayName>
<metric ref="a"/><metric ref="b"/><metric ref="c"/></metricGroup>
<metric id="a"><enabled>always</enabled><display><displayName>A</displayName></display></metric>
<metric id="b"><enabled>default_no</enabled><display><displayName>B</displayName></display></metric>
<metric id="c"><enabled>default_yes</enabled><display><displayName>C</displayName></display></metric>
</metricdefinitions>)";

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and again
// for each row where a slot of the same name ending in _data supplies rows. Helpers therefore stay
// out of the slots section: in it they would be taken for tests if they had no parameters.
class TestLUMRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void panelsBelowTheApplication();
    void panelsBelowMpiInBriskLaunch();
    void tabOrderRunsAlongThePanels();
    void panelSetUp();
    void everySettingComesBack();
    void stopOnlyExpandsTheDurationPanel();
    void durationsAboveTheLargestAreCapped();
    void speFilter_data();
    void speFilter();
    void speHiddenAndUnscannedOnX86WithSpeOff();
    void aarch64ScansEvenWithSpeOff();
    void checkSpe_data();
    void checkSpe();
    void crashWithExitCodeZeroIsUnavailable();
    void checkSpePrintingTenMegabytesOfBinary();
    void warningIconWhileUnavailable();
    void matrixPanelFollowsMpi();
    void runChecks_data();
    void runChecks();
    void cpuMetricsSummary();
    void detailsOfCpuMetricsAreAsked();
    void metricChoiceComesWithALateTree();
    void pictureWithEveryPanelOpen();
    void opensWithItsTextsWhole_data();
    void opensWithItsTextsWhole();

private:
    void useScriptedHost(SystemInfo::TargetArchitecture architecture);
    void useRealHost();
    void makeDialog();
    void configureMpi(bool canPreload);
    // The pointer belongs to mConfig, so it is valid only between init() and cleanup() and must
    // not be kept across tests.
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }
    QString installPath() const { return mGlobals->installPath(); }

    // Declared in the order of need, since members are destroyed in reverse. At most one of
    // mScripted and mReal is set in a test; both are empty after init(), and makeDialog() looks at
    // them to decide whether a host was chosen.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<Tool> mTool;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ScriptedHost> mScripted;
    std::unique_ptr<RealHost> mReal;
    std::unique_ptr<BackgroundTaskManager> mTasks;
    std::unique_ptr<Dialog> mDialog;
};

// Prepares what all tests share but makes no host and no dialog, since a test may need to choose
// the architecture, the MPI or the launch mode before the dialog is built.
void TestLUMRunDialog::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // The directories are made before files are written into them. main.xml is what a real host
    // loads into the metric tree.
    QVERIFY(QDir().mkpath(installPath() + QStringLiteral("/lum/metrics")));
    QVERIFY(writeFile(installPath() + QStringLiteral("/lum/metrics/main.xml"), kMetrics));
    // Left empty here: check-spe exists only in the tests that write it, so each of them decides
    // how the scan ends.
    QVERIFY(QDir().mkpath(installPath() + QStringLiteral("/libexec")));
    mTool = std::make_unique<Tool>();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(mTool.get());
    Morphable::setSingleProcessMode(false);
    // Both directories lie below the fixture's scratch path, so the tests neither read nor change
    // the configuration of the person running them.
    mConfig = std::make_unique<KIVConfig>(mGlobals->scratchPath() + QStringLiteral("/system"),
                                          mGlobals->scratchPath() + QStringLiteral("/user"));
}

// Takes the objects down by hand, because the order matters and because the registrations outside
// this class have to be undone between the calls. Resetting a member that a test never filled does
// nothing, so this also works after an init() that stopped early.
void TestLUMRunDialog::cleanup()
{
    // The dialog goes first because it was given a raw pointer to the task manager. The manager
    // follows, before the host that its tasks run on.
    mDialog.reset();
    mTasks.reset();
    mScripted.reset();
    mReal.reset();
    mConfig.reset();
    // The registered pointer is a raw one, so it is cleared while the tool still exists.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    mTool.reset();
    mGlobals.reset();
    MainWindow::destroyWindow();
}

// Has to be called before makeDialog(), which otherwise starts the real host. The architecture is
// fixed from here on, as the host's answer is prepared in its constructor.
void TestLUMRunDialog::useScriptedHost(SystemInfo::TargetArchitecture architecture)
{
    mScripted = std::make_unique<ScriptedHost>(installPath(), architecture);
    // Made while the host is current, so that its tasks go to the host.
    mTasks = std::make_unique<BackgroundTaskManager>(600000, 600000);
}

// Keeps the same order as useScriptedHost(): first the host, then the manager that binds to it.
void TestLUMRunDialog::useRealHost()
{
    mReal = std::make_unique<RealHost>(installPath());
    mTasks = std::make_unique<BackgroundTaskManager>(600000, 600000);
}

// Builds the dialog on the host already chosen, or on the real one if there is none. The dialog is
// not shown: a test that needs the behaviour on opening, such as the SPE scan, calls show() itself
// after its last settings.
void TestLUMRunDialog::makeDialog()
{
    if (!mScripted && !mReal)
        useRealHost();
    mDialog = std::make_unique<Dialog>();
    mDialog->setTaskManager(mTasks.get());
}

// Needs the scripted host, whose pointer is used without a check, so useScriptedHost() must come
// first.
void TestLUMRunDialog::configureMpi(bool canPreload)
{
    const MPIVersionInfo info = mpiInfo(canPreload);
    mConfig->setMPIName(info.getName());
    mScripted->answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(info));
    // Asking the configuration proves that the name and the prepared answer fit together before
    // MPI is turned on. Without it, a wrong description would only show up later as a puzzling
    // message in runChecks().
    QCOMPARE(mConfig->getMPIVersionInfo(), info);
    mConfig->setMPIEnabled(true);
}

void TestLUMRunDialog::panelsBelowTheApplication()
{
    makeDialog();
    QStringList column;
    // Spacers and nested layouts have no widget and are left out of the list. Its positions
    // therefore agree with the layout's own only as long as no such item comes before the panels
    // compared below.
    for (int i = 0; i < mDialog->verticalLayout->count(); ++i) {
        if (QWidget *widget = mDialog->verticalLayout->itemAt(i)->widget())
            column << widget->objectName();
    }
    const int application = column.indexOf(QStringLiteral("applicationDetailsWidget"));
    QVERIFY(application >= 0);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->durationDetailsWidget()), application + 1);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->metricsDetailsWidget()), application + 2);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->cpuMetricDetailsWidget()),
             application + 3);
    // Checks the six entries after the three panels above by object name, so an extra panel in
    // between fails as surely as a missing one. Renaming a panel's object breaks this too.
    QCOMPARE(column.mid(application + 4, 6),
             (QStringList {"SPE Run Details", "GPU Run Details", "CompilerRemarkDetailsWidget",
                           "Capture Environment Variables", "mpiDetailsWidget",
                           "LUMRunDialog::mMpiCommMatrixDetailsWidget"}));
    // isHidden() tells whether a widget was itself hidden. isVisible() would be no use here: the
    // dialog has not been shown, so it is false for the wanted panels as well.
    for (DetailsWidget *hidden : {mDialog->cudaDetailsWidget, mDialog->rocmDetailsWidget,
                                  mDialog->intelXeDetailsWidget,
                                  mDialog->memoryDebuggingDetailsWidget,
                                  mDialog->pluginsDetailsWidget})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    QVERIFY(!mDialog->isCudaEnabled());
    QVERIFY(!mDialog->isRocmEnabled());
    QVERIFY(!mDialog->isIntelXeEnabled());
}

void TestLUMRunDialog::panelsBelowMpiInBriskLaunch()
{
    // Set before the dialog is made, so that the panels are laid out for this mode from the start.
    mConfig->setBriskLaunchMode();
    makeDialog();
    // The matrix panel, placed last, comes between.
    const int mpi = mDialog->verticalLayout->indexOf(mDialog->mpiDetailsWidget);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->mpiCommMatrixDetailsWidget()), mpi + 1);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->durationDetailsWidget()), mpi + 2);
    QCOMPARE(mDialog->verticalLayout->indexOf(mDialog->metricsDetailsWidget()), mpi + 3);
    // Only the relative order is asked: the application panel stays somewhere above MPI, with no
    // demand that the two touch.
    QVERIFY(mDialog->verticalLayout->indexOf(mDialog->applicationDetailsWidget) < mpi);
}

void TestLUMRunDialog::tabOrderRunsAlongThePanels()
{
    makeDialog();
    const QList<DetailsWidget *> panels {
        mDialog->applicationDetailsWidget,  mDialog->durationDetailsWidget(),
        mDialog->metricsDetailsWidget(),    mDialog->cpuMetricDetailsWidget(),
        mDialog->speDetailsWidget(),        mDialog->gpuDetailsWidget(),
        mDialog->compilerRemarkDetailsWidget(), mDialog->captureEnvDetailsWidget()};
    // Walking the chain from the program's panel meets the panels in the
    // column's order, each once.
    QStringList met;
    QWidget *start = panels.first();
    QWidget *widget = start;
    // The focus chain is a ring, so the walk normally ends when it is back at the start. The limit
    // keeps a chain that never returns there from hanging the test.
    for (int step = 0; step < 2000; ++step) {
        widget = widget->nextInFocusChain();
        if (widget == start)
            break;
        // Widgets that take no focus are in the chain as well, but their place in it makes no
        // difference to someone pressing Tab.
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        for (int i = 0; i < panels.size(); ++i) {
            // A widget is not its own ancestor, so the panel itself does not count, only the
            // controls inside it.
            if (panels.at(i)->isAncestorOf(widget)) {
                const QString name = QString::number(i);
                // Neighbouring controls of one panel give one entry, but a later return to the
                // panel gives another. A chain running through panels 0, 0, 1, 0, 2 is noted as 0
                // 1 0 2 and fails the comparison below.
                if (met.isEmpty() || met.last() != name)
                    met << name;
            }
        }
    }
    // Only the first eight entries count, one for each panel in the list. What the walk meets
    // after them, on its way round to the start, is not judged.
    QCOMPARE(met.mid(0, panels.size()).join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5 6 7"));
}

void TestLUMRunDialog::panelSetUp()
{
    makeDialog();
    QCOMPARE(mDialog->durationDetailsWidget()->state(), DetailsWidget::Collapsed);
    QCOMPARE(mDialog->durationDetailsWidget()->summaryText(),
             QStringLiteral("<b>Duration:</b> Sampling entire program"));
    QCOMPARE(mDialog->metricsDetailsWidget()->summaryText(), QStringLiteral("<b>Metrics</b>"));
    // With this policy a long metrics summary can't force the dialog wider through the layout. The
    // width then has to be found in another way, which opensWithItsTextsWhole() checks.
    QCOMPARE(mDialog->metricsDetailsWidget()->sizePolicy().horizontalPolicy(),
             QSizePolicy::Ignored);
    QVERIFY(mDialog->speDetailsWidget()->useCheckBox());
    QVERIFY(mDialog->captureEnvDetailsWidget()->useCheckBox());
    QCOMPARE(mDialog->captureEnvDetailsWidget()->summaryText(),
             QStringLiteral("<b>Capture Environment Variables</b>"));
    QCOMPARE(mDialog->gpuDetailsWidget()->summaryText(), QStringLiteral("<b>GPU</b>"));
    QVERIFY(mDialog->child<QCheckBox>("GPU Kernel Analysis"));
    QCOMPARE(mDialog->child<QCheckBox>("GPU Transfer Analysis")->text(),
             QStringLiteral("Memory transfers (CUDA only)"));
    QRadioButton *cache = mDialog->filterButton(
        QStringLiteral("Cache events (L1D refills and LLC misses)"));
    // No filter has been stored, so the cache button is the default choice.
    QVERIFY(cache && cache->isChecked());
    QVERIFY(mDialog->filterButton(QStringLiteral("SVE partial/empty predicates")));
    // The metric tree is the enabler's, over the install's definitions.
    QTRY_COMPARE(mDialog->metricsEnabler()->tree()->topLevelItemCount(), 1);
    QVERIFY(mDialog->speMessageLabel()->isHidden());
}

// Works in three rounds: store values and read them into the panels, overwrite the stored values
// and have the panels write them back, then do the same with empty values. A new setting of the
// dialog belongs in all three places.
void TestLUMRunDialog::everySettingComesBack()
{
    // In a Brisk Launch the matrix panel is usable whatever the MPI panel
    // says.
    mConfig->setBriskLaunchMode();
    makeDialog();
    // Waits for the definitions so that the metric choice passes through real tree entries. The
    // case of a tree that is still empty behaves differently and has its own test in
    // metricChoiceComesWithALateTree().
    QTRY_VERIFY(mDialog->metricsEnabler()->hasEntries());
    lum()->setDelayStartSamplingSeconds(100);
    lum()->setStopSamplingSeconds(200);
    // Both choices go against the metric's default: b is off and c is on until told otherwise. A
    // tree that ignored the stored lists would give neither back.
    lum()->setEnabledMetrics({QStringLiteral("b")});
    lum()->setDisabledMetrics({QStringLiteral("c")});
    lum()->setSPEEnabled(true);
    lum()->setSPEFilter(QStringLiteral("tlb-walk"));
    lum()->setCaptureEnvironmentVariables(true, true);
    // The blank entry in the middle must survive, so the panel may not drop blank entries when it
    // turns its contents back into a list.
    lum()->setBuildDirectories({QStringLiteral("a"), QString(), QStringLiteral("b")});
    lum()->setEmbedCompilerRemarks(true);
    // One list goes in, but two come out below: Failed is recognised as a kind of remark, and
    // loop-vectorize is kept as the name of an optimisation pass.
    lum()->setExcludedCompilerRemarks({QStringLiteral("Failed"), QStringLiteral("loop-vectorize")});
    lum()->setMpiCommMatrixType(MpiCommMatrixType(MpiCommMatrixType::Bytes));
    lum()->setCudaPcSamplingEnabled(true);
    lum()->setCudaMemcpyAnalysisEnabled(true);
    mDialog->readConfig();
    QCOMPARE(mDialog->durationDetailsWidget()->state(), DetailsWidget::Expanded);
    QVERIFY(mDialog->mpiCommMatrixDetailsWidget()->isEnabled());
    // Storing a matrix type is enough to tick the panel; there is no separate on and off setting
    // in this test.
    QVERIFY(mDialog->mpiCommMatrixDetailsWidget()->isChecked());

    // Other values in the settings, so that only the dialog can give them
    // back (the recent lists stay: the remarks panel offers them).
    lum()->setDelayStartSamplingSeconds(1);
    lum()->setStopSamplingSeconds(2);
    lum()->setEnabledMetrics({});
    lum()->setDisabledMetrics({});
    lum()->setSPEEnabled(false);
    lum()->setSPEFilter(QString());
    lum()->setCaptureEnvironmentVariables(false, true);
    lum()->setBuildDirectories({});
    lum()->setEmbedCompilerRemarks(false);
    lum()->setExcludedCompilerRemarks({});
    lum()->setMpiCommMatrixType(MpiCommMatrixType());
    lum()->setCudaPcSamplingEnabled(false);
    lum()->setCudaMemcpyAnalysisEnabled(false);
    // From here the panels are the only place that still holds the first values, so the
    // comparisons below show what the dialog itself kept.
    mDialog->updateConfig();
    QCOMPARE(lum()->getDelayStartSamplingSeconds(), 100u);
    QCOMPARE(lum()->getStopSamplingSeconds(), 200u);
    // Asks only that b is among the enabled metrics, whereas the disabled list must be exactly c.
    QVERIFY(lum()->getEnabledMetrics().contains(QStringLiteral("b")));
    QCOMPARE(lum()->getDisabledMetrics(), QStringList {QStringLiteral("c")});
    QVERIFY(lum()->isSPEEnabled());
    QCOMPARE(lum()->getSPEFilter(), QStringLiteral("tlb-walk"));
    QVERIFY(lum()->captureEnvironmentVariables(true));
    QCOMPARE(lum()->buildDirectories(), (QStringList {"a", "", "b"}));
    QVERIFY(lum()->embedCompilerRemarks());
    QCOMPARE(lum()->excludedCompilerRemarkKinds(), QVector<RemarkKind> {RemarkKind::Failed});
    QCOMPARE(lum()->excludedOptimisationPasses(), QSet<QString> {QStringLiteral("loop-vectorize")});
    QCOMPARE(lum()->mpiCommMatrixType(), MpiCommMatrixType(MpiCommMatrixType::Bytes));
    QVERIFY(lum()->isCudaPcSamplingEnabled());
    QVERIFY(lum()->isCudaMemcpyAnalysisEnabled());

    // Nothing stored reads back as nothing.
    lum()->setDelayStartSamplingSeconds(0);
    lum()->setStopSamplingSeconds(0);
    lum()->setBuildDirectories({});
    lum()->setSPEFilter(QString());
    mDialog->readConfig();
    mDialog->updateConfig();
    // An empty list must stay empty. Splitting an empty text into lines easily gives a list with
    // one blank entry, which would fail here.
    QVERIFY(lum()->buildDirectories().isEmpty());
    QCOMPARE(lum()->getDelayStartSamplingSeconds(), 0u);
    QCOMPARE(lum()->getStopSamplingSeconds(), 0u);
    // The filter is the exception to the rule above: it is a choice among radio buttons, so with
    // nothing stored the default cache button is checked and its name is written back.
    QCOMPARE(lum()->getSPEFilter(), QStringLiteral("l1d-refill"));
}

void TestLUMRunDialog::stopOnlyExpandsTheDurationPanel()
{
    makeDialog();
    lum()->setDelayStartSamplingSeconds(0);
    // A start of 0 means from the beginning and a stop of 0 means to the end. With 0 and 45 only
    // the stop time is in use, which the summary words as the first 45s.
    lum()->setStopSamplingSeconds(45);
    mDialog->readConfig();
    DurationConfigurationWidget *duration = mDialog->durationConfigurationWidget();
    QCOMPARE(mDialog->durationDetailsWidget()->state(), DetailsWidget::Expanded);
    QVERIFY(!duration->isStartTimeEnabled());
    QVERIFY(duration->isStopTimeEnabled());
    QCOMPARE(duration->stopTime(), 45u);
    QCOMPARE(mDialog->durationDetailsWidget()->summaryText(),
             QStringLiteral("<b>Duration:</b> Sampling first 45s"));
    // With both times at 0 nothing differs from the default any more, so reading the settings must
    // also close a panel that an earlier read opened.
    lum()->setStopSamplingSeconds(0);
    mDialog->readConfig();
    QCOMPARE(mDialog->durationDetailsWidget()->state(), DetailsWidget::Collapsed);
}

void TestLUMRunDialog::durationsAboveTheLargestAreCapped()
{
    makeDialog();
    // Too large for a signed 32-bit number, where it would turn into -294967296. The expected
    // 999999999 shows that the value is capped as the large number it is, and not taken for a
    // negative one on its way into the panel.
    lum()->setDelayStartSamplingSeconds(4000000000u);
    lum()->setStopSamplingSeconds(0);
    mDialog->readConfig();
    mDialog->updateConfig();
    QCOMPARE(lum()->getDelayStartSamplingSeconds(), 999999999u);
}

// Each row loads two filters in turn: before sets a known starting button and filter is the one
// under test. checked is the button expected after that, and stored is what the dialog then writes
// back.
void TestLUMRunDialog::speFilter_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("stored");
    const QString cache = QStringLiteral("Cache events (L1D refills and LLC misses)");
    // Starts from another button, so that the cache button can only be checked because the second
    // read moved the choice back to the default.
    QTest::newRow("empty") << "mispredict" << "" << cache << "l1d-refill";
    QTest::newRow("l1d") << "tlb-walk" << "l1d-refill" << cache << "l1d-refill";
    QTest::newRow("tlb") << "" << "tlb-walk" << "TLB walks" << "tlb-walk";
    QTest::newRow("mispredict") << "" << "mispredict" << "Branch mispredicts" << "mispredict";
    QTest::newRow("sve") << "" << "sve-partial" << "SVE partial/empty predicates"
                         << "sve-partial";
    // Names are compared with their case, so L1D-REFILL matches no button. The choice made by the
    // first read stays, and saving then writes mispredict, replacing the unknown name in the
    // settings.
    QTest::newRow("unknown keeps the last") << "mispredict" << "L1D-REFILL"
                                            << "Branch mispredicts" << "mispredict";
}

void TestLUMRunDialog::speFilter()
{
    QFETCH(QString, before);
    QFETCH(QString, filter);
    QFETCH(QString, checked);
    QFETCH(QString, stored);
    makeDialog();
    lum()->setSPEFilter(before);
    // Reading between the two assignments is what makes the first filter count; without it the
    // second would simply overwrite it.
    mDialog->readConfig();
    lum()->setSPEFilter(filter);
    mDialog->readConfig();
    QVERIFY(mDialog->filterButton(checked)->isChecked());
    mDialog->updateConfig();
    QCOMPARE(lum()->getSPEFilter(), stored);
}

// On x86 with SPE off the panel has nothing to offer, so it stays hidden and opening the dialog
// starts no program. checkSpe() shows the other side: turning SPE on brings up both the panel and
// the scan.
void TestLUMRunDialog::speHiddenAndUnscannedOnX86WithSpeOff()
{
    useScriptedHost(SystemInfo::X86_64);
    makeDialog();
    lum()->setSPEEnabled(false);
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    QVERIFY(mDialog->speDetailsWidget()->isHidden());
    // Looks from both ends: the host was asked to run nothing, and the task manager holds no check
    // that is still waiting.
    QCOMPARE(mScripted->callCount(QStringLiteral("doProcessTask")), 0);
    QCOMPARE(mTasks->numTasks(BackgroundTaskManager::SpeAvailabilityCheck), 0);
}

// On this architecture the user must be able to turn SPE on, so the panel is shown and the scan is
// made whatever the setting says. The test follows one scan from its start to its result, playing
// the runner's part itself.
void TestLUMRunDialog::aarch64ScansEvenWithSpeOff()
{
    useScriptedHost(SystemInfo::AARCH64);
    // Accepts the task without running anything. The scan then stays open until the test sends the
    // finishing signal below, which makes the state in between observable.
    mScripted->answer(QStringLiteral("doProcessTask"), true);
    makeDialog();
    lum()->setSPEEnabled(false);
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    QVERIFY(!mDialog->speDetailsWidget()->isHidden());
    QVERIFY(!mDialog->speDetailsWidget()->isChecked());
    // Until a scan has succeeded, SPE counts as unavailable, and the summary says so even while
    // the scan is still running.
    QCOMPARE(mDialog->speDetailsWidget()->summaryText(),
             QStringLiteral("<b>Statistical Profiling Extension</b>: Unavailable"));
    QTRY_COMPARE(mScripted->callCount(QStringLiteral("doProcessTask")), 1);
    int id = -1;
    // Picks the id that the manager gave the task out of the recorded call: argument 0 is the id
    // and argument 1 the program's path. The finishing signal must carry this same id to be
    // matched with the task.
    for (const FakePortal::Call &call : mScripted->calls()) {
        if (call.method == QLatin1String("doProcessTask")) {
            id = call.arguments.at(0).toInt();
            QCOMPARE(call.arguments.at(1).toString(), installPath() + "/libexec/check-spe");
        }
    }
    QVERIFY(!mDialog->isSpeAvailable());
    QTRY_COMPARE(mTasks->numTasks(BackgroundTaskManager::SpeAvailabilityCheck), 1);
    // Plays the remote runner reporting the end of the task: its id, no output, exit code 0 and a
    // normal exit. The signal has to come from the object id of this manager's runner, and the
    // values must follow the signature in order.
    mScripted->emitSignal(mTasks->remoteRunner()->objectId(),
                          QStringLiteral("processTaskFinished(int,QStringList,int,bool)"),
                          {id, QStringList(), 0, true});
    QTRY_VERIFY(mDialog->isSpeAvailable());
    QCOMPARE(mDialog->speDetailsWidget()->summaryText(),
             QStringLiteral("<b>Statistical Profiling Extension</b>"));
}

// Each row is a whole check-spe script with the outcome it should lead to. Output is shown only
// for a failed check: the word fine from the first script must not appear as a message.
void TestLUMRunDialog::checkSpe_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");
    QTest::newRow("exit 0") << QByteArray("#!/bin/sh\necho fine\nexit 0\n") << true << QString();
    // The angle brackets show that the output is not read as rich text. The line break after the
    // last echo is not part of the expected message, so the lines are joined without a trailing
    // one.
    QTest::newRow("exit 1 with lines")
        << QByteArray("#!/bin/sh\necho 'No SPE <here>'\necho 'second line'\nexit 1\n") << false
        << QStringLiteral("No SPE <here>\nsecond line");
    QTest::newRow("exit 1 silent") << QByteArray("#!/bin/sh\nexit 1\n") << false << QString();
    // The script kills its own shell, so it ends without an exit code of its own choosing and
    // without output.
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n") << false << QString();
}

void TestLUMRunDialog::checkSpe()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, available);
    QFETCH(QString, message);
    // Written before the dialog is shown, since showing it is what starts the scan.
    QVERIFY(writeFile(installPath() + QStringLiteral("/libexec/check-spe"), script, true));
    makeDialog();
    // The real host reports the machine the test runs on. With SPE on, the panel is shown and
    // scanned on x86 as well, so the test does not depend on the architecture.
    lum()->setSPEEnabled(true);
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    QVERIFY(!mDialog->speDetailsWidget()->isHidden());
    QTRY_COMPARE(mTasks->numTasks(BackgroundTaskManager::SpeAvailabilityCheck), 0);
    QTRY_COMPARE(mDialog->isSpeAvailable(), available);
    if (message.isEmpty()) {
        QVERIFY(mDialog->speMessageLabel()->isHidden());
    } else {
        QTRY_VERIFY(!mDialog->speMessageLabel()->isHidden());
        QCOMPARE(mDialog->speMessageLabel()->text(), message);
        // As rich text, the part in angle brackets would be taken for a tag and vanish from the
        // message.
        QCOMPARE(mDialog->speMessageLabel()->textFormat(), Qt::PlainText);
    }
}

// Hands results straight to the dialog's handler, without running a program, to reach cases that
// are hard to bring about with a real one.
void TestLUMRunDialog::crashWithExitCodeZeroIsUnavailable()
{
    makeDialog();
    // The exit code is 0 but the last argument says that the program did not end normally. Both
    // must be good for SPE to count as available, and the output is shown as for other failures.
    mDialog->finishedSPEScan({QStringLiteral("core dumped")}, 0, false);
    QVERIFY(!mDialog->isSpeAvailable());
    QCOMPARE(mDialog->speMessageLabel()->text(), QStringLiteral("core dumped"));
    // A flood is cut to a readable size.
    QStringList flood;
    // A hundred thousand lines of 1000 characters each, in turn the letter x and an unprintable
    // control character, so the number of lines, their length and their content are all strained
    // at once.
    for (int i = 0; i < 100000; ++i)
        flood << QString(1000, QChar(i % 2 ? 0x1 : 'x'));
    mDialog->finishedSPEScan(flood, 1, true);
    // One line more than the maximum is allowed. The limit on the total below is needed as well,
    // because a few lines of full length could still fill the screen.
    QVERIFY(mDialog->speMessageLabel()->text().split(QLatin1Char('\n')).size()
            <= LUMRunDialog::maxSpeMessageLines + 1);
    QVERIFY(mDialog->speMessageLabel()->text().size() < 10000);
}

void TestLUMRunDialog::checkSpePrintingTenMegabytesOfBinary()
{
    // Sends 10 * 1024 * 1024 = 10485760 random bytes through the real task runner, so invalid
    // text, zero bytes and very long lines also pass through the decoding and line splitting that
    // the test before this one skips.
    QVERIFY(writeFile(installPath() + QStringLiteral("/libexec/check-spe"),
                      "#!/bin/sh\nhead -c 10485760 /dev/urandom\nexit 1\n", true));
    makeDialog();
    lum()->setSPEEnabled(true);
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    // Making, passing on and cutting down that much output can take longer than the 5 seconds that
    // QTRY_VERIFY waits by default.
    QTRY_VERIFY_WITH_TIMEOUT(!mDialog->speMessageLabel()->isHidden(), 30000);
    QVERIFY(!mDialog->isSpeAvailable());
    const QString shown = mDialog->speMessageLabel()->text();
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.split(QLatin1Char('\n')).size() <= LUMRunDialog::maxSpeMessageLines + 1);
    // An upper bound built from the dialog's own limits: the line maximum plus two for each line,
    // which leaves room for the line break, times the number of lines allowed above.
    QVERIFY(shown.size() <= (LUMRunDialog::maxSpeMessageLineLength + 2)
                                * (LUMRunDialog::maxSpeMessageLines + 1));
}

// No scan has succeeded yet, so SPE is unavailable from the start. The warning is wanted only when
// the user has asked for SPE and can't have it; either one alone leaves the icon empty.
void TestLUMRunDialog::warningIconWhileUnavailable()
{
    makeDialog();
    // The panel's summary check box carries its icon.
    auto *summary = mDialog->speDetailsWidget()->findChild<QCheckBox *>();
    QVERIFY(summary);
    mDialog->speDetailsWidget()->setChecked(false);
    QVERIFY(summary->icon().isNull());
    mDialog->speDetailsWidget()->setChecked(true);
    const QIcon warning = summary->icon();
    QVERIFY(!warning.isNull());
    // Qt normally makes the picture for a disabled control by greying the normal one. The icon
    // must bring its own disabled pictures to avoid that, and the sizes listed here are used to
    // compare the two modes.
    const QList<QSize> sizes = warning.availableSizes(QIcon::Disabled, QIcon::Off);
    QVERIFY(!sizes.isEmpty());
    // Not greyed out in the disabled mode.
    QCOMPARE(warning.pixmap(sizes.first(), QIcon::Disabled).toImage(),
             warning.pixmap(sizes.first(), QIcon::Normal).toImage());
    mDialog->speDetailsWidget()->setChecked(false);
    QVERIFY(summary->icon().isNull());

    // Reports a successful scan directly. From then on, ticking the panel must not bring the icon
    // back.
    mDialog->finishedSPEScan({}, 0, true);
    mDialog->speDetailsWidget()->setChecked(true);
    QVERIFY(summary->icon().isNull());
}

void TestLUMRunDialog::matrixPanelFollowsMpi()
{
    makeDialog();
    mDialog->mpiDetailsWidget->setChecked(true);
    mDialog->mpiCommMatrixDetailsWidget()->setChecked(true);
    QVERIFY(mDialog->mpiCommMatrixDetailsWidget()->isEnabled());
    // Turning MPI off has to untick the matrix panel as well as disable it; otherwise a choice
    // that can't be changed any more would still be in force.
    mDialog->mpiDetailsWidget->setChecked(false);
    QVERIFY(!mDialog->mpiCommMatrixDetailsWidget()->isEnabled());
    QVERIFY(!mDialog->mpiCommMatrixDetailsWidget()->isChecked());
    mDialog->mpiDetailsWidget->setChecked(true);
    QVERIFY(mDialog->mpiCommMatrixDetailsWidget()->isEnabled());
}

// answers lists what is true of the program and settings how the dialog and host are set up;
// runChecks() turns each word into a flag. An empty message means that the launch is allowed. A
// misspelt word is ignored silently, so a new word also needs a line in runChecks().
void TestLUMRunDialog::runChecks_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message");
    const QString staticSampler = QStringLiteral(
        "Statically linked programs must be explicitly linked with the Tavrel Strix sampler "
        "library.\n\nSee the Tavrel Strix User Guide for details.");
    const QString staticBoth = QStringLiteral(
        "Statically linked programs must be explicitly linked with the Tavrel Strix sampler and "
        "MPI wrapper libraries.\n\nSee the Tavrel Strix User Guide for details.");
    const QString staticShmem = QStringLiteral(
        "Statically linked programs must be explicitly linked with the Tavrel Strix sampler and "
        "MPI wrapper libraries.\nSince your program appears to be using SHMEM, ensure the "
        "wrapper is complied with SHMEM support.\n\nSee the Tavrel Strix User Guide for "
        "details.");
    const QString staticMpi = QStringLiteral(
        "Your program is statically linked with the MPI implementation libraries.\n\nTo profile "
        "your program with Profiler it must also be explicitly statically linked with the MPI "
        "wrapper library.\n\nSee the Tavrel Strix User Guide for details.");
    const QString noPreload = QStringLiteral(
        "Profiler does not support preloading the sampler or MPI wrapper with your MPI "
        "implementation.\n\nYou must explicitly link your program with the sampler and MPI "
        "wrapper libraries.\n\nSee the Tavrel Strix user guide for details.");
    const QString gpu = QStringLiteral(
        "GPU kernel and transfer analysis can only be performed on CUDA programs.\n\nSee the "
        "Tavrel Strix User Guide for details.");
    // The path is shown expanded and escaped: $HOME has become /home/me, and the angle brackets of
    // the file name appear as entities because this message is rich text.
    const QString ehFrame = QStringLiteral(
        "<tt>/home/me/a&lt;b&gt;.out</tt> is missing the <tt>.eh_frame_hdr</tt> section which "
        "is required to get correct stack traces.<p>Use the <b><tt>--eh-frame-hdr</tt></b> "
        "linker option to force the <tt>.eh_frame_hdr</tt> section to be added at link time.");
    const QString matrix = QStringLiteral(
        "<p><b>MPI Comm Matrix</b> is checked but none of the matrix collection options are "
        "selected.</p>Ensure at least one option is selected.");

    QTest::newRow("nothing wrong") << QStringList {"dynamic"} << QStringList() << QString();
    QTest::newRow("eh_frame_hdr missing") << QStringList {"dynamic", "noEhFrame"}
                                          << QStringList() << ehFrame;
    // The section is absent here too, but the finding is marked as not valid. What could not be
    // determined must not stop a launch.
    QTest::newRow("eh_frame_hdr unknown") << QStringList {"dynamic", "noEhFrameUnknown"}
                                          << QStringList() << QString();
    QTest::newRow("eh_frame_hdr not needed on aarch64")
        << QStringList {"dynamic", "noEhFrame"} << QStringList {"aarch64"} << QString();
    QTest::newRow("static without sampler") << QStringList {"static"} << QStringList()
                                            << staticSampler;
    QTest::newRow("static with sampler") << QStringList {"static", "staticSampler"}
                                         << QStringList() << QString();
    QTest::newRow("static shmem") << QStringList {"static", "shmem"} << QStringList()
                                  << staticShmem;
    // The sampler alone was enough in the static row further up; with MPI in use the wrapper has
    // to be linked in as well, so the text names both libraries.
    QTest::newRow("static, MPI in use, no static wrapper")
        << QStringList {"static", "staticSampler"} << QStringList {"mpi"} << staticBoth;
    QTest::newRow("static linkage unknown") << QStringList {"staticUnknown"} << QStringList()
                                            << QString();
    // MPI is off in the dialog, yet the check still applies, since it rests on what is linked into
    // the program.
    QTest::newRow("static MPI without MPI") << QStringList {"dynamic", "staticMpi"}
                                            << QStringList() << staticMpi;
    QTest::newRow("static MPI with static wrapper")
        << QStringList {"dynamic", "staticMpi", "staticWrapper"} << QStringList() << QString();
    QTest::newRow("no preloading") << QStringList {"dynamic"} << QStringList {"mpi", "noPreload"}
                                   << noPreload;
    // An MPI that can't preload is no obstacle when nothing needs preloading. Both libraries have
    // to be linked in; the row before has neither.
    QTest::newRow("no preloading needed with both linked")
        << QStringList {"dynamic", "dynamicSampler", "dynamicWrapper"}
        << QStringList {"mpi", "noPreload"} << QString();
    QTest::newRow("preloading possible") << QStringList {"dynamic"} << QStringList {"mpi"}
                                         << QString();
    QTest::newRow("GPU analysis of a non-CUDA program") << QStringList {"dynamic"}
                                                        << QStringList {"kernel"} << gpu;
    QTest::newRow("GPU transfers of a non-CUDA program") << QStringList {"dynamic"}
                                                         << QStringList {"memcpy"} << gpu;
    QTest::newRow("GPU analysis of a CUDA program") << QStringList {"dynamic", "cuda"}
                                                    << QStringList {"kernel"} << QString();
    // The same program and choice as in the first GPU row, but in this mode the program's lack of
    // CUDA is not held against it.
    QTest::newRow("GPU analysis in Brisk Launch") << QStringList {"dynamic"}
                                                  << QStringList {"kernel", "brisk"} << QString();
    QTest::newRow("matrix panel without a choice") << QStringList {"dynamic"}
                                                   << QStringList {"mpi", "matrix"} << matrix;
    QTest::newRow("matrix panel with a choice") << QStringList {"dynamic"}
                                                << QStringList {"mpi", "matrix", "calls"}
                                                << QString();
    // The panel is ticked without a choice, as in the row that gives the message, but with MPI off
    // there is no matrix to collect and nothing to complain about.
    QTest::newRow("matrix panel without MPI") << QStringList {"dynamic"}
                                              << QStringList {"matrix"} << QString();
}

// Sets up host, MPI, mode and application before making the dialog, then sets the controls by
// hand, and last passes in made-up program properties. No program is inspected, so each row
// controls exactly what the checks see.
void TestLUMRunDialog::runChecks()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    useScriptedHost(settings.contains("aarch64") ? SystemInfo::AARCH64 : SystemInfo::X86_64);
    if (settings.contains("mpi") || settings.contains("noPreload"))
        configureMpi(!settings.contains("noPreload"));
    if (settings.contains("brisk"))
        mConfig->setBriskLaunchMode();
    // Chosen to show both treatments of the path in a message: the variable has to be expanded and
    // the angle brackets escaped.
    mConfig->application = QStringLiteral("$HOME/a<b>.out");
    makeDialog();
    mDialog->configChanged();
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    if (settings.contains("mpi"))
        QVERIFY(mDialog->mpiDetailsWidget->useCheckBox());
    mDialog->mpiDetailsWidget->setChecked(settings.contains("mpi"));
    mDialog->child<QCheckBox>("GPU Kernel Analysis")->setChecked(settings.contains("kernel"));
    mDialog->child<QCheckBox>("GPU Transfer Analysis")->setChecked(settings.contains("memcpy"));
    MpiCommMatrixDetailsWidget *panel = mDialog->mpiCommMatrixDetailsWidget();
    panel->setChecked(settings.contains("matrix"));
    // Clears all four choices first, so that the word matrix alone means a ticked panel with
    // nothing selected, whatever the panel selects by default.
    for (MpiCommMatrixType::value_type type : {MpiCommMatrixType::Auto, MpiCommMatrixType::Calls,
                                               MpiCommMatrixType::Bytes, MpiCommMatrixType::Time})
        panel->button(type)->setChecked(false);
    panel->button(MpiCommMatrixType::Calls)->setChecked(settings.contains("calls"));

    ApplicationProperties p;
    p.isValid = true;
    p.isStaticLinkedIsValid = !answers.contains("staticUnknown");
    // For staticUnknown the value says static while its validity flag above says not to rely on
    // it. A check that looked at the value alone would give a message and fail the row.
    p.isStaticLinked = answers.contains("static") || answers.contains("staticUnknown");
    p.isStaticLumSampler = answers.contains("staticSampler");
    p.isStaticLumWrapper = answers.contains("staticWrapper");
    p.isDynamicLumSampler = answers.contains("dynamicSampler");
    p.isDynamicLumWrapper = answers.contains("dynamicWrapper");
    p.isStaticMpi = answers.contains("staticMpi");
    p.isShmem = answers.contains("shmem");
    p.isCuda = answers.contains("cuda");
    p.hasEhFrameHdrSectionIsValid = !answers.contains("noEhFrameUnknown");
    p.hasEhFrameHdrSection = !answers.contains("noEhFrame") && !answers.contains("noEhFrameUnknown");

    // Makes sure that the panel really is in use in the matrix rows. Otherwise the row that
    // expects no message could pass just because the panel was hidden or disabled.
    if (settings.contains("matrix") && settings.contains("mpi")) {
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isEnabled());
        QVERIFY(panel->isChecked());
    }
    const bool allowed = mDialog->checkApplicationProperties(p, QStringLiteral("unused"));
    // The answer and the message must agree: a refusal comes with exactly one message, and a
    // permitted launch with none. A refusal without an explanation fails the comparison after this
    // one.
    QCOMPARE(allowed, message.isEmpty());
    QCOMPARE(mDialog->messages, message.isEmpty() ? QStringList() : QStringList {message});
    if (!message.isEmpty())
        QCOMPARE(mDialog->helpLinks, QStringList {QString()});
}

void TestLUMRunDialog::cpuMetricsSummary()
{
    makeDialog();
    QCOMPARE(mDialog->cpuMetricDetailsWidget()->summaryText(),
             QStringLiteral("<b>Perf Metrics</b>: None selected, click <i>Details...</i> to "
                            "configure."));
    mDialog->readConfig();
    // The summary is rich text, so the less-than, ampersand and greater-than signs in the value
    // must come out as entities and not be read as markup.
    lum()->setPerfMetricsString(QStringLiteral("cycles<&>"));
    // The configuration announces the change to the dialog.
    QTRY_COMPARE(mDialog->cpuMetricDetailsWidget()->summaryText(),
                 QStringLiteral("<b>Perf Metrics</b>: cycles&lt;&amp;&gt;"));
}

void TestLUMRunDialog::detailsOfCpuMetricsAreAsked()
{
    makeDialog();
    // The spy must be connected before the signal is sent, as it records only what comes after it.
    QSignalSpy asked(mDialog.get(), &LUMRunDialog::cpuMetricDetailsClicked);
    // Sent from the panel as if its Details button had been clicked. The dialog's part is to pass
    // the request on as its own signal, once, for its owner to answer.
    emit mDialog->cpuMetricDetailsWidget()->detailsClicked();
    QCOMPARE(asked.count(), 1);
}

void TestLUMRunDialog::metricChoiceComesWithALateTree()
{
    // The scripted host answers no load: the tree stays empty.
    useScriptedHost(SystemInfo::X86_64);
    makeDialog();
    lum()->setEnabledMetrics({QStringLiteral("b")});
    lum()->setDisabledMetrics({QStringLiteral("c")});
    mDialog->readConfig();
    QVERIFY(!mDialog->metricsEnabler()->hasEntries());
    // With no entries there is no choice to read from the tree. Saving must then leave the stored
    // lists alone; writing the empty tree's state would wipe out the user's choice.
    mDialog->updateConfig();
    QCOMPARE(lum()->getEnabledMetrics(), QStringList {QStringLiteral("b")});
    QCOMPARE(lum()->getDisabledMetrics(), QStringList {QStringLiteral("c")});

    // The definitions come later: the stored choice is applied to them.
    MetricDefinitions definitions;
    // Gives b and c the same defaults as in kMetrics, opposite to the stored choice, so the result
    // below can only come from the lists read before the tree was filled.
    for (const QString &id : {QStringLiteral("b"), QStringLiteral("c")}) {
        Metric metric(id);
        metric.setEnabledSetting(id == QLatin1String("b") ? Metric::EnabledDefaultNo
                                                          : Metric::EnabledDefaultYes);
        definitions.addDefinition(metric);
    }
    MetricGroup group(QStringLiteral("g"), QStringLiteral("G"), QString());
    group.addMetricId(QStringLiteral("b"));
    group.addMetricId(QStringLiteral("c"));
    definitions.addGroup(group);
    // Fills the tree directly, in place of the load that never finished. The choice from the
    // earlier readConfig() has to be remembered until now, since the settings are not read again.
    mDialog->metricsEnabler()->populateMetricsList(definitions);
    QCOMPARE(mDialog->metricsEnabler()->getEnabledMetrics(), QStringList {QStringLiteral("b")});
    QCOMPARE(mDialog->metricsEnabler()->getDisabledMetrics(), QStringList {QStringLiteral("c")});
}

void TestLUMRunDialog::pictureWithEveryPanelOpen()
{
    // For a person to look at (STRIX_GRAB_DIR); never compared.
    lum()->setSPEEnabled(true);
    lum()->setStopSamplingSeconds(45);
    lum()->setPerfMetricsString(QStringLiteral("cycles,instructions"));
    makeDialog();
    mDialog->resize(700, 1600);
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    QTRY_VERIFY(mDialog->metricsEnabler()->hasEntries());
    // Opens only the panels that are in use and have contents to show; hidden ones stay out of the
    // picture.
    for (DetailsWidget *panel : mDialog->findChildren<DetailsWidget *>()) {
        if (!panel->isHidden() && panel->widget())
            panel->setState(DetailsWidget::Expanded);
    }
    // Reports a failed scan by hand, so that the message label can be seen in the picture without
    // a check-spe program.
    mDialog->finishedSPEScan({QStringLiteral("SPE is not supported by this processor.")}, 1, true);
    // Carries out the pending layout at once, so that the sizes are up to date when the picture is
    // taken.
    mDialog->layout()->activate();
    auto *area = mDialog->findChild<QScrollArea *>();
    QVERIFY(area);
    // Takes the widget inside the scroll area and not the area itself, so the parts scrolled out
    // of view are in the picture too.
    const QImage picture = area->widget()->grab().toImage();
    QVERIFY(!picture.isNull());
    for (DetailsWidget *panel : {mDialog->durationDetailsWidget(), mDialog->metricsDetailsWidget(),
                                 mDialog->speDetailsWidget(), mDialog->gpuDetailsWidget()})
        QVERIFY2(panel->widget()->isVisible(), qPrintable(panel->objectName()));
    // When the variable is unset or empty no file is written, and the test still checks that the
    // panels open.
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!dir.isEmpty())
        picture.save(dir + QStringLiteral("/lumrundialog.png"));
}

// Each row names the panel, by its object name, to be opened before the dialog is shown; the first
// names none. An open panel shows more text and so may need a wider dialog.
void TestLUMRunDialog::opensWithItsTextsWhole_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("as it comes") << QString();
    QTest::newRow("matrix panel open") << QStringLiteral("LUMRunDialog::mMpiCommMatrixDetailsWidget");
    QTest::newRow("GPU panel open") << QStringLiteral("GPU Run Details");
}

// The dialog opens wide enough for every summary and option it shows, the
// ones of the panels whose width the layout ignores too: nothing is cut and
// only the screen's height may make it scroll, downwards.
void TestLUMRunDialog::opensWithItsTextsWhole()
{
    QFETCH(QString, open);
    makeDialog();
    if (!open.isEmpty()) {
        auto *panel = mDialog->findChild<DetailsWidget *>(open);
        QVERIFY(panel);
        // Opened before the dialog is shown, because the width under test is the one it opens
        // with.
        panel->setState(DetailsWidget::Expanded);
    }
    mDialog->show();
    QTRY_VERIFY(mDialog->isVisible());
    auto *area = mDialog->findChild<QScrollArea *>();
    QVERIFY(area);
    // Waits, as the layout may settle only after the window has appeared. The contents must fit in
    // the viewport, since a hidden scroll bar alone would not prove that nothing is cut off.
    QTRY_VERIFY(area->widget()->width() <= area->viewport()->width());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    int texts = 0;
    // Looks at each visible label and button inside the scroll area. Contents of closed panels are
    // not visible and are passed over, which is why the rows open some of them.
    for (QWidget *widget : area->widget()->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        // Stays empty for what should not be measured. A label with word wrap fails the first
        // condition and is no button either, so it is skipped: it may be narrower than its hint
        // because it can grow downwards.
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap())
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        if (text.isEmpty())
            continue;
        ++texts;
        // The size hint is the width that the widget asks for to show its text whole, so anything
        // narrower means cut text. The text is given as the message, to tell which one it was.
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(text));
    }
    // Guards against passing without having checked anything, for instance if the panels were not
    // visible or their controls changed to another type.
    QVERIFY(texts > 10);
    // contains() asks for the whole button to lie within the dialog, so one that is partly pushed
    // over an edge fails too.
    QVERIFY(mDialog->rect().contains(mDialog->findChild<QWidget *>(QStringLiteral("runButton"))
                                             ->geometry()));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLUMRunDialog)
#include "tst_lumrundialog.moc"
