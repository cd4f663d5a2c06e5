// The example profiles agree with their programs and with themselves: each
// opens in the real window beside its source rather than beside the page
// of missing debugging information, every frame of its call tree names a
// statement of its source inside the function the frame names, every line
// it times shows that time in the source view and the line panel, its
// process count holds every rank its advisor data shows and is one for a
// program that calls no MPI, it names the source it was run from, its MPI
// call times add up to what the calls took and, on each process, to the
// time its main thread was sampled in MPI, within sampling error, its
// calls move the messages of its source between the
// partners of its source, the Functions view's own times add up to the
// whole, and the comparison's runs hold samples enough for an alignment
// point to be a line of the timeline.
#include "profilerwindow.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainer.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/metrics/metricids.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "report/render/yardstick.h"
#include "exampleprofiles/commandlines.h"
#include "exampleprofiles/examplecomparison.h"
#include "exampleprofiles/exampleprograms.h"
#include "exampleprofiles/exampleremarks.h"
#include "exampleprofiles/exampleslow.h"
#include "exampleprofiles/machinecode.h"
#include "testing/examplerecordings.h"
#include "testing/shownsources.h"

#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// The lines of a function's definition in a source, from 1; none (0, 0)
// when the source does not define it.
struct Lines
{
    int first = 0;
    int last = 0;
};

Lines definitionOf(const QStringList &text, const QString &file, const QString &function)
{
    // An outlined OpenMP region stands in its function.
    const QString name = function.section(QLatin1Char('.'), 0, 0);
    const QString suffix = QFileInfo(file).suffix().toLower();
    Lines lines;
    if (suffix == QLatin1String("f90")) {
        const QRegularExpression start(QStringLiteral("^\\s*(program|subroutine|function)\\s+%1\\b")
                                               .arg(QRegularExpression::escape(name)),
                                       QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression end(QStringLiteral("^\\s*end\\s+(program|subroutine|function)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
        for (int i = 0; i < text.size(); ++i) {
            if (!lines.first && start.match(text.at(i)).hasMatch())
                lines.first = i + 1;
            else if (lines.first && end.match(text.at(i)).hasMatch())
                return {lines.first, i + 1};
        }
        return {};
    }
    if (suffix == QLatin1String("py")) {
        const QRegularExpression start(
                QStringLiteral("^def %1\\(").arg(QRegularExpression::escape(name)));
        for (int i = 0; i < text.size(); ++i) {
            if (!lines.first) {
                if (start.match(text.at(i)).hasMatch())
                    lines.first = i + 1;
            } else if (!text.at(i).isEmpty() && !text.at(i).at(0).isSpace()) {
                return {lines.first, i};
            }
        }
        return lines.first ? Lines {lines.first, int(text.size())} : Lines {};
    }
    // C and its kin: a definition starts at the margin and ends at the
    // first brace there, or on its own line when it is one.
    const QRegularExpression start(
            QStringLiteral("^[A-Za-z_].*\\b%1\\(").arg(QRegularExpression::escape(name)));
    // A declaration that ends in a semicolon before its body opens is not
    // the definition.
    bool body = false;
    for (int i = 0; i < text.size(); ++i) {
        const QString line = text.at(i).trimmed();
        if (!lines.first) {
            if (!start.match(text.at(i)).hasMatch())
                continue;
            lines.first = i + 1;
        }
        if (!body && line.endsWith(QLatin1Char(';'))) {
            lines.first = 0;
            continue;
        }
        body = body || line.contains(QLatin1Char('{'));
        if (body && (text.at(i).startsWith(QLatin1Char('}'))
                     || (i + 1 == lines.first && line.endsWith(QLatin1Char('}')))))
            return {lines.first, i + 1};
    }
    return {};
}

// Whether the line holds code rather than a comment or nothing.
bool isCode(const QString &line, const QString &file)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return false;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("f90"))
        return !text.startsWith(QLatin1Char('!'));
    if (suffix == QLatin1String("py"))
        return !text.startsWith(QLatin1Char('#'));
    // An OpenMP construct's line is where the compiler opens its region.
    if (text.startsWith(QLatin1String("#pragma omp")))
        return true;
    return !text.startsWith(QLatin1String("//")) && !text.startsWith(QLatin1String("/*"))
        && !text.startsWith(QLatin1Char('*')) && !text.startsWith(QLatin1Char('#'));
}

// The examples' sources by their profiles: those the writer names, and the
// second run of the comparison.
QHash<QString, QString> sourcesOfProfiles()
{
    QHash<QString, QString> sources;
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        sources.insert(example.profile, example.source);
    return sources;
}

// What one call of each MPI function moves in an example, as its source
// passes counts and types (a call to MPI_PROC_NULL moves nothing), and
// the ranks that trade with one another.
struct SourceCalls
{
    QHash<QString, quint64> bytes;
    std::function<bool(int, int)> partners;
    // What each point-to-point call carries from a rank to its partner, as
    // the communication matrix counts it (0 where the source has none).
    quint64 message = 0;
};

// The fire program's tiles lie on a 4 x 4 grid, a rank's partners the
// tiles beside it in its row and above and below it.
bool fireNeighbours(int a, int b)
{
    return qAbs(a - b) == 4 || (qAbs(a - b) == 1 && a / 4 == b / 4);
}

QHash<QString, SourceCalls> sourceCalls()
{
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    // TILE floats an edge; the tile's heat with its halo, (TILE + 2)
    // squared floats.
    const SourceCalls fire {{{QStringLiteral("MPI_Sendrecv"), 512 * 4},
                             {QStringLiteral("MPI_Allreduce"), 8},
                             {QStringLiteral("MPI_Bcast"), 4},
                             {QStringLiteral("MPI_Barrier"), 0},
                             {QStringLiteral("MPI_File_open"), 0},
                             {QStringLiteral("MPI_File_set_view"), 0},
                             {QStringLiteral("MPI_File_write_all"), 514 * 514 * 4},
                             {QStringLiteral("MPI_File_close"), 0},
                             {QStringLiteral("MPI_Init"), 0},
                             {QStringLiteral("MPI_Comm_rank"), 0},
                             {QStringLiteral("MPI_Comm_size"), 0},
                             {QStringLiteral("MPI_Reduce"), 3 * 8},
                             {QStringLiteral("MPI_Finalize"), 0}},
                            fireNeighbours,
                            512 * 4};
    // The slow example passes its 1024 partial sums round the ring and adds
    // up one number, both runs of it.
    const SourceCalls slow {{{QStringLiteral("MPI_Init"), 0},
                             {QStringLiteral("MPI_Comm_rank"), 0},
                             {QStringLiteral("MPI_Comm_size"), 0},
                             {QStringLiteral("MPI_Send"), 1024 * 8},
                             {QStringLiteral("MPI_Recv"), 1024 * 8},
                             {QStringLiteral("MPI_Allreduce"), 8},
                             {QStringLiteral("MPI_Finalize"), 0}},
                            [](int a, int b) { return (a + 1) % 3 == b || (b + 1) % 3 == a; }};
    // Every step the wave sends one end point to each neighbour and waits
    // for theirs; every report it trades the last two steps' end points
    // and reduces the energy, one double, onto rank 0. The advisor's worked
    // examples are runs of it too.
    const SourceCalls wave {{{QStringLiteral("MPI_Init_thread"), 0},
                             {QStringLiteral("MPI_Comm_rank"), 0},
                             {QStringLiteral("MPI_Comm_size"), 0},
                             {QStringLiteral("MPI_Isend"), 8},
                             {QStringLiteral("MPI_Recv"), 8},
                             {QStringLiteral("MPI_Waitall"), 0},
                             {QStringLiteral("MPI_Sendrecv"), 8},
                             {QStringLiteral("MPI_Reduce"), 8},
                             {QStringLiteral("MPI_Finalize"), 0}},
                            [](int a, int b) { return qAbs(a - b) == 1; }};
    return {
        {shots + QStringLiteral("threadaffinityexample1.lum"), wave},
        {shots + QStringLiteral("threadaffinityexample2.lum"), wave},
        {shots + QStringLiteral("threadaffinityexample3.lum"), wave},
        {QStringLiteral("examples/slow.lum"), slow},
        {ExampleComparison::currentProfile, slow},
        {shots + QStringLiteral("wave_openmp.lum"), wave},
        // Every rank but the root sends its greeting of 26 bytes to the root.
        {shots + QStringLiteral("hello.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Comm_rank"), 0},
           {QStringLiteral("MPI_Comm_size"), 0},
           {QStringLiteral("MPI_Send"), 26},
           {QStringLiteral("MPI_Recv"), 26},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int a, int b) { return a != 0 && b == 0; }}},
        // Each rank sends the token's 1024 doubles on to the next only.
        {shots + QStringLiteral("mpicommmatrix_ring64.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Comm_rank"), 0},
           {QStringLiteral("MPI_Comm_size"), 0},
           {QStringLiteral("MPI_Send"), 1024 * 8},
           {QStringLiteral("MPI_Recv"), 1024 * 8},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int a, int b) { return (a + 1) % 64 == b; },
          1024 * 8}},
        // Each rank sends a block of 4096 doubles to every other rank, and
        // receives one from each, every round.
        {shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Comm_rank"), 0},
           {QStringLiteral("MPI_Comm_size"), 0},
           {QStringLiteral("MPI_Irecv"), 4096 * 8},
           {QStringLiteral("MPI_Isend"), 4096 * 8},
           {QStringLiteral("MPI_Waitall"), 0},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int, int) { return true; },
          4096 * 8}},
        {shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"), fire},
        {shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"), fire},
        {shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"), fire},
        // The builds of the slow example for the Caliper and SPE pictures
        // pass their partial sums round the ring of their ranks too; the
        // SPE build adds up its checksum.
        {QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Comm_rank"), 0},
           {QStringLiteral("MPI_Comm_size"), 0},
           {QStringLiteral("MPI_Send"), 1024 * 8},
           {QStringLiteral("MPI_Recv"), 1024 * 8},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int a, int b) { return (a + 1) % 3 == b || (b + 1) % 3 == a; }}},
        {QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Comm_rank"), 0},
           {QStringLiteral("MPI_Comm_size"), 0},
           {QStringLiteral("MPI_Send"), 1024 * 8},
           {QStringLiteral("MPI_Recv"), 1024 * 8},
           {QStringLiteral("MPI_Allreduce"), 8},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int a, int b) { return a != b; }}},
    };
}

// The nodes of a tree, each once.
template <typename Visit>
void walk(const PSVModelItem *root, Visit visit)
{
    std::vector<const PSVModelItem *> pending {root};
    while (!pending.empty()) {
        const PSVModelItem *node = pending.back();
        pending.pop_back();
        visit(node);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
}

// The main threads of each sample that stand in MPI (file calls, which
// the window counts as I/O, apart), and the sample's length in seconds.
struct SampledMpi
{
    QVector<double> inMpi;
    QVector<double> seconds;
};

} // namespace

class tst_ExampleContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensBesideItsSource_data();
    void opensBesideItsSource();
    void framesNameStatementsOfTheirFunctions_data();
    void framesNameStatementsOfTheirFunctions();
    void mpiCallsStandOnTheLinesThatCallThem_data();
    void mpiCallsStandOnTheLinesThatCallThem();
    void timedLinesShowTheirTime_data();
    void timedLinesShowTheirTime();
    void processesHoldTheAdvisorsRanks_data();
    void processesHoldTheAdvisorsRanks();
    void serialProgramsRunOneProcess_data();
    void serialProgramsRunOneProcess();
    void profilesNameTheirSources_data();
    void profilesNameTheirSources();
    void callTimesAddUpToWhatTheCallsTook();
    void callsMoveTheSourcesMessages_data();
    void callsMoveTheSourcesMessages();
    void nodesHoldTheirProcesses_data();
    void nodesHoldTheirProcesses();
    void functionsSelfTimesAddUpToTheWhole_data();
    void functionsSelfTimesAddUpToTheWhole();
    void openMpRegionsAreNamed_data();
    void openMpRegionsAreNamed();
    void alignmentPointsAreLines();
    void openMpRunsAreTheirRunWithLines_data();
    void openMpRunsAreTheirRunWithLines();
    void hostWaitsForTheGpuInItsCalls_data();
    void hostWaitsForTheGpuInItsCalls();
    void transfersAreTheSourcesCopies_data();
    void transfersAreTheSourcesCopies();
    void matricesCarryTheSourcesMessages_data();
    void matricesCarryTheSourcesMessages();
    void commExamplesRunTheirRunWithLines_data();
    void commExamplesRunTheirRunWithLines();
    void commExamplesSampleTheTimeOfTheirCalls_data();
    void commExamplesSampleTheTimeOfTheirCalls();
    void fireWritesItsHeatOnlyWithOutput_data();
    void fireWritesItsHeatOnlyWithOutput();

    void slowMpiTimeIsTheTimeOfItsCalls();
    void slowReportSupportsItsCpuFigures();
    void reportCountsComputeThreadsPerCore_data();
    void reportCountsComputeThreadsPerCore();
    void slowLinesShowTheirInstructionMix_data();
    void slowLinesShowTheirInstructionMix();
    void slowMemoryPeaksWhileTheArrayIsFilled();
    void ncclDurationsHaveUnits();
    void ncclStacksFollowTheProgramsCalls();
    void remarksAreWhatTheBuildPrints_data();
    void remarksAreWhatTheBuildPrints();
    void recordedOutputIsWhatTheProgramPrints_data();
    void recordedOutputIsWhatTheProgramPrints();
    void helloLeavesMpiInitOnceOnEachRank();
    void vectorizationLoopsTakeTheirRunsShares_data();
    void vectorizationLoopsTakeTheirRunsShares();
    void callTimesFitEachProcessesSamples_data();
    void callTimesFitEachProcessesSamples();
    void mpiTimeIsOnlyInsideMpiAndWithinTheRun_data();
    void mpiTimeIsOnlyInsideMpiAndWithinTheRun();
    void profilesRunTheirRunWithLines_data();
    void profilesRunTheirRunWithLines();
    void waveWaitsInItsReceives();
    void ioMovesItsBlocks_data();
    void ioMovesItsBlocks();
    void mmultRanksKeepToTheirOwnLines_data();
    void mmultRanksKeepToTheirOwnLines();
    void mmultLinesAreWhatPerfFound_data();
    void mmultLinesAreWhatPerfFound();
    void customMetricsRunLastsItsRounds();
    void setUpAndOutputRunOnceAtTheEnds_data();
    void setUpAndOutputRunOnceAtTheEnds();
    void registerLinesCauseNoCacheRefills_data();
    void registerLinesCauseNoCacheRefills();
    void caliperMetricsHaveUnits();
    void caliperFloatingPointIsItsLinesInstructions();
    void caliperMemoryHoldsTheArrayFromItsFilling();
    void slowBuildsSpendTheirCallsInMpi_data();
    void slowBuildsSpendTheirCallsInMpi();
