#pragma once

#include "debugger/variables/variableui.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KIVVariableController;
class QModelIndex;
class QWidget;
class VariableModel;

// What a debugger variable pane does with a row: its edit dialogs, and the
// hand-over of an expression to the other tools of the window (array viewer,
// comparisons across processes and threads, memory debugging, find in files,
// watchpoints, help), which the window connects to the signals. A pane whose
// signals are not connected emits into nothing. Dialogs open over the
// parent widget (the pane's view).
class KIVVariableUi : public QObject, public virtual VariableUi
{
    Q_OBJECT

public:
    KIVVariableUi(KIVVariableController *controller, QWidget *parent);

    KIVVariableController *controller() const;
    QWidget *parentWidget() const;

signals:
    void addToWatches(const QString &expression);
    void viewInMDA(QString expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void showAllocationStack(const QString &expression);
    void findVarInFiles(const QString &expression);
    void launchAssistant(QString helpPage);

public slots:
    // Only the Evaluate pane edits expressions.
    void editExpression(const QModelIndex &index) override;
    void editValue(const QModelIndex &index) override;
    void editType(const QModelIndex &index) override;
    void viewAsVector(const QModelIndex &index) override;

    void addWatchpoint(const QString &expression);
    // Rows whose language the user changed cannot be viewed as arrays: the
    // user is told how to undo the change.
    void viewArray(const QModelIndex &index, const QString &expression);
    void compareAcrossProcesses(const QString &expression);
    void compareAcrossThreads(const QString &expression);
    // A running current process is paused first (the user is asked).
    void viewPointerDetails(const QString &expression);
    void findVariableInFiles(const QString &expression);

protected:
    VariableModel *model() const;

private:
    QPointer<KIVVariableController> mController;
};
