// The front end's record of what the program under test is made of: which
// groups it asks the portal for, how the answers read, and when a probe
// keeps the previous result.
#include "testing/envsetting.h"
#include "common/startup/frontendapplicationproperties.h"

#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"
#include "testing/fakeportal.h"

#include <QtTest>

namespace {

// A host whose probe answers from the test and remembers what it was asked.
class ProbingHost : public FakePortal
{
public:
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override
    {
        ++probes;
        askedPath = app;
        askedTypes = types;
        return answer;
    }

    ApplicationProperties answer;
    int probes = 0;
    QString askedPath;
    ApplicationProperties::Types askedTypes;
};

// Installs the host as the current portal for the lifetime of the guard.
class CurrentHost
{
public:
    explicit CurrentHost(Portal *portal) { Portal::setRemote(portal, false); }
    ~CurrentHost() { Portal::setRemote(nullptr, false); }
};


ApplicationProperties validAnswer()
{
    ApplicationProperties p;
    p.isValid = true;
    return p;
}

} // namespace

class tst_FrontendApplicationProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void asksForMpiLinkageAndMemoryDebugging();
    void queries_data();
    void queries();
    void invalidAnswerStillReplaces();
    void switchedOffKeepsLastResult_data();
    void switchedOffKeepsLastResult();
    void pointerFollowsResult();
};

void tst_FrontendApplicationProperties::init()
{
    qunsetenv("STRIX_NO_APPLICATION_PROBE");
    qunsetenv("KIV_NO_APPLICATION_PROBE");
    qunsetenv("LUM_NO_APPLICATION_PROBE");
    qunsetenv("ZORVANE_NO_APPLICATION_PROBE");
    discardEnvCache();
}

void tst_FrontendApplicationProperties::asksForMpiLinkageAndMemoryDebugging()
{
    ProbingHost host;
    host.answer = validAnswer();
    CurrentHost current(&host);
    FrontendApplicationProperties props;
    QCOMPARE(int(props.applicationPropertiesToProbe()), 0x61);
    QVERIFY(props.probeApplicationProperties(QStringLiteral("/opt/app/a.out")));
    QCOMPARE(host.probes, 1);
    QCOMPARE(host.askedPath, QStringLiteral("/opt/app/a.out"));
    QCOMPARE(int(host.askedTypes), 0x61);
}

void tst_FrontendApplicationProperties::queries_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("expected");

    QTest::newRow("nothing known") << "valid" << "mpi" << false;
    QTest::newRow("mpi") << "valid mpi" << "mpi" << true;
    QTest::newRow("static mpi alone is mpi") << "valid staticmpi" << "mpi" << true;
    QTest::newRow("cuda") << "valid cuda" << "cuda" << true;
    QTest::newRow("rocm") << "valid rocm" << "rocm" << true;
    QTest::newRow("xe") << "valid xe" << "xe" << true;
    QTest::newRow("openmp") << "valid openmp" << "openmp" << true;
    QTest::newRow("mpc") << "valid mpc" << "mpc" << true;
    QTest::newRow("memory debugging") << "valid memdebug" << "memdebug" << true;
    QTest::newRow("static and known") << "valid static staticknown" << "static" << true;
    QTest::newRow("static but unknown") << "valid static" << "static" << false;
    QTest::newRow("known dynamic") << "valid staticknown" << "static" << false;
    QTest::newRow("cuda is not rocm") << "valid cuda" << "rocm" << false;
}

