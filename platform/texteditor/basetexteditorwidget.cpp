/*
 * Draws and drives a plain-text editor with a margin on its left for annotations, marks, line
 * numbers and fold boxes. The data of a line (marks, folded flag, highlight index) is kept on its
 * text block, so it moves with the text, and relocateMarks() then brings the marks' line numbers
 * up to date. Folding follows indentation alone: methods set flags, and applyFolding() turns them
 * into block visibility. The margin widget forwards its events here, where painting, hit testing
 * and the total width go by one order of columns and must stay in step.
 */
#include "basetexteditorwidget.h"

#include "basetextdocument.h"
#include "indenter.h"
#include "multiindexabstractitemdelegate.h"
#include "textblockuserdata.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <QToolTip>

#include <climits>
#include <vector>

namespace TextEditor {

// The margin left of the text; it hands everything to the editor.
class ExtraArea : public QWidget
{
public:
    explicit ExtraArea(BaseTextEditorWidget *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
        // Without tracking, move events arrive only while a button is down, and the mark preview
        // could not follow a hovering pointer.
        setMouseTracking(true);
    }

    // Only the width means anything; updateExtraAreaWidth() sets the real geometry, height
    // included.
    QSize sizeHint() const override { return QSize(m_editor->extraAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->extraAreaPaintEvent(event); }
    void mousePressEvent(QMouseEvent *event) override { m_editor->extraAreaMouseEvent(event); }
    void mouseMoveEvent(QMouseEvent *event) override { m_editor->extraAreaMouseEvent(event); }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_editor->extraAreaContextMenuEvent(event);
    }
    void leaveEvent(QEvent *) override { m_editor->extraAreaLeaveEvent(); }
    bool event(QEvent *event) override
    {
        // The editor returns false when no line lies under the pointer; the event then takes
        // QWidget's ordinary way.
        if (event->type() == QEvent::ToolTip
            && m_editor->extraAreaToolTipEvent(static_cast<QHelpEvent *>(event)))
            return true;
        return QWidget::event(event);
    }

private:
    BaseTextEditorWidget *m_editor;
};

namespace {

// A line without characters is blank too, as the loop finds nothing to object to. Folding passes
// over blank lines, so their indentation never ends or starts a fold.
bool isBlank(const QTextBlock &block)
{
    const QString text = block.text();
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

int indentation(const QTextBlock &block, const TabSettings &tabs)
{
    return tabs.indentationColumn(block.text());
}

// Begins after the given block, never with it, and gives an invalid block when only blank lines or
// nothing follows.
QTextBlock nextNonBlank(QTextBlock block)
{
    block = block.next();
    while (block.isValid() && isBlank(block))
        block = block.next();
    return block;
}

} // namespace

BaseTextEditorWidget::BaseTextEditorWidget(MimeDatabase *mimeDatabase, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_mimeDatabase(mimeDatabase)
    , m_extraArea(new ExtraArea(this))
    , m_indenter(std::make_unique<Indenter>())
{
    // Must come before the connections below, which attach to whatever document() returns at that
    // moment. It is also what makes the cast in baseTextDocument() valid.
    setDocument(new BaseTextDocument(this));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(document(), &QTextDocument::contentsChange, this,
            &BaseTextEditorWidget::documentContentsChange);
    connect(document(), &QTextDocument::contentsChanged, this,
            &BaseTextEditorWidget::contentsChanged);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            &BaseTextEditorWidget::updateExtraAreaWidth);
    // A non-zero dy means the text was scrolled, so the margin's pixels are moved along; otherwise
    // only the strip beside the changed text is painted again.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_extraArea->scroll(0, dy);
        else
            m_extraArea->update(0, rect.y(), m_extraArea->width(), rect.height());
    });
    reconfigure();
}

BaseTextEditorWidget::~BaseTextEditorWidget()
{
    // Closing the editor is not dropping its marks: their creators keep them
    // (a closed file keeps its breakpoints), so no removedFromEditor here.
    disconnect(document(), nullptr, this, nullptr);
    // The marks outlive the editor, so their pointer back to it has to go. addMark() refuses a
    // mark that still has an interface, so clearing it also lets another editor take the mark.
    for (ITextMark *mark : qAsConst(m_marks))
        mark->setMarkableInterface(nullptr);
    m_marks.clear();
}

// The cast is unchecked and relies on the constructor having installed a BaseTextDocument; setting
// a document of another type would break it.
BaseTextDocument *BaseTextEditorWidget::baseTextDocument() const
{
    return static_cast<BaseTextDocument *>(document());
}

bool BaseTextEditorWidget::open(const QStringList &contents, const QString &fileName)
{
    // Tested before anything is touched, so a refused call leaves text, name and marks as they
    // were. Of a longer list only the first entry is shown.
    if (contents.isEmpty())
        return false;
    // The new text replaces every line; the marks are set aside so that this
    // does not count as their lines being deleted.
    const QList<ITextMark *> kept = m_marks;
    m_marks.clear();
    baseTextDocument()->setFileName(fileName);
    setPlainText(contents.first());
    document()->setModified(false);
    m_lastBlockCount = document()->blockCount();
    for (ITextMark *mark : kept) {
        // addMark() turns away a mark that has an interface, so the old tie is cut first, though
        // it leads to this same editor.
        mark->setMarkableInterface(nullptr);
        const int line = qBound(1, mark->lineNumber(), document()->blockCount());
        if (line != mark->lineNumber())
            mark->updateLineNumber(line);
        addMark(mark);
    }
    updateExtraAreaWidth();
    return true;
}

// Settings --------------------------------------------------------------

