/*
 * Tests the pane that puts a type label under the variables view, and the input widgets that take
 * variables by drag and drop or complete their names. init() hands a recording view to the
 * container, and populate() fills the model directly, so most checks need no visible window.
 * Making a row current drives the label: its text comes from the row's type, or from a type
 * request that the recording actor answers later. The widget tests build line edits and combo
 * boxes of their own and send them drag events through dropOn(). The model used for completion is
 * state shared by all line edits, so cleanup() resets it.
 */
#include "variableviewtesting.h"

#include "debugger/variables/variablecombobox.h"
#include "debugger/variables/variablecompleter.h"
#include "debugger/variables/variablelineedit.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableviewcontainer.h"

#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QtTest>

using variableviewtesting::populate;

class tst_VariableViewContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void labelShowsTheCurrentType_data();
    void labelShowsTheCurrentType();
    void rowWithoutValueKeepsTheLabel();
    void missingTypeIsAskedFor();
    void emptyResetClearsTheLabel();
    void lineEditTakesTheFirstDroppedRow();
    void lineEditRefusesOtherData();
    void comboBoxTakesTheFirstLine();
    void completersFollowTheLocals();

private:
    std::unique_ptr<VariableModel> m_model;
    std::unique_ptr<RecordingVariableActor> m_actor;
    std::unique_ptr<VariableViewContainer> m_container;
    // Not owned here: the container becomes its parent and deletes it. The pointer is stale
    // between cleanup() and the next init().
    TestVariableView *m_view = nullptr;
};

namespace {

// Row 0, n, comes without a type and row 1, m, with the type int. One model thus has both a row
// whose type must be asked for and one whose type is known.
const QString typeless = QStringLiteral(
    "<response name=\"variables\"><variable><name>n</name><value ranks=\"0\"><scalar>3</scalar>"
    "</value></variable><variable><name>m</name><value ranks=\"0\"><type>int</type>"
    "<scalar>4</scalar></value></variable></response>");

// Delivers a drag of the data onto the widget as a window system would:
// enter, then drop. Returns whether the drop was taken.
bool dropOn(QWidget *widget, const QMimeData *data)
{
    // The data stays the caller's; the events only point to it.
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // Drag events start out as ignored, so a widget has to accept this one explicitly. One that
    // refuses the enter is never sent the drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

} // namespace

void tst_VariableViewContainer::init()
{
    m_model = std::make_unique<VariableModel>();
    m_actor = std::make_unique<RecordingVariableActor>(m_model.get());
    m_container = std::make_unique<VariableViewContainer>();
    m_view = new TestVariableView;
    m_view->setModel(m_model.get());
    m_container->setVariableView(m_view);
}

void tst_VariableViewContainer::cleanup()
{
    // The container goes first and takes the view along, so that neither the view nor the actor
    // outlives the model it uses.
    m_container.reset();
    m_actor.reset();
    m_model.reset();
    // The model for completers is kept outside the widgets and would carry over into the next
    // test.
    VariableCompleter::setLocalCompleterFactory(nullptr);
}

void tst_VariableViewContainer::layout()
{
    QCOMPARE(m_container->variableView(), m_view);
    QCOMPARE(m_view->parentWidget(), m_container.get());
    auto *label = m_container->findChild<QLabel *>();
    QVERIFY(label);
    // With an ignored width a long type name cannot force the pane to become wider, and the fixed
    // height leaves all spare room to the view.
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    m_container->resize(300, 200);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get()));
    QVERIFY(m_view->geometry().bottom() < label->geometry().top());
    QVERIFY(m_container->showType());
    m_container->setShowType(false);
    QVERIFY(!m_container->showType());
    m_container->setShowType(true);
    QVERIFY(m_container->showType());
    QVERIFY(m_container->typeLabelText().isEmpty());
    populate(*m_model, QStringLiteral("i=5,s{x=1}"));
    m_view->setCurrentIndex(m_model->index(0, 1));
    const QImage shown = m_container->grab().toImage();
    QVERIFY(!shown.isNull());
    // Only when this variable names a directory is the picture saved, to be looked at by a person.
    // The test's result does not depend on it.
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!dir.isEmpty())
        shown.save(dir + QStringLiteral("/variableviewcontainer.png"));
}

