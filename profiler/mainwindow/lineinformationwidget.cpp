#include "profiler/mainwindow/lineinformationwidget.h"

#include "profiler/views/lineinformationpanel.h"

#include <QScrollArea>

LineInformationWidget::LineInformationWidget(QWidget *parent)
    : FeatureDockWidget(parent)
{
    setObjectName(QStringLiteral("LineInformationWidget"));
    setWindowTitle(tr("Time spent on selected lines"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    setMinimumWidth(250);
    mScrollArea = new QScrollArea(this);
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setFrameShape(QFrame::StyledPanel);
    mScrollArea->setFrameShadow(QFrame::Sunken);
    mScrollArea->setWidgetResizable(true);
    mPanel = new LineInformationPanel(mScrollArea);
    mScrollArea->setWidget(mPanel);
    setWidget(mScrollArea);
    setEnabled(false);
    connect(mPanel, &LineInformationPanel::titleChanged, this, &QWidget::setWindowTitle);
    connect(mPanel, &LineInformationPanel::linesWithDataShown, this,
            &LineInformationWidget::showWithData);
}

LineInformationWidget::~LineInformationWidget() = default;

bool LineInformationWidget::isSingleLineSelected() const
{
    return mPanel->isSingleLineSelected();
}

void LineInformationWidget::showWithData()
{
    // Only the first lines with data of a profile bring the dock up. After
    // that it is the user's to close and open: a caret move or the source
    // view taking the focus back (as it does whenever a menu closes) must
    // not undo a close.
    if (mShownWithData)
        return;
    mShownWithData = true;
    show();
    setEnabled(true);
}

void LineInformationWidget::updateModel()
{
    mPanel->updateModel();
}

void LineInformationWidget::setLines(const QString &fileName, int firstLine, int lastLine)
{
    mPanel->setLines(fileName, firstLine, lastLine);
}

void LineInformationWidget::setProfile(ProfilerDataSelection *selection)
{
    mPanel->setProfile(selection);
}

void LineInformationWidget::setRegionsNotIncludedMessageVisible(bool visible)
{
    mPanel->setRegionsNotIncludedMessageVisible(visible);
}

void LineInformationWidget::onProfilerDataSet()
{
    mShownWithData = false;
    mPanel->onProfilerDataSet();
}

void LineInformationWidget::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mPanel->setTimeDisplayMode(mode);
}

void LineInformationWidget::syncColumnWidths()
{
    mPanel->syncColumnWidths();
}
