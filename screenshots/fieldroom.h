#pragma once

// Room for a text field's whole text in a scene's window: the options
// dialogs of both tools picture a path that is wider than their fields.

#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QPixmap>
#include <QWidget>

namespace fieldroom {

// Delivers what a resize left to lay out: a window that is not shown lays
// its children out only as it is painted, which a grab does.
inline void settle(QWidget *window)
{
    QCoreApplication::processEvents();
    if (!window->isVisible())
        window->grab();
}

// The width a page list needs to show its entries whole.
inline int leastPagesWidth(QListWidget *pages)
{
    return pages->sizeHintForColumn(0) + 2 * pages->frameWidth() + 4;
}

// The window's page list, the first side of its splitter, as narrow as its
// entries let it be, the page beside it taking the room: every picture of
// one dialog shows its list at one width, whichever page it is of.
inline void narrowPages(QWidget *window)
{
    settle(window);
    auto *splitter = window->findChild<QSplitter *>();
    auto *pages = splitter ? qobject_cast<QListWidget *>(splitter->widget(0)) : nullptr;
    if (!pages || splitter->count() != 2)
        return;
    const QList<int> sizes = splitter->sizes();
    const int least = leastPagesWidth(pages);
    if (sizes.at(0) <= least)
        return;
    pages->setMinimumWidth(least);
    splitter->setSizes({least, sizes.at(0) + sizes.at(1) - least});
    settle(window);
}

// Grows the window until the field shows its whole text, the pages' side
// of the splitter taking all of the room: the path is what is pictured.
inline void roomFor(QWidget *window, QLineEdit *field)
{
    auto *splitter = window->findChild<QSplitter *>();
    // The frame and the two pixels the line edit keeps clear on either side.
    const int wanted = field->fontMetrics().horizontalAdvance(field->text())
                       + 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field)
                       + 8;
    // The page list first gives up the width its entries do not need, so
    // that the window keeps its width, and its pictures their one scale,
    // where it can; the list's least width is given back with its page.
    settle(window);
    auto *pages = splitter ? qobject_cast<QListWidget *>(splitter->widget(0)) : nullptr;
    if (pages && splitter->count() == 2 && field->width() < wanted) {
        const QList<int> sizes = splitter->sizes();
        const int least = leastPagesWidth(pages);
        const int freed = qMin(sizes.at(0) - least, wanted - field->width());
        if (freed > 0) {
            pages->setMinimumWidth(sizes.at(0) - freed);
            splitter->setSizes({sizes.at(0) - freed, sizes.at(1) + freed});
        }
    }
    for (int round = 0; round < 4; ++round) {
        settle(window);
        const int missing = wanted - field->width();
        if (missing <= 0)
            return;
        const QList<int> before = splitter ? splitter->sizes() : QList<int>();
        window->resize(window->width() + missing, window->height());
        settle(window);
        if (before.size() == 2) {
            const QList<int> after = splitter->sizes();
            splitter->setSizes({before.at(0), after.at(0) + after.at(1) - before.at(0)});
        }
    }
}

} // namespace fieldroom
