// The arguments after the options: a profile file, an MPI launcher line the
// launch service recognises, or an ordinary program; and what the launch
// service is asked.
#include "common/startup/argparser.h"
#include "common/startup/brisklaunchparser.h"
#include "common/startup/zorvanetool.h"

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/portal/portal.h"
#include "testing/fakeportal.h"
#include "common/startup/tests/kivparsertesthost.h"

#include <QtTest>

namespace {

// A host with a session launcher that answers from the test.
class LaunchHost : public FakePortal
{
public:
    void createServices() { initObjects(); }
    void createServicesWithoutSessionLaunch() { initObjectsExcludingSessionLaunch(); }
};

class CurrentHost
{
public:
    explicit CurrentHost(Portal *portal) { Portal::setRemote(portal, false); }
    ~CurrentHost() { Portal::setRemote(nullptr, false); }
};

class NamedTool : public ZorvaneTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Test Debugger"); }
    QString getLauncherFileName() const override { return QStringLiteral("tdbg"); }
};

// The common parser the module serves; interactive does not matter here.
class CommonParser : public ArgParser
{
public:
    CommonParser()
        : ArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
    }
    bool isInteractive() const override { return true; }
};

// How the launch service behaves in a row.
enum Service { NoService, RefusedCall, Answers };

} // namespace

Q_DECLARE_METATYPE(Service)

class tst_BriskLaunchParser : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void serviceIsAskedWithParentsChoices_data();
    void serviceIsAskedWithParentsChoices();
    void ignoresUnrecognisedOptions();
    void noServiceByPlatform_data();
    void noServiceByPlatform();
};

void tst_BriskLaunchParser::detection_data()
{
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<Service>("service");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("answerMessage");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("calls");

    const QStringList line {QStringLiteral("mpirun"), QStringLiteral("-n"), QStringLiteral("4"),
                            QStringLiteral("./a.out")};
    const QString unsupported = QStringLiteral(
        "Strix could not launch this command line: the back-end service that launches programs "
        "could not be started on fake:\nmpirun -n 4 ./a.out");

    QTest::newRow("profile file, no service asked")
        << QStringList {QStringLiteral("run.lum"), QStringLiteral("x")} << Answers << 2
        << QString() << 2 << QString() << 0;
    QTest::newRow("profile file without a service")
        << QStringList {QStringLiteral("run.lum")} << NoService << 0 << QString() << 2
        << QString() << 0;
    QTest::newRow("upper-case extension is no profile")
        << QStringList {QStringLiteral("run.LUM")} << Answers << 1 << QString() << 3 << QString()
        << 1;
    QTest::newRow("no session launcher") << line << NoService << 0 << QString() << 1
                                         << unsupported << 0;
    QTest::newRow("no session launcher, launcher alone")
        << QStringList {QStringLiteral("srun")} << NoService << 0 << QString() << 1
        << QStringLiteral("Strix could not launch this command line: the back-end service that "
                          "launches programs could not be started on fake:\nsrun ")
        << 0;
    QTest::newRow("call fails") << line << RefusedCall << 0 << QString() << 1
                                << QStringLiteral("detectBriskLaunch RPC call failed") << 1;
    QTest::newRow("launcher line") << line << Answers << 2 << QString() << 4 << QString() << 1;
    QTest::newRow("ordinary program")
        << QStringList {QStringLiteral("./a.out"), QStringLiteral("arg")} << Answers << 1
        << QString() << 3 << QString() << 1;
    QTest::newRow("refused with a reason")
        << line << Answers << 0 << QStringLiteral("mpirun is not executable") << 1
        << QStringLiteral("mpirun is not executable") << 1;
    QTest::newRow("unknown code") << line << Answers << 7 << QStringLiteral("odd") << 1
                                  << QString() << 1;
}

void tst_BriskLaunchParser::detection()
{
    QFETCH(QStringList, rest);
    QFETCH(Service, service);
    QFETCH(int, code);
    QFETCH(QString, answerMessage);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, calls);

    LaunchHost host;
    if (service == NoService)
        host.createServicesWithoutSessionLaunch();
    else
        host.createServices();
    if (service == RefusedCall)
        host.refuse(QStringLiteral("detectBriskLaunch"));
    else
        host.answer(QStringLiteral("detectBriskLaunch"),
                    QVariant::fromValue(BriskLaunchDetectionResult(
                        BriskLaunchDetectionResult::ReturnCode(code), answerMessage)));
    CurrentHost current(&host);

    {
        CommonParser common;
        BriskLaunchArgParser parser(&common, Platform::Other);
        QString out;
        QCOMPARE(parser.continueParsingInModule(rest, out), result);
        QCOMPARE(out, message);
        QCOMPARE(host.callCount(QStringLiteral("detectBriskLaunch")), calls);
        QCOMPARE(parser.mpirunCommand, rest.first());
        QCOMPARE(parser.getMpiArgs(), rest.mid(1));
        QCOMPARE(parser.hasMpiArgs(), rest.size() > 1);
    }
    host.cleanupObjects();
}

