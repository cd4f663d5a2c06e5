/*
 * Writes and reads the queue state as a DOM document, communicators first and messages after them.
 * A list keeps the order of the communicator names, while sizes and ranks sit in maps keyed by
 * those names. Each message is converted by Message itself, and this class only places the
 * results.
 */
#include "messagesresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

namespace {

const QString Dll = QStringLiteral("dll");
const QString Communicators = QStringLiteral("communicators");
const QString CommunicatorElement = QStringLiteral("communicator");
const QString Messages = QStringLiteral("messages");
const QString Size = QStringLiteral("size");
const QString Ranks = QStringLiteral("ranks");

} // namespace

MessagesResponse::MessagesResponse()
    : Response(MESSAGES)
{
}

void MessagesResponse::addCommunicator(const QString &name, int size, const CompactSet<int> &ranks)
{
    // A repeated name is listed again, while the maps keep just its latest size and ranks.
    m_commNames.append(name);
    m_commSizes.insert(name, size);
    m_commRanks.insert(name, ranks);
}

bool MessagesResponse::merge(Command *, Response *other)
{
    auto *messages = dynamic_cast<MessagesResponse *>(other);
    // On success only mergeImpl runs and the other answer's communicators and messages are not
    // taken over, so an answer that has the library loaded must be refused here.
    if (!messages || m_dllLoaded || messages->m_dllLoaded)
        return false;
    mergeImpl(messages);
    return true;
}

QDomDocument *MessagesResponse::toDoc() const
{
    // The unique_ptr owns the document while it is built; release() passes it to the caller.
    std::unique_ptr<QDomDocument> doc(newResponseDocument(MESSAGES));
    QDomElement root = doc->documentElement();
    root.setAttribute(Dll, flagText(m_dllLoaded));
    QDomElement communicators = doc->createElement(Communicators);
    for (const QString &name : m_commNames) {
        QDomElement communicator = doc->createElement(CommunicatorElement);
        communicator.setAttribute(NAME, name);
        communicator.setAttribute(Size, QString::number(m_commSizes.value(name)));
        communicator.setAttribute(Ranks, m_commRanks.value(name).toString());
        communicators.appendChild(communicator);
    }
    root.appendChild(communicators);
    QDomElement messages = doc->createElement(Messages);
    for (const Message &message : m_messages) {
        std::unique_ptr<QDomDocument> one(message.toDoc());
        messages.appendChild(doc->importNode(one->documentElement(), true));
    }
    root.appendChild(messages);
    return doc.release();
}

bool MessagesResponse::readData(const QDomElement &element)
{
    // The library attribute is required, so an answer lacking it fails instead of passing for one
    // whose library did not load.
    if (element.tagName() != RESPONSE || element.attribute(NAME) != MESSAGES
        || !element.hasAttribute(Dll))
        return false;
    m_dllLoaded = element.attribute(Dll) == YES;
    // The two groups are accepted in either order, and neither has to be present.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == Messages) {
            for (QDomElement m = child.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
                Message message;
                if (!message.readData(m))
                    return false;
                m_messages.append(message);
            }
        } else if (child.tagName() == Communicators) {
            for (QDomElement c = child.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (!c.hasAttribute(NAME) || !c.hasAttribute(Size))
                    return false;
                const QString name = c.attribute(NAME);
                m_commNames.append(name);
                m_commSizes.insert(name, c.attribute(Size).toInt());
                if (c.hasAttribute(Ranks)) {
                    CompactSet<int> ranks;
                    ranks.fromString(c.attribute(Ranks));
                    m_commRanks.insert(name, ranks);
                }
            }
        }
    }
    return true;
}
