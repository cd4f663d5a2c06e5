// The System page: the MPI implementation list and its launcher row, the
// debugger list, the launch options and the attach hosts file chooser.
#include "optionsfixture.h"

#include "common/remote/remotelaunchmanager.h"
#include "testing/fakeportal.h"

#include <QDialogButtonBox>
#include <QScopeGuard>
#include <QtTest>

namespace {

// QComboBox marks the separators it inserts by storing the word "separator" under this role; there
// is no public query for it.
bool isSeparator(const QComboBox *box, int index)
{
    return box->itemData(index, Qt::AccessibleDescriptionRole).toString()
        == QLatin1String("separator");
}

// The entries with "-" for a separator.
QStringList entries(const QComboBox *box)
{
    // Separators count as items of the box, so a position in the returned list is also the index
    // in the box.
    QStringList texts;
    for (int index = 0; index < box->count(); ++index)
        texts.append(isSeparator(box, index) ? QStringLiteral("-") : box->itemText(index));
    return texts;
}

// The three names have separate uses: the first is stored in the configuration, the second is
// shown in the list, and the third appears in the launcher row. For MPICH the tests see "mpich",
// "MPICH" and "mpiexec".
ScriptedLaunchHost::Mpi mpi(const char *config, const char *display, const char *launcher)
{
    return {QLatin1String(config), QLatin1String(display), QLatin1String(launcher)};
}

} // namespace

// Settings go into the fixture's configuration or scripted host first, then the dialog is made or
// reloaded with setCurrentValues, and OK writes the result back. Checks look at the widgets, at
// the configuration and at the written text, since a value can be right in one and wrong in
// another.
class tst_SystemPage : public QObject
{
    Q_OBJECT

private slots:
    void mpiList_data();
    void mpiList();
    void storedImplementationSelectedAndStored();
    void launcherFromImplementation();
    void overrideEnablesLauncherRow();
    void connectionChangeRefillsList();
    void debuggerList();
    void unknownDebuggerSelectsDefault();
    void namesAndFlagsOfDifferentLengths();
    void rootWorkersDisablesGroupsFile();
    void maxDebuggersPerNodeIsBounded();
    void launchOptionsRoundTrip();
    void okSaysWhereAPathsFolderIsWrong_data();
    void okSaysWhereAPathsFolderIsWrong();
    void nodeListFile_data();
    void nodeListFile();
    void nodeListChooserStartsAtField();
    void launcherChooser();
    void failingLaunchKeepsStoredNames_data();
    void failingLaunchKeepsStoredNames();
};

// The position of the separator is the point of these rows. Normally it follows the first two
// implementations; in brisk launch mode it comes directly after the automatic entry.
void tst_SystemPage::mpiList_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<int>("implementations");
    QTest::addColumn<QStringList>("expected");
    const QString automatic = QStringLiteral("Auto-Detect (Open MPI)");
    QTest::newRow("normal") << false << 4
                            << QStringList {automatic, "Open MPI",  "MPICH",
                                            "-",       "Intel MPI", "SLURM (generic)"};
    QTest::newRow("brisk launch") << true << 4
                                  << QStringList {automatic, "-",         "Open MPI",
                                                  "MPICH",   "Intel MPI", "SLURM (generic)"};
    // With a single implementation the separator follows that one and ends the list, so code
    // walking the list cannot count on an entry after it.
    QTest::newRow("short list") << false << 1 << QStringList {automatic, "Open MPI", "-"};
}

void tst_SystemPage::mpiList()
{
    QFETCH(bool, brisk);
    QFETCH(int, implementations);
    QFETCH(QStringList, expected);
    OptionsFixture f;
    // Takes the first entries of the default list: 4 gives the long lists, 1 leaves only Open MPI.
    f.host.setImplementations(ScriptedLaunchHost::defaultImplementations().mid(0, implementations));
    if (brisk)
        f.config->setBriskLaunchMode();
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "MPIImplementation");
    QCOMPARE(entries(list), expected);
    // The stored "auto" selects the automatic entry.
    QCOMPARE(list->currentIndex(), 0);
    // The text of the automatic entry changes with the detected implementation, here "Auto-Detect
    // (Open MPI)", yet it has to map back to the fixed name "auto".
    QCOMPARE(dialog->displayNameToConfigName(list->currentText()), QStringLiteral("auto"));
}

