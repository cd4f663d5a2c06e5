// The Job Submission page: reading a template's commands, the chooser, the
// queue parameters and quick restart.
#include "optionsfixture.h"

#include "common/run/templatedialog.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Carries the four attributes the page takes over, one command each, plus the ACCOUNT_TAG
// parameter that queueParameters edits. The tests expect "qsub -V" and its neighbours literally,
// so a change here has to be repeated in their expected values.
const QByteArray FullTemplate = "## A site template\n"
                                "# submit: qsub -V\n"
                                "# display: qstat JOB_ID_TAG\n"
                                "# cancel: qdel JOB_ID_TAG\n"
                                "# job regexp: ([0-9]+)\n"
                                "# ACCOUNT_TAG: {label=Account,default=none}\n"
                                "#PBS -A ACCOUNT_TAG\n"
                                "AUTO_LAUNCH_TAG\n";

// The cancel line starts with two hashes, and the "without cancel" row expects it to be ignored:
// only a single hash introduces an attribute. This is what separates a commented-out command from
// a real one.
const QByteArray NoCancelTemplate = "# submit: sbatch\n"
                                    "# display: squeue -j JOB_ID_TAG\n"
                                    "# job regexp: job ([0-9]+)\n"
                                    "## cancel: scancel JOB_ID_TAG\n"
                                    "srun AUTO_LAUNCH_TAG\n";

} // namespace

// Each test builds its own OptionsFixture and then a dialog from it. The dialog is declared
// second, so it is released before the fixture it came from. A slot ending in _data fills the
// table for the slot of the same name, which Qt Test then runs once per row.
class tst_QueuePage : public QObject
{
    Q_OBJECT

private slots:
    void typedPathIsReadOnce();
    void templateFillsCommands_data();
    void templateFillsCommands();
    void loadingNeverReadsTemplate();
    void chooserStartsInTemplatesDirectory();
    void chooserStartsAtField();
    void queueParameters_data();
    void queueParameters();
    void quickRestart();
    void whatIsQuickRestart();
};

// Goes through real focus and key events, because the moment of reading is what matters here: not
// while the path is being typed, once when the field is left, and not again when it is left
// unchanged.
void tst_QueuePage::typedPathIsReadOnce()
{
    OptionsFixture f;
    const QString path
        = writeFile(f.globals.scratchPath() + QStringLiteral("/site.qtf"), FullTemplate);
    auto dialog = f.makeDialog();
    dialog->show();
    dialog->showQueuePage();
    // A widget gets keyboard focus only in the active window. Without this the focus checks below,
    // and the Tab key that ends the edit, would have nothing to work on.
    QApplication::setActiveWindow(dialog.get());
    auto *field = child<QLineEdit>(dialog.get(), "templateFile");
    auto *submit = child<QLineEdit>(dialog.get(), "submitCommand");
    field->setFocus();
    QVERIFY(field->hasFocus());
    // Drops whatever was recorded while the dialog was built and shown, so the counts below start
    // at zero.
    f.host.clearCalls();
    QTest::keyClicks(field, path);
    // A read per key press would ask the host for each unfinished prefix of the path.
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 0);
    // Tab moves the focus on, and losing focus is what makes a QLineEdit report that editing has
    // finished.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 1);
    QCOMPARE(submit->text(), QStringLiteral("qsub -V"));
    QVERIFY(child<QPushButton>(dialog.get(), "templateVariablesButton")->isEnabled());

    // Leaving the field again without typing reads nothing.
    submit->setText(QStringLiteral("edited"));
    // The text "edited" acts as a marker: a second read of the template would put "qsub -V" back
    // over it.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 1);
    QCOMPARE(submit->text(), QStringLiteral("edited"));
    dialog->hide();
}

// The fields are filled with "typed ..." texts before the template is applied, so such a text in
// the commands column means that the template left the field alone.
void tst_QueuePage::templateFillsCommands_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind"); // "file", "directory" or "missing"
    QTest::addColumn<QStringList>("commands"); // submit, display, cancel, regexp
    QTest::addColumn<bool>("button");
    const QStringList typed = {"typed submit", "typed display", "typed cancel", "typed regexp"};
    const QString file = QStringLiteral("file");
    QTest::newRow("all attributes")
        << FullTemplate << file
        << QStringList {"qsub -V", "qstat JOB_ID_TAG", "qdel JOB_ID_TAG", "([0-9]+)"} << true;
    QTest::newRow("without cancel")
        << NoCancelTemplate << file
        << QStringList {"sbatch", "squeue -j JOB_ID_TAG", "typed cancel", "job ([0-9]+)"} << true;
    // An attribute with nothing, or only blanks, after the colon counts as absent and does not
    // clear the field.
    QTest::newRow("empty attributes")
        << QByteArray("# submit:\n# cancel:   \nrun\n") << file << typed << true;
    // The size is passed because the data contains zero bytes, and a plain C string would end at
    // the first one. The 25 are 24 bytes and the literal's closing zero. The literal is split
    // after \x7f since the E that follows would otherwise be taken as another hex digit.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\xff\xfe# submit\0: x",
                                          25)
                            << file << typed << true;
    // Exists on the host, but cannot be read as a file.
    QTest::newRow("unreadable") << QByteArray() << QStringLiteral("directory") << typed << true;
    // The only row with the button off: here nothing exists at the path, whereas the unreadable
    // directory above still counts as existing.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("missing") << typed << false;
}

