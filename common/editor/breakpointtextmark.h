#pragma once

#include "breakpointresource.h"

#include "platform/texteditor/itextmark.h"

#include <QList>
#include <QStringList>

class Breakpoint;

// The one margin mark of a line: its breakpoints and tracepoints (enabled,
// disabled or both, conditional or not, or only for other processes) and a
// warning sign. It does not own its breakpoints.
class BreakpointTextMark : public TextEditor::ITextMark
{
public:
    enum DisplayState { NoBreakpoints = 0, AllDisabled = 1, Mixed = 2, AllEnabled = 3 };

    explicit BreakpointTextMark(int line);
    ~BreakpointTextMark() override;

    void paint(QPainter *painter, const QRect &rect) const override;
    void updateLineNumber(int line) override;
    void removedFromEditor() override;
    bool clickable() const override;
    void clicked() override;

    void addBreakpoint(Breakpoint *breakpoint);
    void clearBreakpoints();
    void addWarning(const QString &warning);
    void clearWarnings();

    QList<Breakpoint *> breakpoints() const { return m_breakpoints; }
    const QStringList &warnings() const { return m_warnings; }
    bool hasBreakpoint() const { return !m_breakpoints.isEmpty(); }
    bool hasWarning() const { return !m_warnings.isEmpty(); }
    bool hasNothingToDisplay() const { return !hasBreakpoint() && !hasWarning(); }

    // While true, breakpoints go out of the model when the editor drops the
    // mark; a view that must not delete breakpoints with its text clears it.
    bool m_removeBreakpointsWhenRemoved = true;

private:
    void updateState(DisplayState &state, bool enabled) const;
    void paintMark(QPainter *painter, const QRect &rect, const BreakpointResource *resource,
                   BreakpointResource::Kind kind, DisplayState state, bool &drawn) const;

    QList<Breakpoint *> m_breakpoints;
    QStringList m_warnings;
};
