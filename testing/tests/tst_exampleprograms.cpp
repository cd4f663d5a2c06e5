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
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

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

// A header line's text without its comment marks.
QString commentText(QString line)
{
    line = line.trimmed();
    if (line.endsWith(QLatin1String("*/")))
        line.chop(2);
    static const QRegularExpression mark(QStringLiteral("^(/\\*|\\*|!|#|//)"));
    return line.remove(mark).trimmed();
}

// The command after "<label>:" in the source, continued onto the next line
// where the line ends in a backslash; empty when the source has none.
QString headerCommand(const QStringList &lines, const QString &label)
{
    const QString key = label + QLatin1Char(':');
    for (int i = 0; i < lines.size(); ++i) {
        const int at = lines.at(i).indexOf(key);
        if (at < 0)
            continue;
        QString command = lines.at(i).mid(at + key.size()).trimmed();
        if (command.endsWith(QLatin1String("*/")))
            command.chop(2);
        while (command.trimmed().endsWith(QLatin1Char('\\')) && i + 1 < lines.size())
            command = command.trimmed().chopped(1) + QLatin1Char(' ') + commentText(lines.at(++i));
        return command.simplified();
    }
    return QString();
}

QStringList sourceLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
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

// Leading "NAME=value" words go to the environment; "[name]" takes the
// row's value, or is left out for the full run (the values used are taken
// off `unused`). An mpirun preloads the `preload` library into its ranks.
Command commandOf(const QString &text, const QStringList &values, const QString &folder,
                  const QProcessEnvironment &environment, const QString &preload,
                  QStringList *unused)
{
    Command command;
    command.environment = environment;
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
    QStringList assignments;
    while (!words.isEmpty()) {
        const QRegularExpressionMatch match = assignment.match(words.first());
        if (!match.hasMatch())
            break;
        command.environment.insert(match.captured(1), match.captured(2));
        assignments << words.takeFirst();
    }
    if (words.isEmpty()) {
        command.error = QStringLiteral("no program in: ") + text;
        return command;
    }
    const QString word = words.takeFirst();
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
    command.mpirun = word == QLatin1String("mpirun");
    if (command.mpirun && !preload.isEmpty())
        command.arguments << QStringLiteral("-x") << QStringLiteral("LD_PRELOAD=") + preload;
    for (const QString &argument : qAsConst(words)) {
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
    command.shown = (assignments << word << command.arguments).join(QLatin1Char(' '));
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
        const QStringList lines = sourceLines(root.filePath(source));
        QVERIFY2(!lines.isEmpty(), qPrintable(source));
        // A script runs as it is; everything else is built first.
        const QString label = source.endsWith(QLatin1String(".py")) ? QStringLiteral("Run with")
                                                                    : QStringLiteral("Built with");
        QVERIFY2(!headerCommand(lines, label).isEmpty(),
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
    const QStringList lines = sourceLines(sourcePath);
    const QProcessEnvironment environment = runEnvironment();

    // The build, where the source is compiled: the binary is what -o names.
    const QString build = headerCommand(lines, QStringLiteral("Built with"));
    QString binary;
    bool mpi = false; // built by an MPI compiler wrapper
    if (!build.isEmpty()) {
        QStringList words = build.split(QLatin1Char(' '));
        const int output = words.indexOf(QStringLiteral("-o"));
        QVERIFY2(output > 0 && output + 1 < words.size(),
                 qPrintable(QStringLiteral("the build names no binary: ") + build));
        binary = words.at(output + 1);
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
    QString run = headerCommand(lines, QStringLiteral("Run with"));
    if (run.isEmpty()) {
        QVERIFY2(!binary.isEmpty(), qPrintable(source + QStringLiteral(" has no run")));
        run = QStringLiteral("./") + binary;
    }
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
// the example profiles' models take their lengths from, parse, and are of
// the program as its source builds and runs it now: each of its builds
// (its "Built with" line, and its "Optimised build" line where it has one)
// measured once, by its "Run with" line, every command of the run ended
// well, and an MPI run holds the figures of each of the ranks its "Run
// with" line starts. A changed build or run is measured again (run the
// script).
void tst_ExamplePrograms::measuredRunsAreTheSourcesRuns()
{
    QFETCH(QString, source);
    const QDir runs(QStringLiteral(EXAMPLE_RUNS));
    const QStringList sourceText = sourceLines(QDir(sourceRoot).filePath(source));
    // The source's builds, each by the line that gives it.
    QStringList builds;
    for (const char *label : {"Built with", "Optimised build"}) {
        const QString build = headerCommand(sourceText, QLatin1String(label));
        if (!build.isEmpty())
            builds << build;
    }
    // The recordings of the source, by name, and the build each measured.
    QMap<QString, QStringList> recordings;
    QMap<QString, QString> measuredBuilds;
    for (const QString &name : runs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(runs.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : text)
            if (line.startsWith(QLatin1String("source ")) && line.section(QLatin1Char(' '), 1, 1) == source)
                recordings.insert(name, text);
    }
    QVERIFY2(!recordings.isEmpty(),
             qPrintable(QStringLiteral("no run of %1 under testing/exampleruns: run "
                                       "scripts/measure-examples")
                                .arg(source)));
    for (auto recording = recordings.constBegin(); recording != recordings.constEnd(); ++recording) {
        const QString &found = recording.key();
        const QStringList &lines = recording.value();
        const auto value = [&lines](const QString &key) {
            for (const QString &line : lines)
                if (line.startsWith(key + QLatin1Char(' ')))
                    return line.mid(key.size() + 1);
            return QString();
        };
        // The run is of the source as it is: its "source" line names the git
        // blob of the bytes it measured, the hash of "blob", their length and
        // them.
        QFile program(QDir(sourceRoot).filePath(source));
        QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
        const QByteArray bytes = program.readAll();
        const QString blob = QString::fromLatin1(
                QCryptographicHash::hash("blob " + QByteArray::number(bytes.size()) + '\0' + bytes,
                                         QCryptographicHash::Sha1)
                        .toHex());
        const QString measured = value(QStringLiteral("source")).section(QLatin1Char(' '), 1, 1);
        QVERIFY2(measured == blob,
                 qPrintable(QStringLiteral("%1 measures %2 as blob %3, the source is %4 now: run "
                                           "scripts/measure-examples again")
                                    .arg(found, source, measured, blob)));
        const QString build = value(QStringLiteral("built_with"));
        if (!builds.isEmpty()) {
            QVERIFY2(builds.contains(build),
                     qPrintable(QStringLiteral("%1 measures a build of \"%2\", the source's are \"%3\"")
                                        .arg(found, build, builds.join(QStringLiteral("\", \"")))));
            QVERIFY2(!measuredBuilds.contains(build),
                     qPrintable(QStringLiteral("%1 and %2 both measure %3 built by \"%4\"")
                                        .arg(measuredBuilds.value(build), found, source, build)));
            measuredBuilds.insert(build, found);
        }
        QString run = headerCommand(sourceText, QStringLiteral("Run with"));
        if (run.isEmpty()) {
            const QStringList words = build.split(QLatin1Char(' '));
            run = QStringLiteral("./") + words.value(words.indexOf(QStringLiteral("-o")) + 1);
        }
        QVERIFY2(value(QStringLiteral("run_with")) == run,
                 qPrintable(QStringLiteral("%1 measures a run of \"%2\", the source's is \"%3\"")
                                    .arg(found, value(QStringLiteral("run_with")), run)));
        static const QRegularExpression rankLine(QStringLiteral(
                "^rank (\\d+) ranks (\\d+) wall_s [0-9.]+ from_start_s [0-9.]+ init_at_s [0-9.]+ "
                "peak_rss_kb -?\\d+ read_bytes \\d+ write_bytes \\d+$"));
        static const QRegularExpression callLine(QStringLiteral(
                "^rank \\d+ call MPI_\\w+ calls \\d+ bytes_sent \\d+ bytes_received \\d+ "
                "seconds [0-9.]+ longest_s [0-9.]+$"));
        static const QRegularExpression sendLine(
                QStringLiteral("^rank \\d+ sends_to \\d+ calls \\d+ bytes \\d+ seconds [0-9.]+$"));
        static const QRegularExpression processLine(QStringLiteral(
                "^process wall_s [0-9.]+ peak_rss_kb -?\\d+ read_bytes \\d+ write_bytes \\d+$"));
        static const QRegularExpression mpirun(QStringLiteral("^(?:\\S+=\\S+ +)*mpirun -n (\\d+) "));
        static const QRegularExpression sampledLine(
                QStringLiteral("^line \\w+ [^ :]+:\\d+ samples \\d+$"));
        const QStringList commands = run.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The commands as run: the source's, then those its pictures show.
        QStringList recorded;
        int command = 0;
        QSet<int> ranks;
        int processes = 0;
        const auto commandEnds = [&]() -> QString {
            if (command == 0)
                return QString();
            QString ran = recorded.value(command - 1);
            ran.remove(QRegularExpression(QStringLiteral("(-x )?LD_PRELOAD=\\S+ ?")));
            const QRegularExpressionMatch parallel = mpirun.match(ran.trimmed());
            if (parallel.hasMatch()) {
                const int expected = parallel.captured(1).toInt();
                if (ranks.size() != expected || (!ranks.isEmpty() && *std::max_element(ranks.cbegin(), ranks.cend()) != expected - 1))
                    return QStringLiteral("command %1 holds the figures of %2 ranks, its run starts %3")
                            .arg(command)
                            .arg(ranks.size())
                            .arg(expected);
            } else if (processes != 1) {
                return QStringLiteral("command %1 holds %2 process figures, not 1").arg(command).arg(processes);
            }
            return QString();
        };
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            const QString where = QStringLiteral("%1:%2: ").arg(found).arg(i + 1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            if (key == QLatin1String("command")) {
                const QString fault = commandEnds();
                QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
                ++command;
                recorded << line.section(QLatin1Char(' '), 2);
                ranks.clear();
                processes = 0;
            } else if (key == QLatin1String("exit")) {
                QVERIFY2(line == QLatin1String("exit 0"), qPrintable(where + line));
            } else if (key == QLatin1String("rank")) {
                const QRegularExpressionMatch figures = rankLine.match(line);
                QVERIFY2(figures.hasMatch() || callLine.match(line).hasMatch()
                                 || sendLine.match(line).hasMatch(),
                         qPrintable(where + QStringLiteral("not a rank's figures: ") + line));
                if (figures.hasMatch())
                    ranks.insert(figures.captured(1).toInt());
            } else if (key == QLatin1String("process")) {
                QVERIFY2(processLine.match(line).hasMatch(),
                         qPrintable(where + QStringLiteral("not a process's figures: ") + line));
                ++processes;
            } else if (key == QLatin1String("line")) {
                QVERIFY2(sampledLine.match(line).hasMatch(),
                         qPrintable(where + QStringLiteral("not a line's samples: ") + line));
            } else {
                static const QStringList known {QStringLiteral("machine"), QStringLiteral("source"),
                                                QStringLiteral("built_with"), QStringLiteral("run_with"),
                                                QStringLiteral("elapsed_s"), QStringLiteral("stdout"),
                                                QStringLiteral("stderr")};
                QVERIFY2(known.contains(key), qPrintable(where + QStringLiteral("an unknown line: ") + line));
            }
        }
        const QString fault = commandEnds();
        QVERIFY2(fault.isEmpty(), qPrintable(found + QStringLiteral(": ") + fault));
        QVERIFY2(command >= commands.size(),
                 qPrintable(QStringLiteral("%1 measures %2 commands, the run has %3")
                                    .arg(found)
                                    .arg(command)
                                    .arg(commands.size())));
    }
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
