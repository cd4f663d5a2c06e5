// Every example program a user may open or build compiles with the command
// of its "Built with" line and ends, run as its "Run with" line says (as one
// process where it has none), and prints what shows that it worked: with
// Debian's Open MPI, GCC, gfortran and clang, as scripts/install-deps gives
// them, so that a compiler or interpreter that is missing fails the row. A
// row may give a placeholder of the run, such as "[steps]", a small value so
// that the test is quick; the others run in full. A row may add runs of its
// own, such as a rank count the program turns down with a message. The
// Caliper example is built and run against a stand-in of the library's
// module.
//
// A build or run that hangs is stopped by a guard that follows its work,
// not the clock: it fails once the run has not moved for a while (no MPI
// call of a rank has returned and no rank outside a call has worked, as a
// small library preloaded into the ranks, mpi_progress.c, counts them;
// without ranks, no processor time used), so that a loaded machine, which
// only slows a run down, does not fail it. Ranks that wait give up their
// processor (runEnvironment), and CTest starts no other tests on the
// processors a row's ranks take.
//
// Each MPI program runs once more with every MPI_Send made synchronous by
// that library, so that one that only ends because the library buffers
// small messages hangs and fails rather than passing.
//
// CTest runs each row as a test of its own (testing/tests/CMakeLists.txt),
// so that a parallel run spreads them; run bare, the program only checks
// that its rows are those CTest runs and cover every example source.
#include "exampleprofiles/commandlines.h"
#include "exampleprofiles/recording.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {

const QString sourceRoot = QStringLiteral(STRIX_EXAMPLE_SOURCES);

// A run of a row's own beside those of the "Run with" line.
struct ExtraRun
{
    QString command; // as on a "Run with" line
    bool succeeds; // or fails, with the message `expected` matches
    QString expected; // a pattern its output matches
    QString file = QString(); // a file the run writes: there, and not all zero bytes
};

// What a row's output shows beside the pattern: empty when it is right,
// else what is wrong.
using OutputCheck = std::function<QString(const QString &output)>;

struct Example
{
    const char *tag; // the CTest row, which testing/tests/CMakeLists.txt pairs with its source
    QStringList arguments; // "name=value": the value of the run's "[name]"
    bool caliper = false; // built against the stand-in of the Caliper module
    // A pattern the output of each run of the "Run with" line matches: the
    // result the program prints, or its own check.
    QString expected = QString();
    OutputCheck check = OutputCheck();
    QList<ExtraRun> runs = {};
    QString file = QString(); // a file the runs of the "Run with" line write, as ExtraRun's
};

