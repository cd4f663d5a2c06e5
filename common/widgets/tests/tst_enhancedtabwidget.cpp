/*
 * Checks a tab widget whose trailing "+" tab turns into a new page as soon as it becomes current.
 * Each test builds its own NumberedTabs and drives it through setCurrentIndex(), the count setters
 * or a hand-emitted tabCloseRequested, the signal a close button sends. It then compares labels,
 * counts and button states. As pages are numbered in creation order, a list of tab texts shows
 * which page was made, closed or moved.
 */
#include "common/widgets/enhancedtabwidget.h"

#include <QLabel>
#include <QTabBar>
#include <QtTest>

namespace {
// Numbers its pages "Tab 1", "Tab 2", ... in creation order.
class NumberedTabs : public EnhancedTabWidget
{
public:
    // init() makes the first tab through the virtual createDynamicTab(). That call reaches the
    // override below only after the base constructor has finished, so it is made here, when mMade
    // is set up too.
    explicit NumberedTabs(bool canCloseLast)
    {
        setCanCloseLastDynamicTab(canCloseLast);
        init();
    }

protected:
    // Numbers are not reused: once "Tab 1" is closed the next page is "Tab 2", which
    // closingOnlyTab() relies on.
    QWidget *createDynamicTab(QString &label) override
    {
        label = QStringLiteral("Tab %1").arg(++mMade);
        return new QLabel(label);
    }

private:
    int mMade = 0;
};

QStringList tabTexts(const QTabWidget &tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts << tabs.tabText(i);
    return texts;
}

// The style decides on which side close buttons sit, so both are tried. isHidden() is used because
// isVisible() would be false for every button as long as the window itself is not shown, as in
// initWithoutClosingLast().
bool closeButtonShown(const QTabWidget &tabs, int index)
{
    QWidget *button = tabs.tabBar()->tabButton(index, QTabBar::RightSide);
    if (!button)
        button = tabs.tabBar()->tabButton(index, QTabBar::LeftSide);
    return button && !button->isHidden();
}
} // namespace

class tst_EnhancedTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void initWithDefaults();
    void initWithoutClosingLast();
    void plusTabCreates();
    void maximumRemovesPlus();
    void closingBeforePlus();
    void closingOnlyTab();
    void closeButtonsFollowCount();
    void dynamicTabCount();
    void closingOthersDoesNothing();
    void labelsFollowBarOrder();
};

void tst_EnhancedTabWidget::initWithDefaults()
{
    NumberedTabs tabs(true);
    // "+" was current alone and so made the first tab at once.
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "+"}));
    QCOMPARE(tabs.currentIndex(), 0);
    QCOMPARE(tabs.dynamicTabCount(), 1);
}

void tst_EnhancedTabWidget::initWithoutClosingLast()
{
    NumberedTabs tabs(false);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "+"}));
    QVERIFY(!closeButtonShown(tabs, 0));
    QVERIFY(!tabs.isDynamicTab(1));
}

void tst_EnhancedTabWidget::plusTabCreates()
{
    NumberedTabs tabs(true);
    // Index 1 is "+". The new page takes that index and stays current, and "+" moves on to index
    // 2.
    tabs.setCurrentIndex(1);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2", "+"}));
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(tabs.dynamicTabCount(), 2);
}

void tst_EnhancedTabWidget::maximumRemovesPlus()
{
    NumberedTabs tabs(true);
    // One tab exists already, so nine rounds, i = 1 to 9, bring the count to 10. The last index is
    // "+" at the start of each round.
    for (int i = 1; i < 10; ++i)
        tabs.setCurrentIndex(tabs.count() - 1);
    QCOMPARE(tabs.dynamicTabCount(), 10);
    QVERIFY(!tabTexts(tabs).contains(QStringLiteral("+")));
    emit tabs.tabBar()->tabCloseRequested(3);
    QCOMPARE(tabs.dynamicTabCount(), 9);
    QCOMPARE(tabTexts(tabs).last(), QStringLiteral("+"));
    // If "+" were current on its return it would make a page at once, and the count would be back
    // at 10.
    QVERIFY(tabs.currentIndex() != tabs.count() - 1);
}

