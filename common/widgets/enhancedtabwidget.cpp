/*
 * Keeps the dynamic pages in a list in creation order, beside the tab bar's own order, and one
 * placeholder page that stands for "+". Selecting the placeholder leads through currentChanged to
 * addDynamicTab; a close button leads through tabCloseRequested to removeDynamicTab. Both paths
 * then refresh the close buttons. init() may already create a page through the pure virtual
 * createDynamicTab, so it has to wait until the subclass is constructed.
 */
#include "common/widgets/enhancedtabwidget.h"

#include <QTabBar>

EnhancedTabWidget::EnhancedTabWidget(QWidget *parent)
    : QTabWidget(parent)
    , createTabPage(new QWidget())
{
    connect(tabBar(), &QTabBar::tabCloseRequested, this,
            &EnhancedTabWidget::receiveTabCloseRequested);
    connect(this, &QTabWidget::currentChanged, this,
            &EnhancedTabWidget::receiveCurrentTabChanged);
}

EnhancedTabWidget::~EnhancedTabWidget()
{
    // Tab changes while the pages go must not create new ones.
    disconnect(this, &QTabWidget::currentChanged, this,
               &EnhancedTabWidget::receiveCurrentTabChanged);
    // The placeholder may or may not be in the bar at this point. removeTab does not delete a
    // page, so it is deleted by hand in both cases.
    const int index = indexOf(createTabPage);
    if (index >= 0)
        removeTab(index);
    delete createTabPage;
}

void EnhancedTabWidget::init()
{
    // From here on a new maximum adjusts the tabs at once; before, it is only stored.
    initialised = true;
    setUpdatesEnabled(false);
    setTabsClosable(true);
    addCreateTabTab();
    updateTabButtons();
    setUpdatesEnabled(true);
}

bool EnhancedTabWidget::hasCreateTab() const
{
    return indexOf(createTabPage) >= 0;
}

void EnhancedTabWidget::addCreateTabTab()
{
    // Removing "+" first moves it to the end and keeps it from appearing twice.
    removeCreateTabTab();
    if (dynamicTabs.isEmpty() && !canCloseLastDynamicTabFlag)
        addDynamicTab(count());
    addTab(createTabPage, QStringLiteral("+"));
}

void EnhancedTabWidget::removeCreateTabTab()
{
    const int index = indexOf(createTabPage);
    if (index >= 0)
        removeTab(index);
}

void EnhancedTabWidget::addDynamicTab(int index)
{
    QString label;
    QWidget *page = createDynamicTab(label);
    if (!page)
        return;
    // The page joins the list before the bar, because the tab change below runs updateTabButtons,
    // which looks pages up in this list to decide on their close buttons.
    dynamicTabs.append(page);
    insertTab(index, page, label);
    setCurrentIndex(index);
    if (dynamicTabs.size() >= maxDynamicTabs)
        removeCreateTabTab();
}

void EnhancedTabWidget::removeDynamicTab(int index)
{
    QWidget *page = widget(index);
    if (!page || !dynamicTabs.contains(page))
        return;
    if (dynamicTabs.size() <= 1 && !canCloseLastDynamicTabFlag)
        return;
    // Removing the tab before "+" must not make "+" current, which would
    // create a tab at once.
    if (count() == index + 2)
        setCurrentIndex(index == 0 ? 0 : index - 1);
    // The page leaves the list first, so slots that run during removeTab no longer count it. Its
    // index is looked up afresh, and the page is deleted here because removeTab leaves it alive.
    dynamicTabs.removeOne(page);
    removeTab(indexOf(page));
    delete page;
    if (dynamicTabs.size() < maxDynamicTabs && !hasCreateTab()) {
        addCreateTabTab();
        setTabText(count() - 1, tabText(count() - 1));
    }
}

