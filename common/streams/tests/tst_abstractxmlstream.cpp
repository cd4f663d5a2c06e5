/*
 * Exercises the credit-limited sending of AbstractXmlStream without a real connection.
 * RecordingStream implements the transport hooks and listens to its own signals, writing both into
 * one trace, so a test can compare the exact interleaving of sends, corking, flushes and signals.
 * Tests call the public API or the re-exposed streamConnected(), streamMessageReceived() and
 * streamDisconnected(), then check the trace and the remaining credit. Everything runs
 * synchronously in one thread, so no test waits on an event loop. Many tests clear the trace after
 * their setup, since granting credit or queueing leaves entries of its own.
 */
#include "common/streams/abstractxmlstream.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <functional>

namespace {

// A transport that records what reaches it, hooks included, as one trace.
class RecordingStream : public AbstractXmlStream
{
    Q_OBJECT

public:
    RecordingStream()
        : AbstractXmlStream(QStringLiteral("recording"))
    {
        // A braced list deduces one element type, so only signals of type void() fit here;
        // receiveMessage carries a QString and is connected separately.
        for (auto signal : {&XmlStream::quotaExceeded, &XmlStream::quotaReplenished,
                            &XmlStream::sentAllQueuedMessages, &XmlStream::firstMessageReceived,
                            &XmlStream::disconnected, &XmlStream::disconnectedEarly, &XmlStream::connected}) {
            // The connection is direct, as sender and receiver are the same object, so the entry
            // is in the trace before the emit returns. Connecting in the constructor also puts the
            // entry ahead of what a test's own slot adds later.
            connect(this, signal, this, [this, signal] { trace << signalName(signal); });
        }
        connect(this, &XmlStream::receiveMessage, this, [this](const QString &m) { trace << "receive " + m; });
    }

    void close() override { trace << "close"; }
    bool isOpen() const override { return true; }
    void replenishQuota(int) override {}
    void flush() override { trace << "flush"; }

    using AbstractXmlStream::streamConnected;
    using AbstractXmlStream::streamDisconnected;
    using AbstractXmlStream::streamMessageReceived;

    QStringList trace;
    // Sent message texts only.
    QStringList sent;
    // Runs from within a send, after the message has been recorded, so a test can re-enter the
    // stream in the middle of a drain. Left empty it is skipped.
    std::function<void(const QString &)> onSend;

protected:
    void sendMessageImpl(const QString &message) override
    {
        trace << "send " + message;
        sent << message;
        if (onSend)
            onSend(message);
    }
    // The bool is formatted as a number, so the entries read "noDelay 0" and "noDelay 1", and
    // likewise for cork.
    void setNoDelay(bool on) override { trace << QStringLiteral("noDelay %1").arg(on); }
    void setCork(bool on) override { trace << QStringLiteral("cork %1").arg(on); }

private:
    // Maps a signal pointer to its trace entry. Whatever matches no comparison is reported as
    // "connected", so a signal added to the constructor's list needs its own line here.
    static QString signalName(void (XmlStream::*signal)())
    {
        if (signal == &XmlStream::quotaExceeded) return "quotaExceeded";
        if (signal == &XmlStream::quotaReplenished) return "quotaReplenished";
        if (signal == &XmlStream::sentAllQueuedMessages) return "sentAll";
        if (signal == &XmlStream::firstMessageReceived) return "first";
        if (signal == &XmlStream::disconnected) return "disconnected";
        if (signal == &XmlStream::disconnectedEarly) return "disconnectedEarly";
        return "connected";
    }
};

// Each character is one UTF-16 unit, so the length is also the credit the message costs.
QString text(int length, char c = 'm')
{
    return QString(length, QLatin1Char(c));
}

} // namespace

class TestAbstractXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void freshStreamHasNoCredit();
    void creditGrantedDuringSignal();
    void creditMayGoNegative();
    void unlimitedCredit();
    void unlimitedFlagIgnoresCredit();
    void grantDrainsWhileCreditLeft();
    void grantWithEmptyQueue();
    void grantReplacesNegativeCredit();
    void sendAllQueued();
    void sendAllQueuedOnEmptyQueue();
    void noDelayOnlyOnChange();
    void creditCountsUtf16();
    void receiving();
    void quiescedDropsMessages();
    void disconnectSignals();
    void messagesKeepTheirOrder();
    void closeReasonIsNullUntilSet();
};

void TestAbstractXmlStream::freshStreamHasNoCredit()
{
    RecordingStream s;
    QCOMPARE(s.quota(), 0);
    QCOMPARE(s.quantum(), 0);
    s.sendQuotaLimitedMessage("<a/>", true);
    // The whole trace is compared: the message is held back without touching the transport, not
    // even a cork or flush.
    QCOMPARE(s.trace, QStringList{"quotaExceeded"});
    QVERIFY(s.hasQueuedMessages());
    QVERIFY(s.sent.isEmpty());
}

