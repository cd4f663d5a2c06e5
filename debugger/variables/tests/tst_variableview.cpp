/*
 * Tests the variables tree view against a VariableModel and an actor that records requests and
 * answers them with prepared text. QtTest runs init() before each test, which joins a fresh model,
 * actor and still hidden view. Where rows are needed, fill() puts them into the model and into the
 * actor's next answer, and showView() shows the window and waits for the refresh this sets off.
 * Filling comes before showing, because the first show fetches the rows again. The tests then send
 * mouse, key or help events and compare requests, recorded calls, tips or painted pixels.
 */
#include "variableviewtesting.h"

#include "common/config/kivconfig.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variableitemdelegate.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableviewtooltip.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

using variableviewtesting::populate;

// QtTest calls the private slots as tests, except init() and cleanup(), which it runs around each
// one, and the slots ending in _data, which supply the rows for the test of the same name. The
// helpers are plain private methods so that they are not run as tests.
class tst_VariableView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setUp();
    void hiddenViewRefreshesOnceOnShow();
    void shownViewRefreshesAtOnce();
    void busyRefreshDoesTheWaitingFullRefresh();
    void expandedRowsSurviveARefresh();
    void nameColumnWidth_data();
    void nameColumnWidth();
    void doubleClickHandsEditableCellsToThePane_data();
    void doubleClickHandsEditableCellsToThePane();
    void editKeyNeverEditsACell();
    void currentRow();
    void headerClickFlipsTheSortSetting();
    void toolTipShowsTheValueColumnsTip();
    void toolTipWaitsForTheType();
    void pythonToolTipDoesNotWait();
    void toolTipOutsideRowsPassesOn();
    void delegateDrawsChangedValuesBold();
    void delegateShowsSelectionOnNamesOnly();

private:
    void showView();
    void fill(const QString &answer, LanguageTag language = LanguageAuto);
    QPoint cellCentre(int row, int column) const;

    // Declared in order of dependence: the actor and the view both hold on to the model. Members
    // are destroyed in reverse, so the model goes last here just as it does in cleanup().
    std::unique_ptr<VariableModel> m_model;
    std::unique_ptr<RecordingVariableActor> m_actor;
    std::unique_ptr<TestVariableView> m_view;
};

// The view is given its model but is not shown, so a test can still choose the rows, or check what
// happens while the view is hidden, before the first refresh.
void tst_VariableView::init()
{
    m_model = std::make_unique<VariableModel>();
    m_actor = std::make_unique<RecordingVariableActor>(m_model.get());
    m_view = std::make_unique<TestVariableView>();
    m_view->setModel(m_model.get());
    m_view->resize(400, 200);
}

void tst_VariableView::cleanup()
{
    // Tool tips belong to the application and not to the view, so one left open could be seen by
    // the next test.
    QToolTip::hideText();
    m_view.reset();
    m_actor.reset();
    m_model.reset();
}

// The first show refreshes the pane: the actor answers with what the test
// filled in, and the rows are those of the answer again.
void tst_VariableView::showView()
{
    // The spy must exist before show(), or a refresh that ends during the wait for the window
    // would go unnoticed.
    QSignalSpy refreshed(m_model.get(), &VariableModel::modelRefreshed);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Waiting for the window runs the event loop, so the refresh may be over by now.
    // QSignalSpy::wait() only counts signals that arrive after it is called, hence the look at the
    // count first.
    QVERIFY(refreshed.count() > 0 || refreshed.wait());
}

void tst_VariableView::fill(const QString &answer, LanguageTag language)
{
    // A text that starts with an angle bracket is taken as a whole XML answer and used as it is.
    // Anything else is the short notation, such as "s{x=1,y=2},i=5", which the fixture turns into
    // an answer for the given language.
    const QString text = answer.startsWith(QLatin1Char('<'))
        ? answer
        : variablesfixture::answer(answer, Language::languageToInternalString(language));
    // Actor and model get the same text, so that a later refresh brings back the same rows instead
    // of emptying the view.
    m_actor->setRefreshAnswer(text);
    populate(*m_model, text, language);
}

