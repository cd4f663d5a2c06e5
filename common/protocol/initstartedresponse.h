#pragma once

#include "common/protocol/response.h"

// A back-end debugger begins to initialise: the protocol version it
// speaks, the pid of the program it debugs and, from the MPI starter's back
// end, the starter's launch environment.
// <response name="init started" ... [targetpid="n"] backend_version="v">
//   <parameter name="starter_launch_environment" type="QStringList">
//     <item>NAME=VALUE</item>...
//   </parameter>                                         (when not empty)
// </response>
class InitStartedResponse : public Response
{
public:
    InitStartedResponse();

    const QString &getVersion() const { return m_backendVersion; }
    int getPid() const { return m_targetPid; }
    void setTargetPid(int pid) { m_targetPid = pid; }
    QStringList starterLaunchEnvironment() const { return m_starterLaunchEnvironment; }
    void setStarterLaunchEnvironment(const QStringList &environment)
    {
        m_starterLaunchEnvironment = environment;
    }

    void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes) override;
    void readListItem(const QString &name, const QString &text) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool merge(Command *command, Response *other) override;

private:
    QString m_backendVersion;
    int m_targetPid = 0;
    QStringList m_starterLaunchEnvironment;
};
