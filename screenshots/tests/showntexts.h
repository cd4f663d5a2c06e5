#pragma once

// The texts a window shows as it paints, read from its widgets: a label's,
// a line edit's, a closed combo box's, a button's, a tab's, a group box's
// title and the cells of the rows an item view shows, each noted whole
// (inside the window, cut by no widget round it and not cut short) or cut.
// Widgets hidden in it, a stack's pages behind the current one and rows a
// view hides show nothing.

#include "common/remote/connection/remotelaunchsettingsmodel.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>

namespace showntexts {

inline QString withoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Whether the rectangle of the widget lies inside the root and is cut by no
// widget between them.
inline bool inside(QWidget *widget, const QRect &rect, QWidget *root)
{
    const QRect inRoot = rect.translated(widget->mapTo(root, QPoint(0, 0)));
    for (QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        if (!QRect(w->mapTo(root, QPoint(0, 0)), w->size()).contains(inRoot))
            return false;
    }
    return root->rect().contains(inRoot);
}

inline bool lineEditFits(QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
        ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
        : 0;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    // The line edit keeps two pixels clear on either side of its text.
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= contents.width() - 4;
}

inline bool comboFits(QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    option.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const int icon
        = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
    return combo->fontMetrics().horizontalAdvance(combo->currentText()) + icon <= field.width();
}

// The texts the root shows as it paints, whole (inside it and not cut
// short) or cut.
struct Shown
{
    QStringList whole;
    QStringList cut;
};

inline void noteItems(QAbstractItemView *view, const QModelIndex &parent, QWidget *root,
                      Shown *shown)
{
    const QAbstractItemModel *model = view->model();
    auto *tree = qobject_cast<QTreeView *>(view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            QString text = index.data().toString();
            QFontMetrics metrics = view->fontMetrics();
            // A remote connection is drawn as its name, large, over its
            // directory: the name is what must read whole.
            if (qobject_cast<RemoteLaunchSettingsItemDelegate *>(view->itemDelegate())) {
                text = RemoteLaunchSettingsItemDelegate::title(
                    index.data(Qt::UserRole).value<RemoteLaunchSettings>());
                QFont font = view->font();
                font.setPointSize(RemoteLaunchSettingsItemDelegate::NamePointSize);
                metrics = QFontMetrics(font);
            }
            const QRect cell = view->visualRect(index);
            if (text.isEmpty() || !cell.isValid() || !view->viewport()->rect().intersects(cell))
                continue;
            const bool icon = !index.data(Qt::DecorationRole).isNull();
            int line = 0;
            for (const QString &part : text.split(QLatin1Char('\n')))
                line = qMax(line, metrics.horizontalAdvance(part));
            int needed = line + (icon ? view->iconSize().width() + 4 : 0) + 6;
            // A delegate that draws the text as rich text (the perf metrics
            // dialog's events) needs the room of its size hint, and the
            // text reads as its plain text.
            if (view->itemDelegate() && view->itemDelegate()->inherits("HtmlItemDelegate")) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
                QStyleOptionViewItem option;
                option.initFrom(view);
                needed = view->itemDelegate()->sizeHint(option, index).width();
            }
            const bool whole = inside(view->viewport(), cell, root) && needed <= cell.width();
            (whole ? shown->whole : shown->cut) << text;
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            noteItems(view, first, root, shown);
    }
}

inline Shown shownTexts(QWidget *root)
{
    Shown shown;
    const auto note = [&shown, root](QWidget *widget, const QString &text, bool fits) {
        if (text.isEmpty())
            return;
        const bool whole = fits && inside(widget, widget->rect(), root);
        (whole ? shown.whole : shown.cut) << withoutMnemonics(text);
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const bool fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height()
                : label->sizeHint().width() <= label->width();
            note(label, label->text(), fits);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            note(edit, edit->text(), lineEditFits(edit));
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (!combo->isEditable())
                note(combo, combo->currentText(), comboFits(combo));
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            note(button, button->text(), button->sizeHint().width() <= button->width());
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                (inside(tabs, tabs->tabRect(i), root) ? shown.whole : shown.cut)
                    << withoutMnemonics(tabs->tabText(i));
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            note(group, group->title(), group->minimumSizeHint().width() <= group->width());
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            if (view->model())
                noteItems(view, view->rootIndex(), root, &shown);
        }
        if (widget->isWindow())
            note(widget, widget->windowTitle(), true);
    }
    return shown;
}

} // namespace showntexts
