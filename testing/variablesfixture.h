#pragma once

// "variables" answers written compactly, for the tests and benchmarks of
// variable models: a list of variables separated by ",", each
//   name[^tag][!][=value][{members}]
// "^7" gives the tag 7, "!" marks the value changed since the last stop,
// "=text" is the value's text (none: a variable without value) and
// "{...}" the members, nested in the value (an aggregate; its text is the
// "=text" given, else "{...}"). Names and texts end at the next of
// "^!={},"; a backslash takes the next character as it is. For example
//   s{inner{x=1,y=2}},p=0x1000...,i^3!=5
// The result is the real XML text the back end writes, to be read by the
// response factory.

#include <QString>
#include <QXmlStreamWriter>

namespace variablesfixture {

namespace detail {

inline QString token(const QString &text, int &at)
{
    QString out;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('\\') && at + 1 < text.size()) {
            out += text.at(at + 1);
            at += 2;
            continue;
        }
        if (QStringLiteral("^!={},").contains(c))
            break;
        out += c;
        ++at;
    }
    return out;
}

inline void writeList(QXmlStreamWriter &writer, const QString &text, int &at, const QString &type);

inline void writeVariable(QXmlStreamWriter &writer, const QString &text, int &at,
                          const QString &type)
{
    const QString name = token(text, at);
    QString tag;
    bool changed = false;
    bool hasValue = false;
    QString value;
    if (at < text.size() && text.at(at) == QLatin1Char('^')) {
        ++at;
        tag = token(text, at);
    }
    if (at < text.size() && text.at(at) == QLatin1Char('!')) {
        ++at;
        changed = true;
    }
    if (at < text.size() && text.at(at) == QLatin1Char('=')) {
        ++at;
        hasValue = true;
        value = token(text, at);
    }
    writer.writeStartElement(QStringLiteral("variable"));
    if (changed)
        writer.writeAttribute(QStringLiteral("changed"), QStringLiteral("yes"));
    writer.writeTextElement(QStringLiteral("name"), name);
    if (!tag.isEmpty())
        writer.writeTextElement(QStringLiteral("tag"), tag);
    const bool members = at < text.size() && text.at(at) == QLatin1Char('{');
    if (hasValue || members) {
        writer.writeStartElement(QStringLiteral("value"));
        writer.writeAttribute(QStringLiteral("ranks"), QStringLiteral("0"));
        writer.writeTextElement(QStringLiteral("type"), type);
        writer.writeTextElement(QStringLiteral("scalar"),
                                hasValue ? value : QStringLiteral("{...}"));
        if (members) {
            ++at;
            writeList(writer, text, at, type);
            if (at < text.size() && text.at(at) == QLatin1Char('}'))
                ++at;
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

inline void writeList(QXmlStreamWriter &writer, const QString &text, int &at, const QString &type)
{
    while (at < text.size() && text.at(at) != QLatin1Char('}')) {
        writeVariable(writer, text, at, type);
        if (at < text.size() && text.at(at) == QLatin1Char(','))
            ++at;
    }
}

} // namespace detail

// The answer; language is the answer's "language" attribute (none when
// empty), type the type text of every value.
inline QString answer(const QString &compact, const QString &language = QString(),
                      const QString &type = QStringLiteral("int"))
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("variables"));
    if (!language.isEmpty())
        writer.writeAttribute(QStringLiteral("language"), language);
    int at = 0;
    detail::writeList(writer, compact, at, type);
    writer.writeEndElement();
    return xml;
}

} // namespace variablesfixture
