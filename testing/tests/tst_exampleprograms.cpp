// Every example program a user may open or build compiles with the command
// of its "Built with" line and ends, run as its "Run with" line says (as one
// process where it has none), within a bound, and prints what shows that it
// worked: with Debian's Open MPI, GCC, gfortran and clang, as
// scripts/install-deps gives them, so that a compiler or interpreter that is
// missing fails the row. A row may give a placeholder of the run, such as
// "[steps]", a small value so that the test is quick; the others run in
// full. A row may add runs of its own, such as a rank count the program
// turns down with a message. The Caliper example is built and run against a
// stand-in of the library's module.
//
// Each MPI program runs once more with every MPI_Send made synchronous by a
// small library preloaded into its ranks (synchronous_sends.c, built here),
// so that one that only ends because the library buffers small messages
// hangs and fails rather than passing.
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

// A build and a run each get this long, on a loaded machine.
constexpr int BuildBoundMs = 120000;
constexpr int RunBoundMs = 120000;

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
    const char *tag;
    const char *source; // below sourceRoot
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
        {"hello",
         "examples/hello.c",
         {},
         false,
         QStringLiteral("^Greetings from process 1!$(?s:.*)^Greetings from process 2!$(?s:.*)"
                        "^Greetings from process 3!$")},
        // Its one-rank guard: a ring of one has nothing to pass.
        {"ring",
         "examples/ring.c",
         {},
         false,
         QStringLiteral("^after 1000 laps: 2\\.016e\\+06$"),
         {},
         {{QStringLiteral("mpirun -n 1 ./ring"), true, QStringLiteral("^after 1000 laps: 0$")}}},
        {"p2p", "examples/p2p.c", {}, false, QStringLiteral("^100 rounds in \\S+ s$")},
        {"wave",
         "examples/wave.c",
         {},
         false,
         QStringLiteral("^500 steps of 2000000 points in \\S+ s$")},
        {"wave_openmp",
         "examples/wave_openmp.c",
         {"points=100000", "steps=201"},
         false,
         QStringLiteral("^201 steps in \\S+ s$"),
         waveChecks},
        {"mmult",
         "examples/mmult.c",
         {"size=256"},
         false,
         QStringLiteral("^256 x 256 in \\S+ s, checksum -2\\.796160e\\+06$")},
        {"io",
         "examples/io.c",
         {"blocks=8"},
         false,
         QStringLiteral("^8 blocks (written|read), 0 bad$")},
        {"interrupts",
         "examples/interrupts.c",
         {},
         false,
         QStringLiteral("^\\d+ changes seen in \\d+ rounds$")},
        {"vectorization", "examples/vectorization.c", {}, false, vectorized},
        {"vectorization_fixed1", "examples/vectorization_fixed1.c", {}, false, vectorized},
        {"vectorization_fixed2", "examples/vectorization_fixed2.c", {}, false, vectorized},
        {"vectorization_fixed3", "examples/vectorization_fixed3.c", {}, false, vectorized},
        {"slow", "examples/slow.f90", {"steps=2"}, false, checksum},
        // Its grid has 16 tiles: other rank counts end at once, with a
        // message, and the heat it writes is the fire's.
        {"fire",
         "examples/fire.c",
         {"steps=40"},
         false,
         fireResult,
         {},
         {{QStringLiteral("mpirun -n 4 ./fire [steps]"), false, fireRanks.arg(4)},
          {QStringLiteral("mpirun -n 17 ./fire [steps]"), false, fireRanks.arg(17)},
          {QStringLiteral("FIRE_OUTPUT=heat.out mpirun -n 16 ./fire [steps]"), true, fireResult,
           QStringLiteral("heat.out")}}},
        {"spe/slow", "kivdocs/userguide/screenshot-src/spe/slow.f90", {"steps=2"}, false, checksum},
        {"spe/matrix",
         "kivdocs/userguide/screenshot-src/spe/matrix.c",
         {},
         false,
         QStringLiteral("^c\\[0\\] = \\S+, c\\[last\\] = \\S+$")},
        // It prints nothing: its sums go to a file.
        {"caliper/slow",
         "kivdocs/userguide/screenshot-src/caliper/slow.f90",
         {"steps=2"},
         true,
         QString(),
         {},
         {},
         QStringLiteral("slow.out")},
        {"python",
         "kivdocs/userguide/screenshot-src/python/python-profiling.py",
         {"rates=50", "steps=50"},
         false,
         QStringLiteral("^python and numpy agree$")},
    };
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
};

// Runs the command in the folder until it ends or the bound passes; one
// still running then is stopped, as a user would with ^C (mpirun stops its
// ranks on SIGTERM), and killed only if it will not stop.
Outcome runBounded(const QString &program, const QStringList &arguments, const QString &folder,
                   const QProcessEnvironment &environment, int boundMs)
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
    outcome.ended = process.waitForFinished(boundMs);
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
};

// Leading "NAME=value" words go to the environment; "[name]" takes the
// row's value, or is left out for the full run (the values used are taken
// off `unused`). With `preload`, an mpirun preloads that library into its
// ranks.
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
    if (!preload.isEmpty() && word == QLatin1String("mpirun"))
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
};

