/*
 * Paints a flat panel with an optional fill and an optional one-pixel edge, reading the colours
 * and the side afresh at each paint.
 */
#include "common/widgets/sidebarwidget.h"

#include <QPainter>

SideBarWidget::SideBarWidget(QWidget *parent)
    : QWidget(parent)
{
}

void SideBarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (mBackgroundColour.isValid())
        painter.fillRect(rect(), mBackgroundColour);
    if (!mLineColour.isValid())
        return;
    painter.setPen(mLineColour);
    switch (mLinePosition) {
    case North:
        painter.drawLine(0, 0, w, 0);
        break;
    case South:
        // Pixel rows run from 0 to h - 1: at height 40 the bottom line lies at y 39.
        painter.drawLine(0, h - 1, w, h - 1);
        break;
    case West:
        painter.drawLine(0, 0, 0, h);
        break;
    case East:
        painter.drawLine(w - 1, 0, w - 1, h);
        break;
    }
}