void BaseTextEditorWidget::setDisplaySettings(const DisplaySettings &settings)
{
    m_displaySettings = settings;
    setLineWrapMode(settings.m_textWrapping ? QPlainTextEdit::WidgetWidth
                                            : QPlainTextEdit::NoWrap);
    // Only a change: a new option or font lays every line of the document
    // out again, and the settings are applied again after each file is read.
    QTextOption option = document()->defaultTextOption();
    const QTextOption::Flags flags = settings.m_visualizeWhitespace
        ? option.flags() | QTextOption::ShowTabsAndSpaces
        : option.flags() & ~QTextOption::ShowTabsAndSpaces;
    if (flags != option.flags()) {
        option.setFlags(flags);
        document()->setDefaultTextOption(option);
    }
    // Line numbers and fold boxes may have been switched on or off, which changes the margin's
    // width.
    updateExtraAreaWidth();
}

void BaseTextEditorWidget::setFontSettings(const FontSettings &settings)
{
    m_fontSettings = settings;
    reconfigure();
}

void BaseTextEditorWidget::reconfigure()
{
    const QFont font = m_fontSettings.font();
    setFont(font);
    if (document()->defaultFont() != font)
        document()->setDefaultFont(font);
    m_extraArea->setFont(font);
    const ColorScheme &scheme = m_fontSettings.colorScheme();
    QPalette palette = this->palette();
    const Format text = scheme.formatFor(C_TEXT);
    if (text.foreground().isValid())
        palette.setColor(QPalette::Text, text.foreground());
    if (text.background().isValid())
        palette.setColor(QPalette::Base, text.background());
    setPalette(palette);
    // At least 1, so a tab size of 0 does not give a tab stop of no width. The distance is in
    // pixels: with a space 7 pixels wide and a tab size of 8 it is 56.
    const int tab = qMax(1, m_tabSettings.m_tabSize);
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * tab);
    // Comes after setFont(), because the widths of the number, mark and fold columns are measured
    // with the editor's font.
    updateExtraAreaWidth();
}

// Folding -----------------------------------------------------------------

bool BaseTextEditorWidget::startsFold(const QTextBlock &block) const
{
    // Only the next non-blank line is looked at, so margins paint quickly
    // whatever the size of the fold.
    if (!block.isValid() || isBlank(block))
        return false;
    // A line starts a fold when the next line with text is indented deeper: levels 0, blank, 4
    // make the first line a start, levels 4, blank, 4 do not.
    const QTextBlock next = nextNonBlank(block);
    return next.isValid() && indentation(next, m_tabSettings) > indentation(block, m_tabSettings);
}

QTextBlock BaseTextEditorWidget::foldEnd(const QTextBlock &start) const
{
    // The last block of the fold, or an invalid block when start begins none.
    if (!start.isValid() || isBlank(start))
        return QTextBlock();
    const int level = indentation(start, m_tabSettings);
    QTextBlock next = nextNonBlank(start);
    if (!next.isValid() || indentation(next, m_tabSettings) <= level)
        return QTextBlock();
    QTextBlock last = next;
    for (QTextBlock block = next.next(); block.isValid(); block = block.next()) {
        if (!isBlank(block)) {
            if (indentation(block, m_tabSettings) <= level)
                break;
            last = block;
        }
    }
    return last;
}

bool BaseTextEditorWidget::isFoldStart(int line) const
{
    return startsFold(document()->findBlockByNumber(line - 1));
}

bool BaseTextEditorWidget::isFolded(int line) const
{
    const TextBlockUserData *data = TextBlockUserData::peek(document()->findBlockByNumber(line - 1));
    // The flag can outlast the indentation it was set for, when the lines below are edited, so the
    // line must still start a fold to count as folded.
    return data && data->folded && isFoldStart(line);
}

void BaseTextEditorWidget::setFolded(int line, bool folded)
{
    QTextBlock block = document()->findBlockByNumber(line - 1);
    // Folding needs a line that starts a fold, but unfolding is let through on any valid line, so
    // a flag left behind by an edit can still be cleared.
    if (!block.isValid() || (folded && !startsFold(block)))
        return;
    TextBlockUserData::of(block)->folded = folded;
    applyFolding();
}

void BaseTextEditorWidget::applyFolding()
{
    // One pass: a closed fold hides the blocks indented deeper than its start
    // up to the next block that is not.
    int hideAbove = -1;
    // Follows a fold closed at level 0 over lines at levels 0, 4, 8, 0: the first line is shown
    // and sets hideAbove to 0, the next two lie deeper and are hidden, and the last resets
    // hideAbove to -1 and is shown again.
    bool changed = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool blank = isBlank(block);
        const int level = blank ? 0 : indentation(block, m_tabSettings);
        // Blank lines never end the hiding, so they vanish with the fold they follow, also when
        // they stand just before the line that ends it.
        if (hideAbove >= 0 && !blank && level <= hideAbove)
            hideAbove = -1;
        const bool visible = hideAbove < 0;
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            // The plain text layout adds up line counts for its height and scroll range, so a
            // hidden block has to count 0. A block shown again counts at least 1, even when its
            // layout holds no lines yet.
            block.setLineCount(visible ? qMax(1, block.layout()->lineCount()) : 0);
            changed = true;
        }
        const TextBlockUserData *data = TextBlockUserData::peek(block);
        // The flag of a hidden start is passed over but not cleared, so an inner fold is still
        // closed when the outer one is opened. Testing for a fold start here ignores flags that no
        // longer fit the text.
        if (visible && data && data->folded && !blank && startsFold(block))
            hideAbove = level;
    }
    // Nothing was hidden or shown, so the costly new layout below is left out.
    if (!changed)
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.block().isVisible()) {
        QTextBlock block = cursor.block();
        // Moves a cursor caught in a closed fold up to the nearest visible line. The first block
        // is never hidden, since hideAbove starts at -1, so the walk has somewhere to end.
        while (block.isValid() && !block.isVisible())
            block = block.previous();
        if (block.isValid()) {
            cursor.setPosition(block.position());
            setTextCursor(cursor);
        }
    }
    document()->markContentsDirty(0, document()->characterCount());
    // The plain text layout tells of a new size only when the block count or
    // the width changes: without this the scroll range keeps the lines the
    // fold hid or showed.
    if (QAbstractTextDocumentLayout *layout = document()->documentLayout())
        emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
    m_extraArea->update();
}

