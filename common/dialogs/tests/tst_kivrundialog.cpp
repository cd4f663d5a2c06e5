// The debugger's run dialog: one GPU kind at a time, CUDA settled against
// a memory debugging library without thread support, the memory debugging
// settings read from a property table and summarised on one line.
#include "common/config/tests/configstoretest.h"
#include "common/dialogs/kivrundialog.h"
#include "common/dialogs/tests/optionsfixture.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/memory/memorydebuggeroptions.h"
#include "gui-util/detailsbutton.h"
#include "gui-util/detailswidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <functional>

namespace {

using Properties = QMap<QString, QVariant>;

// The clash question is expected to carry this name as its title, so the tool has to be installed
// before the dialogs are used.
class NamedTool : public FixtureTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

// The controller with the memory debugging options answered by the test.
class AnsweredMainGUI : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;

    // The answer given when use is empty; the options dialog is then never shown.
    bool accept = false;
    // When set, the dialog is shown and used as a user would, and its own
    // OK or Cancel decides.
    std::function<void(MemoryDebuggerOptions &)> use;
    // Counts the requests for the options dialog, including those refused. The fields below hold
    // what the latest one was given and are overwritten each time.
    int shown = 0;
    QString ranks;
    bool gpu = false;
    bool preload = false;
    QWidget *parent = nullptr;

protected:
    // Takes the place of running the dialog modally, which would block the test. The dialog's
    // state is recorded before anything is clicked, so the fields tell what the controller passed
    // in.
    bool execMemoryDebuggerOptions(MemoryDebuggerOptions &dialog) override
    {
        ++shown;
        ranks = dialog.ranks().toString(false);
        gpu = dialog.isGpuEnabled();
        preload = dialog.isPreloadAvailable();
        parent = dialog.parentWidget();
        if (!use)
            return accept;
        // Shown without a modal loop and awaited, because simulated clicks and keys need a window
        // that is really on screen.
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        use(dialog);
        // use has to press OK or Cancel before it returns, as the result is read straight after
        // it. A dialog left alone does not count as accepted.
        return dialog.result() == QDialog::Accepted;
    }
};

// Opens up the panels and the summary update that the base classes keep from outside callers, and
// answers the OK/Cancel question without showing a box.
class AnsweredRunDialog : public KIVRunDialog
{
public:
    explicit AnsweredRunDialog(KIVMainGUI *controller)
        : KIVRunDialog(controller, nullptr)
    {
    }

    using KIVRun::cudaDetailsWidget;
    using KIVRun::intelXeDetailsWidget;
    using KIVRun::memoryDebuggingDetailsWidget;
    using KIVRun::rocmDetailsWidget;
    using KIVRunDialog::updateMemoryDebuggingSummaryText;

    // Titles and questions grow together, so equal indices belong to the same question.
    QStringList titles;
    QStringList questions;
    int answer = QMessageBox::Cancel;

    // Any name other than the three GPU kinds yields the memory debugging panel, so a misspelt
    // name does not fail here but tests the wrong panel.
    DetailsWidget *panel(const QString &name) const
    {
        if (name == QLatin1String("cuda"))
            return cudaDetailsWidget;
        if (name == QLatin1String("rocm"))
            return rocmDetailsWidget;
        if (name == QLatin1String("xe"))
            return intelXeDetailsWidget;
        return memoryDebuggingDetailsWidget;
    }

protected:
    int askOkCancel(const QString &title, const QString &text) override
    {
        titles << title;
        questions << text;
        return answer;
    }
};

// These notes are compared whole, so a change of wording in the dialog has to be repeated here.
const char CudaNote[] = "This option cannot be used alongside ROCm or Intel Xe.";
const char RocmNote[] = "This option cannot be used alongside CUDA or Intel Xe.";
const char XeNote[] =
    "This option cannot be used alongside CUDA or ROCm.\n\nThis will set the environment variable "
    "ZET_ENABLE_PROGRAM_DEBUGGING=1.\n\nEnsure the Intel GPU's are configured for debugging by "
    "setting the /sys/class/drm/card*/prelim_enable_eu_debug kernel parameter to 1 for each GPU.";

} // namespace

