#pragma once

#include "kivutilgui_global.h"

#include <QListWidget>

// A list widget whose size hint across its flow is just large enough for its
// items.
class KIVUTILGUI_EXPORT FixedHeightListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit FixedHeightListWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
