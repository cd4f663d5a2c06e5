/*
 * Reads routing attributes of a response from its raw text on demand. The name and namespace are
 * kept after the first lookup; the other attributes are searched for on each call, and the
 * yes-or-no questions are derived from them.
 */
#include "simpleresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/response.h"

SimpleResponse::SimpleResponse(const QString &message)
    : SimpleXml(message, RESPONSE)
{
}

QString SimpleResponse::getResponseName() const
{
    // The separate flag lets an absent name, which is null, be remembered too.
    if (!m_haveName) {
        m_name = getAttribute(NAME);
        m_haveName = true;
    }
    return m_name;
}

QString SimpleResponse::getResponseNamespace() const
{
    if (!m_haveNamespace) {
        m_namespace = getAttribute(QStringLiteral("rns"));
        m_haveNamespace = true;
    }
    return m_namespace;
}

QString SimpleResponse::getTargetPath() const
{
    return getAttribute(QStringLiteral("targetpath"));
}

bool SimpleResponse::isNode2Node() const
{
    return !getTargetPath().isNull();
}

QString SimpleResponse::getSourceNodes() const
{
    return getAttribute(CMD_NODES);
}

QString SimpleResponse::getSourcePaths() const
{
    return getAttribute(QStringLiteral("path"));
}

QString SimpleResponse::getTarget() const
{
    return getAttribute(QStringLiteral("target"));
}

int SimpleResponse::getCommandUid() const
{
    const QString uid = getAttribute(QStringLiteral("uid"));
    // Text that is not a number gives 0, not -1, as toInt returns 0 on failure.
    return uid.isEmpty() ? -1 : uid.toInt();
}

bool SimpleResponse::isDebug() const
{
    return getResponseName() == DEBUG_OUTPUT;
}

bool SimpleResponse::isMergable() const
{
    return !isDebug() && getTargetPath().isNull();
}

bool SimpleResponse::hasMore() const
{
    // Presence alone counts; the value is not looked at.
    return !getAttribute(QStringLiteral("more")).isNull();
}

bool SimpleResponse::isMergeAllRequired() const
{
    return !getAttribute(QStringLiteral("mergeAllRequired")).isNull();
}

bool SimpleResponse::isSpontaneous() const
{
    // An answer without a uid is passed on as -1.
    return Response::isSpontaneous(getResponseName(), getCommandUid());
}