private:
    // A frame of the call tree the window shows: where it stands, and the
    // kind of node it is.
    struct ShownFrame
    {
        Position position;
        int kind = BaseLUMPSVModelItem::None;
    };
    // A profile as the rules read it: parsed once for the whole test case,
    // its whole run selected once and each sample merged once. The rules
    // only read these, so that each sees what a profile read afresh holds.
    struct ReadProfile
    {
        std::unique_ptr<ProfilerData> data;
        // Goes before the data it selects.
        std::unique_ptr<ProfilerDataSelection> selection;
        // By sample, each made on the first request (null until then).
        std::vector<std::unique_ptr<const MultiSamplePSVModelRootItem>> mainThreadTrees;
    };

    bool load(const QString &profile, const QString &baseline = QString());
    // The Yardstick of the profile below the tree, loaded in the window,
    // once the window has made it; null when it did not.
    yardstick *loadedReport(const QString &profile);
    // The profile below the tree as its file holds it; null when it could
    // not be read.
    const ProfilerData *read(const QString &relative);
    // The profile's whole run selected as the window selects it, its trees
    // built; null when it could not be read or selected.
    ProfilerDataSelection *select(const QString &relative);
    // The main threads of one sample of the profile merged as the summary
    // report merges them; null when it could not be read or merged.
    const MultiSamplePSVModelRootItem *mainThreadTree(const QString &relative, int sample);
    // What the profile's samples find of MPI, off those trees; none when
    // one could not be merged.
    std::optional<SampledMpi> sampledMpiOf(const QString &profile);
    // The compiler remarks the profile at that path records (remarksOf),
    // read once.
    QHash<QString, QSet<QString>> remarksOfProfile(const QString &path);
    void everyWrittenProfile();

    std::unique_ptr<ProfilerWindow> mWindow;
    LUMNomenclature mNomenclature;
    // By path below the tree, filled as the rules ask.
    std::map<QString, ReadProfile> mProfiles;
    // The frames of the call tree the window showed each profile it loaded
    // alone, by the profile's path: a rule that reads only that tree need
    // not load the profile again.
    QHash<QString, QVector<ShownFrame>> mShownFrames;
    QHash<QString, QHash<QString, QSet<QString>>> mRemarks;
};

void tst_ExampleContent::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    mWindow = std::make_unique<ProfilerWindow>();
    QVERIFY(mWindow->examplesWritten);
}

void tst_ExampleContent::cleanupTestCase()
{
    // The selections listen to the window's configuration: they go first.
    mProfiles.clear();
    mShownFrames.clear();
    mRemarks.clear();
    mWindow->logic->endExplorePhase(false);
    mWindow.reset();
}

// Loads the profile as the File menu does and waits until the window has
// shown it and looked for its sources; keeps the frames of the call tree
// it shows a profile loaded alone.
bool tst_ExampleContent::load(const QString &profile, const QString &baseline)
{
    LUMMainGUI *gui = mWindow->logic.get();
    if (!gui->loadProfileFile(profile, baseline))
        return false;
    // A build the explore starts itself (its switch to the OpenMP view)
    // leaves its progress window up until a turn of the event loop after
    // it: meanwhile the window is blocked, and the next load would put its
    // welcome page off by a second, into that load, which it would end.
    const bool shown = QTest::qWaitFor(
            [&] {
                return mWindow->explored(profile)
                        && !MainWindow::getWindow()->findChild<MultiSamplePSVModelProgressWidget *>();
            },
            60000);
    // A question about the code's directories would hold the next load.
    for (QDialog *question : MainWindow::getWindow()->findChildren<QDialog *>(
                 QStringLiteral("LUMMainGUI::internalDirsDialog"))) {
        question->hide();
        question->deleteLater();
    }
    if (shown && baseline.isEmpty()) {
        QVector<ShownFrame> frames;
        if (const PSVModelItem *root = mWindow->logic->profilerDataSelection()->psvModel()) {
            walk(root, [&frames](const PSVModelItem *node) {
                frames.append({node->position(),
                               static_cast<const BaseLUMPSVModelItem *>(node)->specialType()});
            });
            mShownFrames.insert(profile, frames);
        }
    }
    return shown;
}

yardstick *tst_ExampleContent::loadedReport(const QString &profile)
{
    if (!load(mWindow->path(profile)))
        return nullptr;
    ProfilerDataSelection *selection = mWindow->logic->profilerDataSelection();
    const bool made = QTest::qWaitFor(
            [selection] {
                return selection && !selection->isBuilding() && selection->hasBackgroundProcessingFinished()
                        && !selection->isYardstickPending() && selection->yardstick();
            },
            60000);
    return made ? selection->yardstick() : nullptr;
}

const ProfilerData *tst_ExampleContent::read(const QString &relative)
{
    ReadProfile &profile = mProfiles[relative];
    if (profile.data)
        return profile.data.get();
    QFile file(mWindow->path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto data = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(&file);
    QString error;
    if (!data->readXml(reader, &error, nullptr)) {
        qWarning("%s: %s", qPrintable(relative), qPrintable(error));
        return nullptr;
    }
    profile.data = std::move(data);
    return profile.data.get();
}

ProfilerDataSelection *tst_ExampleContent::select(const QString &relative)
{
    if (!read(relative))
        return nullptr;
    ReadProfile &profile = mProfiles[relative];
    if (profile.selection)
        return profile.selection.get();
    auto selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, &mNomenclature);
    if (!selection->setProfilerData(profile.data.get()) || !selection->psvModel())
        return nullptr;
    profile.selection = std::move(selection);
    return profile.selection.get();
}

const MultiSamplePSVModelRootItem *tst_ExampleContent::mainThreadTree(const QString &relative,
                                                                      int sample)
{
    const ProfilerData *data = read(relative);
    if (!data || sample < 0 || sample >= data->numSamples())
        return nullptr;
    std::vector<std::unique_ptr<const MultiSamplePSVModelRootItem>> &trees
            = mProfiles[relative].mainThreadTrees;
    trees.resize(size_t(data->numSamples()));
    if (!trees[size_t(sample)])
        trees[size_t(sample)].reset(data->mergedPSVModelWithoutSourceInfo(
                MergedTreeContext::take(nullptr), DataScope::MainThreadOnly, sample, sample));
    return trees[size_t(sample)].get();
}

void tst_ExampleContent::everyWrittenProfile()
{
    QTest::addColumn<QString>("profile");
    for (const QString &path : mWindow->writtenProfiles())
        QTest::newRow(qPrintable(path)) << path;
}

void tst_ExampleContent::opensBesideItsSource_data()
{
    // The profiles the build wrote into its own tree, as a user of the
    // build finds them: not copies of the test's own.
    QTest::addColumn<QString>("profile");
    const QDir built(QStringLiteral(STRIX_BUILD_TREE));
    QStringList profiles;
    for (const char *folder : {"examples", "kivdocs", "lum"}) {
        QDirIterator it(built.filePath(QLatin1String(folder)), {QStringLiteral("*.lum")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            profiles << built.relativeFilePath(it.next());
    }
    profiles.sort();
    QVERIFY2(profiles.contains(QStringLiteral("examples/slow.lum")),
             "the build wrote no example profiles");
    for (const QString &profile : qAsConst(profiles))
        QTest::newRow(qPrintable(profile)) << profile;
}

// A run records where its program starts, so the window opens no page of
// missing debugging information beside the source it shows; the source
// the build laid out with the profile is found where it lies, in the
// source view and in the stacks.
void tst_ExampleContent::opensBesideItsSource()
{
    QFETCH(QString, profile);
    const QDir built(QStringLiteral(STRIX_BUILD_TREE));
    QVERIFY(load(built.filePath(profile)));
    QStringList tabs;
    for (const CodeViewContainer *view :
         MainWindow::getWindow()->findChildren<CodeViewContainer *>())
        for (int i = 0; i < view->count(); ++i)
            tabs << view->tabText(i);
    QVERIFY2(!tabs.contains(QStringLiteral("Missing Debugging Information")),
             qPrintable(tabs.join(QLatin1Char('|'))));
    const ProfilerData *data = mWindow->logic->profilerDataSelection()->currentProfilerData();
    QVERIFY(!data->entryFunctionPositions().isEmpty());
    // The sources the build laid out, by file name.
    QSet<QString> laidOut;
    for (const char *folder : {"examples", "kivdocs", "lum"}) {
        QDirIterator it(built.filePath(QLatin1String(folder)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            laidOut.insert(QFileInfo(it.next()).fileName());
    }
    const CodeEditor *editor = mWindow->logic->getActiveCodeEditor();
    QVERIFY(editor);
    if (!laidOut.contains(QFileInfo(editor->getDebugPath()).fileName()))
        return;
    // The source it opens on is the build's own, not asked for on the
    // missing-source page.
    QTRY_VERIFY2(!editor->isMissingLocal(), qPrintable(editor->getDebugPath()));
    QVERIFY2(editor->getLocalPath().startsWith(built.path() + QLatin1Char('/')),
             qPrintable(editor->getLocalPath()));
    // The stacks the window shows read the lines of the sources laid out,
    // none of them "not found".
    LUMMainGUI *gui = mWindow->logic.get();
    const LUMParallelStackView *stacks = nullptr;
    const std::pair<QDockWidget *, LUMParallelStackView *> views[] = {
            {gui->threadStacksDock(), gui->pthreadStacks()},
            {gui->mainThreadOnlyStacksDock(), gui->mainThreadStacks()},
            {gui->ompStacksDock(), gui->ompStacks()}};
    for (const auto &[dock, view] : views)
        if (!stacks && dock && view && dock->isEnabled())
            stacks = view;
    QVERIFY(stacks && stacks->model());
    const QSet<QString> lines = shownsources::linesOf(editor->getLocalPath());
    shownsources::Cells cells;
    // Named once the index has found the sources.
    static_cast<void>(QTest::qWaitFor(
            [&] {
                cells = shownsources::read(stacks->model(), laidOut, lines);
                return cells.missing.isEmpty() && cells.sourceLines > 0;
            },
            10000));
    QVERIFY2(cells.missing.isEmpty(), qPrintable(cells.missing.join(QLatin1Char('\n'))));
    QVERIFY(cells.sourceLines > 0);
}

void tst_ExampleContent::framesNameStatementsOfTheirFunctions_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        QTest::newRow(qPrintable(example.profile)) << example.profile << example.source;
}

// Every frame at a line of the example's source, in the call tree the
// window shows, stands on code inside the function it names (the
// interpreter's main of a script, which the source does not define, on
// code at least).
void tst_ExampleContent::framesNameStatementsOfTheirFunctions()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString name = QFileInfo(source).fileName();

    // The tree opensBesideItsSource's load of the build's profile showed,
    // or this load's.
    const QString built = QDir(QStringLiteral(STRIX_BUILD_TREE)).filePath(profile);
    const QString path = mShownFrames.contains(built) ? built : mWindow->path(profile);
    if (!mShownFrames.contains(path))
        QVERIFY(load(path));
    const auto shown = mShownFrames.constFind(path);
    QVERIFY(shown != mShownFrames.constEnd());
    // Each function's lines, found once for all its frames.
    QHash<QString, Lines> definitions;
    int checked = 0;
    for (const ShownFrame &frame : *shown) {
        const Position &at = frame.position;
        if (at.line <= 0 || QFileInfo(at.file.toString()).fileName() != name)
            continue;
        const QString where = QStringLiteral("%1@%2:%3").arg(at.function, at.file).arg(at.line);
        QVERIFY2(at.line <= text.size() && isCode(text.at(at.line - 1), name), qPrintable(where));
        auto known = definitions.constFind(at.function);
        if (known == definitions.constEnd())
            known = definitions.insert(at.function, definitionOf(text, name, at.function));
        const Lines function = *known;
        // A definition of one line holds its statement on that line; the
        // node where a thread starts names its function where it opens.
        const bool entry = frame.kind == BaseLUMPSVModelItem::Main;
        if (function.first || at.function != QLatin1String("main"))
            QVERIFY2((function.first < at.line || function.first == function.last
                      || (entry && function.first == at.line))
                             && at.line <= function.last,
                     qPrintable(QStringLiteral("%1 (defined at %2 to %3)")
                                        .arg(where)
                                        .arg(function.first)
                                        .arg(function.last)));
        ++checked;
    }
    QVERIFY(checked > 0);
}

void tst_ExampleContent::mpiCallsStandOnTheLinesThatCallThem_data()
{
    framesNameStatementsOfTheirFunctions_data();
}

// Every MPI call of the example's run stands, in its stack, on a line of
// the example's source that calls it: the stacks and the source view show
// the reader that line as the call. Its model's calls are checked, which
// the samples find only now and then.
void tst_ExampleContent::mpiCallsStandOnTheLinesThatCallThem()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleProfiles::runOf(profile);
    if (!run)
        QSKIP("the profile is made from its stacks alone");
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString name = QFileInfo(source).fileName();
    QStringList misplaced;
    // The runs make their calls from a few stacks many times over: each
    // stack's call is looked up in the source once.
    QSet<QPair<QString, QString>> seen;
    for (const ExampleTimeline::Process &process : run->processes)
        for (const ExampleTimeline::Thread &thread : process.threads)
            for (const ExampleTimeline::Phase &phase : thread.phases()) {
                if (!phase.call || !phase.call->function.startsWith(QLatin1String("MPI_")))
                    continue;
                if (seen.contains({phase.stack, phase.call->function}))
                    continue;
                seen.insert({phase.stack, phase.call->function});
                // The innermost frame of the source: "function@file:line".
                QString caller;
                int line = 0;
                for (const QString &frame : phase.stack.split(QLatin1Char(';'))) {
                    const QString place = frame.section(QLatin1Char('!'), 0, 0);
                    const QString file
                            = place.section(QLatin1Char('@'), 1).section(QLatin1Char(':'), 0, 0);
                    if (QFileInfo(file).fileName() == name) {
                        caller = place;
                        line = place.section(QLatin1Char(':'), -1).toInt();
                    }
                }
                // Fortran's names are the same in any case.
                if (line <= 0 || line > text.size()
                    || !text.at(line - 1).contains(phase.call->function + QLatin1Char('('),
                                                   Qt::CaseInsensitive))
                    misplaced << QStringLiteral("%1 calls %2").arg(caller, phase.call->function);
            }
    misplaced.removeDuplicates();
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
}

void tst_ExampleContent::nodesHoldTheirProcesses_data()
{
    everyWrittenProfile();
}

// A profile that counts its nodes has a process on each.
void tst_ExampleContent::nodesHoldTheirProcesses()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QVERIFY2(data->numNodes() <= data->numTargetProcs(),
             qPrintable(QStringLiteral("%1 nodes for %2 processes")
                                .arg(data->numNodes())
                                .arg(data->numTargetProcs())));
}

void tst_ExampleContent::timedLinesShowTheirTime_data()
{
    everyWrittenProfile();
}

