#include "common/streams/pxmlreader.h"
#include "common/streams/xmlframe.h"
#include "common/streams/xmlreader.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

QByteArray frame(const QByteArray &body)
{
    return "<KIV_MESSAGE>" + body + "</KIV_MESSAGE>";
}

// A stream with what makes splitting hard: initial data holding tag
// fragments, end-tag look-alikes inside bodies, "<" runs right before an end
// tag, multi-byte UTF-8 characters, a NUL, junk between frames, an empty
// frame, a large body and an unfinished frame at the end.
QByteArray hardStream()
{
    QByteArray large;
    const QByteArray element = "<v i=\"123\" t=\"int\">42</v>\n</KIV_MESSAG<</KIV_MESSAGE\n";
    while (large.size() < 150 * 1024)
        large += element;
    return "login: <KIV_MESS ok </KIV_MESSAGE> <KIV\n"
        + frame("<a/>")
        + frame("<b x=\"</KIV\">\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</b><<<<")
        + frame("")
        + frame(QByteArray("<c/>\0ignored", 12))
        + "junk of more than fourteen bytes"
        + frame("<</KIV_MESSAGE</KIV_MESSAGE")
        + frame(large)
        + frame("</</</KIV_MESSAGE")
        + "<KIV_MESSAGE><unfinished/></KIV_MESSA";
}

// What a reader hands out for a stream cut into reads of the given sizes
// (cycled through): the initial data, then each message.
struct Split
{
    QByteArray initial;
    QStringList messages;
};

using Cutter = std::function<int(int offset)>;

Split splitWithReader(const QByteArray &stream, const Cutter &cut)
{
    Split result;
    XmlReader reader;
    QObject::connect(&reader, &XmlReader::initialData,
                     [&result](const QByteArray &data) { result.initial += data; });
    for (int offset = 0; offset < stream.size();) {
        const int n = qMin(cut(offset), stream.size() - offset);
        reader.putBytes(stream.mid(offset, n));
        offset += n;
        while (reader.canReadMessage())
            result.messages << reader.readMessage();
    }
    return result;
}

QStringList splitWithPushReader(const QByteArray &stream, const Cutter &cut)
{
    QStringList messages;
    PXmlReader reader;
    QObject::connect(&reader, &PXmlReader::getXml,
                     [&messages](const QString &message) { messages << message; });
    for (int offset = 0; offset < stream.size();) {
        const int n = qMin(cut(offset), stream.size() - offset);
        reader.putData(stream.mid(offset, n));
        offset += n;
    }
    return messages;
}

} // namespace

class TestFrameSplit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anyCutGivesTheSameFrames_data();
    void anyCutGivesTheSameFrames();
    void endTagSearch_data();
    void endTagSearch();
    void endTagSearchNeverLooksBack();

private:
    QByteArray m_stream;
    Split m_whole;
    QStringList m_pushedWhole;
};

void TestFrameSplit::initTestCase()
{
    // Junk is logged; the lines are not what is tested here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    m_stream = hardStream();
    const Cutter whole = [this](int) { return m_stream.size(); };
    m_whole = splitWithReader(m_stream, whole);
    m_pushedWhole = splitWithPushReader(m_stream, whole);

    // The stream read in one piece gives what the frames hold.
    QCOMPARE(m_whole.initial, QByteArray("login: <KIV_MESS ok </KIV_MESSAGE> <KIV\n"));
    QCOMPARE(m_whole.messages.size(), 7);
    QCOMPARE(m_whole.messages.at(0), QString("<a/>"));
    QCOMPARE(m_whole.messages.at(1),
             QString::fromUtf8("<b x=\"</KIV\">\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</b><<<<"));
    QCOMPARE(m_whole.messages.at(2), QString(""));
    QCOMPARE(m_whole.messages.at(3), QString("<c/>"));
    QCOMPARE(m_whole.messages.at(4), QString("<</KIV_MESSAGE</KIV_MESSAGE"));
    QVERIFY(m_whole.messages.at(5).size() >= 150 * 1024);
    QVERIFY(m_whole.messages.at(5).endsWith("</KIV_MESSAG<</KIV_MESSAGE\n"));
    QCOMPARE(m_whole.messages.at(6), QString("</</</KIV_MESSAGE"));
    // The push reader knows no initial data: the end tag in it closes a
    // first message without a start tag.
    QCOMPARE(m_pushedWhole.size(), 8);
    QCOMPARE(m_pushedWhole.first(), QString("login: <KIV_MESS ok "));
    QCOMPARE(m_pushedWhole.mid(1), m_whole.messages);
}

