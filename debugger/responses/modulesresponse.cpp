/*
 * Carries a list of names and a support level, each as its own parameter. Reading notes in two
 * flags which of them arrived and accepts the answer only with both.
 */
#include "modulesresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/stringlistparam.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

const QString ModulesResponse::SUPPORTLEVEL = QStringLiteral("support level");

ModulesResponse::ModulesResponse(ModuleSupportLevel supportLevel)
    : Response(MODULES)
    , m_supportLevel(supportLevel)
{
}

bool ModulesResponse::readQStringList(const QDomElement &parameter)
{
    // The list parameter bears the same name as the response itself, so one constant serves for
    // both.
    if (parameter.attribute(NAME) != MODULES)
        return false;
    return stringlistparam::read(parameter, true, &m_modules);
}

QDomDocument *ModulesResponse::toDoc() const
{
    std::unique_ptr<QDomDocument> doc(newResponseDocument(MODULES));
    QDomElement root = doc->documentElement();
    stringlistparam::append(root, MODULES, m_modules);
    // Written for level 0 too, because readData needs it.
    appendParam(root, SUPPORTLEVEL, INT_, QString::number(m_supportLevel));
    return doc.release();
}

bool ModulesResponse::readData(const QDomElement &element)
{
    bool listRead = false;
    bool levelRead = false;
    const bool ok = readParams(element, MODULES,
                               [&](const QString &name, const QString &type,
                                   const QDomElement &parameter) {
        // The assignment sets the flag and returns the same result to readParams, so an unreadable
        // list is reported at once and stays unmarked.
        if (name == MODULES && type == QSTRINGLIST)
            return listRead = readQStringList(parameter);
        if (name == SUPPORTLEVEL && type == INT_)
            return levelRead = readIntParam(parameter, &m_supportLevel);
        return true;
    });
    return ok && listRead && levelRead;
}
