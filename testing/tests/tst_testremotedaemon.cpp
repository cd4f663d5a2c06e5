/*
 * Starts the test daemon as a child process and talks to it as the front end would. A Client ties
 * the process to an XML stream and a message pipe; a usual test starts it, waits for the
 * handshake, sends init, makes its calls and ends with quit or by closing the daemon's input.
 * Options on the command line choose what the daemon does, from the version it claims to the
 * command at which it exits or falls silent. What it has received can be asked for with the "test
 * daemon state" command.
 */
#include "testing/testremotedaemon.h"

#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/testobjectimpl.h"
#include "common/streams/qprocessxmlstream.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The name of the message the daemon sends unasked when it starts.
const QString HandShake = QStringLiteral("hand shake");
// Generous bounds for a daemon that does answer; they are never reached
// on a working daemon and only keep a broken one from hanging the test.
constexpr int AnswerBound = 60000;

// The front end's side of the link, reduced to what the tests need.
struct Client
{
    // Declared in the order of dependence: the pipe works on the stream and the stream on the
    // process. Destruction runs the other way, so neither is left with a pointer to something
    // already gone.
    QProcess process;
    std::unique_ptr<QProcessXmlStream> stream;
    MessagePipe pipe;

    // Returns false if the stream can't be opened on the process or the program doesn't start in
    // time. The options are passed to the daemon as they are.
    bool start(const QStringList &arguments)
    {
        // TEST_REMOTED has to be defined as a string literal by the build.
        process.setProgram(QStringLiteral(TEST_REMOTED));
        process.setArguments(arguments);
        // The stream exists only from here on, so a test can set up its logging only after
        // start().
        stream = std::make_unique<QProcessXmlStream>(QStringLiteral("test client"));
        if (!stream->open(&process))
            return false;
        // Stream and pipe are in place before the process runs, so the handshake finds a reader.
        pipe.init(stream.get());
        process.start();
        return process.waitForStarted(AnswerBound);
    }

    // Waits for a message with the handshake's name, whatever else it carries. The result is empty
    // if none comes, as when the daemon ends first.
    ClientMessage handshake(int msecs = AnswerBound)
    {
        ClientMessage pattern;
        pattern.insert(QLatin1String(RCMD_ATTR_CMD), HandShake);
        const ClientMessagePredicate handshake(pattern);
        return pipe.waitForX(handshake, msecs, handshake);
    }

    // One round trip: sends the message and blocks until its answer is there. The answer is empty
    // if the daemon ends or stays silent instead.
    ClientMessage call(const ClientMessage &message)
    {
        return pipe.sendAndReceive(message, AnswerBound);
    }

    // Follows the handshake in the tests that go on to use the daemon. The environment given here
    // is the one its state reports later.
    ClientMessage init(const QVariantMap &environment = QVariantMap())
    {
        ClientMessage message(QString::fromLatin1(RCMD_INIT));
        message.insert(QStringLiteral("environment"), environment);
        return call(message);
    }

    bool waitForEnd()
    {
        // The state is checked first because waitForFinished() returns false for a process that
        // has already ended, which would look like a daemon that hangs.
        return process.state() == QProcess::NotRunning || process.waitForFinished(AnswerBound);
    }
};

// An invalid QVariant, the default, means no parameter, as for quit. An empty string is a valid
// QVariant and is sent as a parameter.
ClientMessage command(const char *word, const QVariant &param = QVariant())
{
    return param.isValid() ? ClientMessage::command(QLatin1String(word), param)
                           : ClientMessage(QLatin1String(word));
}

} // namespace

