// The run dialog: its settings to and from the store, its summaries and
// shapes, the running state, and the checks between Run and run().
#include "debugger/session/morphable.h"
#include "common/run/tests/runfixture.h"
#include "gui-util/detailswidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

// The name given here is what mpiSummaryFollowsTick later finds in the section's summary, "3
// processes, testmpi display", so the two have to change together.
MPIVersionInfo mpiImplementation()
{
    return paradigmInfo(QStringLiteral("testmpi"), true, false, false);
}

// Stands in the store for tests in which MPI plays no part: with it the dialog is opened, ticked
// and started without an MPI implementation.
MPIVersionInfo noMpi()
{
    return paradigmInfo(MPIVersionInfo::NO_MPI_NAME, false, false, false);
}

// A queue template: a custom tag with a label and a default, one required
// by its directives only, and the tags the launch system fills.
const QByteArray queueTemplate = "#!/bin/sh\n"
                                 "# submit: sbatch\n"
                                 "# WALL_CLOCK_LIMIT_TAG: {type=text,label=\"Wall clock\","
                                 "default=00:30:00}\n"
                                 "#SBATCH --time=WALL_CLOCK_LIMIT_TAG\n"
                                 "#SBATCH --ntasks=NUM_PROCS_TAG\n"
                                 "AUTO_LAUNCH_TAG\n";

// A section's summary as the user reads it.
QString shownSummary(const DetailsWidget *details)
{
    // Only direct children are searched, because the contents of a section can hold labels of
    // their own further down. longSummaryWrapsInsteadOfWidening finds the label in the same way
    // and checks that it carries summaryText().
    const auto *label = details->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    // A section without such a label gives a null string, so the caller's comparison fails with
    // both texts printed instead of the test crashing.
    if (!label)
        return QString();
    // The label holds rich text, and the document turns it into what is seen: "<b>OpenMP</b>"
    // becomes "OpenMP" and "&lt;" becomes "<". Typed text that reached the label unescaped would
    // lose its tags here, which is how summariesShowTypedText notices it.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

// Qt Test calls each private slot as a test, except that init() and cleanup() run around every
// test and every data row, and a slot ending in _data fills the rows for the test of the same
// name. Most tests make a RunStore first and an AnsweredRun after it: the dialog takes no argument
// and works on the current store, and being declared later it is destroyed before the store.
class tst_KIVRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void configRoundTrip();
    void openmpOffStoresMinusOne();
    void twoGpuKindsInStoreCheckNone();
    void attachModeKeepsCudaOff();
    void briskLaunchKeepsProgram();
    void briskLaunchShowsTheCommand_data();
    void briskLaunchShowsTheCommand();
    void trackAllocationsFollowsMemoryDebugging();
    void summaries_data();
    void summaries();
    void summariesShowTypedText_data();
    void summariesShowTypedText();
    void mpiTickStoresProcesses_data();
    void mpiTickStoresProcesses();
    void mpiSummaryFollowsTick_data();
    void mpiSummaryFollowsTick();
    void mpiChoiceWithoutCheckBoxIsKept_data();
    void mpiChoiceWithoutCheckBoxIsKept();
    void queueChoiceKeptThroughManualLaunch_data();
    void queueChoiceKeptThroughManualLaunch();
    void queueModeTitles();
    void runNeedsAnApplication_data();
    void runNeedsAnApplication();
    void queueWithoutSubmitCommandKeepsRunOff();
    void queueSummary();
    void queueSummaryEmptyEnvironmentValue();
    void manualLaunchShape();
    void manualLaunchGivesTheSizeBack();
    void longSummaryWrapsInsteadOfWidening_data();
    void longSummaryWrapsInsteadOfWidening();
    void openedSectionGrowsTheDialogDownward();
    void queueSectionsShowWhole();
    void runningState();
    void autoRestartEmitsRunLater();
    void launchParamsKeepTypedDirectory();
    void checks_data();
    void checks();
    void bareNameOnPathIsProbed();
    void scriptIsNotProbed();
    void mpiArgumentProblemsInOneQuestion();
    void stopAtMainSkipsMpiChecks();
    void quietStillRuns();
    void missingRequiredTagOpensParameters();
    void requiredTagFromHostEnvironment();
    void noConnectedHost();
    void runButtonPressQueuesChecks();
    void invalidMpiDescription_data();
    void invalidMpiDescription();
    void optionsPages();

private:
    // Holds the files and programs a test writes or builds. It is replaced for each test and data
    // row, so a row never works through the object of the row before it.
    std::unique_ptr<Programs> mPrograms;
};

void tst_KIVRun::init()
{
    // The modes of Morphable are static and outlive a dialog. They are set before each row so that
    // the result does not depend on which test ran earlier.
    Morphable::setSingleProcessMode(false);
    Morphable::setCoreMode(false);
    mPrograms = std::make_unique<Programs>();
}

// Qt Test calls this after a failed row too. A failing QCOMPARE or QVERIFY returns from the test
// at once, so group mode, which mpiSummaryFollowsTick switches on, is put back here and not at the
// end of that test.
void tst_KIVRun::cleanup()
{
    mPrograms.reset();
    Morphable::setGroupMode(false);
}

// Goes both ways: the store is filled and readConfig() must show it in the widgets, then the
// widgets are changed and updateConfig() must bring the changes to the store.
void tst_KIVRun::configRoundTrip()
{
    RunStore store(mpiImplementation());
    KIVConfig &c = *store.config;
    c.application = QStringLiteral("/opt/app");
    // A quoted part with a blank and a quote that is never closed: splitting the text into words
    // and joining it again would be likely to change it, so this shows that the arguments travel
    // as one string.
    c.setArguments(QStringLiteral("-x \"a b\" 'c"));
    c.setMPIEnvironmentVariables(QStringLiteral("A=1\nB=2"));
    c.setInputFile(QStringLiteral("in.txt"));
    // The file is named but switched off, which shows that the name and its tick are kept apart:
    // the name must come back although it is not in use.
    c.setInputFileEnabled(false);
    // The variable has to come back as typed; a dialog that expanded $HOME while reading would
    // fail the comparison below.
    c.setWorkingDirectory(QStringLiteral("$HOME/work"));
    c.setOpenMPEnabled(true);
    c.setNumOpenMPThreads(6);
    c.setCudaEnabled(true);
    c.setCudaMemcheckEnabled(true);
    c.setMemoryDebuggingEnabled(true);
    AnsweredRun dialog;
    dialog.readConfig();
    QCOMPARE(dialog.appName->currentText(), QStringLiteral("/opt/app"));
    QCOMPARE(dialog.arguments->currentText(), QStringLiteral("-x \"a b\" 'c"));
    QCOMPARE(dialog.environmentVariables->toPlainText(), QStringLiteral("A=1\nB=2"));
    QCOMPARE(dialog.inputFile->currentText(), QStringLiteral("in.txt"));
    QVERIFY(!dialog.inputFileCheckBox->isChecked());
    QCOMPARE(dialog.getWorkingDirectory(), QStringLiteral("$HOME/work"));
    QVERIFY(dialog.openmpDetailsWidget->isChecked());
    QCOMPARE(dialog.numOpenMPThreads->value(), 6);
    QVERIFY(dialog.cudaDetailsWidget->isChecked());
    QVERIFY(dialog.cudaMemCheckCheckBox->isChecked());
    QVERIFY(dialog.memoryDebuggingDetailsWidget->isChecked());
    // Nothing above set this box by name. It is ticked because memory debugging is on, the link
    // that trackAllocationsFollowsMemoryDebugging tests by itself.
    QVERIFY(dialog.cudaTrackAllocsCheckBox->isChecked());
    QVERIFY(dialog.isMPIEnabled());
    QVERIFY(shownSummary(dialog.applicationDetailsWidget)
                .endsWith(QStringLiteral("/opt/app -x \"a b\" 'c")));

    // From here each value differs from the one stored above, such as 3 threads after 6 or an
    // enabled input file after a disabled one, so a field that updateConfig() left out would still
    // hold its old value and be caught. Only the OpenMP tick stays as it was.
    dialog.appName->setEditText(QStringLiteral("/opt/other"));
    dialog.arguments->setEditText(QStringLiteral("--fast"));
    dialog.environmentVariables->setPlainText(QStringLiteral("C=3"));
    dialog.inputFile->setEditText(QStringLiteral("other.txt"));
    dialog.inputFileCheckBox->setChecked(true);
    dialog.workingDirectory->setEditText(QStringLiteral("/tmp"));
    dialog.numOpenMPThreads->setValue(3);
    // CUDA goes off before ROCm goes on, so two GPU kinds are not ticked together at any point
    // here. What happens to a store that holds two is the matter of twoGpuKindsInStoreCheckNone.
    dialog.cudaDetailsWidget->setChecked(false);
    dialog.rocmDetailsWidget->setChecked(true);
    dialog.cudaMemCheckCheckBox->setChecked(false);
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    dialog.setMPIEnabled(false);
    dialog.updateConfig();
    QCOMPARE(c.application, QStringLiteral("/opt/other"));
    QCOMPARE(c.arguments, QStringLiteral("--fast"));
    QCOMPARE(c.getMPIEnvironmentVariables(false), QStringLiteral("C=3"));
    QCOMPARE(c.inputFile, QStringLiteral("other.txt"));
    QVERIFY(c.inputFileEnabled);
    QCOMPARE(c.getWorkingDirectory(), QStringLiteral("/tmp"));
    QCOMPARE(c.getNumOpenMPThreads(), 3);
    QVERIFY(c.isOpenMPEnabled());
    QVERIFY(!c.isCudaEnabled());
    QVERIFY(c.isRocmEnabled());
    QVERIFY(!c.isCudaMemcheckEnabled());
    QVERIFY(!c.isMemoryDebuggingEnabled());
    QVERIFY(!c.isMPIEnabled());
}

