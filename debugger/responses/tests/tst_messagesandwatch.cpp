/*
 * Covers the answers about MPI message queues and added watches: Message alone, MessagesResponse
 * and WatchAddedResponse. Values are put into an object, written as XML, read into a second object
 * and compared, while hand-written XML covers what a reader must accept or refuse. The result of
 * merge tells whether two answers fit together. Message records come from operation, which gives
 * the desired and actual fields different values so that a mix-up shows.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/messagesresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "responsetest.h"

#include <QDomDocument>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace responsetest;

namespace {

Message roundTripped(const Message &message)
{
    std::unique_ptr<QDomDocument> doc(message.toDoc());
    Message back;
    back.readData(doc->documentElement());
    return back;
}

mqs_pending_operation operation(int status)
{
    mqs_pending_operation op;
    // Zeroing first leaves the entries of extra_text that aren't set below as empty strings, among
    // them the one at index 2 that ends the text.
    std::memset(&op, 0, sizeof op);
    op.status = status;
    op.desired_local_rank = 3;
    // This doesn't fit in 32 bits; cut down to int it becomes 7, the toGlobalRank that
    // messageFromRecord expects.
    op.desired_global_rank = (qint64(1) << 32) + 7;
    op.desired_tag = 42;
    op.desired_length = 100;
    op.buffer = 0x10;
    op.actual_local_rank = 5;
    op.actual_global_rank = 6;
    op.actual_tag = 9;
    op.actual_length = 11;
    std::strcpy(op.extra_text[0], "first");
    std::strcpy(op.extra_text[1], "second");
    std::strcpy(op.extra_text[3], "after the empty line");
    return op;
}

} // namespace

class TestMessagesAndWatch : public QObject
{
    Q_OBJECT

private slots:
    void newMessageRoundTrip();
    void pointerForms_data();
    void pointerForms();
    void unknownType();
    void messageFromRecord_data();
    void messageFromRecord();
    void answerRoundTrip();
    void answerNeedsDll();
    void answersMerge();
    void watchRoundTrip();
    void watchPinTypeNeedsAddress();
    void watchMerge();
    void watchReadsStrictly_data();
    void watchReadsStrictly();
};

void TestMessagesAndWatch::newMessageRoundTrip()
{
    std::unique_ptr<QDomDocument> doc(Message().toDoc());
    QVERIFY(doc->toString().contains(QLatin1String("<pointer>0x0</pointer>")));
    const Message back = roundTripped(Message());
    QCOMPARE(back.type, int(Message::Unexpected));
    QCOMPARE(back.toGlobalRank, -1);
    QCOMPARE(back.tag, -1);
    QCOMPARE(back.pointer, quint64(0));
    QCOMPARE(back.getStatus(), QStringLiteral("Pending"));
}

void TestMessagesAndWatch::pointerForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("pointer");
    // The 0x prefix picks the base: the same digits 10 give 16 with it and 10 without.
    QTest::newRow("hexadecimal") << "0x10" << quint64(16);
    QTest::newRow("decimal") << "10" << quint64(10);
}

void TestMessagesAndWatch::pointerForms()
{
    QFETCH(QString, text);
    QFETCH(quint64, pointer);
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<message><pointer>%1</pointer></message>").arg(text)));
    Message message;
    QVERIFY(message.readData(doc.documentElement()));
    QCOMPARE(message.pointer, pointer);
}

void TestMessagesAndWatch::unknownType()
{
    Message message;
    // Neither 5 nor the status 7 is a known value. The type is written as Unknown and comes back
    // as Unexpected, which is also the type of a new message.
    message.type = 5;
    message.status = 7;
    std::unique_ptr<QDomDocument> doc(message.toDoc());
    QVERIFY(doc->toString().contains(QLatin1String("<type>Unknown</type>")));
    QCOMPARE(roundTripped(message).type, int(Message::Unexpected));
    QCOMPARE(message.getStatus(), QStringLiteral("Invalid status"));
}

void TestMessagesAndWatch::messageFromRecord_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("actualTag");
    // With status 0 the actual tag stays 0 although the record holds 9; with status 1 it is taken
    // over.
    QTest::newRow("pending") << 0 << 0;
    QTest::newRow("matched") << 1 << 9;
}

void TestMessagesAndWatch::messageFromRecord()
{
    QFETCH(int, status);
    QFETCH(int, actualTag);
    const Message message(Message::Send, QStringLiteral("world"), 4, 1, operation(status));
    QCOMPARE(message.actualTag, actualTag);
    // The target is the desired global rank even for a matched record, whose actual global rank is
    // 6.
    QCOMPARE(message.toGlobalRank, 7);
    // The lines are joined with a space up to the first empty one, so the entry at index 3 is left
    // out.
    QCOMPARE(message.text, QStringLiteral("first second"));
    QCOMPARE(message.pointer, quint64(0x10));
    QCOMPARE(message.fromGlobalRank, 4);
    const Message back = roundTripped(message);
    QCOMPARE(back.type, int(Message::Send));
    QCOMPARE(back.actualTag, actualTag);
    QCOMPARE(back.text, message.text);
}

void TestMessagesAndWatch::answerRoundTrip()
{
    MessagesResponse answer;
    answer.setDllLoaded(true);
    answer.addCommunicator(QStringLiteral("world"), 4, ranks(0, 4));
    answer.addMessage(Message(Message::Receive, QStringLiteral("world"), 0, 0, operation(2)));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<MessagesResponse>(answer.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QVERIFY(back->dllLoaded());
    QCOMPARE(back->commNames(), QStringList({"world"}));
    QCOMPARE(back->commSizes().value(QStringLiteral("world")), 4);
    QCOMPARE(back->commRanks().value(QStringLiteral("world")).toString(), QStringLiteral("0-3"));
    QCOMPARE(back->messages().size(), 1);
    QCOMPARE(back->messages().first().status, 2);

    MessagesResponse noRanks;
    // The ranks attribute may be absent. The read succeeds, commRanks gets no entry, and writing
    // gives an empty attribute.
    QVERIFY(reads(noRanks, QStringLiteral(
        "<response name=\"messages\" dll=\"yes\"><communicators>"
        "<communicator name=\"c\" size=\"2\"/></communicators></response>")));
    QVERIFY(!noRanks.commRanks().contains(QStringLiteral("c")));
    QVERIFY(noRanks.toString().contains(QLatin1String("ranks=\"\"")));
}

void TestMessagesAndWatch::answerNeedsDll()
{
    MessagesResponse empty;
    // The dll attribute is required, but "no" is a good value, so this answer is complete while
    // the next one is refused.
    QVERIFY(reads(empty, QStringLiteral("<response name=\"messages\" dll=\"no\"/>")));
    QVERIFY(!empty.dllLoaded());
    MessagesResponse without;
    QVERIFY(!reads(without, QStringLiteral("<response name=\"messages\"/>")));
    MessagesResponse badChild;
    // An unknown element in the list fails the whole read instead of being skipped. The
    // communicator further down fails because its size is missing, which unlike the ranks can't be
    // left out.
    QVERIFY(!reads(badChild, QStringLiteral(
        "<response name=\"messages\" dll=\"yes\"><messages><other/></messages></response>")));
    MessagesResponse badCommunicator;
    QVERIFY(!reads(badCommunicator, QStringLiteral(
        "<response name=\"messages\" dll=\"yes\"><communicators><communicator name=\"c\"/>"
        "</communicators></response>")));
}

void TestMessagesAndWatch::answersMerge()
{
    MessagesResponse a;
    MessagesResponse b;
    a.setNodeId(0);
    b.setNodeId(1);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getNodeIds().toString(), QStringLiteral("0-1"));
    MessagesResponse c;
    c.setDllLoaded(true);
    // c has the other dll flag, and answers that differ in it aren't merged.
    QVERIFY(!a.merge(nullptr, &c));
}

void TestMessagesAndWatch::watchRoundTrip()
{
    WatchAddedResponse answer;
    // The arguments are the id, success, hardware and the error text; the text is kept even when
    // success is set.
    answer.setContent(3, true, true, QStringLiteral("note"));
    answer.setPinAddress(QStringLiteral("0x7ffe"));
    answer.setPinType(QStringLiteral("int *"));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<WatchAddedResponse>(answer.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getFrontendId(), 3);
    QVERIFY(back->isSuccess());
    QVERIFY(back->isHardware());
    QCOMPARE(back->getError(), QStringLiteral("note"));
    QCOMPARE(back->getPinAddress(), QStringLiteral("0x7ffe"));
    QCOMPARE(back->getPinType(), QStringLiteral("int *"));
}

void TestMessagesAndWatch::watchPinTypeNeedsAddress()
{
    WatchAddedResponse answer;
    answer.setContent(3, true, false, QString());
    answer.setPinType(QStringLiteral("int"));
    const QStringList params = parameters(answer);
    // A pin type without a pin address isn't written, and neither is the empty error text, so
    // three parameters remain.
    QCOMPARE(params, QStringList({"id:int=3", "success:bool=yes", "hardware:bool=no"}));
}

void TestMessagesAndWatch::watchMerge()
{
    WatchAddedResponse a;
    WatchAddedResponse b;
    a.setContent(1, true, false, QString());
    b.setContent(1, true, false, QString());
    a.setPinAddress(QStringLiteral("0x1"));
    b.setPinAddress(QStringLiteral("0x2"));
    a.setPinType(QStringLiteral("int"));
    b.setPinType(QStringLiteral("int"));
    a.setNodeId(0);
    b.setNodeId(1);
    QVERIFY(a.merge(nullptr, &b));
    // Addresses that differ are replaced by a fixed text, while equal types stay as they are.
    QCOMPARE(a.getPinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(a.getPinType(), QStringLiteral("int"));
    WatchAddedResponse c;
    c.setContent(1, true, true, QString());
    QVERIFY(!a.merge(nullptr, &c));
}

void TestMessagesAndWatch::watchReadsStrictly_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("hardware");
    const QString id = param(QStringLiteral("id"), QStringLiteral("int"), QStringLiteral("2"));
    // The word "yes" is needed for a true value. Here "true" is read as false, and that isn't an
    // error.
    QTest::newRow("true is not yes")
        << id + param(QStringLiteral("success"), QStringLiteral("bool"), QStringLiteral("true"))
        << true << false << false;
    // The parameter's type has to fit as well as its name, so an int called hardware is passed
    // over and the flag stays false.
    QTest::newRow("hardware of another type")
        << id + param(QStringLiteral("success"), QStringLiteral("bool"), QStringLiteral("yes"))
               + param(QStringLiteral("hardware"), QStringLiteral("int"), QStringLiteral("yes"))
        << true << true << false;
    // The id and success are both required, so a missing success or an unreadable id fails the
    // read.
    QTest::newRow("no success") << id << false << false << false;
    QTest::newRow("bad id") << param(QStringLiteral("id"), QStringLiteral("int"), QStringLiteral("x"))
                                   + param(QStringLiteral("success"), QStringLiteral("bool"),
                                           QStringLiteral("yes"))
                            << false << true << false;
}

void TestMessagesAndWatch::watchReadsStrictly()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(bool, success);
    QFETCH(bool, hardware);
    WatchAddedResponse answer;
    // The local variable answer hides the helper function of the same name, so the namespace has
    // to be spelled out.
    QCOMPARE(reads(answer, responsetest::answer(WATCHADDED, body)), ok);
    // The fields aren't compared after a failed read, so the last two columns have no effect in
    // those rows.
    if (ok) {
        QCOMPARE(answer.isSuccess(), success);
        QCOMPARE(answer.isHardware(), hardware);
    }
}

QTEST_GUILESS_MAIN(TestMessagesAndWatch)
#include "tst_messagesandwatch.moc"
