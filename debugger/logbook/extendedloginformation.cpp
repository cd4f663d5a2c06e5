#include "debugger/logbook/extendedloginformation.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

bool isXmlName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return pattern.match(name).hasMatch()
        && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

} // namespace

void ExtendedLogInformation::remove(const QString &name)
{
    for (int i = mSections.size() - 1; i >= 0; --i) {
        if (mSections.at(i).first == name)
            mSections.remove(i);
    }
}

void ExtendedLogInformation::addSectionToFront(const QString &name, const QString &text)
{
    remove(name);
    mSections.prepend({name, text});
}

QString ExtendedLogInformation::section(const QString &name) const
{
    for (const auto &entry : mSections) {
        if (entry.first == name)
            return entry.second;
    }
    return QString();
}

QString ExtendedLogInformation::toString(int indent) const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(indent);
    writer.writeStartElement(QStringLiteral("extended_log_information"));
    for (const auto &entry : mSections) {
        if (isXmlName(entry.first)) {
            writer.writeTextElement(entry.first, entry.second);
        } else {
            writer.writeStartElement(QStringLiteral("section"));
            writer.writeAttribute(QStringLiteral("name"), entry.first);
            writer.writeCharacters(entry.second);
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    // The writer starts a formatted element on a new line; the document
    // itself starts at once.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    text.append(QLatin1Char('\n'));
    return text;
}
