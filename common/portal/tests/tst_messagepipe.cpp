/*
 * Exercises MessagePipe by joining two of them, one on the test's thread and one on a second
 * thread, through a pair of kernel pipes. A test builds a Fixture with a handler, makes calls on
 * the near pipe, and the handler decides on the far side what is answered, when, and what else is
 * sent. Messages that the near pipe emits as ready collect in a list, so a test can tell what was
 * delivered before a call returned from what came later through the event loop. Handlers run on
 * the peer's thread, and what both threads touch is guarded by a mutex or by the start-up
 * hand-over.
 */
#include "common/portal/messagepipe.h"

#include "common/portal/portalcommands.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/utils/suiteenv.h"
#include "common/utils/threadhandoff.h"
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Both devices are opened before the stream gets them. The descriptors are one-way: in is a read
// end and out is a write end, so swapping them makes the opened modes wrong for the descriptors.
void attach(QIODeviceXmlStream *stream, int in, int out)
{
    auto *reader = new QPipeReader(stream);
    auto *writer = new QPipeWriter(stream);
    reader->open(in, QIODevice::ReadOnly);
    writer->open(out, QIODevice::WriteOnly);
    stream->setDevices(reader, writer);
}

// The result has a name but no COMMAND_ID. Sent with rawSend it is therefore an event, which
// handlers that look for the number pass over.
ClientMessage named(const char *name)
{
    return ClientMessage(QString::fromLatin1(name));
}

// The hop goes into RECEIVER_ID, and disconnectedDuringCall depends on it: a "disconnected" notice
// ends the call or not depending on how its own hop compares with this one.
ClientMessage echo(const QString &text, int hop = 1)
{
    ClientMessage m = ClientMessage::command(QString::fromLatin1(RCMD_ECHO), text);
    m.insert(MessagePipe::RECEIVER_ID, hop);
    return m;
}

// The answering side, on a thread of its own with its own event loop, as
// the daemon would be in another process: a message stream and a pipe, and
// a handler that the test gives for every message the pipe delivers.
class Peer : public QThread
{
public:
    using Handler = std::function<void(Peer *peer, const ClientMessage &message)>;

    // Keeps the descriptors and the handler without using them yet. The stream and the pipe are
    // created in run(), so that they belong to the peer's thread and not to the one that
    // constructs this object.
    Peer(int in, int out, Handler handler)
        : m_in(in)
        , m_out(out)
        , m_handler(std::move(handler))
    {
    }

    // When this returns, pipe, stream and m_context are set, because run() releases the semaphore
    // after assigning them. Using any of the three earlier would find a null pointer.
    void startAndWait()
    {
        start();
        m_up.acquire();
        // Pairs with the release in run(). That one comes before m_up.release(), so by the time
        // the semaphore lets this thread through, the hand-off has been made.
        ThreadHandOff::acquire(this);
    }

    // Runs f on the peer's thread, from its event loop.
    void post(std::function<void()> f)
    {
        // m_context lives on the peer's thread, so a queued call on it waits for that thread's
        // event loop. A handler that sleeps or is in the middle of its work delays f until it
        // returns.
        ThreadHandOff::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
    }

    // Returns a copy made under the lock, since the peer's thread may append at any moment. Tests
    // poll it until the expected size is reached.
    QList<ClientMessage> received() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // Points to a local variable of run(), as stream does, so it is valid from startAndWait()
    // until the peer's event loop ends. It is used from the peer's own thread: in handlers or in
    // functions given to post().
    MessagePipe *pipe = nullptr;
    QIODeviceXmlStream *stream = nullptr;

protected:
    // The stream, the pipe and the context are locals here, so they are created, used and
    // destroyed on this one thread. They live as long as exec() runs, which is until the fixture
    // calls quit().
    void run() override
    {
        QIODeviceXmlStream s(QStringLiteral("peer"));
        attach(&s, m_in, m_out);
        MessagePipe p;
        p.init(&s);
        QObject context;
        QObject::connect(&p, &MessagePipe::ready, &context, [this](const ClientMessage &m) {
            {
                // The lock covers the append alone and is gone before the handler runs. A handler
                // may make a call of its own that delivers another message through this same slot,
                // and a std::mutex locked twice by one thread would not work. A sleeping handler
                // would also block received().
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(m);
            }
            if (m_handler)
                m_handler(this, m);
        });
        // The three pointers have to be set before the release and the semaphore below, since the
        // starting thread reads them as soon as it gets through.
        stream = &s;
        pipe = &p;
        m_context = &context;
        ThreadHandOff::release(this);
        m_up.release();
        exec();
        // Detaches the pipe while the stream still exists. Both are destroyed right after, when
        // the function ends.
        p.resetStream();
    }

private:
    int m_in;
    int m_out;
    Handler m_handler;
    // Starts at zero, so that startAndWait() blocks until run() has released it once.
    QSemaphore m_up;
    QObject *m_context = nullptr;
    // A standard mutex, which the thread sanitizer sees, unlike QMutex.
    mutable std::mutex m_mutex;
    QList<ClientMessage> m_received;
};

