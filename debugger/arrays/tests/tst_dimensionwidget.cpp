/*
 * Exercises the editor row that shows one dimension inside a list widget and keeps a dimension
 * record in step with its spin boxes, expression fields and display choice. A row object starts
 * with just its record; addTo builds the controls, so tests touch spin boxes and combo box after
 * that call. Input then flows from control to record and is announced by the changed signal, while
 * setters flow from record to control. The later tests cover what the list itself does with rows:
 * clearing, dragging, dropping and mouse input.
 */
#include "debugger/arrays/dimensionwidget.h"
#include "debugger/arrays/mdadimensionlistwidget.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// The rows of the array expression editor's dimension list.
class TestDimensionWidget : public QObject
{
    Q_OBJECT
private slots:
    void reversedRangeIsPaintedUntilChanged();
    void fromRaisesToAndToLowersFromOnLeaving();
    void boundsBeyondTheSpinBoxesStayInTheRecord();
    void rowTitleAndDisplayChoices_data();
    void rowTitleAndDisplayChoices();
    void hiddenAndClearedRowsReportNoDisplay();
    void expressionBoundsSwitchBackAndForth();
    void tabOrderAndLookup();
    void distributedRowsAreNotDropTargets_data();
    void distributedRowsAreNotDropTargets();
    void pointerInputGoesToTheList();
};

namespace {

// The list's drag handlers, called as the list's viewport calls them.
struct ExposedList : MdaDimensionListWidget
{
    using MdaDimensionListWidget::dragMoveEvent;
    using MdaDimensionListWidget::dropEvent;
};

// The background that marks both fields of a reversed range; the comparison is exact, so it must
// match the row's own colour.
const QColor lightRed(255, 192, 192);

QColor baseOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

} // namespace

void TestDimensionWidget::reversedRangeIsPaintedUntilChanged()
{
    // Declared before the row, so the list is destroyed after it.
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 5, 2);
    dimension.addTo(&list, 0);
    QCOMPARE(baseOf(dimension.minimumSpinBox()), lightRed);
    QCOMPARE(baseOf(dimension.maximumSpinBox()), lightRed);
    // 5 to 9 is in order again, and the mark must leave both fields although only one was edited.
    dimension.maximumSpinBox()->setValue(9);
    QVERIFY(baseOf(dimension.minimumSpinBox()) != lightRed);
    QVERIFY(baseOf(dimension.maximumSpinBox()) != lightRed);

    DimensionWidget ordered(&owner, QStringLiteral("j"), false, 0, 3);
    ordered.addTo(&list, 1);
    QVERIFY(baseOf(ordered.minimumSpinBox()) != lightRed);
}

void TestDimensionWidget::fromRaisesToAndToLowersFromOnLeaving()
{
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), false, 0, 9);
    dimension.addTo(&list, 0);
    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    // Raising the minimum past the maximum takes effect at once: 0 to 9 becomes 12 to 12.
    dimension.minimumSpinBox()->setValue(12);
    QCOMPARE(dimension.maximumSpinBox()->value(), 12);
    QCOMPARE(dimension.dimension().getMinimum(), 12);
    QCOMPARE(dimension.dimension().getMaximum(), 12);
    QVERIFY(!changed.isEmpty());

    // The opposite direction waits. The record holds the reversed range 12 to 4 for now, so a
    // maximum typed digit by digit, such as 40 by way of 4, does not drag the minimum down.
    dimension.maximumSpinBox()->setValue(4);
    QCOMPARE(dimension.minimumSpinBox()->value(), 12);
    QCOMPARE(dimension.dimension().getMaximum(), 4);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving the field settles the range at 4 to 4. The event is sent directly, so the test needs
    // no shown window or real focus.
    QCoreApplication::sendEvent(dimension.maximumSpinBox(), &leave);
    QCOMPARE(dimension.minimumSpinBox()->value(), 4);
    QCOMPARE(dimension.dimension().getMinimum(), 4);
    QCOMPARE(dimension.dimension().getMaximum(), 4);
}

void TestDimensionWidget::boundsBeyondTheSpinBoxesStayInTheRecord()
{
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), false, -5000000000LL, 5000000000LL);
    dimension.addTo(&list, 0);
    // The spin boxes stop at nine digits either way, but the clamped value must not be written
    // back: the record keeps the full 64-bit bounds.
    QCOMPARE(dimension.minimumSpinBox()->value(), -999999999);
    QCOMPARE(dimension.maximumSpinBox()->value(), 999999999);
    QCOMPARE(dimension.dimension().getMinimum(), -5000000000LL);
    QCOMPARE(dimension.dimension().getMaximum(), 5000000000LL);

    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    dimension.setBounds(1, 7000000000LL);
    // One signal for the pair, even though both bounds were replaced.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dimension.minimumSpinBox()->value(), 1);
    QCOMPARE(dimension.maximumSpinBox()->value(), 999999999);
    QCOMPARE(dimension.dimension().getMaximum(), 7000000000LL);

    // Without a row only the record changes.
    DimensionWidget unbuilt(nullptr, QStringLiteral("j"), false, 0, 0);
    unbuilt.setBounds(3, 4);
    QCOMPARE(unbuilt.dimension().getMaximum(), 4);
}