bool BaseTextEditorWidget::isAnnotated(const QTextBlock &block) const
{
    const TextBlockUserData *data = TextBlockUserData::peek(block);
    // Marks count only until columns have been chosen with setFoldingAnnotationColumns(); from
    // then on the chosen columns alone decide.
    if (!m_foldingColumnsChosen && data && !data->marks.isEmpty())
        return true;
    const int line = block.blockNumber() + 1;
    for (auto it = m_annotationModels.cbegin(); it != m_annotationModels.cend(); ++it) {
        if (m_foldingColumnsChosen && !m_foldingColumns.contains(it.key()))
            continue;
        // A row that exists but whose data() is invalid does not count, so a model may cover the
        // whole file and leave most lines unannotated.
        if (it.value() && lineAnnotationIndex(it.key(), line).data().isValid())
            return true;
    }
    return false;
}

void BaseTextEditorWidget::setFoldingAnnotationColumns(const QSet<int> &columns)
{
    // Only stores the choice; foldUnannotated() has to run for it to show. An empty set is a
    // choice too: no line then counts as annotated and every fold is closed.
    m_foldingColumns = columns;
    m_foldingColumnsChosen = true;
}

void BaseTextEditorWidget::foldAll()
{
    // The flags are all set first and applied once, since each applyFolding() walks the whole
    // document.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (startsFold(block))
            TextBlockUserData::of(block)->folded = true;
    }
    applyFolding();
}

void BaseTextEditorWidget::unfoldAll()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (TextBlockUserData *data = TextBlockUserData::peek(block))
            data->folded = false;
    }
    applyFolding();
}

void BaseTextEditorWidget::foldUnannotated()
{
    // One pass over the lines. The open folds are a stack of rising
    // indentation; a fold learns from its lines that it holds an annotation,
    // and passes that on to the fold around it as it closes.
    struct Fold
    {
        // The line that begins the fold; its block data receives the result when the fold closes.
        QTextBlock start;
        int level;
        bool annotated;
    };
    std::vector<Fold> open;
    // Closes each open fold whose start is indented at least as deep as the given level. For
    // levels 0, 4, 8, 0 with the third line annotated, the last line pops the fold at 4, which
    // stays open and marks the fold at 0, and then that one, which stays open too. Without the
    // annotation both would be folded.
    const auto close = [&open](int level) {
        while (!open.empty() && open.back().level >= level) {
            Fold fold = open.back();
            open.pop_back();
            // Written either way, so a fold that was closed before is opened again when it holds
            // an annotation.
            TextBlockUserData::of(fold.start)->folded = !fold.annotated;
            if (fold.annotated && !open.empty())
                open.back().annotated = true;
        }
    };
    QTextBlock previous;
    int previousLevel = 0;
    bool previousAnnotated = false;
    // Blank lines are hidden with the fold they follow, or with the fold
    // that the next line that is not blank starts: that line tells which.
    bool blankAnnotated = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool annotated = isAnnotated(block);
        if (isBlank(block)) {
            // Only remembered here: the next line with text decides which fold the blank lines
            // belong to.
            blankAnnotated = blankAnnotated || annotated;
            continue;
        }
        const int level = indentation(block, m_tabSettings);
        if (previous.isValid() && level > previousLevel) {
            // The previous line starts a fold only now that a deeper one follows, so its own
            // annotation, and that of the blank lines between, is handed over here.
            open.push_back({previous, previousLevel, previousAnnotated || blankAnnotated});
        } else {
            // Must come before close(): the blank lines belong to the innermost fold that is still
            // open, and closing it first would give their annotation to an outer one or lose it.
            if (blankAnnotated && !open.empty())
                open.back().annotated = true;
            close(level);
        }
        // After the push or the closing, the top of the stack is the innermost fold around this
        // line, and it passes the annotation outwards when it closes.
        if (annotated && !open.empty())
            open.back().annotated = true;
        blankAnnotated = false;
        previous = block;
        previousLevel = level;
        previousAnnotated = annotated;
    }
    if (blankAnnotated && !open.empty())
        open.back().annotated = true;
    // No level lies below INT_MIN, so this closes whatever is still open at the end of the text;
    // without it those folds would keep their old flags.
    close(INT_MIN);
    applyFolding();
}

void BaseTextEditorWidget::unfoldLine(int line)
{
    const QTextBlock target = document()->findBlockByNumber(line - 1);
    if (!target.isValid() || target.isVisible())
        return;
    // Walking up, each line indented less than everything seen so far
    // encloses the target; those are the folds to open.
    int level = isBlank(target) ? INT_MAX : indentation(target, m_tabSettings);
    // For a target at level 8 with lines above it at 8, 4, 6 and 0, going up, the folds at 4 and 0
    // are opened; 8 and 6 are not below the lowest level seen and are passed over. At level 0
    // nothing can enclose the target any more. A blank target starts at INT_MAX, so the nearest
    // line with text is taken as enclosing.
    for (QTextBlock block = target.previous(); block.isValid() && level > 0;
         block = block.previous()) {
        if (isBlank(block))
            continue;
        const int blockLevel = indentation(block, m_tabSettings);
        if (blockLevel >= level)
            continue;
        level = blockLevel;
        if (TextBlockUserData *data = TextBlockUserData::peek(block))
            data->folded = false;
    }
    applyFolding();
}

bool BaseTextEditorWidget::isLineVisible(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    return block.isValid() && block.isVisible();
}

// Selections --------------------------------------------------------------

