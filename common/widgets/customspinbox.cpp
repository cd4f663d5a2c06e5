/*
 * Swaps between two palettes taken at construction to mark the field as changed, and reports
 * Return or Enter before the base class handles the key release.
 */
#include "common/widgets/customspinbox.h"

#include <QKeyEvent>

CustomSpinBox::CustomSpinBox(QWidget *parent)
    : QSpinBox(parent)
    , mNormalPalette(palette())
    , mChangedPalette(palette())
{
    mChangedPalette.setBrush(QPalette::Active, QPalette::Base, QBrush(QColor(160, 180, 200)));
}

void CustomSpinBox::setChanged(bool changed)
{
    setPalette(changed ? mChangedPalette : mNormalPalette);
}

void CustomSpinBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
    QSpinBox::keyReleaseEvent(event);
}
