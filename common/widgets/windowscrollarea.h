#pragma once

#include <QScrollArea>

// The scroll area of dialogs that can be taller than the screen: it asks for
// the size of its content, so that it scrolls only when the screen is small.
class WindowScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit WindowScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setWidget(QWidget *widget);
    bool eventFilter(QObject *watched, QEvent *event) override;
};
