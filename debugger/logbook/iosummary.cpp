/*
 * Keeps the head and the tail of a program's output and stores them as XML. append() splits text
 * into lines, clips them and hands them to storeLine(), which fills the prologue first and then
 * lets the epilogue roll. m_openLines remembers, per channel, the stored line that ended without a
 * line break, so that output arriving in pieces is joined even when channels interleave. Those
 * pointers reach into the two containers, so code that drops or replaces stored lines has to reset
 * them as well. writeXml() puts the limits ahead of the lines because readXml() needs them to
 * divide the lines again.
 */
#include "debugger/logbook/iosummary.h"

#include "common/utils/suiteenv.h"
#include "debugger/responses/outputline.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

const QString IOChannel::stdinTag = QStringLiteral("stdin");
const QString IOChannel::stdoutTag = QStringLiteral("stdout");
const QString IOChannel::stderrTag = QStringLiteral("stderr");
const QString IOChannel::zorvaneTag = QStringLiteral("zorvane");

const QString IOSummary::IOLine::textTag = QStringLiteral("text");
const QString IOSummary::IOLine::channelTag = QStringLiteral("channel");
const QString IOSummary::IOLine::lineTag = QStringLiteral("line");
const QString IOSummary::linesDiscardedTag = QStringLiteral("linesDiscarded");
const QString IOSummary::prologueMaxLinesTag = QStringLiteral("prologueMaxLines");
const QString IOSummary::epilogueMaxLinesTag = QStringLiteral("epilogueMaxLines");
const QString IOSummary::summaryTag = QStringLiteral("io_summary");

namespace {

// The first error wins.
bool fail(QString *error, const QString &text)
{
    // A null error drops the text; the false returned lets a caller report and leave in one
    // statement.
    if (error && error->isEmpty())
        *error = text;
    return false;
}

QString unexpectedStart(const QString &found, const QString &expected)
{
    return QStringLiteral("unexpected %1 start element, expected %2 start element")
        .arg(found, expected);
}

} // namespace

QString IOChannel::channelToString(Enum channel)
{
    switch (channel) {
    case Stdin:
        return stdinTag;
    case Stdout:
        return stdoutTag;
    case Stderr:
        return stderrTag;
    case Zorvane:
        return zorvaneTag;
    }
    return QString();
}

IOChannel::Enum IOChannel::stringToChannel(const QString &text)
{
    if (text == stdinTag)
        return Stdin;
    if (text == stderrTag)
        return Stderr;
    if (text == zorvaneTag)
        return Zorvane;
    return Stdout;
}

IOSummary::IOLine *IOSummary::Epilogue::appendLine(IOChannel::Enum channel, const QString &text)
{
    // With maxLines 2 and "a", "b" held, a new "c" drops "a" and leaves "b", "c". The flag then
    // stays set until clear(), however few lines follow.
    if (maxLines != 0 && count >= maxLines) {
        lines.pop_front();
        --count;
        linesDiscarded = true;
    }
    lines.push_back(IOLine {channel, text});
    ++count;
    // List nodes do not move, so the pointer holds until this very line is dropped.
    return &lines.back();
}

void IOSummary::Epilogue::clear()
{
    lines.clear();
    count = 0;
    linesDiscarded = false;
}

IOSummary::IOSummary()
{
    const long lineCount = suiteEnvInt("KEEP_OUTPUT_LINES", 1000L);
    const long lineLength = suiteEnvInt("KEEP_OUTPUT_LINE_LENGTH", 2048L);
    const long half = lineCount / 2;
    // The default of 1000 gives 500 first and 500 last lines. A count of 1 or less has no usable
    // half, so the prologue falls back to 24 lines.
    m_prologue.maxLines = lineCount > 1 ? int(std::min<long>(half, std::numeric_limits<int>::max()))
                                        : 24;
    // The epilogue gets the odd line: 1001 splits into 500 and 501. A count of 0 leaves 0 here,
    // which the epilogue takes as no limit, so nothing is dropped.
    const long rest = lineCount - half;
    m_epilogue.maxLines = rest < 0 ? 0 : quint64(rest);
    // 0 or a negative setting turns clipping off.
    m_maxLineLength = lineLength < 0 ? 0 : int(std::min<long>(lineLength, std::numeric_limits<int>::max()));
}