void TestDimensionWidget::rowTitleAndDisplayChoices_data()
{
    QTest::addColumn<bool>("distributed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("shownMode");
    // Mode -1 means no display chosen yet; building the row turns it into 0, the Rows entry.
    QTest::newRow("unset mode shows rows") << false << -1 << "Range of $i" << 0;
    QTest::newRow("columns kept") << false << 1 << "Range of $i" << 1;
    QTest::newRow("distributed") << true << 0 << "Range of $i (Distributed)" << 0;
}

void TestDimensionWidget::rowTitleAndDisplayChoices()
{
    QFETCH(bool, distributed);
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(int, shownMode);
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), distributed, 0, 3);
    // Set before addTo, since the combo box takes its first selection from the record while the
    // row is built.
    dimension.dimension().setDisplayMode(Dimension::DisplayMode(mode));
    // The spy must exist before addTo to count the one signal sent during building.
    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    dimension.addTo(&list, 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dimension.rowWidget()->findChild<QGroupBox *>()->title(), title);
    QComboBox *display = dimension.displayComboBox();
    QCOMPARE(display->count(), 2);
    QCOMPARE(display->itemText(0), QStringLiteral("Rows"));
    QCOMPARE(display->itemText(1), QStringLiteral("Columns"));
    QCOMPARE(display->currentIndex(), shownMode);
    QCOMPARE(dimension.getDisplayMode(), shownMode);
    QListWidgetItem *item = list.item(0);
    // Only undistributed rows may be dragged, and changing the property later must update the
    // existing list item too.
    QCOMPARE(bool(item->flags() & Qt::ItemIsDragEnabled), !distributed);
    dimension.setDistributed(!distributed);
    QCOMPARE(bool(item->flags() & Qt::ItemIsDragEnabled), distributed);

    display->setCurrentIndex(1);
    // Qt emits activated for user choices, not for setCurrentIndex, so the test emits it by hand
    // to imitate a selection.
    emit display->activated(1);
    QCOMPARE(dimension.dimension().getDisplayMode(), Dimension::Columns);
    dimension.setDisplayMode(Dimension::Rows);
    QCOMPARE(display->currentIndex(), 0);
}

void TestDimensionWidget::hiddenAndClearedRowsReportNoDisplay()
{
    DimensionWidget unbuilt(nullptr, QStringLiteral("i"), false, 0, 3);
    QVERIFY(!unbuilt.hasWidget());
    QVERIFY(!unbuilt.isVisible());
    QCOMPARE(unbuilt.getDisplayMode(), -1);
    // Without a row these calls have no controls to act on; the test passes if they simply return.
    unbuilt.hide();
    unbuilt.setEnabled(false);

    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), false, 0, 3);
    dimension.addTo(&list, 0);
    QVERIFY(dimension.hasWidget());
    QVERIFY(dimension.isVisible());
    dimension.hide();
    QVERIFY(!dimension.isVisible());
    // Hiding masks the choice rather than erasing it: the mode reads -1 while hidden and 0 again
    // once shown.
    QCOMPARE(dimension.getDisplayMode(), -1);
    dimension.show();
    QCOMPARE(dimension.getDisplayMode(), 0);

    // Clearing deletes the item immediately, but the view releases the row widget through a
    // deferred delete. In between, the object has a widget without an item, and the calls below
    // must cope with that state.
    list.clear();
    QCOMPARE(dimension.getDisplayMode(), -1);
    QVERIFY(!dimension.listItem());
    dimension.hide();
    dimension.setDistributed(true);
    // No event loop runs here, so the pending deletion is delivered explicitly; only then does the
    // row count as gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dimension.hasWidget());
    dimension.setBounds(1, 2);
    dimension.setEnabled(true);
    QCOMPARE(dimension.dimension().getMaximum(), 2);
}

void TestDimensionWidget::expressionBoundsSwitchBackAndForth()
{
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("j"), false, 2, 8);
    dimension.addTo(&list, 0);
    // The numbers carry over as text, so 2 to 8 becomes the expressions "2" and "8".
    dimension.switchToIndependentVariableBounds();
    QVERIFY(dimension.isUsingExpressionBounds());
    QCOMPARE(dimension.dimension().getMinimumExpression(), QStringLiteral("2"));
    QCOMPARE(dimension.dimension().getMaximumExpression(), QStringLiteral("8"));
    // The list is never shown, so isVisible would be false for every child; isVisibleTo asks
    // whether the field would appear along with its row.
    QVERIFY(!dimension.minimumSpinBox()->isVisibleTo(dimension.rowWidget()));
    QVERIFY(dimension.maximumExpressionEdit()->isVisibleTo(dimension.rowWidget()));
    dimension.maximumExpressionEdit()->setText(QStringLiteral("n-1"));
    QCOMPARE(dimension.dimension().getMaximumExpression(), QStringLiteral("n-1"));
    // The spin boxes are not listened to while expressions are shown.
    dimension.minimumSpinBox()->setValue(5);
    QCOMPARE(dimension.dimension().getMinimumExpression(), QStringLiteral("2"));

    // Going back reads the spin boxes, not the expressions: the minimum is the 5 entered
    // meanwhile, the maximum is still 8, and "n-1" is discarded.
    dimension.switchToFixedBounds();
    QVERIFY(!dimension.isUsingExpressionBounds());
    QVERIFY(dimension.dimension().isMinimumFixed());
    QVERIFY(dimension.dimension().isMaximumFixed());
    QCOMPARE(dimension.dimension().getMinimum(), 5);
    QCOMPARE(dimension.dimension().getMaximum(), 8);
    // The rule is symmetrical: with fixed bounds shown, text edits no longer reach the record.
    dimension.maximumExpressionEdit()->setText(QStringLiteral("m"));
    QVERIFY(dimension.dimension().isMaximumFixed());
    dimension.maximumSpinBox()->setValue(6);
    QCOMPARE(dimension.dimension().getMaximum(), 6);
}

