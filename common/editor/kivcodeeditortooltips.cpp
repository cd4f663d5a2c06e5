// The debugger's editor: the HTML of a line's tool tips (who stands on it,
// its breakpoints and warnings), the type and value of the identifier under
// the mouse, and the shading of stack-frame lines.

#include "common/editor/kivcodeeditor.h"
#include "common/editor/kivcodeeditoractions_p.h"

#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/debuggereditorhost.h"
#include "common/editor/vlinebuffer.h"
#include "common/projectfiles/filetypes.h"
#include "common/config/nomenclature.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/compactnumberlist.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"

#include <QCursor>
#include <QMap>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextStream>
#include <QToolTip>
#include <QVector>

namespace {

// "(style) message": the leading word in parentheses is set in typewriter face.
const QRegularExpression &leadingWordPattern()
{
    // Compiled on the first call and then shared. The anchor limits the match to a word in
    // parentheses at the very start, so "see (note)" further on stays as it is.
    static const QRegularExpression pattern(QStringLiteral("^\\((\\w+)\\)"));
    return pattern;
}

// The warning as HTML. Escaped first, so that a message about
// "std::vector<int>" or "a && b" shows as written; the word in parentheses
// holds only word characters, which escaping leaves alone.
QString warningHtml(const QString &warning)
{
    QString html = HtmlUtil::h(warning, true);
    // The parentheses go and only the word is kept: "(style) Unused variable" shows "style" in
    // typewriter face, then the message.
    html.replace(leadingWordPattern(), QStringLiteral(" <tt>\\1</tt>"));
    return html;
}

// Tells wantsValue() how to read a type that ends in a parenthesis.
bool isFortran(int fileType)
{
    return fileType == FileTypes::FixedFormFortran || fileType == FileTypes::FreeFormFortran
        || fileType == FileTypes::FixedFormCoarrayFortran
        || fileType == FileTypes::FreeFormCoarrayFortran;
}

// The warnings beyond this number are only counted: with 11 on a line, 8 are shown and the tip
// ends with "(+ 3 other warnings)".
constexpr int MaxWarningsShown = 8;

} // namespace

// ---- Value requests ----

bool ToolTipAction::stillWanted() const
{
    // A reply comes some time after its request; it counts only while the mouse is exactly where
    // it was when the request was made.
    if (!widget || QCursor::pos() != pos)
        return false;
    // With an empty text there was nothing to show yet, so no visible tip is expected. Otherwise a
    // tip that has gone meanwhile is not brought back.
    return text.isEmpty() || QToolTip::isVisible();
}

void ToolTipAction::show() const
{
    // The whole text is shown again each time it grows, at the position of the request, so the tip
    // seems to gain lines in place.
    QToolTip::showText(pos, text, widget, rect);
}

// Judges by the end of the type's text alone, so that no value is requested for functions and
// bracketed arrays.
bool WhatisAction::wantsValue(const QString &type, int fileType)
{
    // Outside Fortran a closing parenthesis means a function, as in "int (int)". In Fortran it can
    // also end a kind or a length.
    if (type.endsWith(QLatin1Char(')'))) {
        if (!isFortran(fileType))
            return false;
        const int open = type.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            // For "real(kind=8)" open is 4 and the size 12, so the 6 characters from 5 on,
            // "kind=8", are tested and a value is wanted. "character(10)" passes by its digit;
            // "(n)" and "()" do not. The test against 128 leaves out digits of other scripts,
            // which isDigit() accepts.
            const QString inside = type.mid(open + 1, type.size() - open - 2);
            return inside.startsWith(QLatin1String("kind="))
                || (!inside.isEmpty() && inside.at(0).isDigit() && inside.at(0).unicode() < 128);
        }
        return true;
    }
    // "int [10]" gets no value; "int" and "double *" do.
    return !type.endsWith(QLatin1Char(']'));
}

// Second stage of the tip: adds name and type below the line's own text, then starts the third
// stage, EvaluateAction, if the type is worth a value.
void WhatisAction::execute(Command *, Response *response)
{
    if (!response || !stillWanted())
        return;
    // A response of another class gives a null pointer and so an empty type, which leaves the tip
    // as it is.
    const auto *whatis = dynamic_cast<const WhatisResponse *>(response);
    const QString type = whatis ? whatis->getType() : QString();
    if (type.isEmpty())
        return;
    text += QObject::tr("Name: ") + HtmlUtil::tt(expression) + HtmlUtil::BR
          + QObject::tr("Type: ") + HtmlUtil::tt(type);
    // Must come before the value request: the next action starts with a text that is not empty, so
    // its stillWanted() asks for a visible tip.
    show();
    if (!wantsValue(type, fileType) || !process)
        return;
    auto *evaluate = new EvaluateAction;
    evaluate->pos = pos;
    // Taken after name and type were appended, so the value lands below them.
    evaluate->text = text;
    evaluate->widget = widget;
    evaluate->rect = rect;
    evaluate->expression = expression;
    evaluate->process = process;
    process->evalExpression(expression, evaluate);
}

