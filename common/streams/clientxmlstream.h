#pragma once

#include <QString>

class XmlStream;

// The client-side companion of a stream that connects to a server: the word
// under which the client presents itself, and remote logging, which sends
// every log message of the program to the server as an XML debug record.
// Used as a second base; the TCP client stream is one.
class ClientXmlStream
{
public:
    explicit ClientXmlStream(XmlStream *stream);
    // Switches remote logging off, however often it was switched on.
    ~ClientXmlStream();

    ClientXmlStream(const ClientXmlStream &) = delete;
    ClientXmlStream &operator=(const ClientXmlStream &) = delete;

    void setClientType(const QString &type);
    QString clientType() const;

    // The logger's handler is installed while at least one client has remote
    // logging on. Switch it on the thread that owns the stream.
    void setRemoteLogging(bool on);
    bool remoteLogging() const;

    XmlStream *stream() const;

private:
    // Takes this client out of the remote-log list (its first place, or
    // every place) and removes the handler once the list is empty.
    void leaveRemoteLogList(bool everywhere);

    QString m_clientType;
    XmlStream *m_stream;
    bool m_remoteLogging = false;
};
