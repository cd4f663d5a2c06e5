/*
 * Checks the dialog that overrides the type and language of a variable, first alone and then as
 * opened from a Locals pane. The dialog holds a reported type and an editable field, and
 * newTypeName gives null when the field amounts to the reported type, which means no override. In
 * Fortran mode the variable name is woven into the displayed type and taken out again on the way
 * back. The later tests run the whole path: editType opens the dialog, a scripted back end
 * supplies the reported type, and OK or Cancel decides whether the row changes. They act from a
 * callback, because editType does not return until the modal dialog is closed.
 */
#include "variableviewtesting.h"

#include "common/widgets/elidedlabel.h"
#include "common/widgets/tests/modalanswer.h"
#include "common/widgets/tests/wholetext.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/edittypedialog.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <utility>

using variableviewtesting::populate;

namespace {

QComboBox *languageBox(EditTypeDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("languageComboBox"));
}

QLineEdit *field(EditTypeDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("newTypeLineEdit"));
}

QLabel *oldTypeLabel(EditTypeDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("oldTypeTextLabel"));
}

QPushButton *resetButton(EditTypeDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("resetPushButton"));
}

// The next widget that Tab moves to.
QWidget *nextTabStop(QWidget *widget)
{
    for (QWidget *next = widget->nextInFocusChain(); next != widget;
         next = next->nextInFocusChain()) {
        // TabFocus is one bit of the policy. StrongFocus contains it, ClickFocus does not and is
        // passed over.
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return nullptr;
}

// Answers "get type" from every asked rank with the type.
ScriptedBackend::Answer typeAnswer(const QString &type)
{
    return [type](const ScriptedBackend::Sent &sent) {
        WhatisResponse answer;
        answer.setContent(type);
        answer.setCommandUid(sent.uid);
        answer.setNodeIds(sent.nodes);
        return QStringList {answer.toString()};
    };
}

// A Locals pane over a session of two processes, rank 0 current.
struct Pane
{
    // The view is a member and so is built before this body runs, at a time when the group is
    // still empty and not yet current. Making the group current comes last, when its processes and
    // the current rank are set.
    Pane()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-1"));
        all.setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(&all);
    }

    KIVVariableUi *ui() const { return view.controller()->ui(); }
    VariableModel *model() const { return view.model(); }

    // The order matters: the view is destroyed first, then the group, and the fixture last.
    SessionFixture fixture {2};
    VProcessGroup all;
    KIVLocalsView view;
};

} // namespace

class tst_EditTypeDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAsBuilt();
    void opensWithTheWholeType_data();
    void opensWithTheWholeType();
    void mungeAndUnmunge_data();
    void mungeAndUnmunge();
    void reportedTypeFillsAnEmptyField();
    void overrideIsShownInFortranForm();
    void unchangedFieldMeansNoOverride();
    void languagesOutsideTheBoxAreIgnored_data();
    void languagesOutsideTheBoxAreIgnored();
    void resetAfterAnotherLanguage();
    void labelsFollowTheRow();
    void helpAsksForItsPage();
    void languageChangeKeepsTheChoice();
    void openerAppliesTheNewType();
    void openerLeavesTheRowOnCancel();
    void lateTypeAnswerIsDropped();
};

// The current group is application-wide, so it is dropped after each test, including those that
// did not set one.
void tst_EditTypeDialog::cleanup()
{
    VProcessGroup::destroy();
}