// The energy the wave example reports keeps to a few digits, and the middle
// of the string starts where the starting shape has it, near 0.75, from
// where a short run moves it little.
QString waveChecks(const QString &output)
{
    static const QRegularExpression report(
        QStringLiteral("^step +(\\d+) +energy +(\\S+) +\\((\\S+)\\)"),
        QRegularExpression::MultilineOption);
    int reports = 0;
    for (auto it = report.globalMatch(output); it.hasNext(); ++reports) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const double change = match.captured(3).toDouble(&ok);
        if (!ok || !(match.captured(2).toDouble() > 0.0) || !(qAbs(change) < 1e-6))
            return QStringLiteral("the energy does not keep at step %1: %2")
                .arg(match.captured(1), match.captured(0));
    }
    if (reports < 2)
        return QStringLiteral("%1 energy reports, too few to compare").arg(reports);
    static const QRegularExpression middle(
        QStringLiteral("^middle of the string: from (\\S+) to (\\S+)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch range = middle.match(output);
    if (!range.hasMatch())
        return QStringLiteral("no range of the middle of the string");
    const double lowest = range.captured(1).toDouble();
    const double highest = range.captured(2).toDouble();
    if (!(lowest > 0.7 && lowest <= highest && highest < 0.8))
        return QStringLiteral("the middle of the string moves from %1 to %2, not near 0.75")
            .arg(range.captured(1), range.captured(2));
    return QString();
}

// The short runs keep each row to a few seconds of work.
QList<Example> examples()
{
    const QString fireRanks = QStringLiteral(
        "needs 16 ranks, one for each tile of its 4 x 4 grid, not %1: run it with mpirun -n 16");
    const QString fireResult = QStringLiteral(
        "^after 40 steps: heat \\d+\\.\\d over [1-9]\\d* cells, fuel burnt \\d+\\.\\d\\d$");
    const QString vectorized = QStringLiteral("^\\S+ \\S+$");
    const QString checksum = QStringLiteral("^checksum: +\\S+");
    return {
        {"hello", {},
         false,
         QStringLiteral("^Greetings from process 1!$(?s:.*)^Greetings from process 2!$(?s:.*)"
                        "^Greetings from process 3!$")},
        // Its one-rank guard: a ring of one has nothing to pass.
        {"ring", {},
         false,
         QStringLiteral("^after 1000 laps: 2\\.016e\\+06$"),
         {},
         {{QStringLiteral("mpirun -n 1 ./ring"), true, QStringLiteral("^after 1000 laps: 0$")}}},
        {"p2p", {}, false, QStringLiteral("^100 rounds in \\S+ s$")},
        {"wave", {},
         false,
         QStringLiteral("^500 steps of 2000000 points in \\S+ s$")},
        {"wave_openmp", {"points=100000", "steps=201"},
         false,
         QStringLiteral("^201 steps in \\S+ s$"),
         waveChecks},
        {"mmult", {"size=256"},
         false,
         QStringLiteral("^256 x 256 in \\S+ s, checksum -2\\.796160e\\+06$")},
        {"io", {"blocks=8"},
         false,
         QStringLiteral("^8 blocks (written|read), 0 bad$")},
        {"interrupts", {},
         false,
         QStringLiteral("^\\d+ changes seen in \\d+ rounds$")},
        {"vectorization", {}, false, vectorized},
        {"vectorization_fixed1", {}, false, vectorized},
        {"vectorization_fixed2", {}, false, vectorized},
        {"vectorization_fixed3", {}, false, vectorized},
        {"slow", {"steps=2"}, false, checksum},
        // Its grid has 16 tiles: other rank counts end at once, with a
        // message, and the heat it writes is the fire's.
        {"fire", {"steps=40"},
         false,
         fireResult,
         {},
         {{QStringLiteral("mpirun -n 4 ./fire [steps]"), false, fireRanks.arg(4)},
          {QStringLiteral("mpirun -n 17 ./fire [steps]"), false, fireRanks.arg(17)},
          {QStringLiteral("FIRE_OUTPUT=heat.out mpirun -n 16 ./fire [steps]"), true, fireResult,
           QStringLiteral("heat.out")}}},
        {"spe/slow", {"steps=2"}, false, checksum},
        {"spe/matrix", {},
         false,
         QStringLiteral("^c\\[0\\] = \\S+, c\\[last\\] = \\S+$")},
        // It prints nothing: its sums go to a file.
        {"caliper/slow", {"steps=2"},
         true,
         QString(),
         {},
         {},
         QStringLiteral("slow.out")},
        {"python", {"rates=50", "steps=50"},
         false,
         QStringLiteral("^python and numpy agree$")},
    };
}

// The source below sourceRoot of each row, as testing/tests/CMakeLists.txt
// pairs them (it reads there how many processors a row's runs take).
QHash<QString, QString> sourcesOfRows()
{
    QHash<QString, QString> sources;
    for (const QString &row : QStringLiteral(STRIX_EXAMPLE_PROGRAMS).split(QLatin1Char(',')))
        sources.insert(row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1));
    return sources;
}

QString sourceOf(const Example &example)
{
    return sourcesOfRows().value(QString::fromLatin1(example.tag));
}

// The folders whose sources are examples a user may build.
const QStringList exampleFolders {QStringLiteral("examples"),
                                  QStringLiteral("kivdocs/userguide/screenshot-src")};

bool isProgramSource(const QString &path)
{
    static const QRegularExpression suffix(QStringLiteral("\\.(c|cc|cpp|cu|f|f90|py)$"));
    return suffix.match(path).hasMatch();
}

QString sourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Debian's interpreter, which scripts/install-deps gives NumPy: one of a
// user's own earlier on the PATH (pyenv's, say) may not have it.
QString python()
{
    const QString debian
        = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}

// Open MPI runs as root only when told to, runs more ranks than the machine
// has cores only when told it may, and leaves the X displays alone.
QProcessEnvironment runEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMPI_MCA_rmaps_base_oversubscribe"), QStringLiteral("1"));
    // Ranks waiting for a message give up the processor rather than spin
    // on it, also where the machine has a core for each of them: other
    // tests run beside them.
    environment.insert(QStringLiteral("OMPI_MCA_mpi_yield_when_idle"), QStringLiteral("1"));
    // No example shows a window, but the hardware probe of Open MPI's ranks
    // (hwloc's GL component) opens every X display it finds: one that
    // another test's server closes meanwhile ends the run ("XIO: fatal IO
    // error", "X connection ... broken").
    environment.insert(QStringLiteral("HWLOC_COMPONENTS"), QStringLiteral("-gl"));
    if (geteuid() == 0) {
        environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    }
    return environment;
}

