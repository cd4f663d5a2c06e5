#include "response.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/plaindocument.h"
#include "common/protocol/protocolconstants.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STRIX_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define STRIX_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define STRIX_POISON(block, size) ((void)(block), (void)(size))
#define STRIX_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

CompactSet<int> rankSetFromText(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// QDom builds, writes and frees its tree recursively, so a text nested a few
// ten thousand levels deep overflows the stack. No answer comes near this.
const int maxDomDepth = 1000;

// Characters XML 1.0 does not allow. A back end writing with Qt 5 puts them
// into its text as they are; QDom takes them, the streaming parser stops.
bool isOutsideXml(QChar c)
{
    const ushort u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff;
}

// The text as the streaming parser should see it to judge what QDom will
// build: characters outside XML become blanks. A blank adds no markup, so
// the elements seen are those QDom builds, or the text is refused.
QString withoutNonXmlCharacters(const QString &text)
{
    const auto bad = std::find_if(text.cbegin(), text.cend(), isOutsideXml);
    if (bad == text.cend())
        return text;
    QString copy = text;
    for (QChar &c : copy) {
        if (isOutsideXml(c))
            c = QLatin1Char(' ');
    }
    return copy;
}

// QDom reads what the streaming parser reads, except that it keeps the last
// of two attributes of the same name where the streaming parser (and with
// it routing by the first) stops, and that it expands entities without
// looking at the depth they build. So a text goes to QDom only when the
// streaming parser reads it whole: no repeated attribute, no internal
// subset, elements nested at most maxDomDepth deep as parsed.
bool checkStructure(const QString &text, QString *error)
{
    QXmlStreamReader reader(withoutNonXmlCharacters(text));
    reader.setNamespaceProcessing(false); // as QDom's setContent(text)
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (Response::hasInternalSubset(reader)) {
                *error = QStringLiteral("document type with an internal subset");
                return false;
            }
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > maxDomDepth) {
                *error = QStringLiteral("elements nested more than %1 levels deep")
                                 .arg(maxDomDepth);
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

// The attributes of a plain start tag, kept past the next tag, with the
// lookups the envelope reader uses.
class PlainEnvelope
{
public:
    explicit PlainEnvelope(const PlainMarkupTokens::Attributes &attributes)
    {
        for (int i = 0; i < attributes.count(); ++i)
            m_attributes.append(qMakePair(attributes.nameAt(i), attributes.valueAt(i)));
    }
    bool hasAttribute(const QString &name) const { return find(name) != nullptr; }
    QStringRef value(const QString &name) const
    {
        const auto *attribute = find(name);
        return attribute ? attribute->second : QStringRef();
    }

private:
    const QPair<QStringRef, QStringRef> *find(const QString &name) const
    {
        for (const auto &attribute : m_attributes) {
            if (attribute.first == name)
                return &attribute;
        }
        return nullptr;
    }
    QVarLengthArray<QPair<QStringRef, QStringRef>, 8> m_attributes;
};

bool isWhitespaceOnly(const QString &text)
{
    // Unicode's white space, as QDom judges it: a lone no-break space goes too.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Builds in one streaming pass the tree QDom's setContent(text) builds:
// qualified names, no namespace processing, whitespace-only text left out.
// QDom's own parser reads a character at a time and costs several times
// more on the large answers (stack trees, pointer lists) that use the tree.
bool buildDocument(QDomDocument &doc, const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    // A default QDomDocument has no record behind it yet; nodes appended to a
    // copy of it would be lost.
    doc = QDomDocument(QDomDocumentType());
    QDomNode parent = doc;
    int depth = 0;
    // The reader may hand one run of text over in pieces (around entity
    // references): QDom keeps the run as one node and drops it only when the
    // whole run is whitespace.
    QString pendingText;
    const auto flushText = [&] {
        if (pendingText.isEmpty())
            return;
        if (depth > 0 && !isWhitespaceOnly(pendingText))
            parent.appendChild(doc.createTextNode(pendingText));
        pendingText.clear();
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token != QXmlStreamReader::Characters || reader.isCDATA())
            flushText();
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // QDom keeps the declaration as a processing instruction.
            if (!reader.documentVersion().isEmpty()) {
                QString data = QStringLiteral("version='%1'").arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding());
                if (reader.isStandaloneDocument())
                    data += QStringLiteral(" standalone='yes'");
                doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), data));
            }
            break;
        case QXmlStreamReader::DTD:
            if (Response::hasInternalSubset(reader)) {
                *error = QStringLiteral("document type with an internal subset");
                return false;
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDomDepth) {
                *error = QStringLiteral("elements nested more than %1 levels deep")
                                 .arg(maxDomDepth);
                return false;
            }
            QDomElement element = doc.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(),
                                     attribute.value().toString());
            parent = parent.appendChild(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            parent = parent.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                parent.appendChild(doc.createCDATASection(reader.text().toString()));
            else
                pendingText.append(reader.text());
            break;
        case QXmlStreamReader::Comment:
            parent.appendChild(doc.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            parent.appendChild(doc.createProcessingInstruction(
                    reader.processingInstructionTarget().toString(),
                    reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        *error = reader.errorString();
        doc.clear();
        return false;
    }
    return true;
}

} // namespace

bool Response::parseDocument(QDomDocument &doc, const QString &text, QString *error)
{
    // The plain form the back ends write needs no general parser.
    if (buildPlainDocument(doc, text, maxDomDepth))
        return true;
    // Characters outside XML stop the streaming parser but QDom keeps them
    // in the text it builds: such a rare text goes the old way.
    if (std::find_if(text.cbegin(), text.cend(), isOutsideXml) == text.cend())
        return buildDocument(doc, text, error);
    return checkStructure(text, error) && doc.setContent(text, error);
}

namespace {

// Freed answer blocks of the calling thread by size, in steps of 16 bytes up
// to 1 KiB, each list at most maxPooledBlocks long. Plain data, so that it
// is there for answers freed while the thread ends; the closer below frees
// the blocks then. A kept block stays poisoned for the address sanitizer,
// so a use after free is still caught.
constexpr std::size_t poolStep = 16;
constexpr std::size_t poolClasses = 64;
constexpr int maxPooledBlocks = 64;

struct FreeBlock
{
    FreeBlock *next;
};

struct AnswerPool
{
    FreeBlock *heads[poolClasses];
    int counts[poolClasses];
    bool closed;
};

thread_local AnswerPool answerPool;

struct AnswerPoolCloser
{
    ~AnswerPoolCloser()
    {
        answerPool.closed = true;
        for (std::size_t k = 0; k < poolClasses; ++k) {
            while (FreeBlock *block = answerPool.heads[k]) {
                STRIX_UNPOISON(block, k * poolStep);
                answerPool.heads[k] = block->next;
                ::operator delete(block);
            }
            answerPool.counts[k] = 0;
        }
    }
};

thread_local AnswerPoolCloser answerPoolCloser;

std::size_t poolClass(std::size_t size)
{
    return (size + poolStep - 1) / poolStep;
}

} // namespace

void *Response::operator new(std::size_t size)
{
    const std::size_t k = poolClass(size);
    if (k >= poolClasses)
        return ::operator new(size);
    AnswerPool &pool = answerPool;
    if (FreeBlock *block = pool.heads[k]) {
        STRIX_UNPOISON(block, k * poolStep);
        pool.heads[k] = block->next;
        --pool.counts[k];
        return block;
    }
    return ::operator new(k * poolStep);
}

void Response::operator delete(void *block, std::size_t size)
{
    if (!block)
        return;
    const std::size_t k = poolClass(size);
    AnswerPool &pool = answerPool;
    if (k >= poolClasses || pool.closed || pool.counts[k] >= maxPooledBlocks) {
        ::operator delete(block);
        return;
    }
    // The closer is made on the thread's first kept block, so that the
    // thread's end frees them.
    (void)&answerPoolCloser;
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = pool.heads[k];
    pool.heads[k] = freed;
    ++pool.counts[k];
    STRIX_POISON(block, k * poolStep);
}

Response::Response() = default;

Response::Response(const QString &responseName)
    : m_responseName(responseName)
    , m_responseNamespace(QLatin1String(""))
{
}

Response::Response(const QString &responseNamespace, const QString &responseName)
    : m_responseName(responseName)
    , m_responseNamespace(responseNamespace)
{
}

Response::~Response() = default;

const QString &Response::noText()
{
    static const QString none;
    return none;
}

VNodeVariables *Response::toStruct() const
{
    return nullptr;
}

bool Response::merge(Command *, Response *)
{
    return false;
}

bool Response::isMergable() const
{
    return getTargetPath().isNull();
}

void Response::mergeAllRequiredResponsesOnHost(const QString &)
{
}

bool Response::readXml(QXmlStreamReader &, QString *)
{
    return false;
}

bool Response::useXmlStreamReader() const
{
    return false;
}

Response *Response::splitPartialResponse(int, const CompactSet<int> &, bool &split)
{
    split = false;
    return nullptr;
}

void Response::writeXml(QXmlStreamWriter &) const
{
}

QDomDocument *Response::toDoc() const
{
    return nullptr;
}

bool Response::readData(const QDomElement &)
{
    return true;
}

const CompactSet<int> &Response::storedNodeIds() const
{
    static const CompactSet<int> none;
    return m_nodeIds ? *m_nodeIds : none;
}

void Response::setNodeId(int nodeId)
{
    clearNodeIds();
    addNodeId(nodeId);
}

void Response::addNodeId(int nodeId)
{
    // Ranges end one past their last rank: the largest int is no rank.
    if (nodeId < std::numeric_limits<int>::max()) {
        if (!m_nodeIds)
            m_nodeIds.emplace();
        m_nodeIds->insertRange(Range<int>(nodeId, nodeId + 1), false);
    }
}

void Response::clearNodeIds()
{
    if (m_nodeIds)
        m_nodeIds->clear();
}

bool Response::hasNodeIds() const
{
    return m_nodeIds && !m_nodeIds->isEmpty();
}

QStringList Response::getSourcePaths() const
{
    return getSourcePath().split(QLatin1Char(','));
}

// Envelope, in this order and only when set: command, uid, tag, nodes or
// else path, more, mergeAllRequired, targetpath, target, count. A cleared
// mergeAllRequired is written too where the class sets it by default.
QXmlStreamAttributes Response::envelopeAttributes() const
{
    QXmlStreamAttributes a;
    if (!m_commandName.isEmpty())
        a.append(QStringLiteral("command"), m_commandName);
    if (m_commandUid >= 0)
        a.append(QStringLiteral("uid"), QString::number(m_commandUid));
    if (m_tag != 0)
        a.append(QStringLiteral("tag"), QString::number(m_tag));
    if (hasNodeIds())
        a.append(CMD_NODES, storedNodeIds().toPaddedString(0));
    else if (!getSourcePath().isEmpty())
        a.append(QStringLiteral("path"), getSourcePath());
    if (m_more)
        a.append(QStringLiteral("more"), YES);
    if (m_mergeAllRequired)
        a.append(QStringLiteral("mergeAllRequired"), YES);
    else if (m_mergeAllRequiredByDefault)
        a.append(QStringLiteral("mergeAllRequired"), QStringLiteral("no"));
    if (!getTargetPath().isNull())
        a.append(QStringLiteral("targetpath"), getTargetPath());
    if (!getTarget().isNull())
        a.append(QStringLiteral("target"), getTarget());
    if (m_count != 0)
        a.append(QStringLiteral("count"), QString::number(m_count));
    return a;
}

QString Response::toString() const
{
    if (QDomDocument *doc = toDoc()) {
        QDomElement root = doc->documentElement();
        for (const QXmlStreamAttribute &a : envelopeAttributes())
            root.setAttribute(a.name().toString(), a.value().toString());
        const QString text = doc->toString(1);
        delete doc;
        return text;
    }

    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(RESPONSE);
    writer.writeAttribute(NAME, m_responseName);
    if (!m_responseNamespace.isEmpty())
        writer.writeAttribute(QStringLiteral("rns"), m_responseNamespace);
    writer.writeAttributes(envelopeAttributes());
    writeXml(writer);
    writer.writeEndElement();
    // The writer starts its output with a line break; the text does not.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    text += QLatin1Char('\n');
    return text;
}

void Response::setXMLContent(const QDomElement &element)
{
    m_null = !readData(element);
    if (m_null) {
        qWarning("Received invalid message: \n%s",
                 qPrintable(element.ownerDocument().toString(4)));
    }

    QXmlStreamAttributes attributes;
    const QDomNamedNodeMap nodes = element.attributes();
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.item(i);
        attributes.append(node.nodeName(), node.nodeValue());
    }
    readEnvelope(attributes);
}

