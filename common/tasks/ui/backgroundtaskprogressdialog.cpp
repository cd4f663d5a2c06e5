/*
 * Keeps asking to cancel apart from closing the window. The button box's rejection only emits
 * cancel(), so the owner decides when to close, while a rejected dialog emits the same signal
 * after closing itself.
 */
#include "common/tasks/ui/backgroundtaskprogressdialog.h"

#include "common/tasks/ui/ui_backgroundtaskprogressdialog.h"

#include <QPushButton>

BackgroundTaskProgressDialog::BackgroundTaskProgressDialog(QWidget *parent)
    : FixedHeightDialog(parent)
    , mUi(std::make_unique<Ui::BackgroundTaskProgressDialog>())
{
    mUi->setupUi(this);
    connect(mUi->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mUi->buttonBox, &QDialogButtonBox::rejected, this,
            &BackgroundTaskProgressDialog::cancel);
    connect(this, &QDialog::rejected, this, &BackgroundTaskProgressDialog::cancel);
    // Both flags are cleared so that pressing Return in the dialog does not trigger Cancel by
    // accident.
    if (QPushButton *button = mUi->buttonBox->button(QDialogButtonBox::Cancel)) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    mUi->progressBar->setRange(0, 0);
}

BackgroundTaskProgressDialog::~BackgroundTaskProgressDialog() = default;

void BackgroundTaskProgressDialog::setProgress(int percent)
{
    if (percent < 0) {
        mUi->progressBar->setRange(0, 0);
        mUi->progressBar->setValue(0);
        return;
    }
    // A maximum of 0 marks the busy state. Coming from busy, a value of 40 first restores the
    // range 0 to 100 and then shows 40.
    if (mUi->progressBar->maximum() == 0)
        mUi->progressBar->setRange(0, 100);
    mUi->progressBar->setValue(percent);
}

void BackgroundTaskProgressDialog::setPleaseWaitText(const QString &text)
{
    mUi->label->setText(text);
}

void BackgroundTaskProgressDialog::setDetailText(const QString &text)
{
    mUi->label_2->setText(text);
}

void BackgroundTaskProgressDialog::setName(const QString &text)
{
    setWindowTitle(tr("%0").arg(text));
}
