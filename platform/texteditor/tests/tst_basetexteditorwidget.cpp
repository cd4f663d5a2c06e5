/*
 * Drives a BaseTextEditorWidget through its public interface and checks what can be read back:
 * marks, folds, line colours, annotations, selections, searches and the signals sent on input. A
 * typical test creates a MimeDatabase, then an editor that points to it, and passes open() a list
 * with one text and a file name. The editor's interface counts lines from 1 while QTextDocument
 * counts blocks from 0, hence the "line - 1" in many places. Tests that depend on focus, geometry
 * or painting show the widget and wait for it to be exposed first.
 */
#include "platform/texteditor/aggregate.h"
#include "platform/texteditor/basetextdocument.h"
#include "platform/texteditor/basetexteditorwidget.h"
#include "platform/texteditor/basetextfind.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"
#include "platform/texteditor/indenter.h"
#include "platform/texteditor/mimedatabase.h"
#include "platform/texteditor/textblockuserdata.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

using namespace TextEditor;

namespace {

// Records what the editor does to it.
class RecordingMark : public ITextMark
{
public:
    // The counter belongs to the test and must outlive the mark, so tests declare it before the
    // mark.
    RecordingMark(int line, int *removedCount)
        : ITextMark(line)
        , m_removed(removedCount)
    {
    }
    // Counts only drops that the editor makes on its own. With this a test can tell a deleted
    // line, which counts 1, from a closed editor or a reloaded text, which count 0.
    void removedFromEditor() override { ++*m_removed; }

private:
    // Not owned. A pointer rather than a member count lets a test read the result even after it
    // has deleted the mark.
    int *m_removed;
};

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Joining leaves no newline at the end, so the document has exactly count blocks and no empty
    // last one.
    return lines.join(QLatin1Char('\n'));
}

// Takes a line counted from 1 and puts the editor's cursor at its start, so text inserted there
// pushes that line down.
void moveToLine(BaseTextEditorWidget &editor, int line)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
    editor.setTextCursor(cursor);
}

} // namespace

// The tests share no members. What two of them do share is the FindSystem instance, so both close
// the find bar before they end.
class tst_BaseTextEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void openNeedsOneText();
    void markFollowsInsertedLines();
    void markOfDeletedLineIsDropped();
    void closingKeepsMarks();
    void reopeningKeepsMarks();
    void deletingMarkLeavesEditor();
    void foldingHidesAndShows();
    void foldUnannotatedKeepsAnnotatedFolds_data();
    void foldUnannotatedKeepsAnnotatedFolds();
    void unfoldLineOpensEnclosingFolds();
    void foldingFitsTheScrollRange();
    void bracketMatching_data();
    void bracketMatching();
    void lineHighlightsReadBack();
    void lineHighlightsByLine();
    void lineHighlightFollowsItsLine();
    void lineHighlightsPaintAsWholeLineSelections_data();
    void lineHighlightsPaintAsWholeLineSelections();
    void annotationIndexAtColumnAndLine();
    void extraSelectionsByKind();
    void searchResultsByPattern_data();
    void searchResultsByPattern();
    void indenterFollowsBraces();
    void findSystemNextAndPrevious();
    void findMissShowsInTheField_data();
    void findMissShowsInTheField();
    void viHandlerLeavesTextAlone();
    void millionCharacterLine();
    void requestSignals();
    void reloadReadsFileAgain();
    void marginClicks();
};

// An empty list is refused, and text that was just opened doesn't count as modified.
void tst_BaseTextEditorWidget::openNeedsOneText()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    QVERIFY(!editor.open({}, QStringLiteral("a.c")));
    QVERIFY(editor.open({QStringLiteral("int a;\nint b;")}, QStringLiteral("a.c")));
    QCOMPARE(editor.document()->blockCount(), 2);
    QVERIFY(!editor.document()->isModified());
}

void tst_BaseTextEditorWidget::markFollowsInsertedLines()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(10)}, QStringLiteral("a.c"));
    int removed = 0;
    RecordingMark mark(5, &removed);
    QVERIFY(editor.addMark(&mark));
    QCOMPARE(editor.marksAt(5), QList<ITextMark *>{&mark});

    moveToLine(editor, 2);
    // textCursor() returns a copy of the cursor, but the insertion still goes into the shared
    // document, which is how the editor learns of it.
    editor.textCursor().insertText(QStringLiteral("new\nnewer\n"));
    QCOMPARE(mark.lineNumber(), 7);
    QCOMPARE(editor.marksAt(7), QList<ITextMark *>{&mark});
    QVERIFY(editor.marksAt(5).isEmpty());
    // Moving a mark must not be reported to it as a removal.
    QCOMPARE(removed, 0);
    editor.removeMark(&mark);
    QVERIFY(editor.marks().isEmpty());
}

// Deleting a line takes its mark out of the editor and tells the mark once, while a mark further
// down only moves up.
void tst_BaseTextEditorWidget::markOfDeletedLineIsDropped()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(10)}, QStringLiteral("a.c"));
    int removed = 0;
    RecordingMark doomed(4, &removed);
    int keptRemoved = 0;
    RecordingMark kept(8, &keptRemoved);
    editor.addMark(&doomed);
    editor.addMark(&kept);

    // Select lines 3 to 5 whole and delete them.
    QTextCursor cursor(editor.document()->findBlockByNumber(2));
    cursor.setPosition(editor.document()->findBlockByNumber(5).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    QCOMPARE(removed, 1);
    QCOMPARE(keptRemoved, 0);
    // The mark must also forget the editor; otherwise it would still name one that no longer holds
    // it.
    QVERIFY(!doomed.markableInterface());
    QCOMPARE(editor.marks(), QList<ITextMark *>{&kept});
    // Three lines are gone above it, so 8 becomes 5.
    QCOMPARE(kept.lineNumber(), 5);
}

