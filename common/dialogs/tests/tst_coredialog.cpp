// "Open Core Files": the list of cores (each name once), when OK is
// available, the question about missing and older cores, and the advisory
// warnings about the executable.
#include "common/dialogs/coredialog.h"
#include "common/dialogs/tests/sessiondialogfixture.h"
#include "common/remote/remotelaunchmanager.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// The file is written first and dated afterwards, since writing it would renew the modification
// time that the age checks compare. Returning the path lets a call stand as the argument of
// setAppName or setText.
QString touched(const QString &path, const QDateTime &time, bool executable = false)
{
    QFile file(writeFile(path, "core"));
    // Qt changes a file's time through an open handle. ReadWrite is used because WriteOnly alone
    // would truncate the content just written.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(time, QFileDevice::FileModificationTime);
    // The execute bit is added to the permissions already there, so the file stays readable and
    // writable to its owner.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// Texts come in row order, so a comparison with this list checks the order of the cores as well as
// their presence.
QStringList items(const CoreDialog &dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.cores->count(); ++i)
        names << dialog.cores->item(i)->text();
    return names;
}

// The button belongs to the dialog's button box, so the pointer must not be used after the dialog
// is gone.
QPushButton *ok(const CoreDialog &dialog)
{
    return dialog.buttonBox->button(QDialogButtonBox::Ok);
}

// The executables get this fixed time and the cores are dated relative to it, which keeps the age
// tests independent of the clock and of how fast files are written.
const QDateTime built(QDate(2026, 1, 10), QTime(12, 0));
} // namespace

// Each test declares its fixture before its dialog. Locals are destroyed in reverse order, so the
// dialog goes first and never outlives the fixture that answers for it.
class TestCoreDialog : public QObject
{
    Q_OBJECT

private slots:
    void eachCoreOnce();
    void okFollowsTheList();
    void okFollowsTheExecutable();
    void chooserAddsCores();
    void checkCores_data();
    void checkCores();
    void declinedQuestionKeepsTheDialog();
    void checkParams_data();
    void checkParams();
    void runningDisablesTheButtons();
    void signalsAndHelp();
};

void TestCoreDialog::eachCoreOnce()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    // The repeat and the empty name are dropped, while "CORE.1" stays because names are compared
    // with case. The second call is checked against the rows already listed, so it adds just
    // "core.2".
    dialog.addCoreNames({"core.1", "core.1", "", "CORE.1"});
    dialog.addCoreNames({"core.1", "core.2"});
    QCOMPARE(items(dialog), (QStringList {"core.1", "CORE.1", "core.2"}));
    // setCoreNames replaces the list, where addCoreNames extends it.
    dialog.setCoreNames({"a"});
    QCOMPARE(items(dialog), QStringList {"a"});
}

void TestCoreDialog::okFollowsTheList()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    QVERIFY(!ok(dialog)->isEnabled());
    // The order of these two calls matters. Adding a core enables OK here although the program
    // does not exist, whereas okFollowsTheExecutable changes the name to a missing file with a
    // core already listed and finds OK off.
    dialog.setAppName(fixture.path("no such program"));
    dialog.addCoreNames({"core.1"});
    QVERIFY(ok(dialog)->isEnabled());
    QVERIFY(!dialog.deleteButton->isEnabled());
    dialog.cores->item(0)->setSelected(true);
    QVERIFY(dialog.deleteButton->isEnabled());
    // Deleting the last core must also take OK away, since there is nothing left to open.
    dialog.deleteButton->click();
    QVERIFY(items(dialog).isEmpty());
    QVERIFY(!ok(dialog)->isEnabled());
}

void TestCoreDialog::okFollowsTheExecutable()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    const QString program = touched(fixture.path("prog"), built, true);
    dialog.setAppName(program);
    // A valid executable is not enough by itself: OK stays off until a core is listed.
    QVERIFY(!ok(dialog)->isEnabled());
    dialog.addCoreNames({"core.1"});
    dialog.setAppName(fixture.path("missing"));
    QVERIFY(!ok(dialog)->isEnabled());
    dialog.setAppName(program);
    QVERIFY(ok(dialog)->isEnabled());
}

