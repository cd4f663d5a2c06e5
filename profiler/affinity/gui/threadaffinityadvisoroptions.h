#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ThreadAffinityAdvisorOptions;
}

// The advisor's options: whether PU numbers show as logical indexes rather
// than the OS indexes the kernel reports. OK stores the choice in the
// profiler settings ("show taa logical indexes" of "taa configuration");
// the advisor hears of a change through the store's notice for that key,
// not from this dialog. The opener makes one per use, runs it modally and
// forwards launchAssistant.
class ThreadAffinityAdvisorOptions : public QDialog
{
    Q_OBJECT

public:
    explicit ThreadAffinityAdvisorOptions(QWidget *parent);
    ~ThreadAffinityAdvisorOptions() override;

    // Stores the check box's state; nothing without a configuration store.
    void applySettings();

signals:
    void launchAssistant(const QString &page);

public slots:
    void accept() override;

private slots:
    // Reached by name from the form's Help button.
    void on_buttonBox_helpRequested();

private:
    std::unique_ptr<Ui::ThreadAffinityAdvisorOptions> mUi;
};
