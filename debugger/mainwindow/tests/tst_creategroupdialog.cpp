// The dialog that names a new process group and picks its ranks, over a
// session of eight ranks on the scripted back end: rank checks, unique
// names with their fix-up, editing, the subgroup heading and the height.
#include "debugger/mainwindow/creategroupdialog.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/nomenclature.h"
#include "common/widgets/rankswidget.h"
#include "debugger/session/vprocessgroup.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

// Qt Test calls init() and cleanup() around each test and each data row, so no session or group
// passes from one to the next. A slot ending in _data supplies the rows for the test of the same
// name. The session and the groups are members because a failed check returns from the test at
// once, and cleanup() must still find them.
class TestCreateGroupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithAllRanksAndTheProposedName();
    void noRanksToOfferCannotBeAccepted();
    void rankTextDecidesTheAcceptButton_data();
    void rankTextDecidesTheAcceptButton();
    void takenNamesGiveNoName_data();
    void takenNamesGiveNoName();
    void fixupNumbersATakenName_data();
    void fixupNumbersATakenName();
    void returnInTheNameFieldFixesItUp();
    void editingKeepsItsOwnName();
    void subgroupHeadingNamesTheGroup();
    void heightFollowsTheContent();
    void runsModallyAndHandsBackTheChoice();
    void helpAsksForThePage();

private:
    std::unique_ptr<SessionFixture> fixture;
    // Declared after the session, so that the groups also go first if the test object itself is
    // destroyed.
    std::vector<std::unique_ptr<VProcessGroup>> groups;

    // Constructing a group is enough for its name to count as taken; the tests register it nowhere
    // else.
    void makeGroups(const QStringList &names)
    {
        for (const QString &name : names)
            groups.push_back(std::make_unique<VProcessGroup>(name, QColor()));
    }
};

namespace {

// Finds a child at any depth by its type and object name, so the names passed here must match
// those the dialog gives its widgets.
template<typename W> W *field(QWidget *dialog, const char *name)
{
    W *widget = dialog->findChild<W *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

QLineEdit *rankEdit(QWidget *dialog)
{
    // The line edit inside the ranks widget is looked up by type alone, which relies on the widget
    // holding just one.
    return field<RanksWidget>(dialog, "mRanksWidget")->findChild<QLineEdit *>();
}

void typeRanks(QWidget *dialog, const QString &text)
{
    // Set rather than typed: the editor's own validator would refuse some
    // of these keys, while a paste or a stored text reaches it whole.
    rankEdit(dialog)->setText(text);
}

} // namespace

void TestCreateGroupDialog::init()
{
    // The ranks are 0 to 7; the tests count on 7 being the last valid one unless they call
    // setRanks().
    fixture = std::make_unique<SessionFixture>(8);
}

void TestCreateGroupDialog::cleanup()
{
    // Taken from the back, so the newest group goes first, and all go before the session is torn
    // down; vector::clear() promises no such order.
    while (!groups.empty())
        groups.pop_back();
    fixture.reset();
}

void TestCreateGroupDialog::startsWithAllRanksAndTheProposedName()
{
    CreateGroupDialog dialog(nullptr, QStringLiteral("Solvers"));
    QCOMPARE(dialog.objectName(), QStringLiteral("CreateGroupDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a New Group"));
    // The word for the processes comes from Nomenclature, as it can differ with the kind of job,
    // so the test asks for it instead of spelling it out.
    QCOMPARE(field<QLabel>(&dialog, "createLabel")->text(),
             QStringLiteral("Create a group with these %1:")
                 .arg(Nomenclature::process(false, true, false, true)));
    QCOMPARE(field<QLineEdit>(&dialog, "mGroupNameEdit")->text(), QStringLiteral("Solvers"));
    QCOMPARE(dialog.getRanksSelected(), ranks("0-7"));
    // The proposed name comes back because no group has it; a taken one would give an empty name,
    // as takenNamesGiveNoName() checks.
    QCOMPARE(dialog.getGroupName(), QStringLiteral("Solvers"));
    auto *accept = field<QPushButton>(&dialog, "mAcceptButton");
    QCOMPARE(accept->text(), QStringLiteral("&Create Group"));
    QVERIFY(accept->isDefault());
    QVERIFY(accept->isEnabled());
    QVERIFY(!field<QPushButton>(&dialog, "mCancelButton")->isDefault());
}

void TestCreateGroupDialog::noRanksToOfferCannotBeAccepted()
{
    // Without a session there are no ranks: the editor starts empty, which
    // is no rank list, and the button must say so from the start.
    fixture.reset();
    QVERIFY(VProcess::getAllRanks().isEmpty());
    CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
    QCOMPARE(rankEdit(&dialog)->text(), QString());
    QVERIFY(!field<QPushButton>(&dialog, "mAcceptButton")->isEnabled());
    QCOMPARE(dialog.getRanksSelected(), CompactSet<int>());

    // Chosen ranks that are none of the valid ones leave it empty too.
    dialog.setRanks(ranks("5-6"), ranks("0-3"));
    // The first argument is the choice, the second the valid ranks: 5-6 and 0-3 have no rank in
    // common, so nothing is left to accept.
    QVERIFY(!field<QPushButton>(&dialog, "mAcceptButton")->isEnabled());
    dialog.setRanks(ranks("1-2"), ranks("0-3"));
    // With 1-2 inside 0-3 the button comes back, so its state follows each setRanks() call and not
    // just the dialog's opening.
    QVERIFY(field<QPushButton>(&dialog, "mAcceptButton")->isEnabled());
}

void TestCreateGroupDialog::rankTextDecidesTheAcceptButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("selected");

