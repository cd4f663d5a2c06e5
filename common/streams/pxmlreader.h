#pragma once

#include "common/streams/xmlframe.h"
#include "platform/kiv-util/kivringbuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Push-style splitter: every whole message is emitted as soon as its end tag
// has arrived. Knows nothing of initial data.
class PXmlReader : public QObject
{
    Q_OBJECT

public:
    PXmlReader();

public slots:
    void putData(const QByteArray &data);

signals:
    void getXml(const QString &message);
    void error();

private:
    XmlFrame::EndTagSearch m_endTagSearch;
    KIVRingBuffer m_buffer;
};