// Every line of a source that the call trees time shows that time beside
// it in the source view and in the Selected Line(s) dock: a line that a
// plain frame stands on, a Python frame's, a GPU kernel's, and the line of
// a thread's entry that stands on a statement of a function its source
// defines. Not so the entry of a function the source does not define (the
// compiler's main of a Fortran program, an interpreter's) or one that
// names the line where its function opens, nor an OpenMP region, whose
// time its body's lines show.
void tst_ExampleContent::timedLinesShowTheirTime()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const QString sourcePath = sourcesOfProfiles().value(profile);
    QStringList text;
    if (!sourcePath.isEmpty()) {
        QFile source(mWindow->path(sourcePath));
        QVERIFY(source.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    }
    const QString sourceName = QFileInfo(sourcePath).fileName();
    const auto entryTimes = [&](const Position &at) {
        if (sourceName.isEmpty() || QFileInfo(at.file.toString()).fileName() != sourceName)
            return false;
        const Lines function = definitionOf(text, sourceName, at.function);
        return function.first > 0 && function.first != at.line;
    };

    QSet<QPair<QString, int>> cpuLines;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        const Position &at = item->position();
        if (at.line <= 0 || at.file.isEmpty())
            return;
        const int kind = static_cast<const BaseLUMPSVModelItem *>(item)->specialType();
        if (kind == BaseLUMPSVModelItem::None || kind == BaseLUMPSVModelItem::PythonNode
            || (kind == BaseLUMPSVModelItem::Main && entryTimes(at)))
            cpuLines.insert({at.file.toString(), at.line});
    });
    QSet<QPair<QString, int>> gpuLines;
    if (PSVModelItem *gpu = selection->gpuPsvModel()) {
        walk(gpu, [&](const PSVModelItem *item) {
            const Position &at = item->position();
            const auto *node = static_cast<const GpuProfilePSVModelItem *>(item);
            if (at.line > 0 && !at.file.isEmpty() && !(node->isKernel() && node->childCount() > 0))
                gpuLines.insert({at.file.toString(), at.line});
        });
    }
    QVERIFY(!cpuLines.isEmpty() || !gpuLines.isEmpty());

    LineInformationPanel panel;
    panel.setProfile(selection);
    QStringList blank;
    for (const QSet<QPair<QString, int>> *lines : {&cpuLines, &gpuLines}) {
        for (const auto &[file, line] : *lines) {
            const QString where = QStringLiteral("%1:%2").arg(file).arg(line);
            FileProfileModel *model = selection->fileProfileModel(file);
            QVERIFY(model);
            const QModelIndex row = model->index(line, 0);
            const bool glyph = row.isValid() && model->data(row, Qt::DisplayRole).isValid()
                && !model->data(row, Qt::ToolTipRole).toString().isEmpty();
            QSignalSpy shown(&panel, &LineInformationPanel::linesWithDataShown);
            panel.setLines(file, line, line);
            double time = 0;
            if (lines == &cpuLines) {
                for (const InstructionData &share : panel.overviewModel()->rows())
                    time += share.value;
            } else {
                for (const InstructionData &stall : panel.cudaStallsModel()->rows())
                    time += stall.value;
            }
            if (!glyph || shown.count() != 1 || !(time > 0))
                blank << QStringLiteral("%1 (%2, %3, %4)")
                                 .arg(where, glyph ? QStringLiteral("glyph") : QStringLiteral("no glyph"),
                                      panel.title())
                                 .arg(time);
        }
    }
    blank.sort();
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
}

void tst_ExampleContent::processesHoldTheAdvisorsRanks_data()
{
    everyWrittenProfile();
}

// The advisor tells of the run's own processes: every rank it places on
// a node is one of the ranks the run had.
void tst_ExampleContent::processesHoldTheAdvisorsRanks()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    if (!data->hasThreadAffinityData())
        QSKIP("no thread-affinity data");
    QSet<int> ranks;
    for (const ThreadAffinitySnapshot &snapshot : data->threadAffinityData().snapshots())
        for (const ThreadAffinityExemplar &node : snapshot.exemplars())
            for (const ThreadAffinityProcessData &process : node.processes())
                ranks.insert(process.rank());
    for (const int rank : qAsConst(ranks))
        QVERIFY2(rank >= 0 && rank < data->numTargetProcs(),
                 qPrintable(QStringLiteral("rank %1 of %2 processes")
                                    .arg(rank)
                                    .arg(data->numTargetProcs())));
}

void tst_ExampleContent::serialProgramsRunOneProcess_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    const QHash<QString, QString> sources = sourcesOfProfiles();
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

// A program whose source starts no MPI runs as one process; one that does
// runs on more.
void tst_ExampleContent::serialProgramsRunOneProcess()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const bool mpi = text.contains(QLatin1String("MPI_Init"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("mpi4py"));
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    if (mpi)
        QVERIFY2(data->numTargetProcs() > 1, qPrintable(QString::number(data->numTargetProcs())));
    else
        QCOMPARE(data->numTargetProcs(), 1);
}

void tst_ExampleContent::profilesNameTheirSources_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        QTest::newRow(qPrintable(example.profile)) << example.profile << example.source;
}

// The compiler remarks a profile records, by the name of the source they
// are of: each remark's line, kind and message; a source whose remarks the
// profile carries, none of them, has an empty set.
static QHash<QString, QSet<QString>> remarksOf(const QString &path)
{
    QHash<QString, QSet<QString>> remarks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return remarks;
    QXmlStreamReader reader(&file);
    bool inRemarks = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.name() == QLatin1String("compiler_remarks"))
            inRemarks = token == QXmlStreamReader::StartElement;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (inRemarks && reader.name() == QLatin1String("item")) {
            remarks[QFileInfo(reader.attributes().value(QLatin1String("debugPath")).toString())
                            .fileName()];
            continue;
        }
        if (reader.name() != QLatin1String("remark"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        remarks[QFileInfo(attributes.value(QLatin1String("file")).toString()).fileName()].insert(
                QStringLiteral("%1 %2 %3")
                        .arg(attributes.value(QLatin1String("line")),
                             attributes.value(QLatin1String("kind")),
                             attributes.value(QLatin1String("message"))));
    }
    return remarks;
}

QHash<QString, QSet<QString>> tst_ExampleContent::remarksOfProfile(const QString &path)
{
    auto it = mRemarks.constFind(path);
    if (it == mRemarks.constEnd())
        it = mRemarks.insert(path, remarksOf(path));
    return *it;
}

// The frames of a run of an example's program name that program's source
// and no other example's, and its compiler remarks are that source's: one
// build's, the same in every profile of a program built from it, so that
// a run of a changed program names its changed source.
void tst_ExampleContent::profilesNameTheirSources()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const QString own = QFileInfo(source).fileName();
    QSet<QString> files;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        if (!item->position().file.isEmpty())
            files.insert(QFileInfo(item->position().file.toString()).fileName());
    });
    QVERIFY(files.contains(own));
    files.remove(own);
    QVERIFY2(files.isEmpty(), qPrintable(files.values().join(QLatin1Char(' '))));
    const QHash<QString, QSet<QString>> remarks = remarksOfProfile(mWindow->path(profile));
    for (auto it = remarks.constBegin(); it != remarks.constEnd(); ++it)
        QCOMPARE(it.key(), own);
    if (remarks.isEmpty())
        return;
    for (const QString &other : mWindow->writtenProfiles()) {
        const QHash<QString, QSet<QString>> others = remarksOfProfile(mWindow->path(other));
        if (other == profile || !others.contains(own))
            continue;
        QStringList differ = (others.value(own) - remarks.value(own)).values()
            + (remarks.value(own) - others.value(own)).values();
        differ.sort();
        QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("%1 has other remarks of %2: %3")
                                                      .arg(other, own, differ.join(QStringLiteral("; ")))));
    }
}

// Each bin of a call's time histogram holds calls that took as long as
// its limits say, and the bins' times add up to the time the calls took.
void tst_ExampleContent::callTimesAddUpToWhatTheCallsTook()
{
    const ProfilerData *data = read(QStringLiteral("examples/slow.lum"));
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    QVERIFY(!metrics.calls().isEmpty());
    for (const QString &name : metrics.calls()) {
        const MpiCallMetric call = metrics.metricsFor(name);
        const ScalarMetricHistogram<double> &times = call.callTimeHistogram();
        QVERIFY2(times.hasData(), qPrintable(name));
        const QVector<ScalarMetric> &counts = times.bins();
        const QVector<ScalarMetric> &totals = times.binTotals();
        const QVector<double> &limits = times.limits();
        double sum = 0;
        for (int bin = 0; bin < counts.size(); ++bin) {
            const double calls = counts.at(bin).mean().to_double();
            const double seconds = totals.at(bin).mean().to_double();
            sum += seconds;
            if (calls <= 0)
                continue;
            // The bins are means over the ranks, so a call on a bin's upper
            // edge comes back from the division an ulp or so above it.
            const double each = seconds / calls;
            const double low = bin > 0 ? limits.at(bin - 1) : 0.0;
            const double high = bin < limits.size() ? limits.at(bin) : HUGE_VAL;
            const double slack = 1e-9 * each;
            QVERIFY2(each > low - slack && each <= high + slack,
                     qPrintable(QStringLiteral("%1: %2 s a call in the bin from %3 s to %4 s")
                                        .arg(name)
                                        .arg(each)
                                        .arg(low)
                                        .arg(high)));
        }
        const double took = call.timeSeconds().mean().to_double();
        QVERIFY2(qAbs(sum - took) <= 1e-6 * took,
                 qPrintable(QStringLiteral("%1: the bins hold %2 s, the calls took %3 s")
                                    .arg(name)
                                    .arg(sum)
                                    .arg(took)));
    }
}

void tst_ExampleContent::callsMoveTheSourcesMessages_data()
{
    everyWrittenProfile();
}

// The calls of a run move the messages its source sends, each call what
// the call's arguments give or nothing, and the communication matrix pairs
// the ranks the source pairs: every pair it holds is one, and every pair
// of ranks of the source trades.
void tst_ExampleContent::callsMoveTheSourcesMessages()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    if (metrics.calls().isEmpty() && !data->hasMpiCommMatrixData())
        QSKIP("no MPI call statistics or communication matrix");
    const QHash<QString, SourceCalls> sources = sourceCalls();
    if (!sources.contains(profile)) {
        // A matrix of a program whose calls the statistics do not give.
        QVERIFY2(metrics.calls().isEmpty(), qPrintable(profile));
        QSKIP("a matrix alone");
    }
    const SourceCalls &source = sources.value(profile);
    for (const QString &name : metrics.calls()) {
        QVERIFY2(source.bytes.contains(name), qPrintable(name + QStringLiteral(" is not called")));
        const quint64 message = source.bytes.value(name);
        const MpiCallMetric call = metrics.metricsFor(name);
        const double calls = call.numCalls().mean().to_double();
        QVERIFY(calls > 0);
        for (const auto &[what, bytes] : {std::pair("sent", call.numBytesSent()),
                                          std::pair("received", call.numBytesRecv())}) {
            // Over the ranks the statistics average, of which some may not
            // make the call at all (in hello only the root receives).
            const double each = bytes.mean().to_double()
                / qMax(1e-9, call.numCalls().mean().to_double());
            QVERIFY2(each <= double(message) * 1.0001,
                     qPrintable(QStringLiteral("%1: %2 bytes %3 a call, the source's calls move %4")
                                        .arg(name)
                                        .arg(each)
                                        .arg(QLatin1String(what))
                                        .arg(message)));
        }
        const ScalarMetricHistogram<unsigned long long> &sizes = call.messageSizeHistogram();
        if (!sizes.hasData())
            continue;
        for (int bin = 0; bin < sizes.bins().size(); ++bin) {
            const double count = sizes.bins().at(bin).max().to_double();
            if (count <= 0)
                continue;
            const double each = sizes.binTotals().at(bin).max().to_double() / count;
            QVERIFY2(each == 0 || qAbs(each - double(message)) <= 1e-6 * double(message),
                     qPrintable(QStringLiteral("%1: messages of %2 bytes, the source's of %3")
                                        .arg(name)
                                        .arg(each)
                                        .arg(message)));
        }
    }
    for (const MpiCommMatrixData &matrix : data->mpiCommMatrixData()) {
        QSet<QPair<int, int>> pairs;
        for (auto line = matrix.lines().constBegin(); line != matrix.lines().constEnd(); ++line)
            for (const CompactSet<int> &destinations : line.value())
                for (const Range<int> &run : destinations)
                    for (int destination = run.first; destination < run.end; ++destination)
                        pairs.insert({line.key(), destination});
        const int ranks = data->numTargetProcs();
        for (int from = 0; from < ranks; ++from) {
            for (int to = 0; to < ranks; ++to) {
                QVERIFY2(pairs.contains({from, to}) == (from != to && source.partners(from, to)),
                         qPrintable(QStringLiteral("%1: %2 to %3 %4")
                                            .arg(matrix.internalName())
                                            .arg(from)
                                            .arg(to)
                                            .arg(pairs.contains({from, to})
                                                         ? QStringLiteral("trade")
                                                         : QStringLiteral("do not trade"))));
            }
        }
    }
}

void tst_ExampleContent::functionsSelfTimesAddUpToTheWhole_data()
{
    everyWrittenProfile();
}

// The Functions view's rows share the run out whole: their own times add
// up to the time of every thread the view counts.
void tst_ExampleContent::functionsSelfTimesAddUpToTheWhole()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const DataScope::Enum scope = selection->dataScopeForCurrentViewMode();
    const auto *functions = static_cast<const MultiSamplePSVModelItem *>(selection->functionsModel());
    QVERIFY(functions);
    double self = 0;
    QStringList rows;
    for (int i = 0; i < functions->childCount(); ++i) {
        const auto *row = static_cast<const MultiSamplePSVModelItem *>(functions->childAt(i));
        self += row->getTotalSelfHits(scope);
        rows << QStringLiteral("%1 %2").arg(row->displayName()).arg(row->getTotalSelfHits(scope));
    }
    const double whole = selection->psvModel()->getTotalCombinedHits(scope);
    QVERIFY(whole > 0);
    QVERIFY2(qAbs(self - whole) <= 1e-6 * whole,
             qPrintable(QStringLiteral("%1 of %2: %3").arg(self).arg(whole).arg(rows.join(QStringLiteral(", ")))));
}

void tst_ExampleContent::openMpRegionsAreNamed_data()
{
    everyWrittenProfile();
}

// Every OpenMP region of a run is named in the OpenMP Regions view by the
// outlined function that runs it, which holds its time.
void tst_ExampleContent::openMpRegionsAreNamed()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    if (!selection->hasOmpRegionsInAnySample())
        QSKIP("no OpenMP regions");
    const DataScope::Enum scope = selection->dataScopeForCurrentViewMode();
    int regions = 0;
    walk(selection->ompRegionPsvModel(), [&](const PSVModelItem *item) {
        const auto *node = static_cast<const MultiSamplePSVModelItem *>(item);
        if (node->specialType() != BaseLUMPSVModelItem::Omp)
            return;
        ++regions;
        QVERIFY2(!node->displayName().isEmpty(), qPrintable(node->position().displayName()));
        QVERIFY2(node->childCount() > 0 && node->getTotalSelfHits(scope) == 0,
                 qPrintable(node->displayName()));
    });
    QVERIFY(regions > 0);
}

// The comparison of the slow example's two runs, with the alignment points
// of its pictures: each point is drawn as a line a few pixels wide, not as
// a block over a sample of many pixels.
void tst_ExampleContent::alignmentPointsAreLines()
{
    QVERIFY(load(mWindow->path(ExampleComparison::currentProfile),
                 mWindow->path(QStringLiteral("examples/slow.lum"))));
    MainWindow *main = MainWindow::getWindow();
    main->resize(900, 900);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    ProfilerDataSelection *selection = mWindow->logic->profilerDataSelection();
    const int n = selection->currentProfilerData()->numSamples();
    const struct
    {
        LumDiffProfile profile;
        double from;
        double to;
    } points[] = {{LumDiffProfile::Current, 0.978, 0.746},
                  {LumDiffProfile::Baseline, 0.412, 0.519},
                  {LumDiffProfile::Current, 0.504, 0.507}};
    for (const auto &point : points) {
        const int from = int(point.from * n);
        const int to = int(point.to * n);
        selection->addAlignmentPoint(from, point.profile);
        selection->updateAlignmentPoint(from, to, point.profile);
        selection->updateAlignmentPointFinished(to, point.profile);
    }
    MetricView *panel = mWindow->logic->metricView();
    QVERIFY(panel && panel->isVisible());
    // The metrics' graphs lie below the panel of the points, whose lines
    // join the points of the two runs.
    const QWidget *joins = panel->findChild<QWidget *>(QStringLiteral("MetricView::mLumDiffPanel"));
    QVERIFY(joins && joins->isVisible());
    const int graphs = joins->mapTo(panel, QPoint(0, joins->height())).y();
    const QRgb colour = LUMDiffUtil::alignmentPointColour().rgb() | 0xff000000u;
    // The widest run of the points' colour along a row of the graphs.
    const auto widest = [&] {
        const QImage picture = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int most = 0;
        for (int y = graphs; y < picture.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            int run = 0;
            for (int x = 0; x < picture.width(); ++x) {
                run = row[x] == colour ? run + 1 : 0;
                most = qMax(most, run);
            }
        }
        return most;
    };
    QTRY_VERIFY(widest() > 0);
    QVERIFY2(widest() <= 4, qPrintable(QStringLiteral("%1 pixels wide").arg(widest())));
}

