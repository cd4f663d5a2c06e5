#pragma once

// The texts the shown windows hold that name one of the folders given, read
// as a picture is taken: the guide's pictures are made on a machine whose
// own folders (its temporary folder, the tree the run was started from) a
// reader's machine does not have. Read from every shown window: its title,
// its labels, fields, buttons, tabs, group and dock titles, its text views
// and the cells an item view shows, as its delegate writes them.

#include "screenshots/tests/subjectinpicture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <functional>

namespace shownpaths {

// Whether the text names the folder or something below it.
inline bool names(const QString &text, const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || clean == QLatin1String("/"))
        return false;
    for (int at = text.indexOf(clean); at >= 0; at = text.indexOf(clean, at + 1)) {
        const int end = at + clean.size();
        if (end == text.size() || text.at(end) == QLatin1Char('/') || !text.at(end).isLetterOrNumber())
            return true;
    }
    return false;
}

// Whether the text names something below the folder that this machine
// has: a made-up path below it (a made-up session's sources below /tmp) is
// none of the machine's.
inline bool namesExistingBelow(const QString &text, const QString &folder)
{
    QString below = QDir::cleanPath(folder);
    if (below.isEmpty() || below == QLatin1String("/"))
        return false;
    below += QLatin1Char('/');
    for (int at = text.indexOf(below); at >= 0; at = text.indexOf(below, at + 1)) {
        const int from = at + below.size();
        int to = from;
        while (to < text.size() && !text.at(to).isSpace() && text.at(to) != QLatin1Char(':')
               && text.at(to) != QLatin1Char('"'))
            ++to;
        if (to > from && QFileInfo::exists(below + text.mid(from, to - from)))
            return true;
    }
    return false;
}

// The cells of the rows of the view in sight, as its delegates show them.
inline void shownCells(QAbstractItemView *view, const QModelIndex &parent,
                       const std::function<void(const QString &)> &note)
{
    const QAbstractItemModel *model = view->model();
    auto *tree = qobject_cast<QTreeView *>(view);
    const QRect sight = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (!sight.intersects(view->visualRect(index)))
                continue;
            note(subjectinpicture::shownCellText(view, index));
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            shownCells(view, first, note);
    }
}

// Each text the shown windows show, with the widget that shows it: their
// titles, labels, fields, buttons, tabs, group and dock titles, text views
// and the cells an item view shows, as its delegate writes them.
inline void eachShownText(const std::function<void(const QWidget *, const QString &)> &note)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        note(window, window->windowTitle());
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *widget : qAsConst(widgets)) {
            if (!widget->isVisibleTo(window) && widget != window)
                continue;
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                note(label, label->text());
            } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                note(edit, edit->text());
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                note(combo, combo->currentText());
            } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                note(button, button->text());
            } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    note(tabs, tabs->tabText(i));
            } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
                note(group, group->title());
            } else if (auto *dock = qobject_cast<QDockWidget *>(widget)) {
                note(dock, dock->windowTitle());
            } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
                note(text, text->toPlainText());
            } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
                note(plain, plain->toPlainText());
            } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
                if (view->model() && !qobject_cast<QHeaderView *>(view))
                    shownCells(view, view->rootIndex(),
                               [&note, view](const QString &cell) { note(view, cell); });
            }
        }
    }
}

// Each text of a shown window that names one of the folders, after the
// class of the widget that shows it.
inline QStringList naming(const QStringList &folders)
{
    QStringList found;
    eachShownText([&found, &folders](const QWidget *widget, const QString &text) {
        for (const QString &folder : folders)
            if (names(text, folder)) {
                found << QStringLiteral("%1 \"%2\"").arg(
                        QLatin1String(widget->metaObject()->className()), text);
                return;
            }
    });
    return found;
}

} // namespace shownpaths
