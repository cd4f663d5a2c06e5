// Links: strix-profiler-mainwindow strix-testing
// An offline run's work after the load, as a run without a user does it: on a
// generated profile of about 1 GB, the functions table, the JSON export, the
// communication matrix and three summary reports (text, HTML, CSV), goal 10 s
// beyond the load; and a functions table of 100,000 rows, goal 1 s. The peer
// writes the same profile once as the profile file's XML: one plain pass
// over everything the profile holds.
//
// Run from the source tree (the report definitions are read from
// resources/yardsticks).
// Usage: offlineexports [megabytes (1000, about the most a byte array holds)]
//        [function rows (100000)]

#include "benchutil.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/zorvanetool.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/session/lumargparser.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

class ProfilerStandIn : public ZorvaneTool
{
};

// The process-wide command line of a run without a user.
class CommandLine : public LUMArgParser
{
public:
    explicit CommandLine(const QStringList &arguments)
        : LUMArgParser(QStringList {QStringLiteral("strix")} + arguments, Platform::Other)
    {
        parseAll();
        ArgParser::commandLine = this;
    }
    ~CommandLine() override { ArgParser::commandLine = nullptr; }
    bool isInteractive() const override { return false; }
};

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

std::unique_ptr<ProfilerData> read(const QByteArray &document)
{
    auto profile = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    QString error;
    if (!profile->readXml(reader, &error, nullptr)) {
        std::fprintf(stderr, "profile refused: %s\n", qPrintable(error));
        return nullptr;
    }
    return profile;
}

// Runs the offline work of the arguments on the profile; its time.
// Each run has a window of its own, as each program run does.
double offline(ProfilerData &profile, const QStringList &arguments)
{
    const CommandLine parser(arguments);
    auto logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    logic->init();
    QObject::connect(logic.get(), &MainGUI::reportException, [](Exception *exception) {
        std::fprintf(stderr, "error: %s\n", qPrintable(exception->getMessages().join(' ')));
    });
    const double ms = fastestMs(1, [&] { logic->performOfflineProcessing(&profile, nullptr); });
    logic.reset();
    MainWindow::destroyWindow();
    return ms;
}

