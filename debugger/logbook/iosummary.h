#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <list>

struct OutputLine;
class QXmlStreamReader;
class QXmlStreamWriter;

// The channels of a program's input and output. Stored in profiles by name:
// only grows at the end.
class IOChannel
{
public:
    enum Enum { Stdin = 0, Stdout = 1, Stderr = 2, Zorvane = 3 };

    static const QString stdinTag;
    static const QString stdoutTag;
    static const QString stderrTag;
    static const QString zorvaneTag;

    // Empty for a value outside the table.
    static QString channelToString(Enum channel);
    // Anything unknown, "stdout" included, is standard output.
    static Enum stringToChannel(const QString &text);
};

// A bounded record of what a program read and wrote: the first lines and the
// last lines, each with its channel, over-long lines clipped, and whether
// lines between them were dropped.
class IOSummary
{
    Q_DECLARE_TR_FUNCTIONS(IOSummary)

public:
    //   <line><text channel="stdout">text</text></line>
    struct IOLine
    {
        static const QString textTag;
        static const QString channelTag;
        static const QString lineTag;

        IOChannel::Enum channel = IOChannel::Stdout;
        QString text;

        void writeXml(QXmlStreamWriter &writer) const;
        // The reader stands on a "line" start element and ends on its end.
        bool readXml(QXmlStreamReader &reader, QString *error);
        bool readChannel(QXmlStreamReader &reader, QString *error);
    };

    // The lines of a storage in order of arrival, written one "line"
    // element each.
    template<typename C>
    struct BaseStorage
    {
        C lines;
        void writeXml(QXmlStreamWriter &writer) const
        {
            for (const IOLine &line : lines)
                line.writeXml(writer);
        }
    };

    // The first lines: never shortened once stored. A deque, so that a
    // stored line stays where it is while more arrive.
    struct Prologue : BaseStorage<std::deque<IOLine>>
    {
        int maxLines = 0;
        bool isFull() const { return qint64(lines.size()) >= maxLines; }
        // Lines until full or no line element is left.
        bool readXml(QXmlStreamReader &reader, QString *error);
    };

    // The last lines: the oldest goes when it is full (0 is no limit).
    struct Epilogue : BaseStorage<std::list<IOLine>>
    {
        quint64 maxLines = 0;
        quint64 count = 0;
        bool linesDiscarded = false;
        IOLine *appendLine(IOChannel::Enum channel, const QString &text);
        void clear();
        // Every line element left, none dropped whatever the limit.
        bool readXml(QXmlStreamReader &reader, QString *error);
    };

    static const QString linesDiscardedTag;
    static const QString prologueMaxLinesTag;
    static const QString epilogueMaxLinesTag;
    static const QString summaryTag;

    // Limits from KEEP_OUTPUT_LINES (1000) and KEEP_OUTPUT_LINE_LENGTH (2048).
    IOSummary();
    IOSummary(const IOSummary &other);
    IOSummary &operator=(const IOSummary &other);

    void append(const QString &text, IOChannel::Enum channel);
    void append(const QList<OutputLine> &lines);
    void clear();

    QStringList formatText(const QString &text) const;
    void clipStringToMaxLineLength(QString &text) const;
    // A channel-3 line with the notice on dropped lines; empty text when none
    // was dropped.
    IOLine discardedLinesMessage() const;

    // The content of an "io_summary" element that the caller opens and
    // closes:
    //   <io_summary linesDiscarded="false" prologueMaxLines="500"
    //               epilogueMaxLines="500"> <line>..</line>* </io_summary>
    // the prologue's lines, then the epilogue's; the reader splits them by
    // the limits written, which replace the settings' limits.
    void writeXml(QXmlStreamWriter &writer) const;
    // With the reader on the "io_summary" start element; ends on its end
    // element. Appends to what is held; on failure keeps what was read and
    // sets the error (the first one) when it is given and empty.
    bool readXml(QXmlStreamReader &reader, QString *error);
    bool readLinesDiscarded(QXmlStreamReader &reader, QString *error);
    bool readPrologueMaxLines(QXmlStreamReader &reader, QString *error);
    bool readEpilogueMaxLines(QXmlStreamReader &reader, QString *error);

    const Prologue &prologue() const { return m_prologue; }
    const Epilogue &epilogue() const { return m_epilogue; }
    int maxLineLength() const { return m_maxLineLength; }

private:
    IOLine *storeLine(IOChannel::Enum channel, const QString &text);

    // Per channel, the stored line that the next text continues.
    std::array<IOLine *, 4> m_openLines {};
    Prologue m_prologue;
    Epilogue m_epilogue;
    int m_maxLineLength = 0;
};
