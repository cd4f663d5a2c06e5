#pragma once

#include <QString>
#include <QStringList>

class QDomElement;

// The string lists of the document-style answers:
//   <parameter name=".." type="QStringList">
//     <item index="0" type="QString">text</item>...
//   </parameter>
namespace stringlistparam {

void append(QDomElement &parent, const QString &name, const QStringList &items);
// The "item" children ordered by their "index" attribute; a later item of
// the same index replaces an earlier one. With checking, an index that is
// not a number fails the whole list; without, it counts as 0.
bool read(const QDomElement &parameter, bool checked, QStringList *out);

} // namespace stringlistparam