// With OpenMP off the thread count is stored as -1 instead of the number in the spin box, and that
// value must also survive being read back.
void tst_KIVRun::openmpOffStoresMinusOne()
{
    RunStore store(noMpi());
    store.config->setNumOpenMPThreads(-1);
    AnsweredRun dialog;
    dialog.readConfig();
    // -1, stored while OpenMP was off, shows as the spin box's minimum.
    QCOMPARE(dialog.numOpenMPThreads->value(), 1);
    dialog.openmpDetailsWidget->setChecked(false);
    // The number is set after the section went off, so the box holds 4 while getNumOpenMPThreads()
    // answers -1. The tick decides, and the 4 does not reach the store.
    dialog.numOpenMPThreads->setValue(4);
    QCOMPARE(dialog.getNumOpenMPThreads(), -1);
    dialog.updateConfig();
    QCOMPARE(store.config->getNumOpenMPThreads(), -1);
    QVERIFY(!store.config->isOpenMPEnabled());
}

// The store accepts both kinds at once, but the dialog offers one at most. It does not pick a
// winner: readConfig() leaves every GPU section unticked.
void tst_KIVRun::twoGpuKindsInStoreCheckNone()
{
    RunStore store(noMpi());
    store.config->setCudaEnabled(true);
    store.config->setRocmEnabled(true);
    AnsweredRun dialog;
    dialog.readConfig();
    QVERIFY(!dialog.cudaDetailsWidget->isChecked());
    QVERIFY(!dialog.rocmDetailsWidget->isChecked());
    QVERIFY(!dialog.intelXeDetailsWidget->isChecked());
    // Saving writes the dialog's state back, so the conflicting pair is gone from the store as
    // well and the next reading starts from no GPU kind.
    dialog.updateConfig();
    QVERIFY(!store.config->isCudaEnabled());
    QVERIFY(!store.config->isRocmEnabled());
    QVERIFY(!store.config->isIntelXeEnabled());
}

// In attach mode the dialog's getters can differ from the ticks on the screen: CUDA is ticked and
// still reported off, whereas Intel Xe is reported as ticked.
void tst_KIVRun::attachModeKeepsCudaOff()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    // Switched on after the dialog was made and without telling it, so the getters below have to
    // look at the mode when they are called.
    store.config->setAttachModeEnabled(true);
    dialog.cudaDetailsWidget->setChecked(true);
    QVERIFY(!dialog.isCudaEnabled());
    dialog.intelXeDetailsWidget->setChecked(true);
    QVERIFY(dialog.isIntelXeEnabled());
    // Here -1 comes together with OpenMP enabled, while openmpOffStoresMinusOne has -1 with OpenMP
    // off. A count of -1 therefore cannot be used as a test for OpenMP being off.
    QCOMPARE(dialog.getNumOpenMPThreads(), -1);
    QVERIFY(dialog.isOpenMPEnabled());
}

// In a Brisk Launch the program comes from the command line. A name typed in the dialog must not
// replace it in the store, while the other sections, here CUDA, are still saved.
void tst_KIVRun::briskLaunchKeepsProgram()
{
    RunStore store(noMpi());
    store.config->application = QStringLiteral("/from/command/line");
    AnsweredRun dialog;
    store.config->setBriskLaunchMode();
    dialog.readConfig();
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("&Quit"));
    dialog.appName->setEditText(QStringLiteral("/typed"));
    dialog.cudaDetailsWidget->setChecked(true);
    dialog.updateConfig();
    QCOMPARE(store.config->application, QStringLiteral("/from/command/line"));
    QVERIFY(store.config->isCudaEnabled());
}

// The first column tells whether the store gets a described MPI implementation or a default
// MPIVersionInfo. The second is the MPI choice held by the store, which must make no difference to
// what is shown.
void tst_KIVRun::briskLaunchShowsTheCommand_data()
{
    QTest::addColumn<bool>("described");
    QTest::addColumn<bool>("mpi");
    QTest::newRow("described, MPI on") << true << true;
    QTest::newRow("described, MPI off") << true << false;
    // A launcher that cannot describe the implementation ("Generic") has
    // switched MPI off.
    QTest::newRow("generic, MPI off") << false << false;
}

// The Run section of a Brisk Launch has no check box: it stays open on the
// command line whatever MPI choice the store holds.
void tst_KIVRun::briskLaunchShowsTheCommand()
{
    QFETCH(bool, described);
    QFETCH(bool, mpi);
    RunStore store(described ? mpiImplementation() : MPIVersionInfo());
    store.config->setBriskLaunchMode();
    store.config->setMPIEnabled(mpi);
    // The launcher and its arguments are stored apart, and the section shows them as one line:
    // "mpirun" and the list -np, 4, a.out give "mpirun -np 4 a.out".
    store.config->setMpiRun(QStringLiteral("mpirun"), LaunchConfig::FromBriskLaunch);
    store.config->setMpiArguments({QStringLiteral("-np"), QStringLiteral("4"),
                                   QStringLiteral("a.out")},
                                  LaunchConfig::FromBriskLaunch);
    AnsweredRun dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.mpiDetailsWidget->useCheckBox());
    QVERIFY(dialog.mpiDetailsWidget->isExpanded());
    // The field is looked up by its object name, so renaming it in the contents widget breaks this
    // test even when the dialog still works. The check for null keeps the next lines from using a
    // missing field.
    auto *command = dialog.mpiDetailsWidgetContents->findChild<QLineEdit *>(
        QStringLiteral("mpirunCmd"));
    QVERIFY(command);
    // isVisible() is true only if all parents show as well, so the dialog has to be on the screen
    // first and a collapsed section would fail here.
    QVERIFY(command->isVisible());
    QCOMPARE(command->text(), QStringLiteral("mpirun -np 4 a.out"));
}

// The link works in both directions: ticking the CUDA box switches memory debugging on, and
// switching memory debugging off clears the box. Breaking either half would let the two contradict
// each other.
void tst_KIVRun::trackAllocationsFollowsMemoryDebugging()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    QVERIFY(!dialog.cudaTrackAllocsCheckBox->isChecked());
    // click() goes the way of a user's press and emits clicked() as well as toggled(), whereas
    // setChecked() emits toggled() alone.
    dialog.cudaTrackAllocsCheckBox->click();
    QVERIFY(dialog.memoryDebuggingDetailsWidget->isChecked());
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    QVERIFY(!dialog.cudaTrackAllocsCheckBox->isChecked());
}

