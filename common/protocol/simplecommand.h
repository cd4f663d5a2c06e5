#pragma once

#include "common/utils/simplexml.h"

#include <QString>

// A cheap look at an incoming "command" element by text search, without an
// XML parse: the session model uses it on every message to catch commands
// that travel between back-end nodes. Attribute values are raw (entities
// are not decoded).
class SimpleCommand : public SimpleXml
{
public:
    SimpleCommand();
    explicit SimpleCommand(const QString &message);

    QString getCommandName() const;
    QString getTarget() const;
    QString getTargetNodes() const;
    QString getTargetPath() const;
    QString getSourcePath() const;
    // A command sent by one back-end node to another.
    bool isNode2Node() const;
    // "play", "step into", "step over", "step out" or "restore".
    bool isPlayCommand() const;
    // The message holds a parameter "safe" whose text is exactly "true".
    bool isSafe() const { return m_safe; }

private:
    mutable QString m_name;
    bool m_safe = false;
};