// QTest runs init and cleanup around each test function and each data row, so no row sees the
// ticks or settings of the one before.
class tst_KIVRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gpuKinds_data();
    void gpuKinds();
    void uncheckingLeavesTheOthers();
    void cudaAgainstMemoryDebugging_data();
    void cudaAgainstMemoryDebugging();
    void offlineSwitchesTheLibrarySilently();
    void detailsButtonOpensTheOptions();
    void optionsBeforeASession_data();
    void optionsBeforeASession();
    void subsetOfTheJobBeforeItIsStored();
    void factoryMakesTheRunDialog();
    void properties_data();
    void properties();
    void gpuProperties_data();
    void gpuProperties();
    void summary_data();
    void summary();
    void summaryFollowsTheConfiguration();
    void summaryWithoutAStore();

private:
    // Later members rely on earlier ones: the controller works with the tool and the store, and
    // the dialog with the controller. init fills them in this order and cleanup empties them in
    // reverse.
    std::unique_ptr<OptionsFixture> mFixture;
    std::unique_ptr<NamedTool> mTool;
    std::unique_ptr<AnsweredMainGUI> mGui;
    std::unique_ptr<AnsweredRunDialog> mDialog;
};

void tst_KIVRunDialog::init()
{
    mFixture = std::make_unique<OptionsFixture>();
    mTool = std::make_unique<NamedTool>();
    // The tool is installed as a plain pointer and stays owned by mTool, so cleanup must replace
    // it before mTool is released.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(mTool.get());
    mGui = std::make_unique<AnsweredMainGUI>(*MainWindow::getWindow(), nullptr);
    mDialog = std::make_unique<AnsweredRunDialog>(mGui.get());
    // All four panels start off, so that the tests do not depend on what a new dialog ticks by
    // default.
    for (const char *name : {"cuda", "rocm", "xe", "memdebug"})
        mDialog->panel(QLatin1String(name))->setChecked(false);
}

void tst_KIVRunDialog::cleanup()
{
    // The dialog was given a pointer to the controller, and the controller a reference to the main
    // window, so they go in that order. Some tests have already released the dialog; resetting an
    // empty pointer does nothing.
    mDialog.reset();
    mGui.reset();
    MainWindow::destroyWindow();
    // Puts the fixture's own tool back while both still exist; releasing mTool first would leave
    // the global pointer dangling.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mFixture->tool);
    mTool.reset();
    mFixture.reset();
}

void tst_KIVRunDialog::gpuKinds_data()
{
    QTest::addColumn<QStringList>("checks");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("note");
    QTest::newRow("cuda") << QStringList {"cuda"} << "cuda" << CudaNote;
    QTest::newRow("rocm unchecks cuda") << QStringList {"cuda", "rocm"} << "rocm" << RocmNote;
    QTest::newRow("xe unchecks rocm") << QStringList {"rocm", "xe"} << "xe" << XeNote;
    QTest::newRow("cuda unchecks xe") << QStringList {"xe", "cuda"} << "cuda" << CudaNote;
    // Each tick clears the one before, so after cuda, xe and rocm in turn just rocm is left, with
    // its note.
    QTest::newRow("three in turn") << QStringList {"cuda", "xe", "rocm"} << "rocm" << RocmNote;
}

void tst_KIVRunDialog::gpuKinds()
{
    QFETCH(QStringList, checks);
    QFETCH(QString, left);
    QFETCH(QString, note);
    // The order of the names is the order of the clicks, and the last one ticked wins.
    for (const QString &name : checks)
        mDialog->panel(name)->setChecked(true);
    for (const char *name : {"cuda", "rocm", "xe"}) {
        DetailsWidget *panel = mDialog->panel(QLatin1String(name));
        const bool kept = left == QLatin1String(name);
        QCOMPARE(panel->isChecked(), kept);
        // The note belongs to the ticked panel. The panels that lost their tick must have lost
        // their note as well.
        QCOMPARE(panel->additionalSummaryText(), kept ? note : QString());
    }
}

void tst_KIVRunDialog::uncheckingLeavesTheOthers()
{
    mDialog->panel("xe")->setChecked(true);
    mDialog->panel("memdebug")->setChecked(true);
    // Unticking one kind clears its note but ticks no other kind in its place, and it leaves
    // memory debugging alone.
    mDialog->panel("xe")->setChecked(false);
    QVERIFY(mDialog->panel("xe")->additionalSummaryText().isEmpty());
    QVERIFY(!mDialog->panel("cuda")->isChecked());
    QVERIFY(!mDialog->panel("rocm")->isChecked());
    QVERIFY(mDialog->panel("memdebug")->isChecked());
    QVERIFY(mDialog->questions.isEmpty());
}

