#include "debugger/arrays/mdarrayactor.h"

#include "debugger/arrays/mdarrayviewer.h"

#include <QWidget>

MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : Actor(parent)
    , mViewer(new MDArrayViewer(parent))
{
    mViewer->setExpressionText(expression);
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
    deleteLater();
}

MDArrayViewer *MDArrayActor::viewer() const
{
    return mViewer;
}