void tst_EditTypeDialog::formAsBuilt()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    QCOMPARE(dialog.objectName(), QString("typeDialog"));
    QCOMPARE(dialog.windowTitle(), QString("Edit Type / Language"));
    QVERIFY(dialog.isSizeGripEnabled());
    QCOMPARE(dialog.findChild<QLabel *>("textLabel1")->text(), QString("Variable:"));
    QCOMPARE(dialog.findChild<QLabel *>("textLabel2")->text(), QString("Original Type:"));
    QLabel *newTypeLabel = dialog.findChild<QLabel *>("textLabel3");
    QCOMPARE(newTypeLabel->text(), QString("&New Type:"));
    QCOMPARE(newTypeLabel->buddy(), field(dialog));
    QLabel *languageLabel = dialog.findChild<QLabel *>("textLabel1_2");
    QCOMPARE(languageLabel->text(), QString("&Language:"));
    QCOMPARE(languageLabel->buddy(), languageBox(dialog));
    QVERIFY(dialog.findChild<ElidedLabel *>("variableTextLabel")->wordWrap());
    QPushButton *reset = resetButton(dialog);
    QCOMPARE(reset->text(), QString("&Reset"));
    QCOMPARE(reset->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
    // Nothing has been edited in a new dialog, so there is nothing to reset.
    QVERIFY(!reset->isEnabled());
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(buttons->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    // Tab goes from the field to Reset and on to the language box, which differs from the order a
    // reader might assume from the labels.
    QCOMPARE(nextTabStop(field(dialog)), static_cast<QWidget *>(reset));
    QCOMPARE(nextTabStop(reset), static_cast<QWidget *>(languageBox(dialog)));

    // Auto, C, C++ and Fortran, each with its language as data.
    QComboBox *languages = languageBox(dialog);
    QCOMPARE(languages->count(), 4);
    const QList<LanguageTag> offered {LanguageAuto, LanguageC, LanguageCxx, LanguageFortran};
    // The tag is stored as item data, so the language does not have to be worked out from the
    // display text or the position.
    for (int i = 0; i < offered.size(); ++i) {
        QCOMPARE(languages->itemText(i), Language::languageToDisplayText(offered.at(i)));
        QCOMPARE(languages->itemData(i).toInt(), int(offered.at(i)));
    }
    QCOMPARE(dialog.getLanguage(), LanguageAuto);

    // OK and Cancel close the dialog.
    dialog.show();
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK has closed the dialog, so it is shown again for the second button.
    dialog.show();
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The three rows cover the ways the field gets its text: from an override, from a reported type
// known before opening, and from one that arrives when the dialog is already visible.
void tst_EditTypeDialog::opensWithTheWholeType_data()
{
    QTest::addColumn<bool>("fortran");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("override");
    QTest::addColumn<bool>("reportedLate");
    QTest::newRow("Fortran override")
        << true << "integer(kind=4)(10,*)" << "integer(kind=4)(10,10)" << false;
    QTest::newRow("C++ reported")
        << false << "std::map<std::string, std::vector<unsigned long>> *" << QString() << false;
    // The answer arrives once the dialog is open, into an empty field.
    QTest::newRow("C++ reported late")
        << false << "std::map<std::string, std::vector<unsigned long>> *" << QString() << true;
}

void tst_EditTypeDialog::opensWithTheWholeType()
{
    QFETCH(bool, fortran);
    QFETCH(QString, reported);
    QFETCH(QString, override);
    QFETCH(bool, reportedLate);
    EditTypeDialog dialog(nullptr, "typeDialog");
    // Name and mode are set before the types, since the Fortran form of a type contains the name:
    // "integer(kind=4)(10,10)" for arr reads "integer arr(kind=4)(10,10)".
    dialog.setVariableName(QStringLiteral("arr"));
    dialog.setFortranMode(fortran);
    if (!reportedLate)
        dialog.setOldTypeName(reported);
    dialog.setNewTypeName(override);
    dialog.show();
    // Whether text fits depends on the real geometry, which is settled once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (reportedLate)
        dialog.setOldTypeName(reported);

    QLineEdit *edit = field(dialog);
    QVERIFY(!edit->text().isEmpty());
    // The type in view from its first word, and the buttons inside.
    QTRY_VERIFY(wholetext::fieldShowsWholeText(edit));
    // The helper names a button that sticks out of the dialog, so an empty string is the good
    // result.
    QCOMPARE(wholetext::buttonOutside(&dialog), QString());
}

void tst_EditTypeDialog::mungeAndUnmunge_data()
{
    QTest::addColumn<bool>("fortran");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("takenBack");
    // The name goes in front of the bracket, after a blank. Taking it out leaves that blank
    // behind, so "real(kind=8)" returns as "real (kind=8)" and the round trip is not exact.
    QTest::newRow("kind") << true << "real(kind=8)"
                          << "x"
                          << "real x(kind=8)"
                          << "real (kind=8)";
    // With no bracket the name is appended. The blank in front of it stays after removal, which
    // gives "integer " with a trailing blank.
    QTest::newRow("plain") << true << "integer"
                           << "n"
                           << "integer n"
                           << "integer ";
    // A blank already in front of the bracket is not doubled, so here the round trip does give
    // back the original text.
    QTest::newRow("space before bracket") << true << "integer (10)"
                                          << "a"
                                          << "integer a(10)"
                                          << "integer (10)";
    // With two bracket groups the name goes before the first one, even though the second holds the
    // bounds.
    QTest::newRow("bounds") << true << "integer(4) (1:10)"
                            << "arr"
                            << "integer arr(4) (1:10)"
                            << "integer (4) (1:10)";
    // The bracket rule needs the type to end in a bracket. This one ends in "x", so the name goes
    // to the end and the length in brackets is left alone.
    QTest::newRow("not ending in bracket") << true << "character(len=5) x"
                                           << "s"
                                           << "character(len=5) x s"
                                           << "character(len=5) x ";
    // The first whole-word match is the type word.
    QTest::newRow("name is a type word") << true << "real"
                                         << "real"
                                         << "real real"
                                         << " real";
    // In "real real" the first match is removed, which leaves " real" with its leading blank, not
    // "real ".
    QTest::newRow("name inside a word") << true << "integer"
                                        << "int"
                                        << "integer int"
                                        << "integer ";
    // The dot belongs to the name, which is inserted and removed as one piece.
    QTest::newRow("special characters") << true << "real"
                                        << "a.b"
                                        << "real a.b"
                                        << "real ";
    // Outside Fortran mode both directions hand the text back untouched, although it has the same
    // form as the first row.
    QTest::newRow("not fortran") << false << "real(kind=8)"
                                 << "x"
                                 << "real(kind=8)"
                                 << "real(kind=8)";
}

void tst_EditTypeDialog::mungeAndUnmunge()
{
    QFETCH(bool, fortran);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, takenBack);
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setFortranMode(fortran);
    QCOMPARE(dialog.fortranMode(), fortran);
    QCOMPARE(dialog.mungeFortranType(type, name), shown);
    // The input is the expected text from the table, not the result of the line above, so the two
    // directions are checked separately.
    QCOMPARE(dialog.unmungeFortranType(shown, name), takenBack);
    // A text without the name comes back unchanged.
    QCOMPARE(dialog.unmungeFortranType(QStringLiteral("logical"), name), QString("logical"));
}

void tst_EditTypeDialog::reportedTypeFillsAnEmptyField()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setFortranMode(true);
    dialog.setVariableName(QStringLiteral("x"));
    // A null override asks the dialog to show the reported type, but none is known yet, so the
    // field stays empty. This call also sets the baseline that Reset compares with.
    dialog.setNewTypeName(QString());
    QVERIFY(field(dialog)->text().isEmpty());
    QVERIFY(oldTypeLabel(dialog)->text().isEmpty());
    // No answer yet and an empty field: no override.
    QVERIFY(dialog.newTypeName().isNull());

    dialog.setOldTypeName(QStringLiteral("real(kind=8)"));
    QCOMPARE(oldTypeLabel(dialog)->text(), QString("real x(kind=8)"));
    QCOMPARE(field(dialog)->text(), QString("real x(kind=8)"));
    // The field reads "real x(kind=8)", and without the name that is "real (kind=8)", which
    // differs from the reported "real(kind=8)" by a blank. It still has to count as unchanged, so
    // that blank must not turn into an override.
    QVERIFY(dialog.newTypeName().isNull());
    // The field was filled after the baseline: the dialog counts as modified.
    QVERIFY(resetButton(dialog)->isEnabled());

    field(dialog)->setText(QStringLiteral("real x(kind=4)"));
    // A real edit gives the field's text without the name, including the blank the name leaves
    // behind.
    QCOMPARE(dialog.newTypeName(), QString("real (kind=4)"));
}

