#include "debugger/logbook/logbookmodel.h"

#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/tracepointtext.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <memory>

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

bool LogbookModel::readXML(const QString &xml)
{
    clearEvents();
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
        const QStringRef name = reader.name();
        if (name == logbookTag)
            continue;
        if (name == kTracepointNamesTag) {
            readTracepointsMap(reader);
            continue;
        }
        // Unknown elements are passed over token by token, so events nested
        // in them are still read.
        std::unique_ptr<LogbookEvent> event(emptyEvent(name));
        if (!event)
            continue;
        event->readXml(reader);
        // What was read before an error stays.
        addEvent(event.release());
    }
    return started && !reader.hasError();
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