// The mark is declared outside the inner block and so outlives the editor, the reverse of the
// other tests.
void tst_BaseTextEditorWidget::closingKeepsMarks()
{
    MimeDatabase mimes;
    int removed = 0;
    RecordingMark mark(2, &removed);
    {
        BaseTextEditorWidget editor(&mimes);
        editor.open({numberedLines(3)}, QStringLiteral("a.c"));
        editor.addMark(&mark);
    }
    QCOMPARE(removed, 0);
    // The pointer has to be cleared as the editor goes away, because the mark's destructor leaves
    // the editor it is in and would otherwise reach a destroyed one.
    QVERIFY(!mark.markableInterface());
}

// Opening a new text replaces all lines, yet it isn't a deletion from the marks' point of view:
// they stay in the editor.
void tst_BaseTextEditorWidget::reopeningKeepsMarks()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(10)}, QStringLiteral("a.c"));
    int removed = 0;
    RecordingMark mark(9, &removed);
    editor.addMark(&mark);
    editor.open({numberedLines(4)}, QStringLiteral("a.c"));
    QCOMPARE(removed, 0);
    QCOMPARE(mark.lineNumber(), 4);
    QCOMPARE(editor.marksAt(4), QList<ITextMark *>{&mark});
}

// Since creators own their marks, deleting one while it is in an editor must take it out of both
// the list of marks and the lookup by line.
void tst_BaseTextEditorWidget::deletingMarkLeavesEditor()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(3)}, QStringLiteral("a.c"));
    int removed = 0;
    // Created on the heap so that it can be deleted while the editor still exists.
    auto *mark = new RecordingMark(2, &removed);
    editor.addMark(mark);
    // The mark is in an editor already, so adding it again fails and must not enter it twice.
    QVERIFY(!editor.addMark(mark));
    delete mark;
    QVERIFY(editor.marks().isEmpty());
    QVERIFY(editor.marksAt(2).isEmpty());
    RecordingMark beyond(40, &removed);
    QVERIFY(!editor.addMark(&beyond));
}

// Folds by braces. The line with the opening brace starts the fold, and the line with the closing
// brace stays visible.
void tst_BaseTextEditorWidget::foldingHidesAndShows()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("int f()\n{\n    a();\n    if (b) {\n        c();\n    }\n}\nint g;")},
                QStringLiteral("a.c"));
    QVERIFY(editor.isFoldStart(2));
    QVERIFY(editor.isFoldStart(4));
    QVERIFY(!editor.isFoldStart(3));
    QVERIFY(!editor.isFoldStart(8));

    editor.foldAll();
    for (int line : {3, 4, 5, 6})
        QVERIFY2(!editor.isLineVisible(line), qPrintable(QString::number(line)));
    for (int line : {1, 2, 7, 8})
        QVERIFY(editor.isLineVisible(line));
    QVERIFY(editor.isFolded(2));

    editor.unfoldAll();
    for (int line = 1; line <= 8; ++line)
        QVERIFY(editor.isLineVisible(line));

    editor.setFolded(4, true);
    QVERIFY(!editor.isLineVisible(5));
    QVERIFY(editor.isLineVisible(6));
    editor.setFolded(4, false);
    QVERIFY(editor.isLineVisible(5));
}

// Each row gives a text, what is marked or annotated in it, and which folds must then be closed or
// open. The texts are opened under a .py name and fold by indentation, so a fold starts at a line
// followed by deeper ones.
void tst_BaseTextEditorWidget::foldUnannotatedKeepsAnnotatedFolds_data()
{
    // The numbers in the lists count lines from 1. "folded" and "open" name the first lines of
    // folds, not the lines hidden by them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QList<int>>("annotated");
    // The model's rows are shifted by this (-1: row 0 stands for no line).
    QTest::addColumn<int>("lineOffset");
    QTest::addColumn<QList<int>>("folded");
    QTest::addColumn<QList<int>>("open");
    // A second column with data on every line.
    QTest::addColumn<bool>("everyLine");
    // Only the first column decides.
    QTest::addColumn<bool>("firstColumnOnly");
    const QString two = QStringLiteral("a\n  b\nc\n  d\n");
    QTest::newRow("nothing annotated") << two << QList<int>() << QList<int>() << 0
                                       << QList<int> {1, 3} << QList<int>() << false << false;
    QTest::newRow("mark") << two << QList<int> {4} << QList<int>() << 0 << QList<int> {1}
                          << QList<int> {3} << false << false;
    QTest::newRow("annotation") << two << QList<int>() << QList<int> {4} << 0 << QList<int> {1}
                                << QList<int> {3} << false << false;
    // Here the annotated line is the fold's own first line. It would stay visible anyway, but the
    // fold is expected to stay open all the same.
    QTest::newRow("annotated first line") << two << QList<int>() << QList<int> {3} << 0
                                          << QList<int> {1} << QList<int> {3} << false << false;
    QTest::newRow("annotation of a shifted model")
        << two << QList<int>() << QList<int> {2} << -1 << QList<int> {3} << QList<int> {1} << false
        << false;
    // An annotation deep inside keeps every fold round it open, and only
    // those.
    QTest::newRow("nested") << QStringLiteral("a\n  b\n    c\n  d\n    e\nf\n  g\n") << QList<int>()
                            << QList<int> {3} << 0 << QList<int> {4, 6} << QList<int> {1, 2}
                            << false << false;
    QTest::newRow("blank line inside")
        << QStringLiteral("a\n  b\n\n  c\nd\n  e\n") << QList<int>() << QList<int> {3} << 0
        << QList<int> {5} << QList<int> {1} << false << false;
    // A blank line is hidden with the fold before it, up to the next line
    // indented no deeper than that fold's start.
    QTest::newRow("blank line after a fold")
        << QStringLiteral("a\n  b\n    c\n\n  d\ne\n  f\n") << QList<int>() << QList<int> {4} << 0
        << QList<int> {6} << QList<int> {1, 2} << false << false;
    // The blank line follows the fold's start directly, before any deeper line, and still belongs
    // to the fold.
    QTest::newRow("blank line before a fold's first line")
        << QStringLiteral("a\n\n  b\nc\n  d\n") << QList<int>() << QList<int> {2} << 0
        << QList<int> {4} << QList<int> {1} << false << false;
    QTest::newRow("blank line at the end")
        << QStringLiteral("a\n  b\nc\n  d\n\n") << QList<int>() << QList<int> {5} << 0
        << QList<int> {1} << QList<int> {3} << false << false;
    // Marks and the other columns count only until columns are chosen.
    QTest::newRow("every line annotated in another column")
        << two << QList<int>() << QList<int>() << 0 << QList<int>() << QList<int> {1, 3} << true
        << false;
    QTest::newRow("only the chosen column") << two << QList<int>() << QList<int> {4} << 0
                                            << QList<int> {1} << QList<int> {3} << true << true;
    QTest::newRow("marks do not count beside chosen columns")
        << two << QList<int> {4} << QList<int>() << 0 << QList<int> {1, 3} << QList<int>() << false
        << true;
}

