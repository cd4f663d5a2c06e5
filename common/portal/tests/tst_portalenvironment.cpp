/*
 * Checks how a portal finds a suite setting: a short name such as X is looked up under several
 * prefixes in the host environment that the portal was given. Each test puts a small map into its
 * own EnvironmentPortal and queries it as text, as a value with a default, as a flag or as a
 * feature list, so no portal is shared between tests.
 */
#include "common/portal/localportal.h"

#include <QtTest>

namespace {

// An in-process portal whose host environment the test chooses.
class EnvironmentPortal : public LocalPortal
{
public:
    explicit EnvironmentPortal(const QVariantMap &environment) { setHostEnvironment(environment); }
};

} // namespace

class TestPortalEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void prefixOrder()
    {
        // X is set under two prefixes and LUM_ wins over STRIX_. Y exists only under a lower-case
        // prefix, which does not count, so Y is unset and the default is used.
        EnvironmentPortal portal({{QStringLiteral("STRIX_X"), QStringLiteral("strix")},
                                  {QStringLiteral("LUM_X"), QStringLiteral("lum")},
                                  {QStringLiteral("zorvane_Y"), QStringLiteral("lower")},
                                  {QStringLiteral("ZORVANE_E"), QString()},
                                  {QStringLiteral("STRIX_E"), QStringLiteral("later")}});
        QCOMPARE(portal.getSuiteEnvArg(QStringLiteral("X")), QStringLiteral("lum"));
        QVERIFY(portal.getSuiteEnvArg(QStringLiteral("Y")).isEmpty());
        QCOMPARE(portal.getSuiteEnvValue(QStringLiteral("Y"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        // The first name present decides, even with an empty value.
        QCOMPARE(portal.getSuiteEnvValue(QStringLiteral("E"), QStringLiteral("dflt")), QString());
        // The empty ZORVANE_E ends the search here too; going on to STRIX_E would find "later",
        // which reads as true.
        QVERIFY(!portal.getSuiteEnvFlag(QStringLiteral("E")));
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("flag");
        // Text follows QVariant's conversion to bool: empty text, "0" and "false" in any case are
        // false and other text is true, so even "off" switches a flag on.
        QTest::newRow("off") << QVariant(QStringLiteral("off")) << true;
        QTest::newRow("no") << QVariant(QStringLiteral("no")) << true;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("FALSE") << QVariant(QStringLiteral("FALSE")) << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("bool false") << QVariant(false) << false;
        QTest::newRow("not convertible") << QVariant(QStringList {QStringLiteral("x")}) << false;
    }

    void flags()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, flag);
        EnvironmentPortal portal({{QStringLiteral("KIV_F"), value}});
        QCOMPARE(portal.getSuiteEnvFlag(QStringLiteral("F")), flag);
        QVERIFY(!portal.getSuiteEnvFlag(QStringLiteral("UNSET")));
    }

    void featureFlags_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("present");
        QTest::newRow("a,b") << QStringLiteral("a,b") << true;
        // The list is split at commas without trimming, so the second piece is " b" with its
        // blank, which does not match "b".
        QTest::newRow("a, b") << QStringLiteral("a, b") << false;
        QTest::newRow("A,B") << QStringLiteral("A,B") << false;
        // Empty pieces between commas are passed over and do not hide the "b" after them.
        QTest::newRow(",,b,") << QStringLiteral(",,b,") << true;
        QTest::newRow("empty") << QString() << false;
    }

    void featureFlags()
    {
        QFETCH(QString, list);
        QFETCH(bool, present);
        EnvironmentPortal portal({{QStringLiteral("ZORVANE_FEATURE_FLAGS"), list}});
        QCOMPARE(portal.getSuiteEnvFeatureFlag(QStringLiteral("b")), present);
    }

    // The host environment, not the process's own, is what is read.
    void hostEnvironmentOnly()
    {
        // The name carries a prefix that the lookup knows, so it would be found if the process
        // environment were consulted as a fallback.
        qputenv("STRIX_PORTAL_ENV_ONLY", "process");
        EnvironmentPortal portal({});
        QVERIFY(portal.getSuiteEnvArg(QStringLiteral("PORTAL_ENV_ONLY")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPortalEnvironment)
#include "tst_portalenvironment.moc"
