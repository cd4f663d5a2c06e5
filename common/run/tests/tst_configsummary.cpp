// The shared lines of the launch configuration summary.
#include "common/config/kivconfig.h"
#include "common/run/configsummary.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"

#include <QtTest>

#include <memory>

namespace {

class Tool : public ZorvaneTool
{
public:
    bool offlineOnly = false;

    bool isNamed(const QString &name) const override { return name == getCanonicalName(); }
    QString getCanonicalName() const override { return QStringLiteral("tool"); }
    QString getFriendlyName() const override { return QStringLiteral("Tool"); }
    QString getUsageAdjective(bool capitalised) const override
    {
        return capitalised ? QStringLiteral("Profiling") : QStringLiteral("profiling");
    }
    bool isOfflineOnly() const override { return offlineOnly; }
};

struct Setup
{
    Setup()
    {
        parser = std::make_unique<KIVArgParser>(QStringList {QStringLiteral("strix")},
                                                Platform::Other);
        parser->parseAll();
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        config->mpiName = QStringLiteral("generic");
        config->mpiEnabled = false;
        config->briskLaunchMode = false;
        config->attachModeEnabled = false;
        config->manualLaunchModeEnabled = false;
        config->noRun = false;
        config->queueUsed = false;
    }

    // The text of the one line with this label, or "none".
    QString line(const QString &label) const
    {
        const ConfigSummary summary(*config, *parser, tool, nullptr, true);
        for (const ConfigSummary::Line &entry : summary.toListing()) {
            if (entry.first == label)
                return entry.second;
        }
        return QStringLiteral("none");
    }

    QTemporaryDir dir;
    Tool tool;
    std::unique_ptr<KIVArgParser> parser;
    std::unique_ptr<KIVConfig> config;
};

} // namespace

class tst_ConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void queueLine_data();
    void queueLine();
};

void tst_ConfigSummary::commandLine_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("launcherArguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("program and arguments as stored")
        << false << "/bin/prog"
        << "-x 'a b'" << QStringList() << "/bin/prog -x 'a b'";
    QTest::newRow("no arguments leave a blank") << false << "/bin/prog"
                                                << "" << QStringList() << "/bin/prog ";
    QTest::newRow("launcher line") << true << "/bin/prog"
                                   << "-x" << QStringList {"-n", "4", "prog"} << "mpirun -n 4 prog";
}

void tst_ConfigSummary::commandLine()
{
    QFETCH(bool, brisk);
    QFETCH(QString, application);
    QFETCH(QString, arguments);
    QFETCH(QStringList, launcherArguments);
    QFETCH(QString, expected);

    Setup s;
    s.config->application = application;
    s.config->arguments = arguments;
    s.config->briskLaunchMode = brisk;
    s.config->briskLaunchMpiRun = QStringLiteral("mpirun");
    s.config->briskLaunchMpiArguments = launcherArguments;
    const ConfigSummary summary(*s.config, *s.parser, s.tool, nullptr, false);
    QCOMPARE(summary.getCommandLine(), expected);
    QCOMPARE(summary.toListing().value(0), ConfigSummary::Line("Profiling", expected));
}

void tst_ConfigSummary::queueLine_data()
{
    QTest::addColumn<bool>("queue");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no queue") << false << ""
                              << "No";
    QTest::newRow("queue") << true << ""
                           << "Yes";
    QTest::newRow("queue, attaching") << true << "attach"
                                      << "No";
    QTest::newRow("queue, manual launch") << true << "manual"
                                          << "No";
    QTest::newRow("queue, no run") << true << "norun"
                                   << "No";
    QTest::newRow("offline-only tool") << true << "offline"
                                       << "none";
}

void tst_ConfigSummary::queueLine()
{
    QFETCH(bool, queue);
    QFETCH(QString, mode);
    QFETCH(QString, expected);

    Setup s;
    s.config->queueUsed = queue;
    s.config->attachModeEnabled = mode == QLatin1String("attach");
    s.config->manualLaunchModeEnabled = mode == QLatin1String("manual");
    s.config->noRun = mode == QLatin1String("norun");
    s.tool.offlineOnly = mode == QLatin1String("offline");
    QCOMPARE(s.line(QStringLiteral("Queue enabled")), expected);
}

QTEST_MAIN(tst_ConfigSummary)
#include "tst_configsummary.moc"
