#pragma once

// The message boxes a test has brought up and that are on screen now.
// Header only.

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QWidget>

inline QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}