void TestCoreDialog::chooserAddsCores()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    fixture.answer(dialog.questions());
    // One entry answers one chooser call, in order. The last, empty entry stands for a chooser
    // closed without a choice and must leave the list as it is.
    fixture.chosenFiles << QStringList {"/cores/core.1", "/cores/core.2"}
                        << QStringList {"/cores/core.2", "/cores/core.3"} << QStringList();
    dialog.selectCores();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Choose Core Files"));
    QCOMPARE(fixture.asked.value(0).directory, QString());
    dialog.selectCores();
    // The second chooser opens in the folder of the files chosen before; the first had no such
    // folder and got an empty one.
    QCOMPARE(fixture.asked.value(1).directory, QStringLiteral("/cores"));
    dialog.selectCores();
    // Two rows come from the first choice. The second offers core.2 again and adds just core.3,
    // and the third adds nothing.
    QCOMPARE(items(dialog), (QStringList {"/cores/core.1", "/cores/core.2", "/cores/core.3"}));
}

void TestCoreDialog::checkCores_data()
{
    QTest::addColumn<QList<int>>("ages"); // seconds after the build; -1000 missing
    QTest::addColumn<QString>("question");
    // checkCores compares with the literal -1000, so the two must change together.
    const int missing = -1000;
    // An age of 0 is a core dated the same second as the executable, which does not count as
    // older.
    QTest::newRow("all fine") << QList<int> {0, 10} << QString();
    // c0 is five seconds newer and c1 one second older, so the message names c1 alone.
    QTest::newRow("one older") << QList<int> {5, -1}
                               << QStringLiteral(
                                      "Some of the core files are older than the chosen "
                                      "executable.\nIf you have changed the program since these "
                                      "were generated then they will not work correctly:\n\n"
                                      "c1\n\nUse these files anyway?");
    // Five files are missing but the message names the first three, which keeps it short for long
    // lists.
    QTest::newRow("five missing") << QList<int> {missing, missing, missing, missing, missing}
                                  << QStringLiteral("Some of the core files cannot be found:\n\n"
                                                    "c0, c1, c2\n\nUse these files anyway?");
    // c0 is older and c1 is missing. Missing files take precedence: one question is asked, about
    // c1, and the age of c0 goes unmentioned.
    QTest::newRow("missing and older")
        << QList<int> {-1, missing}
        << QStringLiteral("Some of the core files cannot be found:\n\nc1\n\nUse these files anyway?");
}

void TestCoreDialog::checkCores()
{
    QFETCH(QList<int>, ages);
    QFETCH(QString, question);
    SessionDialogFixture fixture;
    CoreDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setAppName(touched(fixture.path("prog"), built, true));
    QStringList cores;
    for (int i = 0; i < ages.size(); ++i) {
        const QString name = fixture.path(QStringLiteral("c%1").arg(i));
        // A missing core is not created, but its name still goes into the list handed to
        // checkCores.
        if (ages.at(i) != -1000)
            touched(name, built.addSecs(ages.at(i)));
        cores << name;
    }
    fixture.onModal = [](QDialog &modal) { return SessionDialogFixture::press(modal, "Use these anyway"); };
    // checkCores returns true both when there is nothing to ask and when the user agrees to go on,
    // so the recorded questions tell the two cases apart.
    QVERIFY(dialog.checkCores(cores));
    if (question.isEmpty()) {
        QVERIFY(fixture.asked.isEmpty());
        return;
    }
    QCOMPARE(fixture.asked.size(), 1);
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Open Core Files"));
    // The fixture's folder is cut out of the message so that the rows can name plain c0 and c1
    // wherever the files lie.
    QCOMPARE(fixture.asked.value(0).text.replace(fixture.path(QString()), QString()), question);
}