void tst_QueuePage::templateFillsCommands()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QStringList, commands);
    QFETCH(bool, button);
    OptionsFixture f;
    const QString path = f.globals.scratchPath() + QStringLiteral("/t.qtf");
    // The "missing" kind matches neither branch, so nothing is created at the path.
    if (kind == QLatin1String("file"))
        writeFile(path, content);
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    auto dialog = f.makeDialog();
    // Same order as the commands column; both loops pair the entries by index.
    const char *fields[] = {"submitCommand", "displayCommand", "cancelCommand", "jobRegExp"};
    const QStringList typed = {"typed submit", "typed display", "typed cancel", "typed regexp"};
    for (int index = 0; index < 4; ++index)
        child<QLineEdit>(dialog.get(), fields[index])->setText(typed.at(index));
    f.host.clearCalls();
    dialog->setTemplateFile(path);
    // Holds for the unreadable and missing rows too: the read is attempted once even when it
    // brings nothing back.
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 1);
    for (int index = 0; index < 4; ++index)
        QCOMPARE(child<QLineEdit>(dialog.get(), fields[index])->text(), commands.at(index));
    // The button follows whether the file exists on the host.
    QCOMPARE(child<QPushButton>(dialog.get(), "templateVariablesButton")->isEnabled(), button);
}

// The stored commands differ from those in the template, so reading it during a load would replace
// the user's own "my-submit" with "qsub -V".
void tst_QueuePage::loadingNeverReadsTemplate()
{
    OptionsFixture f;
    const QString path
        = writeFile(f.globals.scratchPath() + QStringLiteral("/site.qtf"), FullTemplate);
    f.config->setQueueTemplateFile(path);
    f.config->setQueueSubmitCommand(QStringLiteral("my-submit"));
    f.config->setQueueCancelCommand(QStringLiteral("my-cancel"));
    // Cleared before the dialog is made, so a read during construction would be counted as well.
    f.host.clearCalls();
    auto dialog = f.makeDialog();
    dialog->setCurrentValues();
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 0);
    QCOMPARE(child<QLineEdit>(dialog.get(), "templateFile")->text(), path);
    QCOMPARE(child<QLineEdit>(dialog.get(), "submitCommand")->text(), QStringLiteral("my-submit"));
    QCOMPARE(child<QLineEdit>(dialog.get(), "cancelCommand")->text(), QStringLiteral("my-cancel"));
    // Enabled although readFile was not called, so the existence of the file is found out without
    // reading it.
    QVERIFY(child<QPushButton>(dialog.get(), "templateVariablesButton")->isEnabled());
    // Finishing an edit that was only a load reads nothing either.
    dialog->on_templateFile_editingFinished();
    QCOMPARE(f.host.callCount(QStringLiteral("readFile")), 0);
}

void tst_QueuePage::chooserStartsInTemplatesDirectory()
{
    OptionsFixture f;
    f.host.setKivPath(QStringLiteral("/opt/strix"));
    const QString path
        = writeFile(f.globals.scratchPath() + QStringLiteral("/nc.qtf"), NoCancelTemplate);
    auto dialog = f.makeDialog();
    // The answer the fixture gives to the chooser that the click below opens.
    f.chosenFiles = QStringList {path};
    child<QPushButton>(dialog.get(), "reqTempList")->click();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Choose Queue Template File"));
    QCOMPARE(f.asked.first().directory, QStringLiteral("/opt/strix/templates"));
    QCOMPARE(f.asked.first().filter, QStringLiteral("Queue Template File (*.qtf)"));
    QVERIFY(f.asked.first().remote);
    QCOMPARE(child<QLineEdit>(dialog.get(), "templateFile")->text(), path);
    // A chosen file is read at once; unlike a typed path, it needs no change of focus first.
    QCOMPARE(child<QLineEdit>(dialog.get(), "submitCommand")->text(), QStringLiteral("sbatch"));
    QVERIFY(child<QPushButton>(dialog.get(), "templateVariablesButton")->isEnabled());
}

