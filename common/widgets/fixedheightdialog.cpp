#include "common/widgets/fixedheightdialog.h"

#include <QEvent>
#include <QLayout>

FixedHeightDialog::FixedHeightDialog(QWidget *parent)
    : QDialog(parent)
{
}

int FixedHeightDialog::fittedHeight() const
{
    // A label that wraps asks the height of its lines at the dialog's
    // width; its minimum size is one line.
    int height = minimumSizeHint().height();
    if (QLayout *own = layout(); own && own->hasHeightForWidth())
        height = qMax(height, own->totalHeightForWidth(width()));
    return height;
}

void FixedHeightDialog::setFixedHeightConstraint(bool on)
{
    mFixedSizeConstraint = on;
    if (on) {
        setFixedHeight(fittedHeight());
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
        setFixedHeight(fittedHeight());
    return QDialog::event(event);
}