void BaseTextEditorWidget::setExtraSelections(ExtraSelectionKind kind,
                                               const QList<QTextEdit::ExtraSelection> &selections)
{
    // The kind is used as an array index, so values outside the range are turned away here and in
    // the getter.
    if (kind < 0 || kind >= NExtraSelectionKinds)
        return;
    m_extraSelections[kind] = selections;
    applyExtraSelections();
}

QList<QTextEdit::ExtraSelection> BaseTextEditorWidget::extraSelections(ExtraSelectionKind kind) const
{
    if (kind < 0 || kind >= NExtraSelectionKinds)
        return {};
    return m_extraSelections[kind];
}

void BaseTextEditorWidget::applyExtraSelections()
{
    QList<QTextEdit::ExtraSelection> all;
    // Goes through the kinds in the order of their numbers, so later kinds come after earlier ones
    // in the list the text view paints.
    for (const auto &selections : m_extraSelections)
        all += selections;
    QPlainTextEdit::setExtraSelections(all);
}

void BaseTextEditorWidget::setBlockSelection(bool on)
{
    m_blockSelection = on;
}

bool BaseTextEditorWidget::hasBlockSelection() const
{
    return m_blockSelection && textCursor().hasSelection();
}

void BaseTextEditorWidget::setIndenter(std::unique_ptr<Indenter> indenter)
{
    // A null argument brings back the plain Indenter, so m_indenter is never null and
    // keyPressEvent() can use it without a check.
    m_indenter = indenter ? std::move(indenter) : std::make_unique<Indenter>();
}

void BaseTextEditorWidget::highlightSearchResults(const QString &text,
                                                   QTextDocument::FindFlags flags)
{
    // Bounded, so that a one-letter search in a huge file stays quick.
    constexpr int MaxHighlights = 1000;
    QList<QTextEdit::ExtraSelection> found;
    if (!text.isEmpty()) {
        QTextCharFormat format;
        const Format style = m_fontSettings.colorScheme().formatFor(C_SEARCH_RESULT);
        format.setBackground(style.background().isValid() ? style.background()
                                                          : QColor(0xff, 0xef, 0x0b));
        // A flag beyond Qt's own makes the text a regular expression; one
        // that is not valid, or that matches empty text, finds nothing.
        constexpr int RegularExpressionFlag = 8;
        const bool regular = int(flags) & RegularExpressionFlag;
        // The search runs from the start of the document towards its end. With FindBackward left
        // in, it would look before position 0 and find nothing; the extra flag is removed because
        // Qt does not define it.
        const QTextDocument::FindFlags findFlags(int(flags) & ~RegularExpressionFlag
                                                 & ~int(QTextDocument::FindBackward));
        QRegularExpression expression;
        if (regular) {
            expression.setPattern(text);
            if (!(findFlags & QTextDocument::FindCaseSensitively))
                expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        }
        // A pattern such as a* is valid but matches the empty string; its matches could be empty,
        // leaving nothing to highlight and nothing for the search to move past.
        const bool searchable = !regular
            || (expression.isValid() && !expression.match(QString()).hasMatch());
        QTextCursor cursor(document());
        while (searchable && found.size() < MaxHighlights) {
            // Each search goes on from the cursor of the last match, which has that match
            // selected, so it continues behind it. A null cursor means there are no more.
            cursor = regular ? document()->find(expression, cursor, findFlags)
                             : document()->find(text, cursor, findFlags);
            if (cursor.isNull())
                break;
            found.append({cursor, format});
        }
    }
    // Also reached with an empty list, which is how an empty search text removes the earlier
    // highlights.
    setExtraSelections(SearchResultSelection, found);
}

// Marks -------------------------------------------------------------------

bool BaseTextEditorWidget::addMark(ITextMark *mark)
{
    // A mark belongs to one editor at a time; one that already has an interface must be removed
    // there first.
    if (!mark || mark->markableInterface())
        return false;
    QTextBlock block = document()->findBlockByNumber(mark->lineNumber() - 1);
    if (!block.isValid())
        return false;
    // The mark is entered twice: in the block's data, which travels with the line, and in m_marks,
    // which lists them all. relocateMarks() compares the two to learn which marks lost their line.
    TextBlockUserData::of(block)->marks.append(mark);
    m_marks.append(mark);
    mark->setMarkableInterface(this);
    mark->updateBlock(block);
    m_extraArea->update();
    return true;
}

QList<ITextMark *> BaseTextEditorWidget::marksAt(int line) const
{
    const TextBlockUserData *data = TextBlockUserData::peek(document()->findBlockByNumber(line - 1));
    return data ? data->marks : QList<ITextMark *>();
}

void BaseTextEditorWidget::removeMark(ITextMark *mark)
{
    // removeOne() doubles as the test that the mark is this editor's; a foreign mark is left
    // untouched.
    if (!mark || !m_marks.removeOne(mark))
        return;
    mark->setMarkableInterface(nullptr);
    if (m_markPreview == mark)
        m_markPreview = nullptr;
    TextBlockUserData *data =
        TextBlockUserData::peek(document()->findBlockByNumber(mark->lineNumber() - 1));
    // The mark's own line number is tried first because it is quick. If the block there does not
    // have it, all blocks are searched, since a pointer left in a block's data would later be
    // painted or clicked.
    if (!data || !data->marks.removeOne(mark)) {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (TextBlockUserData *other = TextBlockUserData::peek(block)) {
                if (other->marks.removeOne(mark))
                    break;
            }
        }
    }
    m_extraArea->update();
}

void BaseTextEditorWidget::updateMark(ITextMark *)
{
    m_extraArea->update();
}