// Each test, and each data row, starts a daemon of its own, so nothing a daemon has recorded
// carries over to the next.
class TestTestRemoteDaemon : public QObject
{
    Q_OBJECT

private slots:
    void handshakeCarriesTheCompatibleVersion()
    {
        Client client;
        // Both options come back in the handshake, which is how the test sees that they were
        // taken.
        QVERIFY(client.start({ QStringLiteral("--kiv-path"), QStringLiteral("/opt/strix"),
                               QStringLiteral("--reverse-connect-arg"), QStringLiteral("-x") }));
        const ClientMessage handshake = client.handshake();
        QCOMPARE(handshake.name(), HandShake);
        // With no --version option the daemon claims the version that the client side accepts.
        QCOMPARE(handshake.value(QStringLiteral("kiv-remoted version")).toString(),
                 TestRemoteDaemon::compatibleVersion());
        QCOMPARE(handshake.value(QStringLiteral("kiv path")).toString(), QStringLiteral("/opt/strix"));
        QVERIFY(handshake.value(QStringLiteral("remote env")).toMap().contains(QStringLiteral("PATH")));
        QVERIFY(!handshake.value(QStringLiteral("portal info")).toByteArray().isEmpty());
        QCOMPARE(handshake.value(QStringLiteral("reverse connect args")).toStringList(),
                 QStringList { QStringLiteral("-x") });

        // Sent with init and compared below with what the daemon says it was given.
        QVariantMap environment;
        environment.insert(QStringLiteral("STRIX_REMOTE_DEBUG_WAIT"), QStringLiteral("1"));
        QVERIFY(!client.init(environment).isException());

        const ClientMessage echo = client.call(command(RCMD_ECHO, QStringLiteral("hello")));
        QCOMPARE(echo.param().toString(), QStringLiteral("hello"));
        // This very text makes the echo command answer with an exception instead of the text.
        const ClientMessage thrown = client.call(command(RCMD_ECHO, QStringLiteral("exception!")));
        QVERIFY(thrown.isException());

        const ClientMessage state = client.call(ClientMessage(QStringLiteral("test daemon state")));
        QCOMPARE(state.value(QStringLiteral("environment")).toMap(), environment);
        // Commands are listed in the order received, repeated ones each time, and the state
        // request that asks for the list is already on it.
        QCOMPARE(state.value(QStringLiteral("commands")).toStringList(),
                 (QStringList { QStringLiteral("init"), QStringLiteral("echo"),
                                QStringLiteral("echo"), QStringLiteral("test daemon state") }));

        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
        // An exit code means something only after a normal exit, so the status is checked first.
        QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.process.exitCode(), 0);
    }

    void fileQueries()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        // Closed before the daemon looks at it, so that the three bytes are in the file and not in
        // a buffer.
        file.close();

        Client client;
        QVERIFY(client.start({}));
        QVERIFY(!client.handshake().isEmpty());
        client.init();
        QCOMPARE(client.call(command(RCMD_FILE_EXISTS, file.fileName())).value(QStringLiteral("return")).toBool(), true);
        QCOMPARE(client.call(command(RCMD_FILE_EXISTS, dir.filePath(QStringLiteral("none"))))
                     .value(QStringLiteral("return")).toBool(),
                 false);
        const RemoteFileInfo info(client.call(command(RCMD_GET_FILEINFO, file.fileName())));
        QCOMPARE(info.size, qint64(3));
        QVERIFY(info.isFile);
        const RemoteDirectoryInfo listing(client.call(command(RCMD_GET_DIRECTORY_INFO, dir.path())));
        QStringList names;
        for (const RemoteFileInfo &entry : listing.contents)
            names.append(entry.fileName);
        QStringList expected;
        // The same class lists the same folder on this side, so the test doesn't fix the order of
        // the entries or which special ones are included.
        for (const RemoteFileInfo &entry : RemoteDirectoryInfo(QFileInfo(dir.path())).contents)
            expected.append(entry.fileName);
        QCOMPARE(names, expected);
        // Two empty lists would be equal as well, so one known name is looked for.
        QVERIFY(names.contains(QStringLiteral("a.txt")));
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
    }

    void remoteObjects()
    {
        Client client;
        QVERIFY(client.start({}));
        QVERIFY(!client.handshake().isEmpty());
        client.init();
        const ClientMessage created = client.call(command(RCMD_CREATE_OBJECT, QStringLiteral("TestObjectImpl")));
        QVERIFY(!created.isException());
        const int id = created.value(QStringLiteral("return")).toInt();
        QVERIFY(id >= 0);
        // A class the daemon doesn't know is answered with an exception, not with an id.
        QVERIFY(client.call(command(RCMD_CREATE_OBJECT, QStringLiteral("NoSuchImpl"))).isException());

        // A return-value call with all ten arguments.
        ClientMessage invoke(QString::fromLatin1(RCMD_INVOKE));
        invoke.insert(QLatin1String(RCMD_ATTR_ID), id);
        invoke.insert(QLatin1String(RCMD_ATTR_IMPL_CLASS), QStringLiteral("TestObjectImpl"));
        invoke.insert(QLatin1String(RCMD_ATTR_SLOT), QStringLiteral("join"));
        // The return type is named in the call; the value then comes back packed under "r" and is
        // unpacked as the same type.
        invoke.insert(QStringLiteral("ret"), QStringLiteral("QString"));
        invoke.insert(QStringLiteral("args"),
                      ClientMessage::packArguments(Q_ARG(int, 1), Q_ARG(int, 2), Q_ARG(int, 3),
                                                   Q_ARG(int, 4), Q_ARG(int, 5), Q_ARG(int, 6),
                                                   Q_ARG(int, 7), Q_ARG(int, 8), Q_ARG(int, 9),
                                                   Q_ARG(int, 10)));
        const ClientMessage answer = client.call(invoke);
        // "return" says whether the call was carried out; it isn't the value that the slot
        // returned.
        QVERIFY(answer.value(QStringLiteral("return")).toBool());
        QString result;
        QVERIFY(ClientMessage::unpackReturn(answer.value(QStringLiteral("r")).toByteArray(),
                                            Q_RETURN_ARG(QString, result)));
        // A local object gives the expected text, so the test needs to know nothing of how join()
        // puts its arguments together.
        TestObjectImpl local;
        QCOMPARE(result, local.join(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
        QVERIFY(!result.isEmpty());

        // A signal raised during a call rides on its answer.
        QList<ClientMessage> emitted;
        // Connected only now, so the list holds nothing from the calls above.
        connect(&client.pipe, &MessagePipe::ready, this,
                [&emitted](const ClientMessage &m) { emitted.append(m); });
        ClientMessage ask(QString::fromLatin1(RCMD_INVOKE));
        ask.insert(QLatin1String(RCMD_ATTR_ID), id);
        ask.insert(QLatin1String(RCMD_ATTR_IMPL_CLASS), QStringLiteral("TestObjectImpl"));
        ask.insert(QLatin1String(RCMD_ATTR_SLOT), QStringLiteral("canIHaveStringPlease"));
        ask.insert(QStringLiteral("args"), ClientMessage::packArguments());
        // Not asynchronous, so the call is carried out before its answer comes.
        ask.insert(QLatin1String(RCMD_ATTR_ASYNC), false);
        QVERIFY(client.call(ask).value(QStringLiteral("return")).toBool());
        // Checked without a further wait: the signal's message has been handed on by the time
        // call() returns.
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(emitted.at(0).name(), QString::fromLatin1(RCMD_OBJECT_EMIT));
        QCOMPARE(emitted.at(0).value(QStringLiteral("id")).toInt(), id);
        // Only the start is compared, as the name may be followed by the signal's parameter list.
        QVERIFY(emitted.at(0).value(QStringLiteral("signal")).toString().startsWith(QLatin1String("haveMyString")));
        QCOMPARE(emitted.at(0).value(QStringLiteral("arguments")).toList().value(0).toString(),
                 QStringLiteral("TestObjectImpl's string."));

        client.call(command(RCMD_DESTROY_OBJECT, id));
        // The same call as before, now for an object that is gone: it is answered, but with false.
        QVERIFY(!client.call(ask).value(QStringLiteral("return")).toBool());
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
    }

    void forwardAnswersHostAndPort()
    {
        Client client;
        // The daemon answers with the port named here, which lies in the range 4200-4210 asked for
        // below.
        QVERIFY(client.start({ QStringLiteral("--forward-port"), QStringLiteral("4207") }));
        QVERIFY(!client.handshake().isEmpty());
        client.init();
        ClientMessage forward(QString::fromLatin1(RCMD_FORWARD));
        forward.insert(QStringLiteral("requestFilename"), QStringLiteral("/tmp/request"));
        forward.insert(QStringLiteral("portRange"), QStringLiteral("4200-4210"));
        const ClientMessage answer = client.call(forward);
        QCOMPARE(answer.value(QStringLiteral("hostname")).toString(), QStringLiteral("localhost"));
        QCOMPARE(answer.value(QStringLiteral("port")).toInt(), 4207);
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
    }

    void askPassRequestsAndAnswers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("pipe.log"));
        Client client;
        // Set before the start so that the log covers the exchange from its first message.
        client.pipe.setDebugLogFile(log);
        const QString traffic = dir.filePath(QStringLiteral("traffic.log"));
        // Each --askpass makes one request, numbered from 1 in the order of the options:
        // "Password:" is 1 and "Passphrase:" is 2.
        QVERIFY(client.start({ QStringLiteral("--askpass"), QStringLiteral("Password:"),
                               QStringLiteral("--askpass"), QStringLiteral("Passphrase:") }));
        client.stream->setLogging(traffic, XmlLog::NoHeader);
        QVERIFY(!client.handshake().isEmpty());
        QList<ClientMessage> requests;
        // Connected before init, so that requests following it are collected whenever they come.
        connect(&client.pipe, &MessagePipe::ready, this,
                [&requests](const ClientMessage &m) { requests.append(m); });
        client.init();
        ClientMessage pattern;
        pattern.insert(QLatin1String(RCMD_ATTR_CMD), QLatin1String(RCMD_ASKPASS_REQUEST));
        // Waiting for the second request means that the first has come too, so both can be checked
        // at once.
        pattern.insert(QLatin1String(RCMD_ATTR_ID), 2);
        const ClientMessagePredicate second(pattern);
        const ClientMessagePredicate any{ ClientMessage() };
        QVERIFY(!client.pipe.waitForX(second, AnswerBound, any).isEmpty());
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).value(QStringLiteral("prompt")).toString(), QStringLiteral("Password:"));
        QCOMPARE(requests.at(1).value(QStringLiteral("id")).toInt(), 2);

        // Answered in the opposite order.
        for (int id : { 2, 1 }) {
            ClientMessage response(QString::fromLatin1(RCMD_ASKPASS_RESPONSE));
            // Gives "hunter2\n" for id 2 and "hunter1\n" for id 1. The newline belongs to the
            // answer and has to arrive with it, as the comparison below checks.
            response.insert(QLatin1String(RCMD_ATTR_PASSWORD), QStringLiteral("hunter%1\n").arg(id));
            response.insert(QStringLiteral("exit code"), 0);
            response.insert(QLatin1String(RCMD_ATTR_ID), id);
            client.call(response);
        }
        // The daemon keeps the answers in the order they arrived, so id 2 comes first although its
        // request was the second.
        const QVariantList seen =
            client.call(ClientMessage(QStringLiteral("test daemon state"))).value(QStringLiteral("askpass")).toList();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).toMap().value(QStringLiteral("id")).toInt(), 2);
        QCOMPARE(seen.at(0).toMap().value(QStringLiteral("password")).toString(), QStringLiteral("hunter2\n"));
        QCOMPARE(seen.at(1).toMap().value(QStringLiteral("id")).toInt(), 1);
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());

        // The answers never reach the log in the clear.
        client.pipe.setDebugLogFile(QString());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray logged = file.readAll();
        // Shows that the answers were logged at all; without this an empty log would pass the next
        // check.
        QVERIFY(logged.contains("askpass response"));
        // The part both passwords share, so one search covers the two.
        QVERIFY(!logged.contains("hunter"));

        // The traffic log holds the messages in their wire form: each one
        // decoded shows the answer masked.
        client.stream->setLogging(QString(), XmlLog::NoHeader);
        QFile trafficFile(traffic);
        QVERIFY(trafficFile.open(QIODevice::ReadOnly));
        const QString trafficText = QString::fromUtf8(trafficFile.readAll());
        // Picks out runs of at least 16 Base64 characters with their padding. Other long words in
        // the log may match too; the check of the name in the loop passes over whatever doesn't
        // decode to an askpass response.
        static const QRegularExpression blob(QStringLiteral("[A-Za-z0-9+/]{16,}={0,2}"));
        int responses = 0;
        auto it = blob.globalMatch(trafficText);
        while (it.hasNext()) {
            const ClientMessage logged = MessagePipe::fromBase64(it.next().captured(0));
            if (logged.name() != QLatin1String(RCMD_ASKPASS_RESPONSE))
                continue;
            ++responses;
            QCOMPARE(logged.value(QLatin1String(RCMD_ATTR_PASSWORD)).toString(), QStringLiteral("***"));
        }
        // Both answers have to be found, or a log in which nothing matched would pass.
        QCOMPARE(responses, 2);
    }

    void pingIsSentAfterInit()
    {
        Client client;
        // With this option the daemon sends a ping of its own accord once init is done.
        QVERIFY(client.start({ QStringLiteral("--ping") }));
        QVERIFY(!client.handshake().isEmpty());
        client.init();
        ClientMessage pattern;
        pattern.insert(QLatin1String(RCMD_ATTR_CMD), QStringLiteral("ping"));
        const ClientMessagePredicate ping(pattern);
        QVERIFY(!client.pipe.waitForX(ping, AnswerBound, ping).isEmpty());
        // The reply to the ping is sent as a command of its own, and the daemon answers it, so it
        // has been counted when the state is asked for.
        client.call(ClientMessage(QStringLiteral("pong")));
        QCOMPARE(client.call(ClientMessage(QStringLiteral("test daemon state")))
                     .value(QStringLiteral("pongs")).toInt(),
                 1);
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
    }

    // One row has the daemon claim another version, the other has it leave the version out.
    void versionLies_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hasVersion");
        QTest::addColumn<QString>("version");
        QTest::newRow("other version") << QStringList { "--version", "0.1$1", "--full-version", "0.1.2" }
                                       << true << "0.1$1";
        QTest::newRow("no version") << QStringList { "--no-version" } << false << QString();
    }

    void versionLies()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hasVersion);
        QFETCH(QString, version);
        Client client;
        QVERIFY(client.start(arguments));
        const ClientMessage handshake = client.handshake();
        QCOMPARE(handshake.name(), HandShake);
        // A missing key and an empty version both read as an empty string, so the presence of the
        // key is checked separately.
        QCOMPARE(handshake.contains(QStringLiteral("kiv-remoted version")), hasVersion);
        QCOMPARE(handshake.value(QStringLiteral("kiv-remoted version")).toString(), version);
        // Quit is accepted straight after the handshake, without an init.
        client.call(command(RCMD_QUIT));
        QVERIFY(client.waitForEnd());
    }

    // A daemon that ends before the handshake.
    void endsAtStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("stderrText");
        QTest::newRow("exit 127") << QStringList { "--exit", "127" } << false << 127 << QByteArray("not found");
        QTest::newRow("exit 255") << QStringList { "--exit", "255" } << false << 255 << QByteArray("255");
        // The exit code of this row isn't compared, as a crashed process has no meaningful one.
        QTest::newRow("crash") << QStringList { "--crash" } << true << 0 << QByteArray();
        // The daemon ends normally with code 0 in the middle of a message, and the client must not
        // take the piece for a handshake.
        QTest::newRow("cut mid-message") << QStringList { "--cut" } << false << 0 << QByteArray();
    }

    void endsAtStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, stderrText);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString errors = dir.filePath(QStringLiteral("stderr"));
        Client client;
        // QProcess opens this file when the process starts, so it has to be named before start().
        client.process.setStandardErrorFile(errors);
        QVERIFY(client.start(arguments));
        QVERIFY(client.handshake().isEmpty());
        QVERIFY(client.waitForEnd());
        // Checks both directions: the crash row has to crash and the others must not.
        QCOMPARE(client.process.exitStatus() == QProcess::CrashExit, crashed);
        if (!crashed)
            QCOMPARE(client.process.exitCode(), exitCode);
        QFile file(errors);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(stderrText));
    }

    void exitsOnACommand()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString record = dir.filePath(QStringLiteral("record"));
        Client client;
        // --on puts the exit off until the named command arrives, so handshake and init still
        // work. --record names the file in which the daemon notes the commands it receives.
        QVERIFY(client.start({ QStringLiteral("--exit"), QStringLiteral("255"), QStringLiteral("--on"),
                               QStringLiteral("echo"), QStringLiteral("--record"), record }));
        QVERIFY(!client.handshake().isEmpty());
        QVERIFY(!client.init().isException());
        // The daemon exits instead of answering, which the client sees as an empty message.
        QVERIFY(client.call(command(RCMD_ECHO, QStringLiteral("x"))).isEmpty());
        QVERIFY(client.waitForEnd());
        QCOMPARE(client.process.exitCode(), 255);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The echo is on record although it was never answered, so the daemon writes a command
        // down before it acts on it.
        QCOMPARE(file.readAll(), QByteArray("init\necho\n"));
    }

    void silentDaemonAnswersNothing()
    {
        Client client;
        // The silence begins only with the echo command; what comes before it is answered as
        // usual.
        QVERIFY(client.start({ QStringLiteral("--silent"), QStringLiteral("--on"), QStringLiteral("echo") }));
        QVERIFY(!client.handshake().isEmpty());
        QVERIFY(!client.init().isException());
        // Nothing comes back; the bound only keeps the test short.
        QVERIFY(client.pipe.sendAndReceive(command(RCMD_ECHO, QStringLiteral("x")), 300).isEmpty());
        // Tells a silent daemon from one that has ended, since both give an empty answer.
        QCOMPARE(client.process.state(), QProcess::Running);
        // It still goes when its input ends, as a daemon whose ssh went.
        client.process.closeWriteChannel();
        QVERIFY(client.waitForEnd());
        QCOMPARE(client.process.exitCode(), 0);
    }

    void garbageDoesNotStopTheDaemon()
    {
        Client client;
        // As with the other options, --on holds the behaviour back until the echo command.
        QVERIFY(client.start({ QStringLiteral("--garbage"), QStringLiteral("--on"), QStringLiteral("echo") }));
        QVERIFY(!client.handshake().isEmpty());
        client.init();
        // What the client makes of the garbage is the client's business; the
        // daemon has sent it and keeps running until its input ends.
        client.pipe.sendAndReceive(command(RCMD_ECHO, QStringLiteral("x")), AnswerBound);
        client.process.closeWriteChannel();
        QVERIFY(client.waitForEnd());
        // Only a crash would fail here; the exit code is left open.
        QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
    }

    // One row for each kind of mistake: an option that doesn't exist, one without its value, a
    // value outside its range (300 doesn't fit an exit status, which ends at 255) and one that
    // lacks the option it depends on.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown") << QStringList { "--nonsense" };
        QTest::newRow("missing value") << QStringList { "--version" };
        QTest::newRow("exit out of range") << QStringList { "--exit", "300" };
        QTest::newRow("connect without cookie") << QStringList { "--connect", "127.0.0.1:4200" };
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        // A plain process without stream or pipe, as the daemon gives up before there is any
        // message to read.
        QProcess process;
        process.start(QStringLiteral(TEST_REMOTED), arguments);
        QVERIFY(process.waitForFinished(AnswerBound));
        // Wrong usage has its own exit code, 2, and a message on standard error that starts with
        // the program's name.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().startsWith("strix-test-remoted: "));
    }
};

// A core application is enough for processes and pipes, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTestRemoteDaemon)
#include "tst_testremotedaemon.moc"