void tst_KIVRunDialog::cudaAgainstMemoryDebugging_data()
{
    // preload is the library stored in the configuration and checkedLast the panel ticked second.
    // The final cuda and memdebug columns give the ticks expected at the end.
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QString>("checkedLast");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("optionsAccepted");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<bool>("memdebug");
    const int ok = QMessageBox::Ok;
    const int cancel = QMessageBox::Cancel;
    QTest::newRow("threads: nothing asked")
        << "dmallocthcxx" << "cuda" << cancel << false << 0 << true << true;
    QTest::newRow("no library: nothing asked") << "" << "cuda" << cancel << false << 0 << true
                                                << true;
    // Cancel undoes the latest tick: CUDA was ticked second and goes, and memory debugging stays.
    // In the next row the order is reversed, so memory debugging goes instead.
    QTest::newRow("dmalloc, cancel after cuda")
        << "dmalloc" << "cuda" << cancel << false << 1 << false << true;
    QTest::newRow("dmallocxx, cancel after memory debugging")
        << "dmallocxx" << "memdebug" << cancel << false << 1 << true << false;
    QTest::newRow("dmalloc, ok, options accepted")
        << "dmalloc" << "cuda" << ok << true << 1 << true << true;
    // Agreeing to the question but cancelling the options counts as a refusal, so the panel ticked
    // last is unticked.
    QTest::newRow("dmalloc, ok, options cancelled")
        << "dmalloc" << "memdebug" << ok << false << 1 << true << false;
}

void tst_KIVRunDialog::cudaAgainstMemoryDebugging()
{
    QFETCH(QString, preload);
    QFETCH(QString, checkedLast);
    QFETCH(int, answer);
    QFETCH(bool, optionsAccepted);
    QFETCH(int, questions);
    QFETCH(bool, cuda);
    QFETCH(bool, memdebug);
    // The library must be stored before the second tick, because the clash is judged at that
    // moment.
    mFixture->config->setMemoryDebuggingPreload(preload);
    mDialog->answer = answer;
    mGui->accept = optionsAccepted;

    const QString first = checkedLast == QLatin1String("cuda") ? "memdebug" : "cuda";
    mDialog->panel(first)->setChecked(true);
    // One panel alone cannot clash, whatever the library is.
    QVERIFY(mDialog->questions.isEmpty());
    mDialog->panel(checkedLast)->setChecked(true);

    QCOMPARE(mDialog->questions.size(), questions);
    QCOMPARE(mDialog->panel("cuda")->isChecked(), cuda);
    QCOMPARE(mDialog->panel("memdebug")->isChecked(), memdebug);
    // The options follow an OK and nothing else. Rows without a question carry Cancel as their
    // answer, so the count expected of them is zero.
    QCOMPARE(mGui->shown, answer == QMessageBox::Ok ? 1 : 0);
    // With a user present the run dialog does not change the library by itself; that is left to
    // the options dialog.
    QCOMPARE(mFixture->config->getStoredMemoryDebuggingPreload(), preload);
    if (questions) {
        QCOMPARE(mDialog->titles.first(), QString("Strix Debugger"));
        QCOMPARE(mDialog->questions.first(),
                 QString("The currently selected memory debugging 'language' option cannot be "
                         "used with CUDA. To enable both CUDA support and memory debugging "
                         "please change the 'Language' in the 'Memory Debugging Options' dialog "
                         "to one including thread support i.e. \"C++, threads\".\n\nDo you want "
                         "to continue?"));
    }
}

void tst_KIVRunDialog::offlineSwitchesTheLibrarySilently()
{
    configstoretest::CommandLine commandLine;
    // Without a user there is nobody to answer, so the library is switched to the threaded one and
    // no question is put.
    commandLine.parser.setInteractive(false);
    mFixture->config->setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
    mDialog->panel("memdebug")->setChecked(true);
    mDialog->panel("cuda")->setChecked(true);
    QVERIFY(mDialog->questions.isEmpty());
    QCOMPARE(mGui->shown, 0);
    // The change is written to the configuration and not just to the dialog, and both panels keep
    // their tick.
    QCOMPARE(mFixture->config->getStoredMemoryDebuggingPreload(), QString("dmallocthcxx"));
    QVERIFY(mDialog->panel("cuda")->isChecked());
    QVERIFY(mDialog->panel("memdebug")->isChecked());
}