void tst_VariableViewContainer::labelShowsTheCurrentType_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("label");
    QTest::newRow("typed") << "i=5"
                           << "Type: int";
    // A value enclosed in angle brackets is a message and not a value, so its row shows no type.
    // An opening bracket alone, as in the next row, is still an ordinary value.
    QTest::newRow("error text") << "i=<not available>"
                                << "";
    QTest::newRow("only opening") << "i=<5"
                                  << "Type: int";
}

void tst_VariableViewContainer::labelShowsTheCurrentType()
{
    QFETCH(QString, answer);
    QFETCH(QString, label);
    populate(*m_model, QStringLiteral("j=1"));
    m_view->setCurrentIndex(m_model->index(0, 0));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: int"));
    populate(*m_model, answer + QStringLiteral(",k=2"));
    // Goes to the other row first, so the label has a type to show. For the error text an empty
    // label then proves that it was cleared, not that it was never set.
    m_view->setCurrentIndex(m_model->index(1, 0));
    m_view->setCurrentIndex(m_model->index(0, 1));
    QCOMPARE(m_container->typeLabelText(), label);
    // A type is code ("vector<int>"), shown as written and never read as
    // markup.
    QCOMPARE(int(m_container->findChild<QLabel *>(QStringLiteral("typeLabel"))->textFormat()),
             int(Qt::PlainText));
    // With no current row there is no type to show either.
    m_view->setCurrentIndex(QModelIndex());
    QVERIFY(m_container->typeLabelText().isEmpty());
}

void tst_VariableViewContainer::rowWithoutValueKeepsTheLabel()
{
    populate(*m_model, QStringLiteral("i=5,e"));
    m_view->setCurrentIndex(m_model->index(0, 0));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: int"));
    // The row e has no value and so nothing to say about a type. The label keeps the text of the
    // row that was current before.
    m_view->setCurrentIndex(m_model->index(1, 0));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: int"));
}

void tst_VariableViewContainer::missingTypeIsAskedFor()
{
    populate(*m_model, typeless);
    m_actor->setTypeAnswer(QStringLiteral("n"),
                           QStringLiteral("<response name=\"whatis\"><parameter name=\"type\" "
                                          "type=\"QString\">short</parameter></response>"));
    // Starts on the typed row, so that the label has a text which moving to n must remove.
    m_view->setCurrentIndex(m_model->index(1, 0));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: int"));
    m_view->setCurrentIndex(m_model->index(0, 0));
    // The old type disappears at once, before the answer is there, so int is never shown as the
    // type of n.
    QVERIFY(m_container->typeLabelText().isEmpty());
    QCOMPARE(m_actor->count(QStringLiteral("type n")), 1);
    // The answer arrives through the event loop, and the label then fills in although the current
    // row has not changed.
    QTRY_COMPARE(m_container->typeLabelText(), QStringLiteral("Type: short"));
    // A change of another row leaves the label alone.
    emit m_model->dataChanged(m_model->index(1, 0), m_model->index(1, 1));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: short"));
    // The signal sent by hand must not lead to another type request either.
    QCOMPARE(m_actor->count(QStringLiteral("type")), 1);
}

void tst_VariableViewContainer::emptyResetClearsTheLabel()
{
    populate(*m_model, QStringLiteral("i=5"));
    m_view->setCurrentIndex(m_model->index(0, 0));
    QCOMPARE(m_container->typeLabelText(), QStringLiteral("Type: int"));
    // Emptying the model takes the current row away, and the label must not keep the type of a row
    // that is gone.
    m_model->clear();
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(m_container->typeLabelText().isEmpty());
}