void EnhancedTabWidget::setDynamicTabCount(int target)
{
    setUpdatesEnabled(false);
    // A target of 0 becomes 1 when the last tab must stay, and a target of 15 becomes 10 with the
    // default maximum.
    if (!canCloseLastDynamicTabFlag)
        target = qMax(target, 1);
    target = qMin(target, maxDynamicTabs);
    while (dynamicTabs.size() < target) {
        // createDynamicTab may return no page and a removal may be refused; a size that did not
        // change ends the loop, which would otherwise run forever.
        const int before = dynamicTabs.size();
        addDynamicTab(qMax(0, count() - 1));
        if (dynamicTabs.size() == before)
            break;
    }
    while (dynamicTabs.size() > target) {
        const int before = dynamicTabs.size();
        removeDynamicTab(indexOf(dynamicTabs.last()));
        if (dynamicTabs.size() == before)
            break;
    }
    updateTabButtons();
    setUpdatesEnabled(true);
}

void EnhancedTabWidget::setMaxDynamicTabCount(int maximum)
{
    setUpdatesEnabled(false);
    maxDynamicTabs = maximum;
    if (initialised) {
        while (dynamicTabs.size() > maximum) {
            const int before = dynamicTabs.size();
            // The last page made, wherever ordinary tabs put it in the bar.
            removeDynamicTab(indexOf(dynamicTabs.last()));
            if (dynamicTabs.size() == before)
                break;
        }
        // "+" stays exactly while below the maximum.
        if (dynamicTabs.size() < maximum && !hasCreateTab())
            addCreateTabTab();
        else if (dynamicTabs.size() >= maximum)
            removeCreateTabTab();
    }
    updateTabButtons();
    setUpdatesEnabled(true);
}

QString EnhancedTabWidget::dynamicTabLabel(int position) const
{
    // A position out of range gives a null page, index -1 and so an empty label.
    return tabText(indexOf(dynamicTabs.value(position)));
}

QStringList EnhancedTabWidget::dynamicTabLabels() const
{
    QStringList labels;
    for (int index = 0; index < count(); ++index) {
        if (isDynamicTab(index))
            labels << tabText(index);
    }
    return labels;
}

bool EnhancedTabWidget::isDynamicTab(int index) const
{
    QWidget *page = widget(index);
    return page && dynamicTabs.contains(page);
}

bool EnhancedTabWidget::isDynamicTab(QWidget *page) const
{
    return page && dynamicTabs.contains(page);
}

bool EnhancedTabWidget::isClosable(int index) const
{
    return isDynamicTab(index) && (canCloseLastDynamicTabFlag || dynamicTabs.size() > 1);
}

void EnhancedTabWidget::receiveTabCloseRequested(int index)
{
    setUpdatesEnabled(false);
    removeDynamicTab(index);
    updateTabButtons();
    setUpdatesEnabled(true);
}

void EnhancedTabWidget::receiveCurrentTabChanged(int index)
{
    updateTabButtons();
    // The new page takes the place of "+", which moves one to the right. Making the new page
    // current enters this slot again, but that page is not the placeholder, so the recursion ends
    // there.
    if (index >= 0 && widget(index) == createTabPage) {
        setUpdatesEnabled(false);
        addDynamicTab(index);
        updateTabButtons();
        setUpdatesEnabled(true);
    }
}

void EnhancedTabWidget::updateTabButtons()
{
    QTabBar *bar = tabBar();
    for (int index = 0; index < count(); ++index) {
        const bool closable = isClosable(index);
        for (QTabBar::ButtonPosition position : {QTabBar::LeftSide, QTabBar::RightSide}) {
            QWidget *button = bar->tabButton(index, position);
            if (!button)
                continue;
            button->setVisible(closable);
            if (closable) {
                // Undo an earlier fixed width of 0.
                button->setMinimumWidth(0);
                button->setMaximumWidth(QWIDGETSIZE_MAX);
                button->resize(button->sizeHint());
                button->update();
            } else {
                // Hiding alone is not enough: the bar reserves room by the button's size, so the
                // width goes to 0 too.
                button->setFixedWidth(0);
            }
        }
        // Setting the same text again makes the bar lay out its tabs with the new button widths.
        bar->setTabText(index, bar->tabText(index));
    }
}
