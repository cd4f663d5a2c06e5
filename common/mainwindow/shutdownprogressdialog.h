#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QPushButton;

// The window that follows a session's shutdown in four steps and lets the
// user terminate the MPI launcher when it does not end by itself. The
// session's shutdown-progress object drives it; the dialog only shows the
// steps and reports the terminate request.
class ShutdownProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShutdownProgressDialog(QWidget *parent = nullptr);
    ~ShutdownProgressDialog() override;

    // Rows before n are ticked and row n is under way; rows never go back
    // to the empty image. Four or more ticks every row.
    void setStepsCompleted(int n);
    // The launcher row is shown exactly when the command is not empty.
    void setMpirunCommand(const QString &command);
    bool isTerminated() const { return terminated; }
    using QDialog::done;

signals:
    void terminate();

public slots:
    void setTerminateEnabled(bool enabled);
    void terminateClicked();
    // Hides the window; the dialog is kept.
    void done();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    bool terminated = false;
    QGridLayout *gridLayout = nullptr;
    QLabel *tick_1 = nullptr;
    QLabel *tick_2 = nullptr;
    QLabel *tick_3 = nullptr;
    QLabel *tick_4 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label = nullptr;
    QLabel *mpirun_label = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *terminateButton = nullptr;
    QString mMpirunCommand;
};
