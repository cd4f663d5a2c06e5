#pragma once

#include "common/tasks/progressobject.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QStackedWidget;

// Shows one long job: its please-wait text, its status text, a bar, and a
// tick or a cross once the job has ended. Without a job it shows a fixed
// please-wait text.
class ProgressWidget : public QWidget
{
    Q_OBJECT

public:
    // Pages of the end-state stack, in this order.
    enum EndPage { DonePage, AbortPage, EmptyPage };

    explicit ProgressWidget(const QString &pleaseWaitText, QWidget *parent = nullptr);
    explicit ProgressWidget(ProgressObject *progress, QWidget *parent = nullptr);
    ~ProgressWidget() override;

    void setProgressObject(ProgressObject *progress);
    ProgressObject *progressObject() const { return mProgress; }
    // A null text goes back to the job's own please-wait text.
    void setOverridePleaseWaitText(const QString &text);
    void clear();
    void doProcessEvents();

signals:
    void abortedAndErrorDisplayed();

public slots:
    void updateProgress(bool processEventLoop = true);
    void updateRunningStatus(bool processEventLoop = true);
    void updateProgressBar(int value, bool processEventLoop = true);
    void updateStatusText(const QString &text, bool processEventLoop = true);
    void updatePleaseWaitText(const QString &text, bool processEventLoop = true);
    void updateAborted(bool processEventLoop = true);

private:
    void setupUi();
    void clearPrivate();
    void connectPleaseWaitText();
    void processEventsIf(bool processEventLoop);

    QPointer<ProgressObject> mProgress;
    QStackedWidget *mFinishedTickStack;
    QLabel *mLabelPleaseWait;
    ElidedLabel *mLabelStatus;
    QProgressBar *mProgressBar;
    QMetaObject::Connection mPleaseWaitConnection;
    bool mOverridePleaseWaitText = false;
    bool mProcessing = false;
};

// A plain percentage dialog driven by a fraction; reaching 1 closes it.
class ProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    void reset();
    void setProgress(double fraction);
};
