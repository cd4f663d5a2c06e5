#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/actorbase.h"
#include "debugger/variables/cpcvariabledata.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class KIVCPCWidget;
class Variable;
class VariablesResponse;
class QWidget;
class VProcess;

// Compares the value of one expression across the processes of the current
// group (mode 0) or the threads of the current process (mode 1), through its
// window (viewer()). A comparison asks the ranks of the group in one request,
// or each visible thread of the process in turn, and keeps the distinct
// values, each with the ranks (or threads) that hold it, as rows;
// process groups can be made from the rows and the ranks relabelled by them.
class CPCActor : public Actor
{
    Q_OBJECT

public:
    // How long a rank assignment waits for busy processes.
    static constexpr int idleWaitMs = 5000;

    // The window is a child of parent (it dies with it, not with the actor).
    CPCActor(QWidget *parent, const char *name);
    ~CPCActor() override;

    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE KIVCPCWidget *viewer() const;
    KIVCPCWidget *getViewer() const { return viewer(); }
    int getMode() const { return mMode; }
    Q_INVOKABLE void setExpressionText(const QString &text);
    // The expression of the last comparison.
    Q_INVOKABLE QString getExpression() const { return mExpression; }
    // Runs the window's Compare with its current expression.
    Q_INVOKABLE void startComparison();

    // The rows of the last result, by value text.
    const QList<CPCVariableData> &getVariableDataList() const { return mRows; }
    // Old rank to new rank from rows whose values are distinct non-negative
    // integers, each held by one rank; empty with the reason in message
    // (which may be null) otherwise.
    QMap<int, int> generatePossibleRankMapping(QString *message) const;
    // The group of one row: named "<expression>=<value>" ("<...>" for an
    // empty value); nothing for a row that no rank holds.
    void addToGroupList(const CPCVariableData &row, QList<CPCVariableData> &groups) const;

signals:
    void addGroups(QList<CPCVariableData> groups);
    void comparisonDone();
    void launchAssistant(QString helpPage);

public slots:
    void update(QString expression);
    void evaluateResult(VariablesResponse *merged, int page);
    // Across threads: the values with thread display ids, and the same
    // values with thread model ids.
    void evaluateResult(VariablesResponse *display, VariablesResponse *model, int page);
    void cancel() override;
    void compareAcrossProcs();
    void compareAcrossThreads();
    void updateProcessInfo();
    void show();
    void hide();
    // The ranks were relabelled: compare again.
    void ranksChanged(QString message);
    void assignNewRanks();
    // The wait for idle processes before a rank assignment ran out.
    void idleTimeout();
    void createCPCGroups();

private:
    void clearResult();
    void compareThreads(VProcess *process);

    QPointer<KIVCPCWidget> mViewer;
    QString mExpression;
    QString mFilter;
    CompactSet<int> mRanks;
    QList<CPCVariableData> mRows;
    int mSignificantFigures = 0;
    int mThreadCount = 0;
    int mMode = 0;
};