struct Outcome
{
    bool started = false;
    bool ended = false;
    bool succeeded = false;
    QString output;
    QString hang; // why the run was stopped before it ended
};

// A run counts as hung once it has not moved for this long: a loaded
// machine slows a run down but leaves it moving, so the bound follows the
// work rather than the clock (the longest still spell seen at full load is
// well under a second).
constexpr int StallBoundMs = 60000;

// The processor time a process has used, with that of the children it
// has waited for, in clock ticks; -1 when it is gone.
qint64 processorTicks(qint64 pid, qint64 *parent = nullptr)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the command's name, which may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return -1;
    if (parent)
        *parent = fields.at(1).toLongLong();
    qint64 ticks = 0;
    for (int field = 11; field <= 14; ++field) // utime, stime, cutime, cstime
        ticks += fields.at(field).toLongLong();
    return ticks;
}

// The processor time of the process and every process below it.
qint64 treeTicks(qint64 root)
{
    QHash<qint64, qint64> parents;
    QHash<qint64, qint64> ticks;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        qint64 parent = 0;
        const qint64 used = number ? processorTicks(pid, &parent) : -1;
        if (used >= 0) {
            parents.insert(pid, parent);
            ticks.insert(pid, used);
        }
    }
    qint64 total = 0;
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
        for (qint64 pid = it.key(); pid > 1; pid = parents.value(pid)) {
            if (pid == root) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

// What shows that a run moves: the MPI calls its ranks have returned from
// and the ranks started, as the preloaded mpi_progress library counts them
// in `progress`, and the processor time of every rank outside a call, that
// is working rather than waiting; before any rank has started (and in a
// run of no MPI program) the processor time of the whole run. A run whose
// ranks all wait inside calls that never return stays still however much
// their waiting spins.
QList<qint64> motion(qint64 root, const QString &progress)
{
    QList<qint64> signs;
    const QFileInfoList ranks
        = progress.isEmpty() ? QFileInfoList() : QDir(progress).entryInfoList(QDir::Files);
    if (ranks.isEmpty())
        return {treeTicks(root)};
    quint64 returned = 0;
    for (const QFileInfo &rank : ranks) {
        QFile file(rank.filePath());
        quint64 counts[2] = {0, 0};
        if (file.open(QIODevice::ReadOnly))
            file.read(reinterpret_cast<char *>(counts), sizeof counts);
        returned += counts[1];
        if (counts[0] == counts[1])
            signs << processorTicks(rank.fileName().toLongLong());
    }
    signs << qint64(ranks.size()) << qint64(returned);
    return signs;
}

// Runs the command in the folder until it ends, or until it has not moved
// for `stallMs` (see motion(); `progress` is the folder of its ranks'
// counts, if any); one hung is stopped, as a user would with ^C (mpirun
// stops its ranks on SIGTERM), and killed only if it will not stop.
Outcome runGuarded(const QString &program, const QStringList &arguments, const QString &folder,
                   const QProcessEnvironment &environment, const QString &progress = QString(),
                   int stallMs = StallBoundMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome outcome;
    outcome.started = process.waitForStarted(30000);
    if (!outcome.started) {
        outcome.output = process.errorString();
        return outcome;
    }
    QList<qint64> last;
    QElapsedTimer still;
    still.start();
    QElapsedTimer whole;
    whole.start();
    while (!(outcome.ended = process.waitForFinished(250))) {
        if (process.state() == QProcess::NotRunning) {
            outcome.ended = true;
            break;
        }
        const QList<qint64> now = motion(process.processId(), progress);
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() > stallMs) {
            outcome.hang = QStringLiteral("did not move for %1 s (stopped after %2 s)")
                               .arg(stallMs / 1000)
                               .arg(whole.elapsed() / 1000);
            break;
        }
    }
    if (!outcome.ended) {
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(20000);
        }
    }
    outcome.succeeded
        = outcome.ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    outcome.output = QString::fromLocal8Bit(process.readAll());
    if (outcome.ended && !outcome.succeeded)
        outcome.output
            += QStringLiteral("\n[exit %1%2]")
                   .arg(process.exitCode())
                   .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral(", crashed")
                                                                    : QString());
    return outcome;
}

// The last lines a failed step printed, enough to tell why.
QString tail(const QString &output)
{
    return output.size() > 6000 ? QStringLiteral("...") + output.right(6000) : output;
}

