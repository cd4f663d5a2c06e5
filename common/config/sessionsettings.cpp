/*
 * Turns the settings map into child elements of an element the caller has already opened, and
 * builds such a map back from one. Outside the version block, each name and value is checked
 * before any part of it reaches the writer, so one unusable couple costs a warning and not the
 * document. The two directions share the space-to-hyphen mapping and the special shape of the
 * template variables block, so a change on one side needs its match on the other. Nothing is kept
 * between calls.
 */
#include "common/config/sessionsettings.h"

#include "common/config/configfile.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString versionBlock = QStringLiteral("version");
const QString templateVariablesBlock = QStringLiteral("template variables");
const QString variableElement = QStringLiteral("variable");
const QString nameElement = QStringLiteral("name");
const QString valueElement = QStringLiteral("value");

QString toElementName(QString name)
{
    return name.replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString fromElementName(QString name)
{
    return name.replace(QLatin1Char('-'), QLatin1Char(' '));
}

// Stricter than XML: a colon is refused because it would be taken as a namespace prefix, and so
// are characters stored as surrogate pairs, since neither half counts as a letter.
bool isNameStart(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return c.isLetter();
}

bool isNameChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
    return c.isLetterOrNumber() || c.isMark();
}

// A block or key whose element name is no XML name would make the whole
// document unreadable; such a name is left out, with a warning, instead.
bool isElementName(const QString &name)
{
    // The empty test must come first, as front() needs a character. "node-info" passes, while "2d"
    // fails on its first character.
    return !name.isEmpty() && isNameStart(name.front())
        && std::all_of(name.cbegin() + 1, name.cend(), isNameChar);
}

// XML has no form for most control characters: a value holding one could
// not come back as it was, so it is left out, with a warning, instead.
bool isXmlText(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff;
    });
}

// A reader turns a carriage return in text into a line feed; written as a
// character reference it comes back as it was.
void writeText(QXmlStreamWriter &writer, const QString &text)
{
    int start = 0;
    // For "a\rb" the writer gets "a", the reference &#13; and then "b". Text without a carriage
    // return goes out whole in the call after the loop.
    for (int cr = text.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = text.indexOf(QLatin1Char('\r'), start)) {
        writer.writeCharacters(text.mid(start, cr - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    writer.writeCharacters(text.mid(start));
}

void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    writer.writeStartElement(name);
    writeText(writer, text);
    writer.writeEndElement();
}

// An empty element holds an absent value, as an empty value in a file does.
QString valueOf(const QDomElement &element)
{
    const QString text = element.text();
    return text.isEmpty() ? QString() : text;
}

} // namespace

void SessionSettings::writeConfiguration(QXmlStreamWriter &writer, const ConfigMap &couples)
{
    // Written first, wherever the block sorts in the map. A map without it gives an empty version
    // element, and the type is always "session", whatever the map holds.
    writer.writeStartElement(versionBlock);
    writeTextElement(writer, QStringLiteral("version"),
                     couples.value(versionBlock).value(QStringLiteral("version")));
    writeTextElement(writer, QStringLiteral("type"), QStringLiteral("session"));
    writer.writeEndElement();

    for (auto block = couples.cbegin(); block != couples.cend(); ++block) {
        if (block.key() == versionBlock)
            continue;
        const QString blockName = toElementName(block.key());
        // Tested before the start element is written, so that skipping the block leaves no element
        // open.
        if (!isElementName(blockName)) {
            qWarning("Not saving the settings block \"%s\" in the session: its name cannot be "
                     "an XML element name",
                     qPrintable(block.key()));
            continue;
        }
        writer.writeStartElement(blockName);
        // These keys are free text and may not fit an element name, so each goes into a name
        // element and only has to be valid as text.
        const bool freeKeys = block.key() == templateVariablesBlock;
        for (auto couple = block->cbegin(); couple != block->cend(); ++couple) {
            if (!isXmlText(couple.key()) || !isXmlText(couple.value())) {
                qWarning("Not saving the setting \"%s\" of block \"%s\" in the session: it "
                         "holds a control character",
                         qPrintable(couple.key()), qPrintable(block.key()));
                continue;
            }
            if (freeKeys) {
                writer.writeStartElement(variableElement);
                writeTextElement(writer, nameElement, couple.key());
                writeTextElement(writer, valueElement, couple.value());
                writer.writeEndElement();
                continue;
            }
            const QString keyName = toElementName(couple.key());
            if (!isElementName(keyName)) {
                qWarning("Not saving the setting \"%s\" of block \"%s\" in the session: its "
                         "name cannot be an XML element name",
                         qPrintable(couple.key()), qPrintable(block.key()));
                continue;
            }
            writeTextElement(writer, keyName, couple.value());
        }
        // A block whose couples were all left out still gets its empty element, and reads back as
        // a block without keys.
        writer.writeEndElement();
    }
}

ConfigMap SessionSettings::readConfiguration(const QDomElement &element)
{
    ConfigMap couples;
    for (QDomElement block = element.firstChildElement(); !block.isNull();
         block = block.nextSiblingElement()) {
        const QString blockName = fromElementName(block.tagName());
        // Creates the block even when it has no couples. Two elements of the same name fill one
        // block, the later value winning for a repeated key.
        ConfigCouples &blockCouples = couples[blockName];
        const bool freeKeys = blockName == templateVariablesBlock;
        // As in a file: signal names (SIGSEGV) and the like keep their case.
        const bool keepCase = ConfigFile::keepsKeyCase(blockName);
        for (QDomElement couple = block.firstChildElement(); !couple.isNull();
             couple = couple.nextSiblingElement()) {
            if (freeKeys) {
                const QDomElement name = couple.firstChildElement(nameElement);
                if (name.isNull())
                    continue;
                // The value is looked for only after the name. If there is none, the null element
                // has empty text and the variable gets an absent value.
                blockCouples.insert(name.text(), valueOf(name.nextSiblingElement(valueElement)));
                continue;
            }
            const QString key = fromElementName(couple.tagName());
            // Outside the blocks that keep case, an element "Key-Name" is stored as "key name".
            blockCouples.insert(keepCase ? key : key.toLower(), valueOf(couple));
        }
    }
    return couples;
}
