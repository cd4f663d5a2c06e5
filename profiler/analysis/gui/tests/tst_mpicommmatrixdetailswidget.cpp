/*
 * Checks the panel that chooses which MPI communication matrices a run collects. setType() loads a
 * stored choice into the summary check box, the Auto box and the group of forced types, and type()
 * reads the choice back from them. The summary check box overrides the rest: while it is off the
 * type is empty, whatever the inner boxes show. isValidConfiguration() objects to a panel that is
 * visible, enabled and checked but has nothing chosen.
 */
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QtTest>

// The run dialog's matrix panel: what a stored choice shows, what the
// panel answers and when a run may start.
class TestMpiCommMatrixDetailsWidget : public QObject
{
    Q_OBJECT

private slots:
    void buildsBoxes();
    void emptyTypeUnchecksSummary();
    void autoAloneKeepsState();
    void forcedTypesCheckAndExpand();
    void validity();
    void hiddenOrDisabledIsValid();
    void disablingCollapses();
    void disabledPanelUnchecksOnSetType();
};

namespace {

// Tells whether one type's own box is ticked, which can differ from what type() reports.
bool checked(const MpiCommMatrixDetailsWidget &panel, MpiCommMatrixType::value_type type)
{
    return panel.button(type)->isChecked();
}

} // namespace

void TestMpiCommMatrixDetailsWidget::buildsBoxes()
{
    MpiCommMatrixDetailsWidget panel;
    QCOMPARE(panel.button(MpiCommMatrixType::Auto)->objectName(),
             QStringLiteral("MpiCommMatrixDetailsWidget::buttonAuto"));
    QCOMPARE(panel.button(MpiCommMatrixType::Calls)->objectName(),
             QStringLiteral("MpiCommMatrixDetailsWidget::buttonCalls"));
    QCOMPARE(panel.button(MpiCommMatrixType::Bytes)->objectName(),
             QStringLiteral("MpiCommMatrixDetailsWidget::buttonBytes"));
    QCOMPARE(panel.button(MpiCommMatrixType::Time)->objectName(),
             QStringLiteral("MpiCommMatrixDetailsWidget::buttonTime"));
    QCOMPARE(panel.button(MpiCommMatrixType::Auto)->text(),
             QStringLiteral("Auto (automatically decide based on estimation of resource usage)"));
    QCOMPARE(panel.button(MpiCommMatrixType::Calls)->text(), QStringLiteral("# MPI calls made"));
    QCOMPARE(panel.button(MpiCommMatrixType::Time)->toolTip(),
             QStringLiteral("Time spent waiting for MPI calls to return"));
    QCOMPARE(panel.summaryText(), QStringLiteral("<b>MPI Comm Matrix</b>"));
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    // Calls is ticked from the start, so turning the panel on without touching the boxes already
    // gives a choice.
    QVERIFY(checked(panel, MpiCommMatrixType::Calls));
    QVERIFY(!checked(panel, MpiCommMatrixType::Auto));
    QVERIFY(panel.forcedGroup()->isEnabled());
    QCOMPARE(panel.forcedGroup()->title(), QStringLiteral("Force matrix collection"));
}

void TestMpiCommMatrixDetailsWidget::emptyTypeUnchecksSummary()
{
    MpiCommMatrixDetailsWidget panel;
    // Starts from a checked and expanded panel, so the empty type below has something to undo.
    panel.setType(MpiCommMatrixType(MpiCommMatrixType::Calls));
    QVERIFY(panel.isChecked());
    QCOMPARE(panel.state(), DetailsWidget::Expanded);
    panel.setType(MpiCommMatrixType());
    QVERIFY(!panel.isChecked());
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    // The empty type also resets the inner boxes to Auto with Calls ticked beneath it. The forced
    // group is disabled because Auto is on.
    QVERIFY(checked(panel, MpiCommMatrixType::Auto));
    QVERIFY(checked(panel, MpiCommMatrixType::Calls));
    QVERIFY(!panel.forcedGroup()->isEnabled());
    // Auto is ticked here, yet the result is empty because the summary is unchecked.
    QVERIFY(panel.type().isEmpty());
}