void tst_SystemPage::storedImplementationSelectedAndStored()
{
    OptionsFixture f;
    // The configuration holds the short name, while the list shows "Intel MPI"; the test covers
    // the translation in both directions.
    f.config->setMPIName(QStringLiteral("intel-mpi"));
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "MPIImplementation");
    QCOMPARE(list->currentText(), QStringLiteral("Intel MPI"));
    list->setCurrentIndex(list->findText(QStringLiteral("SLURM (generic)")));
    dialog->okClicked();
    QCOMPARE(f.config->getMPIName(), QStringLiteral("slurm"));
    // Checks the saved text as well as the object in memory, since OK has to update both.
    QVERIFY(f.writtenText().contains(QStringLiteral("type = slurm\n")));

    // A name the launch host does not know shows as the automatic entry.
    f.config->setMPIName(QStringLiteral("vanished"));
    // Reloads the same dialog, which still has SLURM selected, so the automatic entry can only
    // come from the reload.
    dialog->setCurrentValues();
    QCOMPARE(list->currentIndex(), 0);
}

// The launcher row follows the selected implementation: its label and its example path name the
// program that implementation is started with, mpirun for Open MPI and mpiexec for MPICH.
void tst_SystemPage::launcherFromImplementation()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *check = child<QCheckBox>(dialog.get(), "overrideMpiRunCheckbox");
    auto *list = child<QComboBox>(dialog.get(), "MPIImplementation");
    // Automatic detection finds Open MPI, launched by mpirun.
    QCOMPARE(check->text(), QStringLiteral("&Override default mpirun path: "));
    // Changing the index sends the combo box's change signal, which is enough to update the row;
    // no reload is needed.
    list->setCurrentIndex(list->findText(QStringLiteral("MPICH")));
    QCOMPARE(check->text(), QStringLiteral("&Override default mpiexec path: "));
    QCOMPARE(child<QLineEdit>(dialog.get(), "mpirun")->placeholderText(),
             QStringLiteral("e.g. /usr/local/bin/mpiexec"));
    // isHidden reports whether the widget itself was hidden. The dialog is not shown here, so
    // isVisible would be false for any widget and prove nothing.
    QVERIFY(child<QCheckBox>(dialog.get(), "copyFilesCheckBox")->isHidden());
}

void tst_SystemPage::overrideEnablesLauncherRow()
{
    OptionsFixture f;
    f.config->setMpiRun(QStringLiteral("/opt/mpi/bin/mpirun"), LaunchConfig::Current);
    auto dialog = f.makeDialog();
    auto *check = child<QCheckBox>(dialog.get(), "overrideMpiRunCheckbox");
    auto *field = child<QLineEdit>(dialog.get(), "mpirun");
    auto *browse = child<QPushButton>(dialog.get(), "pathMpiRunBrowseBtn");
    QCOMPARE(field->text(), QStringLiteral("/opt/mpi/bin/mpirun"));
    // A stored path does not switch the override on by itself: the path is displayed, but the row
    // stays disabled until the box is ticked.
    QVERIFY(!check->isChecked());
    QVERIFY(!field->isEnabled());
    QVERIFY(!browse->isEnabled());
    check->setChecked(true);
    QVERIFY(field->isEnabled());
    QVERIFY(browse->isEnabled());
    field->setText(QStringLiteral("/usr/bin/mpirun"));
    dialog->okClicked();
    // The switch and the path are separate settings, and OK has to store both.
    QVERIFY(f.config->overrideMpiRun);
    QCOMPARE(f.config->getMpiRun(LaunchConfig::Current), QStringLiteral("/usr/bin/mpirun"));
}

void tst_SystemPage::connectionChangeRefillsList()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "MPIImplementation");
    // Changing the host's answer does not alter a list that is already filled; the signal below
    // triggers the refill.
    f.host.setImplementations(
        {mpi("cray", "Cray MPT", "aprun"), mpi("openmpi", "Open MPI", "mpirun")});
    // Emitted by hand in place of a real change of connection. The check follows directly, so the
    // list has to be refilled before emit returns.
    emit RemoteLaunchManager::getInstance()->connectionChanged();
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments. The new list has two implementations, so the separator comes last, and the
    // automatic entry now names Cray MPT.
    QCOMPARE(entries(list), (QStringList {"Auto-Detect (Cray MPT)", "Cray MPT", "Open MPI", "-"}));
}

