#pragma once

// Whether a dock's title bar shows its title whole: the style elides the
// title to the room its title bar leaves beside the float and close
// buttons, as the dock paints it.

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

// The dock's title when its title bar cuts it, else empty. A dock with a
// title bar widget of its own draws no title.
inline QString cutTitle(const QDockWidget *dock)
{
    if (dock->titleBarWidget() || dock->windowTitle().isEmpty())
        return QString();
    const int needed = dock->fontMetrics().horizontalAdvance(dock->windowTitle());
    return needed > titleRoom(dock) ? dock->windowTitle() : QString();
}

} // namespace docktitle
