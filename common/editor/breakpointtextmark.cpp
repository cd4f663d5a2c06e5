/*
 * Collects the breakpoints and warnings of one line and paints them as a single margin picture.
 * The add and clear methods change the lists and then call updateMarker(). paint() folds the
 * breakpoints into one state for breakpoints and one for tracepoints with updateState(), then
 * draws both with paintMark(), using the pixmaps BreakpointResource holds for the cell's size. A
 * flag passed from one drawing step to the next tells whether something is there already, so the
 * order of the steps decides which pictures are small.
 */
#include "breakpointtextmark.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"

#include <QPainter>

BreakpointTextMark::BreakpointTextMark(int line)
    : ITextMark(line)
{
}

BreakpointTextMark::~BreakpointTextMark() = default;

void BreakpointTextMark::addBreakpoint(Breakpoint *breakpoint)
{
    m_breakpoints.append(breakpoint);
    updateMarker();
}

// Only the list is emptied; the breakpoints live on elsewhere.
void BreakpointTextMark::clearBreakpoints()
{
    m_breakpoints.clear();
    updateMarker();
}

void BreakpointTextMark::addWarning(const QString &warning)
{
    m_warnings.append(warning);
    updateMarker();
}

void BreakpointTextMark::clearWarnings()
{
    m_warnings.clear();
    updateMarker();
}

// Passes the new line on to each breakpoint, so that their edited source line follows the mark as
// text above it comes and goes.
void BreakpointTextMark::updateLineNumber(int line)
{
    ITextMark::updateLineNumber(line);
    for (Breakpoint *breakpoint : qAsConst(m_breakpoints))
        breakpoint->setEditedSourceLine(line);
}

void BreakpointTextMark::removedFromEditor()
{
    if (!m_removeBreakpointsWhenRemoved)
        return;
    BreakpointModel *model = BreakpointModel::getInstance();
    if (!model)
        return;
    // The loop runs over a copy, so it stays valid even if a removal changes m_breakpoints.
    const QList<Breakpoint *> breakpoints = m_breakpoints;
    for (Breakpoint *breakpoint : breakpoints)
        model->removeBreakpoint(breakpoint, true, true);
}

bool BreakpointTextMark::clickable() const
{
    return false;
}

void BreakpointTextMark::clicked()
{
}

// Adds one breakpoint to a running summary. Enabled then disabled goes NoBreakpoints, AllEnabled,
// Mixed, and Mixed never changes again, so the order of the breakpoints does not matter.
void BreakpointTextMark::updateState(DisplayState &state, bool enabled) const
{
    switch (state) {
    case NoBreakpoints:
        state = enabled ? AllEnabled : AllDisabled;
        break;
    case AllDisabled:
        state = enabled ? Mixed : AllDisabled;
        break;
    case AllEnabled:
        state = enabled ? AllEnabled : Mixed;
        break;
    case Mixed:
        break;
    }
}

void BreakpointTextMark::paintMark(QPainter *painter, const QRect &rect,
                                   const BreakpointResource *resource,
                                   BreakpointResource::Kind kind, DisplayState state,
                                   bool &drawn) const
{
    // On entry `drawn` tells whether an earlier step painted here; it is read before the cases
    // below set it. NoBreakpoints leaves it as it was.
    const bool small = drawn;
    switch (state) {
    case AllEnabled:
        painter->drawPixmap(rect.topLeft(), resource->break_pixmap(kind, false, small));
        drawn = true;
        break;
    case AllDisabled:
        painter->drawPixmap(rect.topLeft(), resource->break_pixmap(kind, true, small));
        drawn = true;
        break;
    case Mixed: {
        // The coloured picture lies to the right of the grey one, over it.
        const int offset = rect.width() / 5;
        // In a cell 20 pixels wide the offset is 4, so the two pictures start 8 pixels apart.
        painter->drawPixmap(QPoint(rect.left() - offset, rect.top()),
                            resource->break_pixmap(kind, true, small));
        painter->drawPixmap(QPoint(rect.left() + offset, rect.top()),
                            resource->break_pixmap(kind, false, small));
        drawn = true;
        break;
    }
    case NoBreakpoints:
        break;
    }
}

void BreakpointTextMark::paint(QPainter *painter, const QRect &rect) const
{
    const int size = qMin(rect.width(), rect.height());
    if (size <= 0)
        return;
    const BreakpointResource *resource = BreakpointResource::instance(size);

    DisplayState breakpointState = NoBreakpoints;
    DisplayState tracepointState = NoBreakpoints;
    bool notCurrent = false;
    bool conditional = false;
    const QList<Breakpoint *> breakpoints = m_breakpoints;
    for (const Breakpoint *breakpoint : breakpoints) {
        // A breakpoint that is not current counts neither towards the two states nor as
        // conditional; it can only bring up the non-current picture.
        if (!breakpoint->isCurrent()) {
            notCurrent = true;
            continue;
        }
        if (breakpoint->isConditional())
            conditional = true;
        if (breakpoint->getType() == SimpleBreakpoint::BREAKPOINT)
            updateState(breakpointState, breakpoint->isEnabled());
        else if (breakpoint->getType() == SimpleBreakpoint::TRACEPOINT)
            updateState(tracepointState, breakpoint->isEnabled());
    }

    bool drawn = false;
    // Breakpoints go first: if one is drawn, the tracepoint call finds `drawn` set and uses its
    // small picture.
    paintMark(painter, rect, resource, BreakpointResource::BreakpointKind, breakpointState, drawn);
    paintMark(painter, rect, resource, BreakpointResource::TracepointKind, tracepointState, drawn);
    // The non-current picture appears only when no current breakpoint or tracepoint was painted.
    if (notCurrent && !drawn)
        painter->drawPixmap(rect.topLeft(), resource->m_noncurrent_pixmap);
    if (hasWarning()) {
        painter->drawPixmap(rect.topLeft(),
                            drawn ? resource->m_small_warning_pixmap : resource->m_warning_pixmap);
        drawn = true;
    }
    // Painted last, so that the condition sign lies over all the other pictures.
    if (conditional)
        painter->drawPixmap(rect.topLeft(), resource->m_conditional_pixmap);
}