    QTest::newRow("valid range") << "1-3" << true << "1-3";
    QTest::newRow("valid list") << "0,2,5-6" << true << "0,2,5-6";
    // The button and the selection are judged apart: 9 is beyond rank 7 and disables the button,
    // yet the valid 2 is still reported.
    QTest::newRow("outside the valid ranks") << "2,9" << false << "2";
    // A text that does not parse selects nothing at all, not even the 1 it begins with.
    QTest::newRow("does not parse") << "1-x" << false << "";
    QTest::newRow("words") << "abc" << false << "";
}

void TestCreateGroupDialog::rankTextDecidesTheAcceptButton()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QString, selected);

    CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
    // Replaces the full rank list the dialog opened with, so both checks below depend on the row's
    // text alone.
    typeRanks(&dialog, text);
    QCOMPARE(field<QPushButton>(&dialog, "mAcceptButton")->isEnabled(), enabled);
    QCOMPARE(dialog.getRanksSelected(), ranks(selected));
}

void TestCreateGroupDialog::takenNamesGiveNoName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");

    // Names are compared exactly, so a difference in case or a trailing blank makes another name.
    // In each row, an expected name equal to the proposed one means that the name is free.
    const QStringList existing {QStringLiteral("All"), QStringLiteral("Workers")};
    QTest::newRow("free") << existing << "Solvers"
                          << "Solvers";
    QTest::newRow("taken") << existing << "Workers"
                           << "";
    QTest::newRow("other case is free") << existing << "workers"
                                        << "workers";
    QTest::newRow("trailing blank is another name") << existing << "Workers "
                                                    << "Workers ";
    QTest::newRow("empty is free") << existing << ""
                                   << "";
    QTest::newRow("differ only in case, both free") << QStringList {QStringLiteral("a")} << "A"
                                                    << "A";
    QTest::newRow("lower-case twin") << QStringList {QStringLiteral("A")} << "a"
                                     << "a";
}

void TestCreateGroupDialog::takenNamesGiveNoName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);

    // The groups come first, so that a proposed name is already taken when the dialog opens.
    makeGroups(existing);
    CreateGroupDialog dialog(nullptr, proposed);
    QCOMPARE(dialog.getGroupName(), expected);
    // A taken name is not refused as the user types, only marked unfinished.
    QCOMPARE(field<QLineEdit>(&dialog, "mGroupNameEdit")->hasAcceptableInput(),
             expected == proposed);
    QCOMPARE(field<QLineEdit>(&dialog, "mGroupNameEdit")->text(), proposed);
}