// Sets up the row's marks and annotation models, folds, and then checks both the folds and the
// lines they would hide.
void tst_BaseTextEditorWidget::foldUnannotatedKeepsAnnotatedFolds()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, annotated);
    QFETCH(int, lineOffset);
    QFETCH(QList<int>, folded);
    QFETCH(QList<int>, open);
    QFETCH(bool, everyLine);
    QFETCH(bool, firstColumnOnly);
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({text}, QStringLiteral("a.py"));
    int removed = 0;
    // Marks can't be copied and the editor keeps pointers to them. Holding each through unique_ptr
    // keeps its address fixed when the vector grows.
    std::vector<std::unique_ptr<RecordingMark>> marks;
    for (int line : marked) {
        marks.push_back(std::make_unique<RecordingMark>(line, &removed));
        QVERIFY(editor.addMark(marks.back().get()));
    }
    // Rows without an item have no data: those lines hold no annotation.
    QStandardItemModel model(editor.document()->blockCount() + 1, 1);
    for (int line : annotated)
        model.setData(model.index(line - 1 - lineOffset, 0), QStringLiteral("hit"));
    editor.setLineAnnotationModel(0, &model, lineOffset);
    // Has data in all of its rows, standing for a column that annotates the whole text. It is
    // attached only in rows that ask for it.
    QStandardItemModel history(editor.document()->blockCount(), 1);
    for (int row = 0; row < history.rowCount(); ++row)
        history.setData(history.index(row, 0), QStringLiteral("a1"));
    if (everyLine)
        editor.setLineAnnotationModel(1, &history);
    if (firstColumnOnly)
        editor.setFoldingAnnotationColumns({0});

    // Folds closed before open again when they hold an annotation.
    editor.foldAll();
    editor.foldUnannotated();
    for (int line : folded)
        QVERIFY2(editor.isFoldStart(line) && editor.isFolded(line),
                 qPrintable(QString::number(line)));
    for (int line : open) {
        QVERIFY2(editor.isFoldStart(line) && !editor.isFolded(line),
                 qPrintable(QString::number(line)));
        // The line after a fold's start is the first one the fold would hide, so this checks the
        // effect and not just the state.
        QVERIFY2(editor.isLineVisible(line + 1), qPrintable(QString::number(line)));
    }
    // With columns chosen, marks keep nothing open and their lines may be hidden, so only the
    // annotated lines have to be visible.
    for (int line : firstColumnOnly ? annotated : annotated + marked)
        QVERIFY2(editor.isLineVisible(line), qPrintable(QString::number(line)));
    // The models are declared after the editor and are destroyed before it, so they are taken off
    // while both exist.
    editor.setLineAnnotationModel(0, nullptr);
    editor.setLineAnnotationModel(1, nullptr);
    for (const auto &mark : marks)
        editor.removeMark(mark.get());
}

// To show a line, all the folds round it have to open, not just the innermost.
void tst_BaseTextEditorWidget::unfoldLineOpensEnclosingFolds()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("a\n  b\n    c\n  d\ne")}, QStringLiteral("a.py"));
    editor.foldAll();
    QVERIFY(!editor.isLineVisible(3));
    editor.unfoldLine(3);
    QVERIFY(editor.isLineVisible(2));
    QVERIFY(editor.isLineVisible(3));

    // Folds that do not hide the line stay closed.
    editor.open({QStringLiteral("a\n  b\nc\n\n  d\n    e")}, QStringLiteral("a.py"));
    editor.foldAll();
    editor.unfoldLine(6);
    QVERIFY(!editor.isLineVisible(2));
    QVERIFY(editor.isLineVisible(5));
    QVERIFY(editor.isLineVisible(6));
}

// Hidden lines must not count in the scroll range; otherwise the view could scroll past the end of
// what is shown.
void tst_BaseTextEditorWidget::foldingFitsTheScrollRange()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    QStringList lines{QStringLiteral("a")};
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("  b%1").arg(i);
    lines << QStringLiteral("c");
    editor.open({lines.join(QLatin1Char('\n'))}, QStringLiteral("a.py"));
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QScrollBar *bar = editor.verticalScrollBar();
    // The range is set as the layout is done, possibly after the show event, so the check is
    // retried for a while instead of made once.
    QTRY_VERIFY(bar->maximum() > 50);

    // Three lines left: nothing to scroll to.
    editor.foldAll();
    QTRY_COMPARE(bar->maximum(), 0);
    editor.unfoldAll();
    // Unfolding must bring the full range back, not leave it at the folded size.
    QTRY_VERIFY(bar->maximum() > 50);
}

