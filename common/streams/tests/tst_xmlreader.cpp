#include "common/streams/pxmlreader.h"
#include "common/streams/xmlreader.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray frame(const QByteArray &body)
{
    return "<KIV_MESSAGE>" + body + "</KIV_MESSAGE>";
}

// Everything the reader hands out, in order.
QStringList drain(XmlReader &reader)
{
    QStringList messages;
    while (reader.canReadMessage())
        messages << reader.readMessage();
    return messages;
}

// Collects the debug lines logged while it lives.
class DebugCapture
{
public:
    DebugCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&DebugCapture::handler); }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};

QStringList DebugCapture::s_lines;

} // namespace

class TestXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void splitAtEveryOffset_data();
    void splitAtEveryOffset();
    void severalFramesInOneRead();
    void heldMessagesStayIntact_data();
    void heldMessagesStayIntact();
    void bodies_data();
    void bodies();
    void initialDataBeforeSplitStartTag();
    void initialDataReportedOnce();
    void noInitialDataAfterFirstMessage();
    void initialDataIsNeverAMessage();
    void junkBetweenFrames_data();
    void junkBetweenFrames();
    void endTagBeforeStartTag();
    void truncatedFrameKeepsEarlierMessages();
    void noMessageReadsNull();
    void pushReader();
};

// A frame cut into two reads at every byte offset, the end tag included, is
// delivered exactly once and only when its last byte has come.
void TestXmlReader::splitAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << frame("<command a=\"1\"/>");
    QTest::newRow("long") << frame(QByteArray(300, 'x'));
    QTest::newRow("after initial data") << QByteArray("login: ") + frame("<x/>");
}

void TestXmlReader::splitAtEveryOffset()
{
    QFETCH(QByteArray, bytes);
    const QString body = QString::fromLatin1(bytes.mid(bytes.indexOf("<KIV_MESSAGE>") + 13).chopped(14));
    for (int cut = 1; cut < bytes.size(); ++cut) {
        XmlReader reader;
        reader.putBytes(bytes.left(cut));
        QVERIFY2(drain(reader).isEmpty(), qPrintable(QString::number(cut)));
        reader.putBytes(bytes.mid(cut));
        QCOMPARE(drain(reader), QStringList{body});
    }
    // And fed one byte at a time.
    XmlReader reader;
    int delivered = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        reader.putBytes(bytes.mid(i, 1));
        const QStringList got = drain(reader);
        delivered += got.size();
        QCOMPARE(delivered, i == bytes.size() - 1 ? 1 : 0);
    }
}

void TestXmlReader::severalFramesInOneRead()
{
    XmlReader reader;
    reader.putBytes(frame("<a/>") + frame("<b/>") + "<KIV_MESSAGE><c");
    QCOMPARE(drain(reader), (QStringList{"<a/>", "<b/>"}));
    reader.putBytes("/>");
    QCOMPARE(drain(reader), QStringList());
    reader.putBytes("</KIV_MESSAGE>");
    QCOMPARE(drain(reader), QStringList{"<c/>"});
}

// The reader writes a message over the text of the one before only once
// nobody holds that any more: messages kept by the caller, of every size and
// text, read as they were delivered.
void TestXmlReader::heldMessagesStayIntact_data()
{
    QTest::addColumn<QByteArrayList>("bodies");
    const QByteArray big(100000, 'x');
    QTest::newRow("same size") << QByteArrayList{big, QByteArray(100000, 'y'), big};
    QTest::newRow("smaller, then larger")
        << QByteArrayList{big, QByteArray(60000, 'a'), QByteArray(90000, 'b'), big + big};
    QTest::newRow("much smaller") << QByteArrayList{big, "<a/>", big};
    QTest::newRow("not ascii after ascii")
        << QByteArrayList{big, QByteArray(99998, 'z') + "\xc3\xa9", big};
    QTest::newRow("empty between") << QByteArrayList{big, QByteArray(), big};
}

