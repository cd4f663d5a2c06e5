#pragma once

#include "common/protocol/response.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Parses the text and hands its root element to the answer's own DOM reader
// (readData alone, without the envelope); false for text that does not parse.
inline bool readDataFromText(Response &response, const QString &text)
{
    QDomDocument doc;
    if (!doc.setContent(text))
        return false;
    return response.readData(doc.documentElement());
}

// Collects what the code logs while it lives, instead of printing it.
class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handler)) { messages().clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        messages().append(text);
    }

    QtMessageHandler m_previous;
};