// One table serves three sections. A row fills the columns its section reads and leaves 0 or an
// empty text in the others.
void tst_KIVRun::summaries_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one thread") << "openmp" << true << 1 << "" << "<b>OpenMP:</b> 1 thread";
    QTest::newRow("four threads") << "openmp" << true << 4 << "" << "<b>OpenMP:</b> 4 threads";
    QTest::newRow("openmp off") << "openmp" << false << 4 << "" << "<b>OpenMP</b>";
    QTest::newRow("two variables") << "environment" << true << 0 << "A=1\nB=2"
                                   << "<b>Environment Variables:</b> A=1, B=2";
    // The line break leaves an empty last line, and the lines are shown joined by ", ", so "A=1"
    // and "" give "A=1, " with nothing after the comma.
    QTest::newRow("trailing line break") << "environment" << true << 0 << "A=1\n"
                                         << "<b>Environment Variables:</b> A=1, ";
    QTest::newRow("no variables") << "environment" << true << 0 << ""
                                  << "<b>Environment Variables:</b> none";
    // Tracking shows as enabled and the detection of invalid accesses as disabled because
    // summaries() ticks the first box and clears the second before it compares.
    QTest::newRow("cuda tracking") << "cuda" << true << 0 << ""
                                   << "<b>CUDA:</b> Track allocations: enabled, Detect invalid "
                                      "accesses: disabled";
    QTest::newRow("cuda off") << "cuda" << false << 0 << "" << "<b>CUDA</b>";
}

void tst_KIVRun::summaries()
{
    QFETCH(QString, section);
    QFETCH(bool, checked);
    QFETCH(int, threads);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    RunStore store(noMpi());
    AnsweredRun dialog;
    if (section == QLatin1String("openmp")) {
        dialog.openmpDetailsWidget->setChecked(checked);
        dialog.numOpenMPThreads->setValue(threads);
        // The tick goes away and comes back after the count was set. Whatever state the section
        // began in, it then passes through a real change, and the summary compared is one made
        // with the new count.
        dialog.openmpDetailsWidget->setChecked(!checked);
        dialog.openmpDetailsWidget->setChecked(checked);
        QCOMPARE(dialog.openmpDetailsWidget->summaryText(), expected);
    } else if (section == QLatin1String("environment")) {
        // Another text goes in first, so that the row with no variables replaces "x" by nothing.
        // Setting an empty text on an empty box would not show that the summary follows.
        dialog.environmentVariables->setPlainText(QStringLiteral("x"));
        dialog.environmentVariables->setPlainText(environment);
        QCOMPARE(dialog.environmentDetailsWidget->summaryText(), expected);
    } else {
        dialog.cudaMemCheckCheckBox->setChecked(false);
        // Starts from the opposite of the wanted state, so that the setChecked() after the clicks
        // is a change in every row.
        dialog.cudaDetailsWidget->setChecked(!checked);
        // The box may start ticked or clear. If the first click clears it, the one below ticks it
        // again, so it ends ticked in both cases and has been clicked at least once.
        dialog.cudaTrackAllocsCheckBox->click();
        if (!dialog.cudaTrackAllocsCheckBox->isChecked())
            dialog.cudaTrackAllocsCheckBox->click();
        dialog.cudaDetailsWidget->setChecked(checked);
        QCOMPARE(dialog.cudaDetailsWidget->summaryText(), expected);
    }
}

// Each row holds characters that rich text would read as markup: an opening "<", a pair of <b>
// tags, or "&". The expected texts have them unchanged, with ", " in place of the line break
// between variables.
void tst_KIVRun::summariesShowTypedText_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("input redirection") << "application" << "-a1 <in.txt"
                                       << "Application: /home/u/prog -a1 <in.txt";
    QTest::newRow("tag-like argument") << "application" << "<b>x</b> & y"
                                       << "Application: /home/u/prog <b>x</b> & y";
    QTest::newRow("environment") << "environment" << "A=<1>\nB=a&b"
                                 << "Environment Variables: A=<1>, B=a&b";
}

// What the user typed shows in the summary as typed, whatever it holds.
void tst_KIVRun::summariesShowTypedText()
{
    QFETCH(QString, section);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RunStore store(noMpi());
    AnsweredRun dialog;
    DetailsWidget *details = nullptr;
    if (section == QLatin1String("application")) {
        // The program is fixed so that the typed arguments follow a known start: "Application:
        // /home/u/prog " and then the row's text.
        dialog.appName->setEditText(QStringLiteral("/home/u/prog"));
        dialog.arguments->setEditText(typed);
        details = dialog.applicationDetailsWidget;
    } else {
        dialog.environmentVariables->setPlainText(typed);
        details = dialog.environmentDetailsWidget;
    }
    QCOMPARE(shownSummary(details), shown);
}

// The spin box is set to 3 in both rows. The expected 1 of the second row therefore comes from the
// missing tick and not from the box.
void tst_KIVRun::mpiTickStoresProcesses_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("expected");
    QTest::newRow("ticking keeps the count") << false << true << 3;
    QTest::newRow("unticking gives one") << true << false << 1;
}

// Changes the MPI tick and the process count, saves, and opens a second dialog on the same store
// to see that both choices come back.
void tst_KIVRun::mpiTickStoresProcesses()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(int, expected);
    RunStore store(mpiImplementation());
    KIVConfig &c = *store.config;
    // The store begins with the opposite of the wanted choice, so the result cannot be right
    // merely because nothing was saved.
    c.setMPIEnabled(before);
    {
        // The inner block destroys this dialog before the second one is made, so the values seen
        // there have travelled through the store.
        AnsweredRun dialog;
        dialog.readConfig();
        dialog.configChanged();
        QCOMPARE(dialog.isMPIEnabled(), before);
        dialog.setMPIEnabled(after);
        auto *numProc = dialog.mpiDetailsWidgetContents->findChild<QSpinBox *>(
            QStringLiteral("numProc"));
        QVERIFY(numProc);
        // Set after the tick was changed, the order in which a user would do it. With MPI unticked
        // the box still takes the 3, but one process is stored.
        numProc->setValue(3);
        dialog.updateConfig();
    }
    QCOMPARE(c.isMPIEnabled(), after);
    QCOMPARE(c.getNumProcesses(), expected);

    AnsweredRun reopened;
    reopened.readConfig();
    QCOMPARE(reopened.isMPIEnabled(), after);
    QCOMPARE(reopened.getNumProcesses(), expected);
    auto *numProc =
        reopened.mpiDetailsWidgetContents->findChild<QSpinBox *>(QStringLiteral("numProc"));
    QVERIFY(numProc);
    // The getter and the widget are checked apart, since getNumProcesses() could answer 1 for a
    // dialog without MPI while the box still showed another number.
    QCOMPARE(numProc->value(), expected);
}

// An unticked section shows its bare title; a ticked one adds the count and the implementation.
// The groupMode column gives the state left by the session before, which must not change the
// summary.
void tst_KIVRun::mpiSummaryFollowsTick_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ticking") << false << true << true
                             << "<b>MPI</b>: 3 processes, testmpi display";
    QTest::newRow("unticking") << true << false << true << "<b>MPI</b>";
    // A start of one process left the window outside group mode.
    QTest::newRow("ticking after a single process") << false << true << false
                                                    << "<b>MPI</b>: 3 processes, testmpi display";
}

void tst_KIVRun::mpiSummaryFollowsTick()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(bool, groupMode);
    QFETCH(QString, expected);
    RunStore store(mpiImplementation());
    store.config->setMPIEnabled(before);
    AnsweredRun dialog;
    dialog.configChanged();
    // Set after the dialog was made, because the mode can change during the dialog's life. It is
    // static, and cleanup() puts it back.
    Morphable::setGroupMode(groupMode);
    dialog.show();
    QVERIFY(dialog.isVisible());
    // The section has to offer its check box here. Where it does not, as in
    // mpiChoiceWithoutCheckBoxIsKept, the tick is not the user's choice.
    QVERIFY(dialog.mpiDetailsWidget->useCheckBox());
    QCOMPARE(dialog.isMPIEnabled(), before);
    auto *numProc =
        dialog.mpiDetailsWidgetContents->findChild<QSpinBox *>(QStringLiteral("numProc"));
    QVERIFY(numProc);
    numProc->setValue(3);
    dialog.setMPIEnabled(after);
    // There is no updateConfig() between the tick and this comparison, so the summary must follow
    // the widgets and not the store.
    QCOMPARE(dialog.mpiDetailsWidget->summaryText(), expected);
}

// Manual Launch is tried with both choices, since a section that always saved "on" or always saved
// "off" would pass one of the two rows.
void tst_KIVRun::mpiChoiceWithoutCheckBoxIsKept_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("mpi");
    QTest::newRow("manual launch, MPI on") << "manual" << true;
    QTest::newRow("manual launch, MPI off") << "manual" << false;
    QTest::newRow("brisk launch, MPI on") << "brisk" << true;
}

