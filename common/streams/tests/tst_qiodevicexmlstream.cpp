/*
 * Tests the message stream on plain devices over real pipes. RawPeer puts a stream on one end and
 * lets the test write and read raw bytes at the other; StreamPair joins two streams so that they
 * serve each other. Incoming messages are delivered by the event loop or by waitForMessages(), so
 * tests either wait with the QTRY macros or make that call. Where a blocking call needs an active
 * peer, a second thread plays it; it is joined before any check, since a failing check returns
 * from the test at once.
 */
#include "common/streams/qiodevicexmlstream.h"

#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Puts the body in the envelope used on the wire, unescaped, with nothing before or after it.
QByteArray frame(const QByteArray &body)
{
    return "<KIV_MESSAGE>" + body + "</KIV_MESSAGE>";
}

// For threads that write to a stream that may have closed its input: a
// write error, not the end of the test program.
void blockSigPipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // Blocks the signal for the calling thread alone, which is enough because a write raises
    // SIGPIPE in the thread that made it. The write then returns -1, and RawPeer::write() reports
    // false.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// One end of a pipe pair that the test drives by hand: what it writes the
// stream reads, and what the stream writes it reads back raw.
class RawPeer
{
public:
    RawPeer()
    {
        int toStream[2];
        int fromStream[2];
        if (::pipe2(toStream, O_CLOEXEC) != 0 || ::pipe2(fromStream, O_CLOEXEC) != 0)
            qFatal("pipe failed");
        // The test keeps the write end of one pipe and the read end of the other; the stream's
        // devices get the two remaining ends.
        m_write = toStream[1];
        m_read = fromStream[0];
        reader = new QPipeReader;
        writer = new QPipeWriter;
        reader->open(toStream[0], QIODevice::ReadOnly);
        writer->open(fromStream[1], QIODevice::WriteOnly);
        stream = std::make_unique<QIODeviceXmlStream>(QStringLiteral("raw"));
        stream->setDevices(reader, writer);
        // From here on the stream owns both devices, so reader and writer are not to be used once
        // the stream has been reset.
        reader->setParent(stream.get());
        writer->setParent(stream.get());
    }
    ~RawPeer()
    {
        // Going away first spares the stream its wait for an acknowledgement.
        closeWrite();
        stream.reset();
        ::close(m_read);
    }

    // False when the stream has already closed its input.
    bool write(const QByteArray &bytes)
    {
        const char *p = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_write, p, size_t(left));
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }
    void closeWrite()
    {
        if (m_write != -1)
            ::close(m_write);
        // The mark -1 makes a second call do nothing, so the destructor can call this whether or
        // not the end is already closed.
        m_write = -1;
    }
    // Whatever the stream has written within msecs; empty on timeout or EOF.
    QByteArray read(int msecs = 0)
    {
        // With msecs 0 this takes what is there already and does not wait. It makes one read of at
        // most 65536 bytes, and what it returns is gone from the pipe.
        pollfd pfd = {m_read, POLLIN, 0};
        if (::poll(&pfd, 1, msecs) <= 0)
            return QByteArray();
        char buf[65536];
        const ssize_t n = ::read(m_read, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
    // Reads until the stream closes its output; true when it did in time.
    bool readUntilEof(QByteArray *all, int msecs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < msecs) {
            // Polls in slices of 50 ms so that the time limit is looked at even if the stream
            // stays silent. End of file also wakes the poll.
            pollfd pfd = {m_read, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_read, buf, sizeof buf);
            if (n == 0)
                return true;
            if (n > 0)
                all->append(buf, int(n));
        }
        return false;
    }
    int readFd() const { return m_read; }

    QPipeReader *reader;
    QPipeWriter *writer;
    std::unique_ptr<QIODeviceXmlStream> stream;

private:
    int m_write = -1;
    int m_read = -1;
};

