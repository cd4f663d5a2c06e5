#pragma once

// Whether the pictures of the window show a source view's text cursor: for
// each picture, whether a shown source view of the main window had the
// focus at the window's last paint before the picture was written into the
// working directory, a grab painting it. A view with the focus draws its
// cursor.

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/mainwindow.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

class SourceFocusInPictures : public QObject
{
public:
    explicit SourceFocusInPictures(const QStringList &pictures)
        : mPictures(pictures)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SourceFocusInPictures() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        QWidget *window = MainWindow::getWindow();
        if (event->type() == QEvent::Paint && object->isWidgetType() && window
            && static_cast<QWidget *>(object)->window() == window) {
            const QString source = focusedSource(window);
            for (const QString &picture : qAsConst(mPictures)) {
                if (QFileInfo::exists(picture))
                    continue;
                if (source.isEmpty())
                    focused.remove(picture);
                else
                    focused.insert(picture, source);
            }
        }
        return QObject::eventFilter(object, event);
    }

    // What is wrong with the picture: a source view in it with the focus,
    // so with its text cursor shown; empty when none has.
    QString fault(const QString &picture) const
    {
        if (!focused.contains(picture))
            return QString();
        return QStringLiteral("%1 shows the text cursor of %2").arg(picture, focused.value(picture));
    }

    // The source whose view had the focus, by picture.
    QMap<QString, QString> focused;

private:
    // The source whose shown view in the window has the focus; empty when
    // none has.
    static QString focusedSource(QWidget *window)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window || !focus->isVisible())
            return QString();
        for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
            if (!qobject_cast<CodeEditorBaseWidget *>(widget))
                continue;
            for (QWidget *up = widget; up; up = up->parentWidget())
                if (auto *editor = qobject_cast<CodeEditor *>(up))
                    return editor->getDebugPath();
            return QStringLiteral("a source");
        }
        return QString();
    }

    QStringList mPictures;
};