void tst_KIVRunDialog::detailsButtonOpensTheOptions()
{
    mDialog->panel("memdebug")->setChecked(true);
    // The button is found inside the panel itself, so the click takes the same path as a user's.
    auto *button = mDialog->panel("memdebug")->findChild<DetailsButton *>();
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(mGui->shown, 1);
}

void tst_KIVRunDialog::optionsBeforeASession_data()
{
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("ranks");
    // Without MPI the process count has no effect: 4 is set, but the ranks offered are "0". With
    // MPI the same 4 give "0-3".
    QTest::newRow("one process") << false << 4 << "0";
    QTest::newRow("MPI job") << true << 4 << "0-3";
}

void tst_KIVRunDialog::optionsBeforeASession()
{
    QFETCH(bool, mpi);
    QFETCH(int, processes);
    QFETCH(QString, ranks);
    // The dialog from init was built directly. It is dropped so that the one the controller
    // creates below is the one in use.
    mDialog.reset();
    KIVConfig &config = *mFixture->config;
    config.setMPIName(QStringLiteral("OpenMPI"));
    config.setMPIEnabled(mpi);
    // No parent is passed, so the test owns the dialog and destroys it at its end, before cleanup
    // releases the controller.
    std::unique_ptr<KIVRun> run(mGui->createRunDialog(nullptr));
    run->setMPIEnabled(mpi);
    run->setNumProcesses(processes);
    // The options are told of a GPU on the strength of this tick, although no session has started.
    run->findChild<DetailsWidget *>(QStringLiteral("cudaDetailsWidget"))->setChecked(true);
    QCOMPARE(run->isMPIEnabled(), mpi);
    mGui->accept = true;
    QVERIFY(mGui->showMemoryDebuggerOptions());
    QCOMPARE(mGui->ranks, ranks);
    QVERIFY(mGui->gpu);
    // Without MPI the library is preloaded; with it, as the implementation
    // allows.
    QCOMPARE(mGui->preload,
             !mpi || config.getMPIVersionInfo().canPreload(MPIVersionInfo::MemoryDebuggingLibrary));
    QCOMPARE(mGui->parent, static_cast<QWidget *>(MainWindow::getWindow()));
    // The second call checks that a refusal is passed back to the caller, and that each call
    // brings up the options anew.
    mGui->accept = false;
    QVERIFY(!mGui->showMemoryDebuggerOptions());
    QCOMPARE(mGui->shown, 2);
}