void BaseTextEditorWidget::documentContentsChange(int, int removed, int added)
{
    // Lines move only when the number of lines changes or a replacement may
    // have taken a line away with it.
    const int blocks = document()->blockCount();
    // Typing a letter removes 0 and adds 1 without changing the block count, so the walk over the
    // document is spared for ordinary typing.
    if (blocks != m_lastBlockCount || (removed > 0 && added > 0)) {
        m_lastBlockCount = blocks;
        relocateMarks();
    }
}

void BaseTextEditorWidget::relocateMarks()
{
    // Also what protects the marks in open(), which empties m_marks before it replaces the text.
    if (m_marks.isEmpty())
        return;
    QSet<ITextMark *> present;
    present.reserve(m_marks.size());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const TextBlockUserData *data = TextBlockUserData::peek(block);
        if (!data || data->marks.isEmpty())
            continue;
        const int line = block.blockNumber() + 1;
        for (ITextMark *mark : data->marks) {
            present.insert(mark);
            // Only marks whose line really changed are told, so an edit below a mark does not
            // disturb it.
            if (mark->lineNumber() != line) {
                mark->updateLineNumber(line);
                mark->updateBlock(block);
            }
        }
    }
    // Marks found in blocks are a subset of m_marks, so equal sizes mean that none was lost.
    if (present.size() == m_marks.size())
        return;
    // The document deleted the lines of these marks: the editor drops them.
    QList<ITextMark *> dropped;
    for (ITextMark *mark : qAsConst(m_marks)) {
        if (!present.contains(mark))
            dropped.append(mark);
    }
    // Every dropped mark is detached and out of m_marks before the first removedFromEditor() is
    // called. That call runs the mark's own code, which may use this editor, and must find its
    // lists settled.
    for (ITextMark *mark : qAsConst(dropped)) {
        m_marks.removeOne(mark);
        mark->setMarkableInterface(nullptr);
        if (m_markPreview == mark)
            m_markPreview = nullptr;
    }
    for (ITextMark *mark : qAsConst(dropped))
        mark->removedFromEditor();
    m_extraArea->update();
}

void BaseTextEditorWidget::setMarksVisible(bool visible)
{
    m_marksVisible = visible;
    updateExtraAreaWidth();
}

// Annotations and line highlights -----------------------------------------

void BaseTextEditorWidget::setLineAnnotationsVisible(bool visible)
{
    m_annotationsVisible = visible;
    updateExtraAreaWidth();
}

void BaseTextEditorWidget::setLineAnnotationModel(int column, QAbstractItemModel *model)
{
    setLineAnnotationModel(column, model, 0);
}

void BaseTextEditorWidget::setLineAnnotationModel(int column, QAbstractItemModel *model,
                                                   int lineOffset)
{
    m_annotationModels[column] = model;
    m_annotationOffsets[column] = lineOffset;
    updateExtraAreaWidth();
}

QAbstractItemModel *BaseTextEditorWidget::lineAnnotationModel(int column) const
{
    return m_annotationModels.value(column);
}

void BaseTextEditorWidget::setLineAnnotationDelegate(int column,
                                                      MultiIndexAbstractItemDelegate *delegate)
{
    m_annotationDelegates[column] = delegate;
    // Forgets a fixed width set earlier, so that annotationColumnWidth() asks the new delegate for
    // its size hint.
    m_annotationWidths.remove(column);
    updateExtraAreaWidth();
}

void BaseTextEditorWidget::setLineAnnotationDelegate(int column,
                                                      MultiIndexAbstractItemDelegate *delegate,
                                                      int width)
{
    m_annotationDelegates[column] = delegate;
    m_annotationWidths[column] = qMax(0, width);
    updateExtraAreaWidth();
}

void BaseTextEditorWidget::setLineAnnotationWidth(int column, int width)
{
    m_annotationWidths[column] = qMax(0, width);
    updateExtraAreaWidth();
}

MultiIndexAbstractItemDelegate *BaseTextEditorWidget::lineAnnotationDelegate(int column) const
{
    return m_annotationDelegates.value(column);
}

QModelIndex BaseTextEditorWidget::lineAnnotationIndex(int column, int line) const
{
    const QAbstractItemModel *model = m_annotationModels.value(column);
    const int row = line - 1 - m_annotationOffsets.value(column);
    if (!model || line < 1 || row < 0 || row >= model->rowCount())
        return QModelIndex();
    // The index is in the model's column 0; the column argument only selects which model is asked.
    return model->index(row, 0);
}

QList<QModelIndex> BaseTextEditorWidget::annotationIndexes(int column, int line) const
{
    const QModelIndex index = lineAnnotationIndex(column, line);
    return index.isValid() ? QList<QModelIndex>{index} : QList<QModelIndex>();
}

void BaseTextEditorWidget::setLineHighlightingEnabled(bool enabled)
{
    if (m_lineHighlighting == enabled)
        return;
    m_lineHighlighting = enabled;
    viewport()->update();
}

// A line's colour is kept in its block's user state, as an index into the
// table of the colours in use, so that setting the colours of many lines
// allocates nothing per line and the index moves with its line.
int BaseTextEditorWidget::highlightIndex(const QColor &colour, QHash<quint64, int> &known)
{
    if (!colour.isValid())
        return -1;
    const quint64 key = colour.rgba64();
    const auto found = known.constFind(key);
    // Two QColors can share this key and still compare unequal, for example when they are held in
    // different colour models, so the entry itself is compared. An unequal one gets an entry of
    // its own.
    if (found != known.cend() && m_highlightColours.at(found.value()) == colour)
        return found.value();
    m_highlightColours.append(colour);
    known.insert(key, m_highlightColours.size() - 1);
    return m_highlightColours.size() - 1;
}

