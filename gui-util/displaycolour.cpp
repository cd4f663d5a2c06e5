/*
 * Tests the primary screen's colour depth and mixes colours channel by channel.
 */
#include "displaycolour_p.h"

#include <QGuiApplication>
#include <QScreen>

bool isHighColourDisplay()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() > 15;
}

QColor blendOpaque(const QColor &colour, const QColor &background)
{
    const int a = colour.alpha();
    // Each product truncates separately: 100 over 200 at alpha 128 gives 50 + 99 = 149.
    const auto mix = [a](int c, int b) { return c * a / 255 + b * (255 - a) / 255; };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}
