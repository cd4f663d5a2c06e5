/*
 * Checks the panel that breaks down the time of the chosen source lines, on generated CPU and GPU
 * profiles and on the example profiles. The usual path is that select() wraps a profile in a
 * ProfilerDataSelection, setProfile() gives that to the panel, and setLines() fills the overview,
 * instruction and stall models, whose rows and titles are then compared. Tests with a profile
 * declare profile, selection and panel in this order, because each is given a plain pointer to the
 * one before and has to be destroyed first.
 */
#include "common/config/kivconfig.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/instructionsperlinewidget.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/noscrolltableview.h"
#include "exampleprofiles/exampleprofiles.h"
#include "testing/profilegenerator.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

const QString file = QStringLiteral("/src/a.c");

// The implicit memory id is kept apart from the others, as a profile may record the classes
// without it; the tests use both forms.
QStringList instructionIds(bool implicit)
{
    QStringList ids = LineInformationPanel::instructionMetricIds();
    if (implicit)
        ids << LineInformationPanel::METRIC_INSTR_IMPLICIT_MEM;
    return ids;
}

// Line 10 calls line 11, which calls line 12 (in b.c); every node on a line
// holds 5 of each line metric named, per sample.
ProfileGenerator::Options cpuRun(const QStringList &lineMetrics, bool defineInstructions = true)
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@/src/a.c:10;solve@/src/a.c:11;leaf@/src/b.c:12")};
    options.lineMetrics = lineMetrics;
    options.lineMetricValue = [](int, int) { return qint64(5); };
    // Captures the flag by value, because the options are returned and the function runs later.
    // With the flag off no metric is defined while the samples still name the line metrics, which
    // is the case instructionMetricsUnsupported() needs.
    options.catalogue = [defineInstructions](MetricDefinitions &definitions) {
        if (!defineInstructions)
            return;
        for (const QString &id : instructionIds(true)) {
            Metric metric(id);
            metric.setDisplayName(id);
            metric.setInstructionsWidgetColour(QStringLiteral("#102030"));
            definitions.addDefinition(metric);
        }
    };
    return options;
}

// GPU samples only: a kernel whose line 10 holds line 11 below it, with 4
// samples in sync and 2 waiting on memory on line 11 in every sample, as
// the sampler records them.
std::unique_ptr<ProfilerData> gpuProfile(int samples)
{
    ProfileGenerator::Options options;
    // No CPU samples are generated here; the loop below adds its own. The host stack lies in
    // host.c, so the lines asked for in a.c carry GPU data only.
    options.samples = 0;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@/src/host.c:3")};
    auto profile = ProfileGenerator::profile(options);
    StallReasonCounts stalls;
    stalls.inc(GpuProfilerStallReason::sync, 4);
    stalls.inc(GpuProfilerStallReason::mem_dep, 2);
    for (int s = 0; s < samples; ++s) {
        auto sample = ProfileGenerator::sample(s, options);
        GpuProfilePSVModelItem *program =
            sample->gpuPsv()->addProgramNode(Position(QStringLiteral("prog"), QString(), 0, 0, 0));
        GpuProfilePSVModelItem *kernel =
            program->addKernelHit(Position(QStringLiteral("kern"), QString(), 0, 0, 0));
        GpuProfilePSVModelItem *outer = kernel->addLineHit(
            Position(QStringLiteral("outer"), file, 10, 0, 0), StallReasonCounts());
        outer->addLineHit(Position(QStringLiteral("inner"), file, 11, 0, 0), stalls);
        // release() gives up the unique_ptr's hold, so the sample is passed on to the profile and
        // not destroyed at the end of this turn.
        profile->addSample(sample.release());
    }
    return profile;
}

