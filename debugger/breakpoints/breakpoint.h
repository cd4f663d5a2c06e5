#pragma once

#include "simplebreakpoint.h"

#include <QObject>

class Breakpoint;

// Which breakpoints apply to what the user focuses on now (a group, a
// process or a thread). The session installs one in the breakpoint model;
// without one no breakpoint is current, as without a current process.
class BreakpointFocus
{
public:
    virtual ~BreakpointFocus() = default;
    virtual bool isCurrent(const Breakpoint &breakpoint) const = 0;
    virtual QString appliesToText(const Breakpoint &breakpoint, bool longForm) const = 0;
};

// A live breakpoint of the session: a Qt object that is also its plain
// description. Its id is the id of the description.
class Breakpoint : public QObject, public SimpleBreakpoint
{
    Q_OBJECT

public:
    Breakpoint(SimpleBreakpoint::Type type, const QString &file, int line,
               QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Whether the breakpoint applies to the current focus (see BreakpointFocus).
    bool isCurrent() const;
    QString getAppliesToText(bool longForm) const;

    // Where the debugger really stops; 0 or less when not known yet.
    int getActualLine() const { return m_actualLine; }
    void setActualLine(int line) { m_actualLine = line; }

    // The line the breakpoint moved to while its file is being edited;
    // -1 while unedited. Only recorded here.
    int getEditedSourceLine() const { return m_editedSourceLine; }
    void setEditedSourceLine(int line) { m_editedSourceLine = line; }

    // Takes the breakpoint out of the processes it was set in.
    void removeFromProcesses();

signals:
    // The session answers this by clearing the breakpoint in its processes.
    void removalFromProcessesRequested(int id);

private:
    bool m_enabled = true;
    int m_actualLine = 0;
    int m_editedSourceLine = -1;
};
