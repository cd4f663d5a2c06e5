#pragma once

#include <QColor>

// Widgets decide once, when they are made, whether the display has more
// than 15 bits of colour depth. On such displays they paint translucent
// colours and animate; on others they blend colours opaquely.
bool isHighColourDisplay();

// A translucent colour blended over an opaque background, for low-colour
// displays.
QColor blendOpaque(const QColor &colour, const QColor &background);
