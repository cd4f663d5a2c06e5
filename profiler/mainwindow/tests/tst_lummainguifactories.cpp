/*
 * Drives the profiler's main window logic against a scripted host and checks which start page and
 * dialogs it makes and what they store. Before a test, init builds a scratch folder, a fake remote
 * portal, a configuration, a parsed argument list and the logic, in that order; cleanup takes the
 * logic down first. The tests emit a signal or call a slot, then look at the dialog that comes up,
 * the LUMConfig values and the calls the portal logged. CPU probes are scripted answers to
 * getPmuProbes, so the answer has to be set before the dialog is asked for.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/tests/modalanswer.h"
#include "gui-util/detailswidget.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/mainwindow/lumoptionsdialog.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/mainwindow/lumwelcomepage.h"
#include "profiler/metrics/pmuproberesult.h"
#include "profiler/metrics/ui/cpumetricconfigdialog.h"
#include "profiler/session/lumargparser.h"
#include "testing/localfilesportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QFileDialog>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

class ProfilerStandIn : public ZorvaneTool
{
};

// The window with its help requests kept.
class Logic : public LUMMainGUI
{
public:
    using LUMMainGUI::LUMMainGUI;
    void launchAssistant(QString page) override { helpPages << page; }
    using MainGUI::getOptionsDialog;
    QStringList helpPages;
};

// The host holding the program: files from this machine, probes scripted.
class Host : public LocalFilesPortal
{
public:
    Host()
    {
        initObjects();
        // The portal keeps pointing at this object until the destructor clears the registration,
        // so a Host must stay alive for as long as code under test may call the portal.
        Portal::setRemote(this, false);
    }
    ~Host() override { Portal::setRemote(nullptr, false); }
};

PmuProbeResult probes()
{
    return PmuProbeResult({PerfProbe(QStringLiteral("/p/a.json"), QStringLiteral("a"),
                                     QStringLiteral("0x41"), {}),
                           PerfProbe(QStringLiteral("/p/b.json"), QStringLiteral("b"),
                                     QStringLiteral("0x42"), {})},
                          QString());
}

} // namespace

// The profiler window's own start page and dialogs, and the CPU metric
// configuration it opens for the run dialog.
class TestLUMMainGUIFactories : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void makingTheRunDialogSwitchesManualLaunchOff();
    void welcomePageIsTheProfilers();
    void profileOpensTheRunDialog();
    void loadAsksForAProfile();
    void compareAsksForTwoProfiles();
    void optionsDialogIsTheProfilers();
    void runDialogAsksForTheCpuMetricDialog();
    void acceptedCpuMetricChoiceIsStoredAndWritten();
    void cancelledCpuMetricDialogChangesNothing();
    void unknownProbeFileStoresAnEmptyCpuId();
    void withoutProbesNothingOpens();
    void helpOfTheCpuMetricDialog();

private:
    // Opens the dialog; null when none came up.
    CpuMetricConfigDialog *openCpuMetricDialog(const PmuProbeResult &found = probes());
    // Counts the logged portal calls whose method name contains "write" in any case. The bool from
    // contains adds 0 or 1, so two such calls among five give 2.
    int writes() const
    {
        int count = 0;
        for (const FakePortal::Call &call : mHost->calls())
            count += call.method.contains(QLatin1String("write"), Qt::CaseInsensitive);
        return count;
    }
    QString userFile() const { return mGlobals->scratchPath() + QStringLiteral("/user"); }

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<Host> mHost;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<Logic> mLogic;
    ProfilerStandIn mTool;
    ZorvaneTool *mPreviousTool = nullptr;
};

void TestLUMMainGUIFactories::init()
{
    mPreviousTool = ZorvaneTool::currentTool();
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    mHost = std::make_unique<Host>();
    // Both configuration files lie in the fixture's scratch folder, so the fixture has to exist by
    // now.
    mConfig = std::make_unique<KIVConfig>(mGlobals->scratchPath() + QStringLiteral("/system"),
                                          userFile());
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    // The logic gets the window by reference and the parser as a bare pointer, so both must
    // outlive it.
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
}

void TestLUMMainGUIFactories::cleanup()
{
    // Goes first, while the window, parser and configuration it was built on still exist. The
    // fixture follows the configuration, whose files lie in its folder.
    mLogic.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mHost.reset();
    mGlobals.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

void TestLUMMainGUIFactories::makingTheRunDialogSwitchesManualLaunchOff()
{
    // Starts from on, so the off seen afterwards can only come from making the dialog.
    mConfig->setManualLaunchModeEnabled(true);
    std::unique_ptr<KIVRun> run(mLogic->createRunDialog(nullptr));
    QVERIFY(qobject_cast<LUMRunDialog *>(run.get()));
    QVERIFY(!mConfig->manualLaunchModeEnabled);
}

void TestLUMMainGUIFactories::welcomePageIsTheProfilers()
{
    auto *page = qobject_cast<LUMWelcomePage *>(mLogic->welcomePage());
    QVERIFY(page);
    // isHidden tells that the button itself was hidden; a negated isVisible would also hold when
    // merely its window is not on screen.
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("runButton"))->isHidden());
}

void TestLUMMainGUIFactories::profileOpensTheRunDialog()
{
    KIVRun *run = mLogic->runDialog();
    QVERIFY(qobject_cast<LUMRunDialog *>(run));
    emit mLogic->welcomePage()->profileClicked();
    QTRY_VERIFY(run->isVisible());
}

void TestLUMMainGUIFactories::loadAsksForAProfile()
{
    QString caption;
    // Registered before the signal, because the emit returns only after the file dialog was
    // answered; the caption is compared right after it.
    answerNextModal<QFileDialog>(this, [&caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->reject();
    });
    emit mLogic->welcomePage()->loadProfileFileClicked();
    QCOMPARE(caption, QStringLiteral("Load Profile Data"));
}

void TestLUMMainGUIFactories::compareAsksForTwoProfiles()
{
    bool asked = false;
    answerNextModal<CompareProfilesDialog>(this, [&asked](CompareProfilesDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    emit mLogic->welcomePage()->compareProfileFilesClicked();
    QVERIFY(asked);
}

void TestLUMMainGUIFactories::optionsDialogIsTheProfilers()
{
    QVERIFY(qobject_cast<LUMOptionsDialog *>(mLogic->getOptionsDialog()));
}

void TestLUMMainGUIFactories::runDialogAsksForTheCpuMetricDialog()
{
    auto *run = qobject_cast<LUMRunDialog *>(mLogic->runDialog());
    QVERIFY(run);
    mHost->answer(QStringLiteral("getPmuProbes"), QVariant::fromValue(probes()));
    emit run->cpuMetricDetailsWidget()->detailsClicked();
    QTRY_VERIFY(qobject_cast<CpuMetricConfigDialog *>(QApplication::activeModalWidget()));
    QApplication::activeModalWidget()->close();
}

CpuMetricConfigDialog *TestLUMMainGUIFactories::openCpuMetricDialog(const PmuProbeResult &found)
{
    mHost->answer(QStringLiteral("getPmuProbes"), QVariant::fromValue(found));
    mLogic->showCpuMetricConfigDialog();
    // Open without the slot waiting for it.
    auto *dialog = qobject_cast<CpuMetricConfigDialog *>(QApplication::activeModalWidget());
    if (!dialog)
        return nullptr;
    // A dialog that is not modal, or that has a parent, counts as not opened, so the QVERIFY in
    // the calling test fails on it.
    return dialog->isModal() && !dialog->parent() ? dialog : nullptr;
}

void TestLUMMainGUIFactories::acceptedCpuMetricChoiceIsStoredAndWritten()
{
    LUMConfig *lum = mConfig->getLUMConfig();
    // Only the file is configured, and the CPU id has to follow from it: /p/b.json matches the
    // second probe, whose id 0x42 is expected below.
    lum->setTargetHostProbeFile(QStringLiteral("/p/b.json"));
    lum->setPerfMetricsString(QStringLiteral("beta"));
    QPointer<CpuMetricConfigDialog> dialog = openCpuMetricDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->params().selectedTargetHost, QStringLiteral("/p/b.json"));
    // Drops the calls made while opening, so the writes counted below are those of the accept.
    mHost->clearCalls();
    dialog->accept();
    QCOMPARE(lum->getTargetHostProbeFile(), QStringLiteral("/p/b.json"));
    QCOMPARE(lum->getTargetHostCpuId(), QStringLiteral("0x42"));
    QCOMPARE(lum->getPerfMetricsString(), QStringLiteral("beta"));
    // The settings are written through the host's portal.
    QVERIFY(writes() > 0);
    // The QPointer turns null once the dialog is deleted, which may take a turn of the event loop.
    QTRY_VERIFY(!dialog);
}

void TestLUMMainGUIFactories::cancelledCpuMetricDialogChangesNothing()
{
    LUMConfig *lum = mConfig->getLUMConfig();
    lum->setTargetHostProbeFile(QStringLiteral("/p/a.json"));
    // The probe for /p/a.json carries 0x41, so an id that still reads "old" shows that cancelling
    // did not replace it with the probe's.
    lum->setTargetHostCpuId(QStringLiteral("old"));
    lum->setPerfMetricsString(QStringLiteral("alpha"));
    QPointer<CpuMetricConfigDialog> dialog = openCpuMetricDialog();
    QVERIFY(dialog);
    mHost->clearCalls();
    dialog->reject();
    QCOMPARE(lum->getTargetHostProbeFile(), QStringLiteral("/p/a.json"));
    QCOMPARE(lum->getTargetHostCpuId(), QStringLiteral("old"));
    QCOMPARE(lum->getPerfMetricsString(), QStringLiteral("alpha"));
    QCOMPARE(writes(), 0);
    QTRY_VERIFY(!dialog);
}

void TestLUMMainGUIFactories::unknownProbeFileStoresAnEmptyCpuId()
{
    LUMConfig *lum = mConfig->getLUMConfig();
    lum->setTargetHostProbeFile(QStringLiteral("/p/gone.json"));
    // A non-empty start value, so the empty id at the end shows that accept overwrote it.
    lum->setTargetHostCpuId(QStringLiteral("old"));
    // No probe carries the configured file: the dialog has no host to
    // offer, and the stored host carries no CPU.
    QPointer<CpuMetricConfigDialog> dialog = openCpuMetricDialog(PmuProbeResult());
    QVERIFY(dialog);
    dialog->accept();
    QCOMPARE(lum->getTargetHostCpuId(), QString());
}

void TestLUMMainGUIFactories::withoutProbesNothingOpens()
{
    mHost->refuse(QStringLiteral("getPmuProbes"));
    mLogic->showCpuMetricConfigDialog();
    QVERIFY(!QApplication::activeModalWidget());
    // Makes sure the loop below has widgets to look at; on an empty list it would pass without
    // checking anything.
    QVERIFY(QApplication::topLevelWidgets().count() > 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CpuMetricConfigDialog *>(widget));
}

void TestLUMMainGUIFactories::helpOfTheCpuMetricDialog()
{
    QPointer<CpuMetricConfigDialog> dialog = openCpuMetricDialog();
    QVERIFY(dialog);
    emit dialog->helpRequested();
    QCOMPARE(mLogic->helpPages,
             QStringList {QStringLiteral(
                 "lum/configurable_perf_metrics/specify_perf_metrics_using_the_run_window.html"
                 "#specify-perf-metrics-using-the-run-window")});
    // The window goes first: the dialog goes with it.
    mLogic.reset();
    // The dialog has no parent, as openCpuMetricDialog demands, so Qt's parent ownership does not
    // delete it. It must be gone by the time the logic is destroyed, hence no retry here.
    QVERIFY(!dialog);
}

QTEST_MAIN(TestLUMMainGUIFactories)
#include "tst_lummainguifactories.moc"