QPoint tst_VariableView::cellCentre(int row, int column) const
{
    // Works for top level rows only, since the index has no parent. The point is in viewport
    // coordinates, so events that use it have to be sent to the viewport and not to the view.
    return m_view->visualRect(m_model->index(row, column)).center();
}

void tst_VariableView::setUp()
{
    QCOMPARE(m_view->model(), m_model.get());
    QCOMPARE(m_view->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(m_view->dragDropMode(), QAbstractItemView::DragOnly);
    QCOMPARE(m_view->defaultDropAction(), Qt::CopyAction);
    QCOMPARE(m_view->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(qobject_cast<VariableItemDelegate *>(m_view->itemDelegate()));
    // Not a variable model: shown, without the variable model's parts.
    QStandardItemModel other;
    m_view->setModel(&other);
    // model() gives null although a model has been set, so callers can rely on any model they get
    // being a VariableModel.
    QVERIFY(!m_view->model());
    QVERIFY(m_view->currentExpression().isNull());
}

void tst_VariableView::hiddenViewRefreshesOnceOnShow()
{
    // Two calls while hidden send nothing and leave a single refresh waiting, which is why the
    // count after the show is 1 and not 2.
    m_view->refresh();
    m_view->refresh();
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 0);
    m_view->show();
    // The refresh is queued behind the show.
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_COMPARE(m_actor->count(QStringLiteral("refresh")), 1);
    // Hidden and shown again with nothing asked in between: no refresh.
    m_view->hide();
    m_view->show();
    // A refresh that must not happen can only be ruled out after the event loop had time to run a
    // queued one.
    QTest::qWait(20);
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 1);
}

void tst_VariableView::shownViewRefreshesAtOnce()
{
    showView();
    // No refresh() was called before this: a view that has never been shown counts as having a
    // refresh waiting.
    QTRY_COMPARE(m_actor->count(QStringLiteral("refresh")), 1);
    m_view->refresh();
    // Compared without running the event loop, so the request must go out within refresh() itself
    // when the view is visible.
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 2);
    // Several shows before the event loop runs queue one refresh.
    m_view->hide();
    m_view->refresh();
    m_view->show();
    m_view->hide();
    m_view->show();
    QTRY_COMPARE(m_actor->count(QStringLiteral("refresh")), 3);
    QTest::qWait(20);
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 3);
}

void tst_VariableView::busyRefreshDoesTheWaitingFullRefresh()
{
    // While hidden, a busy refresh sends no request either. The one refresh counted after
    // showView() is the full one.
    m_view->refreshBusy();
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 0);
    showView();
    QTRY_COMPARE(m_actor->count(QStringLiteral("refresh")), 1);
    // Shown with nothing waiting: only the busy rows (none here) are asked.
    m_actor->clearRequests();
    m_view->refreshBusy();
    QCOMPARE(m_actor->requests(), QStringList());
    // Asked while hidden: the full refresh when shown again.
    m_view->hide();
    m_view->refresh();
    m_view->show();
    // The show has only queued its refresh at this point. refreshBusy() finds the full refresh
    // still waiting and does it at once, so the count is 1 before the event loop runs again.
    m_view->refreshBusy();
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 1);
    // The refresh queued by the show finds nothing left to do.
    QTest::qWait(20);
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 1);
}

void tst_VariableView::expandedRowsSurviveARefresh()
{
    fill(QStringLiteral("s{x=1,y=2},t{z=3}"));
    showView();
    // Only the second row is expanded, so the test notices both a lost expansion and one that
    // moved to the wrong row.
    m_view->expand(m_model->index(1, 0));
    QVERIFY(!m_view->isExpanded(m_model->index(0, 0)));
    // Created after showView(), so that the refresh of the first show is not taken for the one
    // under test.
    QSignalSpy refreshed(m_model.get(), &VariableModel::modelRefreshed);
    m_view->refresh();
    QVERIFY(refreshed.wait());
    QCOMPARE(m_model->rowCount(), 2);
    // The indexes are fetched from the model again, because those from before the refresh may no
    // longer be valid.
    QVERIFY(m_view->isExpanded(m_model->index(1, 0)));
    QVERIFY(!m_view->isExpanded(m_model->index(0, 0)));
}