void tst_EditTypeDialog::overrideIsShownInFortranForm()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setFortranMode(true);
    dialog.setVariableName(QStringLiteral("x"));
    dialog.setNewTypeName(QStringLiteral("real(kind=8)"));
    QCOMPARE(field(dialog)->text(), QString("real x(kind=8)"));
    // The reported type never came: the field's text is the override.
    QCOMPARE(dialog.newTypeName(), QString("real (kind=8)"));

    // The reported type leaves a filled field alone.
    dialog.setOldTypeName(QStringLiteral("real(kind=4)"));
    QCOMPARE(oldTypeLabel(dialog)->text(), QString("real x(kind=4)"));
    QCOMPARE(field(dialog)->text(), QString("real x(kind=8)"));
    QCOMPARE(dialog.newTypeName(), QString("real (kind=8)"));
    // Back at the override it was opened with: not modified.
    field(dialog)->setText(QStringLiteral("real x(kind=2)"));
    QVERIFY(resetButton(dialog)->isEnabled());
    field(dialog)->setText(QStringLiteral("real x(kind=8)"));
    QVERIFY(!resetButton(dialog)->isEnabled());
    // Reset goes back to the reported type: no override.
    dialog.reset();
    // The field now holds the reported type, kind 4, instead of the kind 8 it was opened with.
    // Reset thus removes an existing override and does not merely undo edits.
    QVERIFY(dialog.newTypeName().isNull());
}

