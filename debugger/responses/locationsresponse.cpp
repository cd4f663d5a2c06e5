/*
 * Turns an ordered list of texts into one string-list parameter and back. When reading, a callback
 * given to readParams picks out the matching parameter and passes it to readQStringList.
 */
#include "locationsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/stringlistparam.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

namespace {

const QString Location = QStringLiteral("location");

} // namespace

LocationsResponse::LocationsResponse()
    : Response(LOCATIONS)
{
}

bool LocationsResponse::readQStringList(const QDomElement &parameter)
{
    QStringList items;
    if (!stringlistparam::read(parameter, true, &items) || parameter.attribute(NAME) != Location)
        return false;
    // Items arrive through a local list, so a refused parameter leaves the member as it was, and a
    // second accepted one adds to the first.
    m_locations += items;
    return true;
}

QDomDocument *LocationsResponse::toDoc() const
{
    std::unique_ptr<QDomDocument> doc(newResponseDocument(LOCATIONS));
    QDomElement root = doc->documentElement();
    stringlistparam::append(root, Location, m_locations);
    return doc.release();
}

bool LocationsResponse::readData(const QDomElement &element)
{
    bool read = false;
    const bool ok = readParams(element, LOCATIONS,
                               [&](const QString &name, const QString &type,
                                   const QDomElement &parameter) {
        if (name != Location || type != QSTRINGLIST)
            return true;
        read = true;
        return readQStringList(parameter);
    });
    // An answer without the parameter fails too.
    return ok && read;
}