void tst_FrontendApplicationProperties::queries()
{
    QFETCH(QString, flags);
    QFETCH(QString, query);
    QFETCH(bool, expected);

    const QStringList set = flags.split(QLatin1Char(' '));
    ProbingHost host;
    ApplicationProperties &a = host.answer;
    a.isValid = set.contains(QLatin1String("valid"));
    a.isMpi = set.contains(QLatin1String("mpi"));
    a.isStaticMpi = set.contains(QLatin1String("staticmpi"));
    a.isCuda = set.contains(QLatin1String("cuda"));
    a.isRocm = set.contains(QLatin1String("rocm"));
    a.isIntelXe = set.contains(QLatin1String("xe"));
    a.isOpenMp = set.contains(QLatin1String("openmp"));
    a.isMpc = set.contains(QLatin1String("mpc"));
    a.memoryDebuggingLinked = set.contains(QLatin1String("memdebug"));
    a.isStaticLinked = set.contains(QLatin1String("static"));
    a.isStaticLinkedIsValid = set.contains(QLatin1String("staticknown"));
    CurrentHost current(&host);

    FrontendApplicationProperties props;
    QVERIFY(props.probeApplicationProperties(QStringLiteral("prog")));
    QVERIFY(props.isValid());
    const QHash<QString, bool> answers {
        {QStringLiteral("mpi"), props.isMPIApplication()},
        {QStringLiteral("cuda"), props.isCudaApplication()},
        {QStringLiteral("rocm"), props.isRocmApplication()},
        {QStringLiteral("xe"), props.isIntelXeApplication()},
        {QStringLiteral("openmp"), props.isOpenMPApplication()},
        {QStringLiteral("mpc"), props.isMPC()},
        {QStringLiteral("memdebug"), props.hasMemoryDebuggingLinked()},
        {QStringLiteral("static"), props.isStaticApplication()},
    };
    QVERIFY(answers.contains(query));
    QCOMPARE(answers.value(query), expected);
}

void tst_FrontendApplicationProperties::invalidAnswerStillReplaces()
{
    ProbingHost host;
    host.answer = validAnswer();
    host.answer.isCuda = true;
    CurrentHost current(&host);
    FrontendApplicationProperties props;
    QVERIFY(props.probeApplicationProperties(QStringLiteral("first")));
    QVERIFY(props.isCudaApplication());

    host.answer = ApplicationProperties();
    host.answer.isRocm = true;
    QVERIFY(!props.probeApplicationProperties(QStringLiteral("second")));
    QVERIFY(!props.isValid());
    QVERIFY(!props.isCudaApplication());
    QVERIFY(props.isRocmApplication());
}

void tst_FrontendApplicationProperties::switchedOffKeepsLastResult_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("probed");

    QTest::newRow("on") << QByteArray("STRIX_NO_APPLICATION_PROBE") << QByteArray("1") << false;
    QTest::newRow("other prefix") << QByteArray("KIV_NO_APPLICATION_PROBE") << QByteArray("yes")
                                  << false;
    QTest::newRow("set to 0") << QByteArray("STRIX_NO_APPLICATION_PROBE") << QByteArray("0")
                              << true;
    QTest::newRow("set to off") << QByteArray("STRIX_NO_APPLICATION_PROBE") << QByteArray("off")
                                << true;
}

void tst_FrontendApplicationProperties::switchedOffKeepsLastResult()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, probed);

    ProbingHost host;
    host.answer = validAnswer();
    host.answer.isMpi = true;
    CurrentHost current(&host);
    FrontendApplicationProperties props;
    QVERIFY(props.probeApplicationProperties(QStringLiteral("first")));

    host.answer = validAnswer();
    host.answer.isOpenMp = true;
    EnvSetting setting(variable.constData(), value);
    QCOMPARE(props.probeApplicationProperties(QStringLiteral("second")), probed);
    QCOMPARE(host.probes, probed ? 2 : 1);
    QCOMPARE(props.isMPIApplication(), !probed);
    QCOMPARE(props.isOpenMPApplication(), probed);
    QVERIFY(props.isValid());
}

void tst_FrontendApplicationProperties::pointerFollowsResult()
{
    ProbingHost host;
    host.answer = validAnswer();
    host.answer.isMpc = true;
    CurrentHost current(&host);
    FrontendApplicationProperties props;
    QVERIFY(props.propertiesPointer);
    QVERIFY(!props.propertiesPointer->isValid);
    QVERIFY(props.probeApplicationProperties(QStringLiteral("prog")));
    QVERIFY(props.propertiesPointer->isValid);
    QVERIFY(props.propertiesPointer->isMpc);
}

QTEST_GUILESS_MAIN(tst_FrontendApplicationProperties)
#include "tst_frontendapplicationproperties.moc"