// The merged tree's nodes on lines hold the line metrics named: 5 each on
// the main threads (the scope of the selection's first view mode), 7 on
// the active cores.
void addLineMetrics(ProfilerDataSelection &selection, const QStringList &ids)
{
    // Walks the tree with a list of nodes still to visit, so depth costs no recursion and the
    // order of visits does not matter. The cast relies on every node of this tree being a
    // LUMPSVModelItem.
    std::vector<PSVModelItem *> pending {selection.psvModel()};
    while (!pending.empty()) {
        auto *node = static_cast<LUMPSVModelItem *>(pending.back());
        pending.pop_back();
        if (node->position().line > 0) {
            // The two scopes get different numbers, so a count of 5 in a test shows that the main
            // threads' metrics were read, and 7 that the active cores' were.
            LineMetrics main;
            LineMetrics active;
            for (const QString &id : ids) {
                main.setMetric(id, SampleValue(qint64(5)));
                active.setMetric(id, SampleValue(qint64(7)));
            }
            node->mergeMainThreadLineMetrics(main);
            node->mergeActiveCoreLineMetrics(active);
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
}

QStringList labels(const InstructionsPerLineDataModel &model)
{
    QStringList result;
    for (const InstructionData &row : model.rows())
        result << row.label;
    return result;
}

// Gives the value of the first row with this label, or -1 when there is none, so a missing row is
// not taken for a count of 0.
double valueOf(const InstructionsPerLineDataModel &model, const QString &label)
{
    for (const InstructionData &row : model.rows()) {
        if (row.label == label)
            return row.value;
    }
    return -1;
}

} // namespace

class tst_LineInformationPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutProfile();
    void titles_data();
    void titles();
    void noLineChosen_data();
    void noLineChosen();
    void linesWithoutTimeSaySo_data();
    void linesWithoutTimeSaySo();
    void overviewSplitsTheTime();
    void rangeCountsEachSampleOnce_data();
    void rangeCountsEachSampleOnce();
    void instructionMix();
    void memoryFootnoteOnlyWithImplicitAccesses_data();
    void memoryFootnoteOnlyWithImplicitAccesses();
    void lineMetricsNotCollected();
    void instructionMetricsUnsupported();
    void lineMetricsCountNodeAndChildren();
    void metricsThatAreNoNumberCountNothing();
    void onlyGpuData();
    void stallWalkCountsTheOuterNodeOnce();
    void regionsNoteOnlyWithData();
    void linesPastTheEndAndReversed();
    void linesFarApartCostOnlyTheirData();
    void columnsLineUp();
    void setProfileConnectsOnce();
    void exampleClassesAddUp_data();
    void exampleClassesAddUp();

private:
    std::unique_ptr<ProfilerDataSelection> select(ProfilerData *profile);

    // Declared before mConfig, which is given paths inside it, so the directory is removed only
    // after the configuration is gone.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    LUMNomenclature mNomenclature;
};

void tst_LineInformationPanel::initTestCase()
{
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

// Returns null when the selection does not accept the profile, so callers check the result before
// use. The profile stays with the caller and has to outlive the selection.
std::unique_ptr<ProfilerDataSelection> tst_LineInformationPanel::select(ProfilerData *profile)
{
    auto selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, &mNomenclature);
    if (!selection->setProfilerData(profile))
        return nullptr;
    return selection;
}

void tst_LineInformationPanel::withoutProfile()
{
    LineInformationPanel panel;
    QSignalSpy titles(&panel, &LineInformationPanel::titleChanged);
    // The title depends on the lines alone and is announced even without a profile; the tables
    // stay empty.
    panel.setLines(file, 10, 12);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on lines 10-12"));
    QCOMPARE(titles.count(), 1);
    QCOMPARE(panel.overviewModel()->rowCount(), 0);
    QCOMPARE(panel.instructionsModel()->title(), QString());
    ProfilerDataSelection empty(nullptr, nullptr, &mNomenclature);
    panel.setProfile(&empty);
    panel.setLines(file, 7, 7);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on line 7"));
    QCOMPARE(panel.cudaStallsModel()->rowCount(), 0);
}

void tst_LineInformationPanel::titles_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("overview");
    // Line 10 holds line 11's time as its callee's: the range counts it once.
    QTest::newRow("range") << 10 << 12 << "Time spent on lines 10-12"
                           << "Breakdown of the 100.0% time spent on these lines:";
    QTest::newRow("single") << 11 << 11 << "Time spent on line 11"
                            << "Breakdown of the 100.0% time spent on this line:";
}