// A pair of device streams joined by two pipes, as two programs would be.
struct StreamPair
{
    StreamPair()
    {
        int ab[2];
        int ba[2];
        if (::pipe2(ab, O_CLOEXEC) != 0 || ::pipe2(ba, O_CLOEXEC) != 0)
            qFatal("pipe failed");
        a = std::make_unique<QIODeviceXmlStream>(QStringLiteral("a"));
        b = std::make_unique<QIODeviceXmlStream>(QStringLiteral("b"));
        // Crossed over: a reads from ba and writes to ab, b the other way round. The devices are
        // children of their stream and go with it.
        attach(a.get(), ba[0], ab[1]);
        attach(b.get(), ab[0], ba[1]);
    }
    static void attach(QIODeviceXmlStream *stream, int in, int out)
    {
        auto *reader = new QPipeReader(stream);
        auto *writer = new QPipeWriter(stream);
        reader->open(in, QIODevice::ReadOnly);
        writer->open(out, QIODevice::WriteOnly);
        stream->setDevices(reader, writer);
    }
    std::unique_ptr<QIODeviceXmlStream> a;
    std::unique_ptr<QIODeviceXmlStream> b;
};

} // namespace

class TestQIODeviceXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void sendWritesOneFrame();
    void twoFramesInOneRead();
    void initialDataForwarded();
    void controlMessages_data();
    void controlMessages();
    void quotaExceededGoesOnTheWire();
    void replenishGrantsQuantum();
    void creditFlowsBetweenPeers();
    void closeWaitsForAck();
    void closeWaitsThroughShortPauses();
    void closeWithSilentPeer();
    void closeWithChattyPeer();
    void closeWithoutReason();
    void destructionClosesOpenStream();
    void syncOnClosedStream();
    void waitForMessages();
    void waitForMessagesTimesOut();
    void nestedWaitTakesBufferedMessage();
    void putBytesDoesNotDeliver();
    void trafficLogHoldsOrdinaryMessagesOnly();
};

void TestQIODeviceXmlStream::sendWritesOneFrame()
{
    RawPeer peer;
    QVERIFY(peer.stream->isOpen());
    peer.stream->sendMessage(QString::fromUtf8("<v>é</v>"));
    // The whole read is compared, so one message means one frame, in UTF-8 and without a trailing
    // line break.
    QCOMPARE(peer.read(1000), frame("<v>\xc3\xa9</v>"));
}