// Positions lie between characters. Forward matching looks at the bracket after the position and
// backward matching at the one before it. On a match the cursor ends on the far side of the
// partner; in all other cases it stays put.
void tst_BaseTextEditorWidget::bracketMatching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("movedTo");
    // The bracket at index 1 is closed at index 6, so the cursor lands behind it, at 7. The square
    // pair in between is passed over.
    QTest::newRow("forward match") << "f(a[1]) x" << 1 << true << int(TextBlockUserData::Match) << 7;
    QTest::newRow("forward nested") << "{ ( ) }" << 0 << true << int(TextBlockUserData::Match) << 7;
    // The first closing bracket met is of another kind than the open one. That counts as a
    // mismatch, unlike the next row, where no closing bracket is found at all.
    QTest::newRow("forward mismatch") << "f(a]" << 1 << true << int(TextBlockUserData::Mismatch) << 1;
    QTest::newRow("forward none") << "f(a" << 1 << true << int(TextBlockUserData::NoMatch) << 1;
    QTest::newRow("not a bracket") << "abc" << 1 << true << int(TextBlockUserData::NoMatch) << 1;
    // Position 8 is behind the last bracket, index 7. Its partner is at index 2, and the cursor
    // stops in front of it.
    QTest::newRow("backward match") << "x (a[1])" << 8 << false << int(TextBlockUserData::Match) << 2;
    QTest::newRow("backward mismatch") << "[a)" << 3 << false << int(TextBlockUserData::Mismatch) << 3;
    QTest::newRow("backward none") << "a)" << 2 << false << int(TextBlockUserData::NoMatch) << 2;
    // There is no character before position 0, so there is nothing to match.
    QTest::newRow("backward at start") << "(a)" << 0 << false << int(TextBlockUserData::NoMatch) << 0;
}

// Works on a bare QTextDocument: the matching functions are static and need only a cursor, which
// they move through the pointer.
void tst_BaseTextEditorWidget::bracketMatching()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, forward);
    QFETCH(int, result);
    QFETCH(int, movedTo);
    QTextDocument document(text);
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    const auto match = forward ? TextBlockUserData::matchCursorForward(&cursor)
                               : TextBlockUserData::matchCursorBackward(&cursor);
    QCOMPARE(int(match), result);
    QCOMPARE(cursor.position(), movedTo);
}

// Colours can be read back by line, and asking for a line that doesn't exist gives an invalid
// colour.
void tst_BaseTextEditorWidget::lineHighlightsReadBack()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(6)}, QStringLiteral("a.c"));
    editor.setLineHighlightingEnabled(true);
    editor.setHighlightLines({{2, QColor(Qt::red)}, {5, QColor(Qt::blue)}, {99, QColor(Qt::green)}});
    QCOMPARE(editor.lineHighlight(2), QColor(Qt::red));
    QCOMPARE(editor.lineHighlight(5), QColor(Qt::blue));
    QVERIFY(!editor.lineHighlight(3).isValid());
    QVERIFY(!editor.lineHighlight(99).isValid());
    QVERIFY(!editor.lineHighlight(0).isValid());

    editor.setHighlightLines({{3, QColor(Qt::yellow)}, {-4, QColor(Qt::red)}});
    QVERIFY(!editor.lineHighlight(2).isValid());
    QCOMPARE(editor.lineHighlight(3), QColor(Qt::yellow));

    // The switch governs painting only: the colours are kept and show again when it is turned back
    // on.
    editor.setLineHighlightingEnabled(false);
    QCOMPARE(editor.lineHighlight(3), QColor(Qt::yellow));
}

void tst_BaseTextEditorWidget::lineHighlightsByLine()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(4)}, QStringLiteral("a.c"));
    editor.setHighlightLines({{4, QColor(Qt::blue)}});
    // Line 1 first; an invalid colour and the lines past the list have none.
    editor.setLineHighlightsByLine({QColor(Qt::red), QColor(), QColor(Qt::green)});
    QCOMPARE(editor.lineHighlight(1), QColor(Qt::red));
    QVERIFY(!editor.lineHighlight(2).isValid());
    QCOMPARE(editor.lineHighlight(3), QColor(Qt::green));
    QVERIFY(!editor.lineHighlight(4).isValid());
    // More colours than lines: the rest is ignored.
    editor.setLineHighlightsByLine(QVector<QColor>(10, QColor(Qt::red)));
    QCOMPARE(editor.lineHighlight(4), QColor(Qt::red));
    // An empty list gives no line a colour and thus clears them all.
    editor.setLineHighlightsByLine({});
    QVERIFY(!editor.lineHighlight(1).isValid());
}

// A colour belongs to the line's text and not to its number.
void tst_BaseTextEditorWidget::lineHighlightFollowsItsLine()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(5)}, QStringLiteral("a.c"));
    editor.setHighlightLines({{3, QColor(Qt::red)}});
    QTextCursor cursor(editor.document()->findBlockByNumber(0));
    cursor.insertText(QStringLiteral("new\nnew\n"));
    QVERIFY(!editor.lineHighlight(3).isValid());
    QCOMPARE(editor.lineHighlight(5), QColor(Qt::red));
    QCOMPARE(editor.document()->findBlockByNumber(4).text(), QStringLiteral("line 3"));
}

// The rows vary what can shift or stretch the painted area: scrolling both ways, wrapping, and
// lines that hold no visible text.
void tst_BaseTextEditorWidget::lineHighlightsPaintAsWholeLineSelections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::newRow("short lines") << numberedLines(30) << false << 0 << 0;
    QTest::newRow("scrolled down") << numberedLines(60) << false << 0 << 20;
    const QString wide = numberedLines(30).replace(QStringLiteral("line 2\n"),
                                                     QStringLiteral("line 2 ")
                                                         + QString(200, QLatin1Char('w'))
                                                         + QLatin1Char('\n'));
    QTest::newRow("scrolled sideways") << wide << false << 150 << 0;
    QTest::newRow("wrapped line") << wide << true << 0 << 0;
    QTest::newRow("empty and indented lines")
        << QStringLiteral("a\n\n    b\n\tc\n\n\nd") << false << 0 << 0;
}

