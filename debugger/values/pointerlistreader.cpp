#include "pointerlistreader.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/markuptokens.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/numbertext.h"

#include <algorithm>

namespace {

// The depth Response::parseDocument allows a text; a deeper one goes to it
// for its refusal.
const int maxDocumentDepth = 1000;

const QLatin1String RANK_ELEMENT("rank");
const QLatin1String SITE_ELEMENT("site");
const QLatin1String INCOMPLETE_ATTRIBUTE("incomplete");
const QLatin1String POSITION_ELEMENT("position");
const QLatin1String SIZE_ELEMENT("size");
const QLatin1String COUNT_ELEMENT("count");
const QLatin1String POINTERS_ELEMENT("pointers");
const QLatin1String ADDRESS_ELEMENT("address");
const QLatin1String MEMKIND_ELEMENT("memkind");

// The document leaves out a run of text that is all white space in
// Unicode's sense.
bool isWhitespaceOnly(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// A number with C's prefixes: 0x hexadecimal, a leading 0 octal.
bool toAddress(const QString &text, quint64 *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.at(0) < QLatin1Char('0') || trimmed.at(0) > QLatin1Char('9'))
        return false;
    bool ok = false;
    const quint64 v = trimmed.toULongLong(&ok, 0);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

PointerListReader::PointerListReader(const QString &text)
    : m_source(text)
{
}

PointerListReader::~PointerListReader() = default;

// The next token, or Invalid for an XML error or a text left to another
// reader.
QXmlStreamReader::TokenType PointerListReader::next()
{
    const QXmlStreamReader::TokenType token = m_tokens->next();
    if (token == QXmlStreamReader::StartElement) {
        if (++m_depth > maxDocumentDepth)
            return QXmlStreamReader::Invalid;
    } else if (token == QXmlStreamReader::EndElement) {
        --m_depth;
    }
    return token;
}

// From a start tag past its end tag.
bool PointerListReader::skipElement()
{
    const int depth = m_depth;
    while (m_depth >= depth) {
        if (next() == QXmlStreamReader::Invalid)
            return false;
    }
    return true;
}

// Past text, comments and the like to the next child's start tag, or to
// the end tag of the element being read.
PointerListReader::ChildStep PointerListReader::nextChild()
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Invalid:
            return ChildStep::Error;
        case QXmlStreamReader::EndElement:
            return ChildStep::End;
        case QXmlStreamReader::StartElement:
            return ChildStep::Child;
        default:
            break;
        }
    }
}

// From a start tag past its end tag: the text of the element and all
// inside it, as QDomElement::text() gives it on the document route's tree,
// into m_text (whose storage is kept from one element to the next).
bool PointerListReader::readText()
{
    const int depth = m_depth;
    m_text.resize(0);
    m_run.resize(0);
    for (;;) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::Characters && !m_tokens->isCDATA()) {
            m_run.append(m_tokens->text());
            continue;
        }
        if (!m_run.isEmpty()) {
            if (!isWhitespaceOnly(m_run))
                m_text.append(m_run);
            m_run.resize(0);
        }
        switch (token) {
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::Characters:
            m_text.append(m_tokens->text());
            break;
        case QXmlStreamReader::EndElement:
            if (m_depth < depth)
                return true;
            break;
        default:
            break;
        }
    }
}

// The element's text as a string of its own: never null, as the document's.
bool PointerListReader::readText(QString *text)
{
    if (!readText())
        return false;
    *text = m_text.isEmpty() ? QString(QLatin1String("")) : QString(m_text.constData(), m_text.size());
    return true;
}

bool PointerListReader::readNumber(quint64 *value)
{
    return readText() && numbertext::toUInt64(m_text, value);
}

bool PointerListReader::read()
{
    bool ok = false;
    {
        PlainMarkupTokens plain(m_source);
        m_plain = true;
        ok = readWith(plain);
    }
    if (!ok) {
        StreamMarkupTokens general(m_source);
        m_plain = false;
        ok = readWith(general);
    }
    m_tokens = nullptr;
    return ok;
}

bool PointerListReader::readWith(MarkupTokens &tokens)
{
    m_tokens = &tokens;
    m_depth = 0;
    m_envelope.clear();
    m_haveRank = false;
    m_rank = 0;
    m_root.reset(new Site);
    m_rootFields = RootFields();
    m_lastMemkind = QString();
    QXmlStreamReader::TokenType token;
    do {
        token = next();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return false;
    } while (token != QXmlStreamReader::StartElement);
    if (m_tokens->qualifiedName() != RESPONSE)
        return false;
    m_envelope = m_tokens->attributes();
    if (m_envelope.value(NAME) != POINTERLIST)
        return false;

    bool haveSite = false;
    for (;;) {
        token = next();
        if (token == QXmlStreamReader::Invalid)
            return false;
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = m_tokens->qualifiedName();
        if (name == RANK_ELEMENT && !m_haveRank) {
            QString text;
            if (!readText(&text))
                return false;
            bool ok = false;
            m_rank = text.toInt(&ok, 10);
            if (!ok)
                return false;
            m_haveRank = true;
        } else if (name == SITE_ELEMENT && !haveSite) {
            haveSite = true;
            if (!readSite(*m_root, 1, &m_rootFields))
                return false;
        } else if (!skipElement()) {
            return false;
        }
    }
    // Whatever follows the answer must still be well-formed.
    while (!m_tokens->atEnd()) {
        if (next() == QXmlStreamReader::Invalid)
            return false;
    }
    return haveSite;
}

