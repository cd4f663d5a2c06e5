#pragma once

#include <QRect>

class QPainter;
class QWidget;

// Draws the style's focus frame on the rectangle when the widget has the
// focus. Buttons that paint themselves call it last; the style itself shows
// the frame only after the focus came by keyboard.
void drawFocusFrame(QWidget *widget, QPainter *painter, const QRect &rect);
