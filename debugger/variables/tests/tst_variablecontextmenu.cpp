/*
 * Tests the context menu of a variable view: which actions it creates, how they are enabled and
 * checked as the current row changes, and what triggering them does to the model, the clipboard
 * and the pane's ui. init() builds the model, actor, view, controller and menu afresh and keeps
 * the created actions in m_actions. A typical test fills the model with populate(), moves the
 * current row with select(), and then reads action states or triggers an entry. The actor and the
 * recording ui keep track of calls, which shows whether a refresh or an edit was asked for. The
 * last two tests turn to the controller itself and to the locals variant of the menu.
 */
#include "variableviewtesting.h"

#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variablemodelactions.h"

#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using variableviewtesting::populate;

class tst_VariableContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entriesInOrder();
    void nothingSelected();
    void statesFollowTheCurrentRow_data();
    void statesFollowTheCurrentRow();
    void viewModeIsChecked();
    void builtWithARowSelected();
    void choosingAModeSetsIt();
    void copies();
    void editsGoToThePane();
    void vectorCheckFollowsTheLength();
    void vectorCheckFollowsChangesOfTheRowNumber();
    void otherModelsApplyToNothing();
    void grabbedMenu();
    void controller();
    void localsMenu();

private:
    // These helpers read m_actions, so a test that calls createActions() again must store the
    // result there to have them see the new set.
    QAction *entry(const QString &text) const;
    QMenu *viewAsMenu() const;
    QStringList enabledEntries() const;
    void select(const QModelIndex &index);

    // Declared in order of dependency: the actor, view and controller are given the model, and the
    // menu is given the view and the controller.
    std::unique_ptr<VariableModel> m_model;
    std::unique_ptr<RecordingVariableActor> m_actor;
    std::unique_ptr<TestVariableView> m_view;
    std::unique_ptr<VariableController> m_controller;
    std::unique_ptr<VariableContextMenu> m_menu;
    Actions m_actions;
};

// Runs before every test function and again for each data row, so changes a test makes to the
// model or the actions never reach the next one.
void tst_VariableContextMenu::init()
{
    m_model = std::make_unique<VariableModel>();
    m_actor = std::make_unique<RecordingVariableActor>(m_model.get());
    m_view = std::make_unique<TestVariableView>();
    // Must come before createActions(): an item view has no selection model until it has a model,
    // and the actions follow that selection model.
    m_view->setModel(m_model.get());
    m_controller = std::make_unique<VariableController>(m_model.get());
    m_menu = std::make_unique<VariableContextMenu>(m_view->ui(), m_controller.get(), m_view.get());
    m_actions = m_menu->createActions();
}

// Takes things down in the reverse order of init(). The actions are children of the view, so the
// list is emptied first and keeps no pointers to actions that go with the view.
void tst_VariableContextMenu::cleanup()
{
    m_actions = Actions();
    m_menu.reset();
    m_controller.reset();
    m_view.reset();
    m_actor.reset();
    m_model.reset();
}

