// What a user who exports an example profile without a window finds in it:
// the program itself, started as main starts it, runs the offline exports
// of each example profile (--export, --export-mpi-matrix, --report=txt),
// and the files it writes tell the run of the example's program: the
// processes of its source's "Run with" line, "Time in MPI calls" only where
// the processes are in MPI and never longer than the run so far, file
// traffic for the programs that move files, the ring passing from each rank
// to the next only, p2p trading alike between every pair of ranks, the fire
// trading between neighbouring tiles only, and the slow example's CPU
// figures supported.
#include "childprocess.h"

#include "exampleprofiles/commandlines.h"
#include "exampleprofiles/examplecomparison.h"
#include "exampleprofiles/exampleprofiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString describe(const ChildProcess &child)
{
    return QStringLiteral("status %1, signal %2\nstandard output:\n%3\nstandard error:\n%4")
        .arg(child.exitCode())
        .arg(child.signal())
        .arg(QString::fromLocal8Bit(child.standardOutput()),
             QString::fromLocal8Bit(child.standardError()));
}

// The examples' sources by their profiles, below the root.
QHash<QString, QString> sourcesOfProfiles()
{
    QHash<QString, QString> sources;
    for (const ExampleProfiles::Example &example : ExampleProfiles::examples())
        sources.insert(example.profile, example.source);
    return sources;
}

// The processes a source's "Run with" line starts: mpirun's ranks, one
// without mpirun.
std::optional<int> processesOf(const QString &sourcePath, QString *line)
{
    const QString text = QString::fromUtf8(fileBytes(sourcePath));
    if (text.isEmpty())
        return std::nullopt;
    *line = ExampleCommands::headerCommand(text, QStringLiteral("Run with"));
    const ExampleCommands::Run run = ExampleCommands::runCommands(*line).value(0);
    return run.mpirun ? run.ranks : 1;
}

// The fire program's tiles lie on a 4 x 4 grid, a rank's partners the
// tiles beside it in its row and above and below it.
bool fireNeighbours(int a, int b)
{
    return qAbs(a - b) == 4 || (qAbs(a - b) == 1 && a / 4 == b / 4);
}

// The rows of the matrix export: source rank, destination rank, the
// columns after them as they stand but the time's, and the time's (the
// column its header names "Time"), which is the run's and not the
// source's.
struct Pair
{
    int from = -1;
    int to = -1;
    QString values;
    QString time;
};

QList<Pair> matrixPairs(const QString &path, QString *error)
{
    QList<Pair> pairs;
    const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'));
    const int timeColumn = lines.value(0).split(QLatin1Char(',')).indexOf(QStringLiteral("Time"));
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QStringList cells = lines.at(i).split(QLatin1Char(','));
        bool fromOk = false;
        bool toOk = false;
        Pair pair;
        if (cells.size() >= 2) {
            pair.from = cells.at(0).toInt(&fromOk);
            pair.to = cells.at(1).toInt(&toOk);
            QStringList values = cells.mid(2);
            if (timeColumn >= 2 && timeColumn < cells.size()) {
                pair.time = cells.at(timeColumn);
                values.removeAt(timeColumn - 2);
            }
            pair.values = values.join(QLatin1Char(','));
        }
        if (!fromOk || !toOk) {
            *error = QStringLiteral("line %1 of the matrix export is not a pair: %2")
                         .arg(i + 1)
                         .arg(lines.at(i));
            return {};
        }
        pairs << pair;
    }
    return pairs;
}

// The programs that move files, and whether their runs read or write.
const QHash<QString, bool> &filesMoved()
{
    static const QHash<QString, bool> written {
        {QStringLiteral("lum/frontend/screenshots/file-read.lum"), false},
        {QStringLiteral("lum/frontend/screenshots/file-write.lum"), true},
        {QStringLiteral("lum/frontend/screenshots/mpicommmatrix_fire_io_16p.lum"), true},
    };
    return written;
}

// Runs whose program gives no "Run with" line to hold them to, and why.
const QHash<QString, QString> &noRunWith()
{
    static const QHash<QString, QString> exempt {
        {QStringLiteral("lum/frontend/screenshots/nccl-basic-p2p-coll-mix.lum"),
         QStringLiteral("an NCCL program across GPUs, whose source is not among the examples")},
    };
    return exempt;
}

} // namespace

class TestExampleExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsTellTheRun_data();
    void exportsTellTheRun();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_tree;
};

void TestExampleExports::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_tree.isValid());
    QVERIFY2(QFileInfo(strixProgram()).isExecutable(), qPrintable(strixProgram()));
    QVERIFY(ExampleProfiles::write(m_tree.path()));
}

