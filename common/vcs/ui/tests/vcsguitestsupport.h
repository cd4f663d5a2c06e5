#pragma once

// Shared by the tests of the version-control windows: the message boxes
// that are open, read and closed.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

namespace vcstest {

inline QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->isVisible())
                boxes.append(box);
        }
    }
    return boxes;
}

// "title|text" of every open box; closes them.
inline QStringList takeBoxes()
{
    QStringList texts;
    for (QMessageBox *box : openBoxes()) {
        texts.append(box->windowTitle() + QLatin1Char('|') + box->text());
        box->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

} // namespace vcstest
