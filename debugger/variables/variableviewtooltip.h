#pragma once

#include <QEvent>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

class VariableModel;

// Shows the tool tips of a variable view's rows. A row's tip tells its type,
// which the debugger may not have sent yet: the tip then waits, asks the
// model for the type and comes up once the type has arrived. Installed on
// the view's viewport.
class VariableViewToolTip : public QObject
{
    Q_OBJECT

public:
    explicit VariableViewToolTip(QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    bool isPending() const { return mPending; }

public slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    bool mPending = false;
    QPersistentModelIndex mRow;
    QPointer<QObject> mWatched;
    QEvent::Type mEventType = QEvent::ToolTip;
    QPoint mPos;
    QPoint mGlobalPos;
    QPointer<VariableModel> mModel;
};