// Looks through the top level and then the View As submenu and returns the first exact match,
// mnemonic "&" included, or null if there is none.
QAction *tst_VariableContextMenu::entry(const QString &text) const
{
    QList<QAction *> all = m_actions.actions();
    if (QMenu *menu = viewAsMenu())
        all += menu->actions();
    for (QAction *action : all) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QMenu *tst_VariableContextMenu::viewAsMenu() const
{
    QAction *viewAs = m_actions.action(VariableContextMenu::ViewAs);
    return viewAs ? viewAs->menu() : nullptr;
}

// Lists top-level entries first, then those of the submenu. Each action reports its own state, so
// a mode entry is judged separately from the "&View As" entry that opens it. Separators are left
// out because they have no text to compare.
QStringList tst_VariableContextMenu::enabledEntries() const
{
    QStringList out;
    QList<QAction *> all = m_actions.actions();
    all += viewAsMenu()->actions();
    for (QAction *action : all) {
        if (action->isEnabled() && !action->isSeparator())
            out << action->text();
    }
    return out;
}

// Moves the current index and the selection in one call, as a click would. The whole row is
// selected, whichever column the index has.
void tst_VariableContextMenu::select(const QModelIndex &index)
{
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void tst_VariableContextMenu::entriesInOrder()
{
    QStringList texts;
    for (QAction *action : m_actions.actions())
        texts << action->text();
    QCOMPARE(texts,
             (QStringList {"Edit Va&lue...", "&Edit Type / Language...", "Copy Expressio&n",
                           "Cop&y Value", "&View As"}));
    // Looked up by key as well as by position, since callers reach single entries through these
    // keys.
    QCOMPARE(m_actions.action(VariableContextMenu::EditValue)->text(),
             QStringLiteral("Edit Va&lue..."));
    QCOMPARE(m_actions.action(VariableContextMenu::EditType)->text(),
             QStringLiteral("&Edit Type / Language..."));
    QCOMPARE(m_actions.action(VariableContextMenu::CopyExpression)->text(),
             QStringLiteral("Copy Expressio&n"));
    QCOMPARE(m_actions.action(VariableContextMenu::CopyValue)->text(),
             QStringLiteral("Cop&y Value"));
    QCOMPARE(VariableContextMenu::ViewAs, QStringLiteral("ViewAs"));

    QStringList entries;
    // Nine entries can be checked: the vector entry and the eight view modes. The separator is
    // kept out of this count.
    QList<bool> checkable;
    QSet<QActionGroup *> groups;
    for (QAction *action : viewAsMenu()->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator())
            checkable << action->isCheckable();
        if (action->actionGroup())
            groups << action->actionGroup();
    }
    QCOMPARE(entries,
             (QStringList {"&Vector (C/C++ only)", "-", "&Default", "&Integer", "&Hexadecimal",
                           "&Binary", "&Octal", "&Floating Point", "&Raw", "&Address"}));
    QCOMPARE(checkable.size(), 9);
    QCOMPARE(checkable.count(true), 9);
    // One exclusive group holds the modes, so checking one unchecks the previous one. The vector
    // entry stays outside it and can be checked along with any mode.
    QCOMPARE(groups.size(), 1);
    QVERIFY((*groups.begin())->isExclusive());
    QVERIFY(!entry(QStringLiteral("&Vector (C/C++ only)"))->actionGroup());
    // The numbers follow the menu order: "&Default" is -1, "&Integer" 0, "&Hexadecimal" 1 and so
    // on up to "&Address" with 6. The cast skips the entries that are not mode actions.
    const QList<int> modes {-1, 0, 1, 2, 3, 4, 5, 6};
    QList<int> given;
    for (QAction *action : viewAsMenu()->actions()) {
        if (auto *mode = qobject_cast<ViewAsModeAction *>(action))
            given << mode->mode();
    }
    QCOMPARE(given, modes);
    // Every action belongs to the view, and each call makes new ones.
    for (QAction *action : m_actions.actions())
        QCOMPARE(action->parent(), m_view.get());
    const Actions again = m_menu->createActions();
    QVERIFY(again.action(VariableContextMenu::EditValue)
            != m_actions.action(VariableContextMenu::EditValue));
}

// Having rows in the model is not enough: without a current row every entry is off. "&Default" is
// checked all the same, as no row counts as the default mode.
void tst_VariableContextMenu::nothingSelected()
{
    populate(*m_model, QStringLiteral("i=5"), LanguageC);
    QCOMPARE(enabledEntries(), QStringList());
    QVERIFY(!viewAsMenu()->isEnabled());
    QVERIFY(entry(QStringLiteral("&Default"))->isChecked());
    QVERIFY(!entry(QStringLiteral("&Vector (C/C++ only)"))->isChecked());
    // A selection that is then cleared turns everything off again.
    select(m_model->index(0, 0));
    QVERIFY(!enabledEntries().isEmpty());
    // clear() resets the current index together with the selection, which takes the actions back
    // to their first state.
    m_view->selectionModel()->clear();
    QCOMPARE(enabledEntries(), QStringList());
    QVERIFY(entry(QStringLiteral("&Default"))->isChecked());
}

// The rows follow from a few rules. A Python value can be edited and copied but has no type entry
// and no View As. The modes need a scalar, and the vector entry needs C or C++. So a C++ structure
// keeps View As for the vector entry alone, while a Fortran structure loses it. A row without a
// value can still have its type edited and be copied.
void tst_VariableContextMenu::statesFollowTheCurrentRow_data()
{
    const QStringList modes {"&Default", "&Integer",        "&Hexadecimal", "&Binary",
                             "&Octal",   "&Floating Point", "&Raw",         "&Address"};
    const QStringList edits {"Edit Va&lue...", "&Edit Type / Language..."};
    const QStringList copies {"Copy Expressio&n", "Cop&y Value"};
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("enabled");
    // The escaped comma keeps "[1, 2]" together as one value; a plain comma would begin the next
    // variable, as in "i=5,j=6".
    QTest::newRow("python value") << "x=[1\\, 2]" << int(LanguagePython)
                                  << (QStringList {"Edit Va&lue..."} + copies);
    QTest::newRow("fortran scalar")
        << "i=5" << int(LanguageFortran) << (edits + copies + QStringList {"&View As"} + modes);
    QTest::newRow("c scalar") << "i=5" << int(LanguageC)
                              << (edits + copies + QStringList {"&View As", "&Vector (C/C++ only)"}
                                  + modes);
    QTest::newRow("c++ structure")
        << "s=x{m=1}" << int(LanguageCxx)
        << (edits + copies + QStringList {"&View As", "&Vector (C/C++ only)"});
    QTest::newRow("fortran structure") << "s=x{m=1}" << int(LanguageFortran) << (edits + copies);
    QTest::newRow("no value") << "e" << int(LanguageC)
                              << (QStringList {"&Edit Type / Language..."} + copies);
}

void tst_VariableContextMenu::statesFollowTheCurrentRow()
{
    QFETCH(QString, answer);
    QFETCH(int, language);
    QFETCH(QStringList, enabled);
    populate(*m_model, answer, LanguageTag(language));
    select(m_model->index(0, 0));
    QStringList shown = enabledEntries();
    // Both lists are sorted because only the set of enabled entries matters here; entriesInOrder()
    // checks the order.
    std::sort(shown.begin(), shown.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(shown, enabled);
    // The submenu has an enabled state of its own, which must agree with that of the entry that
    // opens it.
    QCOMPARE(viewAsMenu()->isEnabled(), enabled.contains(QStringLiteral("&View As")));
}

void tst_VariableContextMenu::viewModeIsChecked()
{
    populate(*m_model, QStringLiteral("i=5,j=6"), LanguageC);
    // The mode is set while no row is current, so the check mark seen below comes from reading the
    // row when it is selected.
    m_model->setViewMode(m_model->index(1, 0), ViewModeHexadecimal);
    select(m_model->index(1, 0));
    QVERIFY(entry(QStringLiteral("&Hexadecimal"))->isChecked());
    QVERIFY(!entry(QStringLiteral("&Default"))->isChecked());
    select(m_model->index(0, 0));
    QVERIFY(entry(QStringLiteral("&Default"))->isChecked());
    QVERIFY(!entry(QStringLiteral("&Hexadecimal"))->isChecked());
}

// The actions from init() were made with no current row and learned of this one through a
// selection change. A set created now gets no such change and has to read the row while it is
// being built.
void tst_VariableContextMenu::builtWithARowSelected()
{
    populate(*m_model, QStringLiteral("x=[1\\, 2]"), LanguagePython);
    m_model->setViewMode(m_model->index(0, 0), ViewModeOctal);
    select(m_model->index(0, 0));
    // The states are right before any further selection change.
    m_actions = m_menu->createActions();
    QCOMPARE(enabledEntries(),
             (QStringList{"Edit Va&lue...", "Copy Expressio&n", "Cop&y Value"}));
    QVERIFY(!viewAsMenu()->isEnabled());
    // The check mark tells the mode of the row even where the mode cannot be changed: octal is
    // checked although the submenu is off for a Python value.
    QVERIFY(entry(QStringLiteral("&Octal"))->isChecked());
}

void tst_VariableContextMenu::choosingAModeSetsIt()
{
    populate(*m_model, QStringLiteral("i=5"), LanguageC);
    // Column 1 is made current while the results are read from column 0: a view mode belongs to
    // the row, not to the cell.
    select(m_model->index(0, 1));
    entry(QStringLiteral("&Octal"))->trigger();
    QCOMPARE(m_model->variableItem(m_model->index(0, 0)).viewMode(), ViewModeOctal);
    entry(QStringLiteral("&Default"))->trigger();
    QCOMPARE(m_model->variableItem(m_model->index(0, 0)).viewMode(), ViewModeDefault);
    // Not the Registers pane: the default mode refreshes nothing.
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 0);
    // Called other than by a mode entry: nothing.
    m_menu->viewAs(m_model->index(0, 0));
    QCOMPARE(m_model->variableItem(m_model->index(0, 0)).viewMode(), ViewModeDefault);
}

void tst_VariableContextMenu::copies()
{
    populate(*m_model, QStringLiteral("s=x{m=0x10}"), LanguageC);
    const QModelIndex member = m_model->index(0, 0, m_model->index(0, 0));
    // Both settings are made so that the copied expression has something to keep, the element
    // count, and something to leave out, the view mode.
    m_model->setViewMode(member, ViewModeHexadecimal);
    m_model->setVectorElementCount(member, 3);
    select(member);
    const VariableItem item = m_model->variableItem(member);
    entry(QStringLiteral("Copy Expressio&n"))->trigger();
    const QString expression = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    QCOMPARE(expression,
             item.expression(VariableItem::IncludeItemSettings | VariableItem::ExcludeViewMode));
    // Guards the comparison above: if the view mode made no difference to the text, leaving it out
    // could not be observed.
    QVERIFY(expression != item.expression(VariableItem::IncludeItemSettings));
    entry(QStringLiteral("Cop&y Value"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("0x10"));
    // No row: the clipboard stays as it was.
    m_menu->copyValue(QModelIndex());
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("0x10"));
}

// Starts from the value column, yet each call arrives with the row's name "i". The ui must be
// called once per trigger and in the order of the triggers.
void tst_VariableContextMenu::editsGoToThePane()
{
    populate(*m_model, QStringLiteral("i=5"), LanguageC);
    select(m_model->index(0, 1));
    entry(QStringLiteral("Edit Va&lue..."))->trigger();
    entry(QStringLiteral("&Edit Type / Language..."))->trigger();
    entry(QStringLiteral("&Vector (C/C++ only)"))->trigger();
    QCOMPARE(m_view->recordingUi().calls,
             (QStringList {"editValue i", "editType i", "viewAsVector i"}));
}

void tst_VariableContextMenu::vectorCheckFollowsTheLength()
{
    populate(*m_model, QStringLiteral("p=0x10,q=0x20"), LanguageC);
    QAction *vector = entry(QStringLiteral("&Vector (C/C++ only)"));
    // Plays the part of a dialog that is accepted: it stores a length of 4 and announces the
    // change for both columns of the row.
    m_view->recordingUi().onViewAsVector = [this](const QModelIndex &index) {
        m_model->setVectorElementCount(index, 4);
        emit m_model->dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), 1));
    };
    select(m_model->index(0, 0));
    QVERIFY(!vector->isChecked());
    // Triggering a checkable action flips its check by itself, so the state afterwards must be
    // taken from the stored length and not from the click.
    vector->trigger();
    QVERIFY(vector->isChecked());
    select(m_model->index(1, 0));
    QVERIFY(!vector->isChecked());
    // A dialog that was cancelled sets nothing: the click's check goes.
    m_view->recordingUi().onViewAsVector = nullptr;
    vector->trigger();
    QVERIFY(!vector->isChecked());
    // The length stays with its row: p still has its 4 after q was current and its click came to
    // nothing.
    select(m_model->index(0, 0));
    QVERIFY(vector->isChecked());
}

