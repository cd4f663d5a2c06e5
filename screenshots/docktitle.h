#pragma once

// Whether a dock's title bar shows its title whole, and the width at which
// it does: the style elides the title to the room its title bar leaves
// beside the float and close buttons, as the dock paints it. The scenes
// size their docks by it and the tests read the pictures' titles by it.

#include <QDockWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionDockWidget>

namespace docktitle {

// The room the dock's title bar gives its text at the dock's width.
inline int titleRoom(const QDockWidget *dock)
{
    QStyleOptionDockWidget option;
    option.initFrom(dock);
    // A docked dock's title area spans its width; a floating one's lies
    // inside its frame.
    const int frame = dock->isFloating()
        ? dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock)
        : 0;
    option.rect = QRect(frame, frame, dock->width() - 2 * frame, dock->fontMetrics().height());
    option.title = dock->windowTitle();
    option.closable = dock->features().testFlag(QDockWidget::DockWidgetClosable);
    option.movable = dock->features().testFlag(QDockWidget::DockWidgetMovable);
    option.floatable = dock->features().testFlag(QDockWidget::DockWidgetFloatable);
    option.verticalTitleBar = dock->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar);
    return dock->style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &option, dock).width();
}

// Whether the dock draws a title of its own: one with a title bar widget
// of its own, or with no title, draws none.
inline bool drawsTitle(const QDockWidget *dock)
{
    return !dock->titleBarWidget() && !dock->windowTitle().isEmpty();
}

// The dock's title when its title bar cuts it, else empty.
inline QString cutTitle(const QDockWidget *dock)
{
    if (!drawsTitle(dock))
        return QString();
    const int needed = dock->fontMetrics().horizontalAdvance(dock->windowTitle());
    return needed > titleRoom(dock) ? dock->windowTitle() : QString();
}

// The width at which the dock's title bar shows its title whole, with a
// margin's room between the title and the buttons, as the title bar keeps
// at its start; 0 for a dock that draws no title.
inline int wholeTitleWidth(const QDockWidget *dock)
{
    if (!drawsTitle(dock))
        return 0;
    return dock->width() - titleRoom(dock)
        + dock->fontMetrics().horizontalAdvance(dock->windowTitle())
        + dock->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, dock);
}

} // namespace docktitle
