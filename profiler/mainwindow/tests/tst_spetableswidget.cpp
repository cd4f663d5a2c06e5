/*
 * Connects the dock to a ProfilerDataSelection and feeds the selection generated profiles that
 * hold small SPE tables. setProfile ties the dock to the selection, and setProfilerData then fills
 * the combo box. A choice there travels to the selection by the table's name, not its display
 * name, and a choice made on the selection travels back. Each test that uses a profile declares it
 * before the selection and the dock, so it is destroyed after both of them.
 */
#include "profiler/mainwindow/spetableswidget.h"

#include "profiler/analysis/gui/spetreeview.h"
#include "profiler/analysis/spetreeviewmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The SPE tables dock over a real selection: the order of its choice, the
// table it hands on, its views and its warnings.
class TestSPETablesWidget : public QObject
{
    Q_OBJECT

private slots:
    void tablesListInNameOrder();
    void sameDisplayNameBothReachable();
    void choiceReachesSelectionAndBack();
    void groupByFunctionFlips();
    void fullRangeWarning_data();
    void fullRangeWarning();
    void repeatedSetProfileResetsEachViewOnce();
    void profileWithoutTablesKeepsChoice();
};

namespace {

// Builds a table with a single position, enough to give the views a row. The brief text contains
// the name, so a tooltip can be traced to its table even when display names are equal.
PositionMetricTable table(const QString &name, const QString &display)
{
    PositionMetricTable result(0, name, display, QStringLiteral("brief ") + name,
                               QStringLiteral("full"));
    result.addPosition(Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 3, 0, 0x1003),
                       QStringLiteral("a.out"), 0, SampleValue(qint64(30)), false);
    return result;
}

// Appends the tables in the order given, so a test can pass them unsorted. The caller receives the
// profile from readBack, and the generated one is destroyed on return.
std::unique_ptr<ProfilerData> profileWith(const QList<QPair<QString, QString>> &tables)
{
    auto profile = ProfileGenerator::profile(ProfileGenerator::Options());
    for (const auto &entry : tables)
        profile->appendSpePositionMetricTables(table(entry.first, entry.second));
    return ProfileGenerator::readBack(*profile);
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

void TestSPETablesWidget::tablesListInNameOrder()
{
    // Names and display names sort in opposite ways. Order by name gives Z, A; both insertion
    // order and display order would give A, Z.
    auto profile = profileWith({{QStringLiteral("b"), QStringLiteral("A")},
                                {QStringLiteral("a"), QStringLiteral("Z")}});
    QVERIFY(profile && profile->hasSpeTables());
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    QCOMPARE(dock.objectName(), QStringLiteral("SPETablesWidget"));
    QVERIFY(!dock.isEnabled());
    // Attached before the profile arrives, so the choice the dock makes by itself is recorded.
    // Only the last announcement is compared, because filling the box may send more than one.
    QSignalSpy chosen(&dock, &SPETablesWidget::selectTableComboBoxChanged);
    dock.setProfile(&selection, true);
    selection.setProfilerData(profile.get());
    auto *combo = dock.findChild<QComboBox *>();
    QCOMPARE(items(combo), (QStringList {"Z", "A"}));
    QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("a"));
    QVERIFY(combo->toolTip().contains(QLatin1String("<strong>brief a</strong>")));
}

void TestSPETablesWidget::sameDisplayNameBothReachable()
{
    // With equal display texts only the index tells the entries apart; a lookup by text could not
    // reach the second table.
    auto profile = profileWith({{QStringLiteral("a"), QStringLiteral("Same")},
                                {QStringLiteral("b"), QStringLiteral("Same")}});
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    dock.setProfile(&selection, true);
    selection.setProfilerData(profile.get());
    // Created after the box is filled, so the count covers only the change below.
    QSignalSpy chosen(&dock, &SPETablesWidget::selectTableComboBoxChanged);
    dock.findChild<QComboBox *>()->setCurrentIndex(1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("b"));
    // The reverse direction also goes by name and has to find index 0 again.
    dock.setSpeTableSelection(QStringLiteral("a"));
    QCOMPARE(dock.findChild<QComboBox *>()->currentIndex(), 0);
    // An unknown table changes nothing.
    dock.setSpeTableSelection(QStringLiteral("nothing"));
    QCOMPARE(dock.findChild<QComboBox *>()->currentIndex(), 0);
}

