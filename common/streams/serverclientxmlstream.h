#pragma once

#include <QString>

class XmlStream;

// The server-side companion of a stream that a server accepted: the type of
// the connected client as the authentication reported it. Used as a second
// base; the stream server reaches the stream through it.
class ServerClientXmlStream
{
public:
    explicit ServerClientXmlStream(XmlStream *stream);
    ~ServerClientXmlStream();

    ServerClientXmlStream(const ServerClientXmlStream &) = delete;
    ServerClientXmlStream &operator=(const ServerClientXmlStream &) = delete;

    void setClientType(const QString &type);
    QString clientType() const;

    XmlStream *stream() const;

private:
    QString m_clientType;
    XmlStream *m_stream;
};