void BaseTextEditorWidget::setHighlightLines(const QHash<int, QColor> &colours)
{
    // One walk over the lines, looking each up in the table.
    m_highlightColours.clear();
    QHash<quint64, int> known;
    int highlighted = 0;
    int line = 1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
        const auto found = colours.constFind(line);
        const int index = found != colours.cend() ? highlightIndex(found.value(), known) : -1;
        // The comparison adds 1 for a coloured line and 0 otherwise.
        highlighted += index >= 0;
        // Written for every line, with -1 for no colour, because the table was emptied above and
        // an index from before would now point at some other colour.
        block.setUserState(index);
    }
    m_highlightedLines = highlighted;
    viewport()->update();
}

void BaseTextEditorWidget::setLineHighlightsByLine(const QVector<QColor> &colours)
{
    m_highlightColours.clear();
    QHash<quint64, int> known;
    int highlighted = 0;
    int line = 0;
    const int count = colours.size();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
        const int index = line < count ? highlightIndex(colours.at(line), known) : -1;
        highlighted += index >= 0;
        block.setUserState(index);
    }
    m_highlightedLines = highlighted;
    viewport()->update();
}

QColor BaseTextEditorWidget::highlightOf(const QTextBlock &block) const
{
    const int index = block.userState();
    // The range check covers both -1, the state of a block without a colour, and an index that the
    // present table does not reach.
    return index >= 0 && index < m_highlightColours.size() ? m_highlightColours.at(index)
                                                           : QColor();
}

void BaseTextEditorWidget::paintEvent(QPaintEvent *event)
{
    // The count lets a document without any coloured line skip the walk over its blocks.
    if (m_lineHighlighting && m_highlightedLines > 0)
        paintLineHighlights(event->rect());
    QPlainTextEdit::paintEvent(event);
}

void BaseTextEditorWidget::paintLineHighlights(const QRect &area)
{
    // A line's colour covers what a whole-width selection of its first text
    // line would: from where its text starts to the right edge, short of
    // the document margin that the text view keeps clean there. It is
    // painted before the text view paints, so selections, search results
    // and the text itself lie on top of it. The walk over the blocks is the
    // one the text view makes to paint them.
    QPainter painter(viewport());
    QPointF offset = contentOffset();
    const qreal documentWidth = document()->documentLayout()->documentSize().width();
    QRect clip = area;
    // With a viewport 800 wide, a narrower document, no horizontal scrolling and a document margin
    // of 4, the colour may reach to 796.
    const int maxX = int(offset.x() + qMax(qreal(viewport()->rect().width()), documentWidth)
                         - document()->documentMargin());
    clip.setRight(qMin(clip.right(), maxX));
    painter.setClipRect(clip);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = blockBoundingRect(block).translated(offset);
        // Advanced before any block is skipped, as each position follows from the heights of the
        // blocks above it.
        offset.ry() += rect.height();
        if (!block.isVisible() || rect.bottom() < clip.top())
            continue;
        // Blocks come from top to bottom, so nothing further down can reach the area either.
        if (rect.top() > clip.bottom())
            break;
        const QColor colour = highlightOf(block);
        const QTextLayout *layout = block.layout();
        if (!colour.isValid() || !layout || layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(0);
        const QPointF position = rect.topLeft();
        QRectF text = line.naturalTextRect().translated(position);
        text.setBottom(qCeil(text.bottom()));
        const QRectF whole = line.rect().translated(position);
        QPainterPath region;
        // Makes the two rectangles one filled area. The default odd-even rule would leave a hole
        // wherever they overlap.
        region.setFillRule(Qt::WindingFill);
        region.addRect(text);
        // QRect::right() is the last pixel inside, so 1 is added to reach the outer edge: a clip
        // from 0 with width 100 has right() 99, and the fill has to go to 100.
        region.addRect(QRectF(text.topRight(), QPointF(clip.right() + 1, whole.bottom())));
        painter.fillPath(region, colour);
    }
}

QColor BaseTextEditorWidget::lineHighlight(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid())
        return QColor();
    return highlightOf(block);
}

// Margin ------------------------------------------------------------------

QWidget *BaseTextEditorWidget::extraArea() const
{
    return m_extraArea;
}

int BaseTextEditorWidget::annotationColumnWidth(int column) const
{
    // A column takes room only when annotations are shown and it has both a model and a delegate;
    // otherwise it is 0 wide, and neither painting nor clicking can reach it.
    if (!m_annotationsVisible || !m_annotationModels.value(column))
        return 0;
    const MultiIndexAbstractItemDelegate *delegate = m_annotationDelegates.value(column);
    if (!delegate)
        return 0;
    const auto width = m_annotationWidths.constFind(column);
    // A width set by hand goes before the delegate's hint, even when it is 0.
    if (width != m_annotationWidths.cend())
        return width.value();
    QStyleOptionViewItem option;
    option.font = font();
    // Asked with no indexes, so the hint applies to the column as a whole and not to any one row.
    return qMax(0, delegate->sizeHint(option, QList<QModelIndex>()).width());
}

int BaseTextEditorWidget::lineNumberWidth() const
{
    if (!m_displaySettings.m_displayLineNumbers)
        return 0;
    const int digits = QString::number(qMax(1, document()->blockCount())).size();
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits) + 6;
}

int BaseTextEditorWidget::markWidth() const
{
    return m_marksVisible ? fontMetrics().lineSpacing() : 0;
}

int BaseTextEditorWidget::foldingWidth() const
{
    return m_displaySettings.m_displayFoldingMarkers ? fontMetrics().lineSpacing() : 0;
}

int BaseTextEditorWidget::annotationsWidth() const
{
    int width = 0;
    for (auto it = m_annotationModels.cbegin(); it != m_annotationModels.cend(); ++it)
        width += annotationColumnWidth(it.key());
    return width;
}

int BaseTextEditorWidget::extraAreaWidth() const
{
    // The order of this sum does not matter, but each part in it must also be in marginPartAt()
    // and extraAreaPaintEvent(), or clicks would land beside what is drawn.
    return annotationsWidth() + markWidth() + lineNumberWidth() + foldingWidth();
}

