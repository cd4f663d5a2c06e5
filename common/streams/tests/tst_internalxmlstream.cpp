/*
 * Pairs two InternalXmlStream objects within one process and checks what crosses between them. One
 * open() call links both sides, after which messages, credit and closing reach the peer as direct
 * calls that finish before the caller returns, so results are compared without running an event
 * loop. Credit flows against the messages: the receiver's replenishQuota() sets what the sender
 * may send. Either side can go first, by close() or by destruction, and the survivor must then
 * cope without a peer.
 */
#include "common/streams/internalxmlstream.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestInternalXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void deliveredBeforeSendReturns();
    void onlyOpenerEmitsConnected();
    void quiescedPeerDrops();
    void creditFromPeer();
    void runningOutIsHeardByPeer();
    void closeEndsBothSides_data();
    void closeEndsBothSides();
    void disconnectedEarlyWithoutMessages();
    void destroyingOneSideClosesThePeer();
    void unpairedStream();
    void logTextReplacesMessageInLog();
};

void TestInternalXmlStream::deliveredBeforeSendReturns()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    // Only one side calls open(); the other is linked by the same call and must not open back.
    QVERIFY(a.open(&b));
    QVERIFY(a.isOpen());
    QVERIFY(b.isOpen());
    QStringList got;
    connect(&b, &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    a.sendMessage("<one/>");
    QCOMPARE(got, QStringList{"<one/>"});
    QStringList back;
    connect(&a, &XmlStream::receiveMessage, [&back](const QString &m) { back << m; });
    // Passing false for no-delay makes no difference to delivery here: the message still arrives
    // within the call.
    b.sendMessage("<two/>", false);
    QCOMPARE(back, QStringList{"<two/>"});
}

void TestInternalXmlStream::onlyOpenerEmitsConnected()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    // The spies have to exist before open(), because connected is emitted during that call.
    QSignalSpy aConnected(&a, &XmlStream::connected);
    QSignalSpy bConnected(&b, &XmlStream::connected);
    a.open(&b);
    QCOMPARE(aConnected.count(), 1);
    QCOMPARE(bConnected.count(), 0);
}

void TestInternalXmlStream::quiescedPeerDrops()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    a.open(&b);
    QSignalSpy received(&b, &XmlStream::receiveMessage);
    QSignalSpy first(&b, &XmlStream::firstMessageReceived);
    b.setQuiesced(true);
    a.sendMessage("<dropped/>");
    QCOMPARE(received.count(), 0);
    // A dropped message does not count as the first one either.
    QCOMPARE(first.count(), 0);
}

// replenishQuota() on one side sets the other's credit to this side's quantum
// and lets its held-back messages go at once.
void TestInternalXmlStream::creditFromPeer()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    a.open(&b);
    QStringList got;
    connect(&b, &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    a.sendQuotaLimitedMessage("<first/>", true);
    a.sendQuotaLimitedMessage("<second/>", true);
    // No credit has been granted yet, so both messages wait in a's own queue.
    QVERIFY(got.isEmpty());
    b.setQuantum(100);
    b.replenishQuota();
    QCOMPARE(got, (QStringList{"<first/>", "<second/>"}));
    // The two messages are 8 and 9 characters long, so 83 of the 100 are left.
    QCOMPARE(a.quota(), 100 - 8 - 9);
    // An explicit amount takes the place of the quantum, and it replaces the 83 left over instead
    // of adding to it.
    b.replenishQuota(7);
    QCOMPARE(a.quota(), 7);
}

// The receiver hears that the sender ran out and grants credit during the
// signal, so the message goes without waiting.
void TestInternalXmlStream::runningOutIsHeardByPeer()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    a.open(&b);
    b.setQuantum(1000);
    QSignalSpy aNeeds(&a, &XmlStream::quotaNeedsReplenishing);
    // This slot runs inside a's send call: a runs out, b hears of it and grants 1000, and the
    // message of 4 characters goes, leaving 996.
    connect(&b, &XmlStream::quotaNeedsReplenishing, &b, [&b] { b.replenishQuota(); });
    QSignalSpy received(&b, &XmlStream::receiveMessage);
    a.sendQuotaLimitedMessage("<m/>", true);
    QCOMPARE(received.count(), 1);
    QVERIFY(!a.hasQueuedMessages());
    QCOMPARE(a.quota(), 996);
    // The signal is for the side that can grant credit, so the sender that ran out does not emit
    // it itself.
    QCOMPARE(aNeeds.count(), 0);
}

void TestInternalXmlStream::closeEndsBothSides_data()
{
    QTest::addColumn<QString>("closerReason");
    QTest::addColumn<QString>("peerReason");
    QTest::addColumn<QString>("closerAfter");
    QTest::addColumn<QString>("peerAfter");
    // A null string in the first two columns means that the side sets no reason. A side without
    // one takes over the other's, while a reason already set is never overwritten.
    QTest::newRow("closer's reason passed on") << "done" << QString() << "done" << "done";
    QTest::newRow("peer's reason passed back") << QString() << "mine" << "mine" << "mine";
    QTest::newRow("each keeps its own") << "done" << "mine" << "done" << "mine";
    QTest::newRow("none") << QString() << QString() << QString() << QString();
}