template<typename Attributes>
void Response::readEnvelopeFrom(const Attributes &attributes)
{
    if (attributes.hasAttribute(QStringLiteral("command")))
        m_commandName = attributes.value(QStringLiteral("command")).toString();
    if (attributes.hasAttribute(QStringLiteral("uid")))
        m_commandUid = attributes.value(QStringLiteral("uid")).toInt();
    if (attributes.hasAttribute(QStringLiteral("tag")))
        m_tag = attributes.value(QStringLiteral("tag")).toInt();
    if (attributes.hasAttribute(CMD_NODES))
        m_nodeIds = rankSetFromText(attributes.value(CMD_NODES).toString());
    else if (attributes.hasAttribute(QStringLiteral("path")))
        routing().sourcePath = attributes.value(QStringLiteral("path")).toString();
    if (attributes.hasAttribute(NAME))
        m_responseName = attributes.value(NAME).toString();
    if (attributes.hasAttribute(QStringLiteral("rns")))
        m_responseNamespace = attributes.value(QStringLiteral("rns")).toString();
    else
        m_responseNamespace = QLatin1String("");
    if (attributes.hasAttribute(QStringLiteral("more")))
        m_more = attributes.value(QStringLiteral("more")) == YES;
    if (attributes.hasAttribute(QStringLiteral("mergeAllRequired")))
        m_mergeAllRequired = attributes.value(QStringLiteral("mergeAllRequired")) == YES;
    if (attributes.hasAttribute(QStringLiteral("targetpath")))
        routing().targetPath = attributes.value(QStringLiteral("targetpath")).toString();
    if (attributes.hasAttribute(QStringLiteral("target")))
        routing().target = attributes.value(QStringLiteral("target")).toString();
    if (attributes.hasAttribute(QStringLiteral("count")))
        m_count = attributes.value(QStringLiteral("count")).toInt();
}

