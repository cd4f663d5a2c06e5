// Every example program a user may open or build compiles with the command
// of its "Built with" line and ends, run as its "Run with" line says (as one
// process where it has none), within a bound: with Debian's Open MPI, GCC,
// gfortran and clang, as a user who tries the examples has them. A row may
// give a placeholder of the run, such as "[steps]", a small value so that
// the test is quick; the others run in full. The Caliper example is built
// and run against a stand-in of the library's module.
//
// CTest runs each row as a test of its own (testing/tests/CMakeLists.txt),
// so that a parallel run spreads them; run bare, the program only checks
// that its rows are those CTest runs and cover every example source.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A build and a run each get this long, on a loaded machine.
constexpr int BuildBoundMs = 120000;
constexpr int RunBoundMs = 120000;

const QString sourceRoot = QStringLiteral(STRIX_EXAMPLE_SOURCES);

struct Example
{
    const char *tag;
    const char *source; // below sourceRoot
    QStringList arguments; // "name=value": the value of the run's "[name]"
    bool caliper = false; // built against the stand-in of the Caliper module
};

// The short runs keep each row to a few seconds of work.
QList<Example> examples()
{
    return {
        {"hello", "examples/hello.c", {}},
        {"ring", "examples/ring.c", {}},
        {"p2p", "examples/p2p.c", {}},
        {"wave", "examples/wave.c", {}},
        {"wave_openmp", "examples/wave_openmp.c", {"points=100000", "steps=20"}},
        {"mmult", "examples/mmult.c", {"size=256"}},
        {"io", "examples/io.c", {"blocks=8"}},
        {"interrupts", "examples/interrupts.c", {}},
        {"vectorization", "examples/vectorization.c", {}},
        {"vectorization_fixed1", "examples/vectorization_fixed1.c", {}},
        {"vectorization_fixed2", "examples/vectorization_fixed2.c", {}},
        {"vectorization_fixed3", "examples/vectorization_fixed3.c", {}},
        {"slow", "examples/slow.f90", {"steps=2"}},
        {"fire", "examples/fire.c", {"steps=40"}},
        {"spe/slow", "kivdocs/userguide/screenshot-src/spe/slow.f90", {"steps=2"}},
        {"spe/matrix", "kivdocs/userguide/screenshot-src/spe/matrix.c", {}},
        {"caliper/slow", "kivdocs/userguide/screenshot-src/caliper/slow.f90", {"steps=2"}, true},
        {"python",
         "kivdocs/userguide/screenshot-src/python/python-profiling.py",
         {"rates=50", "steps=50"}},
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

// Open MPI runs as root only when told to, and runs more ranks than the
// machine has cores only when told it may.
QProcessEnvironment runEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMPI_MCA_rmaps_base_oversubscribe"), QStringLiteral("1"));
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

} // namespace

class tst_ExamplePrograms : public QObject
{
    Q_OBJECT

private slots:
    void everyExampleHasARow();
    void buildAndRun_data();
    void buildAndRun();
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
    if (!build.isEmpty()) {
        QStringList words = build.split(QLatin1Char(' '));
        const int output = words.indexOf(QStringLiteral("-o"));
        QVERIFY2(output > 0 && output + 1 < words.size(),
                 qPrintable(QStringLiteral("the build names no binary: ") + build));
        binary = words.at(output + 1);
        const QString compiler = QStandardPaths::findExecutable(words.takeFirst());
        if (compiler.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1: install it with scripts/install-deps")
                                 .arg(build.section(QLatin1Char(' '), 0, 0))));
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
    QStringList unused = arguments;
    for (const QString &command : run.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList words = command.simplified().split(QLatin1Char(' '));
        QProcessEnvironment commandEnvironment = environment;
        static const QRegularExpression assignment(
            QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
        while (!words.isEmpty()) {
            const QRegularExpressionMatch match = assignment.match(words.first());
            if (!match.hasMatch())
                break;
            commandEnvironment.insert(match.captured(1), match.captured(2));
            words.removeFirst();
        }
        QVERIFY2(!words.isEmpty(), qPrintable(command));
        const QString word = words.takeFirst();
        QString program;
        if (word == QLatin1String("python3"))
            program = python();
        else if (word.contains(QLatin1Char('/')))
            program = QDir(folder.path()).absoluteFilePath(word);
        else
            program = QStandardPaths::findExecutable(word);
        if (program.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("needs %1: install it with scripts/install-deps").arg(word)));
        // "[name]" takes the row's value, or is left out for the full run.
        QStringList runArguments;
        for (const QString &argument : qAsConst(words)) {
            if (!argument.startsWith(QLatin1Char('[')) || !argument.endsWith(QLatin1Char(']'))) {
                runArguments << argument;
                continue;
            }
            const QString key = argument.mid(1, argument.size() - 2) + QLatin1Char('=');
            for (const QString &given : qAsConst(arguments)) {
                if (given.startsWith(key)) {
                    runArguments << given.mid(key.size());
                    unused.removeAll(given);
                }
            }
        }
        QElapsedTimer timer;
        timer.start();
        const Outcome ran
            = runBounded(program, runArguments, folder.path(), commandEnvironment, RunBoundMs);
        const QString shown = word + QLatin1Char(' ') + runArguments.join(QLatin1Char(' '));
        QVERIFY2(ran.started, qPrintable(shown + QStringLiteral(": ") + ran.output));
        QVERIFY2(ran.ended,
                 qPrintable(QStringLiteral("%1 did not end within %2 s:\n%3")
                                .arg(shown)
                                .arg(RunBoundMs / 1000)
                                .arg(tail(ran.output))));
        QVERIFY2(ran.succeeded, qPrintable(shown + QLatin1Char('\n') + tail(ran.output)));
        qInfo("%s: %lld ms", qPrintable(shown), timer.elapsed());
    }
    QVERIFY2(unused.isEmpty(),
             qPrintable(QStringLiteral("the run takes no ") + unused.join(QStringLiteral(", "))));
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    tst_ExamplePrograms test;
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 1)
        arguments << QStringLiteral("everyExampleHasARow");
    return QTest::qExec(&test, arguments);
}

#include "tst_exampleprograms.moc"