void TestCreateGroupDialog::fixupNumbersATakenName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fixed");

    // The fix-up appends a blank and a number, starting at 2, since the group that already has the
    // plain name counts as the first.
    QTest::newRow("first number") << QStringList {"Workers"} << "Workers"
                                  << "Workers 2";
    QTest::newRow("next free number")
        << QStringList {"Workers", "Workers 2", "Workers 3"} << "Workers"
        << "Workers 4";
    // The lowest free number wins: with "Workers" and "Workers 3" taken, 2 is used and not 4.
    QTest::newRow("gap is used") << QStringList {"Workers", "Workers 3"} << "Workers"
                                 << "Workers 2";
    // A number at the end of the typed name is part of the name and is not counted up, hence
    // "Workers 2 2" and not "Workers 3".
    QTest::newRow("numbered name gets a number of its own")
        << QStringList {"Workers 2"} << "Workers 2"
        << "Workers 2 2";
    QTest::newRow("free name unchanged") << QStringList {"Workers"} << "Solvers"
                                         << "Solvers";
    QTest::newRow("taken empty name") << QStringList {""} << ""
                                      << " 2";
}

void TestCreateGroupDialog::fixupNumbersATakenName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QString, fixed);

    makeGroups(existing);
    // The validator is tried by itself, without a dialog; it looks at the groups that exist, and
    // fixup() changes the text in place.
    GroupNameValidator validator;
    QString text = typed;
    validator.fixup(text);
    QCOMPARE(text, fixed);
    int pos = 0;
    // The fixed name must pass the same validator, or the line edit would still hold it to be
    // unfinished. validate() takes its position by reference, hence the variable.
    QCOMPARE(validator.validate(text, pos), QValidator::Acceptable);
}

void TestCreateGroupDialog::returnInTheNameFieldFixesItUp()
{
    makeGroups({QStringLiteral("Workers")});
    CreateGroupDialog dialog(nullptr, QStringLiteral("Workers"));
    QCOMPARE(dialog.getGroupName(), QString());
    auto *edit = field<QLineEdit>(&dialog, "mGroupNameEdit");
    // On Return a QLineEdit whose input is not acceptable calls its validator's fixup(), which is
    // what turns the taken name into a free one here.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("Workers 2"));
    QCOMPARE(dialog.getGroupName(), QStringLiteral("Workers 2"));
}

void TestCreateGroupDialog::editingKeepsItsOwnName()
{
    makeGroups({QStringLiteral("All"), QStringLiteral("Workers"), QStringLiteral("Solvers")});
    CreateGroupDialog dialog(nullptr, QStringLiteral("Workers"));
    // From here on "Workers" is allowed although a group has it, because it is the name of the
    // group being edited.
    dialog.setEditing(QStringLiteral("Workers"));
    dialog.setRanks(ranks("2-3"), ranks("0-5"));
    QCOMPARE(field<QPushButton>(&dialog, "mAcceptButton")->text(), QStringLiteral("&Edit Group"));
    // Editing changes the button's text but leaves the window title alone.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a New Group"));
    QCOMPARE(dialog.getGroupName(), QStringLiteral("Workers"));
    QCOMPARE(dialog.getRanksSelected(), ranks("2-3"));

    auto *edit = field<QLineEdit>(&dialog, "mGroupNameEdit");
    // The exception covers the edited group's own name only; that of another group stays taken.
    edit->setText(QStringLiteral("Solvers"));
    QCOMPARE(dialog.getGroupName(), QString());
    edit->setText(QStringLiteral("Renamed"));
    QCOMPARE(dialog.getGroupName(), QStringLiteral("Renamed"));

    // Ranks outside the valid ones are not shown, and typing one disables.
    typeRanks(&dialog, QStringLiteral("4-7"));
    // The valid ranks are those given to setRanks(), 0-5, not the session's 0-7, so 6 and 7 are
    // out of range here.
    QVERIFY(!field<QPushButton>(&dialog, "mAcceptButton")->isEnabled());
}

