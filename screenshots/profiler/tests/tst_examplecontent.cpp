// The example profiles agree with their programs and with themselves: each
// opens in the real window beside its source rather than beside the page
// of missing debugging information, every frame of its call tree names a
// statement of its source inside the function the frame names, its
// process count holds every rank its advisor data shows, its MPI call
// times add up to what the calls took, and the comparison's runs hold
// samples enough for an alignment point to be a line of the timeline.
#include "profilerwindow.h"

#include "common/editor/codeviewcontainer.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/examplecomparison.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <memory>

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
    return !text.startsWith(QLatin1String("//")) && !text.startsWith(QLatin1String("/*"))
        && !text.startsWith(QLatin1Char('*')) && !text.startsWith(QLatin1Char('#'));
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
    void processesHoldTheAdvisorsRanks_data();
    void processesHoldTheAdvisorsRanks();
    void callTimesAddUpToWhatTheCallsTook();
    void alignmentPointsAreLines();

private:
    bool load(const QString &profile, const QString &baseline = QString());
    std::unique_ptr<ProfilerData> read(const QString &relative) const;

    std::unique_ptr<ProfilerWindow> mWindow;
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

void tst_ExampleContent::opensBesideItsSource_data()
{
    QTest::addColumn<QString>("profile");
    for (const QString &path : mWindow->writtenProfiles())
        QTest::newRow(qPrintable(path)) << path;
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
        // A definition of one line holds its statement on that line.
        if (function.first || at.function != QLatin1String("main"))
            QVERIFY2((function.first < at.line || function.first == function.last)
                             && at.line <= function.last,
                     qPrintable(QStringLiteral("%1 (defined at %2 to %3)")
                                        .arg(where)
                                        .arg(function.first)
                                        .arg(function.last)));
        ++checked;
    }
    QVERIFY(checked > 0);
}

void tst_ExampleContent::processesHoldTheAdvisorsRanks_data()
{
    QTest::addColumn<QString>("profile");
    for (const QString &path : mWindow->writtenProfiles())
        QTest::newRow(qPrintable(path)) << path;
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

// Each bin of a call's time histogram holds calls that took as long as
// its limits say, and the bins' times add up to the time the calls took.
void tst_ExampleContent::callTimesAddUpToWhatTheCallsTook()
{
    const std::unique_ptr<ProfilerData> data = read(QStringLiteral("examples/slow.lum"));
    QVERIFY(data);
    const MpiCallMetrics metrics = data->getMpiCallMetrics();
    QVERIFY(metrics.calls().contains(QStringLiteral("MPI_Send")));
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