void TestQIODeviceXmlStream::twoFramesInOneRead()
{
    RawPeer peer;
    QStringList got;
    connect(peer.stream.get(), &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    QSignalSpy first(peer.stream.get(), &XmlStream::firstMessageReceived);
    // One write puts both frames in the pipe together, so the stream must go on after the first
    // instead of waiting for another announcement from the device.
    peer.write(frame("<a/>") + frame("<b/>"));
    QTRY_COMPARE(got, (QStringList{"<a/>", "<b/>"}));
    QCOMPARE(first.count(), 1);
}

void TestQIODeviceXmlStream::initialDataForwarded()
{
    RawPeer peer;
    QSignalSpy initial(peer.stream.get(), &QIODeviceXmlStream::initialData);
    QSignalSpy received(peer.stream.get(), &XmlStream::receiveMessage);
    peer.write("Welcome\n" + frame("<a/>"));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(initial.count(), 1);
    // Bytes ahead of the first frame are handed over as they are, line break included, and do not
    // count as a message.
    QCOMPARE(initial.at(0).at(0).toByteArray(), QByteArray("Welcome\n"));
}

// Each control message, well formed or not, with what it must change. The
// stream starts with quota 7 and close reason "earlier".
void TestQIODeviceXmlStream::controlMessages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("quota");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("acked");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("needsReplenishing");

    const QString earlier = "earlier";
    QTest::newRow("quota exceeded") << QByteArray("<quotaExceeded/>") << 7 << earlier << false << false << 1;
    // The spelling has to be exact: with a blank in it this is an ordinary message, delivered and
    // without effect on the credit.
    QTest::newRow("quota exceeded, blank") << QByteArray("<quotaExceeded />") << 7 << earlier << false << true << 0;
    // The grant replaces the old quota, 7 by 42, and is not added to it.
    QTest::newRow("replenish") << QByteArray("<replenishQuota quota=\"42\"/>") << 42 << earlier << false << false << 0;
    QTest::newRow("replenish negative") << QByteArray("<replenishQuota quota=\"-3\"/>") << -3 << earlier << false << false << 0;
    // A value that is missing or not a number gives 0, whereas a message cut short leaves the 7
    // alone.
    QTest::newRow("replenish not a number") << QByteArray("<replenishQuota quota=\"lots\"/>") << 0 << earlier << false << false << 0;
    QTest::newRow("replenish no quota") << QByteArray("<replenishQuota other=\"1\"/>") << 0 << earlier << false << false << 0;
    QTest::newRow("replenish truncated") << QByteArray("<replenishQuota quota=\"5\"") << 7 << earlier << false << false << 0;
    QTest::newRow("replenish without blank") << QByteArray("<replenishQuota/>") << 7 << earlier << false << true << 0;
    QTest::newRow("close with reason") << QByteArray("<close reason=\"bye\"/>") << 7 << QString("bye") << true << false << 0;
    QTest::newRow("close escaped") << QByteArray("<close reason=\"a &amp; &quot;b&quot;\"/>") << 7 << QString("a & \"b\"") << true << false << 0;
    // An empty reason replaces the earlier one, while a close without any leaves it in place.
    QTest::newRow("close empty reason") << QByteArray("<close reason=\"\"/>") << 7 << QString("") << true << false << 0;
    QTest::newRow("close without reason") << QByteArray("<close/>") << 7 << earlier << true << false << 0;
    QTest::newRow("closed") << QByteArray("<closed/>") << 7 << earlier << true << false << 0;
    // Even a close that cannot be parsed is acknowledged, so the peer does not wait for an answer
    // in vain.
    QTest::newRow("close malformed") << QByteArray("<close reason=") << 7 << earlier << true << false << 0;
    QTest::newRow("ordinary") << QByteArray("<command name=\"step\"/>") << 7 << earlier << false << true << 0;
}

