#include "debugger/logbook/logbookmodel.h"

#include "common/utils/threadhandoff.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/tracepointtext.h"

#include <QFuture>
#include <QIODevice>
#include <QThread>
#include <QVector>
#include <QtConcurrent>
#include <QRegularExpression>
#include <QStringView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <memory>
#include <vector>

const QString LogbookModel::kTracepointNamesTag = QStringLiteral("tracepoint-names");
const QString LogbookModel::kTracepointTag = QStringLiteral("tracepoint");

namespace {

const QString logbookTag = QStringLiteral("logbook");

// A text handed to the XML reader as UTF-8, a piece at a time: given the
// whole text at once, the reader keeps an encoded and a decoded copy of all
// of it, three times the text's size beside the events read from it.
class Utf8Pieces : public QIODevice
{
public:
    explicit Utf8Pieces(const QString &text)
        : mText(text)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override
    {
        return mPosition >= mText.size() && mPendingRead >= mPending.size()
                && QIODevice::atEnd();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            if (mPendingRead >= mPending.size()) {
                const int left = mText.size() - mPosition;
                if (left <= 0)
                    break;
                int count = qMin(left, pieceLength);
                // A surrogate pair stays in one piece.
                if (count < left && QChar::isHighSurrogate(mText.at(mPosition + count - 1).unicode()))
                    --count;
                mPending = QStringView(mText).mid(mPosition, count).toUtf8();
                mPosition += count;
                mPendingRead = 0;
            }
            const qint64 take = qMin<qint64>(maxSize - done, mPending.size() - mPendingRead);
            std::memcpy(data + done, mPending.constData() + mPendingRead, size_t(take));
            done += take;
            mPendingRead += int(take);
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr int pieceLength = 1 << 16;
    const QString &mText;
    int mPosition = 0;
    QByteArray mPending;
    int mPendingRead = 0;
};

// Whether the text's XML declaration names an encoding other than UTF-8.
// The text is already decoded: such a declaration is ignored, as the reader
// ignores it for a text given whole, which the pieces cannot ask of it.
bool declaresOtherEncoding(const QString &xml)
{
    if (!xml.startsWith(QLatin1String("<?xml")))
        return false;
    const int end = xml.indexOf(QLatin1String("?>"));
    if (end < 0)
        return false;
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(xml.left(end));
    return match.hasMatch()
            && match.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0;
}

// The empty event that an element of that name reads itself into; null for
// a name of no event.
LogbookEvent *emptyEvent(const QStringRef &name)
{
    if (name == QLatin1String("message-event"))
        return LogMessage::empty();
    if (name == QLatin1String("output-event"))
        return new LogOutput;
    if (name == QLatin1String("stop-event"))
        return new LogStop(QString(), CompactSet<int>());
    if (name == QLatin1String("tracepoints-event"))
        return new LogTracepoints;
    if (name == QLatin1String("data-event"))
        return LogData::empty();
    if (name == QLatin1String("add-tracepoint-event"))
        return new LogAddTracepoint(QString(), QString(), 0, -1, QString(), CompactSet<int>());
    if (name == LogEditTracepoint::kTagName)
        return new LogEditTracepoint(QString(), QString(), 0, -1, QString(), CompactSet<int>());
    if (name == QLatin1String("leaks-event"))
        return new LogLeaks;
    if (name == QLatin1String("output-event-2"))
        return new LogRawOutput;
    return nullptr;
}

} // namespace

LogbookModel::LogbookModel() = default;

LogbookModel::~LogbookModel()
{
    clearEvents();
}

void LogbookModel::clearEvents()
{
    qDeleteAll(mEvents);
    mEvents.clear();
    qDeleteAll(mSnapshotEvents);
    mSnapshotEvents.clear();
}

void LogbookModel::addEvent(LogbookEvent *event)
{
    if (!event)
        return;
    bool toSnapshot = false;
    if (const auto *message = dynamic_cast<const LogMessage *>(event)) {
        const auto *stop = dynamic_cast<const LogStop *>(event);
        if (message->type() == LogMessage::ProgressPlay) {
            toSnapshot = mSnapshotInProgress;
            mSnapshotInProgress = false;
        } else if (stop && message->type() == LogMessage::Stop) {
            // A plain message of type "stop" from a file has no reason: it
            // neither belongs to a snapshot nor ends one.
            if (mSnapshotInProgress) {
                if (stop->stopReason() == LogStop::Snapshot)
                    toSnapshot = true;
                else
                    mSnapshotInProgress = false;
            }
        } else if (message->type() == LogMessage::Snapshot) {
            mSnapshotInProgress = true;
        }
    }
    if (mSnapshotInProgress) {
        if (const auto *data = dynamic_cast<const LogData *>(event)) {
            if (data->type() == LogData::CurrentStack)
                toSnapshot = true;
        }
    }
    (toSnapshot ? mSnapshotEvents : mEvents).append(event);
}

void LogbookModel::copyDataFromModel(const LogbookModel *other)
{
    if (other == this)
        return;
    clearEvents();
    if (!other)
        return;
    mEvents.reserve(other->mEvents.size());
    for (const LogbookEvent *event : other->mEvents)
        mEvents.append(event->clone());
}

bool LogbookModel::removeEvent(const QString &elementName)
{
    bool removed = false;
    for (int i = 0; i < mEvents.size();) {
        if (mEvents.at(i)->elementName() == elementName) {
            delete mEvents.takeAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

void LogbookModel::addTracepointId(int id)
{
    if (!mTracepointNames.contains(id))
        mTracepointNames.insert(id, TracepointText::displayText(id));
}

QString LogbookModel::getTracepointName(int id) const
{
    return mTracepointNames.value(id);
}

QString LogbookModel::generateXML() const
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(logbookTag);
    writer.writeStartElement(kTracepointNamesTag);
    for (auto it = mTracepointNames.cbegin(); it != mTracepointNames.cend(); ++it) {
        writer.writeEmptyElement(kTracepointTag);
        writer.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
        writer.writeAttribute(QStringLiteral("name"), it.value());
    }
    writer.writeEndElement();
    for (const LogbookEvent *event : mEvents)
        event->generateXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// One event read from where the reader stands on its start element, or
// the tracepoint names; false for an element that is neither.
bool LogbookModel::readElement(QXmlStreamReader &reader, std::vector<LogbookEvent *> *events)
{
    const QStringRef name = reader.name();
    if (name == kTracepointNamesTag) {
        readTracepointsMap(reader);
        return true;
    }
    // Unknown elements are passed over token by token, so events nested
    // in them are still read.
    std::unique_ptr<LogbookEvent> event(emptyEvent(name));
    if (!event)
        return false;
    event->readXml(reader);
    // What was read before an error stays.
    if (events)
        events->push_back(event.release());
    else
        addEvent(event.release());
    return true;
}

bool LogbookModel::readXML(const QString &xml)
{
    clearEvents();
    if (readXmlInPieces(xml))
        return true;
    Utf8Pieces pieces(xml);
    QXmlStreamReader reader;
    if (declaresOtherEncoding(xml))
        reader.addData(xml);
    else
        reader.setDevice(&pieces);
    bool started = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument) {
            started = true;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == logbookTag)
            continue;
        readElement(reader, nullptr);
    }
    return started && !reader.hasError();
}

namespace {

// Where a large logbook splits for reading on several threads: after the
// root's start tag, before a child of the root, before the root's end tag.
// Found by a plain scan of the markup; anything it does not know (a
// document type, an empty root, a root not named "logbook") gives none.
// A wrong split cannot pass unseen: each piece is read as a document of
// its own, which then is not well-formed.
struct Split
{
    int contentStart = -1;
    int contentEnd = -1;
    QVector<int> childStarts;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':') || c.unicode() > 0x7f;
}

// The position after the tag that begins at from (its '>'), quotes kept
// whole; -1 when it does not end.
int tagEnd(const QString &xml, int from)
{
    const QChar *text = xml.constData();
    const int size = xml.size();
    QChar quote;
    for (int i = from + 1; i < size; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        } else if (c == QLatin1Char('<')) {
            return -1;
        }
    }
    return -1;
}

// The position after the closing text that follows from; -1 when none.
int skipPast(const QString &xml, int from, QLatin1String closing)
{
    const int at = xml.indexOf(closing, from);
    return at < 0 ? -1 : at + closing.size();
}

Split splitAtChildren(const QString &xml)
{
    Split split;
    const int size = xml.size();
    int i = 0;
    // The prolog: the declaration, comments, instructions and blanks.
    for (;;) {
        while (i < size && xml.at(i).isSpace())
            ++i;
        if (xml.midRef(i, 2) == QLatin1String("<?")) {
            i = skipPast(xml, i + 2, QLatin1String("?>"));
        } else if (xml.midRef(i, 4) == QLatin1String("<!--")) {
            i = skipPast(xml, i + 4, QLatin1String("-->"));
        } else {
            break;
        }
        if (i < 0)
            return Split();
    }
    const QLatin1String root("<logbook");
    if (xml.midRef(i, root.size()) != root || i + root.size() >= size)
        return Split();
    const QChar after = xml.at(i + root.size());
    if (after != QLatin1Char('>') && !after.isSpace())
        return Split();
    i = tagEnd(xml, i);
    if (i < 0 || xml.at(i - 2) == QLatin1Char('/'))
        return Split();
    split.contentStart = i;
    int depth = 0;
    while (i < size) {
        i = xml.indexOf(QLatin1Char('<'), i);
        if (i < 0)
            return Split();
        if (xml.midRef(i, 4) == QLatin1String("<!--")) {
            i = skipPast(xml, i + 4, QLatin1String("-->"));
        } else if (xml.midRef(i, 9) == QLatin1String("<![CDATA[")) {
            i = skipPast(xml, i + 9, QLatin1String("]]>"));
        } else if (xml.midRef(i, 2) == QLatin1String("<?")) {
            i = skipPast(xml, i + 2, QLatin1String("?>"));
        } else if (xml.midRef(i, 2) == QLatin1String("</")) {
            if (depth == 0) {
                split.contentEnd = i;
                return split;
            }
            --depth;
            i = tagEnd(xml, i);
        } else if (i + 1 < size && isNameStart(xml.at(i + 1))) {
            if (depth == 0)
                split.childStarts.append(i);
            const int end = tagEnd(xml, i);
            if (end < 0)
                return Split();
            if (xml.at(end - 2) != QLatin1Char('/'))
                ++depth;
            i = end;
        } else {
            return Split();
        }
        if (i < 0)
            return Split();
    }
    return Split();
}

// Marks the end of a piece: seen by the reading loop itself, it shows that
// no event read past the piece.
const QString pieceEnd = QStringLiteral("strix-logbook-piece-end");

// What one piece gave: its events in order, the tracepoint names it read
// last, and the icon steps its messages left for the GUI thread.
struct Piece
{
    QString text;
    std::vector<LogbookEvent *> events;
    std::vector<LogMessage::IconStep> iconSteps;
    bool hasNames = false;
    QMap<int, QString> names;
    bool ok = false;
};

} // namespace

