#include "versionresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

VersionResponse::VersionResponse() = default;

QDomDocument *VersionResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(VERSION);
    QDomElement root = doc->documentElement();
    appendParam(root, QStringLiteral("text"), QSTRING, m_text);
    appendParam(root, QStringLiteral("fatal"), BOOL_, flagText(m_fatal));
    return doc;
}

bool VersionResponse::readData(const QDomElement &element)
{
    bool haveText = false;
    bool haveFatal = false;
    const bool read = readParams(
        element, VERSION, [&](const QString &name, const QString &type, const QDomElement &p) {
            if (name == QLatin1String("text") && type == QSTRING) {
                m_text = p.text();
                haveText = true;
            } else if (name == QLatin1String("fatal") && type == BOOL_) {
                m_fatal = p.text() == YES;
                haveFatal = true;
            }
            return true;
        });
    return read && haveText && haveFatal;
}
