/*
 * Checks the answers that carry one signal or a list of signals, and the Signal value itself.
 * Answers are filled by setters, written with toString and read back, and the result is compared
 * both by field and by its text. A single signal is read in two ways, through the factory and
 * through its own fromString, and both must agree. The list is read through the factory, and
 * Signal is also sent through a QDataStream.
 */
#include "debugger/responses/signalresponse.h"
#include "debugger/responses/signalsresponse.h"
#include "responsetest.h"

#include <QDataStream>
#include <QtTest>

using namespace responsetest;

class TestSignalResponses : public QObject
{
    Q_OBJECT

private slots:
    void signalWritesBothParameters_data();
    void signalWritesBothParameters();
    void signalRoundTrip_data();
    void signalRoundTrip();
    void signalDocumentReader_data();
    void signalDocumentReader();
    void signalCopy();
    void signalsRead_data();
    void signalsRead();
    void signalsRoundTrip();
    void signalsNeverMerge();
    void signalValue();
};

void TestSignalResponses::signalWritesBothParameters_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected");
    // Both parameters are written even when nothing was set, so a reader finds an empty value and
    // not a missing one. The expected strings have the form name:type=value.
    QTest::newRow("empty") << QString() << QString()
                           << QStringList{"reason:QString=", "address:QString="};
    QTest::newRow("set") << "free reuse" << "0x10"
                         << QStringList{"reason:QString=free reuse", "address:QString=0x10"};
}

void TestSignalResponses::signalWritesBothParameters()
{
    QFETCH(QString, reason);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);
    SignalResponse s;
    s.setContent(reason, address);
    QCOMPARE(parameters(s), expected);
}

void TestSignalResponses::signalRoundTrip_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("address");
    QTest::newRow("memory error") << MEMERROR_NULLPOINTER << "0";
    // These characters have a meaning in XML, so the row fails unless they are escaped on writing
    // and restored on reading.
    QTest::newRow("markup") << "a <b> & \"c\"" << "0xdeadbeef";
    QTest::newRow("reason only") << "address not valid" << "";
}

void TestSignalResponses::signalRoundTrip()
{
    QFETCH(QString, reason);
    QFETCH(QString, address);
    SignalResponse s;
    s.setContent(reason, address);
    // The node id is not part of the content set above. It is added to show that the text carries
    // it too.
    s.setNodeId(3);
    const QString text = s.toString();

    // First way of reading: the factory picks the class from the name in the text. The cast
    // pointer is checked before use, as it is null when another kind of answer was made.
    QScopedPointer<Response> holder;
    auto *streamed = fromFactory<SignalResponse>(text, holder);
    QVERIFY(streamed);
    QVERIFY(!streamed->isNull());
    QCOMPARE(streamed->getReason(), reason);
    QCOMPARE(streamed->getAddress(), address);
    QCOMPARE(streamed->getNodeIds().toPaddedString(0), QStringLiteral("3"));

    SignalResponse viaDocument;
    QVERIFY(viaDocument.fromString(text));
    QVERIFY(!viaDocument.isNull());
    QCOMPARE(viaDocument.getReason(), reason);
    QCOMPARE(viaDocument.getAddress(), address);
    // Writing the answer again must give the identical text, which also covers what the field
    // checks leave out, such as the node id.
    QCOMPARE(viaDocument.toString(), text);
}

void TestSignalResponses::signalDocumentReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("address");

    // Both parameters may be absent: the answer is still valid and its fields are empty. QString
    // compares null and empty as equal, so QString() in the expected columns matches either.
    QTest::newRow("no parameters") << answer("signal", QString()) << true << QString() << QString();
    QTest::newRow("later duplicate wins")
            << answer("signal", param("reason", "QString", "a") + param("reason", "QString", "b"))
            << true << "b" << QString();
    QTest::newRow("wrong type skipped")
            << answer("signal", param("address", "int", "5") + param("address", "QString", "6"))
            << true << QString() << "6";
    // The text is well formed but names another answer, so the reason "a" must not be taken over.
    QTest::newRow("status refused") << answer("status", param("reason", "QString", "a")) << false
                                    << QString() << QString();
}

void TestSignalResponses::signalDocumentReader()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(QString, address);
    SignalResponse s;
    // Succeeds for the refused row as well. A caller learns of the refusal from isNull, not from
    // the return value.
    QVERIFY(s.fromString(text));
    QCOMPARE(!s.isNull(), ok);
    QCOMPARE(s.getReason(), reason);
    QCOMPARE(s.getAddress(), address);
}

