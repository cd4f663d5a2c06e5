/*
 * Keeps a set of pages as tabs in a dock widget, each page identified by its widget pointer, which
 * every method looks up anew in the tab widget.
 */
#include "navigationcontainer.h"

#include <QTabWidget>

NavigationContainer::NavigationContainer(QWidget *parent)
    : QDockWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(tr("Navigator"));
    setWindowTitle(tr("Project Navigator"));
    m_tabs->setObjectName(QStringLiteral("NavigationTab"));
    setWidget(m_tabs);
}

void NavigationContainer::addNavigation(QWidget *page, const QString &label, bool enabled)
{
    if (!page)
        return;
    // A page already present is not added twice; it keeps its label and only its enabled state
    // changes.
    if (m_tabs->indexOf(page) < 0)
        m_tabs->addTab(page, label);
    enableNavigation(page, enabled);
}

void NavigationContainer::delNavigation(QWidget *page)
{
    const int index = page ? m_tabs->indexOf(page) : -1;
    if (index < 0)
        return;
    m_tabs->removeTab(index);
    // The tab widget leaves the page parented to its stack; it is the
    // caller's again.
    page->setParent(nullptr);
}

void NavigationContainer::enableNavigation(QWidget *page, bool enabled)
{
    const int index = page ? m_tabs->indexOf(page) : -1;
    if (index >= 0)
        m_tabs->setTabEnabled(index, enabled);
}

bool NavigationContainer::isNavigationEnabled(QWidget *page) const
{
    // A null or unknown page counts as not enabled.
    const int index = page ? m_tabs->indexOf(page) : -1;
    return index >= 0 && m_tabs->isTabEnabled(index);
}