void TestCoreDialog::declinedQuestionKeepsTheDialog()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    fixture.answer(dialog.questions());
    QSignalSpy opened(&dialog, &CoreDialog::openCores);
    dialog.setAppName(touched(fixture.path("prog"), built, true));
    const QString core = touched(fixture.path("core"), built);
    // The first core is as old as the program and raises no doubt; the second does not exist and
    // forces the question.
    dialog.addCoreNames({core, fixture.path("vanished")});
    dialog.show();
    fixture.onModal = [](QDialog &modal) { return SessionDialogFixture::press(modal, "Cancel"); };
    ok(dialog)->click();
    // Cancel answers the question and not the dialog: nothing is emitted and the user can still
    // correct the list.
    QVERIFY(opened.isEmpty());
    QVERIFY(dialog.isVisible());

    // With the missing core removed there is nothing to ask. The handler would still press Cancel,
    // so a question asked again would keep openCores from being emitted and fail the test.
    dialog.cores->item(1)->setSelected(true);
    dialog.deleteItems();
    ok(dialog)->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), fixture.path("prog"));
    QCOMPARE(opened.at(0).at(1).toStringList(), QStringList {core});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCoreDialog::checkParams_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("warning");
    // On a remote host a file missing here may be there.
    QTest::newRow("missing, remote") << "missing" << true << QString();
    // %1 is replaced by the path in checkParams. Being remote silences just this case; the
    // directory and the plain file below are reported with a remote host too.
    QTest::newRow("missing, local")
        << "missing" << false
        << "The file \"%1\" does not exist on this machine.\nStrix Debugger may be unable to "
           "start this application unless it exists on the nodes.";
    QTest::newRow("directory") << "directory" << true
                               << "The file \"%1\" is a directory on this machine.\nStrix "
                                  "Debugger may be unable to start this application unless it "
                                  "exists as a file on the nodes.";
    QTest::newRow("not executable") << "plain" << true
                                    << "The file \"%1\" is not executable on this machine.\nStrix "
                                       "Debugger may be unable to start this application unless it "
                                       "exists as a file on the nodes.";
    QTest::newRow("executable") << "executable" << true << QString();
    QTest::newRow("executable, local") << "executable" << false << QString();
}

void TestCoreDialog::checkParams()
{
    QFETCH(QString, kind);
    QFETCH(bool, remote);
    QFETCH(QString, warning);
    SessionDialogFixture fixture;
    fixture.host.setActsAsRemote(remote);
    // Confirms that the fixture's switch reaches the query for remote hosts; otherwise the remote
    // and local rows would test the same thing.
    QCOMPARE(RemoteLaunchManager::isAnyRemote(), remote);
    CoreDialog dialog;
    fixture.answer(dialog.questions());
    // The file is named after its kind, and the "missing" kind is never created.
    QString path = fixture.path(kind);
    if (kind == QLatin1String("directory"))
        QDir().mkpath(path);
    else if (kind != QLatin1String("missing"))
        touched(path, built, kind == QLatin1String("executable"));
    fixture.chosenFiles << QStringList {path};
    dialog.selectApplication();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Choose Application"));
    // The warnings are advisory: the chosen path is kept even when one is shown.
    QCOMPARE(dialog.appName->text(), path);
    if (warning.isEmpty()) {
        // The chooser itself is recorded first, so a count of one means that no warning followed
        // and a warning has index 1.
        QCOMPARE(fixture.asked.size(), 1);
        return;
    }
    QCOMPARE(fixture.asked.size(), 2);
    QCOMPARE(fixture.asked.at(1).title, QStringLiteral("Strix Debugger"));
    QCOMPARE(fixture.asked.at(1).text, warning.arg(path));
}

void TestCoreDialog::runningDisablesTheButtons()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    // Without a core OK would be off anyway, and the last loop could not see it come back.
    dialog.addCoreNames({"core"});
    dialog.setRunning(true);
    for (auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help})
        QVERIFY(!dialog.buttonBox->button(button)->isEnabled());
    QVERIFY(dialog.appName->isEnabled());
    dialog.setRunning(false);
    for (auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help})
        QVERIFY(dialog.buttonBox->button(button)->isEnabled());
}

void TestCoreDialog::signalsAndHelp()
{
    SessionDialogFixture fixture;
    CoreDialog dialog;
    QSignalSpy showing(&dialog, &CoreDialog::showing);
    QSignalSpy hiding(&dialog, &CoreDialog::hiding);
    QSignalSpy help(&dialog, &CoreDialog::launchAssistant);
    dialog.show();
    dialog.hide();
    QCOMPARE(showing.size(), 1);
    QCOMPARE(hiding.size(), 1);
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    // QList::value gives an empty value for a missing index, so an absent signal fails the
    // comparison instead of stopping the program.
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kiv/get_started_kiv/opening_core_files.html#open-core-files"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Core Files"));
}

QTEST_MAIN(TestCoreDialog)
#include "tst_coredialog.moc"
