#include "debugger/logbook/ui/logbookcomparewindow.h"

#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QVBoxLayout>

LogbookCompareWindow::LogbookCompareWindow(QWidget *parent, const char *name,
                                           ProjectFilesIndex *index)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    mSplitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(mSplitter);
    mLeft = new LogbookView(CompareLeft, mSplitter, index);
    mRight = new LogbookView(CompareRight, mSplitter, index);
    for (LogbookView *view : {mLeft, mRight}) {
        mSplitter->addWidget(view->getLogbookWidget());
        connect(view, &LogbookView::jumpToFileLine, this, &LogbookCompareWindow::jumpTo);
        connect(view, &LogbookView::jumpToFunction, this, &LogbookCompareWindow::jumpToFunction);
    }
    setCompareWindowMode();
}

// Both views and their widgets are children of the splitter.
LogbookCompareWindow::~LogbookCompareWindow() = default;

void LogbookCompareWindow::setSingleWindowMode()
{
    mSingle = true;
    mRight->getLogbookWidget()->hide();
}

void LogbookCompareWindow::setCompareWindowMode()
{
    mSingle = false;
    mRight->getLogbookWidget()->show();
}

void LogbookCompareWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