namespace {

// A section's own tick and its Details... button, as the user clicks them.
QCheckBox *tickOf(const DetailsWidget *section)
{
    // The search stops at direct children because a section's content may hold check boxes of its
    // own, and a deeper search could return one of those.
    return section->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

QAbstractButton *detailsOf(const DetailsWidget *section)
{
    return section->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// Returns null when the dialog has no button box named "buttonBox".
QAbstractButton *dialogButton(const QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

} // namespace

// MPI ticked and the processes set in the run dialog, not yet stored: the
// memory debugging options take their ranks from the dialog as it stands,
// so a subset of them is valid, stored, and shown again.
void tst_KIVRunDialog::subsetOfTheJobBeforeItIsStored()
{
    mDialog.reset();
    KIVConfig &config = *mFixture->config;
    // The stored settings say no MPI and one process on purpose. Ranks up to 7 can then come from
    // the open dialog alone.
    config.setMPIName(QStringLiteral("OpenMPI"));
    config.setMPIEnabled(false);
    config.setNumProcesses(1);
    std::unique_ptr<KIVRun> run(mGui->createRunDialog(nullptr));
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.get()));
    auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    auto *memory = run->findChild<DetailsWidget *>(QStringLiteral("memoryDebuggingDetailsWidget"));
    QVERIFY(mpi && memory);
    QVERIFY(!mpi->isChecked());
    QTest::mouseClick(tickOf(mpi), Qt::LeftButton);
    QVERIFY(mpi->isChecked());
    auto *processes = mpi->findChild<QSpinBox *>(QStringLiteral("numProc"));
    QVERIFY(processes && processes->isEnabled());
    // The old number is selected so that the typed 8 replaces it instead of being added to its
    // digits.
    processes->selectAll();
    QTest::keyClicks(processes, QStringLiteral("8"));
    QCOMPARE(processes->value(), 8);
    // A click toggles, so it is made just when the section is off; on a ticked one it would switch
    // memory debugging off.
    if (!memory->isChecked())
        QTest::mouseClick(tickOf(memory), Qt::LeftButton);
    QVERIFY(memory->isChecked());

    QString typed;
    QString colour;
    // Runs inside execMemoryDebuggerOptions while the options are on screen. The field's text and
    // colour are copied out because the dialog is not at hand once the click on Details has been
    // handled.
    mGui->use = [&typed, &colour](MemoryDebuggerOptions &dialog) {
        auto *subset = dialog.findChild<QCheckBox *>(QStringLiteral("mSubsetCheckBox"));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"));
        // A failed QVERIFY returns from this function alone. OK is then never pressed, and the
        // test goes on with typed left empty.
        QVERIFY(subset && edit);
        QTest::mouseClick(subset, Qt::LeftButton);
        QVERIFY(edit->isEnabled());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0-3,7"));
        typed = edit->text();
        colour = edit->styleSheet();
        QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    };
    QTest::mouseClick(detailsOf(memory), Qt::LeftButton);
    QCOMPARE(mGui->shown, 1);
    QCOMPARE(typed, QStringLiteral("0-3,7"));
    // Green marks the subset as valid: 0-3,7 lies within the ranks 0-7. Judged against the single
    // stored process it would not.
    QCOMPARE(colour, QStringLiteral("background-color: lightgreen"));
    QCOMPARE(config.getMemoryDebuggingSubset().toString(false), QStringLiteral("0-3,7"));
    // The 8 processes typed into the run dialog arrive as ranks 0-7 although they have not been
    // stored.
    QCOMPARE(mGui->ranks, QStringLiteral("0-7"));
    // The summary need not be updated by the time the click returns, so it is polled while events
    // are processed.
    QTRY_VERIFY2(memory->summaryText().contains(QStringLiteral("Processes: 0-3,7")),
                 qPrintable(memory->summaryText()));

    // Opened again, the subset is there, ticked and valid; Cancel keeps it.
    bool ticked = false;
    QString shown;
    // The second visit changes nothing. It copies what the dialog shows and leaves by Cancel,
    // which must not clear the subset stored before.
    mGui->use = [&](MemoryDebuggerOptions &dialog) {
        auto *subset = dialog.findChild<QCheckBox *>(QStringLiteral("mSubsetCheckBox"));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"));
        QVERIFY(subset && edit);
        ticked = subset->isChecked();
        shown = edit->text();
        colour = edit->styleSheet();
        QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    };
    QTest::mouseClick(detailsOf(memory), Qt::LeftButton);
    QCOMPARE(mGui->shown, 2);
    QVERIFY(ticked);
    QCOMPARE(shown, QStringLiteral("0-3,7"));
    QCOMPARE(colour, QStringLiteral("background-color: lightgreen"));
    QCOMPARE(config.getMemoryDebuggingSubset().toString(false), QStringLiteral("0-3,7"));
}

void tst_KIVRunDialog::factoryMakesTheRunDialog()
{
    // The parent owns the run dialog and deletes it when the test ends, so run needs no owner of
    // its own.
    QWidget parent;
    KIVRun *run = mGui->createRunDialog(&parent);
    QVERIFY(qobject_cast<KIVRunDialog *>(run));
    QCOMPARE(run->parentWidget(), &parent);
    // The controller remembers the dialog it made, and later requests for the options can read
    // from it.
    QCOMPARE(mGui->getRunDialog(), run);
}

void tst_KIVRunDialog::properties_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<bool>("memdebug");
    // In the expected columns an empty text, and an interval of -1, mean that the setting keeps
    // the value it had before.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("subset");