void TestInternalXmlStream::closeEndsBothSides()
{
    QFETCH(QString, closerReason);
    QFETCH(QString, peerReason);
    QFETCH(QString, closerAfter);
    QFETCH(QString, peerAfter);

    InternalXmlStream a("a");
    InternalXmlStream b("b");
    a.open(&b);
    // Each side must have received a message, or closing would emit disconnectedEarly and the
    // slots below would not run.
    a.sendMessage("<m/>");
    b.sendMessage("<m/>");
    // Skipping the call for null leaves the stream as constructed, instead of relying on what
    // setting a null reason does.
    if (!closerReason.isNull())
        a.setCloseReason(closerReason);
    if (!peerReason.isNull())
        b.setCloseReason(peerReason);
    QStringList order;
    connect(&a, &XmlStream::disconnected, [&order] { order << "a"; });
    connect(&b, &XmlStream::disconnected, [&order] { order << "b"; });
    a.close();
    // The closing side reports first, then its peer, both before close() returns.
    QCOMPARE(order, (QStringList{"a", "b"}));
    QVERIFY(!a.isOpen());
    QVERIFY(!b.isOpen());
    // QString compares null and empty as equal, so the last row shows only that no text appears,
    // not that the reason is still null.
    QCOMPARE(a.closeReason(), closerAfter);
    QCOMPARE(b.closeReason(), peerAfter);

    // Sending on a closed pair goes nowhere; closing again does nothing.
    QSignalSpy received(&b, &XmlStream::receiveMessage);
    a.sendMessage("<lost/>");
    a.close();
    b.close();
    QCOMPARE(received.count(), 0);
    QCOMPARE(order.size(), 2);
}

void TestInternalXmlStream::disconnectedEarlyWithoutMessages()
{
    InternalXmlStream a("a");
    InternalXmlStream b("b");
    a.open(&b);
    // Only b receives something. Which signal a side emits depends on what it has received itself,
    // so a ends early and b does not, whichever of them closes.
    a.sendMessage("<only-to-b/>");
    QSignalSpy aEarly(&a, &XmlStream::disconnectedEarly);
    QSignalSpy bLate(&b, &XmlStream::disconnected);
    b.close();
    QCOMPARE(aEarly.count(), 1);
    QCOMPARE(bLate.count(), 1);
}

void TestInternalXmlStream::destroyingOneSideClosesThePeer()
{
    // Declared outside the block so that it outlives a; the peer's destructor has to reach it
    // while it is still alive.
    InternalXmlStream b("b");
    QSignalSpy bEarly(&b, &XmlStream::disconnectedEarly);
    {
        auto a = std::make_unique<InternalXmlStream>("a");
        a->open(&b);
        a->setCloseReason("gone");
    }
    QVERIFY(!b.isOpen());
    QCOMPARE(bEarly.count(), 1);
    // The reason is handed over during destruction as well, as with an explicit close().
    QCOMPARE(b.closeReason(), QString("gone"));
    // With the peer destroyed, these calls must find no partner and return, not follow a stale
    // pointer.
    b.sendMessage("<nowhere/>");
    b.replenishQuota(5);
}

void TestInternalXmlStream::unpairedStream()
{
    InternalXmlStream a("a");
    QVERIFY(!a.open(nullptr));
    QVERIFY(!a.isOpen());
    // Without a peer, sending, granting credit and closing are harmless no-ops, and sync() still
    // reports success.
    a.sendMessage("<dropped/>");
    a.replenishQuota();
    a.close();
    QVERIFY(a.sync());
}

// An encoded message is logged as the text the sender gives, so a secret
// inside it never reaches the traffic log, while the peer gets the message.
void TestInternalXmlStream::logTextReplacesMessageInLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    const QString encoded = QStringLiteral("c2VjcmV0LXBhc3N3b3Jk");
    QStringList got;
    {
        // The inner scope destroys both streams before the log is read, so nothing is still being
        // written. The list of received messages sits outside and outlives the slot that refers to
        // it.
        InternalXmlStream a("a");
        InternalXmlStream b("b");
        a.open(&b);
        a.setLogging(path, XmlLog::NoHeader);
        connect(&b, &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
        // Calling through the base type makes overload lookup use XmlStream's declarations,
        // whatever InternalXmlStream declares under the same name.
        XmlStream &stream = a;
        stream.sendMessage(encoded, true, QStringLiteral("<message password=\"***\"/>"));
    }
    QCOMPARE(got, QStringList{encoded});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(file.readAll());
    QVERIFY2(!contents.contains(encoded), qPrintable(contents));
    // Needed beside the check above, which an empty log would also pass.
    QVERIFY2(contents.contains(QStringLiteral("password=\"***\"")), qPrintable(contents));
}

QTEST_GUILESS_MAIN(TestInternalXmlStream)
#include "tst_internalxmlstream.moc"