// A change is matched to the current row by row number alone. The current row is 0, so a change of
// row 0 under "s" causes a new read, while an invalid index has row -1 and causes none.
void tst_VariableContextMenu::vectorCheckFollowsChangesOfTheRowNumber()
{
    populate(*m_model, QStringLiteral("s=x{p=0x10}"), LanguageC);
    QAction *vector = entry(QStringLiteral("&Vector (C/C++ only)"));
    select(m_model->index(0, 0));
    // Set by hand against the model, which has no length for this row. A new read shows itself by
    // the check going away.
    vector->setChecked(true);
    // Another parent, same row number: the current row is read again.
    const QModelIndex member = m_model->index(0, 0, m_model->index(0, 0));
    emit m_model->dataChanged(member, member);
    QVERIFY(!vector->isChecked());
    vector->setChecked(true);
    // Another row number: left alone.
    emit m_model->dataChanged(QModelIndex(), QModelIndex());
    QVERIFY(vector->isChecked());
}

// The value, edit and mode actions need a variable model behind the selection and stay off over
// any other one. The plain base action asks only for a current row and is therefore enabled.
void tst_VariableContextMenu::otherModelsApplyToNothing()
{
    QStandardItemModel other(2, 2);
    QItemSelectionModel selection(&other);
    selection.setCurrentIndex(other.index(0, 1), QItemSelectionModel::ClearAndSelect);
    // These actions live on the stack, so they are given no parent that would also delete them.
    ValueAction value(&selection, nullptr);
    EditableItemAction editable(1, &selection, QStringLiteral("edit"), nullptr);
    EditableTypeItemAction type(&selection, QStringLiteral("type"), nullptr);
    ScalarValueAction scalar(&selection, nullptr);
    ViewAsModeAction mode(ViewModeHexadecimal, &selection, QStringLiteral("hex"), nullptr);
    ViewAsVectorAction vector(nullptr, &selection, QStringLiteral("vector"), nullptr);
    ViewAsMenuAction menu(&selection, QStringLiteral("menu"), nullptr);
    ModelAction plain(&selection, QStringLiteral("plain"), nullptr);
    // The current row moves after the actions were built, so their handling of a change is tested
    // and not just their first state.
    selection.setCurrentIndex(other.index(1, 1), QItemSelectionModel::ClearAndSelect);
    QVERIFY(plain.isEnabled());
    // The element type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (QAction *action : std::initializer_list<QAction *> {&value, &editable, &type, &scalar,
                                                             &mode, &vector, &menu})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(!mode.isChecked());
    // Without a selection model at all.
    ViewAsModeAction defaultMode(ViewModeDefault, nullptr, nullptr);
    // With no selection model there is no row, which again counts as the default mode: the entry
    // is off but checked.
    QVERIFY(!defaultMode.isEnabled());
    QVERIFY(defaultMode.isChecked());
}

