#include "screenshots/screenshot.h"

QPointer<QWidget> Screenshot::sWindow;

void Screenshot::setMainWindow(QWidget *window)
{
    sWindow = window;
}