// Why the file a run wrote is not right: missing, empty or all zero bytes.
QString fileFault(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return QStringLiteral("%1 is empty").arg(QDir::toNativeSeparators(path));
    if (bytes.count('\0') == bytes.size())
        return QStringLiteral("%1 holds only zero bytes").arg(QDir::toNativeSeparators(path));
    return QString();
}

// Why the output does not show what the pattern asks; empty when it does.
QString outputFault(const QString &output, const QString &pattern)
{
    if (pattern.isEmpty())
        return QString();
    const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
    if (!expression.isValid())
        return QStringLiteral("the pattern %1 is not valid: %2")
            .arg(pattern, expression.errorString());
    return expression.match(output).hasMatch()
        ? QString()
        : QStringLiteral("the output does not show %1").arg(pattern);
}

// A command of a "Run with" line made ready to start in the folder.
struct Command
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString shown; // the command as run, for the messages
    QString error; // why it cannot run
    bool mpirun = false; // its ranks get the preloaded libraries
};

// The line's settings go to the environment; "[name]" takes the row's
// value, or is left out for the full run (the values used are taken off
// `unused`). An mpirun preloads the `preload` library into its ranks.
Command commandOf(const QString &text, const QStringList &values, const QString &folder,
                  const QProcessEnvironment &environment, const QString &preload,
                  QStringList *unused)
{
    Command command;
    command.environment = environment;
    const QList<ExampleCommands::Run> runs = ExampleCommands::runCommands(text);
    if (runs.size() != 1 || runs.first().program.isEmpty()) {
        command.error = QStringLiteral("not one program in: ") + text;
        return command;
    }
    const ExampleCommands::Run &run = runs.first();
    QStringList shown;
    for (auto it = run.environment.constBegin(); it != run.environment.constEnd(); ++it) {
        command.environment.insert(it.key(), it.value());
        shown << it.key() + QLatin1Char('=') + it.value();
    }
    const bool mpirun = run.mpirun || run.program == QLatin1String("mpirun");
    const QString word = mpirun ? QStringLiteral("mpirun") : run.program;
    if (word == QLatin1String("python3"))
        command.program = python();
    else if (word.contains(QLatin1Char('/')))
        command.program = QDir(folder).absoluteFilePath(word);
    else
        command.program = QStandardPaths::findExecutable(word);
    if (command.program.isEmpty()) {
        command.error = QStringLiteral("needs %1: install it with scripts/install-deps").arg(word);
        return command;
    }
    command.mpirun = mpirun;
    if (mpirun && !preload.isEmpty())
        command.arguments << QStringLiteral("-x") << QStringLiteral("LD_PRELOAD=") + preload;
    if (run.mpirun)
        command.arguments << QStringLiteral("-n") << QString::number(run.ranks) << run.program;
    for (const QString &argument : run.words) {
        if (!argument.startsWith(QLatin1Char('[')) || !argument.endsWith(QLatin1Char(']'))) {
            command.arguments << argument;
            continue;
        }
        const QString key = argument.mid(1, argument.size() - 2) + QLatin1Char('=');
        for (const QString &given : values) {
            if (given.startsWith(key)) {
                command.arguments << given.mid(key.size());
                unused->removeAll(given);
            }
        }
    }
    command.shown = (shown << word << command.arguments).join(QLatin1Char(' '));
    return command;
}

// Runs a command of a row in its folder. An mpirun's ranks, into which the
// caller preloads mpi_progress, count their calls in a folder of the run's
// own, by which the guard tells a slow run from a hung one.
Outcome runCommand(const Command &command, const QString &folder, int stallMs = StallBoundMs)
{
    QTemporaryDir progress(QDir(folder).filePath(QStringLiteral("progress-XXXXXX")));
    QProcessEnvironment environment = command.environment;
    if (command.mpirun)
        environment.insert(QStringLiteral("EXAMPLE_MPI_PROGRESS"), progress.path());
    return runGuarded(command.program, command.arguments, folder, environment,
                      command.mpirun ? progress.path() : QString(), stallMs);
}

// The message of a run that did not end.
QString hangMessage(const QString &shown, const Outcome &ran)
{
    return QStringLiteral("%1 %2:\n%3").arg(shown, ran.hang, tail(ran.output));
}