void TestSignalResponses::signalCopy()
{
    SignalResponse s;
    s.setContent(QStringLiteral("r"), QStringLiteral("a"));
    // Sets a value outside the content, to tell a full copy from a copy of the content.
    s.setCommandUid(4);
    const SignalResponse copy(s);
    QCOMPARE(copy.getReason(), QStringLiteral("r"));
    QCOMPARE(copy.getCommandUid(), 4);
    SignalResponse other;
    // Takes over reason and address but not the command uid, which stays at -1 although the source
    // holds 4. The copy constructor above does keep the 4.
    other.setContent(copy);
    QCOMPARE(other.getAddress(), QStringLiteral("a"));
    QCOMPARE(other.getCommandUid(), -1);
}

void TestSignalResponses::signalsRead_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    // The unknown note element between the signals is skipped and the order of the text is kept.
    // The last signal has no description, which leaves an empty middle part: "SIGUSR1//pass".
    QTest::newRow("three and a note")
            << "<signal shortName=\"SIGSEGV\" description=\"Segmentation fault\" defaultDisposition=\"stop\"/>"
               "<note text=\"x\"/>"
               "<signal shortName=\"SIGINT\" description=\"Interrupt\" defaultDisposition=\"stop\"/>"
               "<signal shortName=\"SIGUSR1\" defaultDisposition=\"pass\"/>"
            << QStringList{"SIGSEGV/Segmentation fault/stop", "SIGINT/Interrupt/stop", "SIGUSR1//pass"};
    // A signal is found inside an enclosing element too, and attributes it lacks come out empty,
    // giving "SIGHUP//".
    QTest::newRow("at any depth") << "<group><signal shortName=\"SIGHUP\"/></group>"
                                  << QStringList{"SIGHUP//"};
}

void TestSignalResponses::signalsRead()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    QScopedPointer<Response> holder;
    auto *s = fromFactory<SignalsResponse>(answer(QStringLiteral("signals"), body), holder);
    QVERIFY(s);
    // Holds for the empty body as well: an answer without signals is a valid empty list, not a
    // null answer.
    QVERIFY(!s->isNull());
    QStringList got;
    // Each signal is flattened to shortName/description/defaultDisposition, so that a failing
    // comparison prints readable text.
    for (const Signal &signal : s->getSignals())
        got.append(signal.shortName + '/' + signal.description + '/' + signal.defaultDisposition);
    QCOMPARE(got, expected);
}

void TestSignalResponses::signalsRoundTrip()
{
    SignalsResponse s;
    // One description needs escaping and the other is missing, so both cases pass through writing
    // and reading.
    s.setSignals({Signal(QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation <fault>"),
                         QStringLiteral("stop")),
                  Signal(QStringLiteral("SIGCHLD"), QString(), QStringLiteral("pass"))});
    s.setCommandUid(5);
    const QString text = s.toString();
    // Fixes the attribute order as well as the escaping of both angle brackets.
    QVERIFY(text.contains(QLatin1String("<signal shortName=\"SIGSEGV\" description=\"Segmentation "
                                        "&lt;fault&gt;\" defaultDisposition=\"stop\"/>")));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<SignalsResponse>(text, holder);
    QVERIFY(back);
    QCOMPARE(back->getSignals(), s.getSignals());
    QCOMPARE(back->getCommandUid(), 5);
    QCOMPARE(back->toString(), text);
}

void TestSignalResponses::signalsNeverMerge()
{
    SignalsResponse a;
    SignalsResponse b;
    QVERIFY(!a.isMergable());
    // Merging is refused by the return value too, not just by isMergable, so a caller that skips
    // that question still gets false.
    QVERIFY(!a.merge(nullptr, &b));
}

void TestSignalResponses::signalValue()
{
    // The two differ in the disposition alone, so a comparison that ignored it would take them for
    // equal.
    const Signal a(QStringLiteral("SIGSEGV"), QStringLiteral("Segv"), QStringLiteral("stop"));
    const Signal b(QStringLiteral("SIGSEGV"), QStringLiteral("Segv"), QStringLiteral("pass"));
    QVERIFY(a == a);
    QVERIFY(!(a == b));

    QByteArray bytes;
    {
        // The block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << a << b;
    }
    // Values have to be read in the order they were written. As a and b are unequal, swapped
    // values or a lost disposition would show in the comparisons below.
    QDataStream in(bytes);
    Signal x;
    Signal y;
    in >> x >> y;
    QCOMPARE(x, a);
    QCOMPARE(y, b);
}

QTEST_GUILESS_MAIN(TestSignalResponses)
#include "tst_signalresponses.moc"
