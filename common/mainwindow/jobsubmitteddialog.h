#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

class Exception;
class LaunchContext;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class RepeatCommand;

// Shown while a job waits in a batch queue: it polls the queue's listing,
// marks the job's line once the job id is known, and reports a job that
// vanished from the listing without starting.
class JobSubmittedDialog : public QDialog
{
    Q_OBJECT
public:
    // How long the job's line may be missing before the job counts as
    // failed to start.
    static constexpr int failTimeoutMs = 15000;

    explicit JobSubmittedDialog(QWidget *parent);
    ~JobSubmittedDialog() override;

    QString listing() const;
    QString selectedText() const;
    QString statusText() const;
    QString descriptionText() const;
    bool isFailTimerRunning() const { return failTimer.isActive(); }
    bool wasJobSeen() const { return jobSeen; }
    // The dialog's done(int) stays beside the progress object's done().
    using QDialog::done;

signals:
    void launchAssistant(const QString &page);
    void cancelled();
    void exception(Exception *error);

public slots:
    virtual void cancelClicked();
    virtual void displayQueue(LaunchContext *launchContext);
    virtual void done();
    virtual void setText(const QString &text);
    virtual void jobFailedToSubmit();
    virtual void jobFailedToStart();
    void setJobId(const QString &id);
    void requestQStat();
    void on_buttonBox_helpRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void reportFailure(int code, const QString &message);

    QVBoxLayout *vboxLayout = nullptr;
    QLabel *descriptionLbl = nullptr;
    QPlainTextEdit *queueData = nullptr;
    QLabel *statusLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    std::unique_ptr<RepeatCommand> queueCommand;
    QRegularExpression jobPattern;
    QRegularExpression shortJobPattern;
    QTimer failTimer;
    bool replaceText = false;
    bool jobSeen = false;
    bool failedToStart = false;
    LaunchContext *context = nullptr;
    QString mJobId;
    bool mJobIdKnown = false;
};