void TestSPETablesWidget::choiceReachesSelectionAndBack()
{
    auto profile = profileWith({{QStringLiteral("llc"), QStringLiteral("LLC")},
                                {QStringLiteral("tlb"), QStringLiteral("TLB")}});
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    dock.setProfile(&selection, true);
    selection.setProfilerData(profile.get());
    // The first table is selected as soon as the data arrives, without any action by the user.
    QCOMPARE(selection.getSpeTableSelectedName(), QStringLiteral("llc"));
    dock.findChild<QComboBox *>()->setCurrentIndex(1);
    // The combo box's choice is the selection's table, and its tree is shown.
    QCOMPARE(selection.getSpeTableSelectedName(), QStringLiteral("tlb"));
    // The two tables must have different models, otherwise the comparison of the tree's root below
    // could pass with the wrong table.
    QVERIFY(selection.speModel(QStringLiteral("tlb")) != selection.speModel(QStringLiteral("llc")));
    auto *tree = qobject_cast<SPETreeView *>(dock.treeView());
    QVERIFY(tree);
    QCOMPARE(tree->itemModel()->root(), selection.speModel(QStringLiteral("tlb")));
    // The selection's own choice comes back to the combo box.
    selection.setSpeTableSelection(QStringLiteral("llc"));
    QCOMPARE(dock.findChild<QComboBox *>()->currentText(), QStringLiteral("LLC"));
    QVERIFY(dock.flatView()->model()->rowCount() > 0);
}

void TestSPETablesWidget::groupByFunctionFlips()
{
    SPETablesWidget dock(nullptr, nullptr);
    // The main window enables the dock for a profile with tables.
    dock.setEnabled(true);
    // The dock is not shown in this test, so the views' own hidden flags are compared and not
    // their visibility on screen.
    QVERIFY(!dock.flatView()->isHidden());
    QVERIFY(dock.treeView()->isHidden());
    // click() is ignored on a disabled button, and children of a disabled dock are disabled too,
    // so this step relies on the dock having been enabled.
    dock.groupByFunctionBox()->click();
    QVERIFY(dock.flatView()->isHidden());
    QVERIFY(!dock.treeView()->isHidden());
    dock.groupByFunctionBox()->click();
    QVERIFY(!dock.flatView()->isHidden());
    QVERIFY(dock.treeView()->isHidden());
}

void TestSPETablesWidget::fullRangeWarning_data()
{
    QTest::addColumn<bool>("selectingAll");
    QTest::newRow("restricted") << false;
    QTest::newRow("whole run") << true;
}

void TestSPETablesWidget::fullRangeWarning()
{
    QFETCH(bool, selectingAll);
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    dock.setProfile(&selection, selectingAll);
    // The flag given to setProfile says whether the whole run is selected: true hides the warning,
    // false shows it.
    QCOMPARE(dock.fullRangeMessage()->isHidden(), selectingAll);
    QVERIFY(dock.mainThreadMessage()->isHidden());
    QStringList texts;
    // The text is looked for among all labels inside the message, so further labels there do not
    // matter.
    for (QLabel *label : dock.fullRangeMessage()->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral(
        "Displaying restricted time range, but SPE data always applies to entire runtime.")));
    // This message has its own switch and stays hidden until asked for, whatever the time range
    // is.
    dock.setMainThreadOnlyMessageVisible(true);
    QVERIFY(!dock.mainThreadMessage()->isHidden());
}

void TestSPETablesWidget::repeatedSetProfileResetsEachViewOnce()
{
    auto profile = profileWith({{QStringLiteral("llc"), QStringLiteral("LLC")},
                                {QStringLiteral("tlb"), QStringLiteral("TLB")}});
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    // Setting the same selection again must not add connections. If each call added one, the
    // single choice below would be handled 100 times instead of once. The flag alternates so that
    // successive calls differ.
    for (int i = 0; i < 100; ++i)
        dock.setProfile(&selection, i % 2 == 0);
    selection.setProfilerData(profile.get());
    // The spies start after the data has been loaded, which leaves its resets out of the counts.
    // They watch the model objects in place now, so a choice has to reset those models and not
    // replace them.
    QSignalSpy flatResets(dock.flatView()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy treeResets(dock.treeView()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy chosen(&dock, &SPETablesWidget::selectTableComboBoxChanged);
    dock.findChild<QComboBox *>()->setCurrentIndex(1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(flatResets.count(), 1);
    QCOMPARE(treeResets.count(), 1);
}

void TestSPETablesWidget::profileWithoutTablesKeepsChoice()
{
    auto tables = profileWith({{QStringLiteral("llc"), QStringLiteral("LLC")}});
    auto plain = profileWith({});
    QVERIFY(!plain->hasSpeTables());
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    dock.setProfile(&selection, true);
    selection.setProfilerData(tables.get());
    QSignalSpy chosen(&dock, &SPETablesWidget::selectTableComboBoxChanged);
    // Moving to a profile without tables leaves the old entry listed and announces nothing.
    // Emptying the box takes an explicit clear(), as the end of the test shows.
    selection.setProfilerData(plain.get());
    QCOMPARE(items(dock.findChild<QComboBox *>()), QStringList {"LLC"});
    QCOMPARE(chosen.count(), 0);
    dock.clear();
    QCOMPARE(dock.findChild<QComboBox *>()->count(), 0);
}

QTEST_MAIN(TestSPETablesWidget)
#include "tst_spetableswidget.moc"