// The examples whose "Run with" line starts OpenMP threads on MPI ranks.
void tst_ExampleContent::openMpRunsAreTheirRunWithLines_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples()) {
        QFile file(mWindow->path(example.source));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("OMP_NUM_THREADS="))
            QTest::newRow(qPrintable(example.profile)) << example.profile << example.source;
    }
}

// A run of an OpenMP program has the processes its "Run with" line starts
// and records the OMP_NUM_THREADS it sets, and its advisor tells of every
// one of those processes with as many threads.
void tst_ExampleContent::openMpRunsAreTheirRunWithLines()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<ExampleCommands::Run> runs = ExampleCommands::runCommandsOf(QString::fromUtf8(file.readAll()));
    QVERIFY(!runs.isEmpty() && runs.first().mpirun
            && runs.first().environment.contains(QStringLiteral("OMP_NUM_THREADS")));
    const QString threads = runs.first().environment.value(QStringLiteral("OMP_NUM_THREADS"));
    const int processes = runs.first().ranks;
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QCOMPARE(data->numTargetProcs(), processes);
    QCOMPARE(data->formatOmpNumThreads(), threads);
    if (!data->hasThreadAffinityData())
        return;
    for (const ThreadAffinitySnapshot &snapshot : data->threadAffinityData().snapshots()) {
        QMap<int, int> threadsOfRank;
        for (const ThreadAffinityExemplar &node : snapshot.exemplars())
            for (const ThreadAffinityProcessData &process : node.processes())
                threadsOfRank.insert(process.rank(), int(process.threadData().size()));
        QCOMPARE(threadsOfRank.keys().size(), processes);
        for (auto it = threadsOfRank.constBegin(); it != threadsOfRank.constEnd(); ++it) {
            QVERIFY2(it.key() >= 0 && it.key() < processes, qPrintable(QString::number(it.key())));
            QVERIFY2(it.value() == threads.toInt(),
                     qPrintable(QStringLiteral("rank %1: %2 threads").arg(it.key()).arg(it.value())));
        }
    }
}

void tst_ExampleContent::hostWaitsForTheGpuInItsCalls_data()
{
    everyWrittenProfile();
}

// The host's calls of a GPU runtime (an allocation, a copy, a device
// synchronize) wait for the GPU: the window counts their time as waiting
// for the accelerator, whichever maker's runtime it is.
void tst_ExampleContent::hostWaitsForTheGpuInItsCalls()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    if (!data->gpuUsed())
        QSKIP("no GPU");
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    QStringList calls;
    QStringList computing;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        const QString function = item->position().function;
        if (!function.startsWith(QLatin1String("cuda")) && !function.startsWith(QLatin1String("hip")))
            return;
        calls << function;
        if (!static_cast<const MultiSamplePSVModelItem *>(item)->isAccelerator())
            computing << function;
    });
    QVERIFY(!calls.isEmpty());
    QVERIFY2(computing.isEmpty(), qPrintable(computing.join(QLatin1Char(' '))));
}

void tst_ExampleContent::transfersAreTheSourcesCopies_data()
{
    everyWrittenProfile();
}

// The memory transfers of a GPU run are the copies its source makes: its
// call sites are the source's copies, at lines that make them (an
// allocation or a memset moves nothing between host and GPU), there are
// some wherever the source copies, and a rate is above 0 only in the
// directions the source copies.
void tst_ExampleContent::transfersAreTheSourcesCopies()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    if (!data->cudaMemcpyAnalysisEnabled())
        QSKIP("no memory transfers recorded");
    QFile file(mWindow->path(sourcesOfProfiles().value(profile)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    // The call sites, where the profile records them.
    const PSVModelItem *transfers = selection->gpuMemPsvModel();
    static const QRegularExpression copying(QStringLiteral("\\b(cuda|hip)Memcpy\\w*\\("));
    QVERIFY2(!text.contains(copying) || (transfers && transfers->childCount() > 0),
             qPrintable(profile + QStringLiteral(" records no call site of its source's copies")));
    if (transfers && transfers->childCount() > 0) {
        QStringList others;
        int copies = 0;
        walk(transfers, [&](const PSVModelItem *item) {
            if (item->childCount() > 0 || !item->parent())
                return;
            const QString function = item->position().function;
            const int line = item->parent()->position().line;
            const bool copy = function.contains(QLatin1String("Memcpy")) && line > 0
                && line <= lines.size() && lines.at(line - 1).contains(function + QLatin1Char('('));
            if (copy)
                ++copies;
            else
                others << QStringLiteral("%1 at line %2").arg(function).arg(line);
        });
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
        QVERIFY(copies > 0);
    }
    const struct
    {
        const char *rate;
        const char *kind;
    } directions[] = {{"gpu_htod_bytes_transferred_per_second", "MemcpyHostToDevice"},
                      {"gpu_dtoh_bytes_transferred_per_second", "MemcpyDeviceToHost"}};
    for (const auto &direction : directions) {
        const QString rate = QLatin1String(direction.rate);
        const bool copies = text.contains(QLatin1String(direction.kind));
        double most = 0;
        for (int s = 0; s < data->numSamples(); ++s)
            if (const ScalarMetric *value = data->findMetricAt(rate, s))
                most = qMax(most, value->max().to_double());
        QVERIFY2(copies ? most > 0 : most == 0,
                 qPrintable(QStringLiteral("%1 up to %2 B/s").arg(rate).arg(most)));
    }
}

// The range of values the matrix's bucket of a pair stands for; none when
// the pair does not trade.
static std::optional<std::pair<double, double>> pairRange(const MpiCommMatrixData &matrix,
                                                          int from, int to)
{
    const auto line = matrix.lines().constFind(from);
    if (line == matrix.lines().constEnd())
        return std::nullopt;
    for (auto bucket = line->constBegin(); bucket != line->constEnd(); ++bucket)
        for (const Range<int> &run : bucket.value())
            if (to >= run.first && to < run.end)
                return std::pair(double(matrix.bucketLowerBound(bucket.key())),
                                 double(matrix.bucketUpperBound(bucket.key())));
    return std::nullopt;
}

void tst_ExampleContent::matricesCarryTheSourcesMessages_data()
{
    everyWrittenProfile();
}

// Every communication matrix is its program's: its calls, bytes and time
// pair the ranks the source pairs, and no others, and each pair's bytes
// are its calls times the message the source sends between them.
void tst_ExampleContent::matricesCarryTheSourcesMessages()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    if (!data->hasMpiCommMatrixData())
        QSKIP("no communication matrix");
    const QHash<QString, SourceCalls> sources = sourceCalls();
    QVERIFY2(sources.contains(profile), "a matrix of no source's calls");
    const SourceCalls &source = sources.value(profile);
    QVERIFY(source.message > 0);
    QHash<QString, MpiCommMatrixData> matrices;
    for (const MpiCommMatrixData &matrix : data->mpiCommMatrixData())
        matrices.insert(matrix.internalName(), matrix);
    const QStringList names {QStringLiteral("mpi_comm_num_calls"), QStringLiteral("mpi_comm_bytes"),
                             QStringLiteral("mpi_comm_time")};
    for (const QString &name : names)
        QVERIFY2(matrices.contains(name), qPrintable(name));
    const int ranks = data->numTargetProcs();
    QStringList wrong;
    for (int from = 0; from < ranks; ++from) {
        for (int to = 0; to < ranks; ++to) {
            const bool partners = from != to && source.partners(from, to);
            for (const QString &name : names)
                if (pairRange(matrices.value(name), from, to).has_value() != partners)
                    wrong << QStringLiteral("%1: %2 to %3 %4")
                                     .arg(name)
                                     .arg(from)
                                     .arg(to)
                                     .arg(partners ? QStringLiteral("do not trade")
                                                   : QStringLiteral("trade"));
            if (!partners)
                continue;
            const auto calls = pairRange(matrices.value(names.at(0)), from, to);
            const auto bytes = pairRange(matrices.value(names.at(1)), from, to);
            if (!calls || !bytes)
                continue;
            const double message = double(source.message);
            if (bytes->second < calls->first * message * 0.9999
                || bytes->first > calls->second * message * 1.0001)
                wrong << QStringLiteral("%1 to %2: %3 to %4 bytes in %5 to %6 calls of %7 bytes")
                                 .arg(from)
                                 .arg(to)
                                 .arg(bytes->first)
                                 .arg(bytes->second)
                                 .arg(calls->first)
                                 .arg(calls->second)
                                 .arg(message);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QStringLiteral("; "))));
}

// The profiles of the communication examples, with their sources.
static void commExamples(const QHash<QString, QString> &sources)
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it)
        for (const char *name : {"examples/ring.c", "examples/p2p.c", "examples/fire.c"})
            if (it.value() == QLatin1String(name))
                QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void tst_ExampleContent::commExamplesRunTheirRunWithLines_data()
{
    commExamples(sourcesOfProfiles());
}

// A run of a communication example has the processes of its source's
// "Run with" line.
void tst_ExampleContent::commExamplesRunTheirRunWithLines()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<ExampleCommands::Run> runs = ExampleCommands::runCommandsOf(QString::fromUtf8(file.readAll()));
    QVERIFY(!runs.isEmpty() && runs.first().mpirun);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QCOMPARE(data->numTargetProcs(), runs.first().ranks);
}

void tst_ExampleContent::commExamplesSampleTheTimeOfTheirCalls_data()
{
    commExamples(sourcesOfProfiles());
}

// The samples of a communication example find its processes in MPI for as
// long as their calls took: the main threads' sampled time in MPI is the
// time of their calls (MPI's file calls, which the window counts as I/O,
// apart), within what sampling may miss.
void tst_ExampleContent::commExamplesSampleTheTimeOfTheirCalls()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    QVERIFY(!metrics.calls().isEmpty());
    double calls = 0;
    for (const QString &name : metrics.calls())
        if (!name.startsWith(QLatin1String("MPI_File_")))
            calls += metrics.metricsFor(name).timeSeconds().mean().to_double();
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const double run = double(data->getSampledRuntimeMs()) / 1000.0;
    QVERIFY(run > 0);
    const double sampled = selection->psvModel()->mpiProportion(DataScope::MainThreadOnly) * run;
    QVERIFY2(qAbs(sampled - calls) <= 0.03 * run,
             qPrintable(QStringLiteral("%1 s of calls a process, %2 s sampled in MPI of %3 s")
                                .arg(calls)
                                .arg(sampled)
                                .arg(run)));
}

void tst_ExampleContent::fireWritesItsHeatOnlyWithOutput_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("output");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    QTest::newRow("baseline") << shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum")
                              << false;
    QTest::newRow("io") << shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum") << true;
    QTest::newRow("balanced") << shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum")
                              << false;
}

// The fire program writes its tiles' heat to a file only in the run that
// names one: there each rank writes what its recorded run wrote, the samples find the
// writes (so that the report counts time in I/O) and the rate it wrote at
// adds up over the run to what it wrote; the other runs write nothing.
void tst_ExampleContent::fireWritesItsHeatOnlyWithOutput()
{
    QFETCH(QString, profile);
    QFETCH(bool, output);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const double io = selection->psvModel()->getIOHits(DataScope::MainThreadOnly);
    if (!output) {
        QCOMPARE(io, 0.0);
        QVERIFY(!data->hasMetric(QStringLiteral("wchar_total")));
        return;
    }
    QVERIFY(io > 0);
    QVERIFY(data->hasMetric(QStringLiteral("wchar_total")));
    const ScalarMetric written = data->getMetricOrEmpty(QStringLiteral("wchar_total"));
    // Each rank writes what its process wrote in the recorded run beyond
    // the run that writes nothing (in whole snapshots' shares): Open MPI's
    // collective write leaves the writing to a few ranks.
    const ExampleRecording::Recording recording = ExampleRecordings::of(QStringLiteral("fire"));
    const ExampleRecording::Command *writing
            = recording.commandOf(QStringLiteral("FIRE_OUTPUT=heat.out mpirun -n 16 ./fire 1200"));
    const ExampleRecording::Command *baseline
            = recording.commandOf(QStringLiteral("mpirun -n 16 ./fire 1200"));
    QVERIFY(writing && baseline);
    double least = -1;
    double most = 0;
    double all = 0;
    for (auto it = writing->ranks.constBegin(); it != writing->ranks.constEnd(); ++it) {
        const quint64 without = baseline->ranks.value(it.key()).writeBytes;
        const quint64 snapshots = it->calls.value(QStringLiteral("MPI_File_write_all")).calls;
        QVERIFY(snapshots > 0);
        const quint64 beyond = it->writeBytes > without ? it->writeBytes - without : 0;
        const double bytes = double(beyond / snapshots * snapshots);
        least = least < 0 ? bytes : qMin(least, bytes);
        most = qMax(most, bytes);
        all += bytes;
    }
    QCOMPARE(written.min().to_double(), least);
    QCOMPARE(written.max().to_double(), most);
    QCOMPARE(written.sum().to_double(), all);
    double rated = 0;
    for (int s = 0; s < data->numSamples(); ++s) {
        const ScalarMetric *rate = data->findMetricAt(QStringLiteral("bytes_written"), s);
        QVERIFY(rate);
        const double seconds = double(data->timeAt(s + 1) - data->timeAt(s)) / 1000.0;
        rated += rate->mean().to_double() * seconds;
    }
    const double mean = written.mean().to_double();
    QVERIFY2(qAbs(rated - mean) <= 0.05 * mean,
             qPrintable(QStringLiteral("%1 bytes a rank written, %2 at the sampled rate")
                                .arg(mean)
                                .arg(rated)));
}

// The per-sample values of a metric over a profile's samples (a null
// entry where a sample holds none).
static QVector<const ScalarMetric *> valuesOf(const ProfilerData &data, const QString &id)
{
    QVector<const ScalarMetric *> values;
    for (int s = 0; s < data.numSamples(); ++s)
        values << data.findMetricAt(id, s);
    return values;
}

// Milliseconds from the run's start to where the slow example's array is
// filled and MPI starts, and to where MPI has started, in its model.
static std::pair<qint64, qint64> slowStartMs()
{
    const ExampleTimeline::Run run = ExampleSlow::run(ExampleRecordings::of(QStringLiteral("slow")),
                                                      ExampleSlow::firstRunSteps);
    const ExampleTimeline::Thread &thread = run.processes.first().main();
    qint64 filled = -1;
    qint64 started = -1;
    for (int i = 0; i < thread.phases().size() && started < 0; ++i) {
        const ExampleTimeline::Phase &phase = thread.phases().at(i);
        if (phase.call && filled < 0)
            filled = thread.startOf(i) / 1000;
        if (phase.call && phase.call->function == QLatin1String("MPI_Init"))
            started = (thread.startOf(i) + phase.us) / 1000;
    }
    return {filled, started};
}