// The list shows descriptions while the configuration keeps short names: "GNU default (gdb)"
// stands for "gdb", and the first entry for "default".
void tst_SystemPage::debuggerList()
{
    OptionsFixture f;
    f.config->setDefaultDebugger(QStringLiteral("gdb"));
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "debuggerName");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("Automatic (recommended)"));
    QCOMPARE(list->currentText(), QStringLiteral("GNU default (gdb)"));
    list->setCurrentIndex(0);
    dialog->okClicked();
    QCOMPARE(f.config->getDefaultDebugger(), QStringLiteral("default"));
    QVERIFY(f.writtenText().contains(QStringLiteral("default debugger = default\n")));
}

// The scripted host does not offer "lldb", so the selection falls back to the automatic entry
// instead of staying empty.
void tst_SystemPage::unknownDebuggerSelectsDefault()
{
    OptionsFixture f;
    f.config->setDefaultDebugger(QStringLiteral("lldb"));
    auto dialog = f.makeDialog();
    QCOMPARE(child<QComboBox>(dialog.get(), "debuggerName")->currentText(),
             QStringLiteral("Automatic (recommended)"));
}

// The host delivers names, configuration names and availability flags as three separate lists. The
// dialog must cope when their lengths differ and let the displayed names decide how many entries
// there are.
void tst_SystemPage::namesAndFlagsOfDifferentLengths()
{
    OptionsFixture f;
    // Three names, two configuration names and one flag. Entries 1 and 2 have no flag and must
    // show as unavailable.
    f.host.setDebuggers({"Automatic (recommended)", "GNU default (gdb)", "Other (other)"},
                        {"default", "gdb"}, {true});
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "debuggerName");
    QCOMPARE(list->count(), 3);
    // Compared as images because QPixmap has no comparison of its contents.
    const QImage tick = getAvailabilityPixmap(true).toImage();
    const QImage cross = getAvailabilityPixmap(false).toImage();
    QVERIFY(!tick.isNull());
    QVERIFY(!cross.isNull());
    // Guards the comparisons below: if both marks looked the same, they would pass whichever icon
    // an entry had.
    QVERIFY(tick != cross);
    // Asking each icon for the mark's own size avoids scaling, which would change the pixels.
    const QSize size = tick.size();
    QCOMPARE(list->itemIcon(0).pixmap(size).toImage(), tick);
    QCOMPARE(list->itemIcon(1).pixmap(size).toImage(), cross);
    QCOMPARE(list->itemIcon(2).pixmap(size).toImage(), cross);
    QCOMPARE(list->itemText(2), QStringLiteral("Other (other)"));
    // More flags than names: every name still once.
    f.host.setDebuggers({"Automatic (recommended)"}, {"default"}, {true, false, true});
    // The box held three entries before this reload. A count of 1 also shows that the old ones
    // were removed and not added to.
    dialog->setCurrentValues();
    QCOMPARE(list->count(), 1);
}

// Ticking the root workers option makes the groups file irrelevant, so its label, field and browse
// button are switched off together, and back on when the tick is removed.
void tst_SystemPage::rootWorkersDisablesGroupsFile()
{
    OptionsFixture f;
    f.config->setGroupsFile(QStringLiteral("$HOME/groups.kgf"));
    auto dialog = f.makeDialog();
    // Shown as stored, not expanded.
    QCOMPARE(dialog->getDefaultGroupFile(), QStringLiteral("$HOME/groups.kgf"));
    auto *check = child<QCheckBox>(dialog.get(), "mRootWorkersCheckBox");
    check->setChecked(true);
    // The widget name is passed as the message, so a failure inside the loop tells which of the
    // three it was.
    for (const char *name : {"groupsFileLbl", "groupsFile", "reqFileList"})
        QVERIFY2(!child<QWidget>(dialog.get(), name)->isEnabled(), name);
    check->setChecked(false);
    for (const char *name : {"groupsFileLbl", "groupsFile", "reqFileList"})
        QVERIFY2(child<QWidget>(dialog.get(), name)->isEnabled(), name);
}

