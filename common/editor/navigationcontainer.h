#pragma once

#include <QDockWidget>

class QTabWidget;

// A dock titled "Project Navigator" that holds navigation pages as tabs,
// each of which can be enabled and disabled. It does not own the pages it
// removes.
class NavigationContainer : public QDockWidget
{
    Q_OBJECT

public:
    explicit NavigationContainer(QWidget *parent = nullptr);

    // Adds the page when it has no tab yet (an existing tab keeps its label);
    // either way its tab becomes enabled or disabled as asked.
    void addNavigation(QWidget *page, const QString &label, bool enabled);
    void delNavigation(QWidget *page);
    void enableNavigation(QWidget *page, bool enabled);
    bool isNavigationEnabled(QWidget *page) const;

private:
    QTabWidget *m_tabs;
};
