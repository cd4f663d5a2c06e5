/*
 * Runs a small peer program as a real child process and checks the message stream on its standard
 * input and output. Child wires the stream's signals to plain lists and grants credit whenever it
 * is asked; its start() attaches the stream before the process runs. Tests then send commands to
 * the peer and wait in the event loop until the lists hold what is expected. Covered are
 * connecting, traffic and credit in both directions, the ways a child can go away, and teardown;
 * the last test looks at process groups without a stream.
 */
#include "common/streams/qprocessgroupprocess.h"
#include "common/streams/qprocessxmlstream.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// A child running the stdio peer, with a stream on it and a record of what
// the stream reported.
struct Child
{
    explicit Child(const QStringList &args, int parentQuantum = 0)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProgram(QStringLiteral(STDIO_PEER));
        process.setArguments(args);
        stream = std::make_unique<QProcessXmlStream>(QStringLiteral("child"));
        stream->setQuantum(parentQuantum);
        QObject::connect(stream.get(), &XmlStream::receiveMessage,
                         [this](const QString &m) { received << m; });
        QObject::connect(stream.get(), &XmlStream::quotaNeedsReplenishing,
                         [this] { ++asked; stream->replenishQuota(); });
        QObject::connect(stream.get(), &XmlStream::disconnected, [this] { ended << "disconnected"; });
        QObject::connect(stream.get(), &XmlStream::disconnectedEarly, [this] { ended << "disconnectedEarly"; });
        QObject::connect(stream.get(), &QIODeviceXmlStream::initialData,
                         [this](const QByteArray &data) { initial += data; });
    }
    ~Child()
    {
        // The stream goes while process and the lists still exist. Left to the member order,
        // received and ended would be destroyed before it, and its lambdas would write to dead
        // objects if closing reports a disconnect.
        stream.reset();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    bool start()
    {
        stream->open(&process);
        process.start();
        return process.waitForStarted(10000);
    }

    QProcess process;
    std::unique_ptr<QProcessXmlStream> stream;
    QStringList received;
    QStringList ended;
    QByteArray initial;
    int asked = 0;
};

// Messages count from 0 and hold size times the letter x, which is how the peer's answer to a
// burst has to look.
QStringList numbered(int n, int size)
{
    QStringList messages;
    for (int i = 0; i < n; ++i)
        messages << QStringLiteral("<m i=\"%1\">%2</m>").arg(i).arg(QString(size, 'x'));
    return messages;
}

} // namespace

class TestProcessXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void connectedWhenStarted();
    void connectedWhenAlreadyRunning();
    void bothDirections();
    void childAsksForCredit();
    void parentAsksForCredit();
    void endings_data();
    void endings();
    void exitBeforeFirstMessage();
    void childClosesItsInput();
    void nestedWaitForMessages();
    void destroyingEndsChild();
    void closingStalledChild();
    void openWithoutProcess();
    void processGroup();
};

void TestProcessXmlStream::connectedWhenStarted()
{
    Child child({"echo", "0"});
    QSignalSpy connected(child.stream.get(), &XmlStream::connected);
    // Opening on a process that is not running yet attaches the stream and no more; it counts as
    // open, and says so, once the process has started.
    child.stream->open(&child.process);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!child.stream->isOpen());
    child.process.start();
    QVERIFY(connected.wait(10000));
    QCOMPARE(connected.count(), 1);
    QVERIFY(child.stream->isOpen());
}

void TestProcessXmlStream::connectedWhenAlreadyRunning()
{
    Child child({"echo", "0"});
    child.process.start();
    QVERIFY(child.process.waitForStarted(10000));
    // The spy has to exist before open(), because with a running process the signal comes from
    // inside that call, with no turn of the event loop.
    QSignalSpy connected(child.stream.get(), &XmlStream::connected);
    QVERIFY(child.stream->open(&child.process));
    QCOMPARE(connected.count(), 1);
}

void TestProcessXmlStream::bothDirections()
{
    Child child({"echo", "0"});
    QSignalSpy first(child.stream.get(), &XmlStream::firstMessageReceived);
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.received, QStringList{"<hello/>"}, 10000);
    QCOMPARE(first.count(), 1);
    // Multi-byte characters and an entity make the round trip: the stream hands over message text
    // as it was sent, without resolving the entity.
    const QString text = QString::fromUtf8("<echo>grüße &amp; €</echo>");
    child.stream->sendMessage(text);
    QTRY_COMPARE_WITH_TIMEOUT(child.received, (QStringList{"<hello/>", text}), 10000);
    QCOMPARE(first.count(), 1);
    QVERIFY(child.initial.isEmpty());
}