void TestAbstractXmlStream::creditGrantedDuringSignal()
{
    RecordingStream s;
    // The grant happens inside the signal that reports the shortage. The pending send must notice
    // it on return: 100 - 10 leaves 90 and nothing stays queued.
    connect(&s, &XmlStream::quotaExceeded, &s, [&s] { s.setQuota(100); });
    s.sendQuotaLimitedMessage(text(10), true);
    QCOMPARE(s.sent, QStringList{text(10)});
    QCOMPARE(s.quota(), 90);
    QVERIFY(!s.hasQueuedMessages());
}

// With quota 5, ten characters still go and leave -5; the next message asks
// once, the one after that only queues.
void TestAbstractXmlStream::creditMayGoNegative()
{
    RecordingStream s;
    s.setQuota(5);
    s.trace.clear();
    s.sendQuotaLimitedMessage(text(10), true);
    QCOMPARE(s.quota(), -5);
    QCOMPARE(s.sent.size(), 1);
    s.sendQuotaLimitedMessage(text(3, 'b'), true);
    s.sendQuotaLimitedMessage(text(3, 'c'), true);
    QCOMPARE(s.trace.filter("quotaExceeded").size(), 1);
    QCOMPARE(s.sent.size(), 1);
    QVERIFY(s.hasQueuedMessages());
}

void TestAbstractXmlStream::unlimitedCredit()
{
    RecordingStream s;
    // INT_MAX stands for unlimited credit: 3000 characters go out and the value is not reduced,
    // where ordinary credit would have been charged.
    s.setQuota(INT_MAX);
    for (int i = 0; i < 3; ++i)
        s.sendQuotaLimitedMessage(text(1000), true);
    QCOMPARE(s.sent.size(), 3);
    QCOMPARE(s.quota(), INT_MAX);
}

void TestAbstractXmlStream::unlimitedFlagIgnoresCredit()
{
    RecordingStream s;
    s.setQuota(-7);
    s.trace.clear();
    s.sendQuotaLimitedMessage("<x/>", false);
    // A message not subject to credit goes straight out although the credit is below zero, and is
    // not charged for: -7 stays -7.
    QCOMPARE(s.trace, (QStringList{"send <x/>", "flush"}));
    QCOMPARE(s.quota(), -7);
}

// Credit 1 with three queued messages of 100 characters sends exactly one,
// as one corked burst with no-delay off, and asks for more.
void TestAbstractXmlStream::grantDrainsWhileCreditLeft()
{
    RecordingStream s;
    for (char c : {'a', 'b', 'c'})
        s.sendQuotaLimitedMessage(text(100, c), true);
    s.trace.clear();
    s.setQuota(1);
    // Credit is checked before each message, not against its length: 1 > 0 lets "a" go, 1 - 100 =
    // -99 stops "b". As messages remain, the burst ends in quotaExceeded rather than sentAll.
    QCOMPARE(s.trace, (QStringList{"noDelay 0", "cork 1", "send " + text(100, 'a'), "cork 0", "quotaExceeded"}));
    QCOMPARE(s.quota(), -99);

    s.trace.clear();
    s.setQuota(1000);
    // No "noDelay 0" this time, because the previous drain already switched it off. The queue
    // empties, so sentAll comes first and quotaReplenished after it; 1000 - 200 leaves 800.
    QCOMPARE(s.trace, (QStringList{"cork 1", "send " + text(100, 'b'), "send " + text(100, 'c'), "cork 0",
                                   "sentAll", "quotaReplenished"}));
    QCOMPARE(s.quota(), 800);
}

void TestAbstractXmlStream::grantWithEmptyQueue()
{
    RecordingStream s;
    s.setQuota(10);
    // With nothing to drain there is no cork pair and no sentAll.
    QCOMPARE(s.trace, QStringList{"quotaReplenished"});
    QCOMPARE(s.quota(), 10);
}

void TestAbstractXmlStream::grantReplacesNegativeCredit()
{
    RecordingStream s;
    s.setQuota(2);
    s.sendQuotaLimitedMessage(text(50), true);
    QCOMPARE(s.quota(), -48);
    // A grant sets the credit instead of adding to it: after 2 - 50 = -48, granting 10 gives 10,
    // not -38.
    s.setQuota(10);
    QCOMPARE(s.quota(), 10);
}

