#include "common/widgets/fixedheightdialog.h"

#include <QEvent>
#include <QLayout>

FixedHeightDialog::FixedHeightDialog(QWidget *parent)
    : QDialog(parent)
{
}

void FixedHeightDialog::setFixedHeightConstraint(bool on)
{
    mFixedSizeConstraint = on;
    if (on) {
        setFixedHeight(minimumSizeHint().height());
        setSizeGripEnabled(false);
        return;
    }
    setMaximumHeight(QWIDGETSIZE_MAX);
    setMinimumHeight(0);
    setSizeGripEnabled(true);
    resize(width(), sizeHint().height());
    if (layout())
        layout()->activate();
}

bool FixedHeightDialog::event(QEvent *event)
{
    // Every layout change (a label's text grew, a pane was hidden) comes
    // through here, so the height keeps up with the contents.
    if (event->type() == QEvent::LayoutRequest && mFixedSizeConstraint)
        setFixedHeight(minimumSizeHint().height());
    return QDialog::event(event);
}
