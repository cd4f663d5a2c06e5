/*
 * Shows program output as coloured text and keeps a parallel list of the pieces in mAllData.
 * Appending goes through followingEnd(), which groups the edits and keeps the scroll position, and
 * then appendBlock(), which stores a piece and lets it write itself into the document. Removing
 * and clearing change both the document and the list. Saving takes the text from the document, not
 * from the list.
 */
#include "common/mainwindow/viewer.h"

#include "common/config/kivconfig.h"
#include "common/vcs/ui/outputcolours.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/responses/outputresponse.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextStream>

const QColor Viewer::sStandardOutputColour(OutputColours::StandardOutput);
const QColor Viewer::sStandardInputColour(OutputColours::StandardInput);
const QColor Viewer::sStandardErrorColour(OutputColours::StandardError);
const QColor Viewer::sTraceColour(64, 64, 176);

namespace {

bool fixedWidthWanted()
{
    // Without a configuration object the fixed width font is chosen.
    const KIVConfig *config = KIVConfig::getInstance();
    return !config || config->isOutputViewerUsesFixedWidthFont();
}

} // namespace

Viewer::Viewer(QWidget *parent) : NoMinSizeTextEdit(parent)
{
    setUp();
    show();
}

Viewer::Viewer(const Viewer &other) : NoMinSizeTextEdit(nullptr)
{
    setUp();
    // setUp() has just picked the configured font, so the other viewer's font has to be set after
    // it.
    setFont(other.font());
    mAllData = other.mAllData;
    // The document keeps its owner. Text added through either viewer shows in both, while only the
    // adding viewer's mAllData grows.
    setDocument(other.document());
}

void Viewer::setUp()
{
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    setWordWrapMode(QTextOption::NoWrap);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    updateFont();
}

void Viewer::updateFont()
{
    setFont(fixedWidthWanted() ? GuiUtil::getFixedWidthFont() : QApplication::font());
}

bool Viewer::isEmpty() const
{
    // A document has at least one block and a newline starts another: "abc" gives one block,
    // "abc\n" gives two.
    return document()->blockCount() < 2;
}

template<typename Change>
void Viewer::followingEnd(Change change)
{
    QScrollBar *bar = verticalScrollBar();
    // Measured before the change, since new text raises the maximum. With a maximum of 200, the
    // values 199 and 200 follow the output and 198 stays put.
    const bool atEnd = bar->value() + 1 >= bar->maximum();
    QTextCursor cursor = textCursor();
    // One edit block makes a whole batch of pieces a single change for the layout.
    cursor.beginEditBlock();
    change(cursor);
    cursor.endEditBlock();
    if (atEnd)
        bar->setValue(bar->maximum());
}

void Viewer::appendBlock(const CompactSet<int> &ranks, const QString &text, const QColor &colour,
                         QTextCursor &cursor)
{
    // No newline is added, so "ab" followed by "c\n" reads as one line "abc".
    mAllData.append(ranks, text, colour).appendToPlainTextEdit(this, cursor, false);
}

void Viewer::appendData(const QString &text, const QColor &colour)
{
    followingEnd([&](QTextCursor &cursor) { appendBlock(CompactSet<int>(), text, colour, cursor); });
}

void Viewer::appendData(const QString &, const OutputLine &line, const QColor &colour)
{
    followingEnd([&](QTextCursor &cursor) { appendBlock(line.ranks, line.text, colour, cursor); });
}

void Viewer::appendData(OutputResponse *outputResponse)
{
    if (!outputResponse)
        return;
    const QList<OutputLine> lines = outputResponse->lines();
    if (lines.isEmpty())
        return;
    const bool trace = outputResponse->source() == QLatin1String("trace");
    followingEnd([&](QTextCursor &cursor) {
        for (const OutputLine &line : lines) {
            // The colour stays invalid for ordinary output, which then takes the edit's text
            // colour. A trace source wins over the channel.
            QColor colour;
            if (trace)
                colour = sTraceColour;
            else if (line.channel == OutputResponse::Input)
                colour = sStandardInputColour;
            else if (line.channel == OutputResponse::Error)
                colour = sStandardErrorColour;
            appendBlock(line.ranks, line.text, colour, cursor);
        }
    });
}

void Viewer::removeFirstLines(int n)
{
    const int count = std::min(n, mAllData.lines());
    if (count <= 0)
        return;
    followingEnd([&](QTextCursor &) {
        // One selection over the first lines, each with its newline.
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::Start);
        // The move fails when there are too few blocks: with three blocks and a count of 3 only
        // two steps exist, so the selection is stretched to the end.
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count))
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (int i = 0; i < count; ++i)
            mAllData.removeFirstLine();
    });
}

void Viewer::clear()
{
    // The qualified name reaches the base class; an unqualified call would enter this method
    // again.
    NoMinSizeTextEdit::clear();
    mAllData.clear();
}

bool Viewer::saveToFile(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << document()->toPlainText();
        // Write errors may appear only once the buffer is written out, hence the flush before the
        // status test.
        stream.flush();
        if (stream.status() != QTextStream::Ok) {
            file.cancelWriting();
            if (error)
                *error = file.errorString();
            return false;
        }
    }
    // Only commit() puts the new text in place of the old file; the earlier returns leave an
    // existing file as it was.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void Viewer::saveToFile()
{
    const QString fileName = FileDialog::getLocalSaveFileName(this, tr("Save Output"), QString(),
                                                              tr("Text (*.txt);;All (*)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!saveToFile(fileName, &error)) {
        OfflineBoxes::warningMsgNonBlock(this, tr("Save Output"),
                                           tr("The output could not be saved to \"%1\".")
                                               .arg(fileName),
                                           error);
    }
}

QMenu *Viewer::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return nullptr;
    menu->addSeparator();
    QAction *fixed = menu->addAction(tr("&Fixed Width Font"));
    fixed->setCheckable(true);
    fixed->setChecked(fixedWidthWanted());
    connect(fixed, &QAction::triggered, this, &Viewer::toggleFixedWidthFont);
    connect(menu->addAction(tr("Find")), &QAction::triggered, this, &Viewer::showFindWidget);
    connect(menu->addAction(tr("&Save to file...")), &QAction::triggered, this,
            qOverload<>(&Viewer::saveToFile));
    connect(menu->addAction(tr("C&lear")), &QAction::triggered, this, &Viewer::clear);
    return menu;
}

void Viewer::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    if (!menu)
        return;
    // popup() returns at once, so the menu cannot be deleted here and frees itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void Viewer::toggleFixedWidthFont()
{
    // Flips the stored setting, which also set the entry's check mark; updateFont() then reads it
    // back.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setOutputViewerUsesFixedWidthFont(!config->isOutputViewerUsesFixedWidthFont());
    updateFont();
}
