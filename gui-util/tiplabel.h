#pragma once

#include "kivutilgui_global.h"

#include <QLabel>

// A label that looks like a tool tip window: the tool-tip palette and the
// style's tool-tip panel with its frame. The caller places and shows it.
class KIVUTILGUI_EXPORT TipLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TipLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