void tst_BaseTextEditorWidget::lineHighlightsPaintAsWholeLineSelections()
{
    // A line's colour looks exactly like a whole-width selection of the
    // line's start in that colour.
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, scrollX);
    QFETCH(int, scrollY);
    const QHash<int, QColor> colours{{1, QColor(200, 120, 40)}, {2, QColor(Qt::red)},
                                    {4, QColor(30, 60, 220)},  {6, QColor(Qt::green)},
                                    {21, QColor(Qt::red)},     {25, QColor(Qt::blue)}};
    MimeDatabase mimes;
    BaseTextEditorWidget shaded(&mimes);
    BaseTextEditorWidget selected(&mimes);
    // Both editors get the same text, settings and size, so the way in which the lines are
    // coloured is the only difference left.
    for (BaseTextEditorWidget *editor : {&shaded, &selected}) {
        editor->open({text}, QStringLiteral("a.c"));
        DisplaySettings display;
        display.m_textWrapping = wrap;
        editor->setDisplaySettings(display);
        // A blinking text cursor could show in one picture and not in the other; with no width it
        // shows in neither.
        editor->setCursorWidth(0);
        editor->resize(320, 240);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
    }
    shaded.setLineHighlightingEnabled(true);
    shaded.setHighlightLines(colours);
    QList<QTextEdit::ExtraSelection> selections;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        const QTextBlock block = selected.document()->findBlockByNumber(it.key() - 1);
        // Lines past the end are skipped by hand here, matching what setHighlightLines() does with
        // them.
        if (!block.isValid())
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.format.setBackground(it.value());
        // The cursor selects no characters. This property makes the background cover the full
        // width of the view instead.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
    }
    selected.setExtraSelections(BaseTextEditorWidget::OtherSelection, selections);
    for (BaseTextEditorWidget *editor : {&shaded, &selected}) {
        // The scroll bars follow the layout of the long line once it is done.
        QTRY_VERIFY_WITH_TIMEOUT(editor->horizontalScrollBar()->maximum() >= scrollX, 5000);
        editor->horizontalScrollBar()->setValue(scrollX);
        editor->verticalScrollBar()->setValue(scrollY);
    }

    // Scroll bars and margins may settle at different moments, so the sizes must agree before the
    // pictures are taken.
    QTRY_COMPARE_WITH_TIMEOUT(shaded.viewport()->size(), selected.viewport()->size(), 5000);
    const QImage shadedImage = shaded.viewport()->grab().toImage();
    const QImage selectedImage = selected.viewport()->grab().toImage();
    QCOMPARE(shadedImage.size(), selectedImage.size());
    // Compares pixel for pixel; a colour off by one row or column fails the test.
    QVERIFY(shadedImage == selectedImage);

    // And it shows: the middle of a shaded line has its colour, that of a
    // line without one the text background.
    if (scrollX == 0 && !wrap) {
        // Gives a point half way across the view at the height of the line. The short texts end to
        // the left of it, so the pixel found there is background and not a letter.
        const auto middleOf = [&shaded](int line) {
            const QRect rect =
                shaded.cursorRect(QTextCursor(shaded.document()->findBlockByNumber(line - 1)));
            return QPoint(shaded.viewport()->width() / 2, rect.center().y());
        };
        const int coloured = scrollY == 0 ? 2 : 21;
        QCOMPARE(shadedImage.pixelColor(middleOf(coloured)), QColor(Qt::red));
        QCOMPARE(shadedImage.pixelColor(middleOf(coloured + 1)),
                 shaded.palette().color(QPalette::Base));
        // With highlighting off, the same pixel must fall back to the plain text background.
        shaded.setLineHighlightingEnabled(false);
        const QImage plain = shaded.viewport()->grab().toImage();
        QCOMPARE(plain.pixelColor(middleOf(coloured)), shaded.palette().color(QPalette::Base));
    }
}

// An index is looked up by annotation column and line; where there is no model, no row or no such
// line, an invalid one comes back.
void tst_BaseTextEditorWidget::annotationIndexAtColumnAndLine()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(4)}, QStringLiteral("a.c"));
    QStandardItemModel model(3, 1);
    model.setData(model.index(1, 0), QStringLiteral("second"));
    editor.setLineAnnotationModel(2, &model);
    editor.setLineAnnotationsVisible(true);
    QCOMPARE(editor.lineAnnotationIndex(2, 2).data().toString(), QStringLiteral("second"));
    // The text has four lines but the model only three rows, so the last line has no annotation.
    QVERIFY(!editor.lineAnnotationIndex(2, 4).isValid());
    QVERIFY(!editor.lineAnnotationIndex(2, 0).isValid());
    // The model was attached to column 2; column 1 has none.
    QVERIFY(!editor.lineAnnotationIndex(1, 2).isValid());
}

