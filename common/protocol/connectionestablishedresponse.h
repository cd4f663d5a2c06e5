/*
 * Holds one entry per reported host and declares the Response overrides through which the list is
 * read from XML, written back and merged.
 */
#pragma once

#include "common/protocol/response.h"

#include <QList>

// Back-end processes that joined the message tree:
// <response name="connection established">
//   <host path="..." names="a,b" [reason="..."] [count="n"]/>...
// </response>
class ConnectionEstablishedResponse : public Response
{
public:
    struct Connection
    {
        QString path;
        QStringList names;
        QString reason;
        // A new entry starts at 1, so one that is built without a count does not begin as zero
        // processes.
        int count = 1;
    };

    explicit ConnectionEstablishedResponse(const QString &responseName);

    // Returns the list by value; Qt's implicit sharing keeps the copy cheap, and changing it
    // leaves the response as it was.
    QList<Connection> getConnections() const { return m_connections; }
    void addConnection(const QString &path, const QStringList &names, int count,
                       const QString &reason);

    SaxHandler *getNestedStruct(const QString &elementName) override;
    void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool merge(Command *command, Response *other) override;

private:
    QList<Connection> m_connections;
};
