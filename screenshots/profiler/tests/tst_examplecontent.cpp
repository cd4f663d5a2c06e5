// The example profiles agree with their programs and with themselves: each
// opens in the real window beside its source rather than beside the page
// of missing debugging information, every frame of its call tree names a
// statement of its source inside the function the frame names, every line
// it times shows that time in the source view and the line panel, its
// process count holds every rank its advisor data shows and is one for a
// program that calls no MPI, it names the source it was run from, its MPI
// call times add up to what the calls took and to no more than the run
// spent in MPI, its calls move the messages of its source between the
// partners of its source, the Functions view's own times add up to the
// whole, and the comparison's runs hold samples enough for an alignment
// point to be a line of the timeline.
#include "profilerwindow.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainer.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "testing/examplecomparison.h"

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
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
    sources.insert(ExampleComparison::currentProfile(), QStringLiteral("examples/slow.f90"));
    return sources;
}

// What one call of each MPI function moves in an example, as its source
// passes counts and types (a call to MPI_PROC_NULL moves nothing), and
// the ranks that trade with one another.
struct SourceCalls
{
    QHash<QString, quint64> bytes;
    std::function<bool(int, int)> partners;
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
                             {QStringLiteral("MPI_File_close"), 0}},
                            fireNeighbours};
    return {
        {QStringLiteral("examples/slow.lum"),
         {{{QStringLiteral("MPI_Send"), 1024 * 8},
           {QStringLiteral("MPI_Recv"), 1024 * 8},
           {QStringLiteral("MPI_Allreduce"), 8}},
          [](int a, int b) { return (a + 1) % 3 == b || (b + 1) % 3 == a; }}},
        {shots + QStringLiteral("wave_openmp.lum"),
         {{{QStringLiteral("MPI_Isend"), 8},
           {QStringLiteral("MPI_Recv"), 8},
           {QStringLiteral("MPI_Waitall"), 0},
           {QStringLiteral("MPI_Reduce"), 8}},
          [](int a, int b) { return qAbs(a - b) == 1; }}},
        // Each rank sends the token's 1024 doubles on to the next only.
        {shots + QStringLiteral("mpicommmatrix_ring64.lum"),
         {{{QStringLiteral("MPI_Init"), 0},
           {QStringLiteral("MPI_Send"), 1024 * 8},
           {QStringLiteral("MPI_Recv"), 1024 * 8},
           {QStringLiteral("MPI_Finalize"), 0}},
          [](int a, int b) { return (a + 1) % 64 == b; }}},
        {shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"), fire},
        {shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"), fire},
        {shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"), fire},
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
    void timedLinesShowTheirTime_data();
    void timedLinesShowTheirTime();
    void processesHoldTheAdvisorsRanks_data();
    void processesHoldTheAdvisorsRanks();
    void serialProgramsRunOneProcess_data();
    void serialProgramsRunOneProcess();
    void profilesNameTheirSources_data();
    void profilesNameTheirSources();
    void callTimesAddUpToWhatTheCallsTook();
    void callTimesFitTheRunsMpiTime_data();
    void callTimesFitTheRunsMpiTime();
    void callsMoveTheSourcesMessages_data();
    void callsMoveTheSourcesMessages();
    void functionsSelfTimesAddUpToTheWhole_data();
    void functionsSelfTimesAddUpToTheWhole();
    void openMpRegionsAreNamed_data();
    void openMpRegionsAreNamed();
    void alignmentPointsAreLines();

private:
    bool load(const QString &profile, const QString &baseline = QString());
    std::unique_ptr<ProfilerData> read(const QString &relative) const;
    // The profile's whole run selected as the window selects it, its trees
    // built; null when it could not be read or selected.
    std::unique_ptr<ProfilerDataSelection> select(const ProfilerData &data);
    void everyWrittenProfile();

    std::unique_ptr<ProfilerWindow> mWindow;
    LUMNomenclature mNomenclature;
};

void tst_ExampleContent::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    mWindow = std::make_unique<ProfilerWindow>();
    QVERIFY(mWindow->examplesWritten);
}

void tst_ExampleContent::cleanupTestCase()
{
    mWindow->logic->endExplorePhase(false);
    mWindow.reset();
}

// Loads the profile as the File menu does and waits until the window has
// shown it and looked for its sources.
bool tst_ExampleContent::load(const QString &profile, const QString &baseline)
{
    LUMMainGUI *gui = mWindow->logic.get();
    if (!gui->loadProfileFile(profile, baseline))
        return false;
    const bool shown = QTest::qWaitFor([&] { return mWindow->explored(profile); }, 60000);
    // A question about the code's directories would hold the next load.
    for (QDialog *question : MainWindow::getWindow()->findChildren<QDialog *>(
                 QStringLiteral("LUMMainGUI::internalDirsDialog"))) {
        question->hide();
        question->deleteLater();
    }
    return shown;
}

std::unique_ptr<ProfilerData> tst_ExampleContent::read(const QString &relative) const
{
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
    return data;
}

std::unique_ptr<ProfilerDataSelection> tst_ExampleContent::select(const ProfilerData &data)
{
    auto selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, &mNomenclature);
    if (!selection->setProfilerData(const_cast<ProfilerData *>(&data)) || !selection->psvModel())
        return nullptr;
    return selection;
}

void tst_ExampleContent::everyWrittenProfile()
{
    QTest::addColumn<QString>("profile");
    for (const QString &path : mWindow->writtenProfiles())
        QTest::newRow(qPrintable(path)) << path;
}

void tst_ExampleContent::opensBesideItsSource_data()
{
    everyWrittenProfile();
}

// A run records where its program starts, so the window opens no page of
// missing debugging information beside the source it shows.
void tst_ExampleContent::opensBesideItsSource()
{
    QFETCH(QString, profile);
    QVERIFY(load(mWindow->path(profile)));
    QStringList tabs;
    for (const CodeViewContainer *view :
         MainWindow::getWindow()->findChildren<CodeViewContainer *>())
        for (int i = 0; i < view->count(); ++i)
            tabs << view->tabText(i);
    QVERIFY2(!tabs.contains(QStringLiteral("Missing Debugging Information")),
             qPrintable(tabs.join(QLatin1Char('|'))));
    const ProfilerData *data = mWindow->logic->profilerDataSelection()->currentProfilerData();
    QVERIFY(!data->entryFunctionPositions().isEmpty());
    // The source it opens on, where the examples have it, is found wherever
    // the profile is kept, not asked for on the missing-source page.
    const CodeEditor *editor = mWindow->logic->getActiveCodeEditor();
    QVERIFY(editor);
    bool laidOut = false;
    for (const char *folder : {"examples", "kivdocs", "lum"}) {
        QDirIterator it(mWindow->path(QLatin1String(folder)),
                        {QFileInfo(editor->getDebugPath()).fileName()}, QDir::Files,
                        QDirIterator::Subdirectories);
        laidOut = laidOut || it.hasNext();
    }
    if (laidOut)
        QTRY_VERIFY2(!editor->isMissingLocal(), qPrintable(editor->getDebugPath()));
}

void tst_ExampleContent::framesNameStatementsOfTheirFunctions_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        QTest::newRow(qPrintable(example.profile)) << example.profile << example.source;
    QTest::newRow(qPrintable(ExampleComparison::currentProfile()))
            << ExampleComparison::currentProfile() << QStringLiteral("examples/slow.f90");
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

    QVERIFY(load(mWindow->path(profile)));
    const PSVModelItem *root = mWindow->logic->profilerDataSelection()->psvModel();
    QVERIFY(root);
    int checked = 0;
    std::vector<const PSVModelItem *> pending {root};
    while (!pending.empty()) {
        const PSVModelItem *node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
        const Position &at = node->position();
        if (at.line <= 0 || QFileInfo(at.file.toString()).fileName() != name)
            continue;
        const QString where = QStringLiteral("%1@%2:%3").arg(at.function, at.file).arg(at.line);
        QVERIFY2(at.line <= text.size() && isCode(text.at(at.line - 1), name), qPrintable(where));
        const Lines function = definitionOf(text, name, at.function);
        // A definition of one line holds its statement on that line; the
        // node where a thread starts names its function where it opens.
        const bool entry = static_cast<const BaseLUMPSVModelItem *>(node)->specialType()
            == BaseLUMPSVModelItem::Main;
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
    const std::unique_ptr<ProfilerData> data = read(profile);
    QVERIFY(data);
    const std::unique_ptr<ProfilerDataSelection> selection = select(*data);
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
    panel.setProfile(selection.get());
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
    const std::unique_ptr<ProfilerData> data = read(profile);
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
    const std::unique_ptr<ProfilerData> data = read(profile);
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
// are of: each remark's line, kind and message.
static QHash<QString, QSet<QString>> remarksOf(const QString &path)
{
    QHash<QString, QSet<QString>> remarks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return remarks;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("remark"))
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

// The frames of a run of an example's program name that program's source
// and no other example's, and its compiler remarks are that source's: one
// build's, the same in every profile of a program built from it, so that
// a run of a changed program names its changed source.
void tst_ExampleContent::profilesNameTheirSources()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    const std::unique_ptr<ProfilerData> data = read(profile);
    QVERIFY(data);
    const std::unique_ptr<ProfilerDataSelection> selection = select(*data);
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
    const QHash<QString, QSet<QString>> remarks = remarksOf(mWindow->path(profile));
    for (auto it = remarks.constBegin(); it != remarks.constEnd(); ++it)
        QCOMPARE(it.key(), own);
    if (remarks.isEmpty())
        return;
    for (const QString &other : mWindow->writtenProfiles()) {
        const QHash<QString, QSet<QString>> others = remarksOf(mWindow->path(other));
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
    const std::unique_ptr<ProfilerData> data = read(QStringLiteral("examples/slow.lum"));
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
            const double each = seconds / calls;
            const double low = bin > 0 ? limits.at(bin - 1) : 0.0;
            const double high = bin < limits.size() ? limits.at(bin) : HUGE_VAL;
            QVERIFY2(each > low && each <= high,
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

void tst_ExampleContent::callTimesFitTheRunsMpiTime_data()
{
    everyWrittenProfile();
}

// A process's MPI calls take no longer, together, than its calling thread
// was sampled in MPI: the time of the run its samples find there.
void tst_ExampleContent::callTimesFitTheRunsMpiTime()
{
    QFETCH(QString, profile);
    const std::unique_ptr<ProfilerData> data = read(profile);
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    if (metrics.calls().isEmpty())
        QSKIP("no MPI call statistics");
    double calls = 0;
    QStringList each;
    for (const QString &name : metrics.calls()) {
        const double seconds = metrics.metricsFor(name).timeSeconds().mean().to_double();
        calls += seconds;
        each << QStringLiteral("%1 %2 s").arg(name).arg(seconds);
    }
    const std::unique_ptr<ProfilerDataSelection> selection = select(*data);
    QVERIFY(selection);
    const double share = selection->psvModel()->mpiProportion(DataScope::MainThreadOnly);
    const double run = double(data->getSampledRuntimeMs()) / 1000.0;
    QVERIFY(run > 0);
    each.sort();
    QVERIFY2(calls <= share * run * 1.0001,
             qPrintable(QStringLiteral("%1 s of calls a process (%2) in %3 s of MPI: %4% of %5 s")
                                .arg(calls)
                                .arg(each.join(QStringLiteral(", ")))
                                .arg(share * run)
                                .arg(100 * share)
                                .arg(run)));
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
    const std::unique_ptr<ProfilerData> data = read(profile);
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
            const double each = bytes.max().to_double() / qMax(1.0, call.numCalls().min().to_double());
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
    const std::unique_ptr<ProfilerData> data = read(profile);
    QVERIFY(data);
    const std::unique_ptr<ProfilerDataSelection> selection = select(*data);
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
    const std::unique_ptr<ProfilerData> data = read(profile);
    QVERIFY(data);
    const std::unique_ptr<ProfilerDataSelection> selection = select(*data);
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
    QVERIFY(load(mWindow->path(ExampleComparison::currentProfile()),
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

QTEST_MAIN(tst_ExampleContent)
#include "tst_examplecontent.moc"