// Selections are kept by kind, so one feature can replace its own without disturbing those of
// another.
void tst_BaseTextEditorWidget::extraSelectionsByKind()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(4)}, QStringLiteral("a.c"));
    QTextEdit::ExtraSelection one;
    one.cursor = QTextCursor(editor.document());
    editor.setExtraSelections(BaseTextEditorWidget::CodeWarningsSelection, {one});
    editor.setExtraSelections(BaseTextEditorWidget::FakeVimSelection, {one, one});
    // Calls the base class by name to read the combined list that is really drawn: one warning
    // plus two of the other kind.
    QCOMPARE(editor.QPlainTextEdit::extraSelections().size(), 3);
    // An empty list clears this kind only, which leaves the single warning.
    editor.setExtraSelections(BaseTextEditorWidget::FakeVimSelection, {});
    QCOMPARE(editor.QPlainTextEdit::extraSelections().size(), 1);
    QCOMPARE(editor.extraSelections(BaseTextEditorWidget::CodeWarningsSelection).size(), 1);

    editor.setBlockSelection(true);
    QVERIFY(!editor.hasBlockSelection()); // nothing selected
    QTextCursor cursor(editor.document());
    // Moving down while keeping the anchor selects text, without which block selection doesn't
    // take effect.
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QVERIFY(editor.hasBlockSelection());
    editor.setBlockSelection(false);
    QVERIFY(!editor.hasBlockSelection());
}

// The last column counts the matches in "a.b axb" and "f() a.b". Rows with flag value 8 expect the
// text to be read as a pattern, rows with 0 as plain characters.
void tst_BaseTextEditorWidget::searchResultsByPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("found");
    QTest::newRow("plain text") << "a.b" << 0 << 2;
    QTest::newRow("escaped dot") << "(a\\.b)" << 8 << 2;
    // An unescaped dot also matches the x in "axb", so there is one match more than in the row
    // above.
    QTest::newRow("any character") << "(a.b)" << 8 << 3;
    // Both alternatives count: two for the escaped dot and one for "axb".
    QTest::newRow("alternatives") << "(a\\.b)|(axb)" << 8 << 3;
    // As plain text the parentheses are found in "f()"; as a pattern, in the next row, they make
    // an empty group.
    QTest::newRow("parentheses as text") << "()" << 0 << 1;
    // The empty group matches at any position without covering a character, and such matches must
    // not become selections.
    QTest::newRow("empty match finds nothing") << "()" << 8 << 0;
    // The square bracket is not closed. A pattern that doesn't compile gives no results instead of
    // failing.
    QTest::newRow("invalid pattern") << "operator[" << 8 << 0;
}

void tst_BaseTextEditorWidget::searchResultsByPattern()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, found);
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("a.b axb\nf() a.b")}, QStringLiteral("a.c"));
    editor.highlightSearchResults(text, QTextDocument::FindFlags(flags));
    QCOMPARE(editor.extraSelections(BaseTextEditorWidget::SearchResultSelection).size(), found);
}

// Indentation follows from the braces of the lines before. The text starts out wrong on purpose:
// the body is not indented and the closing brace is.
void tst_BaseTextEditorWidget::indenterFollowsBraces()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("if (a) {\nb();\n    }")}, QStringLiteral("a.c"));
    TabSettings tabs;
    tabs.m_indentSize = 4;
    Indenter *indenter = editor.indenter();
    // An electric character is one that makes the editor indent the line again when it is typed,
    // as a closing brace does here.
    QVERIFY(indenter->isElectricCharacter(QLatin1Char('}')));
    QVERIFY(!indenter->isElectricCharacter(QLatin1Char('a')));
    // The null character says that nothing was typed. Inside the open brace, the line moves one
    // step of four blanks to the right.
    indenter->indentBlock(editor.document(), editor.document()->findBlockByNumber(1), QChar(), tabs);
    QCOMPARE(editor.document()->findBlockByNumber(1).text(), QStringLiteral("    b();"));
    // The closing brace goes back to the level of the line that opened the block, losing its four
    // blanks.
    indenter->indentBlock(editor.document(), editor.document()->findBlockByNumber(2),
                          QLatin1Char('}'), tabs);
    QCOMPARE(editor.document()->findBlockByNumber(2).text(), QStringLiteral("}"));
}

// Takes the find system through a whole session: open the bar, search forward with wrapping,
// search back, change case sensitivity and direction, miss, and close.
void tst_BaseTextEditorWidget::findSystemNextAndPrevious()
{
    QWidget window;
    // The layout makes the editor and the placeholder children of the window, and the find object
    // and aggregate hang on the editor. Destroying the window therefore frees them all.
    auto *layout = new QVBoxLayout(&window);
    MimeDatabase mimes;
    auto *editor = new BaseTextEditorWidget(&mimes);
    layout->addWidget(editor);
    auto *holder = new FindToolBarPlaceHolder;
    layout->addWidget(holder);
    auto *find = new BaseTextFind(editor, editor);
    // The aggregate ties the editor to its find object, so that one can be reached from the other.
    auto *aggregate = new Aggregate(editor);
    QVERIFY(aggregate->add(editor));
    QVERIFY(aggregate->add(find));
    QCOMPARE(Aggregate::parentAggregate(editor), aggregate);
    QCOMPARE(aggregate->component<BaseTextFind>(), find);
    editor->open({QStringLiteral("alpha\nbeta alpha\ngamma\nALPHA")}, QStringLiteral("a.c"));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // The current find is checked only once the editor has the focus. Activating a window can take
    // a while, hence the long timeout.
    editor->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), 10000);

    FindSystem *system = FindSystem::instance();
    QCOMPARE(system->currentFind(), find);
    // The find system is one shared instance, so the setting is made explicitly and does not
    // depend on what ran before.
    system->setCaseSensitive(true);
    system->openFindToolBar(QStringLiteral("alpha"));
    QVERIFY(system->isFindToolBarOpen());
    QVERIFY(holder->isVisible());
    // The bar itself, shown in the window's placeholder.
    QWidget *bar = system->findToolBarWidget();
    QVERIFY(bar);
    // The placeholder only lends its space: while the bar is open, it is the bar's parent widget.
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(holder));
    QVERIFY(bar->isVisible());

    QVERIFY(system->findNext());
    QCOMPARE(editor->textCursor().selectionStart(), 0);
    QVERIFY(system->findNext());
    QCOMPARE(editor->textCursor().blockNumber(), 1);
    QVERIFY(system->findNext()); // wraps: ALPHA does not count case-sensitively
    QCOMPARE(editor->textCursor().selectionStart(), 0);
    QVERIFY(system->findPrevious());
    QCOMPARE(editor->textCursor().blockNumber(), 1);

    system->setCaseSensitive(false);
    QVERIFY(system->findNext());
    QCOMPARE(editor->textCursor().blockNumber(), 3);

    system->openFindToolBar(FindSystem::Backward);
    QCOMPARE(system->direction(), FindSystem::Backward);
    QVERIFY(system->findNext());
    QCOMPARE(editor->textCursor().blockNumber(), 1);

    system->setFindText(QStringLiteral("delta"));
    QVERIFY(!system->findNext());
    // The find system lives on after this window, so the bar is closed while its placeholder still
    // exists.
    system->closeFindToolBar();
    QVERIFY(!system->isFindToolBarOpen());
}