    // guard_pages is a plain switch in the table. True becomes the full option text, with one page
    // at the top.
    QTest::newRow("every key") << Properties {{"memdebug", true},
                                              {"mem_setting", "high"},
                                              {"mem_backtraces", true},
                                              {"guard_pages", true},
                                              {"mem_interval", 5},
                                              {"mem_subset", "0-3,7"}}
                               << true << "high" << true << "check-guard-top,guard-pages=1" << 5
                               << "0-3,7";
    // memdebug decides the tick, but its mere presence lets the other keys be read: with false,
    // the setting still becomes "low".
    QTest::newRow("memory debugging off, settings still read")
        << Properties {{"memdebug", false}, {"mem_setting", "low"}} << false << "low" << false
        << "" << -1 << "";
    // Without the memdebug key the remaining ones are ignored, so an unrelated table cannot alter
    // the stored settings.
    QTest::newRow("settings without memdebug change nothing")
        << Properties {{"mem_setting", "high"}, {"mem_backtraces", true}, {"guard_pages", true},
                       {"mem_interval", 5}, {"mem_subset", "1"}}
        << false << "" << false << "" << -1 << "";
    QTest::newRow("guard pages false stays off")
        << Properties {{"memdebug", true}, {"guard_pages", false}} << true << "" << false << "off"
        << -1 << "";
    // Truth is judged by QVariant's conversion, so the text "yes" and the number 7 both count as
    // true.
    QTest::newRow("guard pages of any true value")
        << Properties {{"memdebug", "yes"}, {"guard_pages", 7}} << true << "" << false
        << "check-guard-top,guard-pages=1" << -1 << "";
    // A subset that cannot be parsed leaves the stored one alone instead of clearing it.
    QTest::newRow("a subset that is not a rank set is ignored")
        << Properties {{"memdebug", true}, {"mem_subset", "3-1,x"}} << true << "" << false << ""
        << -1 << "";
    // Values that do not convert are still used: "many" turns into 0 and is stored as the
    // interval, while the two lists count as false.
    QTest::newRow("wrong types") << Properties {{"memdebug", QVariantList {1, 2}},
                                                {"mem_interval", "many"},
                                                {"mem_backtraces", QStringList()}}
                                 << false << "" << false << "" << 0 << "";
}

void tst_KIVRunDialog::properties()
{
    QFETCH(Properties, properties);
    QFETCH(bool, memdebug);
    QFETCH(QString, setting);
    QFETCH(bool, backtraces);
    QFETCH(QString, guard);
    QFETCH(int, interval);
    QFETCH(QString, subset);
    KIVConfig &config = *mFixture->config;
    // Set to a known value first, because the backtraces column gives the exact result and has no
    // entry for "unchanged".
    config.setMemoryDebuggingBacktracesEnabled(false);
    // The values before the call are kept, so the rows need not repeat the configuration's
    // defaults.
    const QString settingBefore = config.getMemoryDebuggingSetting();
    const CompactSet<int> subsetBefore = config.getMemoryDebuggingSubset();
    const QString guardBefore = config.getMemoryDebuggingGuardPageOptions();
    const int intervalBefore = config.getMemoryDebuggingInterval();

    mDialog->initFromProperties(properties);

    QCOMPARE(mDialog->panel("memdebug")->isChecked(), memdebug);
    QCOMPARE(config.getMemoryDebuggingSetting(), setting.isEmpty() ? settingBefore : setting);
    QCOMPARE(config.isMemoryDebuggingBacktracesEnabled(), backtraces);
    QCOMPARE(config.getMemoryDebuggingGuardPageOptions(), guard.isEmpty() ? guardBefore : guard);
    QCOMPARE(config.getMemoryDebuggingInterval(), interval < 0 ? intervalBefore : interval);
    if (subset.isEmpty())
        QCOMPARE(config.getMemoryDebuggingSubset(), subsetBefore);
    else
        QCOMPARE(config.getMemoryDebuggingSubset().toString(false), subset);
    // The stored text is also parsed, to make sure that "off" really means disabled to the code
    // that reads it.
    if (guard == QLatin1String("off"))
        QVERIFY(!parseGuardPageOptions(config.getMemoryDebuggingGuardPageOptions()).enabled);
}