// The part of a functions or JSON step that is the window taking the
// profile (its selection, models and report) and letting it go.
double givenToTheWindow(ProfilerData &profile)
{
    const CommandLine parser({});
    auto logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    logic->init();
    const double ms = fastestMs(1, [&] {
        logic->setProfilerData(&profile, nullptr);
        logic->resetProfilerData();
    });
    logic.reset();
    MainWindow::destroyWindow();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // The definitions of the tree the program is started in.
    const QString definitions = QDir::current().absoluteFilePath(QStringLiteral("resources/yardsticks"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argument(argc, argv, 1, 1000);
    const int functionRows = argument(argc, argv, 2, 100000);

    Portal::setLocalPortal(new InProcessPortal);
    ZorvaneGlobalsFixture globals;
    if (!globals.isValid()
        || !QFileInfo(definitions).isDir()
        || !copyTree(definitions,
                     QDir(globals.installPath()).filePath(QStringLiteral("yardsticks")))) {
        std::fprintf(stderr, "run from the source tree: resources/yardsticks is needed\n");
        return 2;
    }
    qunsetenv("STRIX_PARTIAL_REPORT_SOURCE");
    ProfilerStandIn tool;
    MainGUI::setProfilerToolInstance(&tool);
    ZorvaneTool::setCurrentTool(&tool);
    QTemporaryDir configDir;
    KIVConfig config(configDir.filePath(QStringLiteral("system")),
                     configDir.filePath(QStringLiteral("user")));
    QTemporaryDir out;

    // The small run first: a program run handles one profile, and the
    // allocator after a gigabyte is not what a fresh run starts with.
    {
        // One distinct function per stack: every row of the table its own.
        ProfileGenerator::Options options;
        options.ranks = 100;
        options.samples = (functionRows + options.ranks - 1) / options.ranks;
        options.stacks.clear();
        for (int f = 0; f < functionRows; ++f)
            options.stacks << QStringLiteral("main;work_%1").arg(f);
        const std::unique_ptr<ProfilerData> profile
                = ProfileGenerator::readBack(*ProfileGenerator::profile(options));
        const QStringList arguments {QStringLiteral("--export-functions"),
                                     out.filePath(QStringLiteral("rows.csv")),
                                     };
        const double ms = offline(*profile, arguments);
        const double peerMs = fastestMs(1, [&] {
            QFile file(out.filePath(QStringLiteral("rows.peer.csv")));
            if (!file.open(QIODevice::WriteOnly))
                return;
            QTextStream stream(&file);
            for (int f = 0; f < functionRows; ++f)
                stream << "\"work_" << f << "\",\"1\",\"1\"\n";
        });
        std::printf("  %-42s %9.1f ms\n", "of it: the window takes the profile",
                    givenToTheWindow(*profile));
        std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %5.2f   (goal 1000 ms)\n",
                    qPrintable(QStringLiteral("functions table of %1 rows").arg(functionRows)),
                    ms, peerMs, peerMs > 0 ? ms / peerMs : 0.0);
    }

    {
        ProfileGenerator::Options options = ProfileGenerator::realisticRun(100, 256);
        int samples = 0;
        QElapsedTimer made;
        made.start();
        std::unique_ptr<ProfilerData> profile;
        {
            const QByteArray document = ProfileGenerator::largeDocument(
                    options, qint64(megabytes) * 1024 * 1024, &samples);
            std::printf("profile document of %.0f MB, %d samples of %d ranks made in %.0f ms\n",
                        document.size() / 1048576.0, samples, options.ranks, elapsedMs(made));
            QElapsedTimer load;
            load.start();
            profile = read(document);
            if (!profile)
                return 1;
            std::printf("%-44s %9.1f ms   (not counted)\n", "load", elapsedMs(load));
        }
        QList<std::tuple<int, int, unsigned long long>> values;
        for (int s = 0; s < options.ranks; ++s)
            for (int d = 0; d < options.ranks; ++d)
                values.append({s, d, (unsigned long long)((s * 7 + d) % 1000)});
        profile->setMpiCommMatrixData(
                {MpiCommMatrixData(QStringLiteral("mpi_comm_calls"), QStringLiteral("Calls"), 999,
                                   std::nullopt, values)},
                0, false);
        // Each step alone, then all of them as one run.
        const QStringList steps[] = {
                {QStringLiteral("--export-functions"), out.filePath(QStringLiteral("f.csv"))},
                {QStringLiteral("--export"), out.filePath(QStringLiteral("p.json"))},
                {QStringLiteral("--export-mpi-matrix"), out.filePath(QStringLiteral("m.csv"))},
                {QStringLiteral("--report"), QStringLiteral("txt,html,csv"), QStringLiteral("-o"),
                 out.filePath(QStringLiteral("run.lum"))}};
        const char *const names[] = {"functions", "JSON", "matrix", "three reports"};
        QStringList arguments;
        for (int i = 0; i < 4; ++i) {
            std::printf("  %-42s %9.1f ms\n", names[i], offline(*profile, steps[i]));
            arguments += steps[i];
        }
        std::printf("  %-42s %9.1f ms\n", "of a step: the window takes the profile",
                    givenToTheWindow(*profile));
        const double ms = offline(*profile, arguments);
        const double peerMs = fastestMs(1, [&] {
            const QByteArray xml = profile->toXml(ProfilerData::WriteSavedProfile);
            QFile file(out.filePath(QStringLiteral("peer.xml")));
            if (file.open(QIODevice::WriteOnly))
                file.write(xml);
        });
        std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %5.2f   (goal 10000 ms)%s\n",
                    "functions, JSON, matrix, three reports", ms, peerMs,
                    peerMs > 0 ? ms / peerMs : 0.0,
                    QShutdownGroup::globalInstance()->exitCode() == 0 ? "" : "   A STEP FAILED");
        std::printf("written: %s\n", qPrintable(QDir(out.path()).entryList(QDir::Files).join(' ')));
    }

    return 0;
}