void EvaluateAction::execute(Command *, Response *response)
{
    if (!response || !stillWanted())
        return;
    // With no single value in the response, the tip stays at name and type.
    const auto *variables = dynamic_cast<const VariablesResponse *>(response);
    const QString value = variables ? variables->getSingleElement() : QString();
    if (value.isEmpty())
        return;
    text += HtmlUtil::BR + QObject::tr("Value: ") + HtmlUtil::tt(value);
    show();
}

// ---- Line tool tips ----

void KIVCodeEditor::addLineToolTipToStream(QTextStream &stream, int line)
{
    // Without a group there is no process either; the thread and GPU parts are then left out.
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    const FocusMode focus = Morphable::getFocusMode();

    const auto *gui = qobject_cast<DebuggerEditorHost *>(mainGUI());
    // A host that is not a debugger host gives no buffer. Only the frame part depends on it;
    // breakpoints and warnings still follow.
    VLineBuffer *buffer = gui ? gui->getLineBuffer(getDebugPath()) : nullptr;
    if (buffer) {
        // First the frames on this line itself, then those on the stack. Each pass is collected
        // apart so that its heading is written only when something stands under it.
        for (const bool onThisLine : {true, false}) {
            QString pass;
            if (focus == FocusGroup || focus == FocusProcess) {
                const CompactSet<int> ranks = buffer->renderFrameProcesses(line, onThisLine);
                if (!ranks.isEmpty()) {
                    // For a truncated set the number is only a lower bound, so ">" goes in front
                    // of it.
                    const qint64 count = ranks.totalSize();
                    pass += HtmlUtil::para(
                            QStringLiteral("%0%1 %2: %3 %4")
                                    .arg(ranks.isTruncated() ? QStringLiteral(">") : QString(),
                                         QString::number(count),
                                         Nomenclature::process(true, count != 1, false, true),
                                         Nomenclature::rank(false, count != 1, false, true),
                                         CompactNumberList::toString(ranks, 100, 0, true,
                                                                     nullptr, false)),
                            true, true);
                }
            }
            // Threads are listed for the current process alone, whatever the focus.
            if (process) {
                const CompactSet<int> threads =
                        buffer->renderFrameThreadsByProcess(process, line, onThisLine);
                if (!threads.isEmpty()) {
                    const qint64 count = threads.totalSize();
                    // The list of threads is cut to 100 characters; the count before it is still
                    // that of the set.
                    pass += HtmlUtil::para(
                            QStringLiteral("%1 %2 (%3 %4): #%5")
                                    .arg(QString::number(count),
                                         Nomenclature::thread(true, count != 1, false, true),
                                         Nomenclature::rank(true, false, false, true),
                                         QString::number(process->getRank()),
                                         threads.toString().left(100)),
                            true, true);
                }
                // Unlike the ranks above, GPU threads are shown for process and thread focus, not
                // for group focus.
                if ((focus == FocusProcess || focus == FocusThread)
                    && process->hasAnyGpuKernels()) {
                    pass += CudaUtil::CudaRangeToolTip(
                            buffer->getGpuThreadsByProcess(process, line, onThisLine));
                }
            }
            if (!pass.isEmpty())
                stream << (onThisLine ? tr("On this line:") : tr("On the stack:")) << pass;
        }
    }

    // Breakpoints and warnings both hang on the line's mark, so without one the tip is complete
    // here.
    const BreakpointTextMark *mark = getBreakpointTextMark(line);
    if (!mark)
        return;
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    // Two passes over the same list put breakpoints before tracepoints.
    for (const bool tracepoints : {false, true}) {
        const SimpleBreakpoint::Type type =
                tracepoints ? SimpleBreakpoint::TRACEPOINT : SimpleBreakpoint::BREAKPOINT;
        for (const Breakpoint *breakpoint : breakpoints) {
            // Disabled ones are left out here, though markToolTipRequested() still counts them for
            // its hints.
            if (!breakpoint->isEnabled() || breakpoint->getType() != type)
                continue;
            QString picture;
            // Not being current outranks having a condition: such a breakpoint gets the same
            // picture with or without one.
            if (!breakpoint->isCurrent())
                picture = QStringLiteral(":/codedoc/noncurrent-breakpoint.xpm");
            else if (tracepoints)
                picture = breakpoint->isConditional()
                        ? QStringLiteral(":/codedoc/tracepoint-conditional.xpm")
                        : QStringLiteral(":/codedoc/tracepoint.xpm");
            else
                picture = breakpoint->isConditional()
                        ? QStringLiteral(":/codedoc/breakpoint-conditional.xpm")
                        : QStringLiteral(":/codedoc/breakpoint.xpm");
            stream << HtmlUtil::P << HtmlUtil::img(picture)
                   << (tracepoints ? tr(" Tracepoint for ") : tr(" Breakpoint for "))
                   << HtmlUtil::tt(breakpoint->getAppliesToText(true));
            const int actual = breakpoint->getActualLine();
            if (actual > 0 && actual != line)
                stream << (tracepoints ? tr(" (will log at line %0)")
                                       : tr(" (will stop at line %0)"))
                                  .arg(actual);
            const QString condition = breakpoint->getCondition();
            if (!condition.isEmpty())
                stream << tr(" (Condition: ") << HtmlUtil::tt(condition) << tr(" )");
            stream << HtmlUtil::endP;
        }
    }

    const QStringList &warnings = mark->warnings();
    for (int i = 0; i < warnings.size() && i < MaxWarningsShown; ++i) {
        stream << HtmlUtil::P << HtmlUtil::img(QStringLiteral(":/codedoc/warning.xpm"))
               << warningHtml(warnings.at(i)) << HtmlUtil::endP;
    }
    if (warnings.size() > MaxWarningsShown)
        stream << tr("(+ %0 other warnings)").arg(warnings.size() - MaxWarningsShown);
}

