/*
 * Checks that a block answer carries bytes unchanged as hexadecimal text, first through code() and
 * decode(), then through toString() and the factory, and last from hand-written XML. Texts that do
 * not fit are read on two paths: readDataFromText returns false for them, while fromString returns
 * true and marks the answer null.
 */
#include "common/protocol/blockresponse.h"
#include "common/protocol/responsefactory.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QtTest>

namespace {


} // namespace

class TestBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    void code_data();
    void code();
    void decodeOddAndForeignText();
    void roundTripThroughTheFactory_data();
    void roundTripThroughTheFactory();
    void reading_data();
    void reading();
};

void TestBlockResponse::code_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each byte becomes two lower-case digits, and small ones keep their leading zero: 0x0f is
    // written as "0f".
    QTest::newRow("four bytes") << QByteArray::fromHex("000fa0ff") << "000fa0ff";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("small values") << QByteArray("\x01\x10", 2) << "0110";
}

// Decodes into a second object, so the bytes compared can only come from the text.
void TestBlockResponse::code()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    BlockResponse r;
    r.setData(bytes);
    QCOMPARE(r.code(), text);
    BlockResponse back;
    back.decode(text);
    QCOMPARE(back.data(), bytes);
}

void TestBlockResponse::decodeOddAndForeignText()
{
    BlockResponse r;
    r.decode(QStringLiteral("abc"));
    // Two digits make a byte, so "abc" gives 0xab and the single digit left over is dropped.
    QCOMPARE(r.data(), QByteArray::fromHex("ab"));
    // Not checked, but never out of range either.
    r.decode(QStringLiteral("zZ") + QChar(0x263a) + QChar(0x263a));
    // Four characters give two bytes, even where they are not digits. Their values are not
    // checked.
    QCOMPARE(r.data().size(), 2);
    r.decode(QString());
    // A null text also clears the two bytes left by the call before.
    QVERIFY(r.data().isEmpty());
}

void TestBlockResponse::roundTripThroughTheFactory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray all;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("every byte value") << all;
    QTest::newRow("empty") << QByteArray();
}

void TestBlockResponse::roundTripThroughTheFactory()
{
    QFETCH(QByteArray, bytes);
    BlockResponse r;
    r.setData(bytes);
    r.setNodeId(1);
    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(r.toString()));
    // The cast gives null if the factory made another kind of answer. The holder stays the owner.
    auto *back = dynamic_cast<BlockResponse *>(holder.data());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->data(), bytes);
}

void TestBlockResponse::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    // The declared type int is ignored: "0a" is still read as hexadecimal, giving the line feed.
    QTest::newRow("any type") << "<response name=\"block\"><parameter name=\"data\" type=\"int\">0a</parameter></response>"
                              << true << QByteArray("\n");
    QTest::newRow("later data wins")
            << "<response name=\"block\"><parameter name=\"data\">01</parameter>"
               "<parameter name=\"other\">ff</parameter><parameter name=\"data\">02</parameter></response>"
            << true << QByteArray("\x02");
    QTest::newRow("no data") << "<response name=\"block\"><parameter name=\"other\">01</parameter></response>"
                             << false << QByteArray();
    // The name must match fully; "blocks" is not accepted for "block".
    QTest::newRow("other name") << "<response name=\"blocks\"><parameter name=\"data\">01</parameter></response>"
                                << false << QByteArray();
    QTest::newRow("other tag") << "<answer name=\"block\"><parameter name=\"data\">01</parameter></answer>"
                               << false << QByteArray();
}

void TestBlockResponse::reading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    BlockResponse r;
    QCOMPARE(readDataFromText(r, text), ok);
    QCOMPARE(r.data(), bytes);

    if (!ok) {
        // Must be announced before the call that says it, and the test fails if the message does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
        BlockResponse viaBase;
        QVERIFY(viaBase.fromString(text));
        QVERIFY(viaBase.isNull());
    }
}

QTEST_GUILESS_MAIN(TestBlockResponse)
#include "tst_blockresponse.moc"