// A section that does not offer its check box stores no MPI choice: the one
// stored before is there when the plain run dialog opens again.
void tst_KIVRun::mpiChoiceWithoutCheckBoxIsKept()
{
    QFETCH(QString, mode);
    QFETCH(bool, mpi);
    RunStore store(mpiImplementation());
    KIVConfig &c = *store.config;
    c.setMPIEnabled(mpi);
    c.setNumProcesses(3);
    // The dialog is made before the mode is set, so it starts in its plain shape and changes to
    // the other, as it does when a session switches modes.
    AnsweredRun dialog;
    if (mode == QLatin1String("manual"))
        c.setManualLaunchModeEnabled(true);
    else
        c.setBriskLaunchMode();
    // Called directly so that the dialog has its new shape at once. The tests that leave this to
    // the event loop wait for the window title instead.
    dialog.configChanged();
    dialog.readConfig();
    QVERIFY(!dialog.mpiDetailsWidget->useCheckBox());
    dialog.updateConfig();
    // updateConfig() ran while the section had no check box. Had it saved the state of the hidden
    // tick, the user's earlier choice would be lost here.
    QCOMPARE(c.isMPIEnabled(), mpi);
    // The way back to the plain dialog is tried for Manual Launch, the mode that can be switched
    // off again by its setter.
    if (mode != QLatin1String("manual"))
        return;

    c.setManualLaunchModeEnabled(false);
    dialog.configChanged();
    dialog.readConfig();
    QVERIFY(dialog.mpiDetailsWidget->useCheckBox());
    QCOMPARE(dialog.isMPIEnabled(), mpi);
    // The store was given 3 processes in every row. With MPI on the dialog reports them; with MPI
    // off it reports 1, as in mpiTickStoresProcesses.
    QCOMPARE(dialog.getNumProcesses(), mpi ? 3 : 1);
}

void tst_KIVRun::queueChoiceKeptThroughManualLaunch_data()
{
    QTest::addColumn<bool>("queued");
    QTest::newRow("queue on") << true;
    QTest::newRow("queue off") << false;
}

// Manual Launch hides Submit to Queue: Listen stores no queue choice, and
// the plain dialog opens again on the one a Submit (or Run) stored before.
void tst_KIVRun::queueChoiceKeptThroughManualLaunch()
{
    QFETCH(bool, queued);
    RunStore store(mpiImplementation());
    KIVConfig &c = *store.config;
    // With no submit command a ticked queue would keep the run button off in the plain dialog, as
    // queueWithoutSubmitCommandKeepsRunOff shows.
    c.setQueueSubmitCommand(QStringLiteral("sbatch"));
    c.setQueueUsed(queued);
    AnsweredRun dialog;
    dialog.configChanged();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.queueSubmissionDetailsWidget->isChecked(), queued);
    dialog.hide();

    c.setManualLaunchModeEnabled(true);
    // configChanged() is not called here: the change of the store reaches the dialog through the
    // event loop, and the new title is the sign that it has arrived. Showing the dialog earlier
    // could show the old shape.
    QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("Manual Launch"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.queueSubmissionDetailsWidget->isHidden());
    QCOMPARE(dialog.runButton->text(), QStringLiteral("&Listen"));
    QSignalSpy run(&dialog, &KIVRun::run);
    QTest::mouseClick(dialog.runButton, Qt::LeftButton);
    // wait() counts only signals that come after it has begun. It works because the press leaves
    // the checks to the event loop; if run() were emitted during the click itself, this line would
    // time out.
    QVERIFY(run.wait(5000));
    QCOMPARE(c.queueUsed, queued);

    // The session that could not listen ends; New Session opens the plain
    // dialog again.
    dialog.setRunning(false);
    dialog.hide();
    c.setManualLaunchModeEnabled(false);
    QTRY_VERIFY(dialog.windowTitle() != QStringLiteral("Manual Launch"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.queueSubmissionDetailsWidget->isHidden());
    QCOMPARE(dialog.queueSubmissionDetailsWidget->isChecked(), queued);
    // The button's text follows the restored tick, so it shows that the buttons were brought up to
    // date along with the section.
    QCOMPARE(dialog.runButton->text(), queued ? QStringLiteral("&Submit") : QStringLiteral("&Run"));
}

// The title and the button follow the queue tick at once, without the choice being saved or read
// again.
void tst_KIVRun::queueModeTitles()
{
    RunStore store(noMpi());
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    store.config->setQueueUsed(true);
    AnsweredRun dialog;
    dialog.configChanged();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Run (queue submission mode)"));
    QCOMPARE(dialog.runButton->text(), QStringLiteral("&Submit"));
    // This test sets no template, so there are no details to open. queueSummary, whose template
    // has a tag for the user to fill, expects the button to be there.
    QVERIFY(!dialog.queueSubmissionDetailsWidget->detailButtonVisible());
    dialog.queueSubmissionDetailsWidget->setChecked(false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Run"));
    QCOMPARE(dialog.runButton->text(), QStringLiteral("&Run"));
}

// Blanks at either end do not count: a name made of blanks is no name, and a name among blanks is
// one.
void tst_KIVRun::runNeedsAnApplication_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("only blanks") << QStringLiteral("   \t") << false;
    QTest::newRow("a program") << QStringLiteral("/bin/true") << true;
    QTest::newRow("a program among blanks") << QStringLiteral("  /bin/true ") << true;
}

void tst_KIVRun::runNeedsAnApplication()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(typed);
    QCOMPARE(dialog.runButton->isEnabled(), enabled);
}

// A ticked queue needs a submit command before anything can be started, and the section tells the
// user so instead of leaving the button off without a reason.
void tst_KIVRun::queueWithoutSubmitCommandKeepsRunOff()
{
    RunStore store(noMpi());
    store.config->setQueueUsed(true);
    store.config->setQueueSubmitCommand(QString());
    AnsweredRun dialog;
    dialog.configChanged();
    // With a program named, the missing submit command is what remains to keep the button off.
    // Without this line the empty application box would hide the cause.
    dialog.appName->setEditText(QStringLiteral("/bin/true"));
    QVERIFY(dialog.queueSubmissionDetailsWidget->isChecked());
    QVERIFY(!dialog.runButton->isEnabled());
    QCOMPARE(dialog.queueSubmissionDetailsWidget->additionalSummaryText(),
             QStringLiteral("You must configure your queue before submitting a job."));
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    // Asks the dialog to look at the store again right away, so the next checks need not wait for
    // the event loop. The hint has to go together with the lock on the button.
    dialog.updateButtons();
    QVERIFY(dialog.runButton->isEnabled());
    QVERIFY(dialog.queueSubmissionDetailsWidget->additionalSummaryText().isEmpty());
}

// The summary names the tags the user can fill, each as label and value. Of the template above
// that is one, "Wall clock=00:30:00"; NUM_PROCS_TAG and AUTO_LAUNCH_TAG do not appear.
void tst_KIVRun::queueSummary()
{
    RunStore store(noMpi());
    const QString file = mPrograms->write(QStringLiteral("job.qtf"), queueTemplate, false);
    store.config->setQueueTemplateFile(file);
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    store.config->setQueueUsed(true);
    AnsweredRun dialog;
    dialog.configChanged();
    QCOMPARE(dialog.queueSubmissionDetailsWidget->summaryText(),
             QStringLiteral("<b>Submit to Queue:</b> Wall clock=00:30:00"));
    QVERIFY(dialog.queueSubmissionDetailsWidget->detailButtonVisible());

    // The file is written and then removed, which gives a path in an existing folder at which
    // there is surely nothing. The summary must report that rather than keep the tags of the
    // earlier template.
    const QString missing = mPrograms->write(QStringLiteral("gone.qtf"), "", false);
    QFile::remove(missing);
    store.config->setQueueTemplateFile(missing);
    dialog.updateQueueMode();
    QCOMPARE(dialog.queueSubmissionDetailsWidget->summaryText(),
             QStringLiteral("<b>Submit to Queue:</b> Template file not found"));
}