// Draws the view and both menus to make sure they yield an image. The pictures are written to disk
// only if the environment variable names a directory, so a normal run leaves no files.
void tst_VariableContextMenu::grabbedMenu()
{
    populate(*m_model, QStringLiteral("i=5,s=x{m=1}"), LanguageC);
    m_view->resize(300, 150);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    select(m_model->index(0, 0));
    QMenu menu;
    // The menu only shows the actions; they still belong to the view, so they outlive this local
    // menu.
    menu.addActions(m_actions.actions());
    QVERIFY(!menu.grab().isNull());
    QVERIFY(!viewAsMenu()->grab().isNull());
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!dir.isEmpty()) {
        m_view->grab().save(dir + QStringLiteral("/variableview.png"));
        menu.grab().save(dir + QStringLiteral("/variablemenu.png"));
        viewAsMenu()->grab().save(dir + QStringLiteral("/variableviewasmenu.png"));
    }
}

void tst_VariableContextMenu::controller()
{
    populate(*m_model, QStringLiteral("i=5,s=x{m=1}"), LanguageC);
    QCOMPARE(m_controller->model(), m_model.get());
    QVERIFY(!m_controller->ui());
    // The constructor takes only the model, so the ui is null until it is set here.
    m_controller->setUi(m_view->ui());
    QCOMPARE(m_controller->ui(), m_view->ui());

    QSignalSpy changed(m_controller.get(), &VariableController::variableChanged);
    // The model's value change has to reach the controller's listeners exactly once.
    m_model->valueChanged(m_model->index(0, 1));
    QCOMPARE(changed.count(), 1);

    // Changing a row's expression leads to a single refresh, counted by the actor, because the old
    // value no longer fits the new name.
    m_model->setExpression(m_model->index(0, 0), QStringLiteral("j"));
    QCOMPARE(m_actor->count(QStringLiteral("refresh")), 1);

    // The model is filled again so that both rows have values, as the edit above changed the first
    // one.
    populate(*m_model, QStringLiteral("i=5,s=x{m=1}"), LanguageC);
    // Drops the values but keeps the two rows, whereas clear() below removes the rows as well.
    m_controller->clearTopLevelValues();
    QCOMPARE(m_model->rowCount(), 2);
    QVERIFY(!m_model->variableItem(m_model->index(0, 0)).hasValue());
    m_controller->clear();
    QCOMPARE(m_model->rowCount(), 0);

    // A controller without a model, or whose model has gone, does nothing.
    VariableController alone(nullptr);
    alone.clear();
    alone.clearTopLevelValues();
    alone.nameEdited(QModelIndex());
    auto gone = std::make_unique<VariableModel>();
    VariableController orphan(gone.get());
    gone.reset();
    // The controller must notice that the model was deleted and report null instead of the old
    // pointer.
    QVERIFY(!orphan.model());
    orphan.clear();
    orphan.nameEdited(QModelIndex());
}