// Builds one of the test's own libraries, which the MPI runs preload, from
// its source into the folder; empty, with `error` set, when it fails.
QString preloadLibrary(const QString &source, const QString &folder,
                       const QProcessEnvironment &environment, QString *error)
{
    const QString mpicc = QStandardPaths::findExecutable(QStringLiteral("mpicc"));
    if (mpicc.isEmpty()) {
        *error = QStringLiteral("needs mpicc: install it with scripts/install-deps");
        return QString();
    }
    const QString library = QDir(folder).filePath(
        QStringLiteral("lib%1.so").arg(QFileInfo(source).completeBaseName()));
    const Outcome built = runGuarded(mpicc,
                                     {QStringLiteral("-shared"), QStringLiteral("-fPIC"),
                                      QStringLiteral("-o"), library, source, QStringLiteral("-ldl")},
                                     folder, environment);
    if (!built.succeeded) {
        *error = QStringLiteral("%1: %2%3").arg(QFileInfo(source).fileName(), built.hang,
                                               tail(built.output));
        return QString();
    }
    return library;
}

// The row's example, whose tag the data row has.
const Example *exampleOf(const QList<Example> &all, const char *tag)
{
    for (const Example &example : all)
        if (qstrcmp(example.tag, tag) == 0)
            return &example;
    return nullptr;
}

} // namespace

class tst_ExamplePrograms : public QObject
{
    Q_OBJECT

private slots:
    void everyExampleHasARow();
    void buildAndRun_data();
    void buildAndRun();
    void measuredRunsAreTheSourcesRuns_data();
    void measuredRunsAreTheSourcesRuns();
    void hangGuardFollowsTheWork_data();
    void hangGuardFollowsTheWork();
};

// The rows are the tests CTest runs, one for every example source, and each
// compiled one says how it is built.
void tst_ExamplePrograms::everyExampleHasARow()
{
    QStringList tags;
    QStringList sources;
    for (const Example &example : examples()) {
        tags << QString::fromLatin1(example.tag);
        sources << sourceOf(example);
    }
    QStringList rows;
    for (const QString &row : QStringLiteral(STRIX_EXAMPLE_PROGRAMS).split(QLatin1Char(',')))
        rows << row.section(QLatin1Char('='), 0, 0);
    QCOMPARE(tags, rows);

    QStringList found;
    const QDir root(sourceRoot);
    for (const QString &folder : exampleFolders) {
        QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            if (isProgramSource(path))
                found << path;
        }
    }
    found.sort();
    sources.sort();
    QCOMPARE(sources, found);

    for (const QString &source : qAsConst(sources)) {
        const QString text = sourceText(root.filePath(source));
        QVERIFY2(!text.isEmpty(), qPrintable(source));
        // A script runs as it is; everything else is built first.
        const QString label = source.endsWith(QLatin1String(".py")) ? QStringLiteral("Run with")
                                                                    : QStringLiteral("Built with");
        QVERIFY2(!ExampleCommands::headerCommand(text, label).isEmpty(),
                 qPrintable(QStringLiteral("%1 has no \"%2\" line").arg(source, label)));
    }
}

void tst_ExamplePrograms::buildAndRun_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("caliper");
    for (const Example &example : examples())
        QTest::newRow(example.tag)
            << sourceOf(example) << example.arguments << example.caliper;
}

