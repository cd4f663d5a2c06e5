#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logbookevent.h"
#include "debugger/responses/outputline.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Program output as the back end delivered it: the ranks whose output it
// is, where it came from and on which channel (as the back end named them),
// the bytes as written and the back end's decoded text (may be empty).
class LogRawOutput : public LogbookEvent
{
public:
    LogRawOutput();
    LogRawOutput(const CompactSet<int> &ranks, const QString &source, const QString &channel,
                 const QByteArray &data, const QString &decoded);

    const QString &source() const { return mSource; }
    const QString &channel() const { return mChannel; }
    const QByteArray &data() const { return mData; }
    const QString &decodedData() const { return mDecoded; }
    // The bytes made safe for Latin-1 display.
    QByteArray asciiData() const;
    // The decoded text when there is one; else the Latin-1 reading of the
    // safe bytes, up to their first zero byte.
    QString printable() const;

    //   <output-event-2 ... source=".." channel=".."><raw>Base64</raw>
    //     <decoded><![CDATA[text]]></decoded>
    // each child only when it has content.
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    void readXmlAttributes(QXmlStreamAttributes &attributes) override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogRawOutput(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    QString mSource;
    QString mChannel;
    QByteArray mData;
    QString mDecoded;
};

Q_DECLARE_METATYPE(LogRawOutput)

// One line of output with a prefix, as older logbook files hold it; nothing
// makes it now, but every consumer shows it.
class LogOutput : public LogbookEvent
{
public:
    LogOutput();
    // The event's ranks are the line's.
    LogOutput(const QString &prefix, const OutputLine &line);

    const QString &prefix() const { return mPrefix; }
    const OutputLine &line() const { return mLine; }

    //   <output-event ... prefix=".."><block channel=".." ranks="..">text</block>
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    void readXmlAttributes(QXmlStreamAttributes &attributes) override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogOutput(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    QString mPrefix;
    OutputLine mLine;
};

Q_DECLARE_METATYPE(LogOutput)