// Each row says what is searched for, what is then typed, and whether the field must end up red.
void tst_BaseTextEditorWidget::findMissShowsInTheField_data()
{
    QTest::addColumn<QString>("sought");
    // Typed into the field after the search; empty: nothing typed.
    QTest::addColumn<QString>("typed");
    // Looked for again after the typing.
    QTest::addColumn<bool>("again");
    QTest::addColumn<bool>("red");
    QTest::newRow("found") << "beta" << QString() << false << false;
    QTest::newRow("missed") << "delta" << QString() << false << true;
    // Typing replaces the text that was missed, so the warning colour no longer applies.
    QTest::newRow("missed, then typed") << "delta" << "x" << false << false;
    // "x" doesn't occur in the text either, so the second search turns the field red again.
    QTest::newRow("missed, then missed again") << "delta" << "x" << true << true;
    // With nothing to look for, findNext() returns false as well, but this is no miss and the
    // field keeps its colour.
    QTest::newRow("nothing to look for") << QString() << QString() << false << false;
}

// A search that finds nothing says so in the field, which turns back once
// the text changes.
void tst_BaseTextEditorWidget::findMissShowsInTheField()
{
    QFETCH(QString, sought);
    QFETCH(QString, typed);
    QFETCH(bool, again);
    QFETCH(bool, red);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    MimeDatabase mimes;
    auto *editor = new BaseTextEditorWidget(&mimes);
    layout->addWidget(editor);
    layout->addWidget(new FindToolBarPlaceHolder);
    auto *aggregate = new Aggregate(editor);
    QVERIFY(aggregate->add(editor));
    QVERIFY(aggregate->add(new BaseTextFind(editor, editor)));
    editor->open({QStringLiteral("alpha\nbeta alpha")}, QStringLiteral("a.c"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    editor->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), 10000);

    FindSystem *system = FindSystem::instance();
    system->openFindToolBar(sought);
    // The field is found by its object name, so renaming it breaks this lookup.
    auto *field = system->findToolBarWidget()->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    QVERIFY(field);
    // A fresh field supplies the ordinary background of the current style, so no fixed colour has
    // to be assumed.
    const QColor plain = QLineEdit().palette().color(QPalette::Base);
    // "beta" is the only sought text in these rows that occurs in the document.
    QCOMPARE(system->findNext(), sought == QLatin1String("beta"));
    if (!typed.isEmpty()) {
        QTRY_VERIFY(field->hasFocus());
        // The bar opens with its text selected: typing replaces it.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
    }
    if (again)
        QVERIFY(!system->findNext());
    const QColor shown = field->palette().color(QPalette::Base);
    // Compares with the exact warning colour, which must be changed here whenever the bar uses
    // another one.
    QVERIFY2((shown == QColor(255, 192, 192)) == red, qPrintable(shown.name()));
    if (!red)
        QCOMPARE(shown, plain);
    system->closeFindToolBar();
}

// With the handler installed but its option off, keys must still reach the editor as usual.
void tst_BaseTextEditorWidget::viHandlerLeavesTextAlone()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("abc")}, QStringLiteral("a.c"));
    // Declared after the editor, so it is destroyed first and does not outlast the widget it was
    // given.
    FakeVim::FakeVimHandler handler(&editor);
    handler.installEventFilter();
    QCOMPARE(FakeVim::theFakeVimSettings()->item(FakeVim::ConfigUseFakeVim)->value(), QVariant(false));
    QSignalSpy buffer(&handler, &FakeVim::FakeVimHandler::commandBufferChanged);
    handler.showMessage(QStringLiteral("Code viewer is read only"));
    // The message is expected to come out through the signal, once for one call.
    QCOMPARE(buffer.size(), 1);
    QTest::keyClick(&editor, Qt::Key_X);
    // The cursor is at the start after opening, so the typed letter goes in front. In vi command
    // mode it would have deleted a character instead.
    QCOMPARE(editor.toPlainText(), QStringLiteral("xabc"));
}

// Very long lines must go through opening, marking, bracket matching and folding without trouble.
void tst_BaseTextEditorWidget::millionCharacterLine()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    // A million opening brackets that are never closed, on each of two lines: the worst case for a
    // search that counts nesting.
    const QString line(1000000, QLatin1Char('('));
    QVERIFY(editor.open({line + QLatin1Char('\n') + line}, QStringLiteral("huge.c")));
    int removed = 0;
    RecordingMark mark(2, &removed);
    QVERIFY(editor.addMark(&mark));
    QTextCursor cursor(editor.document());
    // Starting at position 0, the nesting only grows and no partner turns up, so the search has to
    // reach the end of the document and still report no match.
    QCOMPARE(TextBlockUserData::matchCursorForward(&cursor), TextBlockUserData::NoMatch);
    editor.foldAll();
    QVERIFY(editor.isLineVisible(2));
}

