#pragma once

#include "common/protocol/arrayexpression.h"

#include <QList>
#include <QString>
#include <QWidget>

class ArrayExpressionEditorActor;
class DimensionWidget;
class MdaDimensionListWidget;
class QCheckBox;
class QLabel;
class QSpinBox;
class VariableComboBox;

// Where the user writes the array expression, with "$" before each
// subscript's replacement variable, and sets up one row per dimension:
// its range, its axis and whether it runs over the processes.
class ArrayExpressionEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ArrayExpressionEditor(QWidget *parent = nullptr);
    ~ArrayExpressionEditor() override;

    ArrayExpressionEditorActor *getActor() const { return mActor; }
    QString getExpression() const;
    void setExpression(const QString &expression);
    void focusExpression();
    void initExpression(const QString &expression);
    ArrayExpression getArrayExpression() const;
    void setArrayExpression(const ArrayExpression &expression);
    int getDistributedDimensionCount() const;
    void setDistributedDimensionCount(int count);
    bool isDistributedDimensionsRequired() const;
    void setDistributedDimensionsRequired(bool required);
    // In list order.
    QList<DimensionWidget *> getDimensionWidgets() const;
    void showDimensions();
    void showDimensionsDescription();
    bool isShowingDimensions() const;

signals:
    void anythingChanged();
    void expressionChanged(const QString &expression);
    void distributedDimensionCountChanged(int count);
    void dimensionExampleAvailable(const QString &format, const QString &example);
    void busyChanged(bool busy);
    void launchAssistant(const QString &page);

public slots:
    void addDimensionWidget(DimensionWidget *dimension, bool columnMajor);
    // The rows go; the dimension objects stay with their owner.
    void clearDimensionWidgets();
    void updateTabOrderDelayed();
    void updateTabOrder();
    void useStaggeredArray(bool use);
    void disableUseStaggeredArray();
    void doLaunchAssistant(const QString &link);

private:
    void setupForm();

    VariableComboBox *mArrayPointer = nullptr;
    QSpinBox *mDaDimsSpinBox = nullptr;
    QLabel *mDaHelpLabel = nullptr;
    QLabel *mHelpLabel = nullptr;
    QCheckBox *mUseStaggeredArray = nullptr;
    QLabel *mStaggeredArrayHelpLabel = nullptr;
    MdaDimensionListWidget *mListWidget = nullptr;
    bool mTabOrderUpdatePending = false;
    ArrayExpressionEditorActor *mActor = nullptr;
};