// A tag without a description in the template takes its value from the environment. A variable
// that is set but empty is a value and shows as nothing after "=", while one that is not set shows
// as "(undefined)".
void tst_KIVRun::queueSummaryEmptyEnvironmentValue()
{
    RunStore store(noMpi());
    const QString file = mPrograms->write(QStringLiteral("site.qtf"),
                                          "#SBATCH --account=SITE_ACCOUNT_TAG\n", false);
    store.config->setQueueTemplateFile(file);
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    store.config->setQueueUsed(true);
    AnsweredRun dialog;
    {
        // QByteArray("") is empty but not null, so the variable exists with an empty value. Code
        // that tests the value with isEmpty() alone could not tell this case from the one below.
        EnvSetting account("SITE_ACCOUNT_TAG", QByteArray(""));
        dialog.configChanged();
        QCOMPARE(dialog.queueSubmissionDetailsWidget->summaryText(),
                 QStringLiteral("<b>Submit to Queue:</b> SITE_ACCOUNT_TAG="));
    }
    // Unset explicitly after the block, so that a variable of this name on the machine running the
    // tests cannot supply a value.
    qunsetenv("SITE_ACCOUNT_TAG");
    dialog.updateQueueMode();
    QCOMPARE(dialog.queueSubmissionDetailsWidget->summaryText(),
             QStringLiteral("<b>Submit to Queue:</b> SITE_ACCOUNT_TAG=(undefined)"));
}

// Manual Launch waits for a program started elsewhere, so the sections that describe one are
// hidden, the button reads Listen, and MPI is no longer a choice.
void tst_KIVRun::manualLaunchShape()
{
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    store.config->setManualLaunchModeEnabled(true);
    dialog.configChanged();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Manual Launch"));
    QCOMPARE(dialog.runButton->text(), QStringLiteral("&Listen"));
    dialog.appName->setEditText(QString());
    // An empty application keeps the button off in the plain dialog, see runNeedsAnApplication.
    // Here it must not, because the user cannot reach the box to fill it.
    QVERIFY(dialog.runButton->isEnabled());
    // isHidden() tells whether the section itself was hidden. The dialog is not shown in this
    // test, so isVisible() would be false for every section and prove nothing.
    QVERIFY(dialog.applicationDetailsWidget->isHidden());
    QVERIFY(dialog.environmentDetailsWidget->isHidden());
    QVERIFY(dialog.queueSubmissionDetailsWidget->isHidden());
    QVERIFY(dialog.openmpDetailsWidget->isHidden());
    QVERIFY(!dialog.mpiDetailsWidget->useCheckBox());
    QVERIFY(dialog.mpiDetailsWidget->summaryText().endsWith(QStringLiteral("manual launch")));
}

// Manual Launch shows other rows in the MPI section, which the dialog lays
// out while it is hidden; when the plain run comes back, so does its size.
void tst_KIVRun::manualLaunchGivesTheSizeBack()
{
    JobSizeFlags processesOnly;
    processesOnly.canNodes = processesOnly.canPerNode = false;
    RunStore store(paradigmInfo(QStringLiteral("generic"), true, false, false, false,
                                processesOnly));
    AnsweredRun dialog;
    // Sections that no mode changes stay out, and the text is small, so
    // that the dialog's height is its own and not the screen's.
    for (QWidget *section : {dialog.mpiDetailsWidget, dialog.openmpDetailsWidget,
                             dialog.cudaDetailsWidget, dialog.rocmDetailsWidget,
                             dialog.intelXeDetailsWidget, dialog.memoryDebuggingDetailsWidget,
                             dialog.pluginsDetailsWidget})
        section->hide();
    QFont small = dialog.font();
    small.setPixelSize(8);
    dialog.setFont(small);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The height everything below is measured against: Manual Launch has to be lower, and the
    // plain dialog has to come back to exactly this.
    const int plain = dialog.height();
    const int highest = dialog.screen()->availableGeometry().height()
        - dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // A dialog already as high as the screen allows would be cut to the same height in both modes,
    // and the comparisons below would say nothing about its own size.
    QVERIFY2(plain < highest, qPrintable(QString::number(plain)));

    dialog.hide();
    store.config->setManualLaunchModeEnabled(true);
    QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("Manual Launch"));
    dialog.show();
    // The height settles while events are handled after show(), so it is polled and not read once.
    QTRY_VERIFY(dialog.height() < plain);
    // Listen hides the dialog, and the end of the session leaves Manual
    // Launch while the dialog is hidden; it opens again after that.
    dialog.hide();
    store.config->setManualLaunchModeEnabled(false);
    QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("Run"));
    dialog.show();
    QTRY_COMPARE(dialog.height(), plain);
}

// The rows wrap in different ways: the forty words, --option0=value to --option39=value, can break
// at blanks, while the path has none and must break inside the word.
void tst_KIVRun::longSummaryWrapsInsteadOfWidening_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::newRow("short") << "-n 4";
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("--option%1=value").arg(i);
    QTest::newRow("many words") << words.join(QLatin1Char(' '));
    QTest::newRow("a long path")
        << "/home/u/a/very/long/path/through/many/folders/to/the/input/of/the/run/that/the/"
           "program/reads/before/it/starts/its/work/and/then/some/more/folders/input.dat";
}

// A long summary (the application's arguments) is shown whole on more lines:
// the dialog keeps its width, and keeps it when the summary goes.
void tst_KIVRun::longSummaryWrapsInsteadOfWidening()
{
    QFETCH(QString, arguments);
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.appName->setEditText(QStringLiteral("/home/u/prog"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Taken with a program and no arguments. Both later openings, with the long summary and after
    // its removal, are compared with this width.
    const int plain = dialog.width();

    dialog.hide();
    dialog.arguments->setEditText(arguments);
    // The arguments go into the box and into the store, so the summary is the same even if the
    // dialog reads the store again as it opens.
    store.config->arguments = arguments;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), plain);
    auto *summary = dialog.applicationDetailsWidget->findChild<QLabel *>(
        QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(summary);
    QCOMPARE(summary->text(), dialog.applicationDetailsWidget->summaryText());
    // This compares with the label's rich text directly, which works because none of the rows
    // holds a character that would be escaped.
    QVERIFY2(summary->text().endsWith(arguments), qPrintable(summary->text()));
    // All of it shows: the label is as tall as its wrapped text.
    QTRY_VERIFY_WITH_TIMEOUT(summary->height() >= summary->heightForWidth(summary->width()), 10000);

    dialog.hide();
    dialog.arguments->setEditText(QString());
    store.config->arguments.clear();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), plain);
}

// Opening a section while the dialog shows grows it downward, within the
// screen, before the sections scroll.
void tst_KIVRun::openedSectionGrowsTheDialogDownward()
{
    JobSizeFlags processesOnly;
    processesOnly.canNodes = processesOnly.canPerNode = false;
    RunStore store(paradigmInfo(QStringLiteral("generic"), true, false, false, false,
                                processesOnly));
    AnsweredRun dialog;
    // Fewer sections and a small text, so that the screen has room below.
    for (QWidget *section : {dialog.mpiDetailsWidget, dialog.openmpDetailsWidget,
                             dialog.cudaDetailsWidget, dialog.rocmDetailsWidget,
                             dialog.intelXeDetailsWidget, dialog.memoryDebuggingDetailsWidget,
                             dialog.pluginsDetailsWidget, dialog.queueSubmissionDetailsWidget})
        section->hide();
    QFont small = dialog.font();
    small.setPixelSize(8);
    dialog.setFont(small);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // At the top of the screen all free room is below the dialog. Wherever the window system had
    // placed it, growing downward might otherwise meet the edge first.
    dialog.move(dialog.x(), dialog.screen()->availableGeometry().top());
    const int before = dialog.height();
    // Leaves at least a quarter of the screen to grow into: on 800 pixels the dialog must start
    // below 600. Otherwise the test could fail for lack of room.
    QVERIFY2(before < dialog.screen()->availableGeometry().height() * 3 / 4,
             qPrintable(QString::number(before)));

    dialog.environmentVariables->setPlainText(QStringLiteral("A=1\nB=2\nC=3"));
    dialog.environmentDetailsWidget->setState(DetailsWidget::Expanded);
    const QRect available = dialog.screen()->availableGeometry();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.height() > before, 10000);
    // frameGeometry() includes the window's title bar and borders, so this holds for the window as
    // the user sees it and not just for its contents.
    QVERIFY(dialog.frameGeometry().bottom() <= available.bottom());
    // The box of the variables shows whole, without scrolling.
    QWidget *viewport = dialog.scrollArea->viewport();
    // The lower edge of the text box is converted to the viewport's coordinates and must not lie
    // beneath its bottom. With a viewport 320 high, an edge at 300 is whole and one at 340 is cut.
    QTRY_VERIFY_WITH_TIMEOUT(
        dialog.environmentVariables->mapTo(viewport, QPoint(0, dialog.environmentVariables->height()))
                .y()
            <= viewport->height(),
        10000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.scrollArea->verticalScrollBar()->isVisible(), 10000);
}

