/*
 * Builds answer objects from protocol text as its tags go by. parse chooses between a plain
 * tokenizer and the general XML reader, and both feed the same tag methods and text buffer. A
 * table shared by all parser objects maps answer names to constructors; each answer or nested
 * structure becomes the current handler, with its parents waiting on a stack. When a level ends,
 * its handler is passed to the parent, or the outermost answer is kept until takeResponse. Answers
 * are reference counted, and the parser holds one reference to each that it created.
 */
#include "kivsaxhandler.h"

#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/successresponse.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

// A function-local static exists from its first use, so insertMapping also works from the
// initialisers of other static objects.
QHash<QString, KIVSaxHandler::ResponseConstructor> &nameTable()
{
    static QHash<QString, KIVSaxHandler::ResponseConstructor> table;
    return table;
}

template<typename T>
Response *construct()
{
    return new T;
}

// A missing attribute gives a null string.
QString attributeText(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : QString();
}

} // namespace

KIVSaxHandler::KIVSaxHandler() = default;

KIVSaxHandler::~KIVSaxHandler()
{
    // Whatever was not handed on: unfinished answers of a broken text, or a
    // finished one nobody took.
    release(m_currentCreated);
    // Levels opened through getNestedStruct have a null created pointer, which release ignores;
    // those handlers were supplied by their parent.
    for (const Level &level : qAsConst(m_stack))
        release(level.created);
    release(m_response);
}

