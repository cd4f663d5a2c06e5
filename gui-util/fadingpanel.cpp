/*
 * Drives the panel's opacity through a graphics effect, either at once or by a 200 ms animation,
 * as the display's depth at construction decides.
 */
#include "fadingpanel.h"

#include "displaycolour_p.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

FadingPanel::FadingPanel(QWidget *parent)
    : QWidget(parent), opacityEffect(new QGraphicsOpacityEffect), animate(isHighColourDisplay())
{
    opacityEffect->setOpacity(0);
    // The widget takes ownership of the effect.
    setGraphicsEffect(opacityEffect);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
}

void FadingPanel::setOpacity(double value)
{
    opacityEffect->setOpacity(value);
}

void FadingPanel::fadeTo(float value)
{
    if (!animate) {
        opacityEffect->setOpacity(value);
        return;
    }
    // Without a start value, the fade begins at the current opacity.
    auto *animation = new QPropertyAnimation(opacityEffect, "opacity", this);
    animation->setDuration(200);
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