void TestQIODeviceXmlStream::controlMessages()
{
    QFETCH(QByteArray, body);
    QFETCH(int, quota);
    QFETCH(QString, reason);
    QFETCH(bool, acked);
    QFETCH(bool, delivered);
    QFETCH(int, needsReplenishing);

    RawPeer peer;
    QIODeviceXmlStream &stream = *peer.stream;
    stream.setQuota(7);
    stream.setCloseReason("earlier");
    QStringList got;
    connect(&stream, &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    QSignalSpy needs(&stream, &XmlStream::quotaNeedsReplenishing);
    QSignalSpy first(&stream, &XmlStream::firstMessageReceived);

    // Written in one go behind the message under test. Once the sentinel has arrived that message
    // has been dealt with, so a missing effect can be checked without waiting some time for it.
    peer.write(frame(body) + frame("<sentinel/>"));
    QTRY_VERIFY(got.contains("<sentinel/>"));

    const QStringList expected = delivered ? QStringList{QString::fromUtf8(body), "<sentinel/>"}
                                           : QStringList{"<sentinel/>"};
    QCOMPARE(got, expected);
    QCOMPARE(first.count(), 1);
    QCOMPARE(stream.quota(), quota);
    QCOMPARE(stream.closeReason(), reason);
    // QCOMPARE treats null and empty strings as equal, so this tells the empty reason from none at
    // all.
    QCOMPARE(stream.closeReason().isNull(), false);
    QCOMPARE(needs.count(), needsReplenishing);
    QCOMPARE(peer.read(), acked ? frame("<ack/>") : QByteArray());
    // A close from the peer is answered but does not close this stream.
    QVERIFY(stream.isOpen());
}

void TestQIODeviceXmlStream::quotaExceededGoesOnTheWire()
{
    RawPeer peer;
    // A new stream has quota 0, so the first limited message is held and the request for credit
    // goes out in its place.
    peer.stream->sendQuotaLimitedMessage("<held/>", true);
    QCOMPARE(peer.read(1000), frame("<quotaExceeded/>"));
    QVERIFY(peer.stream->hasQueuedMessages());

    // The grant sends what was held back.
    peer.write(frame("<replenishQuota quota=\"100\"/>"));
    QTRY_VERIFY(!peer.stream->hasQueuedMessages());
    QCOMPARE(peer.read(), frame("<held/>"));
    // The held message has seven characters and the envelope is not charged: 100 - 7 = 93.
    QCOMPARE(peer.stream->quota(), 93);
}

void TestQIODeviceXmlStream::replenishGrantsQuantum()
{
    RawPeer peer;
    peer.stream->setQuantum(4096);
    peer.stream->replenishQuota();
    QCOMPARE(peer.read(1000), frame("<replenishQuota quota=\"4096\"/>"));
    peer.stream->replenishQuota(7);
    QCOMPARE(peer.read(1000), frame("<replenishQuota quota=\"7\"/>"));
    // Grants are credit for the peer; the stream's own quota is not touched.
    QCOMPARE(peer.stream->quota(), 0);
}

// The sender runs out, asks, and the receiver's grant of its quantum lets
// the held-back messages go, in order, until all have arrived.
void TestQIODeviceXmlStream::creditFlowsBetweenPeers()
{
    StreamPair pair;
    pair.b->setQuantum(50);
    QSignalSpy asked(pair.b.get(), &XmlStream::quotaNeedsReplenishing);
    connect(pair.b.get(), &XmlStream::quotaNeedsReplenishing, pair.b.get(),
            [&pair] { pair.b->replenishQuota(); });
    QStringList got;
    connect(pair.b.get(), &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });

    QStringList sent;
    for (int i = 0; i < 10; ++i) {
        sent << QStringLiteral("<m i=\"%1\">........</m>").arg(i);
        pair.a->sendQuotaLimitedMessage(sent.last(), true);
    }
    QTRY_COMPARE(got, sent);
    // Ten messages of 21 characters make 210 against grants of 50, so one request cannot be
    // enough.
    QVERIFY(asked.count() >= 3);
    QVERIFY(!pair.a->hasQueuedMessages());
}

// The peer reads the close, says something else, and acknowledges after a
// pause shorter than 200 ms; the stream waits for it and drops the other
// message. (The pause leaves a wide margin: a loaded machine may wake the
// peer late.)
void TestQIODeviceXmlStream::closeWaitsForAck()
{
    RawPeer peer;
    QSignalSpy received(peer.stream.get(), &XmlStream::receiveMessage);
    peer.stream->setCloseReason("done");
    QByteArray seen;
    bool ackTaken = false;
    std::thread thread([&peer, &seen, &ackTaken] {
        blockSigPipe();
        seen = peer.read(5000);
        peer.write(frame("<late/>"));
        ::usleep(50 * 1000);
        // False if the stream gave up early and closed its input, which is how too short a wait
        // would show.
        ackTaken = peer.write(frame("<ack/>"));
    });
    peer.stream->close();
    thread.join();
    QVERIFY(ackTaken);
    QCOMPARE(seen, frame("<close reason=\"done\"/>"));
    QVERIFY(!peer.stream->isOpen());
    QCOMPARE(received.count(), 0);
    QCOMPARE(peer.stream->closeReason(), QString("done"));
}