// The child starts without credit: it asks, the parent grants its quantum,
// and every message arrives in order.
void TestProcessXmlStream::childAsksForCredit()
{
    Child child({"echo", "0"}, 1000);
    QVERIFY(child.start());
    child.stream->sendMessage("<burst n=\"50\" size=\"100\"/>");
    const QStringList expected = QStringList{"<hello/>"} + numbered(50, 100);
    QTRY_COMPARE_WITH_TIMEOUT(child.received, expected, 20000);
    // The 50 messages have 113 or 114 characters, 5690 together, so one grant of 1000 has to be
    // followed by several more.
    QVERIFY2(child.asked >= 5, qPrintable(QString::number(child.asked)));
}

void TestProcessXmlStream::parentAsksForCredit()
{
    Child child({"echo", "500"});
    QVERIFY(child.start());
    QSignalSpy exceeded(child.stream.get(), &XmlStream::quotaExceeded);
    QStringList sent;
    for (int i = 0; i < 30; ++i) {
        sent << QStringLiteral("<echo>%1 %2</echo>").arg(i).arg(QString(80, 'y'));
        child.stream->sendQuotaLimitedMessage(sent.last(), true);
    }
    // Grants come in through the event loop, which has not run since the messages were sent, so
    // some must still be waiting.
    QVERIFY(child.stream->hasQueuedMessages());
    QTRY_COMPARE_WITH_TIMEOUT(child.received, QStringList{"<hello/>"} + sent, 20000);
    // Thirty messages of 95 or 96 characters make 2870, more than five times the 500 given to the
    // peer.
    QVERIFY(exceeded.count() >= 5);
    QVERIFY(!child.stream->hasQueuedMessages());
}

// How the child goes away, and the close reason and signal the parent is
// left with.
void TestProcessXmlStream::endings_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("received");

    // A reason sent by the child wins over one set here. Without one, a preset reason stays, and
    // failing that the way the process ended picks it: exit code 0, another exit code, or a crash.
    const QStringList hello{"<hello/>"};
    QTest::newRow("orderly close with reason")
        << "<quit code=\"0\" reason=\"finished\"/>" << QString() << "finished" << hello;
    QTest::newRow("peer's reason replaces ours")
        << "<quit code=\"0\" reason=\"finished\"/>" << "ours" << "finished" << hello;
    QTest::newRow("close without reason, exit 0")
        << "<quit code=\"0\"/>" << QString() << QProcessXmlStream::CloseReasonProcessExited << hello;
    QTest::newRow("close without reason, exit 5")
        << "<quit code=\"5\"/>" << QString() << QProcessXmlStream::CloseReasonProcessError << hello;
    QTest::newRow("our reason stays")
        << "<quit code=\"5\"/>" << "ours" << "ours" << hello;
    QTest::newRow("dies mid-message")
        << "<die/>" << QString() << QProcessXmlStream::CloseReasonProcessCrashed
        << QStringList{"<hello/>", "<before/>"};
}

void TestProcessXmlStream::endings()
{
    QFETCH(QString, command);
    QFETCH(QString, preset);
    QFETCH(QString, reason);
    QFETCH(QStringList, received);

    Child child({"echo", "0"});
    QVERIFY(child.start());
    // Without a first message the ending would be reported as disconnectedEarly, as
    // exitBeforeFirstMessage() shows.
    QTRY_COMPARE_WITH_TIMEOUT(child.received.size(), 1, 10000);
    if (!preset.isNull())
        child.stream->setCloseReason(preset);
    child.stream->sendMessage(command);
    QTRY_COMPARE_WITH_TIMEOUT(child.ended, QStringList{"disconnected"}, 20000);
    QCOMPARE(child.stream->closeReason(), reason);
    QCOMPARE(child.received, received);
    QVERIFY(!child.stream->isOpen());
    QCOMPARE(child.process.state(), QProcess::NotRunning);
}

void TestProcessXmlStream::exitBeforeFirstMessage()
{
    Child child({"early"});
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.ended, QStringList{"disconnectedEarly"}, 10000);
    QCOMPARE(child.stream->closeReason(), QProcessXmlStream::CloseReasonProcessError);
    // Output that is not a message frame is not lost: it arrives as initial data, and with no
    // message at all the end counts as early.
    QCOMPARE(child.initial, QByteArray("starting up\n"));
    QVERIFY(child.received.isEmpty());
}