void tst_SystemPage::maxDebuggersPerNodeIsBounded()
{
    OptionsFixture f;
    // Above the upper bound: 70000 has to come back as 65536 after OK, without any edit by the
    // user.
    f.config->setMaxDebuggersPerNode(70000);
    auto dialog = f.makeDialog();
    // The row is hidden, but its value is still written by OK, so the limit applies to users who
    // cannot see the setting.
    QVERIFY(child<QWidget>(dialog.get(), "maxDebuggersPerNodeWidget")->isHidden());
    dialog->okClicked();
    QCOMPARE(f.config->getMaxDebuggersPerNode(), 65536);
    QVERIFY(f.writtenText().contains(QStringLiteral("max debuggers per node = 65536\n")));

    f.config->setMaxDebuggersPerNode(-3);
    dialog->setCurrentValues();
    // The text is compared and not the number, because a value below the range is presented as a
    // word.
    QCOMPARE(child<QSpinBox>(dialog.get(), "maxDebuggersPerNodeSpinBox")->text(),
             QStringLiteral("Auto"));
}

// Changes several options in one go and expects a single OK to store them together. The hosts file
// is loaded with "$HOME" still in it, so saving without an edit would not replace the variable by
// its value.
void tst_SystemPage::launchOptionsRoundTrip()
{
    OptionsFixture f;
    f.config->setNodeListFile(QStringLiteral("$HOME/nodes"));
    auto dialog = f.makeDialog();
    QCOMPARE(child<QLineEdit>(dialog.get(), "nodeListFile")->text(), QStringLiteral("$HOME/nodes"));
    child<QCheckBox>(dialog.get(), "mRootWorkersCheckBox")->setChecked(true);
    child<QCheckBox>(dialog.get(), "useFindArchCheckBox")->setChecked(true);
    child<QCheckBox>(dialog.get(), "cudaSoftwarePreemptionCheckBox")->setChecked(true);
    child<QCheckBox>(dialog.get(), "copyFilesCheckBox")->setChecked(true);
    // The file does not exist, but its folder does, which is enough for OK to accept it.
    // okSaysWhereAPathsFolderIsWrong covers the refusals.
    const QString nodes = f.globals.scratchPath() + QStringLiteral("/no-such-nodes");
    child<QLineEdit>(dialog.get(), "nodeListFile")->setText(nodes);
    dialog->okClicked();
    QVERIFY(f.config->isRootWorkersGroupsEnabled());
    QVERIFY(f.config->useFindArch);
    QVERIFY(f.config->useCudaSoftwarePreemption);
    QVERIFY(f.config->copyFiles);
    QCOMPARE(f.config->getNodeListFile(false), nodes);
}

// An empty warning marks a row in which OK must succeed; its page of -1 is a filler that is not
// looked at. In the other rows the page is the index at which the dialog must stay.
void tst_SystemPage::okSaysWhereAPathsFolderIsWrong_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("warning");
    // Paths below the scratch folder, which "%s" stands for; the scratch
    // folder is the working folder and holds a folder "mpirun". Unanswered:
    // the launch host gives no answer about any path.
    QTest::newRow("hosts file in a missing folder")
        << "nodeListFile" << QString() << "%s/no-such-folder/hosts" << true << 0
        << "The folder \"%s/no-such-folder\" of the attach hosts file "
           "\"%s/no-such-folder/hosts\" does not exist.";
    // The scratch folder itself is given as the file. Its parent exists, so this is caught by a
    // different rule from a missing folder and has its own wording.
    QTest::newRow("hosts file that is a folder")
        << "nodeListFile" << QString() << "%s" << true << 0
        << "The attach hosts file \"%s\" is a folder, not a file.";
    QTest::newRow("groups file in a missing folder")
        << "groupsFile" << QString() << "%s/gone/groups.kgf" << true << 0
        << "The folder \"%s/gone\" of the default groups file \"%s/gone/groups.kgf\" does "
           "not exist.";
    // The only field here on the queue page, hence page 1 where the other refusals have 0.
    QTest::newRow("template in a missing folder")
        << "templateFile" << QString() << "%s/templates/none/pbs.qtf" << true << 1
        << "The folder \"%s/templates/none\" of the submission template file "
           "\"%s/templates/none/pbs.qtf\" does not exist.";
    QTest::newRow("launcher in a missing folder")
        << "mpirun" << QString() << "%s/bin/none/mpirun" << true << 0
        << "The folder \"%s/bin/none\" of the mpirun \"%s/bin/none/mpirun\" does not exist.";
    // The file itself need not exist; only its folder is checked, so a path can be entered before
    // the file is written.
    QTest::newRow("hosts file yet to be written in a folder there")
        << "nodeListFile" << QString() << "%s/hosts" << true << -1 << QString();
    // No answer from the host is not the same as a missing folder. The same path is refused in the
    // first row, but here it must be stored.
    QTest::newRow("hosts file in a missing folder, host unanswered")
        << "nodeListFile" << QString() << "%s/no-such-folder/hosts" << false << -1 << QString();
    // Apart from the surrounding blanks the text equals the stored path, so it counts as unchanged
    // and is let through although its folder is missing.
    QTest::newRow("stored hosts file in a missing folder, typed with blanks")
        << "nodeListFile" << "%s/later/hosts" << " %s/later/hosts " << true << -1 << QString();
    // A bare command has no folder to check. The working folder contains a folder "mpirun", so
    // treating the word as a relative path would wrongly report a folder in place of a file.
    QTest::newRow("launcher command without a folder")
        << "mpirun" << QString() << "mpirun" << true << -1 << QString();
}

