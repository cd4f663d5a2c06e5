#include "common/mainwindow/targetinputview.h"

TargetInputView::TargetInputView(QWidget *parent, KIVOutputView *view)
    : QWidget(parent), mView(view)
{
    setObjectName(QStringLiteral("TargetInputView"));
    setWindowTitle(tr("Target Input"));
    Morphable::init();
}