void Response::readEnvelope(const QXmlStreamAttributes &attributes)
{
    readEnvelopeFrom(attributes);
}

void Response::setXMLContent(const QString &text)
{
    fromStringDom(text);
}

bool Response::fromString(const QString &text)
{
    return useXmlStreamReader() ? fromStringStream(text) : fromStringDom(text);
}

bool Response::readPlainXml(PlainMarkupTokens &, const QXmlStreamAttributes &)
{
    return false;
}

void Response::readStreamEnvelope(const QXmlStreamAttributes &attributes)
{
    readEnvelope(attributes);
    // This route differs from the document's in two fields: an absent "rns"
    // is a null namespace, and "path" is read beside "nodes".
    if (!attributes.hasAttribute(QStringLiteral("rns")))
        m_responseNamespace = QString();
    if (attributes.hasAttribute(CMD_NODES) && attributes.hasAttribute(QStringLiteral("path")))
        routing().sourcePath = attributes.value(QStringLiteral("path")).toString();
}

// The plain form the back ends write, when the answer has a reader for it.
// The envelope depends on nothing inside and the content on nothing in the
// envelope, so reading the envelope last gives the stream route's results.
bool Response::fromStringPlain(const QString &text)
{
    PlainMarkupTokens tokens(text);
    if (tokens.next() != QXmlStreamReader::StartElement || tokens.qualifiedName() != RESPONSE)
        return false;
    const QXmlStreamAttributes attributes = tokens.attributes();
    if (!attributes.hasAttribute(NAME) || !readPlainXml(tokens, attributes))
        return false;
    readStreamEnvelope(attributes);
    m_null = false;
    return true;
}