void tst_EditTypeDialog::unchangedFieldMeansNoOverride()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setVariableName(QStringLiteral("p"));
    dialog.setOldTypeName(QStringLiteral("std::vector<int> *"));
    // Types are shown as written, never as markup.
    QCOMPARE(oldTypeLabel(dialog)->textFormat(), Qt::PlainText);
    // Here the reported type is known before the override is set, so filling the field is part of
    // the baseline. That is why Reset goes off again below when the text returns, unlike in
    // reportedTypeFillsAnEmptyField.
    dialog.setNewTypeName(QString());
    QCOMPARE(field(dialog)->text(), QString("std::vector<int> *"));
    QVERIFY(dialog.newTypeName().isNull());

    // The star lands at the end of the text and makes a pointer to a pointer, typed through key
    // events as a user would.
    QTest::keyClicks(field(dialog), QStringLiteral("*"));
    QCOMPARE(dialog.newTypeName(), QString("std::vector<int> **"));
    QVERIFY(resetButton(dialog)->isEnabled());
    field(dialog)->setText(QStringLiteral("std::vector<int> *"));
    QVERIFY(!resetButton(dialog)->isEnabled());
    QVERIFY(dialog.newTypeName().isNull());
}

void tst_EditTypeDialog::languagesOutsideTheBoxAreIgnored_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("python") << int(LanguagePython);
    QTest::newRow("unknown") << int(LanguageUnknown);
    // The cast of 42 gives a value that no enumerator has, which the dialog must survive like the
    // known languages it does not offer.
    QTest::newRow("outside the enumeration") << 42;
}

void tst_EditTypeDialog::languagesOutsideTheBoxAreIgnored()
{
    QFETCH(int, language);
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setVariableName(QStringLiteral("x"));
    dialog.setOldTypeName(QStringLiteral("int"));
    dialog.setNewTypeName(QString());
    // Moves the selection and the index that counts as unmodified together. If only the selection
    // moved, Reset would remain enabled below with the text back at "int".
    dialog.setLanguage(LanguageC);
    QCOMPARE(dialog.getLanguage(), LanguageC);
    dialog.setLanguage(LanguageTag(language));
    QCOMPARE(dialog.getLanguage(), LanguageC);
    // The selection and the remembered index did not move: not modified.
    field(dialog)->setText(QStringLiteral("long"));
    QVERIFY(resetButton(dialog)->isEnabled());
    field(dialog)->setText(QStringLiteral("int"));
    QVERIFY(!resetButton(dialog)->isEnabled());
}

// Three states are in play: opened with "long" and C++, edited to "short" and Fortran. Reset
// returns to neither the opening state nor the edit, but to the reported type "int" and the
// automatic language, which means no override.
void tst_EditTypeDialog::resetAfterAnotherLanguage()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setVariableName(QStringLiteral("x"));
    dialog.setOldTypeName(QStringLiteral("int"));
    dialog.setNewTypeName(QStringLiteral("long"));
    dialog.setLanguage(LanguageCxx);
    // Choosing an entry through the box, as the user does, changes the selection but not the
    // remembered one. Index 3 is Fortran.
    languageBox(dialog)->setCurrentIndex(3);
    QCOMPARE(dialog.getLanguage(), LanguageFortran);
    field(dialog)->setText(QStringLiteral("short"));
    QVERIFY(resetButton(dialog)->isEnabled());
    resetButton(dialog)->click();
    QCOMPARE(field(dialog)->text(), QString("int"));
    QCOMPARE(dialog.getLanguage(), LanguageAuto);
    QVERIFY(dialog.newTypeName().isNull());
}