// OK with a path whose folder is wrong: the warning names it, the dialog
// stays on the field's page with every text as typed, and nothing is stored.
// Any other path is stored as typed.
void tst_SystemPage::okSaysWhereAPathsFolderIsWrong()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, answered);
    QFETCH(int, page);
    QFETCH(QString, warning);
    OptionsFixture f;
    const QString scratch = f.globals.scratchPath();
    // QFETCH makes local copies, so replacing the placeholder here leaves the table alone. A
    // warning can contain it twice, and replace handles every occurrence.
    stored.replace(QStringLiteral("%s"), scratch);
    typed.replace(QStringLiteral("%s"), scratch);
    warning.replace(QStringLiteral("%s"), scratch);
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir(scratch).mkdir(QStringLiteral("mpirun")));
    QVERIFY(QDir::setCurrent(scratch));
    // A failing check returns early, so the working folder is restored by a guard and not by a
    // last statement. The guard is declared after the fixture and therefore runs before the
    // fixture is destroyed.
    const auto back = qScopeGuard([&workingFolder] { QDir::setCurrent(workingFolder); });
    // The other paths are emptied so that a warning can only come from the field under test.
    f.config->setNodeListFile(QString());
    f.config->setQueueTemplateFile(QString());
    f.config->setGroupsFile(QString());
    // Without the override the launcher field would be disabled, and the row could not be edited
    // as a user would.
    f.config->setOverrideMpiRun(true);
    f.config->setMpiRun(QStringLiteral("/usr/bin/mpirun"), LaunchConfig::Current);
    // Reads the setting behind the tested field afresh at each call, so the same lambda serves for
    // the value before OK and after it.
    const auto storedPath = [&f, &field]() -> QString {
        if (field == QLatin1String("nodeListFile"))
            return f.config->getNodeListFile(false);
        if (field == QLatin1String("groupsFile"))
            return f.config->getGroupsFile();
        if (field == QLatin1String("templateFile"))
            return f.config->queueTemplateFile;
        return f.config->getMpiRun(LaunchConfig::Current);
    };
    // Only the row with blanks has a stored path, and its field is the hosts file, so no choice by
    // field is needed here.
    if (!stored.isEmpty())
        f.config->setNodeListFile(stored);
    const QString before = storedPath();
    auto dialog = f.makeDialog();
    dialog->setCurrentValues();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // An unrelated edit on the other page. If the refusal reloaded the dialog, this text would be
    // lost.
    child<QLineEdit>(dialog.get(), "jobRegExp")->setText(QStringLiteral("job (\\d+)"));
    auto *edit = child<QLineEdit>(dialog.get(), qPrintable(field));
    QVERIFY(edit->isEnabled());
    edit->setText(typed);
    // Declared outside the condition so that it outlives the click during which the dialog may use
    // it.
    FakePortal unanswering;
    if (!answered)
        Portal::setRemote(&unanswering, false);
    child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // Done before the checks, since a failing one leaves the function at once.
    f.host.setActsAsRemote(true);
    if (warning.isEmpty()) {
        // value(0) yields a default entry when nothing was asked, where first() would not be
        // allowed on an empty list.
        QVERIFY2(f.asked.isEmpty(), qPrintable(f.asked.value(0).text));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Compared with the typed text including its blanks: an accepted path is not trimmed.
        QCOMPARE(storedPath(), typed);
        return;
    }
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Invalid Path"));
    // Only the first line of the message is fixed; the newline makes sure that the warning ends
    // there and is not the start of a longer sentence.
    QVERIFY2(f.asked.first().text.startsWith(warning + QLatin1Char('\n')),
             qPrintable(f.asked.first().text));
    QVERIFY(dialog->isVisible());
    // Rejected is also the result of a dialog that has not been closed yet, so it is the
    // visibility check above that shows the dialog stayed open.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(child<QLineEdit>(dialog.get(), "jobRegExp")->text(), QStringLiteral("job (\\d+)"));
    QCOMPARE(child<QStackedWidget>(dialog.get(), "OptionPages")->currentIndex(), page);
    // Neither the file nor the setting may change. Checking only one would miss a partial save.
    QVERIFY(!f.written());
    QCOMPARE(storedPath(), before);
}

