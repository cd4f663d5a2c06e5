#pragma once

#include <QObject>

// Turns the show and hide events of the widget it is installed on (with
// installEventFilter) into signals; it never swallows an event.
class VisibilityWatcher : public QObject
{
    Q_OBJECT

public:
    explicit VisibilityWatcher(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void shown();
    void hidden();
    void visibilityChanged(bool visible);
};
