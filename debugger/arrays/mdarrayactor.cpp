#include "debugger/arrays/mdarrayactor.h"

#include "debugger/arrays/mdarrayviewer.h"

#include "gui-util/mdatable.h"

#include <QScrollBar>
#include <QTimer>
#include <QWidget>

MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : Actor(parent)
    , mViewer(new MDArrayViewer(parent))
    , mTable(mViewer->getDataTable())
{
    mViewer->setExpressionText(expression);
    mRefreshTimer = new QTimer(this);
    mRefreshTimer->setSingleShot(true);
    connect(mRefreshTimer, &QTimer::timeout, this, &MDArrayActor::updateContentsQuiet);
    connect(mTable->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &MDArrayActor::updateContentsDelayed);
    connect(mTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MDArrayActor::updateContentsDelayed);
    connect(mViewer, &MDArrayViewer::launchAssistant, this, &MDArrayActor::launchAssistant);
    connect(mViewer, &MDArrayViewer::compareAcrossProcesses, this,
            &MDArrayActor::compareAcrossProcesses);
}

MDArrayActor::~MDArrayActor()
{
    delete mViewer.data();
}

void MDArrayActor::show()
{
    if (mViewer)
        mViewer->show();
}

bool MDArrayActor::isVisible() const
{
    return mViewer && mViewer->isVisible();
}

void MDArrayActor::sessionTerminating()
{
    if (mViewer)
        mViewer->close();
    mRefreshTimer->stop();
    deleteLater();
}

MDArrayViewer *MDArrayActor::viewer() const
{
    return mViewer;
}