// From a site's start tag past its end tag. The tree of a text is at most
// maxDocumentDepth deep, below maxTreeNesting: the level is kept for that
// guard alone.
bool PointerListReader::readSite(Site &site, int level, RootFields *fields)
{
    if (level > maxTreeNesting)
        return false;
    const QXmlStreamAttributes attributes = m_tokens->attributes();
    if (attributes.hasAttribute(INCOMPLETE_ATTRIBUTE)) {
        site.incomplete = attributes.value(INCOMPLETE_ATTRIBUTE) == YES;
        if (fields)
            fields->incomplete = true;
    }
    bool havePosition = false;
    bool haveSize = false;
    bool haveCount = false;
    bool havePointers = false;
    for (ChildStep step; (step = nextChild()) != ChildStep::End;) {
        if (step == ChildStep::Error)
            return false;
        const QStringRef name = m_tokens->qualifiedName();
        bool ok = true;
        if (name == SITE_ELEMENT) {
            Site &child = site.appendChild();
            ok = readSite(child, level + 1, nullptr);
            // Later children of an equal position stay behind the first.
            if (ok && !site.m_firstChildAt.contains(child.position))
                site.m_firstChildAt.insert(child.position, &child);
        } else if (name == POSITION_ELEMENT && !havePosition) {
            havePosition = true;
            ok = readText(&site.position);
        } else if (name == SIZE_ELEMENT && !haveSize) {
            haveSize = true;
            ok = readNumber(&site.size);
        } else if (name == COUNT_ELEMENT && !haveCount) {
            haveCount = true;
            ok = readNumber(&site.count);
        } else if (name == POINTERS_ELEMENT && !havePointers) {
            havePointers = true;
            ok = readPointers(site);
        } else {
            ok = skipElement();
        }
        if (!ok)
            return false;
    }
    if (fields) {
        fields->position = havePosition;
        fields->size = haveSize;
        fields->count = haveCount;
    }
    return true;
}

// Every child element of "pointers" is a block, whatever its name.
bool PointerListReader::readPointers(Site &site)
{
    for (ChildStep step; (step = nextChild()) != ChildStep::End;) {
        if (step == ChildStep::Error || !readBlock(site))
            return false;
    }
    return true;
}

bool PointerListReader::readBlock(Site &site)
{
    PointerListResponse::Pointer pointer;
    bool haveAddress = false;
    bool haveSize = false;
    bool haveMemkind = false;
    bool ok = true;
    for (ChildStep step; (step = nextChild()) != ChildStep::End;) {
        if (step == ChildStep::Error)
            return false;
        const QStringRef name = m_tokens->qualifiedName();
        // The document reader checks the address before the size; either
        // failing fails the block, so the order does not show.
        if (name == ADDRESS_ELEMENT && !haveAddress) {
            haveAddress = true;
            if (!readText())
                return false;
            ok = ok && toAddress(m_text, &pointer.address);
        } else if (name == SIZE_ELEMENT && !haveSize) {
            haveSize = true;
            if (!readText())
                return false;
            ok = ok && numbertext::toUInt64(m_text, &pointer.size);
        } else if (name == MEMKIND_ELEMENT && !haveMemkind) {
            haveMemkind = true;
            if (!readText())
                return false;
            // The kinds are few: equal texts share one string.
            if (m_lastMemkind.isNull() || m_text != m_lastMemkind)
                m_lastMemkind = m_text.isEmpty() ? QString(QLatin1String(""))
                                                 : QString(m_text.constData(), m_text.size());
            pointer.memkind = m_lastMemkind;
        } else if (!skipElement()) {
            return false;
        }
    }
    if (!haveAddress || !haveSize || !haveMemkind || !ok)
        return false;
    site.pointers.append(pointer);
    return true;
}

void PointerListReader::apply(PointerListResponse &response)
{
    if (m_haveRank)
        response.m_rank = m_rank;
    Site &root = response.m_root;
    if (m_rootFields.incomplete)
        root.incomplete = m_root->incomplete;
    if (m_rootFields.position)
        root.position = m_root->position;
    if (m_rootFields.size)
        root.size = m_root->size;
    if (m_rootFields.count)
        root.count = m_root->count;
    root.pointers += m_root->pointers;
    root.m_children.reserve(root.m_children.size() + m_root->m_children.size());
    for (auto &child : m_root->m_children) {
        Site *moved = child.get();
        root.m_children.push_back(std::move(child));
        if (!root.m_firstChildAt.contains(moved->position))
            root.m_firstChildAt.insert(moved->position, moved);
    }
    m_root.reset();
    response.readEnvelope(m_envelope);
    response.setValid(true);
}
