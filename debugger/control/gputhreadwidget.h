#pragma once

#include "common/protocol/gputhreadidx.h"
#include "debugger/session/actorbase.h"

#include <QDockWidget>
#include <QMap>
#include <QString>
#include <QWidget>

class Action;
class Command;
class CustomSpinBox;
class ElidedLabel;
class QLabel;
class QPushButton;
class Response;
class ThreadsResponse;

// The one-line selector of the current GPU thread: the kernel of the current
// thread, its grid and block size, and the block and thread coordinates of
// the current GPU thread in six spin boxes; "Go" asks the back ends to make
// the typed GPU thread current.
class GpuThreadWidget : public QWidget, public ActorBase
{
    Q_OBJECT

public:
    explicit GpuThreadWidget(QWidget *parent = nullptr);
    ~GpuThreadWidget() override;

    // Shows the GPU threads of a "threads" answer of the current process.
    void update(ThreadsResponse *threads);
    void displayIndex(const GpuThreadIdx &index);
    GpuThreadIdx getDisplayedIndex() const;
    const GpuThreadIdx &currentGpuThread() const { return mCurrent; }

    // Asks for the GPU thread of the named kernel; true when the current
    // process could select it at once.
    bool setGpuThread(const QString &kernel, const GpuThreadIdx &index);
    bool setGpuThreadByProgress(const QString &kernel,
                                const QMap<QString, GpuThreadIdx> &dimensions, int progress);
    // Some GPU thread of the kernel; the back end chooses.
    void setKernel(const QString &kernel);
    Action *createSetGpuThreadAction();
    // The kernel of the current thread of the current process; empty
    // without one.
    static QString currentKernelName();

signals:
    void threadChanged();
    void gpuThreadChanged();
    void launchAssistant(QString page);

public slots:
    void updateValueWatcher();
    void clear();
    void goButtonClicked();
    void checkSpinnersShowCurrentThread();
    void setGpuThreadResponseReceived(Command *command, Response *response);

private:
    void setupUi();
    void emitSelection(int selected);

    GpuThreadIdx mCurrent;
    GpuThreadIdx mPrevious;
    bool mUpdating = false;
    // The request after a failed switch, for the GPU thread current before.
    bool mRetryingPrevious = false;
    // The last "Go" sent a request.
    bool mRetrySent = false;
    ElidedLabel *gpuThreadsLabel = nullptr;
    CustomSpinBox *mSpins[6] = {};
    QPushButton *ChangeThreadButton = nullptr;
    QLabel *InfoLabel = nullptr;
};

// The dock of the GPU thread selector; it shows no title bar.
class GpuThreadDockWindow : public QDockWidget
{
    Q_OBJECT

public:
    explicit GpuThreadDockWindow(QWidget *parent);
    ~GpuThreadDockWindow() override;

    GpuThreadWidget *getGpuThreadWidget() const { return mWidget; }

signals:
    void launchAssistant(const QString &page);

private:
    GpuThreadWidget *mWidget;
};
