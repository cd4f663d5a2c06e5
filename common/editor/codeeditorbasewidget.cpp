/*
 * Turns mouse, key, focus and context-menu events of the text widget into signals that carry a
 * line and a document position, leaving the listeners to find identifiers, jump and fill menus.
 * Mouse moves store the last text position, which a later modifier press reuses. The link cursor
 * lives in the application-wide override stack, not in this widget.
 */
#include "common/editor/codeeditorbasewidget.h"

#include "common/editor/codeeditor.h"
#include "common/widgets/toplevelwindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>

namespace {

// Pops a single entry, so a cursor that was pushed twice needs two calls to go.
void removeOverrideCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Any key but the modifier that shows links leaves link mode: the pointing
// hand goes, and the text cursor shape comes back.
void toggleTextCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
}

// By default Qt on macOS reports Command as Control and the Control key as Meta, so both count.
bool isLinkModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Meta;
}

} // namespace

CodeEditorBaseWidget::CodeEditorBaseWidget(TextEditor::MimeDatabase *mimeDatabase,
                                           CodeEditor *parent)
    : BaseTextEditorWidget(mimeDatabase, parent)
{
}

CodeEditorBaseWidget::~CodeEditorBaseWidget() = default;

void CodeEditorBaseWidget::mousePressEvent(QMouseEvent *event)
{
    // The modifiers must equal Control exactly; Ctrl+Shift+click goes on to the base class.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ControlModifier) {
        const QTextCursor cursor = cursorForPosition(event->pos());
        emit clickRequestJumpToIdentifier(cursor.blockNumber() + 1, cursor.position());
        event->accept();
        return;
    }
    BaseTextEditorWidget::mousePressEvent(event);
}

void CodeEditorBaseWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Stored before the modifier test, so that pressing Control over a resting mouse still finds
    // the text under it.
    m_mousePosition = cursorForPosition(event->pos()).position();
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == Qt::MetaModifier) {
        emit updateCursorOnIdentifier(m_mousePosition);
        event->accept();
        return;
    }
    removeOverrideCursor();
    BaseTextEditorWidget::mouseMoveEvent(event);
}

void CodeEditorBaseWidget::keyPressEvent(QKeyEvent *event)
{
    if (isLinkModifierKey(event->key())) {
        emit updateCursorOnIdentifier(m_mousePosition);
        event->accept();
        return;
    }
    toggleTextCursor();
    BaseTextEditorWidget::keyPressEvent(event);
}

void CodeEditorBaseWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (isLinkModifierKey(event->key())) {
        toggleTextCursor();
        emit restoreCachedIdentifier();
        event->accept();
        return;
    }
    BaseTextEditorWidget::keyReleaseEvent(event);
}

void CodeEditorBaseWidget::focusInEvent(QFocusEvent *event)
{
    BaseTextEditorWidget::focusInEvent(event);
    emit editorGainedFocus(this);
}

void CodeEditorBaseWidget::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(TopLevelWindow::get());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QTextCursor cursor = cursorForPosition(event->pos());
    emit contextMenuRequested(cursor.blockNumber() + 1, cursor.position(), menu);
    // An empty menu is never shown and so never closes, which means WA_DeleteOnClose would not
    // free it.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // Not exec(): the menu runs on the window's own event loop.
    menu->popup(event->globalPos());
}

// Code views take no drops: a text dragged here from another editor with a
// move would otherwise be deleted at its source while nothing is inserted.
void CodeEditorBaseWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void CodeEditorBaseWidget::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void CodeEditorBaseWidget::dropEvent(QDropEvent *event)
{
    // The drag's source reads this action back; anything but a move leaves its text in place.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}