void tst_VariableViewContainer::lineEditTakesTheFirstDroppedRow()
{
    populate(*m_model, QStringLiteral("s{x=1,y=2},i=5"));
    const QModelIndex s = m_model->index(0, 0);
    // mimeData() passes ownership to its caller. The rows are given as y, then x, so "first" here
    // means first in the list and not topmost in the tree.
    std::unique_ptr<QMimeData> data(
        m_model->mimeData({m_model->index(1, 0, s), m_model->index(0, 0, s)}));
    QVERIFY(data);
    VariableLineEdit edit(nullptr, "expressionEdit");
    QCOMPARE(edit.objectName(), QStringLiteral("expressionEdit"));
    QVERIFY(edit.acceptDrops());
    edit.setText(QStringLiteral("old text"));
    QVERIFY(dropOn(&edit, data.get()));
    // The dropped expression replaces "old text" as a whole; it is not inserted at the cursor.
    QCOMPARE(edit.text(), m_model->variableItem(m_model->index(1, 0, s)).expression());
    QVERIFY(edit.text().contains(QStringLiteral("y")));
}

void tst_VariableViewContainer::lineEditRefusesOtherData()
{
    VariableLineEdit edit;
    edit.setText(QStringLiteral("kept"));
    QMimeData image;
    // The length is passed explicitly, so the array holds exactly these four bytes. Nothing in the
    // data can be read as text, so the drag must be refused and the edit left alone.
    image.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QVERIFY(!dropOn(&edit, &image));
    QCOMPARE(edit.text(), QStringLiteral("kept"));
}

void tst_VariableViewContainer::comboBoxTakesTheFirstLine()
{
    VariableComboBox box(nullptr, "history");
    QCOMPARE(box.objectName(), QStringLiteral("history"));
    QVERIFY(box.isEditable());
    QVERIFY(qobject_cast<VariableLineEdit *>(box.lineEdit()));
    QCOMPARE(box.insertPolicy(), QComboBox::InsertAtTop);
    QVERIFY(!box.duplicatesEnabled());
    QCOMPARE(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    box.addItem(QStringLiteral("earlier"));
    QMimeData text;
    text.setText(QStringLiteral("first line\nsecond line\n"));
    // Dropped on the box itself and not on its line edit, so the box has to handle the drag on its
    // own.
    QVERIFY(dropOn(&box, &text));
    QCOMPARE(box.currentText(), QStringLiteral("first line"));
    // The dropped text only fills the edit field. The list still holds just "earlier".
    QCOMPARE(box.count(), 1);
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QVERIFY(!dropOn(&box, &image));
    QCOMPARE(box.currentText(), QStringLiteral("first line"));
}

void tst_VariableViewContainer::completersFollowTheLocals()
{
    // Even without a model for the locals a line edit has a completer; it simply has nothing to
    // offer.
    VariableLineEdit before;
    QVERIFY(before.completer());
    QVERIFY(!before.completer()->model());
    // A model of its own and not the fixture's, because the test deletes it halfway through.
    auto locals = std::make_unique<VariableModel>();
    VariableCompleter::setLocalCompleterFactory(locals.get());
    VariableLineEdit after;
    QCOMPARE(after.completer()->model(), static_cast<QAbstractItemModel *>(locals.get()));
    QCOMPARE(after.completer()->caseSensitivity(), Qt::CaseSensitive);
    // A QCompleter told this searches the model by bisection, so the rows must really be in
    // case-sensitive order or matches are missed.
    QCOMPARE(after.completer()->modelSorting(), QCompleter::CaseSensitivelySortedModel);
    QCOMPARE(after.completer()->parent(), &after);
    // The locals' model gone: later completers have none.
    locals.reset();
    VariableLineEdit later;
    QVERIFY(!later.completer()->model());
}

QTEST_MAIN(tst_VariableViewContainer)
#include "tst_variableviewcontainer.moc"