void tst_VariableContextMenu::localsMenu()
{
    // Declared before the menu that uses it, so it is destroyed after that menu.
    LocalsController controller(m_model.get());
    LocalsContextMenu locals(&m_view->recordingUi(), &controller, m_view.get());
    QCOMPARE(locals.ui(), &m_view->recordingUi());
    QCOMPARE(locals.controller(), &controller);
    QStringList keys;
    const Actions actions = locals.createActions();
    for (QAction *action : actions.actions())
        keys << action->text();
    // The locals menu has the same number of entries as the general one.
    QCOMPARE(keys.size(), 5);
    // Built on a plain controller and another pane's interface.
    class OtherUi : public VariableUi
    {
    public:
        // The bodies are empty because only the identity of this ui matters; none of its edits is
        // triggered here.
        void editExpression(const QModelIndex &) override { }
        void editValue(const QModelIndex &) override { }
        void editType(const QModelIndex &) override { }
        void viewAsVector(const QModelIndex &) override { }
    } other;
    // With neither ui nor controller given, both accessors must return null.
    LocalsContextMenu mixed(nullptr, nullptr, m_view.get());
    QVERIFY(!mixed.ui());
    QVERIFY(!mixed.controller());
    VariableContextMenu plain(&other, m_controller.get(), m_view.get());
    QCOMPARE(plain.ui(), &other);
    // Without a view there is nothing to build on.
    VariableContextMenu viewless(&other, m_controller.get(), nullptr);
    QVERIFY(viewless.createActions().actions().isEmpty());
}

// Creates the application object before the tests run, which the clipboard, the widgets and the
// grabbed images depend on.
QTEST_MAIN(tst_VariableContextMenu)
#include "tst_variablecontextmenu.moc"
