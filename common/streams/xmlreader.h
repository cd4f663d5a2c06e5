#pragma once

#include "common/streams/xmlframe.h"
#include "platform/kiv-util/kivringbuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Splits a byte stream back into framed messages. Bytes in front of the first
// start tag of a connection are handed out as initial data (the output of a
// program before it starts speaking frames).
class XmlReader : public QObject
{
    Q_OBJECT

public:
    explicit XmlReader(QObject *parent = nullptr);

    // Whether a whole message is buffered.
    bool canReadMessage() const;
    // The next whole message, or a null string when there is none.
    QString readMessage();
    // Forgets every byte held and starts over as for a new connection.
    void clear();

public slots:
    void putBytes(const QByteArray &bytes);

signals:
    void initialData(QByteArray data);
    void error();

private:
    KIVRingBuffer m_buffer;
    // The search for the end tag goes on where it stopped, so a long message
    // is never rescanned from its start.
    mutable XmlFrame::EndTagSearch m_endTagSearch;
    mutable int m_endTag = -1;
    // The last message handed out, written over by the next one once its
    // reader has let go of it.
    QString m_message;
    bool m_firstMessageRead = false;
};
