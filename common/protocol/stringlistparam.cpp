/*
 * Writes a string list as numbered items under a parameter element and reads it back. Reading
 * sorts by the number, so the order of the elements does not matter.
 */
#include "stringlistparam.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/response.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>

namespace stringlistparam {

void append(QDomElement &parent, const QString &name, const QStringList &items)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement parameter = Response::appendParam(parent, name, QSTRINGLIST, QString());
    for (int i = 0; i < items.size(); ++i) {
        QDomElement item = doc.createElement(ITEM);
        item.setAttribute(INDEX, QString::number(i));
        item.setAttribute(TYPE, QSTRING);
        item.appendChild(doc.createTextNode(items.at(i)));
        parameter.appendChild(item);
    }
}

bool read(const QDomElement &parameter, bool checked, QStringList *out)
{
    // Sorted by key, so indexes 5, 2, 5 give two strings: that of 2, then the later 5. Gaps leave
    // no empty entries.
    QMap<int, QString> byIndex;
    for (QDomElement item = parameter.firstChildElement(ITEM); !item.isNull();
         item = item.nextSiblingElement(ITEM)) {
        bool ok = false;
        const int index = item.attribute(INDEX).toInt(&ok);
        if (!ok && checked) {
            out->clear();
            return false;
        }
        // Without checking, all unreadable indexes share key 0, where the last item wins.
        byIndex.insert(ok ? index : 0, item.text());
    }
    *out = byIndex.values();
    return true;
}

} // namespace stringlistparam