// The requesting pipe on the test's thread, joined to a peer.
struct Fixture
{
    // Index 0 of each pair is the read end and index 1 the write end: the front stream reads
    // fromPeer[0] and writes toPeer[1], the peer reads toPeer[0] and writes fromPeer[1]. The peer
    // is up before the near pipe is initialised, so the first call of a test finds somebody
    // listening.
    explicit Fixture(Peer::Handler handler)
    {
        int toPeer[2];
        int fromPeer[2];
        // With O_CLOEXEC a child process does not inherit the ends. An inherited write end would
        // keep the pipe open, and the reader would not see the end of file when this side closes.
        if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0)
            qFatal("pipe failed");
        stream = std::make_unique<QIODeviceXmlStream>(QStringLiteral("front"));
        attach(stream.get(), fromPeer[0], toPeer[1]);
        peer = std::make_unique<Peer>(toPeer[0], fromPeer[1], std::move(handler));
        peer->startAndWait();
        pipe.init(stream.get());
        // The slot captures this, so a Fixture has to stay where it was built. Slots run in the
        // order they were connected, so delivered already holds a message when a slot that a test
        // connects later sees it.
        QObject::connect(&pipe, &MessagePipe::ready,
                         [this](const ClientMessage &m) { delivered.append(m); });
    }
    // Works from the near end outwards: detach the pipe, destroy the stream, then stop the thread.
    // A QThread must not be destroyed while it runs, hence the wait(). quit() takes effect when
    // the peer is back in its event loop, so a handler that is still sleeping lengthens the
    // teardown.
    ~Fixture()
    {
        // Our end goes first, while the peer can still acknowledge the close.
        pipe.resetStream();
        stream.reset();
        peer->quit();
        peer->wait();
    }

    // Keeps the order of delivery and any duplicates, so a comparison with a list of names also
    // checks that nothing came twice.
    QStringList deliveredNames() const
    {
        QStringList names;
        for (const ClientMessage &m : delivered)
            names.append(m.name());
        return names;
    }

    std::unique_ptr<QIODeviceXmlStream> stream;
    std::unique_ptr<Peer> peer;
    MessagePipe pipe;
    QList<ClientMessage> delivered;
};

// Answers every numbered command with its own parameter.
void answerEcho(Peer *peer, const ClientMessage &m)
{
    // A message without a number has nobody waiting for it, so it is left alone. m itself is
    // passed to sendResponse so that the answer can refer to the number: the tests find command 0
    // answered with RESPONSE_ID 0.
    if (m.contains(MessagePipe::COMMAND_ID))
        peer->pipe->sendResponse(m, ClientMessage::response(m.param()));
}

// A Qt message handler serves the whole process, so the test's thread and the peer's may both log.
// The mutex guards g_log against that.
std::mutex g_logMutex;
QStringList g_log;

// While installed, it takes the place of the previous handler, so messages go into g_log and not
// to the usual output. The tests put the old handler back before they compare, so that failures
// are reported normally.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.append(text);
}

// Filtering by prefix lets a test count its own lines even if something else logs in the meantime.
QStringList capturedStartingWith(const QString &prefix)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    QStringList lines;
    for (const QString &l : qAsConst(g_log)) {
        if (l.startsWith(prefix))
            lines.append(l);
    }
    return lines;
}

} // namespace

