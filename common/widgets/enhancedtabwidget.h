#pragma once

#include <QList>
#include <QTabWidget>

// A tab widget whose tabs the user creates and closes: a trailing "+" tab
// makes a new one when selected, such dynamic tabs carry close buttons, and
// their number is limited. A subclass makes the pages (createDynamicTab) and
// calls init() at the end of its own constructor.
class EnhancedTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit EnhancedTabWidget(QWidget *parent = nullptr);
    ~EnhancedTabWidget() override;

    void init();

    void addCreateTabTab();
    void removeCreateTabTab();
    void addDynamicTab(int index);
    void removeDynamicTab(int index);

    void setDynamicTabCount(int count);
    int dynamicTabCount() const { return dynamicTabs.size(); }
    QWidget *dynamicTab(int position) const { return dynamicTabs.value(position); }
    QString dynamicTabLabel(int position) const;
    // In the order of the tab bar; dynamicTabLabel counts in creation order.
    QStringList dynamicTabLabels() const;
    bool isDynamicTab(int index) const;
    bool isDynamicTab(QWidget *page) const;

    void setCanCloseLastDynamicTab(bool canClose) { canCloseLastDynamicTabFlag = canClose; }
    bool canCloseLastDynamicTab() const { return canCloseLastDynamicTabFlag; }
    void setMaxDynamicTabCount(int count);
    int maxDynamicTabCount() const { return maxDynamicTabs; }

protected:
    // The page of a new dynamic tab, owned by the widget from then on; label
    // comes in empty and may be filled.
    virtual QWidget *createDynamicTab(QString &label) = 0;

private slots:
    void receiveTabCloseRequested(int index);
    void receiveCurrentTabChanged(int index);
    void updateTabButtons();

private:
    bool isClosable(int index) const;
    bool hasCreateTab() const;

    QWidget *createTabPage;
    QList<QWidget *> dynamicTabs;
    bool initialised = false;
    bool canCloseLastDynamicTabFlag = true;
    int maxDynamicTabs = 10;
};