// "Time in MPI calls" of the slow example is the time its ranks spend in
// their calls: none before MPI starts, on every process no more than a
// sample's length in a sample and than the run so far, and over the run
// what its MPI call statistics give.
void tst_ExampleContent::slowMpiTimeIsTheTimeOfItsCalls()
{
    const ProfilerData *data = read(QStringLiteral("examples/slow.lum"));
    QVERIFY(data);
    const QString id = QStringLiteral("mpi_call_time");
    const Metric *definition = data->getMetricDefinitions().getMetricById(id);
    QVERIFY(definition);
    QCOMPARE(definition->getUnits(), QStringLiteral("s"));
    const QVector<const ScalarMetric *> values = valuesOf(*data, id);
    const qint64 filled = slowStartMs().first;
    QVERIFY(filled > 0);
    double soFar = 0;
    double total = 0;
    for (int s = 0; s < values.size(); ++s) {
        QVERIFY2(values.at(s), qPrintable(QString::number(s)));
        const double least = values.at(s)->min().to_double();
        const double most = values.at(s)->max().to_double();
        const double end = double(data->timeAt(s + 1)) / 1000;
        // The sample times are whole milliseconds.
        const double length = end - double(data->timeAt(s)) / 1000 + 0.001;
        soFar += most;
        total += values.at(s)->sum().to_double();
        const QString where = QStringLiteral("sample %1 (%2 s to %3 s): %4 s to %5 s in MPI, %6 s so far")
                                      .arg(s)
                                      .arg(double(data->timeAt(s)) / 1000)
                                      .arg(end)
                                      .arg(least)
                                      .arg(most)
                                      .arg(soFar);
        QVERIFY2(least >= 0 && most <= length, qPrintable(where));
        QVERIFY2(soFar <= end + 0.001, qPrintable(where));
        if (data->timeAt(s + 1) <= filled)
            QVERIFY2(most == 0, qPrintable(where));
    }
    const MpiCallMetrics calls = data->getMpiCallMetrics();
    double took = 0;
    for (const QString &name : calls.calls())
        took += calls.metricsFor(name).timeSeconds().sum().to_double();
    QVERIFY(took > 0);
    QVERIFY2(qAbs(total - took) <= 1e-6 * took,
             qPrintable(QStringLiteral("%1 s in MPI over the samples, %2 s in the calls").arg(total).arg(took)));
}

// A recording of scripts/record-machine-code, as the tests read it: its
// build command, and of each line of the function (of any when empty) its
// classes' counts of the kind ("operations" or "samples").
struct RecordedCode
{
    QString builtWith;
    QMap<int, QHash<QString, qint64>> lines;
    // The samples perf found on each line, each once.
    QMap<int, qint64> sampled;
};

static RecordedCode recordedCode(const QString &name, const QString &function, const QString &kind)
{
    const ExampleMachineCode::Recording recording = ExampleMachineCode::of(name);
    RecordedCode code;
    code.builtWith = recording.builtWith;
    const bool sampled = kind == QLatin1String("samples");
    for (const ExampleMachineCode::Line &line : recording.lines) {
        if (!function.isEmpty() && line.function != function)
            continue;
        const QHash<QString, qint64> &counts = sampled ? line.samples : line.operations;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            code.lines[line.line][it.key()] += it.value();
        if (sampled)
            code.sampled[line.line] += line.sampled;
    }
    return code;
}

// The instruction classes by the line panel's names of them.
static const QHash<QString, QString> &instructionClassOf()
{
    static const QHash<QString, QString> classes {
            {QStringLiteral("Scalar floating-point"), QStringLiteral("instr_scalar_fp")},
            {QStringLiteral("Vector floating-point"), QStringLiteral("instr_vector_fp")},
            {QStringLiteral("Scalar integer"), QStringLiteral("instr_scalar_int")},
            {QStringLiteral("Vector integer"), QStringLiteral("instr_vector_int")},
            {QStringLiteral("Memory access"), QStringLiteral("instr_mem")},
            {QStringLiteral("Branch"), QStringLiteral("instr_branch")},
            {QStringLiteral("Other instructions"), QStringLiteral("instr_other")}};
    return classes;
}

static qint64 sum(const QHash<QString, qint64> &counts)
{
    return std::accumulate(counts.cbegin(), counts.cend(), qint64(0));
}

// The Yardstick of the slow example tells its instruction mix: its
// profile holds the counters a sampler records, so the scalar, vector and
// memory figures are supported, and they share the time the lines' mixes
// give.
void tst_ExampleContent::slowReportSupportsItsCpuFigures()
{
    yardstick *report = loadedReport(QStringLiteral("examples/slow.lum"));
    QVERIFY(report);
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    for (const char *figure : {"Scalar numeric ops:", "Vector numeric ops:", "Memory accesses:"}) {
        const QRegularExpressionMatch line
                = QRegularExpression(QRegularExpression::escape(QLatin1String(figure))
                                     + QStringLiteral(" +([^\n]*)\n"))
                          .match(QString::fromUtf8(text));
        QVERIFY2(line.hasMatch(), text.constData());
        QVERIFY2(!line.captured(1).contains(QLatin1String("not supported")),
                 qPrintable(line.captured(0)));
    }
    const double scalar = report->getMetricValue(QStringLiteral("cpu.scalarNumPercent")).toDouble();
    const double vector = report->getMetricValue(QStringLiteral("cpu.vectorNumPercent")).toDouble();
    const double memory = report->getMetricValue(QStringLiteral("cpu.memPercent")).toDouble();
    const QString figures = QStringLiteral("scalar %1%, vector %2%, memory %3%").arg(scalar).arg(vector).arg(memory);
    QVERIFY2(std::isfinite(scalar) && std::isfinite(vector) && std::isfinite(memory), qPrintable(figures));
    // The stride loop's line 87 takes most of the run: the figures are
    // near the mix of its instructions in the build (scalar arithmetic,
    // floating-point and integer, against memory accesses), its scaling on
    // vectors a little.
    const QHash<QString, qint64> stride
            = recordedCode(QStringLiteral("slow"), QStringLiteral("stride_"), QStringLiteral("operations"))
                      .lines.value(87);
    QVERIFY(!stride.isEmpty());
    const double scalarDue = 100.0
            * double(stride.value(QStringLiteral("instr_scalar_fp")) + stride.value(QStringLiteral("instr_scalar_int")))
            / double(sum(stride));
    const double memoryDue = 100.0 * double(stride.value(QStringLiteral("instr_mem"))) / double(sum(stride));
    QVERIFY2(qAbs(scalar - scalarDue) <= 10 && qAbs(memory - memoryDue) <= 10 && vector > 0
                     && vector < scalar,
             qPrintable(figures + QStringLiteral("; line 87: scalar %1%, memory %2%").arg(scalarDue).arg(memoryDue)));
}

void tst_ExampleContent::reportCountsComputeThreadsPerCore_data()
{
    QTest::addColumn<QString>("profile");
    // MPI ranks beside their library's progress threads, and ranks with an
    // OpenMP thread each.
    QTest::newRow("slow") << "examples/slow.lum";
    QTest::newRow("wave_openmp") << "lum/frontend/screenshots/wave_openmp.lum";
}

// The Yardstick's "Compute threads per used logical core" counts the
// threads that compute: on each node, the threads other than monitor
// threads allowed on each logical core any of them may use, averaged over
// those cores and then over the nodes the advisor data holds.
void tst_ExampleContent::reportCountsComputeThreadsPerCore()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QVERIFY(data->hasThreadAffinityData());
    const QMap<TAA::Phase, ThreadAffinitySnapshot> &snapshots = data->threadAffinityData().snapshots();
    QVERIFY(!snapshots.isEmpty());
    double weighted = 0;
    int nodes = 0;
    for (const ThreadAffinityExemplar &node : snapshots.last().exemplars()) {
        QMap<int, int> threadsOnCore;
        for (const ThreadAffinityProcessData &process : node.processes())
            for (const ThreadAffinityThreadData &thread : process.threadData()) {
                if (thread.threadType() == TAA::MpiMonitorThread
                    || thread.threadType() == TAA::GpuMonitorThread)
                    continue;
                for (int pu = 0; pu < AffinityMask::Bits; ++pu)
                    if (thread.affinityMask().testBit(pu))
                        ++threadsOnCore[pu];
            }
        QVERIFY(!threadsOnCore.isEmpty());
        const int threads = std::accumulate(threadsOnCore.cbegin(), threadsOnCore.cend(), 0);
        const int weight = node.numSimilarNodes() + 1;
        weighted += weight * double(threads) / double(threadsOnCore.size());
        nodes += weight;
    }
    const double due = weighted / nodes;

    yardstick *report = loadedReport(profile);
    QVERIFY(report);
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    const QRegularExpressionMatch line
            = QRegularExpression(QStringLiteral("Compute threads per used logical core: +([^ \n]*)"))
                      .match(QString::fromUtf8(text));
    QVERIFY2(line.hasMatch(), text.constData());
    QCOMPARE(line.captured(1), QString::number(due, 'f', 2));
}

void tst_ExampleContent::slowLinesShowTheirInstructionMix_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::newRow("the fill of line 12") << 12 << QStringLiteral("MAIN__");
    QTest::newRow("the stride loop of line 87") << 87 << QStringLiteral("stride_");
    QTest::newRow("the scaling of line 91") << 91 << QStringLiteral("stride_");
}

// The line panel shows the instruction mix of the slow example's lines,
// each class its share of the line's time to a sample's hit: the share of
// the line's instructions in its build that are of the class.
void tst_ExampleContent::slowLinesShowTheirInstructionMix()
{
    QFETCH(int, line);
    QFETCH(QString, function);
    const QHash<QString, qint64> counts
            = recordedCode(QStringLiteral("slow"), function, QStringLiteral("operations")).lines.value(line);
    QVERIFY2(!counts.isEmpty(), qPrintable(QStringLiteral("no instructions of line %1").arg(line)));
    const QString profile = QStringLiteral("examples/slow.lum");
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    QString file;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        const Position &at = item->position();
        if (at.line == line && QFileInfo(at.file.toString()).fileName() == QLatin1String("slow.f90"))
            file = at.file.toString();
    });
    QVERIFY(!file.isEmpty());
    LineInformationPanel panel;
    panel.setProfile(selection);
    panel.setLines(file, line, line);
    const QList<InstructionData> rows = panel.instructionsModel()->rows();
    QCOMPARE(rows.size(), instructionClassOf().size());
    for (const InstructionData &row : rows) {
        QVERIFY(row.total > 0);
        QVERIFY2(instructionClassOf().contains(row.label), qPrintable(row.label));
        const double shown = 100 * row.value / row.total;
        const double built = 100.0 * double(counts.value(instructionClassOf().value(row.label)))
                / double(sum(counts));
        QVERIFY2(qAbs(shown - built) <= 100 / row.total + 1e-9,
                 qPrintable(QStringLiteral("%1: %2% of %3 hits, %4% of the line's instructions")
                                    .arg(row.label)
                                    .arg(shown)
                                    .arg(row.total)
                                    .arg(built)));
    }
}

// The slow example's memory is what a run of it holds: its array
// constructor on line 12 peaks at about three times the array (a temporary
// of twice its size beside it), and once the temporary is freed the ranks
// hold the array and the MPI library.
void tst_ExampleContent::slowMemoryPeaksWhileTheArrayIsFilled()
{
    const ProfilerData *data = read(QStringLiteral("examples/slow.lum"));
    QVERIFY(data);
    const double array = 16000000.0 * 8;
    const auto [filled, started] = slowStartMs();
    double filling = 0;
    double least = HUGE_VAL;
    double most = 0;
    const QVector<const ScalarMetric *> values = valuesOf(*data, QStringLiteral("rss"));
    for (int s = 0; s < values.size(); ++s) {
        QVERIFY(values.at(s));
        if (data->timeAt(s) < filled) {
            filling = qMax(filling, values.at(s)->max().to_double());
        } else if (data->timeAt(s) > started && s + 2 < values.size()) {
            least = qMin(least, values.at(s)->min().to_double());
            most = qMax(most, values.at(s)->max().to_double());
        }
    }
    const QString figures = QStringLiteral("%1 B while filling, then %2 B to %3 B")
                                    .arg(filling)
                                    .arg(least)
                                    .arg(most);
    QVERIFY2(filling > 2.5 * array, qPrintable(figures));
    QVERIFY2(least >= array && most <= 1.1 * array + 16 * 1024 * 1024, qPrintable(figures));
}

// The NCCL example's durations are times: seconds, which the timeline
// shows with their unit, each no longer than its sample.
void tst_ExampleContent::ncclDurationsHaveUnits()
{
    const ProfilerData *data = read(ExampleComparison::ncclProfile);
    QVERIFY(data);
    for (const char *id : {"nccl_collective_op_duration", "nccl_p2p_op_duration"}) {
        const Metric *metric = data->getMetricDefinitions().getMetricById(QLatin1String(id));
        QVERIFY2(metric, id);
        QCOMPARE(metric->getUnits(), QStringLiteral("s"));
        QCOMPARE(metric->getDisplayUnits(), QStringLiteral("s"));
        const QVector<const ScalarMetric *> values = valuesOf(*data, QLatin1String(id));
        for (int s = 0; s < values.size(); ++s) {
            QVERIFY(values.at(s));
            const double length = double(data->timeAt(s + 1) - data->timeAt(s)) / 1000;
            QVERIFY2(values.at(s)->max().to_double() <= length,
                     qPrintable(QStringLiteral("%1: %2 s in a sample of %3 s")
                                        .arg(QLatin1String(id))
                                        .arg(values.at(s)->max().to_double())
                                        .arg(length)));
        }
    }
}

// The NCCL profile's frames are the calls of the program shipped beside
// it: each frame below another stands on a line of the source that calls
// the function the frame below it is in, and the program's NCCL calls are
// all there.
void tst_ExampleContent::ncclStacksFollowTheProgramsCalls()
{
    QFile source(mWindow->path(ExampleGpu::ncclSource));
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    const ProfilerData *data = read(ExampleComparison::ncclProfile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(ExampleComparison::ncclProfile);
    QVERIFY(selection);
    const QString name = QFileInfo(ExampleGpu::ncclSource).fileName();
    QStringList faults;
    QSet<QString> called;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        const PSVModelItem *parent = item->parent();
        if (!parent)
            return;
        const Position &at = parent->position();
        if (QFileInfo(at.file.toString()).fileName() != name)
            return;
        const QString function = item->position().function;
        const QString text = lines.value(at.line - 1);
        called.insert(function);
        if (!text.contains(function + QLatin1Char('(')))
            faults << QStringLiteral("%1 at line %2 (\"%3\") below %4")
                              .arg(function)
                              .arg(at.line)
                              .arg(text.trimmed(), at.function);
    });
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The host launches each step's operations and waits for the GPU.
    QVERIFY2(called.contains(QStringLiteral("cudaStreamSynchronize")),
             qPrintable(QStringList(called.values()).join(QLatin1Char(' '))));
    // Both kinds of operation move their buffers over the same link: their
    // times are as the buffers' sizes the source defines.
    const auto defined = [&lines](const char *macro) {
        for (const QString &line : lines) {
            const QRegularExpressionMatch match
                    = QRegularExpression(QStringLiteral("^#define %1 \\((\\d+) << (\\d+)\\)$")
                                                 .arg(QLatin1String(macro)))
                              .match(line);
            if (match.hasMatch())
                return double(match.captured(1).toLongLong() << match.captured(2).toInt());
        }
        return 0.0;
    };
    double collective = 0;
    double p2p = 0;
    for (const ScalarMetric *value : valuesOf(*data, QStringLiteral("nccl_collective_op_duration")))
        collective += value ? value->max().to_double() : 0;
    for (const ScalarMetric *value : valuesOf(*data, QStringLiteral("nccl_p2p_op_duration")))
        p2p += value ? value->max().to_double() : 0;
    QVERIFY(collective > 0 && p2p > 0 && defined("SWAPPED") > 0);
    const double due = defined("SUMMED") / defined("SWAPPED");
    QVERIFY2(qAbs(collective / p2p - due) <= 0.02 * due,
             qPrintable(QStringLiteral("%1 s collective, %2 s point-to-point, the buffers %3 to 1")
                                .arg(collective)
                                .arg(p2p)
                                .arg(due)));
}

