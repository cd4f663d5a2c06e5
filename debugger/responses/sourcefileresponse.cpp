/*
 * Carries a source file's path and, optionally, its text through a DOM document. A null text means
 * absent and an empty one means present but empty, and both writing and reading keep that
 * difference for the source code. The path is the required part.
 */
#include "sourcefileresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/xmltext.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

namespace {

const QString FullFilePath = QStringLiteral("full file path");
const QString SourceCode = QStringLiteral("source code");

} // namespace

SourceFileResponse::SourceFileResponse()
    : Response(RETRIEVEFILE)
{
}

void SourceFileResponse::setContent(const QString &fullFilePath, const QString &sourceCode)
{
    m_fullFilePath = fullFilePath;
    m_sourceCode = sourceCode;
}

QDomDocument *SourceFileResponse::toDoc() const
{
    // The smart pointer owns the document while it is being built; release then hands it to the
    // caller.
    std::unique_ptr<QDomDocument> doc(newResponseDocument(RETRIEVEFILE));
    QDomElement root = doc->documentElement();
    QDomElement path = appendParam(root, FullFilePath, QSTRING, QString());
    xmltext::setElementText(path, m_fullFilePath, true);
    // An empty file has a code text that is empty but not null, so its parameter is written and
    // the receiver can tell it from code that was not sent.
    if (!m_sourceCode.isNull()) {
        QDomElement code = appendParam(root, SourceCode, QSTRING, QString());
        xmltext::setElementText(code, m_sourceCode, true);
    }
    return doc.release();
}

bool SourceFileResponse::readData(const QDomElement &element)
{
    bool pathRead = false;
    const bool ok = readParams(element, RETRIEVEFILE,
                               [&](const QString &name, const QString &type,
                                   const QDomElement &parameter) {
        if (type != QSTRING)
            return true;
        if (name == FullFilePath) {
            // An empty text still makes the path present.
            m_fullFilePath = xmltext::elementText(parameter);
            if (m_fullFilePath.isNull())
                m_fullFilePath = QLatin1String("");
            pathRead = true;
        } else if (name == SourceCode) {
            m_sourceCode = xmltext::elementText(parameter);
            if (m_sourceCode.isNull())
                m_sourceCode = QLatin1String("");
        }
        return true;
    });
    // The path parameter must have been seen; missing source code is no failure and leaves
    // m_sourceCode as it was.
    return ok && pathRead;
}
