#pragma once

// The examples named in the window as the guide's pictures show them: in
// the installation where an installed program keeps them, not in the folder
// the run found them in. The window titles itself with the loaded profile's
// path, the project files name the folders where the index found the
// sources on disk, and the dialogs that describe a profile (its program
// details) name the program and the sources it records, where it was
// written; while this lives, each names a folder below the one the examples
// lie in by the installation's path instead. What the window does is
// unchanged: the index, the editors and the loads keep the real paths, and
// of a dialog only the texts it shows, its labels and read-only text views,
// are named so.

#include "common/projectfiles/projectfilesmodel.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <memory>

class InstalledPaths : public QObject
{
public:
    // The paths below `from` named below `to`, in the window's title and
    // in the project files tree.
    InstalledPaths(QWidget *window, QTreeView *files, const QString &from, const QString &to,
                   QObject *parent)
        : QObject(parent)
        , mWindow(window)
        , mFiles(files)
        , mTo(QDir::cleanPath(to))
    {
        // The root as the loads join it and as it reads cleaned.
        mFrom << from << QDir::cleanPath(from);
        mFrom.removeDuplicates();
        mFrom.removeAll(QString());
        mFrom.removeAll(QStringLiteral("/"));
        if (mFiles) {
            mPrevious = mFiles->itemDelegate();
            mDelegate = std::make_unique<Delegate>(this);
            mFiles->setItemDelegate(mDelegate.get());
        }
        if (mWindow) {
            mWindow->installEventFilter(this);
            retitle();
        }
        // The dialogs as they come up.
        qApp->installEventFilter(this);
    }
    ~InstalledPaths() override
    {
        if (mFiles && mFiles->itemDelegate() == mDelegate.get())
            mFiles->setItemDelegate(mPrevious);
        if (mWindow)
            mWindow->removeEventFilter(this);
        qApp->removeEventFilter(this);
    }
    InstalledPaths(const InstalledPaths &) = delete;
    InstalledPaths &operator=(const InstalledPaths &) = delete;

    // The text with each path below the root named below the installation.
    QString named(QString text) const
    {
        for (const QString &from : mFrom) {
            for (int at = text.indexOf(from); at >= 0; at = text.indexOf(from, at + 1)) {
                const int end = at + from.size();
                const bool before = at == 0 || !text.at(at - 1).isLetterOrNumber();
                if (before && (end == text.size() || text.at(end) == QLatin1Char('/'))) {
                    text.replace(at, from.size(), mTo);
                    at += mTo.size() - 1;
                }
            }
        }
        return text;
    }

    // The labels and read-only text views below the widget, their texts
    // named so (a text view keeps its formatting).
    void nameTexts(QWidget *widget) const
    {
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            const QString shown = named(label->text());
            if (shown != label->text())
                label->setText(shown);
        }
        for (QTextEdit *view : widget->findChildren<QTextEdit *>()) {
            if (!view->isReadOnly())
                continue;
            QTextDocument *document = view->document();
            for (const QString &from : mFrom)
                for (QTextCursor found = document->find(from); !found.isNull();
                     found = document->find(from, found)) {
                    // A whole folder's path, as named() takes it.
                    const QChar before = document->characterAt(found.selectionStart() - 1);
                    const QChar after = document->characterAt(found.selectionEnd());
                    if (!before.isLetterOrNumber()
                        && (after == QLatin1Char('/') || after.isNull() || after.isSpace()))
                        found.insertText(mTo);
                }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWindow && event->type() == QEvent::WindowTitleChange)
            retitle();
        else if (event->type() == QEvent::Show && watched != mWindow && watched->isWidgetType()
                 && static_cast<QWidget *>(watched)->isWindow())
            nameTexts(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    // The project files' own look, its texts named so.
    class Delegate : public ProjectFilesItemDelegate
    {
    public:
        explicit Delegate(const InstalledPaths *paths)
            : mPaths(paths)
        {
        }
        QString displayText(const QVariant &value, const QLocale &locale) const override
        {
            return mPaths->named(ProjectFilesItemDelegate::displayText(value, locale));
        }

    private:
        const InstalledPaths *mPaths;
    };

    void retitle()
    {
        // Set again only when it changes, so that the change it makes
        // comes back as it is.
        const QString title = mWindow->windowTitle();
        const QString shown = named(title);
        if (shown != title)
            mWindow->setWindowTitle(shown);
    }

    QPointer<QWidget> mWindow;
    QPointer<QTreeView> mFiles;
    QPointer<QAbstractItemDelegate> mPrevious;
    std::unique_ptr<Delegate> mDelegate;
    QStringList mFrom;
    QString mTo;
};