// The start directory comes from the expanded field text: "$STRIX_TEST_QUEUE_DIR/pbs.qtf" becomes
// "/site/queues/pbs.qtf", whose directory is "/site/queues". The field itself keeps the variable.
void tst_QueuePage::chooserStartsAtField()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    qputenv("STRIX_TEST_QUEUE_DIR", "/site/queues");
    child<QLineEdit>(dialog.get(), "templateFile")
        ->setText(QStringLiteral("$STRIX_TEST_QUEUE_DIR/pbs.qtf"));
    child<QPushButton>(dialog.get(), "reqTempList")->click();
    // Unset ahead of the checks, because a failing QCOMPARE returns from the function and would
    // leave the variable set for later tests.
    qunsetenv("STRIX_TEST_QUEUE_DIR");
    QCOMPARE(f.asked.first().directory, QStringLiteral("/site/queues"));
    // Cancelled: the field keeps its text.
    QCOMPARE(child<QLineEdit>(dialog.get(), "templateFile")->text(),
             QStringLiteral("$STRIX_TEST_QUEUE_DIR/pbs.qtf"));
}

// New values reach the configuration only when both dialogs are accepted; one refusal at either
// level keeps "old".
void tst_QueuePage::queueParameters_data()
{
    QTest::addColumn<bool>("acceptParameters");
    QTest::addColumn<bool>("acceptOptions");
    QTest::addColumn<QString>("stored");
    QTest::newRow("accepted, OK") << true << true << QStringLiteral("proj7");
    QTest::newRow("accepted, Cancel") << true << false << QStringLiteral("old");
    QTest::newRow("rejected, OK") << false << true << QStringLiteral("old");
}

void tst_QueuePage::queueParameters()
{
    QFETCH(bool, acceptParameters);
    QFETCH(bool, acceptOptions);
    QFETCH(QString, stored);
    OptionsFixture f;
    const QString path
        = writeFile(f.globals.scratchPath() + QStringLiteral("/site.qtf"), FullTemplate);
    const QMap<QString, QString> old {{QStringLiteral("ACCOUNT_TAG"), QStringLiteral("old")}};
    f.config->setQueueTemplateFile(path);
    f.config->setQueueTemplateVariables(old);
    auto dialog = f.makeDialog();
    QString shown;
    // Runs while the click below is still in progress, so the locals it captures by reference are
    // alive and "shown" is filled by the time the click returns.
    f.onModal = [&](QDialog &modal) {
        // The cast is to a reference, so a modal dialog of another type throws instead of passing
        // unnoticed.
        auto &parameters = dynamic_cast<TemplateDialog &>(modal);
        shown = parameters.getValues().value(QStringLiteral("ACCOUNT_TAG"));
        // Set even when the dialog is about to be rejected; otherwise the rejected row would have
        // no new value to discard.
        parameters.setValues({{QStringLiteral("ACCOUNT_TAG"), QStringLiteral("proj7")}});
        return int(acceptParameters ? QDialog::Accepted : QDialog::Rejected);
    };
    child<QPushButton>(dialog.get(), "templateVariablesButton")->click();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(shown, QStringLiteral("old"));
    // Accepting the parameters alone must not touch the configuration; that waits for OK in the
    // options dialog.
    QVERIFY(f.config->queueTemplateVariables == old);
    if (acceptOptions) {
        dialog->okClicked();
    } else {
        // The OK after Cancel shows that Cancel really dropped the pending values. If they were
        // merely held back, this second step would store "proj7".
        dialog->cancelClicked();
        dialog->okClicked();
    }
    QCOMPARE(f.config->queueTemplateVariables.value(QStringLiteral("ACCOUNT_TAG")), stored);
}

void tst_QueuePage::quickRestart()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *check = child<QCheckBox>(dialog.get(), "mQuickRestartCheckBox");
    QVERIFY(check->isChecked());
    check->setChecked(false);
    dialog->okClicked();
    QVERIFY(!f.config->isQuickRestart());
    // The option is locked once the dialog is told that a program is running.
    dialog->setRunning(true);
    QVERIFY(!check->isEnabled());
}

void tst_QueuePage::whatIsQuickRestart()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *label = child<QLabel>(dialog.get(), "whatIsQuickRestartLabel");
    QVERIFY(label->text().contains(QStringLiteral("What is Quick Restart?")));
    QVERIFY(label->text().contains(QStringLiteral("#0000ff")));
    // Answers with a pop-up that does not block.
    dialog->on_whatIsQuickRestartLabel_linkActivated(QStringLiteral("#"));
    // A modal question would have added an entry here, as the parameters dialog does in
    // queueParameters.
    QVERIFY(f.asked.isEmpty());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_QueuePage)
#include "tst_queuepage.moc"