void tst_EditTypeDialog::labelsFollowTheRow()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    // Characters that mean something in markup and in mnemonics are used on purpose, so that a
    // label or tip that interprets them would show a different text.
    dialog.setVariableName(QStringLiteral("a <b> & c"));
    auto *name = dialog.findChild<ElidedLabel *>("variableTextLabel");
    QCOMPARE(name->text(), QString("a <b> & c"));
    // The tip shows the name as written, never read as markup.
    QTextDocument nameTip;
    nameTip.setHtml(name->toolTip());
    QCOMPARE(nameTip.toPlainText(), QString("Variable: a <b> & c"));
    QLabel *rowLabel = dialog.findChild<QLabel *>("textLabel1");
    dialog.setExpression(true);
    QCOMPARE(rowLabel->text(), QString("Expression:"));
    dialog.setExpression(false);
    QCOMPARE(rowLabel->text(), QString("Variable:"));

    QLabel *languageLabel = dialog.findChild<QLabel *>("textLabel1_2");
    // A member row cannot have a language of its own. Box and label are disabled together, and
    // both explain why in their tip.
    dialog.setTopLevelItem(false);
    QVERIFY(!languageBox(dialog)->isEnabled());
    QVERIFY(!languageLabel->isEnabled());
    const QString tip("The language can only be set for top-level items in a view");
    QCOMPARE(languageBox(dialog)->toolTip(), tip);
    QCOMPARE(languageLabel->toolTip(), tip);
    // The dialog can be switched back, and the tip must go along with the restriction.
    dialog.setTopLevelItem(true);
    QVERIFY(languageBox(dialog)->isEnabled());
    QVERIFY(languageLabel->isEnabled());
    QVERIFY(languageBox(dialog)->toolTip().isEmpty());
    QVERIFY(languageLabel->toolTip().isEmpty());
}

void tst_EditTypeDialog::helpAsksForItsPage()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    QSignalSpy help(&dialog, &EditTypeDialog::launchAssistant);
    // The click reaches the dialog's own signal with page and anchor. The opener passes it on,
    // which openerAppliesTheNewType checks.
    dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QString("kiv/variables_and_data/viewing_array_data.html#view-array-data"));
}

void tst_EditTypeDialog::languageChangeKeepsTheChoice()
{
    EditTypeDialog dialog(nullptr, "typeDialog");
    dialog.setLanguage(LanguageFortran);
    // Stands in for a change of the application's language. The dialog has to translate its texts
    // again without adding the four entries a second time or losing the selection.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(languageBox(dialog)->count(), 4);
    QCOMPARE(dialog.getLanguage(), LanguageFortran);
    QCOMPARE(dialog.windowTitle(), QString("Edit Type / Language"));
}