void TestDimensionWidget::tabOrderAndLookup()
{
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), false, 0, 3);
    QLineEdit before;
    // The return value is the widget the next row should follow. With no controls yet, the
    // argument is handed back, so a chain across several rows stays unbroken.
    QCOMPARE(dimension.setTabOrder(&before), &before);
    dimension.addTo(&list, 0);
    QCOMPARE(dimension.setTabOrder(&before), dimension.displayComboBox());
    QCOMPARE(DimensionWidget::lookup(dimension.rowWidget()), &dimension);
    QCOMPARE(DimensionWidget::lookup(nullptr), nullptr);
    // A widget that is not a row gives null, even though it was just used in the tab chain.
    QCOMPARE(DimensionWidget::lookup(&before), nullptr);
}

void TestDimensionWidget::distributedRowsAreNotDropTargets_data()
{
    QTest::addColumn<bool>("lastDistributed");
    QTest::addColumn<bool>("overFirst");
    QTest::addColumn<bool>("accepted");
    // What counts is the row that would be displaced. Past the end, a distributed last row blocks
    // the drop; over the movable first row the same list accepts it.
    QTest::newRow("after a distributed last row") << true << false << false;
    QTest::newRow("onto a movable row") << true << true << true;
    QTest::newRow("after a movable last row") << false << false << true;
}

void TestDimensionWidget::distributedRowsAreNotDropTargets()
{
    QFETCH(bool, lastDistributed);
    QFETCH(bool, overFirst);
    QFETCH(bool, accepted);
    ExposedList list;
    list.setFlow(QListView::LeftToRight);
    list.setDragDropMode(QAbstractItemView::DragDrop);
    list.setDefaultDropAction(Qt::MoveAction);
    // Wide enough to leave free space to the right of both rows for the position past the end.
    list.resize(900, 200);
    DimensionWidget first(nullptr, QStringLiteral("i"), false, 0, 3);
    DimensionWidget last(nullptr, QStringLiteral("p"), lastDistributed, 0, 3);
    first.addTo(&list, 0);
    last.addTo(&list, 1);
    list.show();
    // Item rectangles are only dependable once the list has been laid out, so wait until it is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The model hands ownership of the data to the caller, and the events merely point to it, so
    // it must outlive them.
    std::unique_ptr<QMimeData> data(
        list.model()->mimeData({list.model()->index(0, 0)}));
    const QRect firstRect = list.visualItemRect(list.item(0));
    const QRect lastRect = list.visualItemRect(list.item(1));
    const QPoint position = overFirst ? firstRect.center()
                                      : QPoint(lastRect.right() + 20, lastRect.center().y());
    QDragMoveEvent move(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Accepted beforehand, so a refusal can only come from the handler under test.
    move.accept();
    list.dragMoveEvent(&move);
    QCOMPARE(move.isAccepted(), accepted);
    // A drop can arrive without the move's verdict being respected, so the drop handler must
    // refuse by itself and leave the rows, and the widget attached to the first, as they were.
    if (!accepted) {
        QDropEvent drop(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.accept();
        list.dropEvent(&drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.itemWidget(list.item(0)), first.rowWidget());
    }
}

void TestDimensionWidget::pointerInputGoesToTheList()
{
    QListWidget list;
    DimensionWidget dimension(nullptr, QStringLiteral("i"), false, 0, 3);
    dimension.addTo(&list, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Not handled by the row, so the press goes on to its parent, the list.
    QObject *row = dimension.rowWidget();
    QObject *box = dimension.rowWidget()->findChild<QGroupBox *>();
    // Calling event directly shows the raw result. The group box lies inside the row, so both must
    // decline the press before it can climb to the list, where selecting and dragging begin.
    QVERIFY(!row->event(&press));
    QVERIFY(!box->event(&press));
    // Other events must still be handled, otherwise the row would stop reacting to changes such as
    // being disabled.
    QEvent title(QEvent::EnabledChange);
    QVERIFY(row->event(&title));
    QVERIFY(box->event(&title));
}

// Widgets need an application object, which this macro creates before running the tests.
QTEST_MAIN(TestDimensionWidget)
#include "tst_dimensionwidget.moc"