void tst_ExampleContent::remarksAreWhatTheBuildPrints_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (int fixes = 0; fixes <= 3; ++fixes) {
        const ExampleProfiles::Program program = ExampleProfiles::vectorization(fixes);
        const QString profile = program.profiles.constFirst().path;
        QTest::newRow(qPrintable(profile)) << profile << program.source;
    }
    QTest::newRow("wave_openmp") << QStringLiteral("lum/frontend/screenshots/wave_openmp.lum")
                                 << QStringLiteral("examples/wave_openmp.c");
}

// The compiler remarks a profile of the vectorization example or of the
// OpenMP wave example carries are those its source's build command prints,
// each at its line and column with the kind of its report, and none where
// it prints none: what the pictures show is what a user building the
// source sees.
void tst_ExampleContent::remarksAreWhatTheBuildPrints()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QTemporaryDir folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    QString output;
    QString error;
    QVERIFY2(ExampleRemarks::buildWithItsCommand(mWindow->path(source), folder.path(), &output,
                                                 &error),
             qPrintable(error));
    QSet<QString> built;
    for (const ExampleRemarks::Remark &remark :
         ExampleRemarks::remarksOfBuild(output, QFileInfo(source).fileName()))
        built.insert(QStringLiteral("%1 %2 %3")
                             .arg(remark.line)
                             .arg(int(remark.kind))
                             .arg(remark.message));
    const QHash<QString, QSet<QString>> remarks = remarksOfProfile(mWindow->path(profile));
    QVERIFY2(remarks.contains(QFileInfo(source).fileName()),
             qPrintable(profile + QStringLiteral(" carries no remarks of ") + source));
    const QSet<QString> carried = remarks.value(QFileInfo(source).fileName());
    QStringList differ;
    for (const QString &remark : built - carried)
        differ << QStringLiteral("printed, not carried: ") + remark;
    for (const QString &remark : carried - built)
        differ << QStringLiteral("carried, not printed: ") + remark;
    differ.sort();
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

void tst_ExampleContent::recordedOutputIsWhatTheProgramPrints_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    const QHash<QString, QString> sources = sourcesOfProfiles();
    for (const QString &profile : mWindow->writtenProfiles()) {
        const ProfilerData *data = read(profile);
        QVERIFY(data);
        if (!data->getIOSummary().prologue().lines.empty()
            || !data->getIOSummary().epilogue().lines.empty())
            QTest::newRow(qPrintable(profile)) << profile << sources.value(profile);
    }
}

// The output a profile records is what its program prints, built with its
// "Built with" line and run as its "Run with" line says: each channel's
// lines, in whatever order the ranks' lines arrive.
void tst_ExampleContent::recordedOutputIsWhatTheProgramPrints()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QVERIFY2(!source.isEmpty(), qPrintable(profile));
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QMap<int, QStringList> recorded;
    for (const IOSummary::IOLine &line : data->getIOSummary().prologue().lines)
        recorded[int(line.channel)] << line.text;
    for (const IOSummary::IOLine &line : data->getIOSummary().epilogue().lines)
        recorded[int(line.channel)] << line.text;

    QTemporaryDir folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    QString output;
    QString error;
    QVERIFY2(ExampleRemarks::buildWithItsCommand(mWindow->path(source), folder.path(), &output,
                                                 &error),
             qPrintable(error));
    QFile file(mWindow->path(source));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList run = ExampleCommands::headerCommand(QString::fromUtf8(file.readAll()),
                                                     QStringLiteral("Run with"))
                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY2(!run.isEmpty(), qPrintable(source + QStringLiteral(" has no \"Run with\" line")));
    const QString program = QStandardPaths::findExecutable(run.takeFirst());
    QVERIFY2(!program.isEmpty(), "the run's program is not installed: install it with "
                                 "scripts/install-deps");
    // Open MPI runs more ranks than the machine has cores, as root, only
    // when told; the hardware probe leaves the X displays alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMPI_MCA_rmaps_base_oversubscribe"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HWLOC_COMPONENTS"), QStringLiteral("-gl"));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(environment);
    process.start(program, run);
    QVERIFY2(process.waitForFinished(120000), qPrintable(process.errorString()));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QMap<int, QStringList> printed;
    for (const auto &[channel, bytes] :
         {std::pair(int(IOChannel::Stdout), process.readAllStandardOutput()),
          std::pair(int(IOChannel::Stderr), process.readAllStandardError())}) {
        QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            printed[channel] = lines;
    }
    for (QStringList &lines : recorded)
        lines.sort();
    for (QStringList &lines : printed)
        lines.sort();
    QCOMPARE(recorded, printed);
}

// The debugger's example runs on the ranks of its "Run with" line, and
// each rank leaves MPI_Init once, never to come back: the samples find no
// more ranks in MPI_Init than the sample before, every rank calls it and
// MPI_Finalize once, and only the root reaches the receive of line 144.
void tst_ExampleContent::helloLeavesMpiInitOnceOnEachRank()
{
    const QString profile = QStringLiteral("lum/frontend/screenshots/hello.lum");
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QCOMPARE(data->numTargetProcs(), ExampleRemarks::helloRanks);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    for (const char *name : {"MPI_Init", "MPI_Finalize"}) {
        QVERIFY2(metrics.calls().contains(QLatin1String(name)), name);
        const ScalarMetric calls = metrics.metricsFor(QLatin1String(name)).numCalls();
        QVERIFY2(calls.min().to_double() == 1 && calls.max().to_double() == 1, name);
    }
    QFile file(mWindow->path(profile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    int samples = 0;
    int before = ExampleRemarks::helloRanks;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("sample")) {
            // The ranks in MPI_Init and on line 144 in the sample, in its
            // merged tree.
            int initialising = 0;
            int receiving = 0;
            int depth = 0;
            while (!reader.atEnd() && depth >= 0) {
                const QXmlStreamReader::TokenType token = reader.readNext();
                if (token == QXmlStreamReader::EndElement) {
                    --depth;
                    continue;
                }
                if (token != QXmlStreamReader::StartElement)
                    continue;
                ++depth;
                const QXmlStreamAttributes attributes = reader.attributes();
                const int ranks = attributes.value(QLatin1String("active_main_threads")).toInt();
                if (reader.name() != QLatin1String("node"))
                    continue;
                if (attributes.value(QLatin1String("function")) == QLatin1String("MPI_Init"))
                    initialising += ranks;
                if (attributes.value(QLatin1String("file")) == QLatin1String("hello.c")
                    && attributes.value(QLatin1String("line")) == QLatin1String("144"))
                    receiving += ranks;
            }
            QVERIFY2(initialising <= before,
                     qPrintable(QStringLiteral("sample %1: %2 ranks in MPI_Init after %3")
                                        .arg(samples)
                                        .arg(initialising)
                                        .arg(before)));
            QVERIFY2(receiving <= 1, qPrintable(QStringLiteral("sample %1: %2 ranks on line 144")
                                                        .arg(samples)
                                                        .arg(receiving)));
            before = initialising;
            ++samples;
        }
    }
    QVERIFY(samples > 0);
}

std::optional<SampledMpi> tst_ExampleContent::sampledMpiOf(const QString &profile)
{
    const ProfilerData *data = read(profile);
    if (!data)
        return std::nullopt;
    SampledMpi sampled;
    const int ranks = data->numTargetProcs();
    for (int s = 0; s < data->numSamples(); ++s) {
        const MultiSamplePSVModelRootItem *tree = mainThreadTree(profile, s);
        if (!tree)
            return std::nullopt;
        const double combined = tree->getTotalCombinedHits(DataScope::MainThreadOnly);
        sampled.inMpi << (combined > 0
                                  ? ranks * tree->getTotalMpiHits(DataScope::MainThreadOnly) / combined
                                  : 0.0);
        sampled.seconds << double(data->timeAt(s + 1) - data->timeAt(s)) / 1000.0;
    }
    return sampled;
}

void tst_ExampleContent::callTimesFitEachProcessesSamples_data()
{
    everyWrittenProfile();
}

// Each process's MPI calls take as long as its own main thread was sampled
// in MPI, within what sampling may miss, not only on average over the
// ranks. The samples merge the ranks, so the rule holds where it can be
// told apart: for every k, the k ranks whose calls took longest were
// together sampled in MPI no more often than the samples let k ranks be,
// and the k ranks whose calls took least no less often than the samples
// force on them. A rank's calls' time is known where it holds a function's
// least or most; elsewhere it lies between them.
void tst_ExampleContent::callTimesFitEachProcessesSamples()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    if (metrics.calls().isEmpty())
        QSKIP("no MPI call statistics");
    const int ranks = data->numTargetProcs();
    QVERIFY(ranks > 0);
    QVector<double> least(ranks, 0.0);
    QVector<double> most(ranks, 0.0);
    double calls = 0;
    for (const QString &name : metrics.calls()) {
        if (name.startsWith(QLatin1String("MPI_File_")))
            continue;
        const ScalarMetric seconds = metrics.metricsFor(name).timeSeconds();
        const double low = seconds.min().to_double();
        const double high = seconds.max().to_double();
        calls += seconds.sum().to_double();
        for (int rank = 0; rank < ranks; ++rank) {
            const bool exact = seconds.hasExactValue() || rank == seconds.minRank()
                || rank == seconds.maxRank();
            const double known = rank == seconds.maxRank() ? high : low;
            least[rank] += exact ? known : low;
            most[rank] += exact ? known : high;
        }
    }
    const std::optional<SampledMpi> sampled = sampledMpiOf(profile);
    QVERIFY(sampled);
    const int samples = sampled->inMpi.size();
    QVERIFY(samples > 0);
    double run = 0;
    double inMpi = 0;
    for (int s = 0; s < samples; ++s) {
        run += sampled->seconds.at(s);
        inMpi += sampled->inMpi.at(s) * sampled->seconds.at(s);
    }
    QVERIFY(run > 0);
    const double interval = run / samples;
    // Sampling error: a sample's length at the phases' edges and two
    // standard deviations of the count each rank's share gives.
    const auto error = [&](const QVector<int> &which) {
        double variance = 0;
        for (const int rank : which) {
            const double share = qBound(0.0, (least.at(rank) + most.at(rank)) / 2 / run, 1.0);
            variance += samples * share * (1 - share);
        }
        return interval * (1 + 2 * std::sqrt(variance));
    };
    QVector<int> all(ranks);
    std::iota(all.begin(), all.end(), 0);
    QVERIFY2(qAbs(calls - inMpi) <= error(all),
             qPrintable(QStringLiteral("%1: the ranks' calls took %2 s, their main threads were "
                                       "sampled %3 s in MPI (%4 samples of %5 s)")
                                .arg(profile)
                                .arg(calls)
                                .arg(inMpi)
                                .arg(samples)
                                .arg(interval)));
    QVector<int> byLeast = all;
    std::sort(byLeast.begin(), byLeast.end(),
              [&](int a, int b) { return least.at(a) > least.at(b); });
    QVector<int> byMost = all;
    std::sort(byMost.begin(), byMost.end(), [&](int a, int b) { return most.at(a) < most.at(b); });
    double longest = 0;
    double shortest = 0;
    for (int k = 1; k <= ranks; ++k) {
        double room = 0;
        double forced = 0;
        for (int s = 0; s < samples; ++s) {
            room += qMin(sampled->inMpi.at(s), double(k)) * sampled->seconds.at(s);
            forced += qMax(0.0, sampled->inMpi.at(s) - (ranks - k)) * sampled->seconds.at(s);
        }
        const QVector<int> top = byLeast.mid(0, k);
        const QVector<int> bottom = byMost.mid(0, k);
        longest += least.at(byLeast.at(k - 1));
        shortest += most.at(byMost.at(k - 1));
        QVERIFY2(longest <= room + error(top),
                 qPrintable(QStringLiteral("%1: the calls of the %2 busiest ranks (rank %3 the "
                                           "last) took %4 s at least, but the samples hold at most "
                                           "%5 s of MPI for %2 main threads")
                                    .arg(profile)
                                    .arg(k)
                                    .arg(byLeast.at(k - 1))
                                    .arg(longest)
                                    .arg(room)));
        QVERIFY2(shortest >= forced - error(bottom),
                 qPrintable(QStringLiteral("%1: the calls of the %2 least busy ranks (rank %3 the "
                                           "last) took %4 s at most, but the samples find their "
                                           "main threads %5 s in MPI at least")
                                    .arg(profile)
                                    .arg(k)
                                    .arg(byMost.at(k - 1))
                                    .arg(shortest)
                                    .arg(forced)));
    }
}

void tst_ExampleContent::mpiTimeIsOnlyInsideMpiAndWithinTheRun_data()
{
    everyWrittenProfile();
}

// "Time in MPI calls" is seconds a process spent in MPI calls over the
// sample's interval: never below zero nor longer than the sample, so that
// no process spends more than the run so far; some where a main thread is
// sampled in MPI and on every process where all are, less than the whole
// sample where none is; and over the run, on all processes, what their MPI
// calls took, so that none is counted outside MPI (before MPI_Init, say).
void tst_ExampleContent::mpiTimeIsOnlyInsideMpiAndWithinTheRun()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const QString id = QStringLiteral("mpi_call_time");
    if (!data->hasMetric(id) && !data->hasSampledMetric(id))
        QSKIP("records no \"Time in MPI calls\"");
    const Metric *definition = data->getMetricDefinitions().getMetricById(id);
    QVERIFY2(definition, qPrintable(profile + QStringLiteral(": no definition of ") + id));
    QVERIFY2(definition->getUnits() == QLatin1String("s"),
             qPrintable(QStringLiteral("%1: \"Time in MPI calls\" in \"%2\", not in seconds")
                                .arg(profile, definition->getUnits())));
    const std::optional<SampledMpi> sampled = sampledMpiOf(profile);
    QVERIFY(sampled);
    const int ranks = data->numTargetProcs();
    double soFar = 0;
    double total = 0;
    for (int s = 0; s < data->numSamples(); ++s) {
        const ScalarMetric *value = data->findMetricAt(id, s);
        QVERIFY2(value, qPrintable(QStringLiteral("%1: sample %2 has no %3").arg(profile).arg(s).arg(id)));
        const double low = value->min().to_double();
        const double high = value->max().to_double();
        const double start = double(data->timeAt(s)) / 1000;
        const double end = double(data->timeAt(s + 1)) / 1000;
        // The sample times are whole milliseconds.
        const double length = end - start + 0.001;
        const double inMpi = sampled->inMpi.at(s);
        soFar += high;
        total += value->sum().to_double();
        const QString where = QStringLiteral("%1, sample %2 (%3 s to %4 s, %5 of %6 main threads "
                                             "in MPI): %7 s to %8 s in MPI")
                                      .arg(profile)
                                      .arg(s)
                                      .arg(start)
                                      .arg(end)
                                      .arg(inMpi)
                                      .arg(ranks)
                                      .arg(low)
                                      .arg(high);
        QVERIFY2(low >= 0 && high <= length, qPrintable(where + QStringLiteral(": longer than the sample")));
        QVERIFY2(soFar <= end + 0.001 * (s + 1),
                 qPrintable(where + QStringLiteral(": %1 s in MPI by the sample's end").arg(soFar)));
        if (inMpi < 0.5)
            QVERIFY2(high < end - start,
                     qPrintable(where + QStringLiteral(": the whole sample in MPI, where none is")));
        else
            QVERIFY2(high > 0, qPrintable(where + QStringLiteral(": no time in the MPI it is in")));
        if (inMpi > ranks - 0.5)
            QVERIFY2(low > 0, qPrintable(where + QStringLiteral(": a process in MPI has no time in it")));
    }
    const MpiCallMetrics calls = data->getMpiCallMetrics();
    double took = 0;
    for (const QString &name : calls.calls())
        took += calls.metricsFor(name).timeSeconds().sum().to_double();
    QVERIFY2(qAbs(total - took) <= 0.01 * took + 0.001,
             qPrintable(QStringLiteral("%1: %2 s of \"Time in MPI calls\" over the samples and "
                                       "processes, %3 s in the MPI calls")
                                .arg(profile)
                                .arg(total)
                                .arg(took)));
}