// Open lines point into the source's storage: a copy starts with none, so
// its next text starts new lines.
IOSummary::IOSummary(const IOSummary &other)
    : m_prologue(other.m_prologue), m_epilogue(other.m_epilogue), m_maxLineLength(other.m_maxLineLength)
{
}

IOSummary &IOSummary::operator=(const IOSummary &other)
{
    if (this != &other) {
        // The old pointers would dangle once the containers below are replaced, and the source's
        // pointers must not be taken over.
        m_openLines = {};
        m_prologue = other.m_prologue;
        m_epilogue = other.m_epilogue;
        m_maxLineLength = other.m_maxLineLength;
    }
    return *this;
}

void IOSummary::clipStringToMaxLineLength(QString &text) const
{
    if (m_maxLineLength <= 0 || text.size() <= m_maxLineLength)
        return;
    const QString tail = QStringLiteral(" ...");
    // The mark counts towards the limit: at 2048, a longer line keeps 2044 characters and the four
    // of the tail. Limits below 4 still leave the whole tail.
    text = text.left(std::max(0, m_maxLineLength - 4)) + tail;
}

QStringList IOSummary::formatText(const QString &text) const
{
    // Text ending in a line break yields an empty last part: "a\nb\n" gives "a", "b" and "".
    // append() relies on this to tell finished lines from an open one.
    QStringList parts = text.split(QLatin1Char('\n'));
    for (QString &part : parts)
        clipStringToMaxLineLength(part);
    return parts;
}

IOSummary::IOLine *IOSummary::storeLine(IOChannel::Enum channel, const QString &text)
{
    if (!m_prologue.isFull()) {
        m_prologue.lines.push_back(IOLine {channel, text});
        return &m_prologue.lines.back();
    }
    // The oldest epilogue line is about to go: no channel may continue it.
    if (m_epilogue.maxLines != 0 && m_epilogue.count >= m_epilogue.maxLines) {
        // Has to run before appendLine(), which frees that line; a pointer left behind would be
        // written through by the channel's next text. The channel then starts a new line instead.
        const IOLine *oldest = &m_epilogue.lines.front();
        for (IOLine *&open : m_openLines) {
            if (open == oldest)
                open = nullptr;
        }
    }
    return m_epilogue.appendLine(channel, text);
}

void IOSummary::append(const QString &text, IOChannel::Enum channel)
{
    if (text.isEmpty())
        return;
    // A channel value outside the four shares the last slot, which keeps the index within the
    // array.
    const int slot = int(channel) >= 0 && int(channel) < 4 ? int(channel) : int(IOChannel::Zorvane);
    const QStringList parts = formatText(text);
    const bool complete = text.endsWith(QLatin1Char('\n'));
    // Leaves out the empty part after a final line break, which is not a line of its own.
    const int count = complete ? parts.size() - 1 : parts.size();
    IOLine *last = nullptr;
    int first = 0;
    // Example: "ab" and then "c\nd" on one channel. The first call stores "ab" and leaves it open;
    // the second makes it "abc", stores "d" and leaves "d" open. A lone "\n" only closes the open
    // line, without storing an empty one.
    if (IOLine *open = m_openLines[size_t(slot)]) {
        // The continued line is held to the same length as any other, so
        // that a program writing without line breaks cannot grow it.
        open->text += parts.first();
        // A line already clipped comes out the same: the added text lies past the cut, and the old
        // tail is cut off and put back.
        clipStringToMaxLineLength(open->text);
        m_openLines[size_t(slot)] = nullptr;
        last = open;
        first = 1;
    }
    for (int i = first; i < count; ++i)
        last = storeLine(channel, parts.at(i));
    // last is either the newest stored line or the continued one, so it is still held and can take
    // the next text. After a final line break the slot stays null.
    if (!complete)
        m_openLines[size_t(slot)] = last;
}