void TestMpiCommMatrixDetailsWidget::autoAloneKeepsState()
{
    MpiCommMatrixDetailsWidget panel;
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    panel.setType(MpiCommMatrixType(MpiCommMatrixType::Auto));
    QVERIFY(panel.isChecked());
    // Auto alone turns the panel on but leaves it folded, unlike a forced type, which opens it.
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    QVERIFY(checked(panel, MpiCommMatrixType::Auto));
    QVERIFY(checked(panel, MpiCommMatrixType::Calls));
    QVERIFY(!panel.forcedGroup()->isEnabled());
    // The ticked Calls box in the disabled group must not leak into the result: Auto is reported
    // by itself.
    QCOMPARE(panel.type(), MpiCommMatrixType(MpiCommMatrixType::Auto));
}

void TestMpiCommMatrixDetailsWidget::forcedTypesCheckAndExpand()
{
    MpiCommMatrixDetailsWidget panel;
    QVERIFY(!panel.isChecked());
    // Combining two enumerators with | gives a plain number, so it is turned into Flags before the
    // type is built.
    const MpiCommMatrixType wanted(MpiCommMatrixType::Flags(MpiCommMatrixType::Calls | MpiCommMatrixType::Time));
    panel.setType(wanted);
    QVERIFY(panel.isChecked());
    QCOMPARE(panel.state(), DetailsWidget::Expanded);
    QVERIFY(checked(panel, MpiCommMatrixType::Calls));
    QVERIFY(checked(panel, MpiCommMatrixType::Time));
    // A forced type switches Auto off, which in turn enables the group holding the forced boxes.
    QVERIFY(!checked(panel, MpiCommMatrixType::Auto));
    QVERIFY(!checked(panel, MpiCommMatrixType::Bytes));
    QVERIFY(panel.forcedGroup()->isEnabled());
    // The round trip must return exactly the two flags, without the Bytes box that stayed clear.
    QCOMPARE(panel.type(), wanted);
}

void TestMpiCommMatrixDetailsWidget::validity()
{
    MpiCommMatrixDetailsWidget panel;
    // The panel has to be on screen, because a hidden one counts as valid and the check for an
    // empty choice would not be reached.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setType(MpiCommMatrixType(MpiCommMatrixType::Bytes));
    QVERIFY(panel.isValidConfiguration());
    // Clearing the last forced box does not bring Auto back or uncheck the summary. The panel
    // stays on with an empty type, which blocks the run.
    panel.button(MpiCommMatrixType::Bytes)->setChecked(false);
    QVERIFY(panel.type().isEmpty());
    QVERIFY(!panel.isValidConfiguration());
    // Turning the whole panel off makes the empty choice acceptable again.
    panel.setChecked(false);
    QVERIFY(panel.isValidConfiguration());
}

void TestMpiCommMatrixDetailsWidget::hiddenOrDisabledIsValid()
{
    QWidget parent;
    // The parent owns the panel and deletes it at the end of the test.
    auto *panel = new MpiCommMatrixDetailsWidget(&parent);
    panel->setType(MpiCommMatrixType(MpiCommMatrixType::Bytes));
    panel->button(MpiCommMatrixType::Bytes)->setChecked(false);
    // A child of a window that was never shown is not visible, so the same empty choice passes
    // here and fails once the parent is shown.
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->isValidConfiguration());
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QVERIFY(!panel->isValidConfiguration());
    // Still visible and still empty: being disabled is enough to make it valid.
    panel->setEnabled(false);
    QVERIFY(panel->isValidConfiguration());
}

void TestMpiCommMatrixDetailsWidget::disablingCollapses()
{
    MpiCommMatrixDetailsWidget panel;
    panel.setType(MpiCommMatrixType(MpiCommMatrixType::Calls));
    QCOMPARE(panel.state(), DetailsWidget::Expanded);
    panel.setEnabled(false);
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
}

void TestMpiCommMatrixDetailsWidget::disabledPanelUnchecksOnSetType()
{
    MpiCommMatrixDetailsWidget panel;
    // Disabling comes first here. A stored choice loaded into a disabled panel must not tick the
    // summary or open the panel.
    panel.setEnabled(false);
    panel.setType(MpiCommMatrixType(MpiCommMatrixType::Calls));
    QVERIFY(!panel.isChecked());
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    QVERIFY(panel.type().isEmpty());
}

QTEST_MAIN(TestMpiCommMatrixDetailsWidget)
#include "tst_mpicommmatrixdetailswidget.moc"