void TestAbstractXmlStream::sendAllQueued()
{
    RecordingStream s;
    s.sendQuotaLimitedMessage(text(4, 'a'), true);
    s.sendQuotaLimitedMessage(text(4, 'b'), true);
    s.trace.clear();
    s.sendAllQueuedMessages();
    QCOMPARE(s.trace, (QStringList{"noDelay 0", "cork 1", "send aaaa", "send bbbb", "cork 0", "sentAll"}));
    // Forcing the queue out neither needs nor charges credit, so it stays 0 after eight
    // characters, and no quotaReplenished is emitted.
    QCOMPARE(s.quota(), 0);
    QVERIFY(!s.hasQueuedMessages());
}

void TestAbstractXmlStream::sendAllQueuedOnEmptyQueue()
{
    RecordingStream s;
    s.sendAllQueuedMessages();
    QVERIFY(s.trace.isEmpty());
}

void TestAbstractXmlStream::noDelayOnlyOnChange()
{
    RecordingStream s;
    s.sendMessage("<a/>");
    s.sendMessage("<b/>", true);
    // No-delay counts as on from the start, so neither the default nor an explicit true calls the
    // hook.
    QCOMPARE(s.trace.filter("noDelay").size(), 0);
    s.sendMessage("<c/>", false);
    s.sendMessage("<d/>", false);
    QCOMPARE(s.trace.filter("noDelay"), QStringList{"noDelay 0"});
    s.sendMessage("<e/>", true);
    QCOMPARE(s.trace.filter("noDelay"), (QStringList{"noDelay 0", "noDelay 1"}));
    // Three flushes for five sends: those with no-delay on (a, b and e) flush, while c and d are
    // left to the transport.
    QCOMPARE(s.trace.filter("flush").size(), 3);
}

void TestAbstractXmlStream::creditCountsUtf16()
{
    RecordingStream s;
    s.setQuota(100);
    // The cost is counted in QString units: 3 for the start tag, 1 for é, 2 for the emoji's
    // surrogate pair and 4 for the end tag make 10. In UTF-8 it would be 13 bytes.
    s.sendQuotaLimitedMessage(QString::fromUtf8("<v>é😀</v>"), true);
    QCOMPARE(s.quota(), 100 - 10);
}

void TestAbstractXmlStream::receiving()
{
    RecordingStream s;
    s.streamMessageReceived("<one/>");
    s.streamMessageReceived("<two/>");
    QCOMPARE(s.trace, (QStringList{"first", "receive <one/>", "receive <two/>"}));
}

void TestAbstractXmlStream::quiescedDropsMessages()
{
    RecordingStream s;
    s.setQuiesced(true);
    QVERIFY(s.isQuieseced());
    s.streamMessageReceived("<dropped/>");
    QVERIFY(s.trace.isEmpty());
    s.setQuiesced(false);
    s.streamMessageReceived("<kept/>");
    // The dropped message is not replayed later, and it did not use up firstMessageReceived, which
    // comes with the first message let through.
    QCOMPARE(s.trace, (QStringList{"first", "receive <kept/>"}));
}

void TestAbstractXmlStream::disconnectSignals()
{
    RecordingStream early;
    early.streamConnected();
    early.streamDisconnected();
    // Being connected is not enough for a plain disconnected: that depends on having received a
    // message. In both cases close() runs before the signal.
    QCOMPARE(early.trace, (QStringList{"connected", "close", "disconnectedEarly"}));

    RecordingStream late;
    late.streamMessageReceived("<m/>");
    late.trace.clear();
    late.streamDisconnected();
    QCOMPARE(late.trace, (QStringList{"close", "disconnected"}));
}

// A receiver that sends from inside a drain must not overtake messages that
// are still waiting.
void TestAbstractXmlStream::messagesKeepTheirOrder()
{
    RecordingStream s;
    s.sendQuotaLimitedMessage("1", true);
    s.sendQuotaLimitedMessage("2", true);
    s.onSend = [&s](const QString &message) {
        if (message == "1")
            s.sendQuotaLimitedMessage("3", true);
    };
    // While "1" is being sent, "3" arrives with ample credit. Sent directly it would give 1, 3, 2;
    // since "2" is still waiting, "3" has to join the queue behind it.
    s.setQuota(1000);
    QCOMPARE(s.sent, (QStringList{"1", "2", "3"}));
    QVERIFY(!s.hasQueuedMessages());
}

void TestAbstractXmlStream::closeReasonIsNullUntilSet()
{
    RecordingStream s;
    QVERIFY(s.closeReason().isNull());
    s.setCloseReason("");
    // A null reason means none was given, while an empty one was set on purpose. Only isNull()
    // tells them apart, as QString compares null and empty as equal.
    QVERIFY(!s.closeReason().isNull());
    QCOMPARE(XmlStream::CloseReasonIgnore, QString("ignore"));
}

// The Q_OBJECT classes live in this source file, one of them in an unnamed namespace, so their moc
// output has to be included here, after the definitions.
QTEST_GUILESS_MAIN(TestAbstractXmlStream)
#include "tst_abstractxmlstream.moc"