// MPI, OpenMP and CUDA ticked with Submit to Queue on, in the dialog that
// shows: the template asks for the nodes too, so the MPI section shows more
// rows. Where the screen has room, the dialog grows to show them all and
// nothing scrolls either way. The offscreen screen is too small; the test
// runs again on an X display of 1000 pixels' height.
void tst_KIVRun::queueSectionsShowWhole()
{
    // On a smaller screen scrolling would be correct, so the test is skipped there and not failed.
    if (QGuiApplication::primaryScreen()->availableGeometry().height() < 1000)
        QSKIP("needs a screen 1000 pixels high (run/tst_kivrun:tall-screen)");
    RunStore store(mpiImplementation());
    const QString file = mPrograms->write(
        QStringLiteral("nodes.qtf"),
        "#!/bin/sh\n#SBATCH --ntasks=NUM_PROCS_TAG --nodes=NUM_NODES_TAG\n"
        "#SBATCH --ntasks-per-node=PROCS_PER_NODE_TAG\nAUTO_LAUNCH_TAG\n",
        false);
    KIVConfig &c = *store.config;
    c.setQueueTemplateFile(file);
    c.setQueueSubmitCommand(QStringLiteral("sbatch"));
    // The click further down toggles the box, so MPI must start unticked. The check before each
    // click makes sure of it for every section.
    c.setMPIEnabled(false);
    AnsweredRun dialog;
    dialog.configChanged();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Ticked as the user ticks them, in the dialog that shows.
    for (DetailsWidget *section : {dialog.mpiDetailsWidget, dialog.openmpDetailsWidget,
                                   dialog.cudaDetailsWidget, dialog.queueSubmissionDetailsWidget}) {
        auto *box = section->findChild<QCheckBox *>();
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        box->click();
        // findChild() returns a check box from somewhere in the section. That the section itself
        // is now checked proves that the box found was the section's own.
        QVERIFY(section->isChecked());
    }
    const int highest = dialog.screen()->availableGeometry().height()
        - dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // At the screen's limit the dialog could not grow further, and scrolling would then say
    // nothing about the way it chooses its size.
    QVERIFY2(dialog.height() < highest, qPrintable(QString::number(dialog.height())));
    const QWidget *contents = dialog.scrollArea->widget();
    const QWidget *viewport = dialog.scrollArea->viewport();
    // The sections fit if the scrolled widget is no larger than the viewport in both directions.
    // On failure the message gives the sizes, such as "600x900 in 600x850", where 50 pixels are
    // missing in height.
    QTRY_VERIFY2_WITH_TIMEOUT(contents->height() <= viewport->height()
                                  && contents->width() <= viewport->width(),
                              qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                             .arg(contents->width()).arg(contents->height())
                                             .arg(viewport->width()).arg(viewport->height())),
                              10000);
    QVERIFY(!dialog.scrollArea->verticalScrollBar()->isVisible());
    QVERIFY(!dialog.scrollArea->horizontalScrollBar()->isVisible());
}

// Follows the dialog through a run: disable() locks it and announces the start, setRunningFalse()
// unlocks it again.
void tst_KIVRun::runningState()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.appName->setEditText(QStringLiteral("/bin/true"));
    QSignalSpy running(&dialog, &KIVRun::runningStateChanged);
    dialog.disable();
    QVERIFY(!dialog.appName->isEnabled());
    QVERIFY(!dialog.mpiDetailsWidget->isEnabled());
    QVERIFY(!dialog.runButton->isEnabled());
    // One signal is expected for the whole change, carrying true. A listener that counts or
    // toggles would go wrong on a second one.
    QCOMPARE(running.count(), 1);
    QCOMPARE(running.last().at(0).toBool(), true);
    dialog.cudaDetailsWidget->setChecked(true);
    // The section was ticked while the run was on, yet its summary stays the bare title without
    // the states that summaries_data expects for a ticked section.
    QCOMPARE(dialog.cudaDetailsWidget->summaryText(), QStringLiteral("<b>CUDA</b>"));
    dialog.setRunningFalse();
    QVERIFY(dialog.appName->isEnabled());
    QVERIFY(dialog.runButton->isEnabled());
    // The dialog was not shown before, and the end of a run must not open it.
    QVERIFY(dialog.isHidden());
}

// With auto restart set, the end of a run starts the next one without a press of the button.
void tst_KIVRun::autoRestartEmitsRunLater()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.disable();
    dialog.setAutoRestart(true);
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.setRunningFalse();
    // Nothing is emitted inside setRunningFalse() itself. The restart comes from the event loop,
    // so the caller can finish dealing with the old run before run() arrives.
    QVERIFY(run.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!run.isEmpty(), 5000);
    // The request is used up by one restart. If it stayed set, the next end would start the
    // program again and so on without end.
    QVERIFY(!dialog.isAutoRestart());
    QVERIFY(dialog.isRunning());
}

// launchParams() takes its values from the widgets, as there is no updateConfig() before it, and
// passes the directory on with $HOME not expanded.
void tst_KIVRun::launchParamsKeepTypedDirectory()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.workingDirectory->setEditText(QStringLiteral("$HOME/x"));
    dialog.openmpDetailsWidget->setChecked(true);
    dialog.numOpenMPThreads->setValue(5);
    const LaunchParams params = dialog.launchParams();
    QCOMPARE(params.workingDirectory, QStringLiteral("$HOME/x"));
    QCOMPARE(params.numOpenMPThreads, 5);
    QVERIFY(params.environment.isEmpty());
}

// One row per situation: the program, the sections, the answer, and the
// one question expected (empty: none) and whether run() follows.
void tst_KIVRun::checks_data()
{
    // The program column holds a keyword that checks() turns into a path, and "setting" is an
    // environment variable given the value 1 for that row. Each row with a question has "runs"
    // false, since the dialog's answer is No at first.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("openmp");
    QTest::addColumn<QString>("gpu");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("runs");

    QTest::newRow("missing file") << "missing" << false << false << "" << QByteArray()
                                  << "does not exist on this machine" << false;
    QTest::newRow("directory") << "directory" << false << false << "" << QByteArray()
                               << "is a directory on this machine" << false;
    QTest::newRow("not executable") << "data" << false << false << "" << QByteArray()
                                    << "is not executable on this machine" << false;
    QTest::newRow("plain program") << "plain" << false << false << "" << QByteArray() << ""
                                   << true;
    QTest::newRow("cuda with rocm selected")
        << "cuda" << false << false << "rocm" << QByteArray()
        << "<p>You selected ROCm debugging, but the application is CUDA.</p>" << false;
    QTest::newRow("not cuda") << "plain" << false << false << "cuda" << QByteArray()
                              << "does not appear to be a CUDA program" << false;
    QTest::newRow("cuda and rocm, neither chosen")
        << "cudarocm" << false << false << "" << QByteArray()
        << "GPU debugging is disabled because the application is both CUDA and ROCm" << false;
    QTest::newRow("not openmp") << "plain" << false << true << "" << QByteArray()
                                << "does not appear to be an OpenMP program" << false;
    // The same program and tick as in the row above, which asks a question. With OMP_NUM_THREADS
    // in the environment the question does not come.
    QTest::newRow("OMP_NUM_THREADS set") << "plain" << false << true << ""
                                         << QByteArray("OMP_NUM_THREADS") << "" << true;
    QTest::newRow("openmp program") << "openmp" << false << true << "" << QByteArray() << ""
                                    << true;
    QTest::newRow("mpi program without mpi") << "mpi" << false << false << "" << QByteArray()
                                             << "is an MPI program" << false;
    QTest::newRow("not mpi") << "plain" << true << false << "" << QByteArray()
                             << "does not appear to be an MPI program" << false;
    QTest::newRow("mpi program") << "mpi" << true << false << "" << QByteArray() << "" << true;
    // Differs from the "not mpi" row in the variable alone, so it is the variable that silences
    // the question.
    QTest::newRow("no mpi detection") << "plain" << true << false << ""
                                      << QByteArray("STRIX_NO_MPI_AUTODETECT") << "" << true;
}

