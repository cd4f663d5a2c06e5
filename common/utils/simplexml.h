#pragma once

#include <QString>

// Quick access to the start tag of one element of a message, its attributes
// and the text of named parameter elements, by plain text search and without
// parsing the document. Nothing is unescaped: values come back exactly as
// they stand in the text. Meant for reading a few attributes of a command or
// response, such as "name" or "nodes", where a full parse would cost more.
class SimpleXml
{
public:
    SimpleXml();
    // elementName null: the first tag of the text. Otherwise the first
    // element of that exact name ("command" does not match "<commands").
    SimpleXml(const QString &xml, const QString &elementName);

    bool isValid() const { return m_valid; }
    // The start tag after the element name, up to but not including ">";
    // with a null element name, the whole first tag from its "<". Null when
    // the element was not found.
    QString getRootElementXml() const { return m_rootElement; }
    QString toString() const { return m_xml; }

    // The raw value of an attribute of the start tag, or a null string.
    QString getAttribute(const QString &name) const;
    // The raw content of the <parameter name="..."> element, or a null string.
    QString getParameter(const QString &name) const;

private:
    QString m_xml;
    QString m_rootElement;
    bool m_valid = false;
};
