#pragma once

#include <QObject>
#include <QString>

class VLineBuffer;

// What the debugger's editors ask of the debugger's main-window logic
// besides what every editor asks (EditorHost). Found with qobject_cast on
// the editor's host, so the editors of another tool's window do without.
class DebuggerEditorHost
{
public:
    virtual ~DebuggerEditorHost() = default;

    // The record of who stands on which lines of the file; null while
    // nothing was recorded for it.
    virtual VLineBuffer *getLineBuffer(const QString &debugPath) const = 0;
    // Jumps to the definition the project files index knows for the
    // identifier.
    virtual void jumpToIdentifier(const QString &identifier) = 0;
};

Q_DECLARE_INTERFACE(DebuggerEditorHost, "strix.DebuggerEditorHost")