void tst_VariableView::nameColumnWidth_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("width");
    // A width of -1 asks for 60 percent of the view's width: the test makes the view 505 wide, and
    // 505 * 60 / 100 = 303.
    QTest::newRow("sixty percent") << -1 << 303;
    QTest::newRow("pixels") << 120 << 120;
    // With -7 the call changes nothing, so the 77 set just before stays.
    QTest::newRow("negative") << -7 << 77;
}

void tst_VariableView::nameColumnWidth()
{
    QFETCH(int, given);
    QFETCH(int, width);
    fill(QStringLiteral("i=1"));
    m_view->resize(505, 200);
    // A known width to start from. It differs from 303 and from 120, so a call that is ignored can
    // be told from one that takes effect.
    m_view->resizeVariableNameColumn(77);
    m_view->resizeVariableNameColumn(given);
    QCOMPARE(m_view->variablesNameColumnWidth(), width);
    QCOMPARE(m_view->columnWidth(0), width);
}

void tst_VariableView::doubleClickHandsEditableCellsToThePane_data()
{
    QTest::addColumn<bool>("canEditNames");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("call");
    // An empty call means that the pane must not be asked for anything. The rows come from
    // "i=5,e": row 0 has a value and row 1 has none.
    QTest::newRow("value") << false << 0 << 1 << "editValue i";
    QTest::newRow("value without value") << false << 1 << 1 << "";
    QTest::newRow("name, names fixed") << false << 0 << 0 << "";
    QTest::newRow("name, names editable") << true << 0 << 0 << "editExpression i";
}

void tst_VariableView::doubleClickHandsEditableCellsToThePane()
{
    QFETCH(bool, canEditNames);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, call);
    m_model->setCanEditNames(canEditNames);
    fill(QStringLiteral("i=5,e"));
    showView();
    // QTreeView handles a double click as such only on the cell that was pressed last, so a plain
    // click has to come first.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    QCOMPARE(m_view->recordingUi().calls, call.isEmpty() ? QStringList() : QStringList {call});
    // The cell is handed to the pane, so the view must not have opened an editor of its own as
    // well.
    QVERIFY(!m_view->isEditing());
}

void tst_VariableView::editKeyNeverEditsACell()
{
    // With names editable both columns hold a cell that a double click would hand on, so the key
    // is tried where editing is allowed in principle.
    m_model->setCanEditNames(true);
    fill(QStringLiteral("i=5"));
    showView();
    for (int column : {0, 1}) {
        m_view->setCurrentIndex(m_model->index(0, column));
        QTest::keyClick(m_view.get(), Qt::Key_F2);
        QVERIFY(!m_view->isEditing());
        // indexWidget() also returns an open editor, so null confirms that none was created for
        // the cell.
        QVERIFY(!m_view->indexWidget(m_model->index(0, column)));
    }
    QVERIFY(m_view->recordingUi().calls.isEmpty());
}

void tst_VariableView::currentRow()
{
    fill(QStringLiteral("s{x=1,y=2},i=5"));
    QVERIFY(m_view->currentVariableName().isNull());
    QVERIFY(m_view->currentExpression().isNull());
    // The second member of s, taken in the value column: the current name and expression must come
    // from the row, whichever of its cells is current.
    const QModelIndex y = m_model->index(1, 1, m_model->index(0, 0));
    m_view->setCurrentIndex(y);
    QCOMPARE(m_view->currentVariableName(), QStringLiteral("y"));
    QCOMPARE(m_view->currentExpression(),
             m_model->variableItem(y).expression(VariableItem::IncludeItemSettings));
    QVERIFY(m_view->currentExpression().contains(QStringLiteral("y")));
}

