#pragma once

#include "screenshots/screenshots.h"

#include <QApplication>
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
        Screenshots::makeActive(text->window());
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