void tst_ExamplePrograms::buildAndRun()
{
    QFETCH(QString, source);
    QFETCH(QStringList, arguments);
    QFETCH(bool, caliper);

    QTemporaryDir folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    const QString sourcePath = QDir(sourceRoot).filePath(source);
    const QString name = QFileInfo(sourcePath).fileName();
    QVERIFY2(QFile::copy(sourcePath, folder.filePath(name)), qPrintable(sourcePath));
    const QString text = sourceText(sourcePath);
    const QProcessEnvironment environment = runEnvironment();

    // The build, where the source is compiled: the binary is what -o names.
    const QString build = ExampleCommands::headerCommand(text, QStringLiteral("Built with"));
    const QString binary = ExampleCommands::builtProgram(build);
    bool mpi = false; // built by an MPI compiler wrapper
    if (!build.isEmpty()) {
        QVERIFY2(!binary.isEmpty(), qPrintable(QStringLiteral("the build names no binary: ") + build));
        QStringList words = build.split(QLatin1Char(' '));
        const QString compilerName = words.takeFirst();
        const QString compiler = QStandardPaths::findExecutable(compilerName);
        // The project's scripts install every compiler: one missing fails.
        QVERIFY2(!compiler.isEmpty(),
                 qPrintable(QStringLiteral("needs %1: install it with scripts/install-deps")
                                .arg(compilerName)));
        mpi = compilerName.startsWith(QLatin1String("mpi"));
        if (caliper) {
            // The module's stand-in, compiled by the same compiler, takes the
            // library's place.
            const int library = words.indexOf(QStringLiteral("-lcaliper"));
            QVERIFY2(library >= 0, qPrintable(QStringLiteral("no -lcaliper in: ") + build));
            const Outcome standIn
                = runGuarded(compiler, {QStringLiteral("-c"), QStringLiteral(CALIPER_STANDIN)},
                             folder.path(), environment);
            QVERIFY2(standIn.succeeded,
                     qPrintable(QStringLiteral("the Caliper stand-in: ") + standIn.hang
                                + tail(standIn.output)));
            words[library] = QStringLiteral("caliper_mod.o");
        }
        QElapsedTimer timer;
        timer.start();
        const Outcome built = runGuarded(compiler, words, folder.path(), environment);
        QVERIFY2(built.succeeded,
                 qPrintable(build + QLatin1Char(' ') + built.hang + QLatin1Char('\n')
                            + tail(built.output)));
        qInfo("%s: %lld ms", qPrintable(build), timer.elapsed());
        QVERIFY2(QFileInfo(folder.filePath(binary)).isExecutable(), qPrintable(binary));
    }

    // The runs: as the "Run with" line says, else the binary alone.
    const QString run = ExampleCommands::runLine(text);
    QVERIFY2(!run.isEmpty(), qPrintable(source + QStringLiteral(" has no run")));
    const QList<Example> all = examples();
    const Example *example = exampleOf(all, QTest::currentDataTag());
    QVERIFY(example);

    // The ranks of every MPI run count their calls for the guard
    // (mpi_progress.c); an MPI program runs a second time with every
    // MPI_Send synchronous.
    QString preload;
    QList<bool> modes {false};
    if (mpi) {
        QString error;
        preload = preloadLibrary(QStringLiteral(MPI_PROGRESS), folder.path(), environment, &error);
        QVERIFY2(!preload.isEmpty(), qPrintable(error));
        modes << true;
    }

    QStringList unused = arguments;
    for (const bool synchronous : qAsConst(modes)) {
        const QString how
            = synchronous ? QStringLiteral(" (with every MPI_Send synchronous)") : QString();
        QProcessEnvironment modeEnvironment = environment;
        if (synchronous)
            modeEnvironment.insert(QStringLiteral("EXAMPLE_MPI_SYNCHRONOUS_SENDS"),
                                   QStringLiteral("1"));
        for (const QString &text : run.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const Command command
                = commandOf(text, arguments, folder.path(), modeEnvironment, preload, &unused);
            QVERIFY2(command.error.isEmpty(), qPrintable(command.error));
            if (!example->file.isEmpty())
                QFile::remove(folder.filePath(example->file));
            QElapsedTimer timer;
            timer.start();
            const Outcome ran = runCommand(command, folder.path());
            const QString shown = command.shown + how;
            QVERIFY2(ran.started, qPrintable(shown + QStringLiteral(": ") + ran.output));
            QVERIFY2(ran.ended, qPrintable(hangMessage(shown, ran)));
            QVERIFY2(ran.succeeded, qPrintable(shown + QLatin1Char('\n') + tail(ran.output)));
            qInfo("%s: %lld ms", qPrintable(shown), timer.elapsed());
            // The preloaded library says it is there, so that a run it
            // missed does not pass unseen.
            if (synchronous)
                QVERIFY2(ran.output.contains(QLatin1String("[every MPI_Send is synchronous]")),
                         qPrintable(shown + QStringLiteral(": the library was not preloaded\n")
                                    + tail(ran.output)));
            QString fault = outputFault(ran.output, example->expected);
            if (fault.isEmpty() && example->check)
                fault = example->check(ran.output);
            if (fault.isEmpty() && !example->file.isEmpty())
                fault = fileFault(folder.filePath(example->file));
            QVERIFY2(fault.isEmpty(),
                     qPrintable(shown + QStringLiteral(": ") + fault + QLatin1Char('\n')
                                + tail(ran.output)));
        }
    }

    // The row's own runs, such as a rank count the program turns down.
    for (const ExtraRun &extra : example->runs) {
        const Command command
            = commandOf(extra.command, arguments, folder.path(), environment, preload, &unused);
        QVERIFY2(command.error.isEmpty(), qPrintable(command.error));
        if (!extra.file.isEmpty())
            QFile::remove(folder.filePath(extra.file));
        const Outcome ran = runCommand(command, folder.path());
        QVERIFY2(ran.started, qPrintable(command.shown + QStringLiteral(": ") + ran.output));
        QVERIFY2(ran.ended, qPrintable(hangMessage(command.shown, ran)));
        QVERIFY2(ran.succeeded == extra.succeeds,
                 qPrintable(command.shown
                            + (extra.succeeds ? QStringLiteral(" failed\n")
                                              : QStringLiteral(" should have failed\n"))
                            + tail(ran.output)));
        QString fault = outputFault(ran.output, extra.expected);
        if (fault.isEmpty() && !extra.file.isEmpty())
            fault = fileFault(folder.filePath(extra.file));
        QVERIFY2(fault.isEmpty(),
                 qPrintable(command.shown + QStringLiteral(": ") + fault + QLatin1Char('\n')
                            + tail(ran.output)));
    }
    QVERIFY2(unused.isEmpty(),
             qPrintable(QStringLiteral("the run takes no ") + unused.join(QStringLiteral(", "))));
}

