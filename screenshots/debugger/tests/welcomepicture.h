#pragma once

// What a picture of the framed main window must show of its welcome page:
// the page's entries, the title and the description of each shown command
// button, whole inside their buttons and the window, drawn where the page
// draws them, none greyed.

#include "common/mainwindow/welcomepage.h"
#include "gui-util/flatcommandlinkbutton.h"

#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace welcomepicture {

struct Entry
{
    QString text;
    // Where the text is drawn, in the window.
    QRect inWindow;
    // Whether it lies whole inside its button.
    bool inButton = false;
    // Whether its button was painted enabled, not greyed.
    bool enabled = false;
};

// The entries of the window's shown welcome page as they are laid out at
// the last paint at the size, when a scene paints the window at it.
struct Entries
{
    QList<Entry> entries;
    QSize window;

    std::function<void()> watch(QWidget *mainWindow, const QSize &size)
    {
        return [this, mainWindow, size] {
            if (!mainWindow || mainWindow->size() != size)
                return;
            WelcomePage *page = nullptr;
            for (WelcomePage *one : mainWindow->findChildren<WelcomePage *>())
                if (one->isVisible())
                    page = one;
            if (!page)
                return;
            entries.clear();
            window = size;
            for (FlatCommandLinkButton *button : page->findChildren<FlatCommandLinkButton *>()) {
                if (!button->isVisible())
                    continue;
                const auto note = [&](const QString &text, const QFont &font, const QRect &room,
                                      int flags) {
                    if (text.isEmpty())
                        return;
                    const QRect drawn = QFontMetrics(font).boundingRect(room, flags, text);
                    entries.append({text,
                                    QRect(button->mapTo(mainWindow, drawn.topLeft()), drawn.size()),
                                    button->rect().contains(drawn), button->isEnabled()});
                };
                note(button->text(), button->titleFont(), button->titleRect(),
                     Qt::TextShowMnemonic);
                note(button->description(), button->descriptionFont(), button->descriptionRect(),
                     Qt::TextShowMnemonic | Qt::TextWordWrap | Qt::AlignLeft);
            }
        };
    }
};

// What is wrong with the framed picture of the window: an entry's text cut
// by its button or by the window, greyed (a page the run's host cannot
// serve), or not drawn in the picture where the page draws it (its place of
// one colour). Empty when it shows them all.
inline QStringList faults(const QImage &picture, const Entries &seen)
{
    QStringList found;
    if (seen.entries.isEmpty())
        return {QStringLiteral("no entry of the welcome page was seen")};
    // The frame's border on the left, its title bar above.
    const QPoint frame(1, picture.height() - seen.window.height() - 1);
    const QRect window(frame, seen.window);
    for (const Entry &entry : seen.entries) {
        const QRect place = entry.inWindow.translated(frame);
        if (!entry.inButton)
            found << entry.text + QStringLiteral(" is cut by its button");
        if (!entry.enabled)
            found << entry.text + QStringLiteral(" is greyed");
        if (!window.contains(place) || !picture.rect().contains(place)) {
            found << entry.text + QStringLiteral(" is cut by the window");
            continue;
        }
        const QImage part = picture.copy(place);
        bool ink = false;
        for (int y = 0; y < part.height() && !ink; ++y)
            for (int x = 0; x < part.width() && !ink; ++x)
                ink = part.pixel(x, y) != part.pixel(0, 0);
        if (!ink)
            found << entry.text + QStringLiteral(" is not drawn in the picture");
    }
    return found;
}

// The entries' texts.
inline QStringList texts(const Entries &seen)
{
    QStringList all;
    for (const Entry &entry : seen.entries)
        all << entry.text;
    return all;
}

} // namespace welcomepicture