void tst_BriskLaunchParser::serviceIsAskedWithParentsChoices_data()
{
    QTest::addColumn<QStringList>("parentOptions");
    QTest::addColumn<bool>("withTool");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("mpiName");
    QTest::addColumn<bool>("mpiexec");
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("launcher");

    QTest::newRow("nothing chosen")
        << QStringList() << true
        << QStringList {QStringLiteral("mpirun"), QStringLiteral("./a.out")} << QString() << false
        << "Test Debugger" << "tdbg";
    QTest::newRow("mpi named and mpiexec")
        << QStringList {QStringLiteral("mpi=openmpi"), QStringLiteral("mpiexec")} << true
        << QStringList {QStringLiteral("mpiexec"), QStringLiteral("-n"), QStringLiteral("2"),
                        QStringLiteral("prog")}
        << "openmpi" << true << "Test Debugger" << "tdbg";
    QTest::newRow("mpi without a name")
        << QStringList {QStringLiteral("mpi")} << true << QStringList {QStringLiteral("srun")}
        << QString() << false << "Test Debugger" << "tdbg";
    QTest::newRow("no tool chosen yet")
        << QStringList() << false << QStringList {QStringLiteral("srun")} << QString() << false
        << QString() << QString();
}

void tst_BriskLaunchParser::serviceIsAskedWithParentsChoices()
{
    QFETCH(QStringList, parentOptions);
    QFETCH(bool, withTool);
    QFETCH(QStringList, rest);
    QFETCH(QString, mpiName);
    QFETCH(bool, mpiexec);
    QFETCH(QString, friendly);
    QFETCH(QString, launcher);

    LaunchHost host;
    host.createServices();
    host.answer(QStringLiteral("detectBriskLaunch"),
                QVariant::fromValue(BriskLaunchDetectionResult(
                    BriskLaunchDetectionResult::BriskLaunchDetected, QString())));
    CurrentHost current(&host);
    NamedTool tool;
    CurrentTool chosen(withTool ? &tool : nullptr);

    {
        CommonParser common;
        for (const QString &option : parentOptions) {
            const int eq = option.indexOf(QLatin1Char('='));
            if (eq < 0)
                common.setOption(option);
            else
                common.setOption(option.left(eq), option.mid(eq + 1));
        }
        BriskLaunchArgParser parser(&common, Platform::Other);
        QString out;
        QCOMPARE(parser.continueParsingInModule(rest, out), 4);

        QCOMPARE(host.callCount(QStringLiteral("detectBriskLaunch")), 1);
        const FakePortal::Call call = host.lastCall();
        QCOMPARE(call.argumentTypes,
                 (QStringList {QStringLiteral("QString"), QStringLiteral("QString"),
                               QStringLiteral("bool"), QStringLiteral("QString"),
                               QStringLiteral("QString"), QStringLiteral("QStringList")}));
        QCOMPARE(call.arguments.value(0).toString(), mpiName);
        QCOMPARE(call.arguments.value(1).toString(), rest.first());
        QCOMPARE(call.arguments.value(2).toBool(), mpiexec);
        QCOMPARE(call.arguments.value(3).toString(), friendly);
        QCOMPARE(call.arguments.value(4).toString(), launcher);
        // An empty argument list goes across as an empty list.
        QCOMPARE(call.arguments.value(5).toStringList(), rest.mid(1));
    }
    host.cleanupObjects();
}

void tst_BriskLaunchParser::ignoresUnrecognisedOptions()
{
    CommonParser common;
    BriskLaunchArgParser parser(&common, Platform::Other);
    QVERIFY(parser.isIgnoreUnrecognised());
    QCOMPARE(parser.parent(), &common);
}

QTEST_GUILESS_MAIN(tst_BriskLaunchParser)
#include "tst_brisklaunchparser.moc"

void tst_BriskLaunchParser::noServiceByPlatform_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("message");
    QTest::newRow("macOS") << int(Platform::MacOS)
                           << "Launching programs under Strix from the command line is not "
                              "supported on Windows and Mac OS/X: mpirun -n 2 ./a.out";
    QTest::newRow("this system") << int(Platform::Other)
                                 << "Strix could not launch this command line: the back-end "
                                    "service that launches programs could not be started on "
                                    "fake:\nmpirun -n 2 ./a.out";
}

// Without a launch service (on the fake host), a system that launches from the command line
// says that its back end did not start; one that does not, says so.
void tst_BriskLaunchParser::noServiceByPlatform()
{
    QFETCH(int, platform);
    LaunchHost host;
    host.createServicesWithoutSessionLaunch();
    CurrentHost current(&host);
    {
        CommonParser common;
        BriskLaunchArgParser parser(&common, Platform::Enum(platform));
        QString out;
        QCOMPARE(parser.continueParsingInModule(
                     {QStringLiteral("mpirun"), QStringLiteral("-n"), QStringLiteral("2"),
                      QStringLiteral("./a.out")},
                     out),
                 1);
        QTEST(out, "message");
    }
    host.cleanupObjects();
}