void tst_LineInformationPanel::titles()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, title);
    QFETCH(QString, overview);
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    // The spy comes after setProfile(), so the one signal counted is that of setLines().
    QSignalSpy shown(&panel, &LineInformationPanel::linesWithDataShown);
    panel.setLines(file, first, last);
    QCOMPARE(panel.title(), title);
    QCOMPARE(panel.overviewModel()->title(), overview);
    QCOMPARE(shown.count(), 1);
    QVERIFY(!panel.overviewWidget()->isHidden());
}

void tst_LineInformationPanel::noLineChosen_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("withProfile");
    // An editor with nothing selected says -1.
    QTest::newRow("editor without selection") << -1 << true;
    QTest::newRow("editor without selection, no profile") << -1 << false;
    QTest::newRow("line 0") << 0 << true;
}

void tst_LineInformationPanel::noLineChosen()
{
    QFETCH(int, line);
    QFETCH(bool, withProfile);
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    if (withProfile)
        panel.setProfile(selection.get());
    // No line is chosen for -1 or 0, as lines count from 1. The title then names no number, and
    // the note stands in place of the tables.
    panel.setLines(file, line, line);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on selected lines"));
    // The panel says that no lines are chosen, and shows no table.
    QVERIFY(!panel.noLinesNote()->isHidden());
    QCOMPARE(panel.noLinesNote()->text(),
             QStringLiteral("No lines are selected. Select lines in a source view to see the "
                            "time spent on them."));
    QVERIFY(panel.overviewWidget()->isHidden());
    panel.setLines(file, 11, 11);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on line 11"));
    QVERIFY(panel.noLinesNote()->isHidden());
    // Every source view closed: no lines again.
    panel.setLines(QString(), 0, 0);
    QVERIFY(!panel.noLinesNote()->isHidden());
}

void tst_LineInformationPanel::linesWithoutTimeSaySo_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("text");
    QTest::newRow("line") << 40 << 40 << "No time was measured on this line.";
    QTest::newRow("lines") << 40 << 44 << "No time was measured on these lines.";
}

void tst_LineInformationPanel::linesWithoutTimeSaySo()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, text);
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    // The panel is really shown here, since isVisible() is only true for a widget whose parents
    // are visible too.
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setLines(file, first, last);
    QCOMPARE(panel.overviewModel()->rowCount(), 0);
    QCOMPARE(panel.overviewModel()->errorText(), text);
    QVERIFY(panel.overviewWidget()->isVisible());
    QVERIFY(panel.noLinesNote()->isHidden());
    auto *help = panel.overviewWidget()->findChild<QLabel *>(QStringLiteral("mHelpText"));
    QVERIFY(help);
    // QTRY_VERIFY keeps the event loop running while it waits, so a label that appears only after
    // pending events still passes.
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->text(), text);
}

void tst_LineInformationPanel::overviewSplitsTheTime()
{
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    // Line 11 spends all its time in its callee, line 12 of another file.
    panel.setLines(file, 11, 11);
    const InstructionsPerLineDataModel &model = *panel.overviewModel();
    QCOMPARE(labels(model),
             (QStringList {QStringLiteral("Executing instructions"),
                           QStringLiteral("Calling functions")}));
    QCOMPARE(model.rows().at(0).value, 0.0);
    QVERIFY(model.rows().at(1).value > 0);
    // Both rows share one total, the time of the line, so a calling row that holds all of it has
    // value and total equal and shows 100.0%.
    QCOMPARE(model.rows().at(1).total, model.rows().at(1).value);
    QCOMPARE(model.rows().at(0).colour, QColor(QStringLiteral("#808080")));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("100.0%"));
    // No time executing: no mix.
    QVERIFY(panel.instructionsWidget()->isHidden() || model.rows().at(0).value == 0);
    QCOMPARE(panel.instructionsModel()->rowCount(), 0);

    // Outside the percentage display the title gives an amount of time, and the words "time spent"
    // drop out of it.
    panel.setTimeDisplayMode(TimeDisplayMode::Enum(6));
    QVERIFY2(panel.overviewModel()->title().startsWith(QLatin1String("Breakdown of the ")),
             qPrintable(panel.overviewModel()->title()));
    QVERIFY(!panel.overviewModel()->title().contains(QLatin1String("time spent")));
}