// The processes and threads a source's "Run with" line starts: mpirun's
// -n ranks (one process without mpirun), and OMP_NUM_THREADS threads each
// (0 where it sets none).
struct RunWith
{
    int processes = 1;
    int threads = 0;
    QString line;
};

static std::optional<RunWith> runWithOf(const QString &sourcePath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    RunWith run;
    run.line = ExampleCommands::headerCommand(text, QStringLiteral("Run with"));
    // Several commands run one after the other: the first says it.
    const QList<ExampleCommands::Run> commands = ExampleCommands::runCommands(run.line);
    if (!commands.isEmpty()) {
        run.processes = commands.first().ranks;
        run.threads = commands.first().environment.value(QStringLiteral("OMP_NUM_THREADS")).toInt();
    }
    return run;
}

void tst_ExampleContent::profilesRunTheirRunWithLines_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    const QHash<QString, QString> sources = sourcesOfProfiles();
    for (const QString &profile : mWindow->writtenProfiles())
        QTest::newRow(qPrintable(profile)) << profile << sources.value(profile);
}

// Each profile is a run of its program as its source's "Run with" line
// starts it: that many processes, each sampled with its one main thread,
// and the OMP_NUM_THREADS it sets recorded of the run's environment, with
// no more threads a process than that; a program without a "Run with"
// line runs alone, as one process.
void tst_ExampleContent::profilesRunTheirRunWithLines()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    // Runs whose program gives no "Run with" line to hold them to, and why.
    static const QHash<QString, QString> exempt {
            {QStringLiteral("lum/frontend/screenshots/nccl-basic-p2p-coll-mix.lum"),
             QStringLiteral("an NCCL program across GPUs, whose source is not among the examples")},
    };
    if (exempt.contains(profile))
        QSKIP(qPrintable(exempt.value(profile)));
    QVERIFY2(!source.isEmpty(), qPrintable(profile + QStringLiteral(" names no example source")));
    const std::optional<RunWith> run = runWithOf(mWindow->path(source));
    QVERIFY2(run, qPrintable(source));
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const QString what = QStringLiteral("%1, a run of %2 (\"%3\")")
                                 .arg(profile, source,
                                      run->line.isEmpty() ? QStringLiteral("no Run with line")
                                                          : run->line);
    QVERIFY2(data->numTargetProcs() == run->processes,
             qPrintable(QStringLiteral("%1: %2 processes, not %3")
                                .arg(what)
                                .arg(data->numTargetProcs())
                                .arg(run->processes)));
    if (run->threads > 0) {
        QVERIFY2(data->ompNumThreads() == QSet<QString> {QString::number(run->threads)},
                 qPrintable(QStringLiteral("%1: OMP_NUM_THREADS %2, not %3")
                                    .arg(what, data->formatOmpNumThreads())
                                    .arg(run->threads)));
    }
    // Every sample holds at most one main thread a process, and some hold
    // all of them.
    double fullest = 0;
    for (int s = 0; s < data->numSamples(); ++s) {
        const MultiSamplePSVModelRootItem *tree = mainThreadTree(profile, s);
        QVERIFY(tree);
        const HitCounts &hits = tree->unscaledHitCounts(DataScope::MainThreadOnly);
        const double mains = hits.mActiveSelfAndChildHits.sum() + hits.mSleepingSelfAndChildHits.sum();
        QVERIFY2(mains <= run->processes + 1e-9,
                 qPrintable(QStringLiteral("%1: sample %2 holds %3 main threads")
                                    .arg(what)
                                    .arg(s)
                                    .arg(mains)));
        fullest = qMax(fullest, mains);
        // With OMP_NUM_THREADS, no more threads a process than it starts.
        if (run->threads > 0) {
            const std::unique_ptr<MultiSamplePSVModelRootItem> all(
                    data->mergedPSVModelWithoutSourceInfo(MergedTreeContext::take(nullptr),
                                                          DataScope::Threads, s, s));
            QVERIFY(all);
            const HitCounts &threads = all->unscaledHitCounts(DataScope::Threads);
            const double count = threads.mActiveSelfAndChildHits.sum()
                    + threads.mSleepingSelfAndChildHits.sum();
            QVERIFY2(count <= run->processes * run->threads + 1e-9,
                     qPrintable(QStringLiteral("%1: sample %2 holds %3 threads")
                                        .arg(what)
                                        .arg(s)
                                        .arg(count)));
        }
    }
    QVERIFY2(fullest > run->processes - 1e-9 || data->numSamples() == 0,
             qPrintable(QStringLiteral("%1: no sample holds every process's main thread (at most %2)")
                                .arg(what)
                                .arg(fullest)));
}

// The wave's steps are its update: a run waits for the neighbours' end
// points a few per cent of a step, in MPI_Recv and MPI_Sendrecv, and its
// send of one double returns at once. The call tree holds the time of
// each call on the line of compute that makes it, and the steps' on main's
// line that calls compute.
void tst_ExampleContent::waveWaitsInItsReceives()
{
    const QString profile = QStringLiteral("lum/frontend/screenshots/wave_c.lum");
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    QHash<int, double> compute;
    double steps = 0;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        const Position &at = item->position();
        const double hits = static_cast<const MultiSamplePSVModelItem *>(item)->getTotalCombinedHits(
                DataScope::MainThreadOnly);
        if (at.function == QLatin1String("compute"))
            compute[at.line] += hits;
        else if (at.function == QLatin1String("main") && at.line == 40)
            steps += hits;
    });
    QVERIFY(steps > 0);
    const double sendrecv = compute.value(71);
    const double receive = compute.value(76);
    const double send = compute.value(77);
    const QString shares = QStringLiteral("of the steps: MPI_Sendrecv %1%, MPI_Recv %2%, MPI_Send %3%")
                                   .arg(100 * sendrecv / steps)
                                   .arg(100 * receive / steps)
                                   .arg(100 * send / steps);
    QVERIFY2(send <= 0.02 * steps, qPrintable(shares));
    QVERIFY2(send + receive + sendrecv <= 0.1 * steps, qPrintable(shares));
    QVERIFY2(send <= receive + sendrecv, qPrintable(shares));
}

void tst_ExampleContent::ioMovesItsBlocks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("metric");
    QTest::newRow("read") << QStringLiteral("lum/frontend/screenshots/file-read.lum")
                          << METRIC_BYTES_READ_PER_SEC;
    QTest::newRow("write") << QStringLiteral("lum/frontend/screenshots/file-write.lum")
                           << METRIC_BYTES_WRITTEN_PER_SEC;
}

// The I/O example moves its whole file, its default blocks of its block
// size, at the rate its samples give over the run; it calls no MPI, so
// its run records no time in MPI calls.
void tst_ExampleContent::ioMovesItsBlocks()
{
    QFETCH(QString, profile);
    QFETCH(QString, metric);
    QFile file(mWindow->path(QStringLiteral("examples/io.c")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch blocks
            = QRegularExpression(QStringLiteral("^#define BLOCKS (\\d+)$"),
                                 QRegularExpression::MultilineOption)
                      .match(text);
    const QRegularExpressionMatch block
            = QRegularExpression(QStringLiteral("^#define BLOCK \\(1 << (\\d+)\\)$"),
                                 QRegularExpression::MultilineOption)
                      .match(text);
    QVERIFY(blocks.hasMatch() && block.hasMatch());
    const double moved = blocks.captured(1).toDouble() * double(1ull << block.captured(1).toInt());
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    QVERIFY(data->numSamples() > 0);
    const double interval = double(data->getSampledRuntimeMs()) / 1000.0 / data->numSamples();
    double bytes = 0;
    for (int s = 0; s < data->numSamples(); ++s) {
        const ScalarMetric *rate = data->findMetricAt(metric, s);
        QVERIFY2(rate, qPrintable(QStringLiteral("sample %1 has no %2").arg(s).arg(metric)));
        const ScalarMetric *mpi = data->findMetricAt(METRIC_MPI_TIME_IN_CALL, s);
        QVERIFY2(!mpi || mpi->max().to_double() == 0,
                 qPrintable(QStringLiteral("sample %1 has time in MPI calls").arg(s)));
        bytes += rate->sum().to_double() * interval;
    }
    QVERIFY2(qAbs(bytes - moved) <= 0.05 * moved,
             qPrintable(QStringLiteral("%1 bytes moved at the samples' rates over %2 s, the "
                                       "program moves %3")
                                .arg(bytes)
                                .arg(double(data->getSampledRuntimeMs()) / 1000.0)
                                .arg(moved)));
    // The process's own count of what its reads or writes moved.
    const bool written = metric == METRIC_BYTES_WRITTEN_PER_SEC;
    const double total = data->getMetricOrEmpty(written ? QStringLiteral("wchar_total")
                                                        : QStringLiteral("rchar_total"))
                                 .mean()
                                 .to_double();
    QVERIFY2(qAbs(total - moved) <= 0.05 * moved,
             qPrintable(QStringLiteral("the process %1 %2 bytes, the program moves %3")
                                .arg(written ? QStringLiteral("wrote") : QStringLiteral("read"))
                                .arg(total)
                                .arg(moved)));
}

void tst_ExampleContent::mmultRanksKeepToTheirOwnLines_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("analysis") << QStringLiteral("lum/frontend/screenshots/mmult_c_analysis_Ofast.lum");
    QTest::newRow("optimize") << QStringLiteral("lum/frontend/screenshots/mmult_c_optimize_Ofast.lum");
}

// Rank 0 sends the rows of A from line 105 while the others wait for
// theirs on line 107, and no rank multiplies before every rank has its
// rows and B: a sample that finds a process on either line finds none in
// the multiplication (line 110), and one process at most on line 105.
void tst_ExampleContent::mmultRanksKeepToTheirOwnLines()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    int sending = 0;
    int waiting = 0;
    for (int s = 0; s < data->numSamples(); ++s) {
        const MultiSamplePSVModelRootItem *tree = mainThreadTree(profile, s);
        QVERIFY(tree);
        QHash<int, double> lines;
        walk(tree, [&](const PSVModelItem *item) {
            const Position &at = item->position();
            if (at.function == QLatin1String("main")
                && at.file.toString().endsWith(QLatin1String("mmult.c")))
                lines[at.line] += static_cast<const MultiSamplePSVModelItem *>(item)
                                          ->getTotalCombinedHits(DataScope::MainThreadOnly);
        });
        const double send = lines.value(105);
        const double receive = lines.value(107);
        sending += send > 0;
        waiting += receive > 0;
        QVERIFY2((send == 0 && receive == 0) || lines.value(110) == 0,
                 qPrintable(QStringLiteral("sample %1: %2 on line 105, %3 on line 107, %4 "
                                           "multiplying")
                                    .arg(s)
                                    .arg(send)
                                    .arg(receive)
                                    .arg(lines.value(110))));
    }
    // The sends of A and their receives take a sample or two.
    QVERIFY2(sending > 0 && waiting > 0,
             qPrintable(QStringLiteral("%1 samples on line 105, %2 on line 107").arg(sending).arg(waiting)));
}

void tst_ExampleContent::mmultLinesAreWhatPerfFound_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("hottest");
    QTest::newRow("analysis") << QStringLiteral("lum/frontend/screenshots/mmult_c_analysis_Ofast.lum")
                              << QStringLiteral("mmult") << QStringLiteral("Built with") << 75;
    QTest::newRow("optimize") << QStringLiteral("lum/frontend/screenshots/mmult_c_optimize_Ofast.lum")
                              << QStringLiteral("mmult-optimised") << QStringLiteral("Optimised build")
                              << 73;
}