void tst_KIVRun::checks()
{
    QFETCH(QString, program);
    QFETCH(bool, mpi);
    QFETCH(bool, openmp);
    QFETCH(QString, gpu);
    QFETCH(QByteArray, setting);
    QFETCH(QString, question);
    QFETCH(bool, runs);
    STRIX_REQUIRE_C_COMPILER();

    QString path;
    // Turns the keyword into a path, building the program where a real one is needed. The data
    // file's text is written in two pieces because a hexadecimal escape takes every hex digit that
    // follows it, and the E of "ELF" would be read as part of "\x7f".
    if (program == QLatin1String("missing"))
        path = mPrograms->path(QStringLiteral("no-such-program"));
    else if (program == QLatin1String("directory"))
        path = mPrograms->dir();
    else if (program == QLatin1String("data"))
        path = mPrograms->write(QStringLiteral("data.bin"), "\x7f" "ELF", false);
    else if (program == QLatin1String("plain"))
        path = mPrograms->build(program, Programs::plainSource());
    else if (program == QLatin1String("mpi"))
        path = mPrograms->build(program, Programs::mpiSource());
    else if (program == QLatin1String("openmp"))
        path = mPrograms->build(program, Programs::openmpSource(),
                                QStringList {QStringLiteral("-fopenmp")});
    else if (program == QLatin1String("cuda"))
        path = mPrograms->build(program, Programs::cudaSource());
    else if (program == QLatin1String("cudarocm"))
        path = mPrograms->build(program, Programs::cudaRocmSource());
    // A failed build and a keyword not handled above both leave the path empty. The test then
    // stops here instead of checking a dialog with no program.
    QVERIFY2(!path.isEmpty(), qPrintable(mPrograms->error()));

    // Held outside the if so that the variable stays set until the test ends, and is released on
    // an early return from a failed check too.
    std::unique_ptr<EnvSetting> env;
    if (!setting.isEmpty())
        env = std::make_unique<EnvSetting>(setting.constData(), QByteArray("1"));
    RunStore store(mpiImplementation());
    store.config->setMemoryDebuggingEnabled(false);
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(path);
    // The ticks come after readConfig(), which would otherwise overwrite them with what the store
    // holds.
    dialog.setMPIEnabled(mpi);
    dialog.openmpDetailsWidget->setChecked(openmp);
    dialog.cudaDetailsWidget->setChecked(gpu == QLatin1String("cuda"));
    dialog.rocmDetailsWidget->setChecked(gpu == QLatin1String("rocm"));
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    QSignalSpy run(&dialog, &KIVRun::run);
    // Called directly, the checks are finished when this returns and the results can be read in
    // the next lines. A press of the button leaves them to the event loop, see
    // runButtonPressQueuesChecks.
    dialog.runClicked();
    if (question.isEmpty()) {
        QVERIFY2(dialog.questions.isEmpty(), qPrintable(dialog.questions.join(QLatin1Char('|'))));
    } else {
        // Exactly one question: a second one would mean that another check also objected to this
        // program and these ticks.
        QCOMPARE(dialog.questions.size(), 1);
        QVERIFY2(dialog.questions.first().contains(question),
                 qPrintable(dialog.questions.first()));
    }
    QCOMPARE(run.count(), runs ? 1 : 0);
    // No stops the start and offers the button again.
    if (!runs)
        QVERIFY(dialog.runButton->isEnabled());

    // Yes to every question goes on to run().
    if (!question.isEmpty()) {
        // The second press uses the same dialog, so the first refusal must have left nothing
        // behind that blocks a start. The spy stood at 0 in these rows, hence the count of 1.
        dialog.questions.clear();
        dialog.answer = QMessageBox::Yes;
        dialog.runClicked();
        QCOMPARE(run.count(), 1);
        QVERIFY(dialog.isAboutToRun());
    }
}

// A name without a folder is looked up in PATH like in a shell, and from then on the dialog and
// the store carry the full path that was found.
void tst_KIVRun::bareNameOnPathIsProbed()
{
    STRIX_REQUIRE_C_COMPILER();
    const QString path = mPrograms->build(QStringLiteral("onpathprog"), Programs::mpiSource());
    QVERIFY2(!path.isEmpty(), qPrintable(mPrograms->error()));
    // The test's folder is put in front of the existing PATH, so its program is found first and
    // other tools can still be found.
    EnvSetting pathVariable("PATH", mPrograms->dir().toLocal8Bit() + ':' + qgetenv("PATH"));
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.setMPIEnabled(true);
    // The program built here is MPI but not OpenMP, so a ticked OpenMP section would raise a
    // question of its own.
    dialog.openmpDetailsWidget->setChecked(false);
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    dialog.appName->setEditText(QStringLiteral("onpathprog"));
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QVERIFY2(dialog.questions.isEmpty(), qPrintable(dialog.questions.join(QLatin1Char('|'))));
    QCOMPARE(run.count(), 1);
    // The box now shows the full path in place of the typed name. The store and the first entry of
    // the recently used programs must agree with it.
    QCOMPARE(dialog.appName->currentText(), path);
    QVERIFY(dialog.applicationProperties()->isValid());
    QVERIFY(dialog.applicationProperties()->isMPIApplication());
    QCOMPARE(store.config->getRecentlyUsedExecutables()->items().value(0), path);
    QCOMPARE(store.config->application, path);
}

// A script has no binary for the dialog to examine, so it asks whether the file may be a script,
// and the application's properties stay invalid.
void tst_KIVRun::scriptIsNotProbed()
{
    RunStore store(noMpi());
    const QString script = mPrograms->write(QStringLiteral("run.sh"), "#!/bin/sh\nexit 0\n", true);
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(script);
    dialog.runClicked();
    QCOMPARE(dialog.questions.size(), 1);
    QCOMPARE(dialog.questions.first(), KIVRun::maybeScriptQuestion(script));
    QVERIFY(!dialog.applicationProperties()->isValid());
}

// Two problems arise in one start, the count in the MPI arguments and the path of the program. The
// user should answer once, so both must come in a single question.
void tst_KIVRun::mpiArgumentProblemsInOneQuestion()
{
    STRIX_REQUIRE_C_COMPILER();
    // The folder is called mpirun, which is enough to raise the second problem. The program in it
    // is a real MPI program, so the question about a program without MPI stays away.
    const QString path =
        mPrograms->build(QStringLiteral("mpirun/solver"), Programs::mpiSource());
    QVERIFY2(!path.isEmpty(), qPrintable(mPrograms->error()));
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.setMPIEnabled(true);
    dialog.openmpDetailsWidget->setChecked(false);
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    dialog.mpiDetailsWidgetContents->setMpiArguments(QStringLiteral("-np 4"));
    dialog.appName->setEditText(path);
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QCOMPARE(dialog.questions.size(), 1);
    const QString text = dialog.questions.first();
    QVERIFY2(text.contains(QStringLiteral("should not specify the number of processes")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<p>The <i>Application</i> box should not contain the "
                                         "path to <tt>mpirun</tt>.</p>")));
    // Each problem is a paragraph, and a line break stands between them. This also fixes their
    // order: the arguments first, then the application.
    QVERIFY(text.contains(QStringLiteral("</p>\n<p>The <i>Application</i>")));
    QVERIFY(text.endsWith(QStringLiteral("<p>Do you want to start anyway?</p>")));
    QVERIFY(run.isEmpty());
}

// A program without MPI, MPI ticked, and arguments with a process count would each raise a
// question in the tests above. With the stop at main none of them does.
void tst_KIVRun::stopAtMainSkipsMpiChecks()
{
    STRIX_REQUIRE_C_COMPILER();
    const QString path = mPrograms->build(QStringLiteral("plain"), Programs::plainSource());
    QVERIFY2(!path.isEmpty(), qPrintable(mPrograms->error()));
    RunStore store(mpiImplementation());
    store.config->setStopLocation(StopAtMain);
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.setMPIEnabled(true);
    dialog.openmpDetailsWidget->setChecked(false);
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    dialog.mpiDetailsWidgetContents->setMpiArguments(QStringLiteral("-np 4 < in"));
    dialog.appName->setEditText(path);
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QVERIFY2(dialog.questions.isEmpty(), qPrintable(dialog.questions.join(QLatin1Char('|'))));
    QCOMPARE(run.count(), 1);
}

void tst_KIVRun::quietStillRuns()
{
    // With this variable set, the checks ask nothing. The program does not exist, which raises a
    // question in the "missing file" row of checks_data.
    EnvSetting quiet("STRIX_NO_RUN_WARNINGS", "1");
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(mPrograms->path(QStringLiteral("absent")));
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QVERIFY(dialog.questions.isEmpty());
    // The dialog's answer is still the default No. Had a question been asked and merely not
    // recorded, the start would have been refused.
    QCOMPARE(run.count(), 1);
    QCOMPARE(store.config->application, mPrograms->path(QStringLiteral("absent")));
}

