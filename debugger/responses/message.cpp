/*
 * Converts a queued operation from the debugging interface's struct into a Message, and a Message
 * to and from a small XML document. The constructor narrows the wide numbers and joins the text
 * lines. Writing and reading share one table of integer fields, so the element names agree in both
 * directions.
 */
#include "message.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>


namespace {

const QString MessageElement = QStringLiteral("message");

// Indexed by MessageType, so the order must follow the values 0, 1 and 2 of the enumerators.
const char *const typeTexts[] = {"Send", "Receive", "Unexpected"};

// The integer fields after "pointer", in element order.
struct IntField
{
    const char *name;
    int Message::*field;
};

const IntField intFields[] = {
    {"from_local_rank", &Message::fromLocalRank},
    {"from_global_rank", &Message::fromGlobalRank},
    {"to_local_rank", &Message::toLocalRank},
    {"to_global_rank", &Message::toGlobalRank},
    {"tag", &Message::tag},
    {"length", &Message::length},
    {"status", &Message::status},
    {"actual_local_rank", &Message::actualLocalRank},
    {"actual_global_rank", &Message::actualGlobalRank},
    {"actual_tag", &Message::actualTag},
    {"actual_length", &Message::actualLength},
    {"system_buffer", &Message::systemBuffer},
};

int low32(qint64 value)
{
    // The high half is dropped and the low half taken as signed: 4294967295 becomes -1, just as a
    // 64-bit -1 does.
    return int(quint32(quint64(value)));
}

void appendText(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
}

} // namespace

// The given ranks fill the from fields and the desired ones the to fields for every type, a
// receive included.
Message::Message(MessageType type, const QString &communicator, int globalRank, int localRank,
                 const mqs_pending_operation &operation)
    : pointer(operation.buffer)
    , communicator(communicator)
    , type(type)
    , fromLocalRank(localRank)
    , fromGlobalRank(globalRank)
    , toLocalRank(low32(operation.desired_local_rank))
    , toGlobalRank(low32(operation.desired_global_rank))
    , tag(low32(operation.desired_tag))
    , length(low32(operation.desired_length))
    , status(operation.status)
    , systemBuffer(operation.system_buffer)
{
    // For a pending operation, status 0, the actual fields keep their default of 0.
    if (status > 0) {
        actualLocalRank = low32(operation.actual_local_rank);
        actualGlobalRank = low32(operation.actual_global_rank);
        actualTag = low32(operation.actual_tag);
        actualLength = low32(operation.actual_length);
    }
    for (const auto &line : operation.extra_text) {
        // qstrnlen stops at the array size, so a line that fills all 64 bytes without a
        // terminating null is still read within bounds. The first empty line ends the text.
        const int size = int(qstrnlen(line, sizeof line));
        if (size == 0)
            break;
        text += QString::fromLocal8Bit(line, size) + QLatin1Char(' ');
    }
    // Removes the blank added after the last line: "a" and "b" give "a b".
    text = text.trimmed();
}

QDomDocument *Message::toDoc() const
{
    auto *doc = new QDomDocument;
    QDomElement root = doc->createElement(MessageElement);
    doc->appendChild(root);
    // type is a plain public int, so its range is checked before it indexes the table.
    appendText(*doc, root, QStringLiteral("type"),
               type >= 0 && type <= 2 ? QLatin1String(typeTexts[type])
                                      : QStringLiteral("Unknown"));
    appendText(*doc, root, QStringLiteral("communicator"), communicator);
    appendText(*doc, root, QStringLiteral("text"), text);
    appendText(*doc, root, QStringLiteral("pointer"),
               QLatin1String("0x") + QString::number(pointer, 16));
    for (const IntField &f : intFields)
        appendText(*doc, root, QLatin1String(f.name), QString::number(this->*f.field));
    return doc;
}

bool Message::readData(const QDomElement &element)
{
    if (element.tagName() != MessageElement)
        return false;
    // Children may come in any order. Unknown ones are passed over, and a field without an element
    // keeps its value.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        const QString value = child.text();
        if (name == QLatin1String("type")) {
            type = value == QLatin1String("Send") ? Send
                    : value == QLatin1String("Receive") ? Receive : Unexpected;
        } else if (name == QLatin1String("communicator")) {
            communicator = value;
        } else if (name == QLatin1String("text")) {
            text = value;
        } else if (name == QLatin1String("pointer")) {
            // The prefix selects the base: "0x10" reads as 16, a bare "10" as 10.
            pointer = value.startsWith(QLatin1String("0x")) ? value.midRef(2).toULongLong(nullptr, 16)
                                                             : value.toULongLong();
        } else {
            for (const IntField &f : intFields) {
                if (name == QLatin1String(f.name)) {
                    this->*f.field = value.toInt();
                    break;
                }
            }
        }
    }
    return true;
}

QString Message::getStatus() const
{
    switch (status) {
    case 0:
        return QObject::tr("Pending");
    case 1:
        return QObject::tr("Matched");
    case 2:
        return QObject::tr("Complete");
    default:
        return QObject::tr("Invalid status");
    }
}
