#include "common/utils/expandvars.h"

#include <QScopedPointer>
#include <QThread>
#include <QtTest>

#include <thread>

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
        // Values that look like references, set before the variable they
        // name, so that a second look at the text would find it.
        qunsetenv("STRIXTEST_LATER");
        qputenv("STRIXTEST_REF", "$STRIXTEST_LATER");
        qputenv("STRIXTEST_BRACED_REF", "${STRIXTEST_LATER}/x");
        qputenv("STRIXTEST_DOLLAR", "$");
        qputenv("STRIXTEST_LATER", "later");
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
        QTest::newRow("adjacent references") << "$STRIXTEST_A$STRIXTEST_A" << "a-valuea-value";
        QTest::newRow("braced then letters") << "${STRIXTEST_A}x" << "a-valuex";
        QTest::newRow("name then dot") << "$STRIXTEST_A.txt" << "a-value.txt";
        QTest::newRow("longer name unset") << "$STRIXTEST_AB" << "$STRIXTEST_AB";
        QTest::newRow("non-ASCII ends the name") << QString::fromUtf8("$STRIXTEST_A\u00e9")
                                                 << QString::fromUtf8("a-value\u00e9");
        QTest::newRow("double dollar") << "$$STRIXTEST_A" << "$a-value";
        QTest::newRow("lone dollar") << "$" << "$";
        QTest::newRow("dollar at end") << "a$" << "a$";
        QTest::newRow("unclosed brace") << "${STRIXTEST_A" << "${STRIXTEST_A";
        QTest::newRow("empty braces") << "${}" << "${}";
        // A value goes in as it is: it is not read for references again.
        QTest::newRow("value not expanded again") << "$STRIXTEST_REF" << "$STRIXTEST_LATER";
        QTest::newRow("braced value not expanded again") << "${STRIXTEST_BRACED_REF}"
                                                         << "${STRIXTEST_LATER}/x";
        QTest::newRow("value does not join the text") << "${STRIXTEST_DOLLAR}STRIXTEST_LATER"
                                                      << "$STRIXTEST_LATER";
        QTest::newRow("reference after a value") << "$STRIXTEST_REF:$STRIXTEST_LATER"
                                                 << "$STRIXTEST_LATER:later";
    }

    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(expandVars(text), expected);
    }

    // Every call sees the environment as it is at that time.
    void environmentChangesAreSeen()
    {
        const QString text = QStringLiteral("$STRIXTEST_CHANGING/x");
        qunsetenv("STRIXTEST_CHANGING");
        QCOMPARE(expandVars(text), text);
        qputenv("STRIXTEST_CHANGING", "one");
        QCOMPARE(expandVars(text), QStringLiteral("one/x"));
        qputenv("STRIXTEST_CHANGING", "two");
        QCOMPARE(expandVars(text), QStringLiteral("two/x"));
        qunsetenv("STRIXTEST_CHANGING");
        QCOMPARE(expandVars(text), text);

        // Another thread reads the same environment.
        qputenv("STRIXTEST_CHANGING", "three");
        QString fromThread;
        // A standard thread: its join orders the threads for the sanitizer.
        std::thread thread([&] { fromThread = expandVars(text); });
        thread.join();
        QCOMPARE(fromThread, QStringLiteral("three/x"));
        qunsetenv("STRIXTEST_CHANGING");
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