void IOSummary::append(const QList<OutputLine> &lines)
{
    for (const OutputLine &line : lines) {
        // Names not matched below stay on this channel; "unexpected" is counted as standard
        // output.
        IOChannel::Enum channel = IOChannel::Zorvane;
        if (line.channel == QLatin1String("input"))
            channel = IOChannel::Stdin;
        else if (line.channel == QLatin1String("output") || line.channel == QLatin1String("unexpected"))
            channel = IOChannel::Stdout;
        else if (line.channel == QLatin1String("error"))
            channel = IOChannel::Stderr;
        append(line.text, channel);
    }
}

void IOSummary::clear()
{
    // Dropped together with the lines they point to; the limits stay as they are.
    m_openLines = {};
    m_prologue.lines.clear();
    m_epilogue.clear();
}

IOSummary::IOLine IOSummary::discardedLinesMessage() const
{
    IOLine line;
    line.channel = IOChannel::Zorvane;
    if (!m_epilogue.linesDiscarded)
        return line;
    // Translated once, at the first notice needed; the numbers are filled in at each call, since
    // readXml() can change the limits.
    static const QString text = tr(
        "----------------------------------------------------------------------------\n"
        "Program output has been limited to the first %1 and last %2 lines.\n"
        "To record a different number of lines set the environment variable\n"
        "STRIX_KEEP_OUTPUT_LINES. Setting this to %3 will disable limiting.\n"
        "----------------------------------------------------------------------------");
    line.text = text.arg(m_prologue.maxLines).arg(m_epilogue.maxLines).arg(0);
    return line;
}

void IOSummary::IOLine::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(lineTag);
    writer.writeStartElement(textTag);
    writer.writeAttribute(channelTag, IOChannel::channelToString(channel));
    writer.writeCharacters(text);
    writer.writeEndElement();
    writer.writeEndElement();
}

bool IOSummary::IOLine::readChannel(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(channelTag))
        return fail(error, QStringLiteral("failed to read IO text channel attribute"));
    channel = IOChannel::stringToChannel(attributes.value(channelTag).toString());
    return true;
}

bool IOSummary::IOLine::readXml(QXmlStreamReader &reader, QString *error)
{
    if (!reader.readNextStartElement() || reader.name() != textTag)
        return fail(error, unexpectedStart(reader.name().toString(), textTag));
    // Before the text is read: the attributes belong to the start element, and readElementText
    // moves past it.
    if (!readChannel(reader, error))
        return false;
    text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError())
        return fail(error, QStringLiteral("failed to read IO text"));
    // readElementText ends on the end of "text"; the next end must close
    // "line".
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (!reader.isEndElement())
            continue;
        if (reader.name() == lineTag)
            return true;
        break;
    }
    return fail(error, QStringLiteral("missing expected %1 end element").arg(lineTag));
}

bool IOSummary::Prologue::readXml(QXmlStreamReader &reader, QString *error)
{
    // Stops right after the line that fills it, leaving the reader inside the summary for the
    // epilogue to go on from. With a limit of 0 it reads nothing, and every line goes to the
    // epilogue.
    while (!isFull()) {
        if (!reader.readNextStartElement())
            return true;
        if (reader.name() != IOLine::lineTag)
            return fail(error, unexpectedStart(reader.name().toString(), IOLine::lineTag));
        IOLine line;
        if (!line.readXml(reader, error))
            return false;
        lines.push_back(line);
    }
    return true;
}

