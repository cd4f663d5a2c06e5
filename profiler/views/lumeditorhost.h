#pragma once

#include <QObject>

class LUMNomenclature;

// What the profiler's source views ask of the profiler's main-window logic
// besides what every editor asks (EditorHost). Found with qobject_cast on
// the editor's host, so an editor under another tool's window does without.
class LUMEditorHost
{
public:
    virtual ~LUMEditorHost() = default;

    // The words for processes and threads in glyph texts; null when there
    // are none.
    virtual LUMNomenclature *lumNomenclature() const = 0;
};

Q_DECLARE_INTERFACE(LUMEditorHost, "strix.LUMEditorHost")
