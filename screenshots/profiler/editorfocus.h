#pragma once

#include "screenshots/screenshots.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Makes the editor's window the active one and gives the editor the focus
// while it is in scope: a picture of the source then shows it as the view
// the user works in, with the active look of its selection, whatever window
// had the focus before. (Pictures draw no text cursor.) The focus comes
// back afterwards.
class EditorFocus
{
public:
    explicit EditorFocus(QWidget *text)
        : mText(text)
        , mPreviousFocus(QApplication::focusWidget())
    {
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
    }
    EditorFocus(const EditorFocus &) = delete;
    EditorFocus &operator=(const EditorFocus &) = delete;

private:
    QPointer<QWidget> mText;
    QPointer<QWidget> mPreviousFocus;
};
