#pragma once

#include "itextmark.h"
#include "texteditorsettings.h"

#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <memory>

class QAbstractItemModel;
class QMenu;

namespace TextEditor {

class BaseTextDocument;
class ExtraArea;
class Indenter;
class MimeDatabase;
class MultiIndexAbstractItemDelegate;

// The text widget under every code view: a QPlainTextEdit with a margin for
// line annotations, marks, line numbers and folding markers. Lines count
// from 1 in every interface.
class BaseTextEditorWidget : public QPlainTextEdit, public ITextMarkable
{
    Q_OBJECT

public:
    // Extra selections are kept per kind and shown together.
    enum ExtraSelectionKind {
        CurrentLineSelection,
        ParenthesesMatchingSelection,
        CodeWarningsSelection,
        CodeSemanticsSelection,
        SearchResultSelection,
        LineHighlightSelection,
        FakeVimSelection,
        OtherSelection,
        NExtraSelectionKinds
    };

    BaseTextEditorWidget(MimeDatabase *mimeDatabase, QWidget *parent = nullptr);
    ~BaseTextEditorWidget() override;

    MimeDatabase *mimeDatabase() const { return m_mimeDatabase; }
    BaseTextDocument *baseTextDocument() const;

    // Replaces the text with the list's one element under the name; false
    // for an empty list. Marks stay on their lines (or the last one).
    bool open(const QStringList &contents, const QString &fileName);

    // Settings.
    void setDisplaySettings(const DisplaySettings &settings);
    const DisplaySettings &displaySettings() const { return m_displaySettings; }
    void setFontSettings(const FontSettings &settings);
    const FontSettings &fontSettings() const { return m_fontSettings; }
    // Applies the font settings again (after the scheme or zoom changed).
    void reconfigure();
    void setTabSettings(const TabSettings &settings) { m_tabSettings = settings; }
    const TabSettings &tabSettings() const { return m_tabSettings; }
    void setHighlighterSettings(const HighlighterSettings &settings)
    {
        m_highlighterSettings = settings;
    }
    const HighlighterSettings &highlighterSettings() const { return m_highlighterSettings; }

    // Cursor.
    int position() const { return textCursor().position(); }
    int currentLine() const { return textCursor().blockNumber() + 1; }

    // Folding by indentation: a line starts a fold when the next non-blank
    // line is indented deeper; the fold ends before the next non-blank line
    // indented no deeper than its start.
    bool isFoldStart(int line) const;
    bool isFolded(int line) const;
    void setFolded(int line, bool folded);
    void foldAll();
    void unfoldAll();
    // Closes every fold none of whose lines holds a mark or a line
    // annotation (the valid display data of a line in any annotation
    // column, or only in the chosen ones below), and opens every other.
    void foldUnannotated();
    // Once set, only these annotation columns decide what foldUnannotated()
    // keeps open, and marks no longer do: a column that annotates every
    // line (who changed it last) would keep every fold open.
    void setFoldingAnnotationColumns(const QSet<int> &columns);
    // Opens every fold that hides the line.
    void unfoldLine(int line);
    bool isLineVisible(int line) const;

    void setWheelZoomEnabled(bool enabled) { m_wheelZoom = enabled; }
    bool isWheelZoomEnabled() const { return m_wheelZoom; }

    void setExtraSelections(ExtraSelectionKind kind,
                            const QList<QTextEdit::ExtraSelection> &selections);
    QList<QTextEdit::ExtraSelection> extraSelections(ExtraSelectionKind kind) const;

    // A rectangular selection is asked for; only a recorded wish while the
    // selection lasts.
    void setBlockSelection(bool on);
    bool hasBlockSelection() const;

    Indenter *indenter() const { return m_indenter.get(); }
    void setIndenter(std::unique_ptr<Indenter> indenter);

    // Margin marks.
    ITextMarkable *markableInterface() { return this; }
    void setMarksVisible(bool visible);
    bool marksVisible() const { return m_marksVisible; }
    void setRequestMarkEnabled(bool enabled) { m_requestMarkEnabled = enabled; }
    bool requestMarkEnabled() const { return m_requestMarkEnabled; }
    // Drawn in the margin of the line under the mouse while mark requests
    // are enabled; not owned.
    void setMarkPreview(ITextMark *mark) { m_markPreview = mark; }
    ITextMark *markPreview() const { return m_markPreview; }

    QList<ITextMark *> marks() const override { return m_marks; }
    bool addMark(ITextMark *mark) override;
    QList<ITextMark *> marksAt(int line) const override;
    void removeMark(ITextMark *mark) override;
    void updateMark(ITextMark *mark) override;

