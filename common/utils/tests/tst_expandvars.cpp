#include "common/utils/expandvars.h"

#include <QtTest>

#include <pwd.h>

class TestExpandVars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("HOME", "/h");
        qputenv("STRIXTEST_A", "a-value");
        qputenv("STRIXTEST_BACKSLASH", "C:\\1dir");
        qunsetenv("HOMEDIR");
        qunsetenv("STRIXTEST_UNSET");
    }

    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone tilde") << "~" << "/h";
        QTest::newRow("tilde slash") << "~/src" << "/h/src";
        QTest::newRow("tilde space") << "~ x" << "/h x";
        QTest::newRow("no such user") << "~nosuchuserxyz/x" << "~nosuchuserxyz/x";
        QTest::newRow("inner tilde") << "a~b" << "a~b";
        QTest::newRow("dollar name") << "$HOME/x" << "/h/x";
        QTest::newRow("braced name") << "${HOME}/x" << "/h/x";
        QTest::newRow("word boundary") << "$HOMEDIR" << "$HOMEDIR";
        QTest::newRow("unset trimmed") << "  $STRIXTEST_UNSET  " << "$STRIXTEST_UNSET";
        QTest::newRow("trimmed without dollar") << "  plain \t" << "plain";
        QTest::newRow("two references") << "$STRIXTEST_A:${STRIXTEST_A}" << "a-value:a-value";
        QTest::newRow("backslash value literal") << "$STRIXTEST_BACKSLASH" << "C:\\1dir";
    }

    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(expandVars(text), expected);
    }

    void tildeUser()
    {
        const struct passwd *root = getpwnam("root");
        if (!root)
            QSKIP("no root entry in the user database");
        QCOMPARE(tildeExpansion(QStringLiteral("~root")), QString::fromLocal8Bit(root->pw_dir));
        QCOMPARE(tildeExpansion(QStringLiteral("~root/x")), QString::fromLocal8Bit(root->pw_dir) + "/x");
    }

    void containsMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("percent") << "50%" << true;
        QTest::newRow("dollar") << "$X" << true;
        QTest::newRow("tilde") << "~/a" << true;
        QTest::newRow("inner tilde") << "a~b" << false;
        QTest::newRow("plain") << "/plain/path" << false;
    }

    void containsMarks()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(containsEnvVarOrTilde(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestExpandVars)
#include "tst_expandvars.moc"