bool Response::fromStringStream(const QString &text)
{
    if (fromStringPlain(text))
        return true;

    QXmlStreamReader reader(text);
    if (!Response::readNextStartElement(reader) || reader.name() != RESPONSE) {
        m_null = true;
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(NAME)) {
        m_null = true;
        return false;
    }

    readStreamEnvelope(attributes);

    QString error;
    const bool ok = readXml(reader, &error);
    m_null = !ok;
    return ok;
}

bool Response::readPlainData(PlainTreeReader &)
{
    return false;
}

bool Response::readPlainDocument(const QString &text)
{
    PlainMarkupTokens tokens(text);
    if (tokens.next() != QXmlStreamReader::StartElement || tokens.qualifiedName() != RESPONSE)
        return false;
    // The envelope is read last, so that a text the plain reader leaves
    // changes nothing; the values stand in the text, which outlives this.
    const PlainEnvelope envelope(tokens.plainAttributes());
    PlainTreeReader reader(tokens, maxDomDepth);
    if (!readPlainData(reader) || !reader.atDocumentEnd())
        return false;
    m_null = false;
    readEnvelopeFrom(envelope);
    return true;
}

bool Response::fromStringDom(const QString &text)
{
    if (readPlainDocument(text))
        return true;
    QDomDocument doc;
    QString error;
    if (!parseDocument(doc, text, &error)) {
        qWarning("Received invalid message: \n%s\n, ignoring.\n\nParse error:%s",
                 qPrintable(text), qPrintable(error));
        m_null = true;
        return false;
    }
    // Routing looks at the first "response" element: a text whose root is
    // another element is no answer, however its content reads.
    if (doc.documentElement().tagName() != RESPONSE) {
        qWarning("Received invalid message: \n%s\n, ignoring: the root element is not a "
                 "response",
                 qPrintable(text));
        m_null = true;
        return true;
    }
    setXMLContent(doc.documentElement());
    return true;
}