// A child that stops reading makes the stream count as closed at once; the
// disconnect signal waits for the end of the process.
void TestProcessXmlStream::childClosesItsInput()
{
    Child child({"echo", "0"});
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.received.size(), 1, 10000);
    child.stream->sendMessage("<stopreading/>");
    // Writing into the closed pipe fails sooner or later.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&child] {
            // The macro evaluates its condition again and again, so a further ping goes out on
            // each try until a write has failed.
            child.stream->sendMessage("<echo>ping</echo>");
            return !child.stream->isOpen();
        }(),
        10000);
    QCOMPARE(child.stream->closeReason(), QProcessXmlStream::CloseReasonProcessWriteError);
    QVERIFY(child.ended.isEmpty());
    // Killing would by itself give the reason for a crash; the write error came first and stays.
    child.process.kill();
    QTRY_COMPARE_WITH_TIMEOUT(child.ended, QStringList{"disconnected"}, 10000);
    QCOMPARE(child.stream->closeReason(), QProcessXmlStream::CloseReasonProcessWriteError);
}

// A receiver that waits for the next message from inside its handler gets
// it, although the process does not announce data to a nested reader.
void TestProcessXmlStream::nestedWaitForMessages()
{
    Child child({"echo", "0"});
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.received.size(), 1, 10000);
    bool nestedResult = false;
    QStringList seenInside;
    // Connected after the lambda in Child, so it runs second and received already holds the
    // message at hand. The copy taken right after the wait proves that the second message was
    // delivered while this handler was still running.
    connect(child.stream.get(), &XmlStream::receiveMessage, this, [&](const QString &m) {
        if (m == "<first/>") {
            nestedResult = child.stream->waitForMessages(10000);
            seenInside = child.received;
        }
    });
    child.stream->sendMessage("<pair/>");
    QTRY_COMPARE_WITH_TIMEOUT(child.received, (QStringList{"<hello/>", "<first/>", "<second/>"}), 10000);
    QVERIFY(nestedResult);
    QVERIFY(seenInside.contains("<second/>"));
}

void TestProcessXmlStream::destroyingEndsChild()
{
    Child child({"echo", "0"});
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.received.size(), 1, 10000);
    // The destructor comes back only when the process is gone. CrashExit shows that the child was
    // ended from outside rather than leaving by itself.
    child.stream.reset();
    QCOMPARE(child.process.state(), QProcess::NotRunning);
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
}

// A child that no longer reads, with more bytes waiting for it than the pipe
// holds: closing does not wait for ever for them to go, it ends the child.
void TestProcessXmlStream::closingStalledChild()
{
    Child child({"echo", "0"});
    QVERIFY(child.start());
    QTRY_COMPARE_WITH_TIMEOUT(child.received.size(), 1, 10000);
    child.stream->sendMessage("<stall/>");
    child.stream->sendMessage("<echo>" + QString(1 << 20, 'z') + "</echo>");
    // Makes sure the stall is real: QProcess still holds bytes that the full pipe did not take.
    QVERIFY(child.process.bytesToWrite() > 0);
    QElapsedTimer timer;
    timer.start();
    child.stream->close();
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(child.process.state(), QProcess::NotRunning);
    QVERIFY(!child.stream->isOpen());
}

void TestProcessXmlStream::openWithoutProcess()
{
    QProcessXmlStream stream("none");
    QVERIFY(!stream.open(nullptr));
    QVERIFY(!stream.isOpen());
    stream.sendMessage("<dropped/>");
    QVERIFY(stream.sync());
}

void TestProcessXmlStream::processGroup()
{
    // -1 leaves the child in the group of this program, 0 makes it the leader of a new group,
    // whose number is its own pid.
    for (int group : {-1, 0}) {
        QProcessGroupProcess process;
        process.setProcessGroup(group);
        process.setProgram(QStringLiteral(STDIO_PEER));
        process.setArguments({"echo", "0"});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        QVERIFY(process.waitForStarted(10000));
        const pid_t pid = pid_t(process.processId());
        QCOMPARE(::getpgid(pid), group == -1 ? ::getpgrp() : pid);
        // End of input makes the peer leave with exit code 0.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestProcessXmlStream)
#include "tst_processxmlstream.moc"
