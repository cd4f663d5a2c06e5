#include "debugger/breakpoints/plugin.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"

#include <QDomDocument>
#include <QDomElement>

Plugin::Plugin(const QString &path)
{
    Portal *portal = Portal::getInstance();
    if (!portal || !portal->utils())
        return;
    const Maybe<QString> text = portal->utils()->readXmlFile(path);
    if (!text.isValid())
        return;
    QDomDocument document;
    if (!document.setContent(text.value()))
        return;
    initFromDom(document.firstChild().toElement());
}

Plugin::Plugin(const QDomElement &element)
{
    initFromDom(element);
}

void Plugin::initFromDom(const QDomElement &element)
{
    valid = false;
    if (element.tagName() != QLatin1String("plugin")
        || element.attribute(QStringLiteral("name")).isEmpty())
        return;
    name = element.attribute(QStringLiteral("name"));
    const QString text = element.attribute(QStringLiteral("description"));
    if (!text.isEmpty())
        description = text;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("preload"))
            preloads.append(child.attribute(QStringLiteral("name")));
        else if (child.tagName() == QLatin1String("environment"))
            environment.append(child.attribute(QStringLiteral("name")) + QLatin1Char('=')
                               + child.attribute(QStringLiteral("value")));
    }
    valid = true;
}
