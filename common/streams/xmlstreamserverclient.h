#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ServerClientXmlStream;
class XmlStream;
class XmlStreamServer;

// One admitted client of an XmlStreamServer: its number, its stream, whether
// it has been announced and whether it waits for credit. A child of the
// server; it ends, and deletes itself later, when its stream ends.
class XmlStreamServerClient : public QObject
{
    Q_OBJECT

public:
    XmlStreamServerClient(XmlStreamServer *server, int id, ServerClientXmlStream *stream,
                          QObject *parent = nullptr);
    ~XmlStreamServerClient() override;

    int getId() const;
    // Null once the stream object is gone.
    ServerClientXmlStream *stream() const;
    QString getClientType() const;

    void setEstablished(bool established);
    bool isEstablished() const;
    bool needsReplenishQuota() const;

    void setQuantum(int quantum);
    // Sends at once; not recorded in the server's traffic log.
    void writeClient(const QString &message);
    void close(const QString &reason);

public slots:
    // Grants the stream's quantum.
    void replenishQuota();

private slots:
    void receiveMessage(const QString &message);
    void myConnectionClosed();
    void maybeReplenishQuota();
    void streamDestroyed();

private:
    XmlStream *xmlStream() const;

    XmlStreamServer *m_server;
    ServerClientXmlStream *m_stream;
    QPointer<XmlStream> m_streamObject;
    QString m_clientType;
    int m_id;
    bool m_established = false;
    bool m_needsReplenishQuota = false;
};