void Response::mergeImpl(const Response *other)
{
    if (!other)
        return;
    if (other->m_count != 0) {
        // Counts arrive from the back ends: they saturate rather than overflow.
        m_count = int(qBound<qint64>(std::numeric_limits<int>::min(), qint64(m_count) + other->m_count,
                                     std::numeric_limits<int>::max()));
        if (m_routing && !m_routing->sourcePath.isNull())
            m_routing->sourcePath = QString();
        clearNodeIds();
        return;
    }
    if (other->hasNodeIds()) {
        if (!m_nodeIds)
            m_nodeIds.emplace();
        m_nodeIds->unite(*other->m_nodeIds, false);
        return;
    }
    const QString &theirs = other->getSourcePath();
    if (theirs.isEmpty())
        return;
    QString &mine = routing().sourcePath;
    if (mine.isEmpty()) {
        mine = theirs;
        return;
    }
    if (mine == theirs)
        return;
    mine += QLatin1Char(',');
    mine += theirs;
}

void Response::cancel(const CompactSet<int> &nodeIds)
{
    if (storedNodeIds().totalSize() != 1) {
        qWarning("Attempt to cancel uncancellable response: %s/%s (%d)",
                 qPrintable(m_responseName), qPrintable(m_commandName), m_commandUid);
    }
    cancelImpl(nodeIds);
}

