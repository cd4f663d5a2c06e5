/*
 * Exercises how a dock keeps the choice of open or closed apart from whether it is hidden right
 * now, and how a panel swaps its content for a message. The dock tests put docks into the shared
 * main window, switch their feature off and on or run the static calls around saving and loading a
 * layout, then compare isUserVisible() with isHidden(). The two may disagree, and the tests pin
 * down when. The panel tests build a DisabledPanel on its own, without the main window.
 */
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"

#include <QtTest>

#include <QLabel>

class TestFeatureDockWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each test function, failed ones included, so a dock left behind by
    // one test does not turn up in the next one's window.
    void cleanup() { MainWindow::destroyWindow(); }

    void openDockSurvivesFeatureAndLayout();
    void closedDockStaysClosed();
    void tabbedDockCountsAsOpen();
    void changeVisibilityIsNotTheUsers();
    void destroyedDockLeavesTheList();
    void panelSwitchesPages();
    void panelSetWidgetTwiceKeepsTheFirst();

private:
    FeatureDockWidget *addDock(MainWindow *window, const QString &name)
    {
        auto *dock = new FeatureDockWidget(window);
        // saveState() and restoreState() match docks by object name, so the layout test depends on
        // this being set and unique within the window.
        dock->setObjectName(name);
        dock->setWindowTitle(name);
        dock->setWidget(new QLabel(name));
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        return dock;
    }
};

void TestFeatureDockWidget::openDockSurvivesFeatureAndLayout()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    FeatureDockWidget *dock = addDock(window, "Watches");
    dock->show();
    QVERIFY(dock->isUserVisible());

    dock->setFeatureEnabled(false);
    QVERIFY(dock->isHidden());
    QVERIFY(dock->isUserVisible());

    // Shows the open dock although its feature is off, so that saveState() records it as open. The
    // hide() below makes the restore do real work, and loadedAllDockWidgets() has to follow
    // restoreState() to take over the restored state.
    FeatureDockWidget::prepareSaveAllDockWidgets();
    QVERIFY(!dock->isHidden());
    const QByteArray state = window->saveState();
    dock->hide();
    QVERIFY(window->restoreState(state));
    FeatureDockWidget::loadedAllDockWidgets();
    QVERIFY(dock->isUserVisible());
    QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);

    // The choice survived the layout, so off and on again brings the dock back without another
    // show().
    dock->setFeatureEnabled(false);
    dock->setFeatureEnabled(true);
    QVERIFY(!dock->isHidden());
}

void TestFeatureDockWidget::closedDockStaysClosed()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    FeatureDockWidget *dock = addDock(window, "Kernels");
    dock->show();
    // close() counts as the choice to keep the dock closed. Neither switching the feature on nor
    // preparing to save may reopen it, unlike a dock that is merely hidden by its feature.
    dock->close();
    QVERIFY(!dock->isUserVisible());
    dock->setFeatureEnabled(false);
    dock->setFeatureEnabled(true);
    QVERIFY(dock->isHidden());
    FeatureDockWidget::prepareSaveAllDockWidgets();
    QVERIFY(dock->isHidden());
}

void TestFeatureDockWidget::tabbedDockCountsAsOpen()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    FeatureDockWidget *front = addDock(window, "Front");
    FeatureDockWidget *back = addDock(window, "Back");
    front->show();
    back->show();
    window->tabifyDockWidget(front, back);
    front->raise();
    // Lets the tab switch take effect first, so that the back dock really is covered when its
    // state is read.
    QCoreApplication::processEvents();
    QVERIFY(back->isUserVisible());
    back->setFeatureEnabled(false);
    QVERIFY(back->isHidden());
    back->setFeatureEnabled(true);
    QVERIFY(!back->isHidden());
    QVERIFY(window->tabifiedDockWidgets(front).contains(back));
}

void TestFeatureDockWidget::changeVisibilityIsNotTheUsers()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    FeatureDockWidget *dock = addDock(window, "Closed");
    dock->hide();
    QVERIFY(!dock->isUserVisible());
    // Shows the dock without recording a choice. The next setFeatureEnabled(true) therefore goes
    // back to the recorded state, closed, and hides it.
    dock->changeVisibility(true);
    QVERIFY(!dock->isHidden());
    QVERIFY(!dock->isUserVisible());
    dock->setFeatureEnabled(true);
    QVERIFY(dock->isHidden());
}

void TestFeatureDockWidget::destroyedDockLeavesTheList()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    FeatureDockWidget *dock = addDock(window, "Short");
    delete dock;
    // Walking the list must not reach the deleted dock.
    FeatureDockWidget::prepareSaveAllDockWidgets();
    FeatureDockWidget::loadedAllDockWidgets();
    QVERIFY(window->findChildren<FeatureDockWidget *>().isEmpty());
}

void TestFeatureDockWidget::panelSwitchesPages()
{
    DisabledPanel panel;
    QCOMPARE(panel.currentWidget(), panel.label());
    QVERIFY(panel.label()->text().isEmpty());
    QCOMPARE(panel.label()->alignment(), Qt::AlignCenter);
    QVERIFY(panel.label()->wordWrap());
    auto *content = new QLabel("locals");
    panel.setWidget(content);
    // Adding content does not turn the page; the label stays in front until showWidget().
    QCOMPARE(panel.currentWidget(), panel.label());
    panel.showWidget();
    QCOMPARE(panel.currentWidget(), content);
    panel.showMessage("Process is running");
    QCOMPARE(panel.currentWidget(), panel.label());
    QCOMPARE(panel.label()->text(), QStringLiteral("Process is running"));
}

void TestFeatureDockWidget::panelSetWidgetTwiceKeepsTheFirst()
{
    DisabledPanel panel;
    // The QPointer becomes null if the label is deleted, so it shows that setting a second widget
    // only takes the first out of the stack.
    QPointer<QLabel> first = new QLabel("first", &panel);
    panel.setWidget(first);
    auto *second = new QLabel("second");
    panel.setWidget(second);
    QVERIFY(first);
    QCOMPARE(panel.indexOf(first), -1);
    QVERIFY(panel.indexOf(second) >= 0);
    delete first.data();
}

QTEST_MAIN(TestFeatureDockWidget)
#include "tst_featuredockwidget.moc"
