#include "breakpointaddedresponse.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/plaindocument.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/conditionaddedresponse.h"

#include <QDomDocument>

namespace {
// Serves as both the name and the type of the parameter that wraps the nested answer.
const QString conditionWord = QStringLiteral("condition");

// readIntParam on the text of a parameter.
bool readPlainInt(PlainTreeReader &reader, int *value)
{
    QString text;
    if (!reader.readText(&text))
        return false;
    // toInt stores 0 for text such as "x" or a number outside int, and only ok tells that from a
    // real 0. Callers pass a local variable, so this 0 does not reach a member.
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}
} // namespace

BreakpointAddedResponse::BreakpointAddedResponse(const QString &responseName)
    : Response(responseName)
    , m_name(responseName)
{
}

// The condition is cloned rather than shared, since both destructors would otherwise delete the
// same object.
BreakpointAddedResponse::BreakpointAddedResponse(const BreakpointAddedResponse &other)
    : Response(other)
    , m_name(other.m_name)
    , m_frontendId(other.m_frontendId)
    , m_success(other.m_success)
    , m_undefined(other.m_undefined)
    , m_filename(other.m_filename)
    , m_line(other.m_line)
    , m_function(other.m_function)
    , m_error(other.m_error)
    , m_condition(other.m_condition ? new ConditionAddedResponse(*other.m_condition) : nullptr)
{
}

BreakpointAddedResponse::~BreakpointAddedResponse()
{
    // Needs the complete type, which the header only declares; this is why the destructor is
    // defined here.
    delete m_condition;
}

void BreakpointAddedResponse::setCondition(ConditionAddedResponse *condition)
{
    // Setting the pointer already held must do nothing, or the object would be deleted and then
    // kept. Passing null drops the current condition.
    if (condition != m_condition) {
        delete m_condition;
        m_condition = condition;
    }
}

void BreakpointAddedResponse::setContent(int frontendId, bool success, bool undefined,
                                         const QString &error)
{
    m_frontendId = frontendId;
    m_success = success;
    m_undefined = undefined;
    m_error = error;
}

void BreakpointAddedResponse::setFilenameAndLine(const QString &filename, int line)
{
    m_filename = filename;
    m_line = line;
}

QDomDocument *BreakpointAddedResponse::toDoc() const
{
    // The caller owns the returned document, as this method does with the nested one it deletes
    // below.
    QDomDocument *doc = newResponseDocument(m_name);
    QDomElement root = doc->documentElement();
    appendParam(root, QStringLiteral("id"), INT_, QString::number(m_frontendId));
    appendParam(root, SUCCESS, BOOL_, flagText(m_success));
    appendParam(root, QStringLiteral("undefined"), BOOL_, flagText(m_undefined));
    // A missing error reads back as the default empty text, so nothing is lost by leaving it out.
    if (!m_error.isEmpty())
        appendParam(root, QStringLiteral("error"), QSTRING, m_error);
    appendParam(root, QStringLiteral("filename"), QSTRING, m_filename);
    appendParam(root, QStringLiteral("line"), INT_, QString::number(m_line));
    // Tests for null, not empty: a function set to "" is still written.
    if (!m_function.isNull())
        appendParam(root, QStringLiteral("function"), QSTRING, m_function);
    if (m_condition) {
        QDomElement p = appendParam(root, conditionWord, conditionWord, QString());
        QDomDocument *nested = m_condition->toDoc();
        // A node belongs to its document, so a deep copy is imported; after that the nested
        // document can go.
        p.appendChild(doc->importNode(nested->documentElement(), true));
        delete nested;
    }
    return doc;
}

