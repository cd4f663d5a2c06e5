/*
 * Converts the answer between its fields and XML and folds two answers of equal version into one.
 * Reading arrives as calls from a streaming parser: readAttributes sets the scalars and empties
 * the list, then each readListItem adds one entry, so the attributes have to come first. writeXml
 * mirrors this, leaving out a zero pid and an empty list.
 */
#include "initstartedresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/utils/syscalls.h"
#include "strix_buildinfo.h"

#include <QXmlStreamWriter>

namespace {
const QString starterEnvironment = QStringLiteral("starter_launch_environment");
}

InitStartedResponse::InitStartedResponse()
    : Response(INITSTARTED)
    , m_backendVersion(sc_versionForCompatibility(STRIX_BUILD_COMPATIBILITY_PROTOCOL))
{
    setCount(1);
}

void InitStartedResponse::readAttributes(const QString &elementName,
                                         const QXmlStreamAttributes &attributes)
{
    if (elementName != RESPONSE)
        return;
    // toInt yields 0 for a missing or non-numeric attribute, the same value that writeXml leaves
    // out.
    m_targetPid = attributes.value(QStringLiteral("targetpid")).toInt();
    m_backendVersion = attributes.value(QStringLiteral("backend_version")).toString();
    m_starterLaunchEnvironment.clear();
}

void InitStartedResponse::readListItem(const QString &, const QString &text)
{
    m_starterLaunchEnvironment.append(text);
}

void InitStartedResponse::writeXml(QXmlStreamWriter &writer) const
{
    if (m_targetPid != 0)
        writer.writeAttribute(QStringLiteral("targetpid"), QString::number(m_targetPid));
    writer.writeAttribute(QStringLiteral("backend_version"), m_backendVersion);
    if (!m_starterLaunchEnvironment.isEmpty()) {
        writer.writeStartElement(PARAMETER);
        writer.writeAttribute(NAME, starterEnvironment);
        writer.writeAttribute(TYPE, QSTRINGLIST);
        for (const QString &entry : m_starterLaunchEnvironment)
            writer.writeTextElement(ITEM, entry);
        writer.writeEndElement();
    }
}

// Back ends of different versions never merge; differing pids leave none.
bool InitStartedResponse::merge(Command *, Response *other)
{
    auto *o = dynamic_cast<InitStartedResponse *>(other);
    if (!o || o == this || o->m_backendVersion != m_backendVersion)
        return false;
    // Pids 41 and 42 give 0, and 0 then survives later merges, whatever pid the other answer has.
    if (o->m_targetPid != m_targetPid)
        m_targetPid = 0;
    setSourcePath(QString());
    o->setSourcePath(QString());
    // The other list replaces ours instead of extending it; an empty one changes nothing.
    if (!o->m_starterLaunchEnvironment.isEmpty())
        m_starterLaunchEnvironment = o->m_starterLaunchEnvironment;
    mergeImpl(o);
    return true;
}