// The share is the part of the whole run that passes through the lines; executing and calling
// split that part, so they add up to 100 % in every row. With half the run elsewhere the share is
// 50.0% and executing still 100.0%.
void tst_LineInformationPanel::rangeCountsEachSampleOnce_data()
{
    QTest::addColumn<QStringList>("stacks");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("executing");
    QTest::addColumn<QString>("calling");

    const QString callSite = QStringLiteral("main@/src/a.c:10;solve@/src/a.c:11");
    QTest::newRow("call site and its callee")
        << QStringList {callSite} << 10 << 11 << "100.0%" << "100.0%" << "0.0%";
    QTest::newRow("both calling out")
        << QStringList {callSite + QStringLiteral(";leaf@/src/b.c:12")} << 10 << 11 << "100.0%"
        << "0.0%" << "100.0%";
    QTest::newRow("half executing, half calling out")
        << QStringList {callSite, QStringLiteral("main@/src/a.c:10;leaf@/src/b.c:12")} << 10
        << 11 << "100.0%" << "50.0%" << "50.0%";
    QTest::newRow("half the run elsewhere")
        << QStringList {callSite, QStringLiteral("main@/src/b.c:1;other@/src/b.c:2")} << 10 << 11
        << "50.0%" << "100.0%" << "0.0%";
    QTest::newRow("recursion through the range")
        << QStringList {callSite + QLatin1Char(';') + callSite} << 10 << 11 << "100.0%"
        << "100.0%" << "0.0%";
    QTest::newRow("callee reached through another file")
        << QStringList {QStringLiteral("main@/src/a.c:10;mid@/src/b.c:5;solve@/src/a.c:11")}
        << 10 << 11 << "100.0%" << "100.0%" << "0.0%";
    QTest::newRow("call whose callees are its own time")
        << QStringList {QStringLiteral(
               "main@/src/a.c:10;pthread_mutex_lock@/src/a.c:11;poll@/src/a.c:12")}
        << 10 << 12 << "100.0%" << "100.0%" << "0.0%";
    // A single line shows its glyph: the recursive call's time is the
    // line's calling time.
    QTest::newRow("single call site") << QStringList {callSite} << 10 << 10 << "100.0%"
                                      << "0.0%" << "100.0%";
    QTest::newRow("single recursive line")
        << QStringList {callSite + QLatin1Char(';') + callSite} << 11 << 11 << "100.0%"
        << "0.0%" << "100.0%";
}

// A sample whose stack passes through several of the lines counts once, and
// once only as executing: the run's share never exceeds the whole.
void tst_LineInformationPanel::rangeCountsEachSampleOnce()
{
    QFETCH(QStringList, stacks);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, share);
    QFETCH(QString, executing);
    QFETCH(QString, calling);
    auto options = cpuRun({});
    options.stacks = stacks;
    auto profile = ProfileGenerator::profile(options);
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(file, first, last);
    const InstructionsPerLineDataModel &model = *panel.overviewModel();
    const QString title = first == last
        ? QStringLiteral("Breakdown of the %1 time spent on this line:")
        : QStringLiteral("Breakdown of the %1 time spent on these lines:");
    QCOMPARE(model.title(), title.arg(share));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 1).data().toString(), executing);
    QCOMPARE(model.index(1, 1).data().toString(), calling);
}

