/*
 * Cuts an answer text into start tags, end tags and runs of text, through QXmlStreamReader for
 * general XML or through a scanner of its own for the plain form. In the scanner, next() calls
 * readToken(), which looks at the character at m_pos and goes on to startTag(), endTag() or the
 * text loop. The stack m_open keeps the names of the open elements between calls: end tags are
 * matched against it, and the root is closed once it is empty. nextChild(), skipElement() and
 * readElementText() draw on the same tokens and move the same position.
 */
#include "markuptokens.h"

#include <cstring>

namespace {

using plainmarkup::isBlank;
using plainmarkup::isPlainCharacter;

using plainmarkup::sameText;

} // namespace

StreamMarkupTokens::StreamMarkupTokens(const QString &text)
    : m_reader(text)
{
    // As the document route parses: qualified names, no namespaces.
    m_reader.setNamespaceProcessing(false);
}

QXmlStreamReader::TokenType StreamMarkupTokens::next()
{
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    // QXmlStreamReader records no error for a document type and would read on after it, so a
    // caller has to stop at this Invalid.
    return token == QXmlStreamReader::DTD ? QXmlStreamReader::Invalid : token;
}

// Keeps the address of the text, not a copy: the string has to outlive this object and the
// references taken from it, and must stay unchanged meanwhile.
PlainMarkupTokens::PlainMarkupTokens(const QString &text)
    : m_source(&text)
    , m_data(text.constData())
    , m_size(text.size())
{
}

void PlainMarkupTokens::skipBlanks()
{
    int pos = m_pos;
    while (pos < m_size && isBlank(m_data[pos].unicode()))
        ++pos;
    m_pos = pos;
}

// Leaves m_pos alone when no name starts here. A colon ends the name: of "<a:b>" it reads "a", and
// startTag() then refuses the ':'.
bool PlainMarkupTokens::readName(QStringRef *name)
{
    const int start = m_pos;
    const int end = plainmarkup::nameEnd(m_data, start, m_size);
    if (end == start)
        return false;
    m_pos = end;
    *name = QStringRef(m_source, start, end - start);
    return true;
}

// Names beginning with "xml" in any letter case are the XML standard's.
bool PlainMarkupTokens::isReservedName(const QStringRef &name)
{
    if (name.size() < 3)
        return false;
    const QChar *c = name.unicode();
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'X' is 0x58 and becomes 0x78,
    // 'x'.
    return (c[0].unicode() | 0x20) == 'x' && (c[1].unicode() | 0x20) == 'm'
            && (c[2].unicode() | 0x20) == 'l';
}

// The first match is the only one, as readAttribute() refuses a repeated name. The pointer leads
// into m_attributes and holds until the next start tag is read.
const QPair<QStringRef, QStringRef> *
PlainMarkupTokens::Attributes::find(const QString &qualifiedName) const
{
    const QStringRef name(&qualifiedName);
    for (const auto &attribute : m_tokens.m_attributes) {
        if (sameText(attribute.first, name))
            return &attribute;
    }
    return nullptr;
}

bool PlainMarkupTokens::Attributes::hasAttribute(const QString &qualifiedName) const
{
    return find(qualifiedName) != nullptr;
}

QStringRef PlainMarkupTokens::Attributes::value(const QString &qualifiedName) const
{
    const auto *attribute = find(qualifiedName);
    return attribute ? attribute->second : QStringRef();
}

// Starts on the first character of the name and ends past the closing quote: for id="7" at
// position 10 the value starts at 14, its closing quote is at 15 and m_pos becomes 16.
bool PlainMarkupTokens::readAttribute()
{
    QStringRef name;
    if (!readName(&name) || isReservedName(name))
        return false;
    skipBlanks();
    if (m_pos >= m_size || m_data[m_pos] != QLatin1Char('='))
        return false;
    ++m_pos;
    skipBlanks();
    if (m_pos >= m_size)
        return false;
    const QChar quote = m_data[m_pos];
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
        return false;
    const int start = ++m_pos;
    const ushort end = quote.unicode();
    int pos = start;
    for (; pos < m_size; ++pos) {
        const ushort c = m_data[pos].unicode();
        if (c == end)
            break;
        // Tabs and line feeds are refused here though text may hold them: XML turns them into
        // spaces in attribute values, so the raw characters would not be the value.
        if (!isPlainCharacter(c))
            return false;
    }
    m_pos = pos;
    if (m_pos >= m_size)
        return false;
    const QStringRef value(m_source, start, m_pos - start);
    ++m_pos;
    for (const auto &attribute : qAsConst(m_attributes)) {
        if (sameText(attribute.first, name))
            return false;
    }
    m_attributes.append(qMakePair(name, value));
    return true;
}

