// Links: strix-vcs-ui strix-mainwindow strix-testing
// Breakpoints on the lines of one revision that changed many files of a
// real git repository: the whole adding, and the longest time the event
// loop (and so the progress dialog) waited between two turns, in wall and
// processor time.
//
// Usage: vcsrevisionpoints [files] [lines per file]

#include "bench/cputime.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "common/vcs/vcsregistration.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "testing/inprocessportal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Nobody at the window: no questions.
class OfflineParser : public InteractiveToolArgParser
{
public:
    OfflineParser()
        : InteractiveToolArgParser(QStringList{QStringLiteral("strix")}, Platform::Other)
    {
    }
    bool isInteractive() const override { return false; }
};

bool git(const QString &directory, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("git"), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "git %s failed: %s\n", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput().trimmed();
    return true;
}

bool writeFiles(const QString &directory, int files, int lines, bool changed)
{
    for (int f = 0; f < files; ++f) {
        QFile file(QStringLiteral("%1/file%2.c").arg(directory).arg(f));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (int line = 1; line <= lines; ++line) {
            // Every tenth line changes in the second revision.
            const bool mine = changed && line % 10 == 3;
            file.write(QStringLiteral("int %1%2 = %2;\n")
                           .arg(mine ? QStringLiteral("changed") : QStringLiteral("line"))
                           .arg(line)
                           .toUtf8());
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BreakpointModel model;
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int lines = argc > 2 ? std::max(10, std::atoi(argv[2])) : 100;

    QTemporaryDir dir;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        qputenv(name, "Bench");
    for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        qputenv(name, "bench@example.com");
    const QString repo = dir.path() + QStringLiteral("/repo");
    QByteArray revision;
    if (!QDir().mkpath(repo) || !git(repo, {QStringLiteral("init"), QStringLiteral("-q")})
        || !writeFiles(repo, files, lines, false)
        || !git(repo, {QStringLiteral("add"), QStringLiteral("-A")})
        || !git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("one")})
        || !writeFiles(repo, files, lines, true)
        || !git(repo, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("two")})
        || !git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &revision))
        return 1;

    OfflineParser parser;
    ArgParser::commandLine = &parser;
    version_control::registerImplClasses();
    InProcessPortal portal;
    KIVVersionControlManager::VariableTable variables;
    KIVVersionControlManager manager(&portal, nullptr, nullptr, variables, nullptr);

    // The longest wait between two turns of the event loop, as a timer that
    // should fire every 5 ms sees it.
    TurnMeter turns(5);
    bool done = false;
    QObject::connect(&manager, &KIVVersionControlManager::addPointsFinished, [&] { done = true; });
    QObject::connect(&manager, &KIVVersionControlManager::addPointsFailed, [&] { done = true; });
    QObject::connect(&manager, &version_control::Manager::gatherFailed, [&] { done = true; });

    // The main window is on screen before anyone asks for points: the
    // first window of the process is not part of the adding.
    {
        QProgressDialog warmUp;
        warmUp.show();
        QCoreApplication::processEvents();
    }

    PhaseClock clock;
    turns.start();
    manager.addBreakpointsForRevision(QString::fromLatin1(revision), repo);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = clock.wallMs();
    const double cpu = clock.cpuMs();
    turns.stop();

    std::printf("revision points: %d files of %d lines, %d breakpoints\n", files, lines,
                model.getBreakpoints().size());
    std::printf("all: wall %.0f ms, GUI-thread cpu %.0f ms (goal: under 20000 ms); %s (goal: "
                "under 100 ms)\n",
                wall, cpu, turns.text("event-loop gap").c_str());
    ArgParser::commandLine = nullptr;
    return 0;
}
