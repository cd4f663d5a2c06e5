/*
 * Moves a code location between its members and two XML forms, stream attributes and a DOM
 * document, and builds the text shown to the user. Both forms share the attribute words and the
 * address and flag helpers, so a change to one writer or reader has to be matched in the others.
 * Allocator frames are recognized here too, by function name first and file name second.
 */
#include "positionresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QDomDocument>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace {

const QString addressWord = QStringLiteral("address");
const QString fileWord = QStringLiteral("file");
const QString lineWord = QStringLiteral("line");
const QString isFunctionWord = QStringLiteral("is_function");
const QString functionWord = QStringLiteral("function");
const QString objectWord = QStringLiteral("object");

// The "0x" is taken as given: the first two characters go unchecked, so a
// bare "1a" reads as 0, as the back ends have always been read.
quint64 addressFromText(const QString &text)
{
    // "0x7f00" is read from "7f00" and gives 32512. Text that fails, or overflows 64 bits, gives 0
    // and not UnknownAddress, so it counts as a known address afterwards.
    bool ok = false;
    const quint64 value = text.midRef(2).toULongLong(&ok, 16);
    return ok ? value : 0;
}

bool flagFromText(const QString &text)
{
    // "1" and "-1" are true; "0", an empty text and words such as "true" are false.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value != 0;
}

QString attributeText(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toString();
}

} // namespace

PositionResponse::PositionResponse()
    : Response(QString())
{
}

PositionResponse::PositionResponse(const QString &file, int line, const QString &function)
    : Response(QString())
    , file(file)
    , line(line)
    , function(function)
    , is_function(!function.isEmpty())
{
}

void PositionResponse::setContent(const QString &file, int line, bool isFunction,
                                  const QString &function, const QString &object)
{
    // The parameters hide the members, hence "this->". The address is not part of the content and
    // keeps its value.
    this->file = file;
    this->line = line;
    this->is_function = isFunction;
    this->function = function;
    this->object = object;
}

void PositionResponse::setFunction(const QString &name)
{
    function = name;
    is_function = !name.startsWith(QLatin1String("0x"));
}

QString PositionResponse::addressText(quint64 address)
{
    // No padding: 32512 becomes "0x7f00". addressFromText() relies on the two-character prefix.
    return QLatin1String("0x") + QString::number(address, 16);
}

void PositionResponse::readAttributes(const QString &, const QXmlStreamAttributes &attributes)
{
    file = attributeText(attributes, fileWord);
    // A missing or malformed number gives 0 here, not -1; hasFileAndLine() rejects both.
    line = attributes.value(lineWord).toInt();
    function = attributeText(attributes, functionWord);
    object = attributeText(attributes, objectWord);
    is_function = flagFromText(attributeText(attributes, isFunctionWord));
    // Without the attribute the member is left alone, which in a new object means UnknownAddress.
    if (attributes.hasAttribute(addressWord))
        address = addressFromText(attributeText(attributes, addressWord));
}

void PositionResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Zero is a known address and is written as "0x0".
    if (address != UnknownAddress)
        writer.writeAttribute(addressWord, addressText(address));
    writer.writeAttribute(fileWord, file);
    writer.writeAttribute(lineWord, QString::number(line));
    writer.writeAttribute(isFunctionWord, QString::number(is_function ? 1 : 0));
    writer.writeAttribute(functionWord, function);
    writer.writeAttribute(objectWord, object);
}

QDomDocument *PositionResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(POSITION);
    // A handle to the document's own node, so attributes set on it end up in the document.
    QDomElement root = doc->documentElement();
    if (address != UnknownAddress)
        root.setAttribute(addressWord, addressText(address));
    root.setAttribute(fileWord, file);
    root.setAttribute(lineWord, QString::number(line));
    root.setAttribute(isFunctionWord, QString::number(is_function ? 1 : 0));
    root.setAttribute(functionWord, function);
    root.setAttribute(objectWord, object);
    return doc;
}

bool PositionResponse::readData(const QDomElement &element)
{
    // Checked before anything is assigned, so a foreign element leaves the position unchanged.
    if (element.tagName() != RESPONSE || element.attribute(NAME) != POSITION)
        return false;
    file = element.attribute(fileWord);
    function = element.attribute(functionWord);
    object = element.attribute(objectWord);
    bool lineRead = false;
    line = element.attribute(lineWord).toInt(&lineRead, 10);
    if (element.hasAttribute(addressWord))
        address = addressFromText(element.attribute(addressWord));
    is_function = flagFromText(element.attribute(isFunctionWord));
    // An empty "file" is accepted as long as the attribute exists; a line such as "12a" is not.
    return element.hasAttribute(fileWord) && lineRead;
}

QString PositionResponse::toFriendlyString() const
{
    // The placeholder counts as no name, so the address takes its place below.
    const QString fn = function == QLatin1String("??") ? QString() : function;
    QString fileText;
    if (!file.isEmpty()) {
        fileText = PathString(InternStringCache::intern(file)).fileName() + QLatin1Char(':')
            + QString::number(line);
    }
    QString text = fn.isEmpty() ? addressText(address) : fn;
    if (!fileText.isEmpty())
        text += QLatin1String(" (") + fileText + QLatin1Char(')');
    if (!object.isEmpty())
        text += tr(" from ") + object;
    return text;
}

bool PositionResponse::isDmalloc() const
{
    // Tested before the file, so that frames without source information are recognized too.
    if (function.startsWith(QLatin1String("dmalloc"))
        || function.startsWith(QLatin1String("_dmalloc")))
        return true;
    if (file.isEmpty())
        return false;
    const QString name = PathString(file).fileName();
    // The whole file name must match, in whatever directory: "/x/malloc.c" counts, "mymalloc.c"
    // does not.
    return name == QLatin1String("malloc.c") || name == QLatin1String("dmallocc.cc");
}

bool PositionResponse::shouldIgnore() const
{
    // Asked first, so the flag overrides the frame test altogether.
    if (suiteEnvFlag("ALLOW_DMALLOC_DEBUGGING"))
        return false;
    return isDmalloc();
}
