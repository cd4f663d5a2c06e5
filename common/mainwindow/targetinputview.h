#pragma once

#include "common/mainwindow/morphable.h"

#include <QWidget>

class KIVOutputView;

// The standard-input field under the program output: so far the widget the
// output dock holds and shows or hides, registered with the mode broadcast,
// and the signal through which sent input is echoed.
class TargetInputView : public QWidget, public Morphable
{
    Q_OBJECT

public:
    TargetInputView(QWidget *parent, KIVOutputView *view);

    KIVOutputView *outputView() const { return mView; }

signals:
    void inputReceived(const QString &text);

private:
    KIVOutputView *mView;
};