QString PlainMarkupTokens::nameString(const QStringRef &name)
{
    // By length, so that a name is compared with few others.
    static const QVector<QString> names[] = {
        {}, {}, {},
        {QStringLiteral("uid"), QStringLiteral("tag"), QStringLiteral("rns")},
        {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("item"),
         QStringLiteral("path"), QStringLiteral("more"), QStringLiteral("node"),
         QStringLiteral("file"), QStringLiteral("line")},
        {QStringLiteral("nodes"), QStringLiteral("count"), QStringLiteral("index")},
        {QStringLiteral("target"), QStringLiteral("ranges")},
        {QStringLiteral("command"), QStringLiteral("success"), QStringLiteral("address")},
        {QStringLiteral("response"), QStringLiteral("function")},
        {QStringLiteral("parameter"), QStringLiteral("processes")},
        {QStringLiteral("targetpath")},
    };
    const int size = name.size();
    if (size < int(sizeof(names) / sizeof(names[0]))) {
        for (const QString &known : names[size]) {
            // The row was picked by length, and the comparison reads that many characters of the
            // known name: a name put in a row for longer names would be read past its end.
            if (std::memcmp(known.constData(), name.unicode(), size_t(size) * sizeof(QChar)) == 0)
                return known;
        }
    }
    return name.toString();
}

QXmlStreamAttributes PlainMarkupTokens::attributes() const
{
    QXmlStreamAttributes attributes;
    attributes.reserve(m_attributes.size());
    for (const auto &attribute : m_attributes) {
        // Answers of one kind repeat their attribute names: each is made
        // into a string once.
        QString name;
        for (const QString &known : qAsConst(m_names)) {
            if (sameText(QStringRef(&known), attribute.first)) {
                name = known;
                break;
            }
        }
        // Null can stand for "not found", since a name read from a tag has at least one character.
        if (name.isNull()) {
            name = nameString(attribute.first);
            if (m_names.size() < maxNames)
                m_names.append(name);
        }
        attributes.append(name, attribute.second.toString());
    }
    return attributes;
}

bool PlainMarkupTokens::isPlain(const QString &text)
{
    PlainMarkupTokens tokens(text);
    for (;;) {
        switch (tokens.next()) {
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::EndDocument:
            return true;
        default:
            break;
        }
    }
}

// Entered with m_pos on '<'. Declarations, comments and CDATA sections fail at the name, because
// '?' and '!' cannot start one.
QXmlStreamReader::TokenType PlainMarkupTokens::startTag()
{
    ++m_pos; // '<'
    QStringRef name;
    // Names the XML standard keeps for itself are left to the parser.
    if (!readName(&name) || isReservedName(name))
        return QXmlStreamReader::Invalid;
    // An Attributes object made for an earlier tag reads this same list and shows the new tag from
    // here on.
    m_attributes.clear();
    for (;;) {
        if (m_pos >= m_size)
            return QXmlStreamReader::Invalid;
        const ushort c = m_data[m_pos].unicode();
        if (c == '>') {
            ++m_pos;
            break;
        }
        if (c == '/') {
            if (m_pos + 1 >= m_size || m_data[m_pos + 1] != QLatin1Char('>'))
                return QXmlStreamReader::Invalid;
            m_pos += 2;
            // The element still goes on m_open below; readToken() gives its end tag at the next
            // call.
            m_selfClosed = true;
            break;
        }
        // An attribute follows blanks only.
        if (!isBlank(c))
            return QXmlStreamReader::Invalid;
        skipBlanks();
        if (m_pos < m_size && (m_data[m_pos] == QLatin1Char('>') || m_data[m_pos] == QLatin1Char('/')))
            continue;
        if (!readAttribute())
            return QXmlStreamReader::Invalid;
    }
    m_started = true;
    m_open.append(name);
    m_name = name;
    return QXmlStreamReader::StartElement;
}

