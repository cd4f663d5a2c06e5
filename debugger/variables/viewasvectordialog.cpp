/*
 * Lays out a spin box for the count above OK and Cancel buttons, which end the dialog through
 * accept and reject. The spin box is the only place the count is kept, so elementCount() returns
 * the edited number even after Cancel, and a caller has to look at the dialog's result first.
 */
#include "viewasvectordialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

ViewAsVectorDialog::ViewAsVectorDialog(QWidget *parent)
    : FixedHeightDialog(parent)
    , mElementCountSpinBox(new QSpinBox(this))
{
    setObjectName(QStringLiteral("ViewAsVectorDialog"));
    resize(150, 80);
    setWindowTitle(tr("View as vector"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(tr("Enter number of elements to view:"), this));

    mElementCountSpinBox->setObjectName(QStringLiteral("elementCountSpinBox"));
    // Must precede setting a count: a spin box starts with the range 0 to 99 and would cut 500
    // down to 99.
    mElementCountSpinBox->setRange(0, MaximumElementCount);
    mElementCountSpinBox->setSingleStep(1);
    // Shown in place of the minimum, so it stands for 0; value() still returns 0.
    mElementCountSpinBox->setSpecialValueText(tr("Off"));
    layout->addWidget(mElementCountSpinBox);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    mElementCountSpinBox->setFocus();
    // With the text selected, typing replaces the old number.
    mElementCountSpinBox->selectAll();
}

void ViewAsVectorDialog::setElementCount(int count)
{
    mElementCountSpinBox->setValue(count);
}

int ViewAsVectorDialog::elementCount() const
{
    return mElementCountSpinBox->value();
}