// Pauses shorter than 200 ms do not end the wait: the output is closed only
// after the acknowledgement.
void TestQIODeviceXmlStream::closeWaitsThroughShortPauses()
{
    RawPeer peer;
    std::atomic<bool> closedBeforeAck{false};
    std::thread thread([&peer, &closedBeforeAck] {
        blockSigPipe();
        peer.read(5000);
        // Three pauses of 50 ms are each under the limit of 200 ms; the chatter between them must
        // not be taken for the acknowledgement.
        for (int i = 0; i < 3; ++i) {
            ::usleep(50 * 1000);
            // The close message was read above, so a pipe that polls ready here means that the
            // output was closed or something unexpected was written.
            pollfd pfd = {peer.readFd(), POLLIN, 0};
            if (::poll(&pfd, 1, 0) > 0)
                closedBeforeAck = true;
            peer.write(frame("<chatter/>"));
        }
        peer.write(frame("<ack/>"));
    });
    peer.stream->close();
    thread.join();
    QVERIFY(!closedBeforeAck);
    QByteArray rest;
    QVERIFY(peer.readUntilEof(&rest, 5000));
    QVERIFY(rest.isEmpty());
}

void TestQIODeviceXmlStream::closeWithSilentPeer()
{
    RawPeer peer;
    // Nobody answers, and this call has to return by itself; the frame fits in the pipe, so
    // writing it does not block.
    peer.stream->close();
    QVERIFY(!peer.stream->isOpen());
    QByteArray all;
    QVERIFY(peer.readUntilEof(&all, 5000));
    QCOMPARE(all, frame("<close/>"));
}

// A peer that keeps talking and never acknowledges: the close gives up on
// it in bounded time and closes the devices.
void TestQIODeviceXmlStream::closeWithChattyPeer()
{
    RawPeer peer;
    std::atomic<bool> stop{false};
    std::thread thread([&peer, &stop] {
        blockSigPipe();
        QElapsedTimer timer;
        timer.start();
        // Until the stream closes its input, or long past any bound.
        while (!stop && timer.elapsed() < 60000 && peer.write(frame("<chatter/>")))
            ::usleep(20 * 1000);
    });
    QElapsedTimer timer;
    timer.start();
    peer.stream->close();
    const qint64 took = timer.elapsed();
    stop = true;
    thread.join();
    QVERIFY2(took < 40000, qPrintable(QString::number(took)));
    QVERIFY(!peer.stream->isOpen());
}

void TestQIODeviceXmlStream::closeWithoutReason()
{
    RawPeer peer;
    // Empty but not null: the reason is written out as an empty attribute, where a stream without
    // a reason sends the bare close seen in closeWithSilentPeer().
    peer.stream->setCloseReason("");
    peer.stream->close();
    QByteArray all;
    QVERIFY(peer.readUntilEof(&all, 5000));
    QCOMPARE(all, frame("<close reason=\"\"/>"));
}

void TestQIODeviceXmlStream::destructionClosesOpenStream()
{
    RawPeer peer;
    peer.stream->setCloseReason("bye");
    // The destructor sends the same farewell as close(). RawPeer's own reset finds the pointer
    // empty afterwards.
    peer.stream.reset();
    QByteArray all;
    QVERIFY(peer.readUntilEof(&all, 5000));
    QCOMPARE(all, frame("<close reason=\"bye\"/>"));
}

void TestQIODeviceXmlStream::syncOnClosedStream()
{
    QIODeviceXmlStream stream("unattached");
    QVERIFY(!stream.isOpen());
    QVERIFY(stream.sync());
    // Messages on a closed stream are dropped without a word.
    stream.sendMessage("<lost/>");
    stream.close();
}

