#pragma once

#include "common/startup/zorvanetool.h"

// The tool the remote tests run as: the debugger, under its friendly name
// (which appears in the texts of version checks and request boxes).
class TestTool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override
    {
        return friendlyName.isNull() ? QStringLiteral("Strix Debugger") : friendlyName;
    }
    QString getCanonicalName() const override { return canonicalName; }
    // Records the switch instead of replacing any window.
    void switchToTool(ZorvaneTool *tool) override { switchedTo = tool; }
    // Reverse-connection arguments are refused with this text when it is set.
    QString setGlobalArgParser(const QStringList &, Platform::Enum) override
    {
        return argumentError;
    }

    QString argumentError;
    QString friendlyName;
    QString canonicalName;
    ZorvaneTool *switchedTo = nullptr;
};