bool IOSummary::Epilogue::readXml(QXmlStreamReader &reader, QString *error)
{
    // Ends at the summary's end element or at a reader error; readXml() tells the two apart
    // afterwards.
    while (reader.readNextStartElement()) {
        if (reader.name() != IOLine::lineTag)
            return fail(error, unexpectedStart(reader.name().toString(), IOLine::lineTag));
        IOLine line;
        if (!line.readXml(reader, error))
            return false;
        lines.push_back(line);
        // Kept equal to the number of lines, as appendLine() decides by count when to drop the
        // oldest.
        ++count;
    }
    return true;
}

void IOSummary::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(linesDiscardedTag,
                          m_epilogue.linesDiscarded ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeAttribute(prologueMaxLinesTag, QString::number(m_prologue.maxLines));
    writer.writeAttribute(epilogueMaxLinesTag, QString::number(m_epilogue.maxLines));
    m_prologue.writeXml(writer);
    m_epilogue.writeXml(writer);
}

bool IOSummary::readLinesDiscarded(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing attribute is no error here or in the two readers below: the value already held
    // stays.
    if (!attributes.hasAttribute(linesDiscardedTag))
        return true;
    const QString value = attributes.value(linesDiscardedTag).toString();
    // "false" changes nothing, so a summary that had already dropped lines keeps saying so after
    // more are read into it.
    if (value == QLatin1String("true"))
        m_epilogue.linesDiscarded = true;
    else if (value != QLatin1String("false"))
        return fail(error, QStringLiteral("unexpected value '%1' for attribute '%2'. Expected "
                                          "'true' or 'false'")
                               .arg(value, linesDiscardedTag));
    return true;
}

bool IOSummary::readPrologueMaxLines(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(prologueMaxLinesTag))
        return true;
    bool ok = false;
    const uint value = attributes.value(prologueMaxLinesTag).toUInt(&ok, 10);
    // The prologue's limit is a signed int: a larger count is no limit of it.
    if (!ok || value > uint(std::numeric_limits<int>::max()))
        return fail(error, QStringLiteral("unable to read attribute '%2'. Expected unsigned integer")
                               .arg(prologueMaxLinesTag));
    m_prologue.maxLines = int(value);
    return true;
}

bool IOSummary::readEpilogueMaxLines(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(epilogueMaxLinesTag))
        return true;
    bool ok = false;
    const quint64 value = attributes.value(epilogueMaxLinesTag).toULongLong(&ok, 10);
    if (!ok)
        return fail(error, QStringLiteral("unable to read attribute '%2'. Expected unsigned integer")
                               .arg(epilogueMaxLinesTag));
    m_epilogue.maxLines = value;
    return true;
}

bool IOSummary::readXml(QXmlStreamReader &reader, QString *error)
{
    if (!reader.isStartElement())
        return fail(error, QStringLiteral("failed to read IO summary start element"));
    if (reader.name() != summaryTag)
        return fail(error, unexpectedStart(reader.name().toString(), summaryTag));
    // The attributes have to be read first, while the reader is still on the start element, and
    // the prologue's limit decides where the lines are divided: with 500, the first 500 of 700
    // lines go to an empty prologue and 200 to the epilogue.
    if (!readLinesDiscarded(reader, error) || !readPrologueMaxLines(reader, error)
        || !readEpilogueMaxLines(reader, error))
        return false;
    // Lines read are appended: nothing already held may be continued by them.
    m_openLines = {};
    if (!m_prologue.readXml(reader, error))
        return false;
    // A prologue that is not full has already read up to the end element; another read would run
    // past it.
    if (m_prologue.isFull() && !m_epilogue.readXml(reader, error))
        return false;
    // Also catches truncated or malformed input, where the loops above stop without an error of
    // their own.
    if (!reader.isEndElement() || reader.name() != summaryTag)
        return fail(error, QStringLiteral("missing expected %1 end element (type = %2, name = %3)")
                               .arg(summaryTag, reader.tokenString(), reader.name().toString()));
    return true;
}
