#pragma once

#include "platform/texteditor/basetexteditorwidget.h"

class CodeEditor;
class QMenu;

// The text widget of a code editor: the component's editor widget, which
// turns the mouse, key, focus and context-menu events the code editor cares
// about into signals. Lines count from 1; positions are character positions
// in the document.
class CodeEditorBaseWidget : public TextEditor::BaseTextEditorWidget
{
    Q_OBJECT

public:
    CodeEditorBaseWidget(TextEditor::MimeDatabase *mimeDatabase, CodeEditor *parent);
    ~CodeEditorBaseWidget() override;

    // The text position last under the mouse.
    int lastMousePosition() const { return m_mousePosition; }

signals:
    void contextMenuRequested(int line, int position, QMenu *menu);
    void clickRequestJumpToIdentifier(int line, int position);
    void restoreCachedIdentifier();
    void editorGainedFocus(QWidget *editor);
    void updateCursorOnIdentifier(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_mousePosition = 0;
};
