/*
 * Keeps the user's choice of visibility for a dock apart from whether its feature currently allows
 * it to show. Visibility signals update that choice, while changes made through applyVisibility
 * leave it as it was. A static list of the live docks lets a layout save and restore treat them
 * together. DisabledPanel separately switches between a content widget and a message.
 */
#include "common/mainwindow/featuredockwidget.h"

#include "common/mainwindow/mainwindow.h"

#include <QLabel>

QList<FeatureDockWidget *> &FeatureDockWidget::sWidgetList()
{
    static QList<FeatureDockWidget *> list;
    return list;
}

FeatureDockWidget::FeatureDockWidget(QWidget *parent) : QDockWidget(parent)
{
    connect(this, &QDockWidget::visibilityChanged, this, &FeatureDockWidget::visibilityChangedSlot);
    sWidgetList().append(this);
}

FeatureDockWidget::~FeatureDockWidget()
{
    // The base class hides the dock after this part is gone.
    disconnect(this, &QDockWidget::visibilityChanged, this,
               &FeatureDockWidget::visibilityChangedSlot);
    sWidgetList().removeAll(this);
}

void FeatureDockWidget::visibilityChangedSlot()
{
    // isHidden rather than isVisible: a dock behind another tab or in a minimised window is not
    // visible, yet the user has not closed it.
    userVisible = !isHidden();
}

void FeatureDockWidget::applyVisibility(bool visible)
{
    // The change is the feature's, not the user's.
    const bool wanted = userVisible;
    if (auto *window = qobject_cast<MainWindow *>(parentWidget()))
        window->setDockWidgetVisible(this, visible);
    else
        setVisible(visible);
    // Showing or hiding runs visibilityChangedSlot, which overwrites userVisible. With the old
    // value put back, a dock hidden by setFeatureEnabled(false) returns on
    // setFeatureEnabled(true).
    userVisible = wanted;
}

void FeatureDockWidget::setFeatureEnabled(bool enabled)
{
    applyVisibility(enabled && userVisible);
}

void FeatureDockWidget::changeVisibility(bool visible)
{
    applyVisibility(visible);
}

void FeatureDockWidget::prepareSave()
{
    setVisible(userVisible);
}

void FeatureDockWidget::prepareSaveAllDockWidgets()
{
    // Iterates over a copy, so the loop stays valid if a visibility change creates or destroys a
    // dock.
    const QList<FeatureDockWidget *> docks = sWidgetList();
    for (FeatureDockWidget *dock : docks)
        dock->prepareSave();
}

void FeatureDockWidget::loadedAllDockWidgets()
{
    for (FeatureDockWidget *dock : sWidgetList())
        dock->userVisible = !dock->isHidden();
}

DisabledPanel::DisabledPanel(QWidget *parent) : QStackedWidget(parent), messageLabel(new QLabel(this))
{
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    addWidget(messageLabel);
}

void DisabledPanel::setWidget(QWidget *content)
{
    if (widget)
        removeWidget(widget);
    widget = content;
    // Adding does not switch pages: the label, first in the stack, stays current until showWidget.
    if (widget)
        addWidget(widget);
}

void DisabledPanel::showMessage(const QString &text)
{
    messageLabel->setText(text);
    setCurrentWidget(messageLabel);
}

void DisabledPanel::showWidget()
{
    if (widget)
        setCurrentWidget(widget);
}