// The editor doesn't zoom or navigate by itself but sends signals, which the spies count here.
void tst_BaseTextEditorWidget::requestSignals()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.open({numberedLines(3)}, QStringLiteral("a.c"));
    QSignalSpy zoom(&editor, &BaseTextEditorWidget::zoomRequested);
    QSignalSpy reset(&editor, &BaseTextEditorWidget::zoomResetRequested);
    QSignalSpy escape(&editor, &BaseTextEditorWidget::escapePressed);
    QSignalSpy back(&editor, &BaseTextEditorWidget::requestBackwardNavigation);
    QSignalSpy forward(&editor, &BaseTextEditorWidget::requestForwardNavigation);
    QSignalSpy changed(&editor, &BaseTextEditorWidget::contentsChanged);

    // Sends a wheel turn with Ctrl held straight to the viewport, so the test doesn't depend on
    // the real mouse. The delta is in eighths of a degree, which makes 120 one notch of a common
    // wheel.
    const auto wheel = [&editor](int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor.viewport(), &event);
    };
    wheel(120);
    QCOMPARE(zoom.size(), 0); // wheel zoom is off until asked for
    editor.setWheelZoomEnabled(true);
    wheel(120);
    wheel(-120);
    QCOMPARE(zoom.size(), 2);
    // The signal carries steps and not the raw delta: 120 becomes 1 and -120 becomes -1.
    QCOMPARE(zoom.at(0).at(0).toInt(), 1);
    QCOMPARE(zoom.at(1).at(0).toInt(), -1);

    QTest::keyClick(&editor, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(reset.size(), 1);
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(escape.size(), 1);
    QTest::mouseClick(editor.viewport(), Qt::BackButton);
    QTest::mouseClick(editor.viewport(), Qt::ForwardButton);
    QCOMPARE(back.size(), 1);
    QCOMPARE(forward.size(), 1);

    // The same key is pressed twice, first read-only and then editable, so the single change
    // counted at the end must come from the second press.
    editor.setReadOnly(true);
    QTest::keyClick(&editor, Qt::Key_X);
    QCOMPARE(changed.size(), 0);
    editor.setReadOnly(false);
    QTest::keyClick(&editor, Qt::Key_X);
    QCOMPARE(changed.size(), 1);

    FontSettings font;
    font.setFontSize(10);
    font.setFontZoom(200);
    editor.setFontSettings(font);
    // The zoom is a percentage of the font size: 10 points at 200 give 20.
    QCOMPARE(editor.font().pointSizeF(), 20.0);
    font.setFontZoom(-5); // out of range: brought into it
    editor.setFontSettings(font);
    QVERIFY(editor.font().pointSizeF() >= 1.0);
}

// Opening takes its text from the caller, while reloading reads the file with the name given to
// open().
void tst_BaseTextEditorWidget::reloadReadsFileAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("on disk\n");
    // Closing writes out the buffer; without it the reload might find the file still empty.
    file.close();
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    // The text differs from the file on purpose, so that it is plain which of the two the editor
    // shows after reloading.
    editor.open({QStringLiteral("in memory")}, path);
    QVERIFY(editor.baseTextDocument()->reload());
    QCOMPARE(editor.toPlainText(), QStringLiteral("on disk\n"));
    editor.open({QStringLiteral("x")}, dir.filePath(QStringLiteral("missing.c")));
    QString error;
    // The file does not exist. The reload must fail with a reason and leave the present text as it
    // was.
    QVERIFY(!editor.baseTextDocument()->reload(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(editor.toPlainText(), QStringLiteral("x"));
}

// Clicks in the margin mean different things by place: on a line they ask for a mark, and on a
// folding marker they open or close the fold.
void tst_BaseTextEditorWidget::marginClicks()
{
    MimeDatabase mimes;
    BaseTextEditorWidget editor(&mimes);
    editor.resize(400, 300);
    editor.open({QStringLiteral("a\n  b\nc")}, QStringLiteral("a.c"));
    editor.setMarksVisible(true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy requests(&editor, &BaseTextEditorWidget::markRequested);
    Qt::KeyboardModifiers modifiers;
    // Receives the modifiers in their own type, while the spy would hand them over wrapped in a
    // QVariant.
    connect(&editor, &BaseTextEditorWidget::markRequested, this,
            [&modifiers](int, Qt::KeyboardModifiers given, Qt::MouseButton) { modifiers = given; });
    QWidget *margin = editor.extraArea();
    // The margin and the text area share their top: a line's height in the
    // text is its height in the margin.
    const auto lineY = [&editor](int line) {
        return editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(line - 1)))
            .center()
            .y();
    };
    // Two pixels from the left edge, well away from the folding markers, which are clicked near
    // the right edge further down.
    const QPoint onLine3(2, lineY(3));

    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, onLine3);
    QCOMPARE(requests.size(), 0); // requests are off until enabled
    editor.setRequestMarkEnabled(true);
    QTest::mouseClick(margin, Qt::LeftButton, Qt::ShiftModifier, onLine3);
    QCOMPARE(requests.size(), 1);
    // The first argument is the line, counted from 1.
    QCOMPARE(requests.at(0).at(0).toInt(), 3);
    QCOMPARE(modifiers, Qt::KeyboardModifiers(Qt::ShiftModifier));

    // A click on the folding marker of line 1 closes its fold.
    const QPoint foldMarker(editor.extraAreaWidth() - 2, lineY(1));
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, foldMarker);
    QVERIFY(editor.isFolded(1));
    QVERIFY(!editor.isLineVisible(2));
    // repaint() paints before it returns, whereas update() would only schedule it, perhaps until
    // after the test has ended.
    margin->repaint(); // paints marks, numbers and markers without trouble
}

// Creates a full QApplication, without which no widget can be constructed.
QTEST_MAIN(tst_BaseTextEditorWidget)
#include "tst_basetexteditorwidget.moc"