void tst_VariableView::headerClickFlipsTheSortSetting()
{
    // Declared before the config, so it is destroyed after it and the directory outlives the
    // object that uses its files. The settings of the user running the test are not touched.
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    ConfigAction sort(QStringLiteral("Sort"), QStringLiteral("sort members alphabetically"),
                      &KIVConfig::getSortMembersAlphabetically,
                      &KIVConfig::setSortMembersAlphabetically, nullptr);
    fill(QStringLiteral("i=5"));
    // Switched on first to show that connecting the header switches it off again: a click is to
    // change the setting and must not make the view sort its rows.
    m_view->setSortingEnabled(true);
    m_view->connectHeaderToSortAction(&sort);
    QVERIFY(!m_view->isSortingEnabled());
    QVERIFY(!m_view->header()->isSortIndicatorShown());
    showView();
    QHeaderView *header = m_view->header();
    const auto clickSection = [header](int section) {
        // Middle of the section in header viewport coordinates, away from the edges, where a press
        // would start a resize instead of a click.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Only the name column's header flips the setting. The value column comes first, while the
    // setting is still false, so a wrong flip would show.
    clickSection(1);
    QVERIFY(!config.getSortMembersAlphabetically());
    clickSection(0);
    QVERIFY(config.getSortMembersAlphabetically());
    QTRY_VERIFY(sort.isChecked());
    clickSection(0);
    QVERIFY(!config.getSortMembersAlphabetically());
}

// What the tip shows: rich text as the tip renders it.
static QString shownTip()
{
    // Inside a text document a line break may be held as the character U+2028. Turning it into a
    // newline lets the result be compared with a plain text tip.
    QTextDocument document;
    document.setHtml(QToolTip::text());
    return document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}

void tst_VariableView::toolTipShowsTheValueColumnsTip()
{
    // The program's value is shown as written, never read as markup.
    fill(QStringLiteral("i=<b>&amp;x"));
    showView();
    const QString tip = m_model->index(0, 1).data(Qt::ToolTipRole).toString();
    QVERIFY(!tip.isEmpty());
    // Both columns must show the tip of column 1, so hovering over the name gives the same
    // information as hovering over the value.
    for (int column : {0, 1}) {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, cellCentre(0, column),
                         m_view->viewport()->mapToGlobal(cellCentre(0, column)));
        QVERIFY(QApplication::sendEvent(m_view->viewport(), &event));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(shownTip(), tip);
        QVERIFY2(shownTip().contains(QStringLiteral("<b>&amp;x")), qPrintable(shownTip()));
    }
    // The type came with the answer, so showing the tip needed no further request.
    QVERIFY(m_actor->requests().filter(QStringLiteral("type")).isEmpty());
}

void tst_VariableView::toolTipWaitsForTheType()
{
    // Written out as XML because the short notation gives its rows a type, and this row must have
    // none.
    fill(QStringLiteral("<response name=\"variables\"><variable><name>x</name>"
                        "<value ranks=\"0\"><scalar>7</scalar></value></variable>"
                        "</response>"),
         LanguageC);
    QVERIFY(m_model->variableItem(m_model->index(0, 0)).actualType().isNull());
    m_actor->setTypeAnswer(QStringLiteral("x"),
                           QStringLiteral("<response name=\"whatis\"><parameter name=\"type\" "
                                          "type=\"QString\">long</parameter></response>"));
    showView();
    // Set only after showView(), which itself waits for an answered refresh. From here on the type
    // request stays open, so the test can look at the time in between.
    m_actor->setHoldAnswers(true);
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, cellCentre(0, 0),
                     m_view->viewport()->mapToGlobal(cellCentre(0, 0)));
    QVERIFY(QApplication::sendEvent(m_view->viewport(), &event));
    QCOMPARE(m_actor->count(QStringLiteral("type x")), 1);
    QTest::qWait(20);
    // No tip appears while the type is unknown. It is shown once the answer is released, and then
    // contains the type.
    QVERIFY(!QToolTip::isVisible());
    // Asked again while waiting: no second connection, one more request.
    QVERIFY(QApplication::sendEvent(m_view->viewport(), &event));
    m_actor->releaseAnswers();
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(shownTip(), m_model->index(0, 1).data(Qt::ToolTipRole).toString());
    QVERIFY(shownTip().contains(QStringLiteral("long")));
}

void tst_VariableView::pythonToolTipDoesNotWait()
{
    fill(QStringLiteral("<response name=\"variables\" language=\"python\"><variable>"
                        "<name>x</name><value ranks=\"0\"><language>python</language>"
                        "<scalar>7</scalar></value></variable></response>"),
         LanguagePython);
    // This row has no type either. For Python the tip is shown as it is, without a type request.
    QCOMPARE(m_model->variableItem(m_model->index(0, 0)).actualLanguage(), LanguagePython);
    showView();
    QHelpEvent event(QEvent::ToolTip, cellCentre(0, 0),
                     m_view->viewport()->mapToGlobal(cellCentre(0, 0)));
    QVERIFY(QApplication::sendEvent(m_view->viewport(), &event));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(m_actor->count(QStringLiteral("type")), 0);
}