    // Line annotations, by column.
    void setLineAnnotationsVisible(bool visible);
    bool lineAnnotationsVisible() const { return m_annotationsVisible; }
    void setLineAnnotationModel(int column, QAbstractItemModel *model);
    // With the model's rows shifted: row line - 1 - lineOffset stands for a
    // line, so -1 suits a model whose row 0 stands for no line.
    void setLineAnnotationModel(int column, QAbstractItemModel *model, int lineOffset);
    QAbstractItemModel *lineAnnotationModel(int column) const;
    // Without a width the delegate's size hint sets the column's width.
    void setLineAnnotationDelegate(int column, MultiIndexAbstractItemDelegate *delegate);
    void setLineAnnotationDelegate(int column, MultiIndexAbstractItemDelegate *delegate,
                                   int width);
    MultiIndexAbstractItemDelegate *lineAnnotationDelegate(int column) const;
    void setLineAnnotationWidth(int column, int width);
    // The column's width in pixels as shown; 0 while it has no model or
    // delegate or annotations are hidden.
    int lineAnnotationWidth(int column) const { return annotationColumnWidth(column); }
    // The row of the line in the column's model; invalid without one.
    QModelIndex lineAnnotationIndex(int column, int line) const;

    // Line highlighting from a line-to-colour table, kept with each line
    // (so it follows the line while text is edited) and painted under the
    // text of the visible lines only: setting the table costs one walk over
    // the lines, painting is bounded by the page.
    void setLineHighlightingEnabled(bool enabled);
    bool lineHighlightingEnabled() const { return m_lineHighlighting; }
    void setHighlightLines(const QHash<int, QColor> &colours);
    // The same from the colour of every line, line 1 first; an invalid
    // colour or a line past the end of the list has none.
    void setLineHighlightsByLine(const QVector<QColor> &colours);
    // The colour kept with the line; invalid for a line that does not exist
    // or has no colour.
    QColor lineHighlight(int line);

    // The margin, for its own painting and events.
    int extraAreaWidth() const;
    void extraAreaPaintEvent(QPaintEvent *event);
    void extraAreaMouseEvent(QMouseEvent *event);
    void extraAreaContextMenuEvent(QContextMenuEvent *event);
    bool extraAreaToolTipEvent(QHelpEvent *event);
    void extraAreaLeaveEvent();
    QWidget *extraArea() const;

public slots:
    void highlightSearchResults(const QString &text, QTextDocument::FindFlags flags);

signals:
    void contentsChanged();
    void zoomRequested(int step);
    void zoomResetRequested();
    // After each zoom request (step 0 for a reset), for those who size
    // things by the font; connect queued to see the new font.
    void requestFontZoom(int step);
    void escapePressed();
    void requestBackwardNavigation();
    void requestForwardNavigation();
    void markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    void markContextMenuRequested(int line, QMenu *menu);
    void markTooltipRequested(const QPoint &globalPos, int line);
    void tooltipRequested(const QPoint &globalPos, int position, int line, int character);
    void annotationContextMenuRequested(int column, int line, const QModelIndex &index,
                                        QMenu *menu);
    void annotationsClicked(int column, int line, const QList<QModelIndex> &indexes,
                            Qt::KeyboardModifiers modifiers, Qt::MouseButton button);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    enum class MarginPart { Annotation, Marks, LineNumbers, Folding, None };

    void documentContentsChange(int position, int removed, int added);
    void relocateMarks();
    void updateExtraAreaWidth();
    void applyExtraSelections();
    void paintLineHighlights(const QRect &area);
    int highlightIndex(const QColor &colour, QHash<quint64, int> &known);
    QColor highlightOf(const QTextBlock &block) const;
    void applyFolding();
    bool startsFold(const QTextBlock &block) const;
    QTextBlock foldEnd(const QTextBlock &start) const;
    // The line holds a mark or a line annotation that decides folding.
    bool isAnnotated(const QTextBlock &block) const;
    QTextBlock blockAtY(int y) const;
    MarginPart marginPartAt(int x, int *annotationColumn) const;
    int annotationColumnWidth(int column) const;
    int annotationsWidth() const;
    QList<QModelIndex> annotationIndexes(int column, int line) const;
    int lineNumberWidth() const;
    int markWidth() const;
    int foldingWidth() const;

    MimeDatabase *m_mimeDatabase;
    ExtraArea *m_extraArea;
    std::unique_ptr<Indenter> m_indenter;
    DisplaySettings m_displaySettings;
    FontSettings m_fontSettings;
    TabSettings m_tabSettings;
    HighlighterSettings m_highlighterSettings;

    QList<ITextMark *> m_marks;
    bool m_marksVisible = false;
    bool m_requestMarkEnabled = false;
    ITextMark *m_markPreview = nullptr;
    int m_previewLine = -1;
    int m_lastBlockCount = 1;

    bool m_annotationsVisible = false;
    QMap<int, QPointer<QAbstractItemModel>> m_annotationModels;
    QMap<int, QPointer<MultiIndexAbstractItemDelegate>> m_annotationDelegates;
    QMap<int, int> m_annotationOffsets;
    QMap<int, int> m_annotationWidths;
    // The columns foldUnannotated() reads when chosen; else marks and every
    // column count.
    QSet<int> m_foldingColumns;
    bool m_foldingColumnsChosen = false;

    bool m_lineHighlighting = false;
    // The colours of the last table, which the lines' states index, and how
    // many lines it coloured (none means nothing to paint).
    QVector<QColor> m_highlightColours;
    int m_highlightedLines = 0;

    QList<QTextEdit::ExtraSelection> m_extraSelections[NExtraSelectionKinds];
    bool m_blockSelection = false;
    bool m_wheelZoom = false;
};

} // namespace TextEditor