QXmlStreamReader::TokenType PlainMarkupTokens::endTag()
{
    m_pos += 2; // "</"
    QStringRef name;
    if (!readName(&name) || m_open.isEmpty() || !sameText(name, m_open.last()))
        return QXmlStreamReader::Invalid;
    skipBlanks();
    if (m_pos >= m_size || m_data[m_pos] != QLatin1Char('>'))
        return QXmlStreamReader::Invalid;
    ++m_pos;
    m_open.removeLast();
    m_rootClosed = m_open.isEmpty();
    m_name = name;
    return QXmlStreamReader::EndElement;
}

// Invalid is final: the text is left to another reader.
QXmlStreamReader::TokenType PlainMarkupTokens::next()
{
    if (m_failed)
        return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType token = readToken();
    // A failure can leave m_pos in the middle of a tag, where reading on would give false tokens.
    m_failed = token == QXmlStreamReader::Invalid;
    return token;
}

// Blanks before the root are Invalid as well: text is taken only once a start tag has set
// m_started.
QXmlStreamReader::TokenType PlainMarkupTokens::readToken()
{
    if (m_atEnd)
        return QXmlStreamReader::Invalid;
    // Has to come before the check for the end of the text: when the whole text is "<a/>", m_pos
    // already stands at the end while the element's end tag is still due.
    if (m_selfClosed) {
        m_selfClosed = false;
        m_name = m_open.last();
        m_open.removeLast();
        m_rootClosed = m_open.isEmpty();
        return QXmlStreamReader::EndElement;
    }
    if (m_rootClosed) {
        skipBlanks();
        if (m_pos < m_size)
            return QXmlStreamReader::Invalid;
        m_atEnd = true;
        return QXmlStreamReader::EndDocument;
    }
    if (m_pos >= m_size)
        return QXmlStreamReader::Invalid;
    if (m_data[m_pos] == QLatin1Char('<')) {
        if (m_pos + 1 < m_size && m_data[m_pos + 1] == QLatin1Char('/'))
            return m_started ? endTag() : QXmlStreamReader::Invalid;
        return startTag();
    }
    // Text: inside the root only.
    if (!m_started)
        return QXmlStreamReader::Invalid;
    const int start = m_pos;
    int pos = start;
    for (; pos < m_size; ++pos) {
        const ushort c = m_data[pos].unicode();
        if (c == '<')
            break;
        if (!isPlainCharacter(c) && c != '\t' && c != '\n')
            return QXmlStreamReader::Invalid;
        // A '>' alone is allowed in text, "]]>" is not. The distance check keeps both looks back
        // inside this run.
        if (c == '>' && pos - start >= 2 && m_data[pos - 1] == QLatin1Char(']')
            && m_data[pos - 2] == QLatin1Char(']'))
            return QXmlStreamReader::Invalid;
    }
    m_pos = pos;
    if (m_pos >= m_size)
        return QXmlStreamReader::Invalid;
    m_text = QStringRef(m_source, start, m_pos - start);
    return QXmlStreamReader::Characters;
}

// The caller has to read or skip a child before asking for the next one; otherwise the child's own
// children and end tag are reported instead.
PlainMarkupTokens::ChildStep PlainMarkupTokens::nextChild()
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return ChildStep::Child;
        case QXmlStreamReader::EndElement:
            return ChildStep::End;
        case QXmlStreamReader::Characters:
            break;
        default:
            return ChildStep::Error;
        }
    }
}

bool PlainMarkupTokens::skipElement()
{
    // A self-closed start tag is still open here: its end comes next.
    const int depth = m_open.size();
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::EndElement:
            // The end of an inner element brings the count back to depth; the skipped element's
            // own end goes below it. To skip b in "<a><b/></a>", depth is 2 and its end leaves 1.
            if (m_open.size() < depth)
                return true;
            break;
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Characters:
            break;
        default:
            return false;
        }
    }
}

bool PlainMarkupTokens::readElementText(QString *text)
{
    const int depth = m_open.size();
    QString result;
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Characters:
            // Runs in child elements stand deeper and are left out: "<a>x<b>y</b>z</a>" gives
            // "xz".
            if (m_open.size() == depth) {
                if (result.isEmpty())
                    result = m_text.toString();
                else
                    result.append(m_text);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (m_open.size() < depth) {
                *text = result.isEmpty() ? QString(QLatin1String("")) : result;
                return true;
            }
            break;
        case QXmlStreamReader::StartElement:
            break;
        default:
            return false;
        }
    }
}
