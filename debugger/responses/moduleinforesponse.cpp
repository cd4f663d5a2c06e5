/*
 * Holds two name lists and moves them to and from two string-list parameters told apart by name.
 * readData has readParams walk the parameters, routes the matching ones through readQStringList
 * and succeeds only when both lists were read.
 */
#include "moduleinforesponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/stringlistparam.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

const QString ModuleInfoResponse::MODULE_PROCS = QStringLiteral("module procs");
const QString ModuleInfoResponse::MODULE_VARS = QStringLiteral("module vars");

ModuleInfoResponse::ModuleInfoResponse()
    : Response(MODULE_INFO)
{
}

bool ModuleInfoResponse::readQStringList(const QDomElement &parameter)
{
    const QString name = parameter.attribute(NAME);
    // The name alone selects the target list, so the parameters may come in either order.
    if (name == MODULE_PROCS)
        return stringlistparam::read(parameter, true, &m_procedures);
    if (name == MODULE_VARS)
        return stringlistparam::read(parameter, true, &m_variables);
    return false;
}

QDomDocument *ModuleInfoResponse::toDoc() const
{
    std::unique_ptr<QDomDocument> doc(newResponseDocument(MODULE_INFO));
    QDomElement root = doc->documentElement();
    stringlistparam::append(root, MODULE_PROCS, m_procedures);
    stringlistparam::append(root, MODULE_VARS, m_variables);
    return doc.release();
}

bool ModuleInfoResponse::readData(const QDomElement &element)
{
    bool procsRead = false;
    bool varsRead = false;
    const bool ok = readParams(element, MODULE_INFO,
                               [&](const QString &name, const QString &type,
                                   const QDomElement &parameter) {
        // Returning true passes over a parameter of another name or type without failing the
        // answer.
        if (type != QSTRINGLIST || (name != MODULE_PROCS && name != MODULE_VARS))
            return true;
        const bool read = readQStringList(parameter);
        (name == MODULE_PROCS ? procsRead : varsRead) = read;
        return read;
    });
    return ok && procsRead && varsRead;
}