void TestFrameSplit::anyCutGivesTheSameFrames_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("1 byte") << QList<int> {1};
    QTest::newRow("2 bytes") << QList<int> {2};
    QTest::newRow("3 bytes") << QList<int> {3};
    QTest::newRow("7 bytes") << QList<int> {7};
    QTest::newRow("13 bytes, one short of a tag") << QList<int> {13};
    QTest::newRow("14 bytes, an end tag") << QList<int> {14};
    QTest::newRow("15 bytes") << QList<int> {15};
    QTest::newRow("31 bytes") << QList<int> {31};
    QTest::newRow("1000 bytes") << QList<int> {1000};
    QTest::newRow("4093 bytes") << QList<int> {4093};
    QTest::newRow("65537 bytes") << QList<int> {65537};
    QTest::newRow("1, 13, 2, 14, 999 in turn") << QList<int> {1, 13, 2, 14, 999};
    QList<int> random;
    QRandomGenerator generator(14);
    for (int i = 0; i < 500; ++i)
        random << generator.bounded(1, 300);
    QTest::newRow("random sizes of up to 300 bytes") << random;
}

void TestFrameSplit::anyCutGivesTheSameFrames()
{
    QFETCH(QList<int>, sizes);
    int turn = 0;
    const Cutter cycle = [&sizes, &turn](int) { return sizes.at(turn++ % sizes.size()); };
    const Split split = splitWithReader(m_stream, cycle);
    QCOMPARE(split.initial, m_whole.initial);
    QCOMPARE(split.messages, m_whole.messages);
    turn = 0;
    QCOMPARE(splitWithPushReader(m_stream, cycle), m_pushedWhole);
}

// The buffer grows by the pieces; after each one the search answers the
// offset of the first end tag, or -1.
void TestFrameSplit::endTagSearch_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("whole tag") << QList<QByteArray> {"ab</KIV_MESSAGE>"} << QList<int> {2};
    QTest::newRow("tag in two") << QList<QByteArray> {"ab</KIV_", "MESSAGE>"} << QList<int> {-1, 2};
    QTest::newRow("tag byte by byte")
        << QList<QByteArray> {"<", "/", "K", "I", "V", "_", "M", "E", "S", "S", "A", "G", "E", ">"}
        << QList<int> {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
    QTest::newRow("begun tag broken off, then a whole one")
        << QList<QByteArray> {"x</KIV_MES", "SXGE></KIV_MESSAGE>"} << QList<int> {-1, 15};
    QTest::newRow("begun tag broken off by a new one")
        << QList<QByteArray> {"</KIV", "</KIV_MESSAGE>"} << QList<int> {-1, 5};
    QTest::newRow("'<' runs") << QList<QByteArray> {"<<<<", "<</", "KIV_MESSAGE>"}
                              << QList<int> {-1, -1, 5};
    QTest::newRow("tag begun twice at the end")
        << QList<QByteArray> {"</KIV_MESSAGE</KIV_M", "ESSAGE>"} << QList<int> {-1, 13};
    QTest::newRow("nothing new") << QList<QByteArray> {"</KIV_MESSA", "", "", "GE>"}
                                 << QList<int> {-1, -1, -1, 0};
    QTest::newRow("found again until reset")
        << QList<QByteArray> {"a</KIV_MESSAGE>", "</KIV_MESSAGE>"} << QList<int> {1, 1};
}

void TestFrameSplit::endTagSearch()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<int>, found);
    XmlFrame::EndTagSearch search;
    QByteArray buffer;
    QList<int> answers;
    for (const QByteArray &piece : pieces) {
        buffer += piece;
        answers << search.find(buffer.constData(), buffer.size());
    }
    QCOMPARE(answers, found);
}

// Bytes looked at once are not looked at again: a tag written over them
// afterwards (which a real buffer never does) stays unseen, while one that
// begins in the bytes seen is completed from the bytes that follow.
void TestFrameSplit::endTagSearchNeverLooksBack()
{
    XmlFrame::EndTagSearch search;
    QByteArray buffer(20, 'x');
    QCOMPARE(search.find(buffer.constData(), buffer.size()), -1);
    buffer.replace(6, XmlFrame::EndTagSize, XmlFrame::EndTag);
    buffer += "yyyy";
    QCOMPARE(search.find(buffer.constData(), buffer.size()), -1);
    buffer += "</KIV_MESS";
    QCOMPARE(search.find(buffer.constData(), buffer.size()), -1);
    buffer += "AGE>";
    QCOMPARE(search.find(buffer.constData(), buffer.size()), 24);

    search.reset();
    QCOMPARE(search.find(buffer.constData(), buffer.size()), 6);
}

QTEST_GUILESS_MAIN(TestFrameSplit)
#include "tst_framesplit.moc"