// The rows are the tests CTest runs, one for every example source, and each
// compiled one says how it is built.
void tst_ExamplePrograms::everyExampleHasARow()
{
    QStringList tags;
    QStringList sources;
    for (const Example &example : examples()) {
        tags << QString::fromLatin1(example.tag);
        sources << QString::fromLatin1(example.source);
    }
    QCOMPARE(tags, QStringLiteral(STRIX_EXAMPLE_PROGRAMS).split(QLatin1Char(',')));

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
            << QString::fromLatin1(example.source) << example.arguments << example.caliper;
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
                = runBounded(compiler, {QStringLiteral("-c"), QStringLiteral(CALIPER_STANDIN)},
                             folder.path(), environment, BuildBoundMs);
            QVERIFY2(standIn.succeeded,
                     qPrintable(QStringLiteral("the Caliper stand-in: ") + tail(standIn.output)));
            words[library] = QStringLiteral("caliper_mod.o");
        }
        QElapsedTimer timer;
        timer.start();
        const Outcome built = runBounded(compiler, words, folder.path(), environment, BuildBoundMs);
        QVERIFY2(built.succeeded, qPrintable(build + QLatin1Char('\n') + tail(built.output)));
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

    // An MPI program runs a second time with every MPI_Send synchronous.
    QStringList preloads {QString()};
    if (mpi) {
        const QString mpicc = QStandardPaths::findExecutable(QStringLiteral("mpicc"));
        QVERIFY2(!mpicc.isEmpty(), "needs mpicc: install it with scripts/install-deps");
        const QString library = folder.filePath(QStringLiteral("libsynchronous_sends.so"));
        const Outcome built
            = runBounded(mpicc,
                         {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-o"),
                          library, QStringLiteral(SYNCHRONOUS_SENDS)},
                         folder.path(), environment, BuildBoundMs);
        QVERIFY2(
            built.succeeded,
            qPrintable(QStringLiteral("the synchronous sends' library: ") + tail(built.output)));
        preloads << library;
    }

    QStringList unused = arguments;
    for (const QString &preload : qAsConst(preloads)) {
        const QString how
            = preload.isEmpty() ? QString() : QStringLiteral(" (with every MPI_Send synchronous)");
        for (const QString &text : run.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const Command command
                = commandOf(text, arguments, folder.path(), environment, preload, &unused);
            QVERIFY2(command.error.isEmpty(), qPrintable(command.error));
            if (!example->file.isEmpty())
                QFile::remove(folder.filePath(example->file));
            QElapsedTimer timer;
            timer.start();
            const Outcome ran = runBounded(command.program, command.arguments, folder.path(),
                                           command.environment, RunBoundMs);
            const QString shown = command.shown + how;
            QVERIFY2(ran.started, qPrintable(shown + QStringLiteral(": ") + ran.output));
            QVERIFY2(ran.ended,
                     qPrintable(QStringLiteral("%1 did not end within %2 s:\n%3")
                                    .arg(shown)
                                    .arg(RunBoundMs / 1000)
                                    .arg(tail(ran.output))));
            QVERIFY2(ran.succeeded, qPrintable(shown + QLatin1Char('\n') + tail(ran.output)));
            qInfo("%s: %lld ms", qPrintable(shown), timer.elapsed());
            // The preloaded library says it is there, so that a run it
            // missed does not pass unseen.
            if (!preload.isEmpty())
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
            = commandOf(extra.command, arguments, folder.path(), environment, QString(), &unused);
        QVERIFY2(command.error.isEmpty(), qPrintable(command.error));
        if (!extra.file.isEmpty())
            QFile::remove(folder.filePath(extra.file));
        const Outcome ran = runBounded(command.program, command.arguments, folder.path(),
                                       command.environment, RunBoundMs);
        QVERIFY2(ran.started, qPrintable(command.shown + QStringLiteral(": ") + ran.output));
        QVERIFY2(ran.ended,
                 qPrintable(QStringLiteral("%1 did not end within %2 s:\n%3")
                                .arg(command.shown)
                                .arg(RunBoundMs / 1000)
                                .arg(tail(ran.output))));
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
        QTest::newRow(example.tag) << QString::fromLatin1(example.source);
}

// The figures scripts/measure-examples keeps of each example's run, which
// the example profiles' models take their lengths from, parse, and are of
// the program as its source builds and runs it now: its "Built with" and
// "Run with" lines, every command of the run ended well, and an MPI run
// holds the figures of each of the ranks its "Run with" line starts. A
// changed build or run is measured again (run the script).
void tst_ExamplePrograms::measuredRunsAreTheSourcesRuns()
{
    QFETCH(QString, source);
    const QDir runs(QStringLiteral(EXAMPLE_RUNS));
    QString found;
    QStringList lines;
    for (const QString &name : runs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(runs.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : text) {
            if (line.startsWith(QLatin1String("source ")) && line.section(QLatin1Char(' '), 1, 1) == source) {
                QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 and %2 both measure %3")
                                                             .arg(found, name, source)));
                found = name;
                lines = text;
            }
        }
    }
    QVERIFY2(!found.isEmpty(),
             qPrintable(QStringLiteral("no run of %1 under testing/exampleruns: run "
                                       "scripts/measure-examples")
                                .arg(source)));
    const QStringList sourceText = sourceLines(QDir(sourceRoot).filePath(source));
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
    const QString build = headerCommand(sourceText, QStringLiteral("Built with"));
    QString run = headerCommand(sourceText, QStringLiteral("Run with"));
    if (!build.isEmpty())
        QVERIFY2(value(QStringLiteral("built_with")) == build,
                 qPrintable(QStringLiteral("%1 measures a build of \"%2\", the source's is \"%3\"")
                                    .arg(found, value(QStringLiteral("built_with")), build)));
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
    const QStringList commands = run.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    int command = 0;
    QSet<int> ranks;
    int processes = 0;
    const auto commandEnds = [&]() -> QString {
        if (command == 0)
            return QString();
        const QRegularExpressionMatch parallel = mpirun.match(commands.value(command - 1).trimmed());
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
    QVERIFY2(command == commands.size(),
             qPrintable(QStringLiteral("%1 measures %2 commands, the run has %3")
                                .arg(found)
                                .arg(command)
                                .arg(commands.size())));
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