void tst_LineInformationPanel::instructionMix()
{
    auto profile = ProfileGenerator::profile(cpuRun(instructionIds(false)));
    // Makes sure the metrics named in the options reached the profile; without them the panel
    // would show the reason for their absence and no mix.
    QVERIFY(profile->hasLineMetrics());
    auto selection = select(profile.get());
    QVERIFY(selection);
    // Fills the merged tree before setLines() reads it, so that the rows compared below contain
    // these counts.
    addLineMetrics(*selection, instructionIds(false));
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    // Line 12 of b.c executes; in a.c only line 12 of b.c is called.
    panel.setLines(QStringLiteral("/src/b.c"), 12, 12);
    const InstructionsPerLineDataModel &mix = *panel.instructionsModel();
    QCOMPARE(mix.title(), QStringLiteral("Time in instructions executed:"));
    QCOMPARE(labels(mix),
             (QStringList {"Scalar floating-point", "Vector floating-point", "Scalar integer",
                           "Vector integer", "Memory access", "Branch", "Other instructions"}));
    QCOMPARE(mix.rows().at(0).colour, QColor(QStringLiteral("#102030")));
    // For a person to look at, never compared.
    const QString grabs = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!grabs.isEmpty()) {
        panel.resize(300, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.grab().save(grabs + QStringLiteral("/lineinformationpanel.png"));
    }
    QCOMPARE(mix.rows().at(0).value, 5.0);
    QVERIFY(mix.rows().at(0).total > 0);
    QVERIFY(mix.rows().at(4).footnote.isEmpty());
    QVERIFY(!panel.instructionsWidget()->isHidden());
}

void tst_LineInformationPanel::memoryFootnoteOnlyWithImplicitAccesses_data()
{
    QTest::addColumn<bool>("implicit");
    QTest::newRow("with") << true;
    QTest::newRow("without") << false;
}

void tst_LineInformationPanel::memoryFootnoteOnlyWithImplicitAccesses()
{
    QFETCH(bool, implicit);
    auto profile = ProfileGenerator::profile(cpuRun(instructionIds(implicit)));
    auto selection = select(profile.get());
    QVERIFY(selection);
    addLineMetrics(*selection, instructionIds(implicit));
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(QStringLiteral("/src/b.c"), 12, 12);
    const InstructionsPerLineDataModel &mix = *panel.instructionsModel();
    QCOMPARE(mix.rowCount(), 7);
    // Row 4 is Memory access in the fixed order of the seven classes, and the only one that may
    // carry a footnote.
    const QString footnote = mix.rows().at(4).footnote;
    QCOMPARE(footnote.isEmpty(), !implicit);
    for (int row = 0; row < mix.rowCount(); ++row) {
        if (row != 4)
            QVERIFY(mix.rows().at(row).footnote.isEmpty());
    }
    if (implicit) {
        // Both are 5: no explicit accesses, 5 implicit.
        const double executing = mix.rows().at(4).total;
        // The shares are of the time executing: with 5 implicit accesses and, say, 20 executing
        // the second is 5 * 100 / 20 = 25.0%. Both texts go in with one arg() call, which fills %1
        // and %2 together, so the percent sign in the first text cannot be taken for part of a
        // place marker.
        const QString expected =
            QStringLiteral("%1 memory access instructions, %2 implicit memory accesses in other "
                           "instructions, also counted in their categories")
                .arg(QStringLiteral("%1%").arg(0.0, 0, 'f', 1),
                     QStringLiteral("%1%").arg(5 * 100 / executing, 0, 'f', 1));
        QCOMPARE(footnote, expected);
        QCOMPARE(mix.footnoteIndicator(4), QStringLiteral("*"));
    }
}

void tst_LineInformationPanel::lineMetricsNotCollected()
{
    auto profile = ProfileGenerator::profile(cpuRun({}));
    QVERIFY(!profile->hasLineMetrics());
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(QStringLiteral("/src/b.c"), 12, 12);
    QCOMPARE(panel.instructionsModel()->rowCount(), 0);
    QCOMPARE(panel.instructionsModel()->title(), QString());
    QCOMPARE(panel.instructionsModel()->errorText(),
             QStringLiteral("Line metrics were not collected for this profile."));
    QCOMPARE(panel.instructionsWidget()->helpLabel()->text(),
             QStringLiteral("Line metrics were not collected for this profile."));
}

void tst_LineInformationPanel::instructionMetricsUnsupported()
{
    // The profile names line metrics but its catalogue defines none of them. This has to be told
    // apart from a profile without line metrics, which gives LineMetricsNotCollected.
    auto profile = ProfileGenerator::profile(cpuRun(instructionIds(false), false));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(QStringLiteral("/src/b.c"), 12, 12);
    QCOMPARE(panel.instructionsModel()->error(),
             InstructionsPerLineDataModel::InstructionMetricsUnsupported);
}