void tst_ExamplePrograms::measuredRunsAreTheSourcesRuns_data()
{
    QTest::addColumn<QString>("source");
    for (const Example &example : examples())
        QTest::newRow(example.tag) << sourceOf(example);
}

// The figures scripts/measure-examples keeps of each example's run, which
// the example profiles' models take their lengths from, read as the models
// read them, and are of the program as its source builds and runs it now:
// each of its builds (its "Built with" line, and its "Optimised build"
// line where it has one) measured once, by its "Run with" line, every
// command of the run ended well, and an MPI run holds the figures of each
// of the ranks its "Run with" line starts, another those of its one
// process. A changed build or run is measured again (run the script).
void tst_ExamplePrograms::measuredRunsAreTheSourcesRuns()
{
    QFETCH(QString, source);
    QFile program(QDir(sourceRoot).filePath(source));
    QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
    const QByteArray bytes = program.readAll();
    const QString text = QString::fromUtf8(bytes);
    // The source's builds, each by the line that gives it.
    QStringList builds;
    for (const char *label : {"Built with", "Optimised build"}) {
        const QString build = ExampleCommands::headerCommand(text, QLatin1String(label));
        if (!build.isEmpty())
            builds << build;
    }
    const QString run = ExampleCommands::runLine(text);
    // The run is of the source as it is: its "source" line names the git
    // blob of the bytes it measured, the hash of "blob", their length and
    // them.
    const QString blob = QString::fromLatin1(
            QCryptographicHash::hash("blob " + QByteArray::number(bytes.size()) + '\0' + bytes,
                                     QCryptographicHash::Sha1)
                    .toHex());
    QMap<QString, QString> measuredBuilds;
    int found = 0;
    for (const QString &name : ExampleRecording::names()) {
        QString error;
        const std::optional<ExampleRecording::Recording> recording = ExampleRecording::read(name, &error);
        QVERIFY2(recording, qPrintable(error));
        if (recording->source != source)
            continue;
        ++found;
        const ExampleRecording::Recording &measured = *recording;
        QVERIFY2(measured.blob == blob,
                 qPrintable(QStringLiteral("%1 measures %2 as blob %3, the source is %4 now: run "
                                           "scripts/measure-examples again")
                                    .arg(measured.name, source, measured.blob, blob)));
        if (!builds.isEmpty()) {
            QVERIFY2(builds.contains(measured.builtWith),
                     qPrintable(QStringLiteral("%1 measures a build of \"%2\", the source's are \"%3\"")
                                        .arg(measured.name, measured.builtWith,
                                             builds.join(QStringLiteral("\", \"")))));
            QVERIFY2(!measuredBuilds.contains(measured.builtWith),
                     qPrintable(QStringLiteral("%1 and %2 both measure %3 built by \"%4\"")
                                        .arg(measuredBuilds.value(measured.builtWith), measured.name,
                                             source, measured.builtWith)));
            measuredBuilds.insert(measured.builtWith, measured.name);
        }
        QVERIFY2(measured.runWith == run,
                 qPrintable(QStringLiteral("%1 measures a run of \"%2\", the source's is \"%3\"")
                                    .arg(measured.name, measured.runWith, run)));
        for (int k = 0; k < measured.commands.size(); ++k) {
            const ExampleRecording::Command &command = measured.commands.at(k);
            const QString where = QStringLiteral("%1: command %2 (%3)").arg(measured.name).arg(k + 1).arg(command.line);
            QVERIFY2(command.exitCode == 0, qPrintable(where + QStringLiteral(" ended with %1").arg(command.exitCode)));
            const ExampleCommands::Run ran = ExampleCommands::runCommands(
                    ExampleRecording::Recording::withoutPreload(command.line)).value(0);
            if (!ran.mpirun) {
                QVERIFY2(command.process && command.ranks.isEmpty(),
                         qPrintable(where + QStringLiteral(" holds no figures of its one process")));
                continue;
            }
            QList<int> ranks;
            for (auto it = command.ranks.constBegin(); it != command.ranks.constEnd(); ++it)
                if (it->ranks > 0)
                    ranks << it.key();
            QVERIFY2(ranks.size() == ran.ranks && command.ranks.size() == ran.ranks
                             && ranks.value(ran.ranks - 1, -1) == ran.ranks - 1,
                     qPrintable(where + QStringLiteral(" holds the figures of %1 ranks, its run starts %2")
                                                .arg(ranks.size())
                                                .arg(ran.ranks)));
        }
        const int commands = int(ExampleCommands::runCommands(run).size());
        QVERIFY2(measured.commands.size() >= commands,
                 qPrintable(QStringLiteral("%1 measures %2 commands, the run has %3")
                                    .arg(measured.name)
                                    .arg(measured.commands.size())
                                    .arg(commands)));
    }
    QVERIFY2(found > 0,
             qPrintable(QStringLiteral("no run of %1 under testing/exampleruns: run "
                                       "scripts/measure-examples")
                                .arg(source)));
    for (const QString &build : qAsConst(builds))
        QVERIFY2(measuredBuilds.contains(build),
                 qPrintable(QStringLiteral("no run of %1 built by \"%2\" under testing/exampleruns: run "
                                           "scripts/measure-examples")
                                    .arg(source, build)));
}

