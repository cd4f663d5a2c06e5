#include "common/startup/interactivetoolargparser.h"

#include "kivparsertesthost.h"

#include <QtTest>

namespace {

class ToolParser : public InteractiveToolArgParser
{
public:
    explicit ToolParser(const QStringList &args)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")} + args, Platform::Other)
    {
    }
    bool isInteractive() const override { return true; }
};

} // namespace

class TestInteractiveToolArgParser : public QObject
{
    Q_OBJECT

private slots:
    void plugins_data();
    void plugins();
    void sourceDirs_data();
    void sourceDirs();
    void contradictions_data();
    void contradictions();
    void briskLaunchContradictions_data();
    void briskLaunchContradictions();
    void nodesMessage_data();
    void nodesMessage();
    void getters();
    void reverseConnectArguments();
};

void TestInteractiveToolArgParser::plugins_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("plugins");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList {"--plugins=a"} << QStringList {"a"};
    QTest::newRow("empty items and twice")
        << QStringList {"--plugins=a,,b,", "--plugins", ",c"} << QStringList {"a", "b", "c"};
}

void TestInteractiveToolArgParser::plugins()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, plugins);

    ToolParser parser(args);
    parser.parseAll();
    QVERIFY(!parser.hasError());
    QCOMPARE(parser.getPlugins(), plugins);
}

void TestInteractiveToolArgParser::sourceDirs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("dirs");

    QTest::newRow("split") << QStringList {"--source-dirs", "/a::/b", "--source-dirs=/c"}
                           << QStringList {"/a", "/b", "/c"};
    QTest::newRow("kept as typed for a remote host")
        << QStringList {"--remote", "h", "--source-dirs", "/a::/b"} << QStringList {"/a::/b"};
    QTest::newRow("absent") << QStringList() << QStringList();
}

void TestInteractiveToolArgParser::sourceDirs()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, dirs);

    ToolParser parser(args);
    parser.parseAll();
    QVERIFY(!parser.hasError());
    QCOMPARE(parser.getSourceDirs(), dirs);
}

void TestInteractiveToolArgParser::contradictions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    QTest::newRow("connect alone") << QStringList {"--connect"} << QString();
    QTest::newRow("connect with queue")
        << QStringList {"--connect", "--queue"}
        << "--queue cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("connect with both queue switches")
        << QStringList {"--no-queue", "--connect", "--queue"}
        << "--queue cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("connect with old no-queue")
        << QStringList {"-connect", "--noqueue"}
        << "--noqueue cannot be specified when using -connect (Reverse Connect)";
    QTest::newRow("connect with clean config")
        << QStringList {"--connect", "--cleanconfig"}
        << "--cleanconfig cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("connect with user config")
        << QStringList {"--connect", "--user-config=f"}
        << "--user-config cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("connect with mpi list")
        << QStringList {"--connect", "--list-mpis"}
        << "--list-mpis cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("both queue switches")
        << QStringList {"--queue", "--noqueue"} << "both --queue and --noqueue are specified";
    QTest::newRow("common checks first")
        << QStringList {"--connect", "--queue", "-n", "0"} << "-n given a number less than 1";
}

void TestInteractiveToolArgParser::contradictions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);

    ToolParser parser(args);
    parser.parseAll();
    QCOMPARE(parser.errorMessage(), error);
}

void TestInteractiveToolArgParser::briskLaunchContradictions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    QTest::newRow("once") << QStringList {"--once"}
                          << "--once cannot be specified when using Brisk Launch syntax";
    QTest::newRow("plugins") << QStringList {"--plugins=x"}
                             << "--plugins cannot be specified when using Brisk Launch syntax";
    QTest::newRow("empty plugin list is fine") << QStringList {"--plugins=,"} << QString();
    QTest::newRow("queue") << QStringList {"--queue"}
                           << "--queue cannot be specified when using Brisk Launch syntax";
    QTest::newRow("no-queue is fine") << QStringList {"--no-queue"} << QString();
}

void TestInteractiveToolArgParser::briskLaunchContradictions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    LaunchAnsweringHost host;
    host.launchCode = BriskLaunchDetectionResult::BriskLaunchDetected;
    ToolParser parser(options + QStringList {"mpirun", "-n", "2", "./prog"});
    parser.parseAll();
    QVERIFY(parser.isBriskLaunchMode());
    QCOMPARE(parser.errorMessage(), error);
}

void TestInteractiveToolArgParser::nodesMessage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("without queue switch")
        << QStringList {"--nodes", "2"} << "--nodes can only be specified with --queue";
    QTest::newRow("with no-queue")
        << QStringList {"--nodes=2", "--noqueue"} << "--nodes can not be specified with --noqueue";
}

void TestInteractiveToolArgParser::nodesMessage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    ToolParser parser(args);
    parser.parseAll();
    QCOMPARE(parser.getNumNodesNotSupportedErrorMessage(QStringLiteral("ignored")), message);
}

void TestInteractiveToolArgParser::getters()
{
    ToolParser parser({"-s", "--start", "--once", "--config", "old.config", "--queue"});
    parser.parseAll();
    QVERIFY(!parser.hasError());
    QVERIFY(parser.isSilent());
    QVERIFY(parser.isAutoStart());
    QVERIFY(parser.isOnce());
    QVERIFY(parser.isQueue());
    QVERIFY(!parser.isNoQueue());
    QVERIFY(!parser.isReverseConnect());
    QCOMPARE(parser.getConfig(), QStringLiteral("old.config"));
}

void TestInteractiveToolArgParser::reverseConnectArguments()
{
    ToolParser parser({"--tool", "debugger", "--connect", "-s"});
    QCOMPARE(parser.getReverseConnectArgs(), QStringList({"strix", "--connect", "-s"}));
}

QTEST_GUILESS_MAIN(TestInteractiveToolArgParser)
#include "tst_interactivetoolargparser.moc"
