#pragma once

#include "common/protocol/responsefactory.h"
#include "debugger/values/registervalues.h"
#include "debugger/values/variablesresponse.h"

#include <QString>
#include <QStringList>

// Variables answers written compactly for the tests of the variable layer:
// "s{x=1,y=2},p=0x10{*p{x=3}}" is the answer of a structure s with members
// x and y and a pointer p whose pointee has a member x. An item is a name,
// optionally "=" and its value text, optionally "~type" and "~runtime type",
// and optionally its members in braces. Commas and "=" inside parentheses
// or square brackets belong to the name ("a(:,1)").
namespace variabletree {

inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

inline QStringList splitTopLevel(const QString &text)
{
    QStringList items;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        items.append(text.mid(start));
    return items;
}

inline QString variablesXml(const QString &text);

inline QString variableXml(const QString &item)
{
    QString head = item;
    QString members;
    int depth = 0;
    for (int i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char('{') && depth == 0) {
            head = item.left(i);
            members = item.mid(i + 1, item.size() - i - 2);
            break;
        }
    }
    QStringList fields = head.split(QLatin1Char('~'));
    QString name = fields.takeFirst();
    QString text;
    depth = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char('=') && depth == 0) {
            text = name.mid(i + 1);
            name.truncate(i);
            break;
        }
    }
    QString value = QStringLiteral("<value ranks=\"0\">");
    if (!fields.isEmpty())
        value += QStringLiteral("<type>%1</type>").arg(escaped(fields.takeFirst()));
    if (!fields.isEmpty())
        value += QStringLiteral("<rttiType>%1</rttiType>").arg(escaped(fields.takeFirst()));
    value += QStringLiteral("<scalar>%1</scalar>").arg(escaped(text));
    value += variablesXml(members) + QStringLiteral("</value>");
    return QStringLiteral("<variable><name>%1</name>%2</variable>").arg(escaped(name), value);
}

inline QString variablesXml(const QString &text)
{
    QString xml;
    for (const QString &item : splitTopLevel(text))
        xml += variableXml(item);
    return xml;
}

// The answer, read through the response factory as the debugger's would
// be; null when it is not read. The caller takes the reference.
inline VariablesResponse *answer(const QString &text, const QString &language = QString())
{
    registerDebuggerValues();
    QString xml = QStringLiteral("<response name=\"variables\"");
    if (!language.isEmpty())
        xml += QStringLiteral(" language=\"%1\"").arg(language);
    xml += QLatin1Char('>') + variablesXml(text) + QStringLiteral("</response>");
    Response *response = ResponseFactory::getFactory()->createResponse(xml);
    auto *variables = dynamic_cast<VariablesResponse *>(response);
    if (!variables)
        delete response;
    return variables;
}

} // namespace variabletree