bool BreakpointAddedResponse::readData(const QDomElement &element)
{
    bool haveId = false;
    bool haveSuccess = false;
    // Values go straight into the members, so after a false return the object may hold part of an
    // answer.
    const bool read = readParams(
        element, m_name, [&](const QString &name, const QString &type, const QDomElement &p) {
            if (name == QLatin1String("id") && type == INT_) {
                // Records only that the parameter was present; whether its number could be read is
                // the return value.
                haveId = true;
                return readIntParam(p, &m_frontendId);
            } else if (name == SUCCESS && type == BOOL_) {
                // Text other than YES counts as false and is not an error.
                m_success = p.text() == YES;
                haveSuccess = true;
            } else if (name == QLatin1String("undefined") && type == BOOL_) {
                m_undefined = p.text() == YES;
            } else if (name == QLatin1String("filename") && type == QSTRING) {
                m_filename = p.text();
            } else if (name == QLatin1String("function") && type == QSTRING) {
                m_function = p.text();
            } else if (name == QLatin1String("error") && type == QSTRING) {
                m_error = p.text();
            } else if (name == QLatin1String("line") && type == INT_) {
                return readIntParam(p, &m_line);
            } else if (name == conditionWord && type == conditionWord) {
                auto *condition = new ConditionAddedResponse;
                // Handed over before it is filled, so it already has an owner while it reads. A
                // repeated condition parameter replaces the earlier one.
                setCondition(condition);
                condition->setXMLContent(p.firstChildElement());
            }
            // Parameters with an unknown name, or a known name but another type, are passed over.
            return true;
        });
    // The other parameters may be missing and then leave their members as they were.
    return read && haveId && haveSuccess;
}

bool BreakpointAddedResponse::readPlainData(PlainTreeReader &reader)
{
    PlainMarkupTokens &tokens = reader.tokens();
    if (tokens.plainAttributes().value(NAME) != m_name)
        return false;
    // Works on copies that start from the members: a missing parameter keeps its old value, and a
    // refusal halfway leaves the object untouched for the general way.
    int frontendId = m_frontendId;
    bool success = m_success;
    bool undefined = m_undefined;
    QString filename = m_filename;
    int line = m_line;
    QString function = m_function;
    QString error = m_error;
    bool haveId = false;
    bool haveSuccess = false;
    const bool read = reader.readParameters([&](const QStringRef &name, const QStringRef &type) {
        QString text;
        if (name == QLatin1String("id") && type == INT_) {
            haveId = true;
            return readPlainInt(reader, &frontendId);
        }
        if (name == SUCCESS && type == BOOL_) {
            haveSuccess = true;
            const bool ok = reader.readText(&text);
            success = text == YES;
            return ok;
        }
        if (name == QLatin1String("undefined") && type == BOOL_) {
            const bool ok = reader.readText(&text);
            undefined = text == YES;
            return ok;
        }
        if (name == QLatin1String("filename") && type == QSTRING)
            return reader.readText(&filename);
        if (name == QLatin1String("function") && type == QSTRING)
            return reader.readText(&function);
        if (name == QLatin1String("error") && type == QSTRING)
            return reader.readText(&error);
        if (name == QLatin1String("line") && type == INT_)
            return readPlainInt(reader, &line);
        // The condition answer inside is read the general way.
        if (name == conditionWord && type == conditionWord)
            return false;
        // An unknown parameter has to be consumed here, because the reader moves through the
        // tokens in sequence; readData can just ignore its element.
        return reader.skipElement();
    });
    // What readData refuses goes the general way, with its warning.
    if (!read || !haveId || !haveSuccess)
        return false;
    // Reached only when the whole answer was accepted, so the members change together or not at
    // all.
    m_frontendId = frontendId;
    m_success = success;
    m_undefined = undefined;
    m_filename = filename;
    m_line = line;
    m_function = function;
    m_error = error;
    return true;
}

// Filename and error are neither compared nor merged.
bool BreakpointAddedResponse::merge(Command *, Response *other)
{
    // The cast gives null for null and for other kinds of response; merging an answer with itself
    // is refused as well.
    auto *o = dynamic_cast<BreakpointAddedResponse *>(other);
    if (!o || o == this)
        return false;
    if (o->m_success != m_success || o->m_frontendId != m_frontendId || o->m_line != m_line
        || o->m_undefined != m_undefined || o->m_function != m_function)
        return false;
    // An answer with a condition does not merge with one without. Past this test both pointers are
    // set or both are null, which the next one relies on.
    if ((m_condition == nullptr) != (o->m_condition == nullptr))
        return false;
    // Comes after the other tests because it changes the nested answer when it succeeds; a later
    // refusal would leave the two levels out of step.
    if (m_condition && !m_condition->merge(nullptr, o->m_condition))
        return false;
    mergeImpl(o);
    return true;
}