void TestXmlReader::heldMessagesStayIntact()
{
    QFETCH(QByteArrayList, bodies);
    XmlReader reader;
    QStringList held;
    QStringList expected;
    for (const QByteArray &body : bodies) {
        // In pieces, as a stream delivers a large message.
        const QByteArray framed = frame(body);
        for (int at = 0; at < framed.size(); at += 4096)
            reader.putBytes(framed.mid(at, 4096));
        QVERIFY(reader.canReadMessage());
        held << reader.readMessage();
        expected << QString::fromUtf8(body);
        QCOMPARE(held, expected);
    }
    // Dropped right away: each message is still whole when it is read.
    for (const QByteArray &body : bodies) {
        reader.putBytes(frame(body));
        QCOMPARE(reader.readMessage(), QString::fromUtf8(body));
    }
    QCOMPARE(held, expected);
}

void TestXmlReader::bodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << QString("");
    QTest::newRow("utf-8") << QByteArray("<v>\xc3\xa9\xe2\x82\xac</v>") << QString::fromUtf8("<v>é€</v>");
    QTest::newRow("nul ends the text") << QByteArray("<a/>\0<b/>", 9) << QString("<a/>");
    QTest::newRow("leading nul") << QByteArray("\0x", 2) << QString("");
}

void TestXmlReader::bodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    XmlReader reader;
    reader.putBytes(frame(body));
    QVERIFY(reader.canReadMessage());
    const QString got = reader.readMessage();
    QCOMPARE(got, message);
    QVERIFY(!got.isNull());
}

// Five bytes of initial data, then a start tag that arrives split after its
// eighth byte: the five bytes are reported once, nothing else is.
void TestXmlReader::initialDataBeforeSplitStartTag()
{
    XmlReader reader;
    QSignalSpy initial(&reader, &XmlReader::initialData);
    reader.putBytes("hello<KIV_MES");
    QCOMPARE(initial.count(), 1);
    QCOMPARE(initial.at(0).at(0).toByteArray(), QByteArray("hello"));
    reader.putBytes("SAGE><m/>");
    QVERIFY(!reader.canReadMessage());
    reader.putBytes("</KIV_MESSAGE>");
    QCOMPARE(initial.count(), 1);
    QCOMPARE(drain(reader), QStringList{"<m/>"});
}

// Initial data comes out in pieces as it arrives, each byte exactly once,
// and a '<' that turns out not to start a tag is reported when that is known.
void TestXmlReader::initialDataReportedOnce()
{
    XmlReader reader;
    QSignalSpy initial(&reader, &XmlReader::initialData);
    const QList<QByteArray> pieces = {"Password: ", "ok\r\n<", "KIV", "x> more <KIV_", "MESSAGE><a/></KIV_MESSAGE>"};
    for (const QByteArray &piece : pieces)
        reader.putBytes(piece);
    QByteArray all;
    for (const QList<QVariant> &args : initial)
        all += args.at(0).toByteArray();
    QCOMPARE(all, QByteArray("Password: ok\r\n<KIVx> more "));
    QCOMPARE(initial.at(0).at(0).toByteArray(), QByteArray("Password: "));
    QCOMPARE(drain(reader), QStringList{"<a/>"});
}

// A program may print anything before it speaks frames, an end tag
// included: that is initial data, reported once, and never a message.
void TestXmlReader::initialDataIsNeverAMessage()
{
    XmlReader reader;
    QSignalSpy initial(&reader, &XmlReader::initialData);
    reader.putBytes("cat notes: </KIV_MESSAGE> done\n");
    QCOMPARE(drain(reader), QStringList());
    reader.putBytes("</KIV_MESS");
    reader.putBytes("AGE>\n" + frame("<a/>"));
    QCOMPARE(drain(reader), QStringList{"<a/>"});
    QByteArray all;
    for (const QList<QVariant> &args : initial)
        all += args.at(0).toByteArray();
    QCOMPARE(all, QByteArray("cat notes: </KIV_MESSAGE> done\n</KIV_MESSAGE>\n"));
}

