#pragma once

#include <QWidget>

// A container that takes its size hints from one widget and gives that
// widget its whole area. The widget is not owned; the caller makes it a
// child of the container.
class FixedHeightProxyWidget : public QWidget
{
public:
    explicit FixedHeightProxyWidget(QWidget *parent = nullptr);

    void setWidget(QWidget *widget);
    QWidget *widget() const { return mWidget; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    QWidget *mWidget = nullptr;
};