void TestQIODeviceXmlStream::waitForMessages()
{
    RawPeer peer;
    QStringList got;
    connect(peer.stream.get(), &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    std::thread thread([&peer] {
        ::usleep(50 * 1000);
        // The frame is cut inside its end tag, so the first bytes to arrive must not end the wait.
        peer.write("<KIV_MESSAGE><a/></KIV_");
        ::usleep(50 * 1000);
        peer.write("MESSAGE>");
    });
    const bool arrived = peer.stream->waitForMessages(10000);
    thread.join();
    QVERIFY(arrived);
    QCOMPARE(got, QStringList{"<a/>"});

    // Bytes already waiting on the device count at once.
    peer.write(frame("<b/>"));
    QVERIFY(peer.stream->waitForMessages(10000));
    QCOMPARE(got, (QStringList{"<a/>", "<b/>"}));
}

void TestQIODeviceXmlStream::waitForMessagesTimesOut()
{
    RawPeer peer;
    peer.write("<KIV_MESSAGE>never finished");
    QVERIFY(!peer.stream->waitForMessages(100));
    QIODeviceXmlStream unattached("none");
    // Without devices nothing can arrive, so the call has to give up although -1 is Qt's usual way
    // to ask for no time limit.
    QVERIFY(!unattached.waitForMessages(-1));
}

// Both frames come in one read; the receiver of the first waits for the
// next from inside its handler. The second is already read, so the wait
// delivers it at once instead of waiting on a device that stays silent.
void TestQIODeviceXmlStream::nestedWaitTakesBufferedMessage()
{
    RawPeer peer;
    QStringList got;
    bool nestedResult = false;
    QStringList seenInside;
    qint64 waited = -1;
    connect(peer.stream.get(), &XmlStream::receiveMessage, [&](const QString &m) {
        got << m;
        if (m == "<first/>") {
            QElapsedTimer timer;
            timer.start();
            nestedResult = peer.stream->waitForMessages(10000);
            // Had the wait turned to the silent device, it would have lasted the full 10 seconds;
            // the bound of 5 lies well below that.
            waited = timer.elapsed();
            seenInside = got;
        }
    });
    peer.write(frame("<first/>") + frame("<second/>"));
    QTRY_COMPARE_WITH_TIMEOUT(got, (QStringList{"<first/>", "<second/>"}), 20000);
    QVERIFY(nestedResult);
    QCOMPARE(seenInside, (QStringList{"<first/>", "<second/>"}));
    QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
}

void TestQIODeviceXmlStream::putBytesDoesNotDeliver()
{
    RawPeer peer;
    QStringList got;
    connect(peer.stream.get(), &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    // Fills the buffer and no more. The complete frame waits until the next bytes from the device
    // start the delivery, and the half one is joined with them: spl and it make split.
    peer.stream->putBytes("<KIV_MESSAGE><pre/></KIV_MESSAGE><KIV_MESSAGE><spl");
    QVERIFY(got.isEmpty());
    peer.write("it/></KIV_MESSAGE>");
    QTRY_COMPARE(got, (QStringList{"<pre/>", "<split/>"}));
}

// Commands sent and responses received reach the traffic log; control
// messages in either direction do not.
void TestQIODeviceXmlStream::trafficLogHoldsOrdinaryMessagesOnly()
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath("traffic.log");
    RawPeer peer;
    QIODeviceXmlStream &stream = *peer.stream;
    stream.setLogging(logFile, XmlLog::NoHeader);
    QSignalSpy received(&stream, &XmlStream::receiveMessage);

    stream.sendMessage("<command name=\"go\"/>");
    stream.sendQuotaLimitedMessage("<command name=\"held\"/>", true);
    stream.setQuantum(10);
    stream.replenishQuota();
    peer.write(frame("<quotaExceeded/>") + frame("<replenishQuota quota=\"100\"/>")
               + frame("<response value=\"1\"/>"));
    QTRY_COMPARE(received.count(), 1);
    // The log is closed before it is read, so that nothing is missing because it is still
    // buffered.
    stream.closeCurrentLog();

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QVERIFY(log.contains("name=\"go\"/>"));
    QVERIFY(log.contains("name=\"held\"/>"));
    QVERIFY(log.contains("value=\"1\"/>"));
    for (const char *control : {"quotaExceeded", "replenishQuota", "ack"})
        QVERIFY2(!log.contains(control), control);
    // The held message is logged once, although it was first queued and then sent after the grant.
    QCOMPARE(log.count("<command "), 2);
}

QTEST_GUILESS_MAIN(TestQIODeviceXmlStream)
#include "tst_qiodevicexmlstream.moc"
