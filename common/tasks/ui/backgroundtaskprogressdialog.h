#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <memory>

namespace Ui {
class BackgroundTaskProgressDialog;
}

// The small modal "Please Wait" window of one background task: a
// please-wait line, a detail line, a progress bar (busy until a percentage
// arrives) and Cancel. Cancel, Escape and the close button emit cancel();
// only Escape and the close button also close it.
class BackgroundTaskProgressDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit BackgroundTaskProgressDialog(QWidget *parent);
    ~BackgroundTaskProgressDialog() override;

signals:
    void cancel();

public slots:
    // Negative: busy indicator; otherwise a percentage.
    void setProgress(int percent);
    void setPleaseWaitText(const QString &text);
    void setDetailText(const QString &text);
    void setName(const QString &text);

private:
    std::unique_ptr<Ui::BackgroundTaskProgressDialog> mUi;
};
