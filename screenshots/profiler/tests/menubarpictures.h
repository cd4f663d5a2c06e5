#pragma once

// The entries of the main window's menu bar as the pictures of the window
// show them: for each picture, the menu bar's visible entries (without
// their mnemonic marks) at its last paint before the picture was written
// into the working directory, a grab painting it. A picture of a window
// without a menu bar has none.

#include "common/mainwindow/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMap>
#include <QMenuBar>
#include <QStringList>

class MenuBarInPictures : public QObject
{
public:
    explicit MenuBarInPictures(const QStringList &pictures)
        : mPictures(pictures)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~MenuBarInPictures() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *bar = event->type() == QEvent::Paint ? qobject_cast<QMenuBar *>(object) : nullptr;
        if (bar && bar->window() == MainWindow::getWindow() && bar->isVisible()) {
            QStringList entries;
            for (const QAction *action : bar->actions()) {
                if (action->isVisible())
                    entries << action->text().remove(QLatin1Char('&'));
            }
            for (const QString &picture : qAsConst(mPictures)) {
                if (!QFileInfo::exists(picture))
                    shown.insert(picture, entries);
            }
        }
        return QObject::eventFilter(object, event);
    }

    // What is wrong with the picture's menu bar: missing, or without the
    // window's first three menus; empty when it shows them.
    QString fault(const QString &picture) const
    {
        const QStringList entries = shown.value(picture);
        const QStringList first {QStringLiteral("File"), QStringLiteral("Edit"),
                                 QStringLiteral("View")};
        if (entries.mid(0, 3) == first)
            return QString();
        return QStringLiteral("%1 shows the menu bar \"%2\"")
                .arg(picture, entries.join(QLatin1Char('|')));
    }

    QMap<QString, QStringList> shown;

private:
    QStringList mPictures;
};