void tst_EnhancedTabWidget::closingBeforePlus()
{
    NumberedTabs tabs(true);
    tabs.setCurrentIndex(1);
    tabs.setCurrentIndex(2);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2", "Tab 3", "+"}));
    // "Tab 3" is current and its right neighbour is "+". Were the selection to move right, "+"
    // would make "Tab 4", so it has to go left to index 1.
    emit tabs.tabBar()->tabCloseRequested(2);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2", "+"}));
    QCOMPARE(tabs.currentIndex(), 1);
}

void tst_EnhancedTabWidget::closingOnlyTab()
{
    NumberedTabs tabs(true);
    emit tabs.tabBar()->tabCloseRequested(0);
    // "+" alone became current and made a new tab.
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 2", "+"}));
}

void tst_EnhancedTabWidget::closeButtonsFollowCount()
{
    NumberedTabs tabs(false);
    tabs.show();
    tabs.setCurrentIndex(1);
    QCOMPARE(tabs.dynamicTabCount(), 2);
    QVERIFY(closeButtonShown(tabs, 0));
    QVERIFY(closeButtonShown(tabs, 1));
    QVERIFY(!closeButtonShown(tabs, 2));
    emit tabs.tabBar()->tabCloseRequested(0);
    QCOMPARE(tabs.dynamicTabCount(), 1);
    QVERIFY(!closeButtonShown(tabs, 0));
    // The last one cannot go.
    emit tabs.tabBar()->tabCloseRequested(0);
    // The signal was emitted by hand, so the refusal does not depend on the button being hidden.
    QCOMPARE(tabs.dynamicTabCount(), 1);
}

void tst_EnhancedTabWidget::dynamicTabCount()
{
    NumberedTabs tabs(false);
    tabs.setDynamicTabCount(0);
    QCOMPARE(tabs.dynamicTabCount(), 1);
    // Counts are held between 1 and 10: 0 gave 1 above, and 50 gives 10. At the maximum there is
    // no "+", so count() is 10 and not 11.
    tabs.setDynamicTabCount(50);
    QCOMPARE(tabs.dynamicTabCount(), 10);
    QCOMPARE(tabs.count(), 10);
    tabs.setDynamicTabCount(3);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2", "Tab 3", "+"}));
    // Lowering the maximum below the present 3 pages drops the surplus from the end. Raising it
    // again brings back "+" but makes no page.
    tabs.setMaxDynamicTabCount(2);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2"}));
    tabs.setMaxDynamicTabCount(4);
    QCOMPARE(tabTexts(tabs), (QStringList {"Tab 1", "Tab 2", "+"}));
}

void tst_EnhancedTabWidget::closingOthersDoesNothing()
{
    NumberedTabs tabs(true);
    auto *ordinary = new QLabel(QStringLiteral("ordinary"));
    tabs.insertTab(0, ordinary, QStringLiteral("Fixed"));
    emit tabs.tabBar()->tabCloseRequested(0);
    // The last index is "+", which a close request must leave alone just like the ordinary page.
    emit tabs.tabBar()->tabCloseRequested(tabs.count() - 1);
    QCOMPARE(tabTexts(tabs), (QStringList {"Fixed", "Tab 1", "+"}));
    QVERIFY(!tabs.isDynamicTab(ordinary));
    QVERIFY(tabs.isDynamicTab(tabs.dynamicTab(0)));
}

void tst_EnhancedTabWidget::labelsFollowBarOrder()
{
    NumberedTabs tabs(true);
    tabs.setCurrentIndex(1);
    // After the move the list of labels follows the bar, while index 0 of dynamicTabLabel() still
    // means the page made first.
    tabs.tabBar()->moveTab(1, 0);
    QCOMPARE(tabs.dynamicTabLabels(), (QStringList {"Tab 2", "Tab 1"}));
    QCOMPARE(tabs.dynamicTabLabel(0), QStringLiteral("Tab 1"));
}

QTEST_MAIN(tst_EnhancedTabWidget)
#include "tst_enhancedtabwidget.moc"