// Below 8 M characters a single reader is quick enough.
int LogbookModel::sLeastPiecesSize = 8 << 20;
int LogbookModel::sPieceSize = 4 << 20;

void LogbookModel::setPieceSizes(int leastSize, int pieceSize)
{
    sLeastPiecesSize = leastSize;
    sPieceSize = pieceSize;
}

bool LogbookModel::readXmlInPieces(const QString &xml)
{
    const int leastSize = sLeastPiecesSize;
    const int pieceSize = sPieceSize;
    const int threads = qMin(QThread::idealThreadCount(), 8);
    if (xml.size() < leastSize || threads < 2 || declaresOtherEncoding(xml))
        return false;
    // Pictures are made on the GUI thread only; the marker must be ours.
    if (xml.contains(QLatin1String("<pixmap")) || xml.contains(pieceEnd))
        return false;
    const Split split = splitAtChildren(xml);
    if (split.contentStart < 0 || split.contentEnd < 0)
        return false;

    const QStringRef prolog = xml.leftRef(split.contentStart);
    const QStringRef epilog = xml.midRef(split.contentEnd);
    const QString marker = QStringLiteral("<?%1?>").arg(pieceEnd);
    std::vector<Piece> pieces;
    int from = split.contentStart;
    for (int start : split.childStarts) {
        if (start - from >= pieceSize) {
            pieces.emplace_back();
            pieces.back().text = prolog + xml.midRef(from, start - from) + marker + epilog;
            from = start;
        }
    }
    pieces.emplace_back();
    pieces.back().text
        = prolog + xml.midRef(from, split.contentEnd - from) + marker + epilog;
    if (pieces.size() < 2)
        return false;

    const auto readPiece = [](Piece &piece) {
        std::vector<LogMessage::IconStep> *const outer = LogMessage::notedIconSteps();
        LogMessage::noteIconSteps(&piece.iconSteps);
        LogbookModel scratch;
        Utf8Pieces device(piece.text);
        QXmlStreamReader reader(&device);
        bool started = false;
        bool ended = false;
        bool beyond = false;
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartDocument) {
                started = true;
            } else if (token == QXmlStreamReader::ProcessingInstruction
                       && reader.processingInstructionTarget() == pieceEnd) {
                ended = true;
            } else if (token == QXmlStreamReader::StartElement) {
                if (ended)
                    beyond = true;
                if (reader.name() == logbookTag)
                    continue;
                if (scratch.readElement(reader, &piece.events)
                    && reader.name() == kTracepointNamesTag) {
                    piece.hasNames = true;
                    piece.names = scratch.mTracepointNames;
                }
            }
        }
        LogMessage::noteIconSteps(outer);
        piece.ok = started && ended && !beyond && !reader.hasError();
        // The text is not needed any more.
        piece.text = QString();
    };
    QVector<QFuture<void>> running;
    for (size_t i = 1; i < pieces.size(); ++i) {
        running.append(QtConcurrent::run(
            ThreadHandOff::marked([&readPiece, &pieces, i] { readPiece(pieces[i]); }, &pieces[i])));
    }
    readPiece(pieces[0]);
    for (int i = 0; i < running.size(); ++i) {
        running[i].waitForFinished();
        ThreadHandOff::acquire(&pieces[size_t(i) + 1]);
    }

    bool ok = true;
    for (const Piece &piece : pieces)
        ok = ok && piece.ok;
    if (!ok) {
        for (Piece &piece : pieces)
            qDeleteAll(piece.events);
        return false;
    }
    for (Piece &piece : pieces) {
        LogMessage::makeIconSteps(piece.iconSteps);
        if (piece.hasNames)
            mTracepointNames = piece.names;
        for (LogbookEvent *event : piece.events)
            addEvent(event);
    }
    return true;
}

void LogbookModel::readTracepointsMap(QXmlStreamReader &reader)
{
    mTracepointNames.clear();
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == kTracepointNamesTag)
            return;
        if (token != QXmlStreamReader::StartElement || reader.name() != kTracepointTag)
            continue;
        int id = -1;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (attribute.name() == QLatin1String("id"))
                id = attribute.value().toInt();
            else if (attribute.name() == QLatin1String("name"))
                mTracepointNames.insert(id, attribute.value().toString());
        }
    }
}