void Response::cancelImpl(const CompactSet<int> &nodeIds)
{
    // Removing from no ranks leaves no ranks.
    if (!m_nodeIds)
        return;
    for (const Range<int> range : nodeIds)
        m_nodeIds->removeRange(range);
}

void Response::init()
{
    m_null = true;
    m_commandUid = -1;
    m_tag = 0;
    m_count = 0;
    m_more = false;
    m_mergeAllRequired = m_mergeAllRequiredByDefault;
    m_longlifeInterchange = false;
}

bool Response::sameSource(const Response *other, bool compareManyRanks) const
{
    const qint64 mine = storedNodeIds().totalSize();
    if (mine != other->storedNodeIds().totalSize())
        return false;
    if (mine == 0)
        return getSourcePath() == other->getSourcePath();
    if (mine == 1)
        return storedNodeIds() == other->storedNodeIds();
    return compareManyRanks && storedNodeIds() == other->storedNodeIds();
}

void Response::writeParam(QXmlStreamWriter &writer, const QString &name, const QString &value,
                          const QString &type)
{
    writer.writeStartElement(PARAMETER);
    writer.writeAttribute(NAME, name);
    writer.writeAttribute(TYPE, type);
    writer.writeCharacters(value);
    writer.writeEndElement();
}

QDomDocument *Response::newResponseDocument(const QString &responseName)
{
    auto *doc = new QDomDocument;
    QDomElement root = doc->createElement(RESPONSE);
    root.setAttribute(NAME, responseName);
    doc->appendChild(root);
    return doc;
}

QDomElement Response::appendParam(QDomElement &parent, const QString &name, const QString &type,
                                  const QString &text)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement parameter = doc.createElement(PARAMETER);
    parameter.setAttribute(NAME, name);
    parameter.setAttribute(TYPE, type);
    if (!text.isNull())
        parameter.appendChild(doc.createTextNode(text));
    parent.appendChild(parameter);
    return parameter;
}

bool Response::readParams(const QDomElement &element, const QString &responseName,
                          const ParamReader &read)
{
    if (element.tagName() != RESPONSE
        || (!responseName.isNull() && element.attribute(NAME) != responseName))
        return false;
    for (QDomElement p = element.firstChildElement(PARAMETER); !p.isNull();
         p = p.nextSiblingElement(PARAMETER)) {
        if (!read(p.attribute(NAME), p.attribute(TYPE), p))
            return false;
    }
    return true;
}

bool Response::readIntParam(const QDomElement &parameter, int *value)
{
    bool ok = false;
    *value = parameter.text().toInt(&ok, 10);
    return ok;
}

bool Response::isSpontaneous(const QString &responseName, int commandUid)
{
    return commandUid == -1 && responseName != INITSUCCEEDED && responseName != INITSTARTED
            && responseName != CONNECTION_ESTABLISHED;
}

bool Response::readNextStartElement(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Only a prolog has one; an answer declares no entities of its own.
        case QXmlStreamReader::DTD:
            if (hasInternalSubset(reader))
                return false;
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::StartElement:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Response::readNextEndElement(QXmlStreamReader &reader)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 0)
                return true;
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

bool Response::readNextEndElement(QXmlStreamReader &reader, const QString &elementName,
                                  QString *errorText)
{
    if (readNextEndElement(reader)) {
        if (reader.name() == elementName)
            return true;
        if (errorText) {
            *errorText = QObject::tr("failed to match '%1' start element with '%2' end element")
                                 .arg(elementName, reader.name().toString());
        }
        return false;
    }
    if (errorText)
        *errorText = QObject::tr("failed to read '%1' end element").arg(elementName);
    return false;
}

// doctype := "<!DOCTYPE" name [external id] ["[" internal subset "]"] ">";
// a "[" inside the quoted literals of the external id starts nothing.
bool Response::hasInternalSubset(const QXmlStreamReader &reader)
{
    if (reader.tokenType() != QXmlStreamReader::DTD)
        return false;
    const QStringRef text = reader.text();
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            return true;
        }
    }
    return false;
}
