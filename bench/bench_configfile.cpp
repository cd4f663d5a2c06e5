// Cost of the configuration files and of the store's notification: reading
// and writing a file of many couples (the format alone, and the store's
// whole read or safe write), and a burst of setter calls that must end in
// one changed(). Goals: 5,000 couples read in under 50 ms and written in
// under 30 ms; 100,000 setter calls give one changed() in under 20 ms.
//
// Usage: configfile [couples] [setter calls] [repeats]

#include "benchutil.h"
#include "common/config/configfile.h"
#include "common/config/kivconfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void report(const char *what, int count, double elapsed, double goal)
{
    std::printf("%-44s %7d  %8.2f ms  (goal %.0f ms) %s\n", what, count, elapsed, goal,
                elapsed <= goal ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int couples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.config"));
    const QString user = dir.filePath(QStringLiteral("user.config"));
    KIVConfig config(system, user);

    // A system file whose couples are queue template variables: every one
    // is taken by its block's reader and written back.
    QMap<QString, QString> variables;
    for (int i = 0; i < couples; ++i)
        variables.insert(QStringLiteral("Variable_%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("/scratch/project/run-%1/input.dat").arg(i));
    config.setQueueTemplateVariables(variables);
    if (!config.writeSystemSettings()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(system));
        return 1;
    }
    QFile file(system);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    report("format: parse text", couples,
           fastestMs(repeats,
                [&] {
                    ConfigMap map;
                    ConfigFile::parse(text, &map);
                }),
           50);
    report("store: read system file", couples,
           fastestMs(repeats,
                [&] {
                    KIVConfig::Level level = config.systemLevel();
                    config.readFile(level);
                }),
           50);

    ConfigMap map;
    ConfigFile::parse(text, &map);
    report("format: write text", couples, fastestMs(repeats, [&] { ConfigFile::toText(map); }), 30);
    report("store: safe write of system file", couples,
           fastestMs(repeats, [&] { config.writeSystemSettings(); }), 30);
    report("store: safe write of user file (local)", couples,
           fastestMs(repeats, [&] { config.writeSettings(user); }), 30);

    // Let the reads' notifications go before the burst.
    QCoreApplication::processEvents();
    int changed = 0;
    QObject::connect(&config, &KIVConfig::changed, [&changed] { ++changed; });
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        config.setProcsPerNode(i);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    const double burst = elapsedMs(timer);
    report("notify: setter burst until changed()", calls, burst, 20);
    std::printf("changed() emitted %d time(s) (must be 1)\n", changed);
    return changed == 1 ? 0 : 1;
}