void tst_EditTypeDialog::openerAppliesTheNewType()
{
    Pane pane;
    // One Fortran row, x, is put into the model directly, so that the get type command is left as
    // the back end's part in this test.
    populate(*pane.model(), QStringLiteral("x=1.5"), LanguageFortran,
             QStringLiteral("real(kind=8)"));
    pane.fixture.backend.setAnswer(CMD_GET_TYPE, typeAnswer(QStringLiteral("real(kind=8)")));
    QSignalSpy help(pane.ui(), &KIVVariableUi::launchAssistant);
    QString shownType;
    QString fieldText;
    bool answered = false;
    // Installed before editType, which blocks until the dialog closes. Values are copied out and
    // compared afterwards, because a failing check in the lambda would leave just the lambda and
    // the dialog would stay open.
    answerNextModal<EditTypeDialog>(this, [&](EditTypeDialog *dialog) {
        // The wait below runs the event loop, in which this callback could be entered again. The
        // flag makes its body run once.
        if (std::exchange(answered, true))
            return;
        // The reported type comes while the dialog is up.
        (void)QTest::qWaitFor([dialog] { return !oldTypeLabel(*dialog)->text().isEmpty(); }, 5000);
        shownType = oldTypeLabel(*dialog)->text();
        fieldText = field(*dialog)->text();
        // Help does not close the dialog, so the edits can go on after it.
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Help)->click();
        field(*dialog)->setText(QStringLiteral("real x(kind=4)"));
        // Index 1 is C. The row was Fortran, so the language override is told apart from what the
        // row already had.
        languageBox(*dialog)->setCurrentIndex(1);
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pane.ui()->editType(pane.model()->index(0, 0));
    QCOMPARE(shownType, QString("real x(kind=8)"));
    QCOMPARE(fieldText, QString("real x(kind=8)"));
    QCOMPARE(help.count(), 1);
    const QList<ScriptedBackend::Sent> asked = pane.fixture.backend.sentNamed(CMD_GET_TYPE);
    QCOMPARE(asked.size(), 1);
    // The command asks for the plain variable name, and it goes to rank 0 alone although the group
    // has two ranks.
    QCOMPARE(asked.first().parameters.value("var").toString(), QString("x"));
    QCOMPARE(asked.first().nodes, ranks("0"));
    const VariableItem item = pane.model()->variableItem(pane.model()->index(0, 0));
    // The name is taken out before the type is stored, leaving "real (kind=4)" and not the text in
    // the field.
    QCOMPARE(item.overrideType(), QString("real (kind=4)"));
    QCOMPARE(item.overrideLanguage(), LanguageC);
}

void tst_EditTypeDialog::openerLeavesTheRowOnCancel()
{
    Pane pane;
    // An automatic language with "(" subscripts is shown the Fortran way;
    // a member row takes no language.
    VProcess::updateArrayChar(LanguageFortran);
    populate(*pane.model(), QStringLiteral("s{n=3}"), LanguageAuto, QStringLiteral("integer"));
    // The text "s{n=3}" gives a row s with one child n, so the member is row 0 below row 0.
    const QModelIndex member = pane.model()->index(0, 0, pane.model()->index(0, 0));
    QVERIFY(member.isValid());
    pane.fixture.backend.setAnswer(CMD_GET_TYPE, typeAnswer(QStringLiteral("integer")));
    QString shownType;
    // Starts out true so that the check for a disabled box fails if the callback does not run.
    bool languageEnabled = true;
    bool answered = false;
    answerNextModal<EditTypeDialog>(this, [&](EditTypeDialog *dialog) {
        if (std::exchange(answered, true))
            return;
        (void)QTest::qWaitFor([dialog] { return !oldTypeLabel(*dialog)->text().isEmpty(); }, 5000);
        // The text "integer n" shows that the name used is that of the member, without its parent
        // s.
        shownType = oldTypeLabel(*dialog)->text();
        languageEnabled = languageBox(*dialog)->isEnabled();
        field(*dialog)->setText(QStringLiteral("logical"));
        // The field was changed to "logical" just before, so the empty override at the end proves
        // that Cancel discards an edit and not just an untouched field.
        dialog->reject();
    });
    pane.ui()->editType(member);
    QCOMPARE(shownType, QString("integer n"));
    QVERIFY(!languageEnabled);
    QVERIFY(pane.model()->variableItem(member).overrideType().isEmpty());
}

// The request is still out when the dialog closes. Its answer must neither touch the destroyed
// dialog nor set an override in the row.
void tst_EditTypeDialog::lateTypeAnswerIsDropped()
{
    Pane pane;
    populate(*pane.model(), QStringLiteral("x=1"), LanguageC);
    pane.fixture.backend.setAnswer(CMD_GET_TYPE, typeAnswer(QStringLiteral("int")));
    pane.fixture.backend.setHoldAnswers(true);
    bool busy = false;
    answerNextModal<EditTypeDialog>(this, [&busy](EditTypeDialog *dialog) {
        // The dialog counts as busy while the type is being fetched. Reading this needs the answer
        // to be held, or it could arrive first.
        busy = dialog->isBusy();
        dialog->reject();
    });
    pane.ui()->editType(pane.model()->index(0, 0));
    QVERIFY(busy);
    QCOMPARE(pane.fixture.backend.sentNamed(CMD_GET_TYPE).size(), 1);
    // The dialog is gone: the answer reaches nothing.
    pane.fixture.backend.release();
    // Nothing is expected to happen, so there is no condition to wait for. A fixed time lets the
    // event loop deliver the released answer.
    QTest::qWait(50);
    QVERIFY(pane.model()->variableItem(pane.model()->index(0, 0)).overrideType().isEmpty());
}

// The dialogs need a QApplication, which this main creates before the slots run.
QTEST_MAIN(tst_EditTypeDialog)
#include "tst_edittypedialog.moc"