// The tip for the mark beside a line: the line's own text, then what a click would do. It asks for
// no type or value.
void KIVCodeEditor::markToolTipRequested(const QPoint &point, int line)
{
    QString text;
    QTextStream stream(&text);
    addLineToolTipToStream(stream, line);
    // From here on text is appended to directly, so all that was streamed must be in it first.
    stream.flush();

    const BreakpointTextMark *mark = getBreakpointTextMark(line);
    const QList<Breakpoint *> breakpoints =
            mark ? mark->breakpoints() : QList<Breakpoint *>();
    // Disabled breakpoints count, tracepoints do not: a line with only a tracepoint still offers
    // to add a breakpoint.
    bool anyBreakpoint = false;
    for (const Breakpoint *breakpoint : breakpoints)
        anyBreakpoint = anyBreakpoint || breakpoint->getType() == SimpleBreakpoint::BREAKPOINT;
    if (anyBreakpoint) {
        text += HtmlUtil::P
              + HtmlUtil::em(tr("Left click to remove %0 on line %1")
                                     .arg(breakpoints.size() == 1 ? tr("the breakpoint")
                                                                  : tr("all breakpoints"))
                                     .arg(line))
              + HtmlUtil::endP;
        // With a single entry, first() is certain to be the breakpoint found above, so its state
        // picks the wording.
        if (breakpoints.size() == 1) {
            text += HtmlUtil::P
                  + HtmlUtil::em(tr("Shift + Left click to %0 the breakpoint on line %1")
                                         .arg(breakpoints.first()->isEnabled() ? tr("disable")
                                                                               : tr("enable"))
                                         .arg(line))
                  + HtmlUtil::endP;
        }
    } else {
        text += HtmlUtil::P + HtmlUtil::em(tr("Left click to add a breakpoint on line %0").arg(line))
              + HtmlUtil::endP;
    }
    QToolTip::showText(point, text);
}

