#include "detailswidgetlabel.h"

DetailsWidgetLabel::DetailsWidgetLabel(QWidget *parent)
    : QLabel(parent)
{
    connect(this, &QLabel::linkActivated, this, &DetailsWidgetLabel::on_linkActivated);
}

void DetailsWidgetLabel::on_linkActivated(const QString &)
{
    linkActivatedInClick = true;
}

void DetailsWidgetLabel::mouseReleaseEvent(QMouseEvent *event)
{
    linkActivatedInClick = false;
    QLabel::mouseReleaseEvent(event);
    if (!linkActivatedInClick)
        emit labelBackgroundClicked();
}