// The host judges whether the chosen file is a list of nodes. If not, the user is asked, and the
// answer decides whether the path is taken.
void tst_SystemPage::nodeListFile_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("taken");
    const QString sure = QStringLiteral("Are you sure you want to choose this file?");
    // The answer No is there to be ignored: a valid list must be taken without any question.
    QTest::newRow("node list") << true << QString() << int(QMessageBox::No) << QString() << true;
    // The host gives no explanation here, so the dialog supplies its own sentence with the file
    // name. In the next row the host's text takes its place; the closing question is the same in
    // both.
    QTest::newRow("not a list, yes")
        << false << QString() << int(QMessageBox::Yes)
        << QStringLiteral("The file \"/data/run/hosts.txt\" does not appear to contain a "
                          "newline-separated list of nodes.\n")
            + sure
        << true;
    QTest::newRow("not a list, no, then cancel")
        << false << QStringLiteral("Line 3 is not a host name.") << int(QMessageBox::No)
        << QStringLiteral("Line 3 is not a host name.\n") + sure << false;
}

void tst_SystemPage::nodeListFile()
{
    QFETCH(bool, valid);
    QFETCH(QString, explanation);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, taken);
    OptionsFixture f;
    f.host.setNodeListAnswer(valid, explanation);
    auto dialog = f.makeDialog();
    auto *field = child<QLineEdit>(dialog.get(), "nodeListFile");
    // Serves two purposes: it sets the start directory "/etc" and is the text that must survive a
    // refusal.
    field->setText(QStringLiteral("/etc/old-nodes"));
    // Answers the first chooser only. When the user says No, the chooser that returns finds no
    // file waiting and counts as cancelled, which ends the loop.
    f.chosenFiles = QStringList {QStringLiteral("/data/run/hosts.txt")};
    f.onModal = [answer](QDialog &) { return answer; };
    child<QPushButton>(dialog.get(), "reqNodeFile")->click();
    QCOMPARE(field->text(),
             taken ? QStringLiteral("/data/run/hosts.txt") : QStringLiteral("/etc/old-nodes"));
    QCOMPARE(f.asked.first().title, QStringLiteral("Choose Node List File"));
    QCOMPARE(f.asked.first().directory, QStringLiteral("/etc"));
    QVERIFY(f.asked.first().remote);
    if (valid) {
        QCOMPARE(f.asked.size(), 1);
        return;
    }
    // Entry 0 is the chooser, so the question about the file is entry 1.
    QCOMPARE(f.asked.at(1).title, QStringLiteral("Nodes List File"));
    QCOMPARE(f.asked.at(1).text, question);
    if (answer == QMessageBox::No) {
        // The chooser comes back in the refused file's directory.
        QCOMPARE(f.asked.size(), 3);
        QCOMPARE(f.asked.at(2).title, QStringLiteral("Choose Node List File"));
        QCOMPARE(f.asked.at(2).directory, QStringLiteral("/data/run"));
    }
}