// First stage of the tip over the text: shows the line's part at once, then asks the current
// process for the identifier's type. The replies extend the tip through WhatisAction and
// EvaluateAction.
void KIVCodeEditor::toolTipRequested(const QPoint &point, int textPosition, int line, int)
{
    if (!isSource())
        return;
    const QString identifier = selectionOrIdentifierAt(textPosition);
    // Small mouse moves within one identifier end here. Building the tip anew would drop the type
    // and value already added and request them again.
    if (QToolTip::isVisible() && line == m_lastToolTipLine && !identifier.isEmpty()
        && identifier == m_lastToolTipIdentifier)
        return;
    m_lastToolTipLine = line;
    m_lastToolTipIdentifier = identifier;

    QString text;
    QTextStream stream(&text);
    addLineToolTipToStream(stream, line);
    stream.flush();
    QToolTip::showText(point, text, getBaseEditor(), QRect());

    VProcess *process = VProcess::getCurrent();
    if (!process || identifier.isEmpty())
        return;
    auto *action = new WhatisAction;
    // Taken from the cursor, not from point, because stillWanted() compares it with
    // QCursor::pos().
    action->pos = QCursor::pos();
    action->text = text;
    action->widget = getBaseEditor();
    action->rect = QRect();
    action->expression = identifier;
    action->process = process;
    action->fileType = FileTypes::checkFileType(getLocalPath(), true);
    // The action must be filled in completely before it is handed over here.
    process->getType(identifier, action);
}

// ---- Frame shading ----

void KIVCodeEditor::refresh()
{
    // Several calls in a row cost one update: the first queued call does the work and clears the
    // flag, and the others find it cleared.
    m_highlightingPending = true;
    QMetaObject::invokeMethod(this, &KIVCodeEditor::maybeUpdateLineHighlighting,
                              Qt::QueuedConnection);
}

void KIVCodeEditor::maybeUpdateLineHighlighting()
{
    if (!m_highlightingPending)
        return;
    updateLineHighlighting();
    // Cleared only after the update, so a refresh() made while it runs does not lead to another
    // one.
    m_highlightingPending = false;
}

// Weighted mean that moves towards fade as depth grows. Depth 1 gives the colour itself; at depth
// 4 a red of 200 with a fade of 100 becomes (200 + 3 * 100) / 4 = 125.
QColor KIVCodeEditor::onionSkinColour(QColor colour, QColor fade, int depth)
{
    // Also keeps the division below from dividing by zero.
    if (depth <= 0)
        return colour;
    const auto mix = [depth](int c, int f) { return (c + f * (depth - 1)) / depth; };
    return QColor(mix(colour.red(), fade.red()), mix(colour.green(), fade.green()),
                  mix(colour.blue(), fade.blue()));
}

void KIVCodeEditor::updateLineHighlighting()
{
    // This return and the next leave the shading already on screen untouched.
    if (mFreezeLineHighlighting)
        return;
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !isSource() || !mainGUI())
        return;
    QVector<QColor> colours;
    CodeEditorBaseWidget *base = getBaseEditor();
    auto *gui = qobject_cast<DebuggerEditorHost *>(mainGUI());
    if (VLineBuffer *buffer = gui ? gui->getLineBuffer(getDebugPath()) : nullptr) {
        // The same count goes to all three requests and bounds the loop that indexes their arrays.
        const int lines = base->document()->lastBlock().blockNumber() + 1;
        const int *threadFrames = buffer->getCurrentThreadFrames(lines);
        const int *processFrames = buffer->getCurrentProcessFrames(lines);
        const int *focusFrames = buffer->getFocusFrames(lines);
        const QColor g = group->getColor();
        const QColor c = nonCurrentGroupColour;
        // Steps from the group's colour towards the one for other groups, halfway for processes
        // and two thirds for the focus: reds of 240 and 120 give 180 and 160.
        const QColor processColour((g.red() + c.red()) / 2, (g.green() + c.green()) / 2,
                                   (g.blue() + c.blue()) / 2);
        const QColor focusColour((g.red() + 2 * c.red()) / 3, (g.green() + 2 * c.green()) / 3,
                                 (g.blue() + 2 * c.blue()) / 3);
        // New entries are invalid colours, and lines without a frame keep theirs.
        colours.resize(lines);
        QTextBlock block = base->document()->begin();
        // The block moves on with the index: entry i belongs to line i + 1.
        for (int i = 0; i < lines; ++i, block = block.next()) {
            QColor &colour = colours[i];
            // The nearest match wins: current thread, then current process, then focus. The latter
            // two counts also serve as the depth for fading.
            if (threadFrames && threadFrames[i] == 1)
                colour = g;
            else if (processFrames && processFrames[i] > 0)
                colour = onionSkinColour(processColour, fadeColour, processFrames[i]);
            else if (focusFrames && focusFrames[i] > 0)
                colour = onionSkinColour(focusColour, fadeColour, focusFrames[i]);
            else
                continue;
            // A frame's line is never hidden in a fold.
            if (!block.isVisible())
                base->unfoldLine(i + 1);
        }
    }
    // Also reached without a line buffer, with an empty list.
    base->setLineHighlightsByLine(colours);
}
