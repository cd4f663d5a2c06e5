/*
 * Hands one widget's size hints up to the enclosing layout, or a zero size while no widget is set,
 * and fits that widget to the container when a layout request arrives.
 */
#include "common/widgets/fixedheightproxywidget.h"

#include <QEvent>

FixedHeightProxyWidget::FixedHeightProxyWidget(QWidget *parent)
    : QWidget(parent)
{
}

void FixedHeightProxyWidget::setWidget(QWidget *widget)
{
    mWidget = widget;
    // The hints now come from another widget, so the enclosing layout has to ask again.
    updateGeometry();
}

QSize FixedHeightProxyWidget::sizeHint() const
{
    return mWidget ? mWidget->sizeHint() : QSize(0, 0);
}

QSize FixedHeightProxyWidget::minimumSizeHint() const
{
    return mWidget ? mWidget->minimumSizeHint() : QSize(0, 0);
}

bool FixedHeightProxyWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        if (mWidget)
            mWidget->setGeometry(0, 0, width(), height());
        return true;
    }
    return QWidget::event(event);
}
