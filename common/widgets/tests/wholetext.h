#pragma once

// What a window shows of its fields as last painted, for the tests that look
// at a window at its opening size.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace wholetext {

// Whether the field shows its text from the first character to the last:
// the cursor at the end then lies a whole text's width right of the cursor
// at the start. Leaves the cursor at the end.
inline bool fieldShowsWholeText(QLineEdit *edit)
{
    const auto cursorX = [edit] {
        edit->grab();
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    edit->end(false);
    const int end = cursorX();
    edit->home(false);
    const int start = cursorX();
    edit->end(false);
    return end - start >= edit->fontMetrics().horizontalAdvance(edit->text()) - 1;
}

// The text of the first shown button of the window that lies partly outside
// it; empty when every shown button lies inside.
inline QString buttonOutside(QWidget *window)
{
    const QRect inside = window->rect();
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(window)
            && !inside.contains(QRect(button->mapTo(window, QPoint()), button->size())))
            return button->text().isEmpty() ? button->objectName() : button->text();
    }
    return QString();
}

} // namespace wholetext