class TestMessagePipe : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function and every data row, also after a failed one, so a
    // switch set in one test cannot reach the next. Unsetting the variables is not enough: values
    // already read are cached, hence the discard.
    void cleanup()
    {
        qunsetenv("STRIX_DEBUG_REMOTE_DAEMON");
        qunsetenv("STRIX_REMOTE_DEBUG_MSG_DELAY");
        discardEnvCache();
    }

    // Taken together, the rows say that each pair of the pattern must be found in the message,
    // while further keys of the message do not matter.
    void predicate_data()
    {
        QTest::addColumn<QVariantMap>("pattern");
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<bool>("matches");
        const QVariantMap handShake{{RCMD_ATTR_CMD, "hand shake"}, {"kiv path", "/opt"}};
        QTest::newRow("name only") << QVariantMap{{RCMD_ATTR_CMD, "hand shake"}} << handShake
                                   << true;
        QTest::newRow("other name") << QVariantMap{{RCMD_ATTR_CMD, "ping"}} << handShake << false;
        QTest::newRow("missing key")
            << QVariantMap{{RCMD_ATTR_CMD, "hand shake"}, {"id", 1}} << handShake << false;
        // The text "3" matches the number 3, and the extra key x is ignored.
        QTest::newRow("values compared as text")
            << QVariantMap{{"id", "3"}} << QVariantMap{{"id", 3}, {"x", 1}} << true;
        // With nothing to ask for, the pattern matches even a message that has nothing in it.
        QTest::newRow("empty pattern") << QVariantMap() << QVariantMap() << true;
    }

    void predicate()
    {
        QFETCH(QVariantMap, pattern);
        QFETCH(QVariantMap, message);
        QFETCH(bool, matches);
        QCOMPARE(ClientMessagePredicate(pattern).test(message), matches);
    }

    // Synchronous commands are numbered from 0; an asynchronous one in
    // between carries no number, uses none up and answers at once.
    void commandIds()
    {
        Fixture f(answerEcho);
        const ClientMessage first = f.pipe.sendAndReceive(echo("a"), 10000);
        QCOMPARE(first.param().toString(), QStringLiteral("a"));
        QCOMPARE(first.value(MessagePipe::RESPONSE_ID).toInt(), 0);

        ClientMessage async = echo("b");
        async.insert(QString::fromLatin1(RCMD_ATTR_ASYNC), true);
        const ClientMessage done = f.pipe.sendAndReceive(async, 10000);
        // The comparison is exact, so this also shows that the result holds no RESPONSE_ID: it is
        // not an answer from the peer.
        QCOMPARE(done, ClientMessage(QVariantMap{{"return", true}}));

        const ClientMessage second = f.pipe.sendAndReceive(echo("c"), 10000);
        QCOMPARE(second.param().toString(), QStringLiteral("c"));
        QCOMPARE(second.value(MessagePipe::RESPONSE_ID).toInt(), 1);

        // The call for "b" returned without waiting for the peer, so its arrival there has to be
        // polled for.
        QTRY_COMPARE_WITH_TIMEOUT(f.peer->received().size(), 3, 10000);
        // The unnumbered one waits for the peer's event loop, so it may come
        // last there.
        QMap<QString, QVariant> idOf;
        for (const ClientMessage &m : f.peer->received())
            idOf.insert(m.param().toString(), m.value(MessagePipe::COMMAND_ID));
        QCOMPARE(idOf.value("a"), QVariant(0));
        // value() gives an invalid QVariant for a missing key, which tells "no number" apart from
        // the number 0.
        QVERIFY(!idOf.value("b").isValid());
        QCOMPARE(idOf.value("c"), QVariant(1));
        // Answers are returned to the caller and are not emitted as ready.
        QVERIFY(f.delivered.isEmpty());
    }

    // Unnumbered messages that arrive during a call wait for the event loop
    // and keep their order.
    void eventsHeldBackUntilTheCallReturns()
    {
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            // Both events are written ahead of the answer on the same pipe, so the caller has to
            // read past them to get its answer.
            peer->pipe->rawSend(named("first event"));
            peer->pipe->rawSend(named("second event"));
            peer->pipe->sendResponse(m, ClientMessage::response(m.param()));
        });
        const ClientMessage answer = f.pipe.sendAndReceive(echo("a"), 10000);
        QCOMPARE(answer.param().toString(), QStringLiteral("a"));
        // No event loop has run on this thread since the call returned, so anything in the list
        // would have been delivered by the call itself. The next check lets the loop run.
        QVERIFY(f.delivered.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.deliveredNames(),
                                  (QStringList{"first event", "second event"}), 10000);
    }

    // Emissions the peer made while it worked on the command come with the
    // answer and are delivered, in order, before the call returns.
    void emitsDeliveredBeforeTheAnswer()
    {
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            for (int i = 0; i < 2; ++i) {
                ClientMessage emission = named(RCMD_OBJECT_EMIT);
                emission.insert(QStringLiteral("id"), i);
                // A command is being worked on, so the emission is held for its answer.
                // unnumberedSends covers the other case, where it goes out at once.
                peer->pipe->queueEmit(emission);
            }
            peer->pipe->sendResponse(m, ClientMessage::response(m.param()));
        });
        QStringList order;
        QObject::connect(&f.pipe, &MessagePipe::ready, [&order](const ClientMessage &m) {
            order.append(m.name() + QString::number(m.value(QStringLiteral("id")).toInt()));
        });
        const ClientMessage answer = f.pipe.sendAndReceive(echo("a"), 10000);
        order.append(QStringLiteral("returned"));
        // "returned" is appended after the call, so its place at the end proves that both
        // emissions were delivered inside the call. The digits are the ids 0 and 1.
        QCOMPARE(order, (QStringList{"object emit0", "object emit1", "returned"}));
        QVERIFY(answer.contains(MessagePipe::EMITS));
        QCOMPARE(answer.param().toString(), QStringLiteral("a"));
    }

    // The call goes out with hop 1. A notice for hop 2 leaves it waiting, and the answer arrives;
    // notices for hops 1 and 0 end it with an empty message.
    void disconnectedDuringCall_data()
    {
        QTest::addColumn<int>("hop");
        QTest::addColumn<bool>("answered");
        QTest::newRow("hop behind the caller's") << 2 << true;
        QTest::newRow("the caller's hop") << 1 << false;
        QTest::newRow("hop before the caller's") << 0 << false;
    }

    // "disconnected" for a hop behind the caller's does not end the call;
    // for its own hop or one before it, it does. Either way it is delivered
    // later. An answer that comes after its call gave up is not the answer
    // of the next call.
    void disconnectedDuringCall()
    {
        QFETCH(int, hop);
        QFETCH(bool, answered);
        Fixture f([hop](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            if (m.param().toString() == QLatin1String("a")) {
                peer->pipe->sendDisconnectedCmd(hop, QStringLiteral("gone"));
                // Apart from the notice, so that the call sees it alone.
                QThread::msleep(300);
            }
            // Sent for "a" even when the caller has given up. In those rows it arrives, with
            // number 0, while the caller already waits for "b".
            peer->pipe->sendResponse(m, ClientMessage::response(m.param()));
        });
        const ClientMessage answer = f.pipe.sendAndReceive(echo("a", 1), 10000);
        if (answered)
            QCOMPARE(answer.param().toString(), QStringLiteral("a"));
        else
            QVERIFY(answer.isEmpty());
        QVERIFY(f.delivered.isEmpty());

        const ClientMessage next = f.pipe.sendAndReceive(echo("b", 1), 10000);
        QCOMPARE(next.param().toString(), QStringLiteral("b"));
        // The first call used up number 0 whether it was answered or not. The late answer carries
        // 0 and this call waits for 1, so the two cannot be mixed up.
        QCOMPARE(next.value(MessagePipe::RESPONSE_ID).toInt(), 1);

        // Exactly one notice is delivered, and the stale answer does not show up as a message
        // beside it.
        QTRY_COMPARE_WITH_TIMEOUT(f.deliveredNames(), QStringList{"disconnected"}, 10000);
        QCOMPARE(f.delivered.first().value(MessagePipe::RECEIVER_ID).toInt(), hop);
        QCOMPARE(f.delivered.first().value(QStringLiteral("close reason")).toString(),
                 QStringLiteral("gone"));
    }

    // An answer later than its call's time-out is dropped: the next call
    // gets its own answer, not the stale one.
    void lateAnswerIsDropped()
    {
        // The peer sleeps 1500 ms against a time-out of 300 ms, so the call gives up long before
        // its answer is written. "fast" is read by the peer after that, and its answer follows the
        // stale one.
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (m.param().toString() == QLatin1String("slow"))
                QThread::msleep(1500);
            answerEcho(peer, m);
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(f.pipe.sendAndReceive(echo("slow"), 300).isEmpty());
        // Shows that the time-out ended the call and not the late answer.
        QVERIFY(timer.elapsed() < 1500);
        const ClientMessage next = f.pipe.sendAndReceive(echo("fast"), 10000);
        QCOMPARE(next.param().toString(), QStringLiteral("fast"));
        QCOMPARE(next.value(MessagePipe::RESPONSE_ID).toInt(), 1);
        // Gives the event loop a chance to deliver the stale answer as a message, should it have
        // been queued.
        QTest::qWait(100);
        QVERIFY(f.delivered.isEmpty());
    }

    // A request's answer comes from the event loop, after the emissions
    // attached to it, even when it arrives while another call waits.
    void requestAnsweredFromTheEventLoop()
    {
        // Attaches an emission to the answer for "a" alone, so the expected order has one emission
        // followed by one answer.
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            if (m.param().toString() == QLatin1String("a"))
                peer->pipe->queueEmit(named(RCMD_OBJECT_EMIT));
            peer->pipe->sendResponse(m, ClientMessage::response(m.param()));
        });
        QStringList order;
        QObject::connect(&f.pipe, &MessagePipe::ready,
                         [&order](const ClientMessage &m) { order.append(m.name()); });
        QObject::connect(&f.pipe, &MessagePipe::answered,
                         [&order](int id, const ClientMessage &answer) {
                             order.append(QStringLiteral("answered %1 %2")
                                              .arg(id)
                                              .arg(answer.param().toString()));
                         });
        QCOMPARE(f.pipe.sendRequest(echo("a")), 0);
        // The peer answers in order: "a" is read during the wait for "b".
        const ClientMessage b = f.pipe.sendAndReceive(echo("b"), 10000);
        QCOMPARE(b.param().toString(), QStringLiteral("b"));
        // The answer to "a" came first through the pipe and was read on the way to "b", yet
        // neither it nor its emission has been delivered, since the event loop has not run.
        QVERIFY(order.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"object emit", "answered 0 a"}), 10000);
        QCOMPARE(f.peer->received().size(), 2);
    }

    void droppedRequestIsNotAnswered()
    {
        // The 300 ms make sure that the request is dropped before its answer is written.
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (m.param().toString() == QLatin1String("slow"))
                QThread::msleep(300);
            answerEcho(peer, m);
        });
        QSignalSpy answered(&f.pipe, &MessagePipe::answered);
        const int id = f.pipe.sendRequest(echo("slow"));
        QCOMPARE(id, 0);
        f.pipe.dropRequest(id);
        // The peer answers in order, so when "fast" returns, the answer to the dropped request has
        // been read already. The short wait below then leaves time for a signal that must not
        // come.
        QCOMPARE(f.pipe.sendAndReceive(echo("fast"), 10000).param().toString(),
                 QStringLiteral("fast"));
        QTest::qWait(100);
        QVERIFY(answered.isEmpty());
        QVERIFY(f.delivered.isEmpty());

        // A pipe without a stream gives no number: -1 stands for a request that was not sent,
        // while 0 is a valid id.
        MessagePipe unattached;
        QCOMPARE(unattached.sendRequest(echo("x")), -1);
    }

    // The call allows 1000 ms and the peer takes 1500 ms, so an answer can come back only if the
    // switch lifts the limit.
    void debugSwitchWaitsWithoutLimit()
    {
        qputenv("STRIX_DEBUG_REMOTE_DAEMON", "1");
        discardEnvCache();
        Fixture f([](Peer *peer, const ClientMessage &m) {
            QThread::msleep(1500);
            answerEcho(peer, m);
        });
        QCOMPARE(f.pipe.sendAndReceive(echo("a"), 1000).param().toString(), QStringLiteral("a"));
    }

    void messageDelay_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("delay");
        QTest::newRow("200") << QByteArray("200") << 200;
        // The whole value has to be a number: "200x" counts as no delay and not as 200.
        QTest::newRow("not a number") << QByteArray("200x") << 0;
    }

    // REMOTE_DEBUG_MSG_DELAY stretches every call to at least that long and
    // logs its timing; a value that is not a number does neither.
    void messageDelay()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, delay);
        qputenv("STRIX_REMOTE_DEBUG_MSG_DELAY", value);
        discardEnvCache();
        Fixture f(answerEcho);
        {
            // The log is shared by all rows, and lines left from an earlier one would be counted
            // in this one.
            const std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        // Installed after the fixture is up, so that the capture covers the call and not the
        // set-up.
        QtMessageHandler old = qInstallMessageHandler(captureMessages);
        QElapsedTimer timer;
        timer.start();
        const ClientMessage answer = f.pipe.sendAndReceive(echo("a"), 10000);
        const qint64 elapsed = timer.elapsed();
        qInstallMessageHandler(old);
        QCOMPARE(answer.param().toString(), QStringLiteral("a"));
        QVERIFY(elapsed >= delay);
        const QStringList timings = capturedStartingWith(QStringLiteral("rpc-timings,"));
        // One call gives one line when the delay is on and none when it is off.
        QCOMPARE(timings.size(), delay > 0 ? 1 : 0);
        if (delay > 0)
            QVERIFY(timings.first().startsWith(QLatin1String("rpc-timings,0,1,")));
    }

    // The delay serves the stream as the wait for the answer does: a command
    // the peer sends meanwhile is delivered before the call returns, a lost
    // connection is delivered from the event loop and ends no later call.
    // A peer that closes its end does not shorten the delay.
    void messageDelayServesTheStream_data()
    {
        // A numbered command is handled during the delay, a lost hop is kept for the event loop,
        // and a closed end delivers nothing at all.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("deliveredAtReturn");
        QTest::addColumn<QStringList>("deliveredLater");
        QTest::newRow("peer sends a command")
            << "command" << QStringList {"ping"} << QStringList {"ping"};
        QTest::newRow("peer reports a lost hop")
            << "disconnected" << QStringList() << QStringList {RCMD_DISCONNECTED};
        QTest::newRow("peer closes") << "close" << QStringList() << QStringList();
    }

    void messageDelayServesTheStream()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, deliveredAtReturn);
        QFETCH(QStringList, deliveredLater);
        const int delay = 1500;
        qputenv("STRIX_REMOTE_DEBUG_MSG_DELAY", QByteArray::number(delay));
        discardEnvCache();
        Fixture f([meanwhile](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            // The answer goes out first, so the call has what it waits for and stays only because
            // of the delay. What follows 200 ms later falls well within the 1500 ms.
            answerEcho(peer, m);
            // The second call of the test, "b", gets its answer and nothing more, otherwise the
            // message would be sent twice.
            if (m.param().toString() != QLatin1String("a"))
                return;
            // Well after the answer, so that it is read in the delay.
            QThread::msleep(200);
            if (meanwhile == QLatin1String("close")) {
                peer->stream->close();
            } else if (meanwhile == QLatin1String("disconnected")) {
                peer->pipe->sendDisconnectedCmd(1, QStringLiteral("gone"));
            } else {
                ClientMessage command = named("ping");
                // The number is what makes this a command, to be delivered during the call;
                // without it the ping would wait for the event loop. Our own command is number 0
                // as well, which does no harm, as each side counts its own.
                command.insert(MessagePipe::COMMAND_ID, 0);
                peer->pipe->rawSend(command);
            }
        });
        QtMessageHandler old = qInstallMessageHandler(captureMessages);
        QElapsedTimer timer;
        timer.start();
        const ClientMessage answer = f.pipe.sendAndReceive(echo("a"), 10000);
        const qint64 elapsed = timer.elapsed();
        qInstallMessageHandler(old);
        QCOMPARE(answer.param().toString(), QStringLiteral("a"));
        QVERIFY(elapsed >= delay);
        QCOMPARE(f.deliveredNames(), deliveredAtReturn);
        // This is the whole list and not just what was added, which is why the command's row
        // expects "ping" in both columns.
        QTRY_COMPARE_WITH_TIMEOUT(f.deliveredNames(), deliveredLater, 10000);
        // The second call shows that the notice seen during the delay does not end a later call
        // with the same hop. A peer that has closed its stream could not answer, so that row stops
        // here. The delay is switched off to let the call return at once.
        if (meanwhile != QLatin1String("close")) {
            qputenv("STRIX_REMOTE_DEBUG_MSG_DELAY", "0");
            discardEnvCache();
            QCOMPARE(f.pipe.sendAndReceive(echo("b"), 10000).param().toString(),
                     QStringLiteral("b"));
        }
    }

    // A peer that closes its end while a call waits ends the call with an
    // empty answer.
    void peerClosesDuringCall()
    {
        // The handler closes the stream without answering, so the empty result comes from the
        // closed end.
        Fixture f([](Peer *peer, const ClientMessage &) { peer->stream->close(); });
        QVERIFY(f.pipe.sendAndReceive(echo("a"), -1).isEmpty());
    }

    // The stream's report of a lost connection, early or not, is the pipe's.
    void streamLossIsReported()
    {
        // The signals are emitted by hand, so the connection itself stays intact. Each gives one
        // report, hence 2. After resetStream() the stream's signals no longer reach the pipe, and
        // the count stays. The fixture's destructor resets once more, so a second reset has to be
        // harmless.
        Fixture f(answerEcho);
        QSignalSpy disconnected(&f.pipe, &MessagePipe::disconnected);
        emit f.stream->disconnected();
        emit f.stream->disconnectedEarly();
        QCOMPARE(disconnected.count(), 2);
        f.pipe.resetStream();
        emit f.stream->disconnected();
        QCOMPARE(disconnected.count(), 2);
    }

    // The greeting sits behind "ping" in the queue, so waitForX has to look past a message that
    // does not match. The match is both returned and delivered as ready.
    void waitForQueuedGreeting()
    {
        Fixture f(answerEcho);
        const ClientMessage handShake = named("hand shake");
        f.pipe.addToQueue(named("ping"));
        f.pipe.addToQueue(handShake);
        const ClientMessagePredicate greeting(handShake);
        QCOMPARE(f.pipe.waitForX(greeting, 60000, greeting), handShake);
        QCOMPARE(f.deliveredNames(), QStringList{"hand shake"});
        // What was not selected stays queued, for the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(f.deliveredNames(), (QStringList{"hand shake", "ping"}), 10000);
    }

    void waitForArrivingGreeting()
    {
        // The predicate is built from the bare name, so the greeting matches despite its
        // additional "kiv path", and the returned message still holds that key.
        Fixture f(answerEcho);
        ClientMessage handShake = named("hand shake");
        handShake.insert(QStringLiteral("kiv path"), QStringLiteral("/opt/strix"));
        Peer *peer = f.peer.get();
        // Goes through post() because the peer's pipe belongs to the peer's thread. The pause
        // makes "ping" arrive alone, so the wait has to go on after a message that does not match.
        peer->post([peer, handShake]() {
            peer->pipe->rawSend(named("ping"));
            QThread::msleep(200);
            peer->pipe->rawSend(handShake);
        });
        const ClientMessagePredicate greeting(named("hand shake"));
        const ClientMessage got = f.pipe.waitForX(greeting, 10000, greeting);
        QCOMPARE(got, handShake);
        QCOMPARE(f.deliveredNames(), QStringList{"hand shake"});
        QTRY_COMPARE_WITH_TIMEOUT(f.deliveredNames(), (QStringList{"hand shake", "ping"}), 10000);
    }

    void waitForTimesOut()
    {
        // Nobody sends a greeting, so the wait runs its 300 ms and ends with an empty message.
        Fixture f(answerEcho);
        const ClientMessagePredicate greeting(named("hand shake"));
        QVERIFY(f.pipe.waitForX(greeting, 300, greeting).isEmpty());
    }

    // A command from the peer arrives while our call waits: it is delivered
    // at once, its handler makes a call of its own, and the calls nest both
    // ways. The debug log is indented by the nesting.
    void nestedCallsAndDebugLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString logName = dir.filePath(QStringLiteral("pipe.log"));
        // The path is: "outer" reaches the peer, which calls "from peer" before answering; that is
        // delivered on our side during the wait, and its slot calls "nested". The peer, still
        // waiting, answers "nested ok". The slot then answers "inner ok", which the peer passes on
        // as the answer to "outer".
        Fixture f([](Peer *peer, const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            if (m.name() == QLatin1String("outer")) {
                const ClientMessage reply = peer->pipe->sendAndReceive(
                    ClientMessage::command(QStringLiteral("from peer"), 1), 10000);
                peer->pipe->sendResponse(m, ClientMessage::response(reply.param()));
            } else {
                peer->pipe->sendResponse(m, ClientMessage::response(QStringLiteral("nested ok")));
            }
        });
        f.pipe.setDebugLogFile(logName);
        QString nestedAnswer;
        // Runs inside the waiting call for "outer". The nested call has to finish before the
        // response is sent, since the peer would otherwise go on without having served it.
        QObject::connect(&f.pipe, &MessagePipe::ready, [&](const ClientMessage &m) {
            if (m.name() != QLatin1String("from peer"))
                return;
            nestedAnswer = f.pipe.sendAndReceive(
                ClientMessage::command(QStringLiteral("nested"), 2), 10000).param().toString();
            f.pipe.sendResponse(m, ClientMessage::response(QStringLiteral("inner ok")));
        });
        ClientMessage outer = ClientMessage::command(QStringLiteral("outer"), 0);
        outer.insert(QString::fromLatin1(RCMD_ATTR_PASSWORD), QStringLiteral("s3cret"));
        const ClientMessage answer = f.pipe.sendAndReceive(outer, 10000);
        QCOMPARE(nestedAnswer, QStringLiteral("nested ok"));
        QCOMPARE(answer.param().toString(), QStringLiteral("inner ok"));
        // The outer call still gets the answer to its own number, although another call started
        // and ended while it waited.
        QCOMPARE(answer.value(MessagePipe::RESPONSE_ID).toInt(), 0);

        QFile log(logName);
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(!text.contains(QLatin1String("s3cret")));
        QVERIFY(text.contains(QLatin1String("password=\"***\"")));
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Finds the first line that has both texts. Without a match it returns an empty string,
        // which fails the checks on how a line starts.
        auto lineWith = [&lines](const QString &label, const QString &what) {
            for (const QString &l : lines) {
                if (l.contains(label) && l.contains(what))
                    return l;
            }
            return QString();
        };
        // The log marks each level with two underscores before the "@" of the time stamp. Reading
        // "from peer" is at level 0, emitting it at level 1, and the call made from its slot at
        // level 2. "outer" was sent before any nesting, so its line begins with the "@".
        const QRegularExpression received(QStringLiteral("^@\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "
                                                         "Received: #0 from peer"));
        QVERIFY(received.match(lineWith(QStringLiteral("Received: "), "from peer")).hasMatch());
        QVERIFY(lineWith(QStringLiteral("Emitting: "), "from peer").startsWith(QLatin1String("__@")));
        QVERIFY(!lineWith(QStringLiteral("Emitting: "), "from peer").startsWith(QLatin1String("____")));
        QVERIFY(lineWith(QStringLiteral(" Sending: "), "nested").startsWith(QLatin1String("____@")));
        QVERIFY(lineWith(QStringLiteral(" Sending: "), "#0 outer").startsWith(QLatin1String("@")));
    }

    // The stream's traffic log gets the message with the password masked;
    // the peer gets the real one.
    void passwordNeverInTrafficLog()
    {
        QTemporaryDir dir;
        const QString logName = dir.filePath(QStringLiteral("traffic.log"));
        Fixture f(answerEcho);
        f.stream->setLogging(logName, XmlLog::NoHeader);
        ClientMessage answer = named(RCMD_ASKPASS_RESPONSE);
        answer.insert(QString::fromLatin1(RCMD_ATTR_PASSWORD), QStringLiteral("s3cret"));
        answer.insert(QStringLiteral("exit code"), 0);
        answer.insert(QStringLiteral("id"), 4);
        // The message has no parameter to echo, so the presence of RESPONSE_ID is what shows that
        // the peer answered.
        QVERIFY(f.pipe.sendAndReceive(answer, 10000).contains(MessagePipe::RESPONSE_ID));
        // The log is closed before it is read back, so that the file is complete.
        f.stream->closeCurrentLog();

        QFile log(logName);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The log holds messages in base64, so the test has to rebuild the exact text. That
        // includes number 0, which the pipe added on sending: without it the text would differ
        // anyway, and the check for the unmasked message would prove nothing.
        ClientMessage sent = answer;
        sent.insert(MessagePipe::COMMAND_ID, 0);
        ClientMessage masked = sent;
        masked.insert(QString::fromLatin1(RCMD_ATTR_PASSWORD), QStringLiteral("***"));
        QVERIFY(!text.contains(MessagePipe::toBase64(sent).toLatin1()));
        QVERIFY(text.contains(MessagePipe::toBase64(masked).toLatin1()));
        QCOMPARE(f.peer->received().first().value(QString::fromLatin1(RCMD_ATTR_PASSWORD)).toString(),
                 QStringLiteral("s3cret"));
    }

    // A damaged message arrives as an empty message; the pipe goes on.
    void damagedMessage()
    {
        Fixture f(answerEcho);
        Peer *peer = f.peer.get();
        // Goes straight to the stream and so past the encoding of the pipe. "*" and "!" are not in
        // the base64 alphabet, so the text cannot be decoded as it stands.
        peer->post([peer]() { peer->stream->sendMessage(QStringLiteral("not*base64!"), true); });
        QTRY_COMPARE_WITH_TIMEOUT(f.delivered.size(), 1, 10000);
        QVERIFY(f.delivered.first().isEmpty());
        QCOMPARE(f.pipe.sendAndReceive(echo("a"), 10000).param().toString(), QStringLiteral("a"));
    }

    // Outside a call, emissions and the quit go out at once, without ids.
    void unnumberedSends()
    {
        // The ids 5 and 6 are put in to see them removed: the peer receives a message equal to one
        // that has just the name. Neither message has a number on arrival, so answerEcho sends
        // nothing back.
        Fixture f(answerEcho);
        ClientMessage emission = named(RCMD_OBJECT_EMIT);
        emission.insert(MessagePipe::COMMAND_ID, 5);
        emission.insert(MessagePipe::RESPONSE_ID, 6);
        f.pipe.queueEmit(emission);
        f.pipe.sendAsynchronousQuitCommand();
        QTRY_COMPARE_WITH_TIMEOUT(f.peer->received().size(), 2, 10000);
        const QList<ClientMessage> got = f.peer->received();
        QCOMPARE(got.at(0), named(RCMD_OBJECT_EMIT));
        QCOMPARE(got.at(1), named(RCMD_QUIT));
    }

    void withoutStream()
    {
        // A pipe that was not given a stream has to put up with all of these calls. The path names
        // a directory that is not expected to exist, so opening the log has to fail quietly.
        MessagePipe pipe;
        QCOMPARE(pipe.closeReason(), QString());
        pipe.closeStream();
        pipe.setDebugLogFile(QStringLiteral("/no/such/dir/pipe.log"));
        // Has to come before the call that warns. The test fails if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Internal Error: MessagePipe"));
        QVERIFY(pipe.sendAndReceive(echo("a"), 100).isEmpty());
    }
};

// Creates a QCoreApplication, which provides the event loop that the polling checks need, without
// a display.
QTEST_GUILESS_MAIN(TestMessagePipe)
#include "tst_messagepipe.moc"