void BaseTextEditorWidget::updateExtraAreaWidth()
{
    // Only on a change: setting the margins lays the viewport out again, and
    // its resize comes back here, without end while the scroll bars come and go.
    const int width = extraAreaWidth();
    if (viewportMargins() != QMargins(width, 0, 0, 0))
        setViewportMargins(width, 0, 0, 0);
    const QRect inside = contentsRect();
    m_extraArea->setGeometry(inside.left(), inside.top(), extraAreaWidth(), inside.height());
    m_extraArea->update();
}

void BaseTextEditorWidget::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateExtraAreaWidth();
}

BaseTextEditorWidget::MarginPart BaseTextEditorWidget::marginPartAt(int x,
                                                                      int *annotationColumn) const
{
    // Walks the parts from left to right. With annotations 40 wide, marks 16 and numbers 20, x =
    // 55 is still in the marks and x = 56 already in the numbers, as the right edge of a part is
    // not its own. A part of width 0 can't be hit.
    int left = 0;
    for (auto it = m_annotationModels.cbegin(); it != m_annotationModels.cend(); ++it) {
        const int width = annotationColumnWidth(it.key());
        if (x >= left && x < left + width) {
            // Written only for an annotation; for the other parts the caller's value, -1 in the
            // calls here, stays.
            if (annotationColumn)
                *annotationColumn = it.key();
            return MarginPart::Annotation;
        }
        left += width;
    }
    if (x >= left && x < left + markWidth())
        return MarginPart::Marks;
    left += markWidth();
    if (x >= left && x < left + lineNumberWidth())
        return MarginPart::LineNumbers;
    left += lineNumberWidth();
    if (x >= left && x < left + foldingWidth())
        return MarginPart::Folding;
    return MarginPart::None;
}

QTextBlock BaseTextEditorWidget::blockAtY(int y) const
{
    QTextBlock block = firstVisibleBlock();
    const QPointF offset = contentOffset();
    while (block.isValid()) {
        if (block.isVisible()) {
            const QRectF rect = blockBoundingGeometry(block).translated(offset);
            // Visible blocks lie in order, so the first whose bottom is below y settles it: y is
            // inside that block, or above it and on no line. Below the last line the loop runs out
            // and the result is invalid as well.
            if (y < rect.bottom())
                return y >= rect.top() ? block : QTextBlock();
        }
        block = block.next();
    }
    return QTextBlock();
}

void BaseTextEditorWidget::extraAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_extraArea);
    const QPalette pal = m_extraArea->palette();
    painter.fillRect(event->rect(), pal.color(QPalette::Window));
    const Format numberStyle = m_fontSettings.colorScheme().formatFor(C_LINE_NUMBER);
    const QColor numberColour = numberStyle.foreground().isValid() ? numberStyle.foreground()
                                                                   : pal.color(QPalette::Dark);
    // The left edges repeat the order used by marginPartAt(): annotations, marks, numbers,
    // folding.
    const int marksLeft = annotationsWidth();
    const int numbersLeft = marksLeft + markWidth();
    const int foldLeft = numbersLeft + lineNumberWidth();

    const QPointF offset = contentOffset();
    // One option for every cell: a row costs no copies of font and palette.
    QStyleOptionViewItem option;
    option.font = font();
    option.palette = pal;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRect rect = blockBoundingGeometry(block).translated(offset).toAlignedRect();
        if (rect.top() > event->rect().bottom())
            break;
        if (rect.bottom() < event->rect().top())
            continue;
        const int line = block.blockNumber() + 1;
        // The height of one text line, not of the block, so a wrapped line has its number, marks
        // and fold box beside its first row.
        const int height = fontMetrics().lineSpacing();

        int left = 0;
        for (auto it = m_annotationModels.cbegin(); it != m_annotationModels.cend(); ++it) {
            const int width = annotationColumnWidth(it.key());
            const MultiIndexAbstractItemDelegate *delegate = m_annotationDelegates.value(it.key());
            if (width > 0 && delegate) {
                const QModelIndex index = lineAnnotationIndex(it.key(), line);
                if (index.isValid()) {
                    option.rect = QRect(left, rect.top(), width, height);
                    delegate->paint(&painter, option, index);
                }
            }
            // Added even when the cell stayed empty, so that the next column keeps its place on
            // lines without an annotation.
            left += width;
        }
        if (m_marksVisible) {
            const QRect markRect(marksLeft, rect.top(), markWidth(), height);
            if (const TextBlockUserData *data = TextBlockUserData::peek(block)) {
                for (const ITextMark *mark : data->marks)
                    mark->paint(&painter, markRect);
            }
            // Drawn after the line's own marks and so over them. extraAreaMouseEvent() sets the
            // preview line, which is -1 when the pointer is elsewhere.
            if (m_markPreview && m_requestMarkEnabled && line == m_previewLine)
                m_markPreview->paint(&painter, markRect);
        }
        if (m_displaySettings.m_displayLineNumbers) {
            painter.setPen(numberColour);
            // The 3 pixels taken off keep the right-aligned number away from the fold boxes.
            painter.drawText(QRect(numbersLeft, rect.top(), lineNumberWidth() - 3, height),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
        }
        if (m_displaySettings.m_displayFoldingMarkers && startsFold(block)) {
            const TextBlockUserData *data = TextBlockUserData::peek(block);
            const bool folded = data && data->folded;
            // With a line height and column width of 16 the box is 8 pixels wide and starts 4 in
            // from the left and top. It never gets smaller than 5, so that the sign inside has
            // room.
            const int size = qMax(5, height / 2);
            const QRect box(foldLeft + (foldingWidth() - size) / 2, rect.top() + (height - size) / 2,
                            size, size);
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawRect(box);
            const int middle = box.top() + size / 2;
            painter.drawLine(box.left() + 2, middle, box.right() - 2, middle);
            // The horizontal stroke is always there, making a minus for an open fold; the vertical
            // one turns it into a plus when folded.
            if (folded) {
                const int centre = box.left() + size / 2;
                painter.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
            }
        }
    }
}

