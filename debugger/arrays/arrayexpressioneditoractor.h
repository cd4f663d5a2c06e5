#pragma once

#include "common/protocol/arraydefinition.h"
#include "common/protocol/arrayexpression.h"
#include "debugger/session/actorbase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class ArrayExpressionEditor;
class DimensionWidget;
class QTimer;

// The logic behind the array expression editor: it turns the text into one
// dimension row per replacement variable, fills the subscripts and bounds
// from the array's definition when the user types the opening subscript
// right after a name, and builds the ArrayExpression from text and rows.
class ArrayExpressionEditorActor : public Actor
{
    Q_OBJECT

public:
    explicit ArrayExpressionEditorActor(ArrayExpressionEditor *editor);
    ~ArrayExpressionEditorActor() override;

    // With refresh, first rebuilt from the text and the rows.
    ArrayExpression getArrayExpression(bool refresh);
    ArrayExpression getUiArrayExpression();
    // Rebuilds text and rows from a known expression (its bound
    // expressions stay out of the rows).
    void setArrayExpression(const ArrayExpression &expression);
    bool isColumnMajor() const { return mWorkingExpression.isColumnMajor(); }
    void setColumnMajor(bool columnMajor) { mWorkingExpression.setColumnMajor(columnMajor); }
    bool isDistributedMode() const { return mWorkingExpression.isDistributed(); }
    QStringList distributedDimensionNames() const;
    bool isDimensionTimerActive() const;

    void unregisterAction(ActorAction *action) override;

signals:
    void dimensionExampleAvailable(const QString &format, const QString &example);
    void boundsChanged();

public slots:
    void setExpression(const QString &expression);
    // Asks the current process for the array's definition.
    void initDimensions(const QString &expression);
    void expressionChanged();
    void startDimTimer();
    void stopDimTimer();
    void updateDimensions();
    void fillBounds(const QString &expression, const ArrayDefinition &array);
    void clearDimensions();
    void checkOptions();
    void setBusy(bool busy);
    void sessionTerminating();

private:
    // A row for the replacement variable, reusing a known one; the
    // remaining process count, when given, shrinks by a distributed row's
    // extent.
    void addDimension(const QString &name, bool distributed, QList<DimensionWidget *> &list,
                      qint64 *remaining);
    DimensionWidget *makeDimension(const QString &name, bool distributed, qint64 minimum,
                                   qint64 maximum);
    QChar subscriptCharacter();

    ArrayExpressionEditor *mEditor;
    QTimer *mDimensionTimer;
    QList<DimensionWidget *> mKnownDimensions;
    ArrayExpression mWorkingExpression;
    // The definition lookup under way, until its answer was used or it went.
    ActorAction *mLookup = nullptr;
    bool mBracketTyped = false;
    int mLastLength = 0;
    QChar mSubscriptCharacter;
    int mUpdating = 0;
};

// Waits up to five seconds for the array definition of an expression and
// hands it (or, on time-out, an empty one) to the editor's logic.
class FillMDABounds : public ActorAction
{
    Q_OBJECT

public:
    FillMDABounds(ArrayExpressionEditorActor *actor, const QString &expression);

    void execute(Command *command, Response *response) override;
    ArrayExpressionEditorActor *arrayActor() const;

private slots:
    void timeout();

private:
    QString mExpression;
    QTimer *mTimer;
};