// The lines of the matrix multiplication share its time as perf found
// them in a run of the build the profile is of, and each line shows the
// classes of the instructions perf found its samples on: perf finds most
// of it on the loop over a row of B (line 75) one row of C at a time, and
// on the loop that uses each entry of B for four rows (line 73) in the
// optimised build, whose run prints the same checksum.
void tst_ExampleContent::mmultLinesAreWhatPerfFound()
{
    QFETCH(QString, profile);
    QFETCH(QString, recording);
    QFETCH(QString, label);
    QFETCH(int, hottest);
    const RecordedCode code = recordedCode(recording, QStringLiteral("mmult"), QStringLiteral("samples"));
    QVERIFY2(!code.lines.isEmpty(), qPrintable(recording + QStringLiteral(": no samples in mmult")));
    // The recording is of the source's build by the line of the label.
    QFile source(mWindow->path(QStringLiteral("examples/mmult.c")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString built = ExampleCommands::headerCommand(QString::fromUtf8(source.readAll()), label);
    QVERIFY(!built.isEmpty());
    QCOMPARE(code.builtWith, built);
    // Perf's most, on the line the pictures show, and the run's checksum
    // that of the build before.
    int most = 0;
    for (auto it = code.sampled.cbegin(); it != code.sampled.cend(); ++it)
        if (!most || it.value() > code.sampled.value(most))
            most = it.key();
    QCOMPARE(most, hottest);
    const auto checksum = [](const QString &name) {
        const QRegularExpression said(QStringLiteral("checksum (\\S+)$"));
        for (const QString &printed : ExampleMachineCode::of(name).printed) {
            const QRegularExpressionMatch match = said.match(printed);
            if (match.hasMatch())
                return match.captured(1);
        }
        return QString();
    };
    const QString printedSum = checksum(recording);
    QVERIFY(!printedSum.isEmpty());
    // The optimised build computes what the plain one does.
    if (recording != QLatin1String("mmult"))
        QCOMPARE(printedSum, checksum(QStringLiteral("mmult")));
    const QHash<QString, QString> &classOf = instructionClassOf();
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    QString file;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        if (item->position().function == QLatin1String("mmult"))
            file = item->position().file.toString();
    });
    QVERIFY(!file.isEmpty());
    // A line's share of the samples counts each sample once, though an
    // instruction with an operand in memory gives it to two classes.
    const qint64 recorded = std::accumulate(code.sampled.cbegin(), code.sampled.cend(), qint64(0));
    LineInformationPanel panel;
    panel.setProfile(selection);
    QMap<int, QList<InstructionData>> shown;
    double hits = 0;
    for (int line = 66; line <= 82; ++line) {
        panel.setLines(file, line, line);
        const QList<InstructionData> rows = panel.instructionsModel()->rows();
        if (!rows.isEmpty())
            hits += rows.constFirst().total;
        shown.insert(line, rows);
    }
    QVERIFY(hits > 0);
    QStringList faults;
    for (int line = 66; line <= 82; ++line) {
        const QList<InstructionData> &rows = shown.value(line);
        const QHash<QString, qint64> counts = code.lines.value(line);
        const double total = rows.isEmpty() ? 0 : rows.constFirst().total;
        const double share = total / hits;
        const double due = double(code.sampled.value(line)) / double(recorded);
        // The samples' spread about the line's share, three times over.
        const double spread = 3 * std::sqrt(due * (1 - due) / hits) + 1 / hits;
        if (qAbs(share - due) > spread)
            faults << QStringLiteral("line %1: %2% of the multiplication's hits, perf found %3%")
                              .arg(line)
                              .arg(100 * share)
                              .arg(100 * due);
        for (const InstructionData &row : rows) {
            const double classShare = total > 0 ? row.value / total : 0;
            QVERIFY2(classOf.contains(row.label), qPrintable(row.label));
            const double classDue = counts.isEmpty()
                    ? 0
                    : double(counts.value(classOf.value(row.label))) / double(sum(counts));
            if (qAbs(classShare - classDue) > 3 / total + 0.01)
                faults << QStringLiteral("line %1 %2: %3% of %4 hits, perf found %5%")
                                  .arg(line)
                                  .arg(row.label)
                                  .arg(100 * classShare)
                                  .arg(total)
                                  .arg(100 * classDue);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The Caliper example's floating-point share of a sample is that of the
// lines its ranks ran: of their instructions in the program's build, none
// in MPI. No sample's share is above the largest of its lines', and the
// stride loop's line 90 holds the run's most.
void tst_ExampleContent::caliperFloatingPointIsItsLinesInstructions()
{
    const RecordedCode code = recordedCode(QStringLiteral("caliper-slow"), QString(),
                                           QStringLiteral("operations"));
    QVERIFY(!code.lines.isEmpty());
    double most = 0;
    for (const QHash<QString, qint64> &counts : code.lines)
        most = qMax(most, 100.0 * double(counts.value(QStringLiteral("instr_scalar_fp"))
                                         + counts.value(QStringLiteral("instr_vector_fp")))
                                / double(sum(counts)));
    const QHash<QString, qint64> stride = code.lines.value(90);
    QVERIFY(!stride.isEmpty());
    const double strideShare = 100.0 * double(stride.value(QStringLiteral("instr_scalar_fp"))
                                              + stride.value(QStringLiteral("instr_vector_fp")))
            / double(sum(stride));
    const ProfilerData *data = read(QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"));
    QVERIFY(data);
    const QVector<const ScalarMetric *> values = valuesOf(*data, METRIC_INSTR_FP);
    double peak = 0;
    for (int s = 0; s < values.size(); ++s) {
        QVERIFY(values.at(s));
        const double value = values.at(s)->max().to_double();
        QVERIFY2(value <= most + 1e-6,
                 qPrintable(QStringLiteral("sample %1: %2% floating-point, its lines' most %3%")
                                    .arg(s)
                                    .arg(value)
                                    .arg(most)));
        peak = qMax(peak, value);
    }
    // A sample spent in the stride loop is nearly all line 90's.
    QVERIFY2(peak >= 0.9 * strideShare,
             qPrintable(QStringLiteral("at most %1%, line 90's %2%").arg(peak).arg(strideShare)));
}

// The custom metrics' run of the polling program lasts what its default
// rounds take at the pace a run of it measured.
void tst_ExampleContent::customMetricsRunLastsItsRounds()
{
    QFile file(mWindow->path(QStringLiteral("examples/interrupts.c")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch rounds
            = QRegularExpression(QStringLiteral("^#define ROUNDS (\\d+)\\b"),
                                 QRegularExpression::MultilineOption)
                      .match(QString::fromUtf8(file.readAll()));
    QVERIFY(rounds.hasMatch());
    const double ms = rounds.captured(1).toDouble()
            * ExamplePrograms::pollNsPerRound(ExampleRecordings::of(QStringLiteral("interrupts"))) / 1e6;
    const ProfilerData *data
            = read(QStringLiteral("lum/frontend/screenshots/custom-metrics.lum"));
    QVERIFY(data);
    const double run = double(data->getSampledRuntimeMs());
    QVERIFY2(qAbs(run - ms) <= 0.05 * ms,
             qPrintable(QStringLiteral("a run of %1 ms, its %2 rounds take %3 ms")
                                .arg(run)
                                .arg(rounds.captured(1))
                                .arg(ms)));
}

// The functions each sample of a profile finds a thread in, by the sample.
static QVector<QSet<QString>> functionsOfSamples(const ProfilerData &data)
{
    QVector<QSet<QString>> functions;
    for (const QVariant &copy : data.samplesAsVariantList()) {
        QSet<QString> found;
        const Sample sample = copy.value<Sample>();
        if (const PSVModelItem *root = sample.psv())
            walk(root, [&found](const PSVModelItem *node) { found.insert(node->position().function); });
        functions << found;
    }
    return functions;
}

void tst_ExampleContent::setUpAndOutputRunOnceAtTheEnds_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("output");
    QTest::newRow("caliper") << "kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"
                             << "init" << "stride" << "output";
    QTest::newRow("spe") << "kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum" << "init"
                         << "stride" << "";
}

// A program that fills its array once before its loop and writes its
// results once after it is found filling only before the loop and writing
// only after it, on every rank.
void tst_ExampleContent::setUpAndOutputRunOnceAtTheEnds()
{
    QFETCH(QString, profile);
    QFETCH(QString, setUp);
    QFETCH(QString, loop);
    QFETCH(QString, output);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const QVector<QSet<QString>> functions = functionsOfSamples(*data);
    int firstLoop = -1;
    int lastLoop = -1;
    for (int s = 0; s < functions.size(); ++s) {
        if (!functions.at(s).contains(loop))
            continue;
        firstLoop = firstLoop < 0 ? s : firstLoop;
        lastLoop = s;
    }
    QVERIFY(firstLoop >= 0);
    int setUps = 0;
    for (int s = 0; s < functions.size(); ++s) {
        if (functions.at(s).contains(setUp)) {
            ++setUps;
            QVERIFY2(s < firstLoop, qPrintable(QStringLiteral("%1 in sample %2, %3 from sample %4")
                                                       .arg(setUp)
                                                       .arg(s)
                                                       .arg(loop)
                                                       .arg(firstLoop)));
        }
        if (!output.isEmpty() && functions.at(s).contains(output))
            QVERIFY2(s > lastLoop, qPrintable(QStringLiteral("%1 in sample %2, %3 until sample %4")
                                                      .arg(output)
                                                      .arg(s)
                                                      .arg(loop)
                                                      .arg(lastLoop)));
    }
    QVERIFY(setUps > 0);
}

void tst_ExampleContent::registerLinesCauseNoCacheRefills_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("registers");
    QTest::addColumn<int>("load");
    QTest::addColumn<QString>("sampled");
    // The line that picks the bin, and the load of a(i) with the stride,
    // timed apart; the inner loop's own line, and the load of B down a
    // column, as perf sampled the run.
    QTest::newRow("slow") << "kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum" << 112 << 114
                          << QString();
    QTest::newRow("matrix") << "kivdocs/userguide/screenshot-src/spe/matrix_spe.lum" << 41 << 42
                            << "spe-matrix";
}

// The refills of the level 1 data cache the SPE tables count are a line's
// own loads' and stores': a line that works in registers is sampled, but
// refills nothing, while the load beside it that waits for memory refills
// the most of any line. The time of the two is theirs in the run: where
// perf sampled it (its samples of a stalled load land on the instruction
// after it, the loop's), the two lines' shares of perf's samples, else the
// small share of the register line that timing them apart gave.
void tst_ExampleContent::registerLinesCauseNoCacheRefills()
{
    QFETCH(QString, profile);
    QFETCH(int, registers);
    QFETCH(int, load);
    QFETCH(QString, sampled);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const DataScope::Enum scope = selection->dataScopeForCurrentViewMode();
    QHash<int, double> hits;
    walk(selection->psvModel(), [&](const PSVModelItem *item) {
        hits[item->position().line]
                += static_cast<const MultiSamplePSVModelItem *>(item)->getTotalSelfHits(scope);
    });
    QVERIFY2(hits.value(registers) > 0, qPrintable(QString::number(registers)));
    const QString shown = QStringLiteral("line %1: %2 hits, line %3: %4")
                                  .arg(registers)
                                  .arg(hits.value(registers))
                                  .arg(load)
                                  .arg(hits.value(load));
    if (sampled.isEmpty()) {
        QVERIFY2(hits.value(registers) * 5 < hits.value(load), qPrintable(shown));
    } else {
        const ExampleRecording::Recording recording = ExampleRecordings::of(sampled);
        const QString file = QFileInfo(recording.source).fileName();
        quint64 onRegisters = 0;
        quint64 onLoad = 0;
        for (const ExampleRecording::LineSamples &line : recording.run().lines.value(file)) {
            onRegisters += line.line == registers ? line.samples : 0;
            onLoad += line.line == load ? line.samples : 0;
        }
        QVERIFY2(onRegisters + onLoad > 0, qPrintable(sampled));
        const double share = hits.value(registers) / (hits.value(registers) + hits.value(load));
        const double due = double(onRegisters) / double(onRegisters + onLoad);
        QVERIFY2(qAbs(share - due) <= 0.05,
                 qPrintable(shown + QStringLiteral("; perf: %1 and %2 samples").arg(onRegisters).arg(onLoad)));
    }
    const PositionMetricTable refills
            = data->getSpePositionMetricTables().table(QStringLiteral("l1d_refill"));
    QVERIFY(!refills.isNull());
    double most = 0;
    int mostAt = 0;
    for (const Position &position : refills.positions()) {
        const double events = refills.metricFor(position).max().to_double();
        QVERIFY2(position.line != registers || events == 0,
                 qPrintable(QStringLiteral("line %1 refills %2").arg(registers).arg(events)));
        if (events > most) {
            most = events;
            mostAt = position.line;
        }
    }
    QCOMPARE(mostAt, load);
}

void tst_ExampleContent::caliperMetricsHaveUnits()
{
    const ProfilerData *data
            = read(QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"));
    QVERIFY(data);
    const QMap<QString, Metric> metrics = data->getMetricDefinitions().getAllMetrics();
    int shown = 0;
    for (const Metric &metric : metrics) {
        if (!data->hasSampledMetric(metric.getId()))
            continue;
        ++shown;
        QVERIFY2(!metric.getUnits().isEmpty(), qPrintable(metric.getId()));
        QVERIFY2(!metric.getDisplayUnits().isEmpty(), qPrintable(metric.getId()));
    }
    QVERIFY(shown >= 2);
    QCOMPARE(metrics.value(METRIC_RSS).getUnits(), QStringLiteral("B"));
    QCOMPARE(metrics.value(METRIC_INSTR_FP).getUnits(), QStringLiteral("%"));
}

// The Caliper example's ranks hold their 128 MB array from its filling on,
// before the loop starts, and hold little besides; they free it before
// MPI finishes.
void tst_ExampleContent::caliperMemoryHoldsTheArrayFromItsFilling()
{
    const QString profile = QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum");
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const double array = 16000000.0 * 8;
    const QVector<QSet<QString>> functions = functionsOfSamples(*data);
    const QVector<const ScalarMetric *> values = valuesOf(*data, QStringLiteral("rss"));
    QCOMPARE(values.size(), functions.size());
    int loops = 0;
    for (int s = 0; s < values.size(); ++s) {
        QVERIFY(values.at(s));
        if (!functions.at(s).contains(QStringLiteral("stride")))
            continue;
        ++loops;
        const QString figures = QStringLiteral("sample %1: %2 B to %3 B")
                                        .arg(s)
                                        .arg(values.at(s)->min().to_double())
                                        .arg(values.at(s)->max().to_double());
        QVERIFY2(values.at(s)->min().to_double() >= array, qPrintable(figures));
        QVERIFY2(values.at(s)->max().to_double() <= 1.1 * array + 16 * 1024 * 1024,
                 qPrintable(figures));
    }
    QVERIFY(loops > 0);
    QVERIFY2(values.last()->max().to_double() < array,
             qPrintable(QString::number(values.last()->max().to_double())));
}

void tst_ExampleContent::slowBuildsSpendTheirCallsInMpi_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("caliper") << "kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum";
    QTest::newRow("spe") << "kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum";
}

// The builds of the slow example call MPI, and their samples find them
// there about as long as their calls take.
void tst_ExampleContent::slowBuildsSpendTheirCallsInMpi()
{
    QFETCH(QString, profile);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    QVERIFY(!metrics.calls().isEmpty());
    double calls = 0;
    for (const QString &name : metrics.calls())
        calls += metrics.metricsFor(name).timeSeconds().mean().to_double();
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const double sampled = selection->psvModel()->mpiProportion(DataScope::MainThreadOnly)
            * double(data->getSampledRuntimeMs()) / 1000.0;
    QVERIFY2(sampled > 0 && qAbs(sampled - calls) <= 0.25 * calls,
             qPrintable(QStringLiteral("%1 s sampled in MPI, %2 s of calls").arg(sampled).arg(calls)));
}

void tst_ExampleContent::vectorizationLoopsTakeTheirRunsShares_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("fixes");
    for (int fixes = 0; fixes <= 3; ++fixes) {
        const QString profile = ExampleProfiles::vectorization(fixes).profiles.constFirst().path;
        QTest::newRow(qPrintable(profile)) << profile << fixes;
    }
}

// Each loop of a vectorization profile takes the share of the run that a
// timed run of its build gives it, to a per cent: main's own time is the
// loop that fills the array, the other three have their functions.
void tst_ExampleContent::vectorizationLoopsTakeTheirRunsShares()
{
    QFETCH(QString, profile);
    QFETCH(int, fixes);
    const ProfilerData *data = read(profile);
    QVERIFY(data);
    ProfilerDataSelection *selection = select(profile);
    QVERIFY(selection);
    const DataScope::Enum scope = selection->dataScopeForCurrentViewMode();
    const auto *functions = static_cast<const MultiSamplePSVModelItem *>(selection->functionsModel());
    QVERIFY(functions);
    QHash<QString, double> self;
    for (int i = 0; i < functions->childCount(); ++i) {
        const auto *row = static_cast<const MultiSamplePSVModelItem *>(functions->childAt(i));
        self[row->displayName().section(QLatin1Char(' '), 0, 0)] += row->getTotalSelfHits(scope);
    }
    const double whole = selection->psvModel()->getTotalCombinedHits(scope);
    QVERIFY(whole > 0);
    const ExampleRemarks::LoopTimes times = ExampleRemarks::vectorizationLoopTimes(fixes);
    const double run = double(times.fill + times.reduce + times.scan + times.copy);
    const std::pair<const char *, qint64> loops[] = {
            {"main", times.fill}, {"reduce", times.reduce}, {"scan", times.scan}, {"copy", times.copy}};
    QStringList shares;
    bool near = true;
    for (const auto &[function, us] : loops) {
        const double share = 100 * self.value(QLatin1String(function)) / whole;
        const double timed = 100 * double(us) / run;
        near = near && qAbs(share - timed) <= 1.0;
        shares << QStringLiteral("%1 %2% (timed %3%)").arg(QLatin1String(function)).arg(share).arg(timed);
    }
    QVERIFY2(near, qPrintable(shares.join(QStringLiteral(", "))));
}

SCENE_TEST_MAIN(tst_ExampleContent)
#include "tst_examplecontent.moc"