void TestExampleExports::exportsTellTheRun_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    const QHash<QString, QString> sources = sourcesOfProfiles();
    QStringList profiles;
    QDirIterator it(m_tree.path(), {QStringLiteral("*.lum")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        profiles << QDir(m_tree.path()).relativeFilePath(it.next());
    profiles.sort();
    QVERIFY(!profiles.isEmpty());
    for (const QString &profile : qAsConst(profiles))
        QTest::newRow(qPrintable(profile)) << profile << sources.value(profile);
}

void TestExampleExports::exportsTellTheRun()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString path = QDir(m_tree.path()).filePath(profile);
    const ChildEnvironment environment = isolatedEnvironment(
        m_home, ChildEnvironment {{"STRIX_NO_SPLASH", "1"}});
    ChildProcess child(strixProgram(),
                       {QStringLiteral("--tool=profiler"), QStringLiteral("--export=out.json"),
                        QStringLiteral("--export-mpi-matrix=matrix.csv"),
                        QStringLiteral("--report=txt"), QStringLiteral("-o"),
                        QStringLiteral("run.lum"), path},
                       environment, work.path());
    // QFAIL, not QVERIFY2: Qt Test cuts a QVERIFY2 message at 1 KB, and a
    // sanitizer's report of the child (its stacks) runs far longer.
    if (!child.waitForEnd(ChildRunBound))
        QFAIL(qPrintable("still running after the bound; " + describe(child)));
    if (!child.exited() || child.exitCode() != 0)
        QFAIL(qPrintable(describe(child)));

    QJsonParseError parseError;
    const QJsonDocument json
        = QJsonDocument::fromJson(fileBytes(work.filePath(QStringLiteral("out.json"))), &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    const QJsonObject info = json.object().value(QLatin1String("info")).toObject();
    const QJsonObject samples = json.object().value(QLatin1String("samples")).toObject();
    const QString report = QString::fromUtf8(fileBytes(work.filePath(QStringLiteral("run.txt"))));
    QVERIFY2(!report.isEmpty(), qPrintable(profile + QStringLiteral(": no text report")));
    const int processes = info.value(QLatin1String("number_of_processes")).toInt();
    QVERIFY2(processes > 0, qPrintable(profile + QStringLiteral(": the export names no processes")));
    QStringList faults;

    // The processes of the "Run with" line.
    if (!noRunWith().contains(profile)) {
        QString line;
        const std::optional<int> expected
            = source.isEmpty() ? std::nullopt
                               : processesOf(QDir(m_tree.path()).filePath(source), &line);
        if (!expected)
            faults << QStringLiteral("no source to hold the run to (%1)").arg(source);
        else if (processes != *expected)
            faults << QStringLiteral("%1 processes where \"%2\" starts %3")
                          .arg(processes)
                          .arg(line.isEmpty() ? QStringLiteral("./program") : line)
                          .arg(*expected);
    }

    // "Time in MPI calls": within each sample and the run so far, and only
    // where the samples find the main threads in MPI.
    const QJsonObject mpiTime = samples.value(QLatin1String("metrics"))
                                    .toObject()
                                    .value(QLatin1String("mpi_call_time"))
                                    .toObject();
    if (!mpiTime.isEmpty()) {
        const QJsonArray offsets = samples.value(QLatin1String("window_start_offsets")).toArray();
        const double runtime = info.value(QLatin1String("runtime")).toDouble() / 1000;
        const QJsonObject activity = samples.value(QLatin1String("activity"))
                                         .toObject()
                                         .value(QLatin1String("main_thread"))
                                         .toObject();
        const QJsonArray mins = mpiTime.value(QLatin1String("mins")).toArray();
        const QJsonArray maxs = mpiTime.value(QLatin1String("maxs")).toArray();
        double soFar = 0;
        for (int s = 0; s < offsets.size() && faults.isEmpty(); ++s) {
            const double start = offsets.at(s).toDouble();
            const double end = s + 1 < offsets.size() ? offsets.at(s + 1).toDouble() : runtime;
            const double low = mins.at(s).toDouble();
            const double high = maxs.at(s).toDouble();
            double inMpi = 0;
            for (auto it = activity.constBegin(); it != activity.constEnd(); ++it)
                if (it.key().contains(QLatin1String("mpi")))
                    inMpi += it.value().toArray().at(s).toDouble();
            soFar += high;
            const QString where
                = QStringLiteral("sample %1 (%2 s to %3 s, %4% of the main threads in MPI): "
                                 "\"Time in MPI calls\" %5 s to %6 s")
                      .arg(s)
                      .arg(start)
                      .arg(end)
                      .arg(100 * inMpi)
                      .arg(low)
                      .arg(high);
            // The offsets are whole milliseconds.
            if (low < 0 || high > end - start + 0.001)
                faults << where + QStringLiteral(", longer than the sample");
            else if (soFar > end + 0.001 * (s + 1))
                faults << where + QStringLiteral(", %1 s by the sample's end").arg(soFar);
            else if (inMpi <= 0 && high >= end - start)
                faults << where + QStringLiteral(", the whole sample where no process is in MPI");
            else if (inMpi > 0 && !(high > 0))
                faults << where + QStringLiteral(", none where processes are in MPI");
            else if (inMpi >= 1 && !(low > 0))
                faults << where + QStringLiteral(", none on a process that is in MPI");
        }
    }

    // File traffic for the programs that move files: the bytes, as a
    // total of the run or a rate over its samples, and the report's rate.
    if (filesMoved().contains(profile)) {
        const bool written = filesMoved().value(profile);
        const QString total = written ? QStringLiteral("wchar_total") : QStringLiteral("rchar_total");
        const QString rate = written ? QStringLiteral("bytes_written") : QStringLiteral("bytes_read");
        const QJsonValue bytes = info.value(QLatin1String("metrics")).toObject().value(total);
        double moved = bytes.isObject() ? bytes.toObject().value(QLatin1String("sum")).toDouble()
                                        : bytes.toDouble();
        const QJsonArray means = samples.value(QLatin1String("metrics"))
                                         .toObject()
                                         .value(rate)
                                         .toObject()
                                         .value(QLatin1String("means"))
                                         .toArray();
        for (const QJsonValue &mean : means)
            moved = qMax(moved, mean.toDouble());
        if (!(moved > 0))
            faults << QStringLiteral("neither %1 nor a %2 rate in the export of a program that "
                                     "moves files")
                          .arg(total, rate);
        if (report.contains(QLatin1String("No time is spent in I/O operations")))
            faults << QStringLiteral("the report says \"No time is spent in I/O operations.\"");
        const QString label = written ? QStringLiteral("Effective process write rate:")
                                      : QStringLiteral("Effective process read rate:");
        const QRegularExpressionMatch line
            = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(" *(.*)$"),
                                 QRegularExpression::MultilineOption)
                  .match(report);
        const QString shown = line.captured(1).trimmed();
        if (!line.hasMatch() || shown.contains(QLatin1String("not supported"))
            || shown.startsWith(QLatin1String("0.00 ")))
            faults << QStringLiteral("the report reads \"%1 %2\"").arg(label, shown);
    }

    // The matrix: the ring passes to the next rank only, p2p trades alike
    // between every pair (each pair's sends as long as the run took them),
    // the fire between neighbouring tiles only.
    const QString name = QFileInfo(profile).fileName();
    if (name.startsWith(QLatin1String("mpicommmatrix_"))) {
        QString error;
        const QList<Pair> pairs = matrixPairs(work.filePath(QStringLiteral("matrix.csv")), &error);
        if (!error.isEmpty())
            faults << error;
        QSet<QPair<int, int>> seen;
        QSet<QString> values;
        for (const Pair &pair : pairs) {
            seen.insert({pair.from, pair.to});
            values.insert(pair.values);
            const bool partners = name.contains(QLatin1String("ring"))
                ? pair.to == (pair.from + 1) % processes
                : name.contains(QLatin1String("fire")) ? fireNeighbours(pair.from, pair.to)
                                                       : pair.from != pair.to;
            if (!partners)
                faults << QStringLiteral("the matrix pairs rank %1 with rank %2")
                              .arg(pair.from)
                              .arg(pair.to);
        }
        int expected = 0;
        for (int from = 0; from < processes; ++from)
            for (int to = 0; to < processes; ++to)
                if (name.contains(QLatin1String("ring")) ? to == (from + 1) % processes
                    : name.contains(QLatin1String("fire")) ? fireNeighbours(from, to)
                                                           : from != to)
                    ++expected;
        if (seen.size() != expected)
            faults << QStringLiteral("the matrix holds %1 pairs, the source trades between %2")
                          .arg(seen.size())
                          .arg(expected);
        if (name.contains(QLatin1String("p2p")))
            for (const Pair &pair : pairs)
                if (pair.time.trimmed().isEmpty() || pair.time.trimmed() == QLatin1String("0"))
                    faults << QStringLiteral("p2p's pair %1 to %2 shows no time").arg(pair.from).arg(pair.to);
        if (name.contains(QLatin1String("p2p")) && values.size() > 1)
            faults << QStringLiteral("p2p's pairs differ: %1")
                          .arg(QStringList(values.values()).join(QStringLiteral(" | ")));
    }

    // The slow example's report supports its CPU figures.
    if (profile == QLatin1String("examples/slow.lum")) {
        for (const char *figure : {"Scalar numeric ops:", "Vector numeric ops:", "Memory accesses:"}) {
            const QRegularExpressionMatch line
                = QRegularExpression(QRegularExpression::escape(QLatin1String(figure))
                                     + QStringLiteral(" *(.*)$"),
                                     QRegularExpression::MultilineOption)
                      .match(report);
            if (!line.hasMatch())
                faults << QStringLiteral("the report has no \"%1\" line").arg(QLatin1String(figure));
            else if (line.captured(1).contains(QLatin1String("not supported")))
                faults << QStringLiteral("the report reads \"%1 %2\"")
                              .arg(QLatin1String(figure), line.captured(1).trimmed());
        }
    }

    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1: %2").arg(profile, faults.join(QStringLiteral("; ")))));
}

QTEST_GUILESS_MAIN(TestExampleExports)
#include "tst_exampleexports.moc"
