#include "connectionestablishedresponse.h"

#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/protocolconstants.h"

#include <QXmlStreamWriter>

ConnectionEstablishedResponse::ConnectionEstablishedResponse(const QString &responseName)
    : Response(responseName)
{
}

void ConnectionEstablishedResponse::addConnection(const QString &path, const QStringList &names,
                                                  int count, const QString &reason)
{
    m_connections.append(Connection{path, names, reason, count});
}

// Every child reports its attributes to the answer itself.
SaxHandler *ConnectionEstablishedResponse::getNestedStruct(const QString &)
{
    return this;
}

void ConnectionEstablishedResponse::readAttributes(const QString &elementName,
                                                   const QXmlStreamAttributes &attributes)
{
    if (elementName != QLatin1String("host"))
        return;
    const auto text = [&](const char *name) {
        const QString key = QLatin1String(name);
        return attributes.hasAttribute(key) ? attributes.value(key).toString() : QString();
    };
    const int count = attributes.hasAttribute(QStringLiteral("count"))
            ? attributes.value(QStringLiteral("count")).toInt()
            : 1;
    addConnection(text("path"), text("names").split(QLatin1Char(',')), count, text("reason"));
}

void ConnectionEstablishedResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const Connection &c : m_connections) {
        writer.writeStartElement(QStringLiteral("host"));
        if (!c.path.isNull())
            writer.writeAttribute(QStringLiteral("path"), c.path);
        if (!c.names.isEmpty())
            writer.writeAttribute(QStringLiteral("names"), c.names.join(QLatin1Char(',')));
        if (!c.reason.isNull())
            writer.writeAttribute(QStringLiteral("reason"), c.reason);
        if (c.count != 1)
            writer.writeAttribute(QStringLiteral("count"), QString::number(c.count));
        writer.writeEndElement();
    }
}

bool ConnectionEstablishedResponse::merge(Command *, Response *other)
{
    auto *c = dynamic_cast<ConnectionEstablishedResponse *>(other);
    if (!c || c == this)
        return false;
    m_connections.append(c->m_connections);
    mergeImpl(c);
    return true;
}

ConnectionClosedResponse::ConnectionClosedResponse()
    : ConnectionEstablishedResponse(CONNECTION_CLOSED)
{
}
