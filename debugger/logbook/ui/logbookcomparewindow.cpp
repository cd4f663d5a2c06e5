#include "debugger/logbook/ui/logbookcomparewindow.h"

#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QSplitter>
#include <QToolBar>

LogbookCompareWindow::LogbookCompareWindow(QWidget *parent, const char *name)
    : QDialog(parent, Qt::Window)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setObjectName(QString::fromLatin1(name));

    // The panes read no sources: they only show what was logged.
    mLeft = std::make_unique<LogbookView>(CompareLeft, nullptr, nullptr);
    mRight = std::make_unique<LogbookView>(CompareRight, nullptr, nullptr);
    for (LogbookView *view : {mLeft.get(), mRight.get()}) {
        view->setCompareWindow(this);
        connectView(view);
    }

    sideToolBar = new QToolBar(this);
    sideToolBar->setOrientation(Qt::Vertical);
    sideToolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sideToolBar->setMaximumWidth(42);
    sideToolBar->setContentsMargins(0, 0, 0, 0);
    sideToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sideToolBar->setIconSize(QSize(32, 32));
    lockAction = sideToolBar->addAction(QIcon(QStringLiteral(":/lock-32px.png")), tr("&Lock"));
    lockAction->setToolTip(tr("Scroll logbooks together"));
    lockAction->setCheckable(true);
    connect(lockAction, &QAction::triggered, this, &LogbookCompareWindow::syncComparedLogbooks);
    compareAction
        = sideToolBar->addAction(QIcon(QStringLiteral(":/compare.png")), tr("&Compare"));
    compareAction->setToolTip(tr("Compare logbook with another logbook file"));
    compareAction->setCheckable(true);
    connect(compareAction, &QAction::triggered, this, &LogbookCompareWindow::showRHSLogbook);

    auto *layout = new QGridLayout(this);
    mSplitter = new QSplitter(this);
    mSplitter->addWidget(mLeft->getLogbookWidget());
    mSplitter->addWidget(mRight->getLogbookWidget());
    mSplitter->addWidget(sideToolBar);
    layout->addWidget(mSplitter, 1, 0);
}

// The views first, while their widgets still live; the widgets are the
// splitter's children and go with the window.
LogbookCompareWindow::~LogbookCompareWindow()
{
    mLeft.reset();
    mRight.reset();
}

void LogbookCompareWindow::connectView(LogbookView *view)
{
    connect(view, &LogbookView::jumpToFileLine, this, &LogbookCompareWindow::jumpTo);
    connect(view, &LogbookView::jumpToFunction, this, &LogbookCompareWindow::jumpToFunction);
}

void LogbookCompareWindow::setSingleWindowMode()
{
    showRHSLogbook(false);
}

void LogbookCompareWindow::setCompareWindowMode()
{
    showRHSLogbook(true);
}

// The window's way back to single mode is the main window's menu command:
// in comparison mode the compare action is not on the tool bar.
void LogbookCompareWindow::showRHSLogbook(bool show)
{
    mSingle = !show;
    setWindowTitle(show ? QStringLiteral("Logbook Files Comparison")
                        : QStringLiteral("Logbook View"));
    QAction *wanted = show ? lockAction : compareAction;
    sideToolBar->removeAction(show ? compareAction : lockAction);
    if (!sideToolBar->actions().contains(wanted))
        sideToolBar->addAction(wanted);
    if (LogbookWidget *right = mRight->getLogbookWidget())
        right->setVisible(show);
}

void LogbookCompareWindow::syncComparedLogbooks(bool on)
{
    scrollLocked = on;
    if (on)
        verticalOffset = rightVerticalValue - leftVerticalValue;
}

// A scroll bar set to a new value reports it back through its pane, which
// sets the first pane to the value it already holds: the echo ends there.
void LogbookCompareWindow::leftLogbookVerticalScrollBarMoved(int value)
{
    leftVerticalValue = value;
    if (scrollLocked)
        mRight->setWidgetVerticalScrollBarValue(value + verticalOffset);
}

void LogbookCompareWindow::rightLogbookVerticalScrollBarMoved(int value)
{
    rightVerticalValue = value;
    if (scrollLocked)
        mLeft->setWidgetVerticalScrollBarValue(value - verticalOffset);
}

void LogbookCompareWindow::leftLogbookHorizontalScrollBarMoved(int value)
{
    leftHorizontalValue = value;
    if (scrollLocked)
        mRight->setWidgetHorizontalScrollBarValue(value);
}

void LogbookCompareWindow::rightLogbookHorizontalScrollBarMoved(int value)
{
    rightHorizontalValue = value;
    if (scrollLocked)
        mLeft->setWidgetHorizontalScrollBarValue(value);
}

void LogbookCompareWindow::setLeftWindowModel(LogbookModel *model)
{
    if (!model)
        return;
    mLeft->copyFromLogbookModel(model);
    // Judged by the registry itself: comparing twice must not make the
    // pane see each event twice.
    const bool interactive = ArgParser::commandLine && ArgParser::commandLine->isInteractive();
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    if (interactive && !support->logs().contains(mLeft.get()))
        support->addLogNoReparent(mLeft.get());
}

bool LogbookCompareWindow::setLeftWindowFile(const QString &file)
{
    return mLeft->openHtml(file);
}

bool LogbookCompareWindow::setRightWindowFile(const QString &file)
{
    return mRight->openHtml(file);
}

void LogbookCompareWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
