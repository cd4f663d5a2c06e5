#pragma once

#include "kivutilgui_global.h"

#include <QWidget>

class QGraphicsOpacityEffect;

// A widget whose opacity can be set or faded; a new panel is fully
// transparent.
class KIVUTILGUI_EXPORT FadingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FadingPanel(QWidget *parent = nullptr);

    void setOpacity(double value);
    void fadeTo(float value);

private:
    QGraphicsOpacityEffect *opacityEffect;
    bool animate;
};