void tst_KIVRunDialog::gpuProperties_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QString>("left");
    QTest::newRow("cuda") << Properties {{"cuda", true}} << "cuda";
    // The table has no click order, so one kind has to win: xe beats the others when several are
    // true.
    QTest::newRow("cuda and xe leave xe") << Properties {{"cuda", true}, {"xe", true}} << "xe";
    QTest::newRow("all three leave xe")
        << Properties {{"cuda", true}, {"rocm", true}, {"xe", true}} << "xe";
    QTest::newRow("rocm, xe false") << Properties {{"rocm", true}, {"xe", false}} << "rocm";
    // The text "false" converts to false, so no panel is ticked. An empty left matches no panel
    // name, and all three must be off.
    QTest::newRow("none") << Properties {{"cuda", false}, {"rocm", "false"}} << "";
}

void tst_KIVRunDialog::gpuProperties()
{
    QFETCH(Properties, properties);
    QFETCH(QString, left);
    mDialog->initFromProperties(properties);
    for (const char *name : {"cuda", "rocm", "xe"})
        QCOMPARE(mDialog->panel(QLatin1String(name))->isChecked(), left == QLatin1String(name));
}

void tst_KIVRunDialog::summary_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<QString>("subset");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qlonglong>("threshold"); // -1: off
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QString>("expected");

    // When the panel is off the settings are ignored and the heading stands alone, without its
    // colon.
    QTest::newRow("unchecked, whatever the settings")
        << false << "high" << "check-guard-top" << "1-2" << true << 5 << 50LL << "dmalloc"
        << "<b>Memory Debugging</b>";
    // Parts at their neutral value are left out: interval 0, no threshold, no subset and no
    // library. The guard pages are the exception and are mentioned even when there are none.
    QTest::newRow("plain") << true << "high" << "" << "" << false << 0 << -1LL << ""
                           << "<b>Memory Debugging:</b> Thorough, No guard pages";
    // A threshold of 50 is read as a percentage, while the large values below are byte counts.
    // "check-guard-top" without a number means one page, placed after the block.
    QTest::newRow("everything")
        << true << "low" << "check-guard-top" << "" << true << 5 << 50LL << ""
        << "<b>Memory Debugging:</b> Balanced, 1 guard page after, Backtraces, Interval: 5, "
           "Threshold: 50%";
    QTest::newRow("gigabytes") << true << "low" << "" << "" << false << 0 << 2000000000LL << ""
                               << "<b>Memory Debugging:</b> Balanced, No guard pages, "
                                  "Threshold: 2GB";
    // 1500000000 bytes are not a whole number of gigabytes, so the smaller unit is used and
    // nothing is lost: 1500MB. The row above divides evenly and gives 2GB.
    QTest::newRow("megabytes") << true << "low" << "" << "" << false << 0 << 1500000000LL << ""
                               << "<b>Memory Debugging:</b> Balanced, No guard pages, "
                                  "Threshold: 1500MB";
    // Zero is shown as a size and not as 0%, and it is still shown, because a threshold of zero is
    // different from none.
    QTest::newRow("zero") << true << "low" << "" << "" << false << 0 << 0LL << ""
                          << "<b>Memory Debugging:</b> Balanced, No guard pages, Threshold: 0GB";
    // The value is just under a million gigabytes. The fraction is cut off, not rounded up, so the
    // text says 999999GB.
    QTest::newRow("huge") << true << "low" << "" << "" << false << 0 << 999999999000001LL << ""
                          << "<b>Memory Debugging:</b> Balanced, No guard pages, "
                             "Threshold: 999999GB";
    QTest::newRow("guard pages before")
        << true << "medium" << "check-guard-bottom,guard-pages=2" << "" << false << 0 << -1LL
        << "" << "<b>Memory Debugging:</b> Balanced / Thorough, 2 guard pages before";
    // A later "off" overrides the check named before it.
    QTest::newRow("guard pages then off") << true << "none" << "check-guard-top,off" << "" << false
                                          << 0 << -1LL << ""
                                          << "<b>Memory Debugging:</b> Fast, No guard pages";
    // Whatever follows "custom:" is left out of the text. The negative interval is omitted just
    // like 0, and the library is shown as the bare word Preload.
    QTest::newRow("subset and preload")
        << true << "custom:x" << "" << "0-3,8" << false << -1 << -1LL << "dmallocthcxx"
        << "<b>Memory Debugging:</b> Custom, No guard pages, Processes: 0-3,8, Preload";
    // An unknown level yields an empty name but still a summary, so the comma directly follows the
    // colon's space.
    QTest::newRow("unknown level") << true << "extreme" << "" << "" << false << 0 << -1LL << ""
                                   << "<b>Memory Debugging:</b> , No guard pages";
}

