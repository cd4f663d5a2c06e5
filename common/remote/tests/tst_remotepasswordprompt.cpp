/*
 * Runs RemotePasswordPrompt against small shell scripts that take the place of the prompt program.
 * A test writes a script into the shared temporary folder, hands it over with setProgram(), sends
 * a request message with an id and a prompt text, and reads the response from a spy on answered().
 * The response carries the id, an exit code and the password, and the checks depend on null and
 * empty passwords being told apart. Where order or repetition matters, the scripts wait for a
 * release file that the test creates when it wants them to go on.
 */
#include "common/portal/portalcommands.h"
#include "common/remote/remotepasswordprompt.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The prompt program is a stand-in script that behaves as the real one
// does: prints the answer and a newline and exits 0, or exits 1 on cancel.
class TestRemotePasswordPrompt : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions, so script and release file names must differ between them.
    QTemporaryDir m_dir;

    // Returns the path of an executable script, or a null string if it cannot be written. The file
    // has to be closed before it is run: Linux refuses to execute a file that is still open for
    // writing.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static ClientMessage request(int id, const QString &prompt)
    {
        ClientMessage message(QString::fromLatin1(RCMD_ASKPASS_REQUEST));
        message.insert(QLatin1String(RCMD_ATTR_ID), id);
        message.insert(QStringLiteral("prompt"), prompt);
        return message;
    }

    // Waits until `count` answers have come in all and returns the last of these, counted from 1.
    // After 30 seconds without a new one it returns an empty message, on which the caller's
    // comparisons then fail.
    static ClientMessage waitForAnswer(QSignalSpy &spy, int count = 1)
    {
        while (spy.count() < count) {
            if (!spy.wait(30000))
                return ClientMessage();
        }
        return spy.at(count - 1).at(0).value<ClientMessage>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The spy stores the signal's argument as a QVariant, which needs the type to be
        // registered.
        qRegisterMetaType<ClientMessage>();
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("nullPassword");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("ok") << QByteArray("echo secret") << "Password:" << "secret\n" << false << 0;
        // An empty field gives "\n", which is an answer. A cancel gives a null password, so the
        // two stay distinct.
        QTest::newRow("ok on an empty field")
            << QByteArray("echo") << "Password:" << "\n" << false << 0;
        QTest::newRow("cancel") << QByteArray("exit 1") << "Password:" << QString() << true << 1;
        // Every non-zero status is reported as 1, here for an exit with 2, but the text printed
        // before it is still passed on.
        QTest::newRow("answer then non-zero status")
            << QByteArray("echo secret; exit 2") << "Password:" << "secret\n" << false << 1;
        // The script kills itself with a signal, so there is no exit status of its own to report;
        // the answer looks the same as a cancel.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "Password:" << QString() << true
                               << 1;
        QTest::newRow("yes/no") << QByteArray("case \"$1\" in *yes/no*) echo yes;; esac")
                                << "Are you sure you want to continue connecting (yes/no)?"
                                << "yes\n" << false << 0;
        // $# is the number of arguments: a null prompt is left out altogether rather than passed
        // as an empty argument.
        QTest::newRow("empty prompt: no argument")
            << QByteArray("echo \"$#\"") << QString() << "0\n" << false << 0;
        QTest::newRow("prompt is one argument")
            << QByteArray("echo \"$#:$1\"") << "Enter passphrase for key 'a b':"
            << "1:Enter passphrase for key 'a b':\n" << false << 0;
        // The script prints abc, a NUL byte, def and a newline. The password ends at the NUL, so
        // the newline that other answers keep is gone too.
        QTest::newRow("up to a NUL byte")
            << QByteArray("printf 'abc\\000def\\n'") << "Password:" << "abc" << false << 0;
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, prompt);
        QFETCH(QString, password);
        QFETCH(bool, nullPassword);
        QFETCH(int, exitCode);

        RemotePasswordPrompt prompter;
        // The row's name becomes part of the file name. The slash in "yes/no" would otherwise name
        // a folder that does not exist.
        prompter.setProgram(script(QStringLiteral("prompt-%1").arg(QTest::currentDataTag()).replace('/', '_').replace(' ', '_'), body));
        QSignalSpy spy(&prompter, &RemotePasswordPrompt::answered);
        QVERIFY(prompter.askForPassword(request(42, prompt)));
        const ClientMessage answer = waitForAnswer(spy);
        QCOMPARE(answer.name(), QString::fromLatin1(RCMD_ASKPASS_RESPONSE));
        QCOMPARE(answer.value(QStringLiteral("id")).toInt(), 42);
        QCOMPARE(answer.value(QStringLiteral("exit code")).toInt(), exitCode);
        const QString got = answer.value(QStringLiteral("password")).toString();
        QCOMPARE(got, password);
        // Checked separately because QString's comparison takes a null and an empty string as
        // equal.
        QCOMPARE(got.isNull(), nullPassword);
        QCOMPARE(prompter.pendingCount(), 0);
        // Exactly one answer per request.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    void defaultProgramIsInLibexec()
    {
        ZorvaneGlobalsFixture fixture;
        QVERIFY(fixture.isValid());
        RemotePasswordPrompt prompter;
        QCOMPARE(prompter.program(), fixture.globals()->libexecPath() + QStringLiteral("/passprompt"));
        prompter.setProgram(QStringLiteral("/bin/true"));
        QCOMPARE(prompter.program(), QStringLiteral("/bin/true"));
    }

    void programThatCannotStart()
    {
        RemotePasswordPrompt prompter;
        prompter.setProgram(m_dir.filePath(QStringLiteral("no-such-program")));
        QSignalSpy spy(&prompter, &RemotePasswordPrompt::answered);
        QVERIFY(prompter.askForPassword(request(3, QStringLiteral("Password:"))));
        const ClientMessage answer = waitForAnswer(spy);
        QCOMPARE(answer.value(QStringLiteral("id")).toInt(), 3);
        QCOMPARE(answer.value(QStringLiteral("exit code")).toInt(), 1);
        QVERIFY(answer.value(QStringLiteral("password")).toString().isNull());
        // Gives a second answer for the same failed start the chance to arrive before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    void requestsAnsweredInAnyOrderKeepTheirIds()
    {
        const QString release = m_dir.filePath(QStringLiteral("release"));
        QFile::remove(release);
        RemotePasswordPrompt prompter;
        // The first prompt waits until the second has been answered.
        prompter.setProgram(script(
            QStringLiteral("order"),
            QStringLiteral("if [ \"$1\" = first ]; then while [ ! -e '%1' ]; do sleep 0.01; done; "
                           "fi; echo \"answer-$1\"")
                .arg(release)
                .toUtf8()));
        QSignalSpy spy(&prompter, &RemotePasswordPrompt::answered);
        QVERIFY(prompter.askForPassword(request(7, QStringLiteral("first"))));
        QVERIFY(prompter.askForPassword(request(8, QStringLiteral("second"))));
        QCOMPARE(prompter.pendingCount(), 2);

        // The first answer to come is the one to the second request, since the script for "first"
        // loops until the release file exists. Hence id 8 arrives before id 7.
        const ClientMessage second = waitForAnswer(spy, 1);
        QCOMPARE(second.value(QStringLiteral("id")).toInt(), 8);
        QCOMPARE(second.value(QStringLiteral("password")).toString(), QStringLiteral("answer-second\n"));
        QFile touch(release);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        const ClientMessage first = waitForAnswer(spy, 2);
        QCOMPARE(first.value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(first.value(QStringLiteral("password")).toString(), QStringLiteral("answer-first\n"));
        QCOMPARE(spy.count(), 2);
    }

    void repeatedRequestIsAnsweredOnce()
    {
        const QString release = m_dir.filePath(QStringLiteral("release-repeat"));
        QFile::remove(release);
        RemotePasswordPrompt prompter;
        prompter.setProgram(script(
            QStringLiteral("repeat"),
            QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done; echo pw").arg(release).toUtf8()));
        QSignalSpy spy(&prompter, &RemotePasswordPrompt::answered);
        QVERIFY(prompter.askForPassword(request(5, QStringLiteral("Password:"))));
        // Refused because id 5 is still waiting for its answer; the pending count stays at 1, so
        // no second prompt is recorded.
        QVERIFY(!prompter.askForPassword(request(5, QStringLiteral("Password:"))));
        QCOMPARE(prompter.pendingCount(), 1);
        QFile touch(release);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        waitForAnswer(spy);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        // Once answered, the same id may be asked again.
        QVERIFY(prompter.askForPassword(request(5, QStringLiteral("Password:"))));
        // The release file still exists, so this prompt answers without waiting. The count of 2
        // includes the answer from before.
        waitForAnswer(spy, 2);
    }
};

QTEST_GUILESS_MAIN(TestRemotePasswordPrompt)
#include "tst_remotepasswordprompt.moc"