void TestCreateGroupDialog::subgroupHeadingNamesTheGroup()
{
    CreateGroupDialog dialog(nullptr, QStringLiteral("Sub"));
    dialog.setFromText(QStringLiteral("Workers"));
    // Pins the word that the expected headings below spell out, so that a change of wording shows
    // up here first.
    QCOMPARE(Nomenclature::process(false, true, false, true), QStringLiteral("processes"));
    QCOMPARE(field<QLabel>(&dialog, "createLabel")->text(),
             QStringLiteral("Create a subgroup of Workers using these processes:"));
    // A group's name is shown as written, never read as markup.
    dialog.setFromText(QStringLiteral("<b>a&amp;\nb"));
    QCOMPARE(field<QLabel>(&dialog, "createLabel")->text(),
             QStringLiteral("Create a subgroup of <b>a&amp;\nb using these processes:"));
    // text() returns the same string in either format, so this check is the one that shows the
    // label will not render the tags; QLabel's default would detect them as rich text.
    QCOMPARE(int(field<QLabel>(&dialog, "createLabel")->textFormat()), int(Qt::PlainText));
}

void TestCreateGroupDialog::heightFollowsTheContent()
{
    CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets layout requests still in the queue take effect before the height is measured.
    QCoreApplication::processEvents();
    const int height = dialog.minimumSizeHint().height();
    QCOMPARE(dialog.height(), height);
    // Equal limits fix the height, so the resize() below, which asks for 200 pixels more, is cut
    // back to it.
    QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
    dialog.resize(dialog.width(), height + 200);
    QCOMPARE(dialog.height(), height);

    // A taller heading asks for a new layout, and the height follows it.
    auto *heading = field<QLabel>(&dialog, "createLabel");
    heading->setText(heading->text() + QStringLiteral("\nsecond line\nthird line"));
    // The new layout arrives through a posted event, not within setText(), so the check is
    // repeated until the height has grown.
    QTRY_VERIFY(dialog.height() > height);
    QCOMPARE(dialog.height(), dialog.minimumSizeHint().height());
}

void TestCreateGroupDialog::runsModallyAndHandsBackTheChoice()
{
    makeGroups({QStringLiteral("All")});
    CreateGroupDialog dialog(nullptr, QStringLiteral("All"));
    // Arranged before exec(), which does not return until the dialog is closed; the answer has to
    // come from inside its event loop.
    answerNextModal<CreateGroupDialog>(this, [](CreateGroupDialog *shown) {
        field<QLineEdit>(shown, "mGroupNameEdit")->setText(QStringLiteral("Evens"));
        typeRanks(shown, QStringLiteral("0,2,4,6"));
        QTest::mouseClick(field<QPushButton>(shown, "mAcceptButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Name and ranks are read after the dialog has closed, so it must keep its fields until it is
    // destroyed.
    QCOMPARE(dialog.getGroupName(), QStringLiteral("Evens"));
    QCOMPARE(dialog.getRanksSelected(), ranks("0,2,4,6"));

    // The same dialog is run a second time, so a new answer is needed; this one cancels.
    answerNextModal<CreateGroupDialog>(this, [](CreateGroupDialog *shown) {
        QTest::mouseClick(field<QPushButton>(shown, "mCancelButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestCreateGroupDialog::helpAsksForThePage()
{
    CreateGroupDialog dialog(nullptr, QStringLiteral("G"));
    QSignalSpy help(&dialog, &CreateGroupDialog::launchAssistant);
    QTest::mouseClick(field<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);
    // A failed count ends the test here, so at(0) below is not reached with an empty list.
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/controlling_program_execution/process_control_and_process_groups"
                            ".html#process-control-and-process-groups"));
}

// QTEST_MAIN supplies main() and the application object that the widgets need. As the class has
// Q_OBJECT in a source file, its moc code is included after the definition.
QTEST_MAIN(TestCreateGroupDialog)
#include "tst_creategroupdialog.moc"