void BaseTextEditorWidget::extraAreaMouseEvent(QMouseEvent *event)
{
    const QTextBlock block = blockAtY(event->pos().y());
    const int line = block.isValid() ? block.blockNumber() + 1 : -1;
    int column = -1;
    const MarginPart part = marginPartAt(event->pos().x(), &column);
    if (event->type() == QEvent::MouseMove) {
        // A preview is wanted only where a click could ask for a mark; -1 anywhere else takes it
        // away. The margin is painted again only when the line changes, not at each movement.
        const int preview = part == MarginPart::Marks || part == MarginPart::LineNumbers ? line : -1;
        if (preview != m_previewLine) {
            m_previewLine = preview;
            m_extraArea->update();
        }
        return;
    }
    if (line < 1)
        return;
    switch (part) {
    case MarginPart::Folding:
        if (startsFold(block))
            setFolded(line, !isFolded(line));
        break;
    case MarginPart::Annotation:
        emit annotationsClicked(column, line, annotationIndexes(column, line), event->modifiers(),
                                event->button());
        break;
    case MarginPart::Marks:
    case MarginPart::LineNumbers: {
        // The first clickable mark takes the click and no new mark is requested. The loop runs
        // over a copy of the list and returns right after clicked(), so the mark may remove itself
        // there.
        for (ITextMark *mark : marksAt(line)) {
            if (mark->clickable()) {
                mark->clicked();
                return;
            }
        }
        if (m_requestMarkEnabled)
            emit markRequested(line, event->modifiers(), event->button());
        break;
    }
    case MarginPart::None:
        break;
    }
}

void BaseTextEditorWidget::extraAreaContextMenuEvent(QContextMenuEvent *event)
{
    const QTextBlock block = blockAtY(event->pos().y());
    if (!block.isValid())
        return;
    const int line = block.blockNumber() + 1;
    int column = -1;
    const MarginPart part = marginPartAt(event->pos().x(), &column);
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it is closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (part == MarginPart::Annotation)
        emit annotationContextMenuRequested(column, line, lineAnnotationIndex(column, line), menu);
    else
        emit markContextMenuRequested(line, menu);
    // Receivers fill the menu while the signal is being emitted, which takes directly connected
    // slots. If none added an action, the menu is never shown, so it would never close and has to
    // be deleted here.
    if (menu->isEmpty())
        delete menu;
    else
        menu->popup(event->globalPos());
}

bool BaseTextEditorWidget::extraAreaToolTipEvent(QHelpEvent *event)
{
    const QTextBlock block = blockAtY(event->pos().y());
    if (!block.isValid())
        return false;
    const int line = block.blockNumber() + 1;
    int column = -1;
    if (marginPartAt(event->pos().x(), &column) == MarginPart::Annotation) {
        const MultiIndexAbstractItemDelegate *delegate = m_annotationDelegates.value(column);
        const QString text =
            delegate ? delegate->toolTipText(annotationIndexes(column, line)) : QString();
        // Hides a tip still showing from another line. The event counts as handled either way, so
        // no other tip appears over the annotations.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), text, m_extraArea);
        return true;
    }
    emit markTooltipRequested(event->globalPos(), line);
    return true;
}

void BaseTextEditorWidget::extraAreaLeaveEvent()
{
    // Otherwise the preview would stay painted on the last line the pointer crossed.
    if (m_previewLine != -1) {
        m_previewLine = -1;
        m_extraArea->update();
    }
}

// Events ------------------------------------------------------------------

void BaseTextEditorWidget::keyPressEvent(QKeyEvent *event)
{
    // Kept from the base class, so Escape reaches only those who listen to the signal.
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_0 && (event->modifiers() & Qt::ControlModifier)) {
        emit zoomResetRequested();
        emit requestFontZoom(0);
        event->accept();
        return;
    }
    // The base class goes first, so the typed character is already in the document when the
    // indenter looks at the line.
    QPlainTextEdit::keyPressEvent(event);
    const QString text = event->text();
    // Cursor keys and the like bring no text, so the size check also protects text.at(0).
    if (!isReadOnly() && text.size() == 1 && m_indenter->isElectricCharacter(text.at(0)))
        m_indenter->indentBlock(document(), textCursor().block(), text.at(0), m_tabSettings);
}

void BaseTextEditorWidget::wheelEvent(QWheelEvent *event)
{
    if (m_wheelZoom && (event->modifiers() & Qt::ControlModifier)) {
        const int delta = event->angleDelta().y();
        if (delta != 0) {
            // Only the direction counts: a delta of 120 and one of 240 both zoom by a single step.
            // A delta of 0, as from sideways scrolling, is accepted without zooming.
            emit zoomRequested(delta > 0 ? 1 : -1);
            emit requestFontZoom(delta > 0 ? 1 : -1);
        }
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

void BaseTextEditorWidget::mousePressEvent(QMouseEvent *event)
{
    // Handled before the base class, so the navigation buttons do not move the cursor or change
    // the selection.
    if (event->button() == Qt::BackButton) {
        emit requestBackwardNavigation();
        return;
    }
    if (event->button() == Qt::ForwardButton) {
        emit requestForwardNavigation();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

bool BaseTextEditorWidget::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QTextCursor cursor = cursorForPosition(help->pos());
        // Passes the position in the whole document, then the line counted from 1 and the column
        // counted from 0. Returning true keeps the base class from handling the tooltip as well.
        emit tooltipRequested(help->globalPos(), cursor.position(), cursor.blockNumber() + 1,
                              cursor.positionInBlock());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

} // namespace TextEditor