// A template tag that is required and has no value opens the queue parameters in place of a start,
// and after they are accepted the run goes on.
void tst_KIVRun::missingRequiredTagOpensParameters()
{
    RunStore store(noMpi());
    // Both tags are described, but only ACCOUNT_TAG has a default. PROJECT_TAG is the one left
    // without a value.
    const QString file = mPrograms->write(
        QStringLiteral("q.qtf"),
        "# ACCOUNT_TAG: {type=text,label=Account,default=lab}\n"
        "# PROJECT_TAG: {type=text,label=Project}\n"
        "#SBATCH -A ACCOUNT_TAG\n#SBATCH --comment=PROJECT_TAG\n",
        false);
    store.config->setQueueTemplateFile(file);
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    store.config->setQueueUsed(true);
    // The environment can fill a tag, as requiredTagFromHostEnvironment shows, so a variable of
    // this name on the machine would keep the parameters from opening.
    qunsetenv("PROJECT_TAG");
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(mPrograms->path(QStringLiteral("absent")));
    // The program does not exist and a question about it is to be expected. Yes lets the start get
    // as far as the queue's parameters.
    dialog.answer = QMessageBox::Yes;
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QCOMPARE(dialog.templateDialogs, 1);
    // The field to fill is given by its label with a colon and a blank, so the label Project
    // becomes "Project: ".
    QCOMPARE(dialog.templateFocus, QStringLiteral("Project: "));
    QVERIFY(run.isEmpty());
    QVERIFY(dialog.runButton->isEnabled());

    // The second start has the parameters accepted with both values filled in. The count goes from
    // 1 to 2 because the tag was still missing when the button was pressed again.
    dialog.acceptTemplate = true;
    dialog.templateValues.insert(QStringLiteral("ACCOUNT_TAG"), QStringLiteral("lab"));
    dialog.templateValues.insert(QStringLiteral("PROJECT_TAG"), QStringLiteral("astro"));
    dialog.runClicked();
    QCOMPARE(dialog.templateDialogs, 2);
    QCOMPARE(run.count(), 1);
    QCOMPARE(store.config->queueTemplateVariables.value(QStringLiteral("PROJECT_TAG")),
             QStringLiteral("astro"));
}

// The counterpart to the test before: the tag has a value in the environment, so the parameters do
// not open and the run starts at once.
void tst_KIVRun::requiredTagFromHostEnvironment()
{
    RunStore store(noMpi());
    const QString file =
        mPrograms->write(QStringLiteral("q.qtf"), "#SBATCH -A PROJECT_TAG\n", false);
    store.config->setQueueTemplateFile(file);
    store.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    store.config->setQueueUsed(true);
    EnvSetting project("PROJECT_TAG", "astro");
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(mPrograms->path(QStringLiteral("absent")));
    dialog.answer = QMessageBox::Yes;
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QCOMPARE(dialog.templateDialogs, 0);
    QCOMPARE(run.count(), 1);
}

void tst_KIVRun::noConnectedHost()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.appName->setEditText(QStringLiteral("/bin/true"));
    // The store's host is removed before the disconnected one is made, so that one is the current
    // host when the checks begin.
    store.host.reset();
    DisconnectedHost gone;
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked0();
    // The button goes off at once, and the start is given up later by the event loop. At the end
    // there is no run, no question, and a button that can be pressed again.
    QVERIFY(!dialog.runButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isAboutToRun(), 5000);
    QVERIFY(run.isEmpty());
    QVERIFY(dialog.questions.isEmpty());
    QVERIFY(dialog.runButton->isEnabled());
}

// A press does no checking itself: it turns the button off and leaves the work to the event loop.
// A second press cannot start the checks twice in the meantime.
void tst_KIVRun::runButtonPressQueuesChecks()
{
    RunStore store(noMpi());
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(mPrograms->path(QStringLiteral("absent")));
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runButton->click();
    // The button is off while the checks wait for the event loop.
    QVERIFY(!dialog.runButton->isEnabled());
    QVERIFY(dialog.questions.isEmpty());
    // Pressed with a missing program and the default answer No, the dialog asks, gives up the
    // start and offers the button again.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.questions.isEmpty(), 5000);
    QVERIFY(dialog.runButton->isEnabled());
    QVERIFY(run.isEmpty());
}

void tst_KIVRun::invalidMpiDescription_data()
{
    QTest::addColumn<bool>("launcherAnswers");
    QTest::addColumn<bool>("mpiAfter");
    // The launcher's own answer that it cannot describe the implementation
    // switches MPI off.
    QTest::newRow("launcher cannot describe it") << true << false;
    // With no launcher to ask (no back end yet) the user's tick stays.
    QTest::newRow("no launcher to ask") << false << true;
}

void tst_KIVRun::invalidMpiDescription()
{
    QFETCH(bool, launcherAnswers);
    QFETCH(bool, mpiAfter);
    // The braces matter: RunStore store(MPIVersionInfo()) would declare a function and not make an
    // object.
    RunStore store {MPIVersionInfo()};
    // Makes sure that MPI starts switched on. Otherwise the row that expects it off afterwards
    // would pass without anything having happened.
    QVERIFY(store.config->isMPIEnabled());
    if (launcherAnswers) {
        // The local host gives way to one that answers the request with an empty description. The
        // inner block ends that one's life before a new local host is put in its place.
        store.host.reset();
        {
            ParadigmHost describer;
            describer.answer(QStringLiteral("getMPIVersionInfo"),
                             QVariant::fromValue(MPIVersionInfo()));
            // The returned description is not used. The call is made for its effect on the store,
            // which switches MPI off when the launcher has answered in this way.
            store.config->getMPIVersionInfo();
        }
        store.host = std::make_unique<LocalHost>();
    }
    AnsweredRun dialog;
    dialog.readConfig();
    QCOMPARE(dialog.isMPIEnabled(), mpiAfter);
    QCOMPARE(store.config->isMPIEnabled(), mpiAfter);
    // Either way the dialog still starts.
    dialog.appName->setEditText(mPrograms->path(QStringLiteral("absent")));
    dialog.answer = QMessageBox::Yes;
    QSignalSpy run(&dialog, &KIVRun::run);
    dialog.runClicked();
    QVERIFY2(dialog.messages.isEmpty(), qPrintable(dialog.messages.join(QLatin1Char('|'))));
    // One run and no message box is expected in both rows. The questions serve as the text of the
    // failure, since they tell what held the start up.
    QVERIFY2(run.count() == 1, qPrintable(dialog.questions.join(QLatin1Char('|'))));
    QCOMPARE(store.config->isMPIEnabled(), mpiAfter);
}

// Three ways lead to the options: one button that does not save the dialog first, one that does,
// and the button in the title of the queue section.
void tst_KIVRun::optionsPages()
{
    RunStore store(noMpi());
    store.config->setQueueUsed(true);
    AnsweredRun dialog;
    dialog.readConfig();
    dialog.appName->setEditText(QStringLiteral("/typed/before/options"));
    QSignalSpy options(&dialog, &KIVRun::optionsRequested);
    dialog.optionsPushButton_clicked();
    // The typed program is not in the store yet, so this way of opening the options leaves the
    // user's entries unsaved.
    QCOMPARE(store.config->application, QString());
    dialog.configClicked();
    QCOMPARE(store.config->application, QStringLiteral("/typed/before/options"));
    // The tool widget is handed out as a plain widget. The cast gives null if it is something
    // other than a button, and the check then ends the test.
    auto *configure =
        qobject_cast<QAbstractButton *>(dialog.queueSubmissionDetailsWidget->toolWidget());
    QVERIFY(configure);
    configure->click();
    QCOMPARE(options.count(), 3);
    QCOMPARE(options.at(0).at(0).toInt(), 0);
    QCOMPARE(options.at(1).at(0).toInt(), 0);
    // The argument of the signal is the page to open. The queue section asks for page 1 and the
    // other two for page 0, so a change in the order of the pages has to be followed here.
    QCOMPARE(options.at(2).at(0).toInt(), 1);
}

// Provides main() with the application object that the widgets need. The class is declared in a
// source file and not in a header, so its generated meta-object code is included below, after the
// class.
QTEST_MAIN(tst_KIVRun)
#include "tst_kivrun.moc"