void tst_LineInformationPanel::lineMetricsCountNodeAndChildren()
{
    // main on line 10 holds solve on line 11 below it: both count.
    auto options = cpuRun(instructionIds(false));
    options.stacks = QStringList {QStringLiteral("main@/src/a.c:10;solve@/src/a.c:11")};
    auto profile = ProfileGenerator::profile(options);
    auto selection = select(profile.get());
    QVERIFY(selection);
    addLineMetrics(*selection, instructionIds(false));
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(file, 10, 11);
    QCOMPARE(valueOf(*panel.instructionsModel(), QStringLiteral("Branch")), 10.0);
    panel.setLines(file, 11, 11);
    QCOMPARE(valueOf(*panel.instructionsModel(), QStringLiteral("Branch")), 5.0);
}

void tst_LineInformationPanel::metricsThatAreNoNumberCountNothing()
{
    auto profile = ProfileGenerator::profile(cpuRun(instructionIds(false)));
    auto selection = select(profile.get());
    QVERIFY(selection);
    QStringList others = instructionIds(false);
    // Branch is left out here, so that addLineMetrics() does not give it a 5 before the NaN is
    // merged in below.
    others.removeAll(QStringLiteral("instr_branch"));
    addLineMetrics(*selection, others);
    std::vector<PSVModelItem *> pending {selection->psvModel()};
    while (!pending.empty()) {
        auto *node = static_cast<LUMPSVModelItem *>(pending.back());
        pending.pop_back();
        LineMetrics nan;
        nan.setMetric(QStringLiteral("instr_branch"), SampleValue(qQNaN()));
        node->mergeMainThreadLineMetrics(nan);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(QStringLiteral("/src/b.c"), 12, 12);
    QCOMPARE(panel.instructionsModel()->rowCount(), 7);
    // NaN turns any sum it enters into NaN, so such a metric has to be skipped: Branch shows 0 and
    // Other instructions keeps its 5.
    QCOMPARE(valueOf(*panel.instructionsModel(), QStringLiteral("Branch")), 0.0);
    QCOMPARE(valueOf(*panel.instructionsModel(), QStringLiteral("Other instructions")), 5.0);
}

void tst_LineInformationPanel::onlyGpuData()
{
    auto profile = gpuProfile(4);
    auto selection = select(profile.get());
    QVERIFY(selection);
    QVERIFY(selection->gpuPsvModel() && selection->gpuPsvModel()->childCount() > 0);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    QSignalSpy shown(&panel, &LineInformationPanel::linesWithDataShown);
    panel.setLines(file, 10, 12);
    QCOMPARE(panel.title(), QStringLiteral("Warp stall reasons on lines 10-12"));
    QVERIFY(panel.overviewWidget()->isHidden());
    QVERIFY(panel.instructionsWidget()->isHidden());
    QVERIFY(panel.cudaStallsModel()->rowCount() > 0);
    QVERIFY2(panel.cudaStallsModel()->title().startsWith(
                 QLatin1String("Warp stalls on these lines (")),
             qPrintable(panel.cudaStallsModel()->title()));
    QVERIFY(panel.cudaStallsModel()->title().endsWith(QLatin1String(" of the time):")));
    QCOMPARE(shown.count(), 1);
    panel.setLines(file, 10, 10);
    QCOMPARE(panel.title(), QStringLiteral("Warp stall reasons on line 10"));
    QVERIFY(panel.cudaStallsModel()->title().startsWith(QLatin1String("Warp stalls on this line (")));
    panel.setLines(file, 30, 30);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on line 30"));
    QCOMPARE(panel.cudaStallsModel()->rowCount(), 0);
}

void tst_LineInformationPanel::stallWalkCountsTheOuterNodeOnce()
{
    auto profile = gpuProfile(3);
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    const auto total = [&panel] {
        double sum = 0;
        for (const InstructionData &row : panel.cudaStallsModel()->rows())
            sum += row.value;
        return sum;
    };
    // The outer node's counts include the inner one's: counted once, 6 a
    // sample.
    panel.setLines(file, 10, 11);
    // 3 samples of 6 stalls are 18. Adding the outer and the inner node separately would give 36.
    QCOMPARE(total(), 18.0);
    panel.setLines(file, 11, 11);
    QCOMPARE(total(), 18.0);
    const InstructionsPerLineDataModel &stalls = *panel.cudaStallsModel();
    for (const InstructionData &row : stalls.rows()) {
        // Every reason is measured against all stalls of the line, so the shares of the rows add
        // up to one.
        QCOMPARE(row.total, 18.0);
        QVERIFY(row.footnote.isEmpty());
    }
}

void tst_LineInformationPanel::regionsNoteOnlyWithData()
{
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setRegionsNotIncludedMessageVisible(true);
    panel.setLines(file, 10, 10);
    QVERIFY(!panel.regionsNote()->isHidden());
    panel.setLines(file, 40, 40);
    QVERIFY(panel.regionsNote()->isHidden());
    panel.setLines(file, 10, 10);
    panel.setRegionsNotIncludedMessageVisible(false);
    QVERIFY(panel.regionsNote()->isHidden());
}

void tst_LineInformationPanel::linesPastTheEndAndReversed()
{
    auto profile = ProfileGenerator::profile(cpuRun(instructionIds(false)));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(file, 10, 11);
    const QString forwards = panel.overviewModel()->title();
    // A range given backwards keeps its order in the title but selects the same lines, so the
    // breakdown is that of 10 to 11.
    panel.setLines(file, 11, 10);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on lines 11-10"));
    QCOMPARE(panel.overviewModel()->title(), forwards);
    // The largest int is a valid end of a range. Counting on to one past it would overflow, so
    // this call guards against such a loop.
    panel.setLines(file, 1, std::numeric_limits<int>::max());
    QCOMPARE(panel.overviewModel()->rowCount(), 2);
    panel.setLines(file, -5, -1);
    QCOMPARE(panel.overviewModel()->rowCount(), 0);
    // Without a file there is no reason to give, hence NoError with no rows; a file whose lines
    // hold no time gives NoTimeOnLines.
    panel.setLines(QString(), 0, 0);
    QCOMPARE(panel.overviewModel()->rowCount(), 0);
    QCOMPARE(panel.overviewModel()->error(), InstructionsPerLineDataModel::NoError);
    panel.setLines(file, 50, 51);
    QCOMPARE(panel.overviewModel()->error(), InstructionsPerLineDataModel::NoTimeOnLines);
}

void tst_LineInformationPanel::linesFarApartCostOnlyTheirData()
{
    auto options = cpuRun({});
    // 2000000000 still fits an int, whose largest value is 2147483647. The two lines with data are
    // so far apart that work for each line number between them would make this test very slow.
    options.stacks = QStringList {QStringLiteral("main@/src/a.c:10;deep@/src/a.c:2000000000")};
    auto profile = ProfileGenerator::profile(options);
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(file, 1, std::numeric_limits<int>::max());
    QCOMPARE(panel.overviewModel()->rowCount(), 2);
    // The call on line 10 ends on the far line: all of it is executing.
    const InstructionsPerLineDataModel &overview = *panel.overviewModel();
    QVERIFY(overview.rows().at(0).value > 0);
    QCOMPARE(overview.rows().at(1).value, 0.0);
    // Starts one after the first line with data and ends one before the second, so both ends of
    // the range are checked to be exact.
    panel.setLines(file, 11, 1999999999);
    QCOMPARE(panel.overviewModel()->rowCount(), 0);
}

void tst_LineInformationPanel::columnsLineUp()
{
    auto profile = gpuProfile(2);
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    panel.setLines(file, 10, 10);
    // The lines hold GPU data only, so the stall table has the widest labels. value(0) gives 0 for
    // a widget that reports no columns, where at(0) would fail.
    const int stallLabels = panel.cudaStallsWidget()->sizeHintForColumns().value(0);
    QVERIFY(stallLabels > 0);
    // The widest label of the three tables, and 5 more.
    QVERIFY(panel.overviewWidget()->sizeHintForColumns().value(0) <= stallLabels);
    // Called directly, so the widths are checked at once and without showing the panel. All three
    // label columns have to get the same width.
    panel.syncColumnWidths();
    const int width = panel.overviewWidget()->table()->columnWidth(0);
    QVERIFY(width >= stallLabels + 5);
    QCOMPARE(panel.cudaStallsWidget()->table()->columnWidth(0), width);
    QCOMPARE(panel.instructionsWidget()->table()->columnWidth(0), width);
}

void tst_LineInformationPanel::setProfileConnectsOnce()
{
    auto profile = ProfileGenerator::profile(cpuRun({}));
    auto selection = select(profile.get());
    QVERIFY(selection);
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    // The second call with the same selection must not add a second connection: profilerDataSet
    // would then update the panel twice and the spy would count 2.
    panel.setProfile(selection.get());
    panel.setLines(file, 10, 10);
    QSignalSpy titles(&panel, &LineInformationPanel::titleChanged);
    emit selection->profilerDataSet();
    QCOMPARE(titles.count(), 1);
    panel.setProfile(nullptr);
    QCOMPARE(panel.title(), QStringLiteral("Time spent on line 10"));
}

void tst_LineInformationPanel::exampleClassesAddUp_data()
{
    QTest::addColumn<QString>("profile");
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        QTest::newRow(qPrintable(example.profile)) << example.profile;
}

// The classes of every line that executes, in the example profiles of the
// pictures, break its time down whole: they add up to the time executing.
void tst_LineInformationPanel::exampleClassesAddUp()
{
    QFETCH(QString, profile);
    // The test runs once for each example, but static variables are set up on the first run only,
    // so the examples are written once. The directory comes first, as writing needs its path.
    static QTemporaryDir examples;
    static const bool written = ExampleProfiles::write(examples.path());
    QVERIFY(written);
    QFile file(examples.filePath(profile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    ProfilerData data;
    QXmlStreamReader reader(&file);
    QString error;
    QVERIFY2(data.readXml(reader, &error, nullptr), qPrintable(error));
    auto selection = select(&data);
    QVERIFY(selection);

    // A set, because the same line can stand on many nodes and needs to be asked for once.
    QSet<QPair<QString, int>> lines;
    std::vector<const PSVModelItem *> pending {selection->psvModel()};
    while (!pending.empty()) {
        const PSVModelItem *node = pending.back();
        pending.pop_back();
        if (node->position().line > 0)
            lines.insert({node->position().file, node->position().line});
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
    LineInformationPanel panel;
    panel.setProfile(selection.get());
    int broken = 0;
    for (const auto &[source, line] : lines) {
        panel.setLines(source, line, line);
        const QList<InstructionData> &classes = panel.instructionsModel()->rows();
        if (classes.isEmpty())
            continue;
        // Counts the lines that had a breakdown, so the check at the end can tell whether the loop
        // tested anything.
        ++broken;
        const double executing = panel.overviewModel()->rows().at(0).value;
        double sum = 0;
        QStringList shares;
        for (const InstructionData &row : classes) {
            sum += row.value;
            QCOMPARE(row.total, executing);
            shares << QStringLiteral("%1 %2").arg(row.label).arg(row.value);
        }
        // Compares with a small relative tolerance, as adding several doubles may round. The
        // message lists each class with its value, to show which one is off.
        QVERIFY2(qFuzzyCompare(sum, executing),
                 qPrintable(QStringLiteral("%1:%2 executes %3, its classes add up to %4: %5")
                                    .arg(source)
                                    .arg(line)
                                    .arg(executing)
                                    .arg(sum)
                                    .arg(shares.join(QStringLiteral(", ")))));
    }
    // The examples that record an instruction mix show it on a line.
    const bool mixed = data.hasLineMetrics()
        && data.getMetricDefinitions().getMetricById(LineInformationPanel::METRIC_INSTR_OTHER);
    // Holds in both directions: an example with the metrics has to show a mix on at least one
    // line, and one without them on none.
    QCOMPARE(broken > 0, mixed);
}

// QTEST_MAIN creates the application and runs the private slots in turn. The include below it
// brings in the code moc generates for the test class, needed because a class with Q_OBJECT stands
// in a source file.
QTEST_MAIN(tst_LineInformationPanel)
#include "tst_lineinformationpanel.moc"