void tst_KIVRunDialog::summary()
{
    QFETCH(bool, checked);
    QFETCH(QString, level);
    QFETCH(QString, guard);
    QFETCH(QString, subset);
    QFETCH(bool, backtraces);
    QFETCH(int, interval);
    QFETCH(qlonglong, threshold);
    QFETCH(QString, preload);
    QFETCH(QString, expected);
    KIVConfig &config = *mFixture->config;
    config.setMemoryDebuggingSetting(level);
    config.setMemoryDebuggingGuardPageOptions(guard);
    if (!subset.isEmpty()) {
        CompactSet<int> ranks;
        // The row's subset must parse, or the test would go on to compare a summary for the wrong
        // ranks.
        QVERIFY(ranks.fromString(subset));
        config.setMemoryDebuggingSubset(ranks);
    }
    config.setMemoryDebuggingBacktracesEnabled(backtraces);
    config.setMemoryDebuggingInterval(interval);
    // The threshold has a switch of its own beside its value, so -1 turns it off and is never
    // stored as an amount.
    config.setMemoryDebuggingThresholdEnabled(threshold >= 0);
    if (threshold >= 0)
        config.setMemoryDebuggingThreshold(threshold);
    config.setMemoryDebuggingPreload(preload);

    // The text is checked twice: from the static function, which takes its inputs as arguments,
    // and from the panel, which reads the shared store.
    QCOMPARE(KIVRunDialog::memoryDebuggingSummary(checked, &config), expected);
    mDialog->panel("memdebug")->setChecked(checked);
    // Called by hand because the panel may not yet have caught up with the settings changed above.
    mDialog->updateMemoryDebuggingSummaryText();
    QCOMPARE(mDialog->panel("memdebug")->summaryText(), expected);
}

void tst_KIVRunDialog::summaryFollowsTheConfiguration()
{
    KIVConfig &config = *mFixture->config;
    config.setMemoryDebuggingSetting(QStringLiteral("low"));
    config.setMemoryDebuggingGuardPageOptions(QString());
    config.setMemoryDebuggingBacktracesEnabled(false);
    config.setMemoryDebuggingPreload(QString());
    mDialog->panel("memdebug")->setChecked(true);
    // Ticking updates the summary at once, so a plain comparison is enough here.
    QCOMPARE(mDialog->panel("memdebug")->summaryText(),
             QString("<b>Memory Debugging:</b> Balanced, No guard pages"));
    config.setMemoryDebuggingBacktracesEnabled(true);
    // A changed setting reaches the panel later, through the event loop, so the text is polled for
    // up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(mDialog->panel("memdebug")->summaryText(),
                              QString("<b>Memory Debugging:</b> Balanced, No guard pages, "
                                      "Backtraces"),
                              5000);
    mDialog->panel("memdebug")->setChecked(false);
    QCOMPARE(mDialog->panel("memdebug")->summaryText(), QString("<b>Memory Debugging</b>"));
}

void tst_KIVRunDialog::summaryWithoutAStore()
{
    mDialog->panel("memdebug")->setChecked(true);
    const QString before = mDialog->panel("memdebug")->summaryText();
    // Releasing the fixture's store while the dialog is open leaves getInstance with null, and the
    // dialog has to cope with that at each later step.
    mFixture->config.reset();
    QVERIFY(!KIVConfig::getInstance());
    mDialog->updateMemoryDebuggingSummaryText();
    // With nothing to read, the update keeps the old text instead of clearing it.
    QCOMPARE(mDialog->panel("memdebug")->summaryText(), before);
    mDialog->panel("memdebug")->setChecked(false);
    // The heading for an unticked panel depends on no setting, so it can be shown without a store.
    QCOMPARE(mDialog->panel("memdebug")->summaryText(), QString("<b>Memory Debugging</b>"));
    // Without a store the clash cannot be judged: nothing is asked.
    mDialog->panel("memdebug")->setChecked(true);
    mDialog->panel("cuda")->setChecked(true);
    QVERIFY(mDialog->questions.isEmpty());
}

QTEST_MAIN(tst_KIVRunDialog)
#include "tst_kivrundialog.moc"
