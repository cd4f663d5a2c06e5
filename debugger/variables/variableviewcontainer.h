#pragma once

#include <QWidget>

class QLabel;
class QModelIndex;
class QVBoxLayout;
class VariableView;

// A variable view with a line below it that tells the type of the current
// row. A type the debugger has not sent yet is asked for and shown when it
// arrives.
class VariableViewContainer : public QWidget
{
    Q_OBJECT

public:
    explicit VariableViewContainer(QWidget *parent = nullptr);

    // The view must have its model already; the layout takes the view.
    void setVariableView(VariableView *view);
    VariableView *variableView() const { return mVariableView; }

    void setShowType(bool show);
    bool showType() const;
    QString typeLabelText() const;

public slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void modelReset();

private:
    // requestType is false for a row whose change was announced: its type
    // request has had its answer, and asking again could go on for ever.
    void showTypeOf(const QModelIndex &index, bool requestType);

    VariableView *mVariableView = nullptr;
    QVBoxLayout *mLayout;
    QLabel *mTypeLabel;
};
