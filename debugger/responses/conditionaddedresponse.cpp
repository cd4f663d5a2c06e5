#include "conditionaddedresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {
const QString oldBreakpoint = QStringLiteral("old breakpoint");
const QString conditionSuccess = QStringLiteral("condition success");
const QString errorName = QStringLiteral("error");
}

ConditionAddedResponse::ConditionAddedResponse()
    : Response(CONDITIONADDED)
{
}

void ConditionAddedResponse::setContent(int id, int success, const QString &error)
{
    m_id = id;
    m_success = success;
    m_error = error;
}

// Ranks agreeing on breakpoint and outcome merge; this error text stays.
bool ConditionAddedResponse::merge(Command *, Response *other)
{
    auto *c = dynamic_cast<ConditionAddedResponse *>(other);
    // The outcomes are compared as numbers, so 1 and 2 stay apart although isConditionAdded is
    // true for both.
    if (!c || c == this || c->m_id != m_id || c->m_success != m_success)
        return false;
    mergeImpl(c);
    return true;
}

QDomDocument *ConditionAddedResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(CONDITIONADDED);
    QDomElement root = doc->documentElement();
    appendParam(root, oldBreakpoint, INT_, QString::number(m_id));
    appendParam(root, conditionSuccess, INT_, QString::number(m_success));
    // Left out when empty; readData does not require it.
    if (!m_error.isEmpty())
        appendParam(root, errorName, QSTRING, m_error);
    return doc;
}

bool ConditionAddedResponse::readData(const QDomElement &element)
{
    bool haveId = false;
    bool haveSuccess = false;
    const bool read = readParams(element, CONDITIONADDED, [&](const QString &name,
                                                              const QString &type,
                                                              const QDomElement &p) {
        if (name == oldBreakpoint && type == INT_) {
            // Notes presence only; a malformed number is reported by the return value.
            haveId = true;
            return readIntParam(p, &m_id);
        } else if (name == conditionSuccess && type == INT_) {
            haveSuccess = true;
            return readIntParam(p, &m_success);
        } else if (name == errorName && type == QSTRING) {
            m_error = p.text();
        }
        return true;
    });
    return read && haveId && haveSuccess;
}
