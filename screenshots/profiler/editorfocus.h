#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

// Makes the editor's window the active one and gives the editor the focus
// while it is in scope, its text cursor shown steadily: a picture of the
// source then shows the cursor at the line it is about whatever window had
// the focus before and wherever the blink was at the grab. The focus and
// the blink come back afterwards.
class EditorFocus
{
public:
    explicit EditorFocus(QWidget *text)
        : mText(text)
        , mFlashTime(QApplication::cursorFlashTime())
        , mPreviousFocus(QApplication::focusWidget())
    {
        QApplication::setCursorFlashTime(0);
        if (!text)
            return;
        QWidget *window = text->window();
        window->raise();
        window->activateWindow();
        for (int round = 0; round < 10 && QApplication::activeWindow() != window; ++round)
            QCoreApplication::processEvents();
        // A platform that still counts the window as its focus window sends
        // no activation for it again.
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
        text->setFocus(Qt::OtherFocusReason);
    }
    ~EditorFocus()
    {
        if (mPreviousFocus && mPreviousFocus != mText)
            mPreviousFocus->setFocus(Qt::OtherFocusReason);
        else if (mText)
            mText->clearFocus();
        QApplication::setCursorFlashTime(mFlashTime);
    }
    EditorFocus(const EditorFocus &) = delete;
    EditorFocus &operator=(const EditorFocus &) = delete;

private:
    QPointer<QWidget> mText;
    int mFlashTime;
    QPointer<QWidget> mPreviousFocus;
};