void tst_ExamplePrograms::hangGuardFollowsTheWork_data()
{
    QTest::addColumn<QString>("command"); // as on a "Run with" line
    QTest::addColumn<bool>("ends");
    const QString ranks = QStringLiteral("mpirun -n 2 ./guard_cases ");
    QTest::newRow("ranks waiting for each other") << ranks + QStringLiteral("deadlock") << false;
    QTest::newRow("ranks trading messages") << ranks + QStringLiteral("pingpong 8") << true;
    // The synchronous sends, which the second run of each MPI example has,
    // hang a program that only the library's buffers let end.
    QTest::newRow("buffered sends") << ranks + QStringLiteral("exchange") << true;
    QTest::newRow("synchronous sends")
        << QStringLiteral("EXAMPLE_MPI_SYNCHRONOUS_SENDS=1 ") + ranks + QStringLiteral("exchange")
        << false;
    QTest::newRow("a rank working outside MPI") << ranks + QStringLiteral("compute 8") << true;
    QTest::newRow("a process asleep") << QStringLiteral("sleep 600") << false;
    QTest::newRow("a process working") << QStringLiteral("./guard_cases work 8") << true;
}

// The guard stops a run that does not move, and lets one go on that moves
// for longer than its bound, whether its ranks trade messages or work
// between their calls; the preloaded library's synchronous sends hang a
// run that needs the library to buffer them.
void tst_ExamplePrograms::hangGuardFollowsTheWork()
{
    QFETCH(QString, command);
    QFETCH(bool, ends);
    constexpr int stallMs = 3000;
    QTemporaryDir folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    const QProcessEnvironment environment = runEnvironment();
    QString error;
    const QString progress
        = preloadLibrary(QStringLiteral(MPI_PROGRESS), folder.path(), environment, &error);
    QVERIFY2(!progress.isEmpty(), qPrintable(error));
    const QString mpicc = QStandardPaths::findExecutable(QStringLiteral("mpicc"));
    const Outcome built = runGuarded(mpicc,
                                     {QStringLiteral("-O2"), QStringLiteral("-o"),
                                      QStringLiteral("guard_cases"), QStringLiteral(GUARD_CASES)},
                                     folder.path(), environment);
    QVERIFY2(built.succeeded, qPrintable(built.hang + tail(built.output)));

    QStringList unused;
    const Command run = commandOf(command, {}, folder.path(), environment, progress, &unused);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    const Outcome ran = runCommand(run, folder.path(), stallMs);
    QVERIFY2(ran.started, qPrintable(ran.output));
    QVERIFY2(ran.ended == ends, qPrintable(QStringLiteral("%1: %2\n%3")
                                               .arg(run.shown,
                                                    ran.ended ? QStringLiteral("ended")
                                                              : ran.hang,
                                                    tail(ran.output))));
    if (!ends)
        QVERIFY2(ran.hang.contains(QLatin1String("did not move for 3 s")), qPrintable(ran.hang));
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    tst_ExamplePrograms test;
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 1)
        arguments << QStringLiteral("everyExampleHasARow")
                  << QStringLiteral("measuredRunsAreTheSourcesRuns");
    return QTest::qExec(&test, arguments);
}

#include "tst_exampleprograms.moc"