// Returns true only when the end of the document is reached; a token kind not listed here ends the
// parse as a failure.
bool KIVSaxHandler::parsePlain(const QString &text)
{
    PlainMarkupTokens tokens(text);
    for (;;) {
        switch (tokens.next()) {
        case QXmlStreamReader::StartElement:
            // Inside a skipped element tags are only counted and text is dropped, until endTag has
            // brought the depth back to 0.
            if (m_skipDepth > 0)
                ++m_skipDepth;
            else
                startTag(tokens.qualifiedName(), tokens.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endTag(tokens.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            if (m_skipDepth == 0)
                m_text += tokens.text();
            break;
        case QXmlStreamReader::EndDocument:
            return true;
        default:
            return false;
        }
    }
}

// Drops the parser's reference and deletes the answer if nobody else holds one. Null is allowed.
void KIVSaxHandler::release(Response *response)
{
    if (response && !response->ref.deref())
        delete response;
}

// Unlike release, this lets the count reach 0 without deleting. A second call returns null.
Response *KIVSaxHandler::takeResponse()
{
    Response *response = m_response;
    m_response = nullptr;
    if (response)
        response->ref.deref(); // count 0: the caller owns it now
    return response;
}

void KIVSaxHandler::buildMap()
{
    // The protocol's own answers; the debugger's register with insertMapping.
    QHash<QString, ResponseConstructor> &table = nameTable();
    // These two constructors need arguments, so construct cannot serve them; the cast gives the
    // lambda the common return type.
    table.insert(SUCCESS, [] { return static_cast<Response *>(new SuccessResponse(false, SUCCESS)); });
    table.insert(CONNECTION_ESTABLISHED, [] {
        return static_cast<Response *>(new ConnectionEstablishedResponse(CONNECTION_ESTABLISHED));
    });
    table.insert(CONNECTION_CLOSED, construct<ConnectionClosedResponse>);
    table.insert(INITSTARTED, construct<InitStartedResponse>);
}

void KIVSaxHandler::insertMapping(const QString &responseName, ResponseConstructor constructor)
{
    // The built-in names go in first. Were the table filled here before that, it would no longer
    // be empty and buildMap would never run; it also lets a registration replace a built-in one.
    if (nameTable().isEmpty())
        buildMap();
    nameTable().insert(responseName, constructor);
}

bool KIVSaxHandler::hasMapping(const QString &responseName)
{
    if (nameTable().isEmpty())
        buildMap();
    return nameTable().contains(responseName);
}

QStringList KIVSaxHandler::mappedNames()
{
    if (nameTable().isEmpty())
        buildMap();
    return nameTable().keys();
}

Response *KIVSaxHandler::createResponse(const QString &responseName)
{
    if (nameTable().isEmpty())
        buildMap();
    // value() gives a null constructor for an unknown name and, unlike operator[], adds no entry
    // for it.
    const ResponseConstructor constructor = nameTable().value(responseName);
    if (!constructor) {
        qWarning("Warning: Could not SAX parse %s response", qPrintable(responseName));
        return nullptr;
    }
    return constructor();
}

bool KIVSaxHandler::parse(const QString &text)
{
    // The plain form the back ends write is read without the general
    // parser; it is checked whole first, so that the handlers see a text
    // once, whichever way it is read.
    if (PlainMarkupTokens::isPlain(text))
        return parsePlain(text);

    // The protocol names elements without namespaces, and the handlers act
    // on the qualified name: namespace processing would only cost time.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    // atEnd also becomes true after an error, so malformed text ends the loop and hasError below
    // decides the result.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (Response::hasInternalSubset(reader))
                return false;
            break;
        case QXmlStreamReader::StartElement:
            if (m_skipDepth > 0)
                ++m_skipDepth;
            else
                startTag(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endTag(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            // Text may come in several pieces, hence the appending.
            if (m_skipDepth == 0)
                m_text += reader.text();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

// The protocol's element names and the current handler's are shared, not
// made anew for every tag.
QString KIVSaxHandler::nameText(const QStringRef &qualifiedName) const
{
    if (qualifiedName == m_elementName)
        return m_elementName;
    return PlainMarkupTokens::nameString(qualifiedName);
}

void KIVSaxHandler::startTag(const QStringRef &qualifiedName, const QXmlStreamAttributes &attributes)
{
    const QString name = nameText(qualifiedName);
    startElement(QString(), name, name, attributes);
}

void KIVSaxHandler::endTag(const QStringRef &qualifiedName)
{
    // With an unknown element holding one child, the depth goes 1, 2, 1, 0. The unknown element's
    // own end tag is consumed here too and never reaches endElement.
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    const QString name = nameText(qualifiedName);
    endElement(QString(), name, name);
}

void KIVSaxHandler::startElement(const QString &, const QString &, const QString &qualifiedName,
                                 const QXmlStreamAttributes &attributes)
{
    if (qualifiedName == RESPONSE) {
        startResponse(attributes);
    } else if (qualifiedName == PARAMETER) {
        // Kept beyond this tag, because the items that follow are reported under it.
        m_parameterName = attributeText(attributes, NAME);
    } else if (qualifiedName == ITEM) {
        // Reported at its end.
    } else {
        // The current handler decides which inner elements it knows; outside any answer there is
        // none to ask, and the element is skipped.
        SaxHandler *nested = m_current ? m_current->getNestedStruct(qualifiedName) : nullptr;
        if (nested) {
            pushHandler(qualifiedName, nested);
            nested->readAttributes(qualifiedName, attributes);
        } else {
            qWarning("Unrecognised entity \"%s\" under \"%s\"", qPrintable(qualifiedName),
                     qPrintable(m_elementName));
            m_skipDepth = 1;
        }
    }
    // Text is cleared at start tags only. After a list, the closing parameter tag therefore still
    // reports the last item's text through readParam, which handlers have to tolerate.
    m_text.clear();
}

void KIVSaxHandler::startResponse(const QXmlStreamAttributes &attributes)
{
    const QString name = attributeText(attributes, NAME);
    Response *response = createResponse(name);
    if (!response) {
        qWarning("Could not create response for \"%s\"", qPrintable(name));
        // Nothing inside an answer that does not exist can be read.
        m_skipDepth = 1;
        return;
    }
    response->ref.ref();
    // pushHandler saves the parent's created pointer and then resets the member to null, so the
    // new answer can be recorded only after it.
    pushHandler(name, response);
    m_currentCreated = response;

    // One pass over the envelope: a job's thread list has an answer per
    // thread.
    response->m_commandName = QString();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef key = attribute.qualifiedName();
        const QStringRef value = attribute.value();
        if (key == QLatin1String("command")) {
            response->m_commandName = value.toString();
        } else if (key == QLatin1String("uid")) {
            response->m_commandUid = value.toInt();
        } else if (key == QLatin1String("tag")) {
            response->m_tag = value.toInt();
        } else if (key == CMD_NODES) {
            CompactSet<int> nodes;
            nodes.fromString(value.toString());
            response->m_nodeIds = nodes;
        } else if (key == NAME) {
            response->m_responseName = name;
        } else if (key == QLatin1String("path")) {
            response->routing().sourcePath = value.toString();
        } else if (key == QLatin1String("more")) {
            response->m_more = value == YES;
        } else if (key == QLatin1String("mergeAllRequired")) {
            // As the other routes read it, so that a written answer reads
            // back the same.
            response->m_mergeAllRequired = value == YES;
        } else if (key == QLatin1String("targetpath")) {
            response->routing().targetPath = value.toString();
        } else if (key == QLatin1String("target")) {
            response->routing().target = value.toString();
        } else if (key == QLatin1String("count")) {
            response->m_count = value.toInt();
        }
    }

    // The answer sees the full attribute set after its envelope is filled, and picks out its own,
    // such as the pid of InitStartedResponse.
    response->readAttributes(RESPONSE, attributes);
    response->setValid(true);
}

void KIVSaxHandler::endElement(const QString &, const QString &, const QString &qualifiedName)
{
    // An answer's level is stored under its response name, not under the tag, so its end cannot be
    // found by the comparison with m_elementName below.
    if (qualifiedName == RESPONSE) {
        finishLevel();
    } else if (qualifiedName == PARAMETER) {
        if (m_current)
            m_current->readParam(m_parameterName, m_text);
    } else if (qualifiedName == ITEM) {
        if (m_current)
            m_current->readListItem(m_parameterName, m_text);
    } else if (m_current && qualifiedName == m_elementName) {
        // A nested structure ends only at the tag that opened it.
        finishLevel();
    }
}

// Hands the finished current handler to its parent.
void KIVSaxHandler::finishLevel()
{
    if (!m_current)
        return;
    // popHandler overwrites these members with the parent's, so they are saved first.
    SaxHandler *child = m_current;
    Response *created = m_currentCreated;
    const QString name = m_elementName;
    popHandler();
    if (m_current) {
        // The parent must take its own reference during this call if it wants to keep a created
        // answer, because the next line drops the parser's and may delete it. For the outermost
        // answer there is no parent, and popHandler has already stored it.
        m_current->nestedResponse(name, child);
        release(created);
    }
}

void KIVSaxHandler::pushHandler(const QString &elementName, SaxHandler *handler)
{
    // With no current handler there is nothing to return to, so the stack stays empty for the
    // outermost level.
    if (m_current)
        m_stack.append(Level{m_elementName, m_current, m_currentCreated});
    m_elementName = elementName;
    m_current = handler;
    m_currentCreated = nullptr;
}

void KIVSaxHandler::popHandler()
{
    // A waiting parent is restored with its name and created pointer; only an empty stack means
    // that the outermost level has ended.
    if (!m_stack.isEmpty()) {
        const Level level = m_stack.takeLast();
        m_elementName = level.elementName;
        m_current = level.handler;
        m_currentCreated = level.created;
        return;
    }
    if (m_currentCreated && dynamic_cast<Response *>(m_current) == m_currentCreated) {
        // The outermost answer; the parser's reference moves with it.
        release(m_response);
        m_response = m_currentCreated;
    }
    m_current = nullptr;
    m_currentCreated = nullptr;
    m_elementName = QString();
}
