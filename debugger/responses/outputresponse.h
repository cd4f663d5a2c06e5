#pragma once

#include "common/protocol/response.h"
#include "debugger/responses/outputline.h"

#include <QByteArray>
#include <QList>

// Where the bytes of an output answer came from ("custom:" is a prefix).
inline const QString XML_RIDER_STREAM_FROM_TARGET = QStringLiteral("target");
inline const QString XML_RIDER_STREAM_FROM_DEBUGGER = QStringLiteral("debugger");
inline const QString XML_RIDER_STREAM_FROM_RIDER = QStringLiteral("rider");
inline const QString XML_RIDER_STREAM_FROM_CUSTOM = QStringLiteral("custom:");
inline const QString XML_RIDER_STREAM_FROM_TRACE = QStringLiteral("trace");
inline const QString XML_RIDER_STREAM_FROM_DEBUG = QStringLiteral("debug");
inline const QString XML_RIDER_STREAM_FROM_MPIRUN = QStringLiteral("mpirun");
inline const QString XML_RIDER_STREAM_FROM_QUEUE = QStringLiteral("queue");
inline const QString XML_RIDER_STREAM_FROM_FRONTEND = QStringLiteral("frontend");

// One chunk of output on one channel from one source: the debugged
// program, the back end, the starter, the queue or the front end. Answers
// of different ranks are never merged.
//
// <response name="output" ...envelope... source="target" channel="output">
//   <raw>Base64 of the bytes</raw>            only for bytes
//   <decoded><![CDATA[text]]></decoded>       only for decoded text
// </response>
// Decoded text that XML cannot carry is written in the encoded form of
// xmltext.h, so that it reads back unchanged.
class OutputResponse : public Response
{
public:
    static const QString Input;
    static const QString Output;
    static const QString Error;
    static const QString Unexpected;

    explicit OutputResponse(const QString &responseName);

    // The decoded text is kept without the characters XML cannot carry.
    void setContent(const QString &source, const QString &channel, const QByteArray &data,
                    const QString &decodedData);
    const QString &source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }
    const QString &channel() const { return m_channel; }
    void setChannel(const QString &channel) { m_channel = channel; }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }
    const QString &decodedData() const { return m_decodedData; }
    void setDecodedData(const QString &decodedData) { m_decodedData = decodedData; }

    QByteArray asciiData() const { return toLatin1Safe(m_data); }
    // The decoded text, else the bytes made safe, one character each.
    QString printable() const;
    // One line per line feed, with the answer's ranks less the "no rank" -6.
    QList<OutputLine> lines() const;

    // Every byte but line feed and 0x20-0x7F becomes "?".
    static QByteArray toLatin1Safe(const QByteArray &data);
    static QString sanitizeForXML(const QString &text);
    static bool isValidUnicodeCharValueForXML(uint codePoint);

    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Never fails: what was read before damaged XML stays.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

protected:
    // One child element; false only when an unknown one cannot be skipped.
    virtual bool readElement(QXmlStreamReader &reader);

private:
    QString m_source;
    QString m_channel;
    QByteArray m_data;
    QString m_decodedData;
};
