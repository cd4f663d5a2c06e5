#pragma once

#include "common/mainwindow/maingui.h"
#include "common/run/configsummary.h"

#include <QPointer>

class KIVArgParser;

// The debugger's launch configuration summary: the shared lines, then
// memory debugging and, with the verbose option, leak reports, snapshots,
// GPU, plug-ins and the session file.
class DebuggerConfigSummary : public ConfigSummary
{
public:
    // The controller may be null; it is watched, not owned.
    DebuggerConfigSummary(KIVConfig &config, const KIVArgParser &parser, const ZorvaneTool &tool,
                          const MainGUI *logic, bool alwaysVerbose);

    Listing toListing() const override;

private:
    void appendMemoryDebuggingLines(Listing &listing) const;
    void appendVerboseLines(Listing &listing) const;

    const KIVArgParser &m_kivParser;
    QPointer<const MainGUI> m_kivLogic;
    bool m_kivVerbose;
};