void TestXmlReader::noInitialDataAfterFirstMessage()
{
    XmlReader reader;
    QSignalSpy initial(&reader, &XmlReader::initialData);
    reader.putBytes(frame("<a/>"));
    QCOMPARE(drain(reader), QStringList{"<a/>"});
    reader.putBytes("stray text without frames");
    QCOMPARE(initial.count(), 0);
}

// After the first message, junk of up to 13 bytes goes silently; longer junk
// is logged once together with the start tag that follows it.
void TestXmlReader::junkBetweenFrames_data()
{
    QTest::addColumn<QByteArray>("junk");
    QTest::addColumn<bool>("logged");
    QTest::newRow("5 bytes") << QByteArray("xxxxx") << false;
    QTest::newRow("13 bytes") << QByteArray(13, 'j') << false;
    QTest::newRow("14 bytes") << QByteArray(14, 'j') << true;
    QTest::newRow("20 bytes") << QByteArray("twenty bytes of junk") << true;
}

void TestXmlReader::junkBetweenFrames()
{
    QFETCH(QByteArray, junk);
    QFETCH(bool, logged);
    XmlReader reader;
    reader.putBytes(frame("<a/>"));
    QCOMPARE(drain(reader), QStringList{"<a/>"});
    DebugCapture capture;
    reader.putBytes(junk + frame("<b/>"));
    QCOMPARE(drain(reader), QStringList{"<b/>"});
    const QStringList expected = logged ? QStringList{"Junk in input: " + junk + "<KIV_MESSAGE>"} : QStringList();
    QCOMPARE(capture.lines(), expected);
}

// A stray end tag in front of a frame must not make the reader cut into the
// frame that follows it.
void TestXmlReader::endTagBeforeStartTag()
{
    XmlReader reader;
    reader.putBytes(frame("<a/>"));
    QCOMPARE(drain(reader), QStringList{"<a/>"});
    DebugCapture capture;
    reader.putBytes("oops</KIV_MESSAGE>" + frame("<b/>") + frame("<c/>"));
    QCOMPARE(drain(reader), (QStringList{"oops", "<b/>", "<c/>"}));
    QCOMPARE(capture.lines(), QStringList{"Junk in input: oops"});
}

void TestXmlReader::truncatedFrameKeepsEarlierMessages()
{
    XmlReader reader;
    reader.putBytes(frame("<a/>") + frame("<b/>") + "<KIV_MESSAGE><c attr=\"tru");
    QCOMPARE(drain(reader), (QStringList{"<a/>", "<b/>"}));
    QVERIFY(!reader.canReadMessage());
}

void TestXmlReader::noMessageReadsNull()
{
    XmlReader reader;
    QVERIFY(reader.readMessage().isNull());
    reader.putBytes("<KIV_MESSAGE>partial");
    QVERIFY(reader.readMessage().isNull());
}

void TestXmlReader::pushReader()
{
    PXmlReader reader;
    QSignalSpy got(&reader, &PXmlReader::getXml);
    reader.putData("<KIV_MESSAGE><a/></KIV_MES");
    QCOMPARE(got.count(), 0);
    reader.putData("SAGE>" + frame("<b/>") + "xxxxx" + frame("") + "<KIV_MESSAGE>rest");
    QCOMPARE(got.count(), 3);
    QCOMPARE(got.at(0).at(0).toString(), QString("<a/>"));
    QCOMPARE(got.at(1).at(0).toString(), QString("<b/>"));
    QCOMPARE(got.at(2).at(0).toString(), QString(""));
    // Junk of 14 bytes or more is reported even before the first message.
    PXmlReader fresh;
    DebugCapture capture;
    fresh.putData("fourteen bytes" + frame("<x/>"));
    QCOMPARE(capture.lines(), QStringList{"Junk in input: fourteen bytes<KIV_MESSAGE>"});
}

QTEST_GUILESS_MAIN(TestXmlReader)
#include "tst_xmlreader.moc"