void tst_VariableView::toolTipOutsideRowsPassesOn()
{
    fill(QStringLiteral("i=5"));
    showView();
    // Two pixels above the lower edge. With a single row in the view this is empty space, which
    // the next check confirms.
    const QPoint below(5, m_view->viewport()->height() - 2);
    QVERIFY(!m_view->indexAt(below).isValid());
    QHelpEvent event(QEvent::ToolTip, below, m_view->viewport()->mapToGlobal(below));
    QObject *filter = m_view->findChild<VariableViewToolTip *>();
    QVERIFY(filter);
    // The filter is called directly because its return value is the point: false lets the event go
    // on to the view, while sendEvent() would also report what the view did with it.
    QVERIFY(!filter->eventFilter(m_view->viewport(), &event));
    // Not on a view's viewport.
    QVERIFY(!filter->eventFilter(m_view.get(), &event));
    // A plain QEvent, not a QHelpEvent, so the filter has to look at the event's type before it
    // reads a position from it.
    QEvent other(QEvent::Enter);
    QVERIFY(!filter->eventFilter(m_view->viewport(), &other));
    // A view of another model: its rows get the usual tips.
    QStandardItemModel plain(1, 2);
    plain.setData(plain.index(0, 0), QStringLiteral("row"));
    m_view->setModel(&plain);
    const QPoint onRow = m_view->visualRect(plain.index(0, 0)).center();
    QVERIFY(m_view->indexAt(onRow).isValid());
    QHelpEvent onPlain(QEvent::ToolTip, onRow, m_view->viewport()->mapToGlobal(onRow));
    QVERIFY(!filter->eventFilter(m_view->viewport(), &onPlain));
    // The view outlives the local model, so it gets its own model back before that one is
    // destroyed.
    m_view->setModel(m_model.get());
}

namespace {

// Paints one cell off screen with the given delegate, so two looks can be compared pixel by pixel.
// Size, font and state are the same on each call; only the delegate, the cell and the selection
// can make a difference.
QImage paintCell(const QStyledItemDelegate &delegate, const QModelIndex &index, bool selected)
{
    QImage image(200, 24, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Without the fill, two equal cells could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.font = QFont();
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

void tst_VariableView::delegateDrawsChangedValuesBold()
{
    // In the short notation "!=" marks a value as changed and "=" one that is not. Row 0 must
    // therefore look different from the plain delegate's painting, and row 1 exactly like it.
    fill(QStringLiteral("a!=12345,b=12345"));
    // The model gives the look in a role of its own, which a plain QStyledItemDelegate does not
    // read.
    const auto look
        = m_model->index(0, 1).data(Qt::UserRole + 1).value<VariableModel::FontWeightAndStyle>();
    QVERIFY(look.bold);
    VariableItemDelegate delegate;
    QStyledItemDelegate plain;
    QVERIFY(paintCell(delegate, m_model->index(0, 1), false)
            != paintCell(plain, m_model->index(0, 1), false));
    QCOMPARE(paintCell(delegate, m_model->index(1, 1), false),
             paintCell(plain, m_model->index(1, 1), false));
}

void tst_VariableView::delegateShowsSelectionOnNamesOnly()
{
    fill(QStringLiteral("b=12345"));
    VariableItemDelegate delegate;
    // In the value column a selected cell is painted the same as an unselected one; in the name
    // column the two differ.
    QCOMPARE(paintCell(delegate, m_model->index(0, 1), true),
             paintCell(delegate, m_model->index(0, 1), false));
    QVERIFY(paintCell(delegate, m_model->index(0, 0), true)
            != paintCell(delegate, m_model->index(0, 0), false));
}

// Creates the application object and runs the tests. The moc output is included below because the
// test class is defined in this source and not in a header.
QTEST_MAIN(tst_VariableView)
#include "tst_variableview.moc"