void tst_SystemPage::nodeListChooserStartsAtField()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    child<QPushButton>(dialog.get(), "reqNodeFile")->click();
    QCOMPARE(f.asked.size(), 1);
    // An empty field gives no start directory, unlike the template chooser of the queue page,
    // which falls back to a fixed folder.
    QVERIFY(f.asked.first().directory.isEmpty());
    qputenv("STRIX_TEST_NODES_DIR", "/srv/cluster");
    child<QLineEdit>(dialog.get(), "nodeListFile")
        ->setText(QStringLiteral("$STRIX_TEST_NODES_DIR/n"));
    child<QPushButton>(dialog.get(), "reqNodeFile")->click();
    // Removed before the checks so that a failure cannot leave it set for the tests that follow.
    qunsetenv("STRIX_TEST_NODES_DIR");
    QCOMPARE(f.asked.size(), 2);
    // The variable is expanded before the directory is taken: "$STRIX_TEST_NODES_DIR/n" leads to
    // "/srv/cluster".
    QCOMPARE(f.asked.at(1).directory, QStringLiteral("/srv/cluster"));
}

void tst_SystemPage::launcherChooser()
{
    OptionsFixture f;
    // Needed for the browse button: click() does nothing on a disabled button, and the row is
    // disabled without the override.
    f.config->setOverrideMpiRun(true);
    auto dialog = f.makeDialog();
    auto *field = child<QLineEdit>(dialog.get(), "mpirun");
    field->setText(QStringLiteral("/opt/x/bin/mpirun"));
    f.chosenFiles = QStringList {QStringLiteral("/opt/y/bin/mpiexec")};
    child<QPushButton>(dialog.get(), "pathMpiRunBrowseBtn")->click();
    QCOMPARE(f.asked.first().title, QStringLiteral("Choose mpirun Executable"));
    QCOMPARE(f.asked.first().directory, QStringLiteral("/opt/x/bin"));
    // No filter, since the launcher is an executable without a fixed file extension.
    QVERIFY(f.asked.first().filter.isEmpty());
    QCOMPARE(field->text(), QStringLiteral("/opt/y/bin/mpiexec"));
    // Cancelled: the field stays.
    child<QPushButton>(dialog.get(), "pathMpiRunBrowseBtn")->click();
    QCOMPARE(field->text(), QStringLiteral("/opt/y/bin/mpiexec"));

    f.chosenFiles = QStringList {QStringLiteral("/home/u/g.kgf")};
    child<QPushButton>(dialog.get(), "reqFileList")->click();
    // The earlier launcher choosers are still recorded, so the newest entry is the one to look at.
    QCOMPARE(f.asked.last().title, QStringLiteral("Choose Group File"));
    QCOMPARE(f.asked.last().filter, QStringLiteral("Group File (*.kgf)"));
    QCOMPARE(dialog->getDefaultGroupFile(), QStringLiteral("/home/u/g.kgf"));
}

// Two ways of getting no usable lists from the host: the calls themselves fail, or they work but
// there is no back end.
void tst_SystemPage::failingLaunchKeepsStoredNames_data()
{
    QTest::addColumn<bool>("failing");
    QTest::addColumn<bool>("backendSupport");
    QTest::newRow("launch calls fail") << true << true;
    QTest::newRow("no back end on the host") << false << false;
}

// Opening the dialog and pressing OK must not cost the user their settings just because the host
// could not be asked. "mpich" and "gdb" cannot be selected in the shortened lists, so storing the
// visible selection would overwrite them.
void tst_SystemPage::failingLaunchKeepsStoredNames()
{
    QFETCH(bool, failing);
    QFETCH(bool, backendSupport);
    OptionsFixture f;
    f.config->setMPIName(QStringLiteral("mpich"));
    f.config->setDefaultDebugger(QStringLiteral("gdb"));
    f.host.setFailing(failing);
    f.host.setBackendSupport(backendSupport);
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "MPIImplementation");
    // Leaves room for an automatic entry and a separator at most, so no implementation is on
    // offer.
    QVERIFY(list->count() <= 2);
    // Only failing calls are expected to empty the debugger list; the other row makes no claim
    // about its length.
    if (failing)
        QCOMPARE(child<QComboBox>(dialog.get(), "debuggerName")->count(), 0);
    dialog->okClicked();
    QCOMPARE(f.config->getMPIName(), QStringLiteral("mpich"));
    const QString text = f.writtenText();
    // The names must survive in the written text too, as OK still saves the configuration.
    QVERIFY(text.contains(QStringLiteral("type = mpich\n")));
    QVERIFY(text.contains(QStringLiteral("default debugger = gdb\n")));
}

QTEST_MAIN(tst_SystemPage)
#include "tst_systempage.moc"
