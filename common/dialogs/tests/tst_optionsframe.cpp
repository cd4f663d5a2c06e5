// The options dialog as a whole: pages and their visibility, the running
// state, and how OK and Cancel move values between widgets and the store.
#include "optionsfixture.h"

#include "common/startup/branding.h"

#include <QDialogButtonBox>
#include <QtTest>

// Each test builds its own OptionsFixture and dialog, so store and widget state does not carry
// over. The exception is the static mode held by Morphable, which cleanup() resets. Widgets are
// looked up by object name, so renaming one in the dialog breaks these tests.
class tst_OptionsFrame : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void titleAndPages();
    void showPageSkipsHiddenRows();
    void singleProcessModeHidesLaunchOptions();
    void noBackendSupportHidesSystem();
    void invalidJobRegExpStoresNothing();
    void emptyJobRegExpIsAccepted();
    void okNotifiesOnce();
    void appearanceMessage_data();
    void appearanceMessage();
    void cancelRestoresAndNotifiesOnce();
    void runningDisablesLaunchSettings();
    void help_data();
    void help();
    void languageChangeIsIgnored();
    void withoutStoreOkOnlyCloses();
};

// Qt Test calls this after every test function and every data row, even one that failed. A failing
// QCOMPARE or QVERIFY returns from its function at once, so a reset at the end of
// singleProcessModeHidesLaunchOptions() alone could be skipped and leave the mode on for later
// tests.
void tst_OptionsFrame::cleanup()
{
    Morphable::setSingleProcessMode(false);
    Morphable::updateNow();
}

void tst_OptionsFrame::titleAndPages()
{
    // The fixture is declared before the dialog here and in every other test. Locals are destroyed
    // in reverse order, so the dialog goes first, while the fixture still exists.
    OptionsFixture f;
    auto dialog = f.makeDialog();
    QCOMPARE(dialog->windowTitle(),
             QStringLiteral("%1 - Preferences").arg(QString::fromUtf8(Branding::SuiteName)));
    QCOMPARE(dialog->objectName(), QStringLiteral("Options"));
    auto *chooser = child<QListWidget>(dialog.get(), "PageChooser");
    // If the count is wrong the function returns here, so the loop below never dereferences a
    // missing item.
    QCOMPARE(chooser->count(), 4);
    const QStringList texts = {QStringLiteral("System"), QStringLiteral("Job Submission"),
                               QStringLiteral("Code Viewer"), QStringLiteral("Appearance")};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(chooser->item(row)->text(), texts.at(row));
        QVERIFY(!chooser->item(row)->icon().isNull());
    }
    auto *pages = child<QStackedWidget>(dialog.get(), "OptionPages");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("SystemStackPage"));
    // Choosing a row shows its page.
    chooser->setCurrentRow(3);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("AppearanceStackPage"));
    // The dialog has not been shown, so isVisible() would be false for every child. isHidden()
    // reports whether the label itself was hidden, which is what matters here and in the other
    // tests that skip show().
    for (const char *name : {"notWhileRunning_1", "notWhileRunning_2", "notWhileRunning_3"})
        QVERIFY(child<QLabel>(dialog.get(), name)->isHidden());
    // Labels focus their fields; the Look & Feel label shows its ampersand.
    QCOMPARE(child<QLabel>(dialog.get(), "templateLbl")->buddy(),
             child<QWidget>(dialog.get(), "templateFile"));
    // QLabel treats an ampersand as a shortcut marker only while it has a buddy. Setting one here
    // would swallow the character in the text.
    QVERIFY(!child<QLabel>(dialog.get(), "StyleLabel")->buddy());
}

void tst_OptionsFrame::showPageSkipsHiddenRows()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *pages = child<QStackedWidget>(dialog.get(), "OptionPages");
    auto *chooser = child<QListWidget>(dialog.get(), "PageChooser");

    // Row 1 is hidden and then asked for, and the dialog is expected to move on to the next row
    // still visible, row 2.
    dialog->setPageVisible(OptionsDialog::JobSubmissionPage, false);
    dialog->showPage(OptionsDialog::JobSubmissionPage);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CodeViewerStackPage"));
    QCOMPARE(chooser->currentRow(), 2);

    // Row 3 is the last, so there is no later row to move on to. Row 2, already current, is
    // expected to stay.
    dialog->setPageVisible(OptionsDialog::AppearancePage, false);
    dialog->showPage(OptionsDialog::AppearancePage);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CodeViewerStackPage"));
    QCOMPARE(chooser->currentRow(), 2);

    // Hiding a row leaves the page shown alone.
    dialog->setPageVisible(OptionsDialog::CodeViewerPage, false);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CodeViewerStackPage"));
    // Once its row is back, the Job Submission page can be reached again and must not be skipped.
    dialog->setPageVisible(OptionsDialog::JobSubmissionPage, true);
    dialog->showQueuePage();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("JobSubmissionStackPage"));
}

void tst_OptionsFrame::singleProcessModeHidesLaunchOptions()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *pages = child<QStackedWidget>(dialog.get(), "OptionPages");
    auto *chooser = child<QListWidget>(dialog.get(), "PageChooser");
    // The dialog opens on the System page, whose row stays visible in this mode. Another page has
    // to be selected first for the move to Code Viewer to be seen.
    dialog->showMPIPage();
    Morphable::setSingleProcessMode(true);
    Morphable::updateNow();
    QVERIFY(child<QGroupBox>(dialog.get(), "buttonGroup5")->isHidden());
    QVERIFY(child<QGroupBox>(dialog.get(), "buttonGroup6")->isHidden());
    QVERIFY(!child<QGroupBox>(dialog.get(), "buttonGroup7")->isHidden());
    QVERIFY(chooser->item(OptionsDialog::JobSubmissionPage)->isHidden());
    QVERIFY(!chooser->item(OptionsDialog::SystemPage)->isHidden());
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CodeViewerStackPage"));

    // Leaving the mode brings the groups and the row back, but the selection does not return to
    // the page it was moved from.
    Morphable::setSingleProcessMode(false);
    Morphable::updateNow();
    QVERIFY(!child<QGroupBox>(dialog.get(), "buttonGroup5")->isHidden());
    QVERIFY(!child<QGroupBox>(dialog.get(), "buttonGroup6")->isHidden());
    QVERIFY(!chooser->item(OptionsDialog::JobSubmissionPage)->isHidden());
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CodeViewerStackPage"));
}

void tst_OptionsFrame::noBackendSupportHidesSystem()
{
    OptionsFixture f;
    // Set before makeDialog(), so that the dialog already sees a host without support while it is
    // being built.
    f.host.setBackendSupport(false);
    auto dialog = f.makeDialog();
    auto *chooser = child<QListWidget>(dialog.get(), "PageChooser");
    // The list is never filled for such a host.
    QCOMPARE(child<QComboBox>(dialog.get(), "MPIImplementation")->count(), 0);
    dialog->show();
    QVERIFY(chooser->item(OptionsDialog::SystemPage)->isHidden());
    QVERIFY(chooser->item(OptionsDialog::JobSubmissionPage)->isHidden());
    // With rows 0 and 1 hidden, the first page left is row 2, Code Viewer.
    QCOMPARE(child<QStackedWidget>(dialog.get(), "OptionPages")->currentWidget()->objectName(),
             QStringLiteral("CodeViewerStackPage"));
    dialog->hide();
}

void tst_OptionsFrame::invalidJobRegExpStoresNothing()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    dialog->show();
    // A valid edit goes along with the bad one. It shows that a failed check holds back every
    // value, not just the faulty field.
    child<QLineEdit>(dialog.get(), "submitCommand")->setText(QStringLiteral("qsub"));
    // A lone opening parenthesis is an unclosed group, so the pattern cannot compile.
    child<QLineEdit>(dialog.get(), "jobRegExp")->setText(QStringLiteral("("));
    // Moves away from Job Submission, so that finding that page current afterwards proves the
    // failed check brought it back.
    dialog->showEditorPage();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Invalid regular expression"));
    // Only the start is compared. What follows the second paragraph tag is left open.
    QVERIFY(f.asked.first().text.startsWith(
        QStringLiteral("<p>The job ID regular expression \"<tt>(</tt>\" is invalid.</p><p>")));
    QVERIFY(accepted.isEmpty());
    QVERIFY(dialog->isVisible());
    QCOMPARE(child<QStackedWidget>(dialog.get(), "OptionPages")->currentWidget()->objectName(),
             QStringLiteral("JobSubmissionStackPage"));
    // Checks both places a value could have reached: the written file and the store in memory.
    QVERIFY(!f.written());
    QVERIFY(f.config->queueSubmitCommand.isEmpty());
    dialog->hide();
}

void tst_OptionsFrame::emptyJobRegExpIsAccepted()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    QVERIFY(dialog->verify());
    // After C++ escaping the field holds ^(\d+)\. which, for example, captures 123 from
    // "123.host".
    child<QLineEdit>(dialog.get(), "jobRegExp")->setText(QStringLiteral("^(\\d+)\\."));
    QVERIFY(dialog->verify());
    QVERIFY(f.asked.isEmpty());
}

void tst_OptionsFrame::okNotifiesOnce()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    f.settleAppearance(dialog.get());
    dialog->show();
    // Delivers events left over from building and showing the dialog, so that the spies created
    // next count only what the click causes.
    QCoreApplication::processEvents();
    QSignalSpy changed(f.config.get(), &KIVConfig::changed);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    child<QLineEdit>(dialog.get(), "submitCommand")->setText(QStringLiteral("qsub JOB"));
    child<QLineEdit>(dialog.get(), "jobRegExp")->setText(QStringLiteral("([0-9]+)"));
    child<QLineEdit>(dialog.get(), "groupsFile")->setText(QStringLiteral("/g.kgf"));
    child<QCheckBox>(dialog.get(), "antiAliasCodeViewer")->setChecked(false);
    child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog->isVisible());
    // The notification may arrive after click() has returned, so this runs the event loop until
    // the first one is seen, for at most five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
    // Gives a second queued notification the chance to arrive. Without these rounds the count
    // could be read as 1 too early, although four fields were edited.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    const QString text = f.writtenText();
    // The newline in each fragment pins the end of the value, so a longer value would not match.
    QVERIFY(text.contains(QStringLiteral("submit = qsub JOB\n")));
    QVERIFY(text.contains(QStringLiteral("job regexp = ([0-9]+)\n")));
    QVERIFY(text.contains(QStringLiteral("filename = /g.kgf\n")));
    QVERIFY(text.contains(QStringLiteral("antialias = no\n")));
    QVERIFY(infoBoxes(dialog.get()).isEmpty());
}

void tst_OptionsFrame::appearanceMessage_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("message");
    // An empty name matches no branch in appearanceMessage(), so this row presses OK with nothing
    // edited and expects silence.
    QTest::newRow("nothing") << QString() << false;
    // Code viewer settings raise no message, while the application-wide font and style rows
    // further down do.
    QTest::newRow("code viewer font size") << QStringLiteral("fontSize") << false;
    QTest::newRow("tab size") << QStringLiteral("tabSize") << false;
    QTest::newRow("override font") << QStringLiteral("OverrideSystemFontSettings") << true;
    QTest::newRow("application font size") << QStringLiteral("globalFontSize") << true;
    QTest::newRow("style") << QStringLiteral("styleComboBox") << true;
}

void tst_OptionsFrame::appearanceMessage()
{
    QFETCH(QString, change);
    QFETCH(bool, message);
    OptionsFixture f;
    auto dialog = f.makeDialog();
    f.settleAppearance(dialog.get());
    // Sizes are changed relative to their current value, so the rows do not depend on the
    // defaults.
    if (change == QLatin1String("fontSize"))
        dialog->setFontSize(dialog->getFontSize() + 3);
    else if (change == QLatin1String("tabSize"))
        dialog->setTabSize(dialog->getTabSize() + 1);
    else if (change == QLatin1String("OverrideSystemFontSettings"))
        child<QGroupBox>(dialog.get(), "OverrideSystemFontSettings")->setChecked(true);
    else if (change == QLatin1String("globalFontSize"))
        child<QSpinBox>(dialog.get(), "globalFontSize")->stepUp();
    else if (change == QLatin1String("styleComboBox"))
        child<QComboBox>(dialog.get(), "styleComboBox")->setCurrentIndex(1);
    dialog->okClicked();
    // The box is looked up after okClicked() has returned, so it must neither block that call nor
    // be gone by then.
    const QList<QMessageBox *> boxes = infoBoxes(dialog.get());
    QCOMPARE(boxes.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(
            boxes.first()->text(),
            QStringLiteral("The appearance settings will be applied the next time you start %1.")
                .arg(QString::fromUtf8(Branding::SuiteName)));
        // Unchanged a second time: no further message.
        dialog->setCurrentValues();
        dialog->okClicked();
        // The first box still exists, so a repeated message would raise the count to 2.
        QCOMPARE(infoBoxes(dialog.get()).size(), 1);
    }
}

void tst_OptionsFrame::cancelRestoresAndNotifiesOnce()
{
    OptionsFixture f;
    // Stored before the dialog is made, so these are the values the widgets start from and Cancel
    // must bring back: the tab size goes from 5 to 9 and back to 5.
    f.config->setQueueSubmitCommand(QStringLiteral("sbatch"));
    f.config->getEditorConfig()->setTabSize(5);
    auto dialog = f.makeDialog();
    dialog->show();
    QCoreApplication::processEvents();
    QSignalSpy changed(f.config.get(), &KIVConfig::changed);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    auto *submit = child<QLineEdit>(dialog.get(), "submitCommand");
    submit->setText(QStringLiteral("qsub"));
    dialog->setTabSize(9);
    child<QCheckBox>(dialog.get(), "useFindArchCheckBox")->setChecked(true);
    child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(submit->text(), QStringLiteral("sbatch"));
    QCOMPARE(dialog->getTabSize(), 5);
    QVERIFY(!child<QCheckBox>(dialog.get(), "useFindArchCheckBox")->isChecked());
    // Cancel is expected to notify as well, and exactly once. The extra rounds below serve the
    // same purpose as in okNotifiesOnce().
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    // The setters above changed the store in memory, yet neither they nor Cancel may write the
    // file.
    QVERIFY(!f.written());
    QCOMPARE(f.config->queueSubmitCommand, QStringLiteral("sbatch"));
}

void tst_OptionsFrame::runningDisablesLaunchSettings()
{
    OptionsFixture f;
    // With the override on, the mpirun field starts out enabled, so finding it disabled later can
    // be put down to the running state.
    f.config->setOverrideMpiRun(true);
    auto dialog = f.makeDialog();
    auto *mpirun = child<QLineEdit>(dialog.get(), "mpirun");
    QVERIFY(mpirun->isEnabled());
    dialog->setRunning(true);
    // Passing the name to QVERIFY2 makes a failure say which widget was wrong.
    for (const char *name :
         {"MPILbl", "MPIImplementation", "overrideMpiRunCheckbox", "debuggerLabel", "debuggerName",
          "QueueContainer", "maxDebuggersPerNodeLabel", "maxDebuggersPerNodeSpinBox",
          "useFindArchCheckBox", "mRootWorkersCheckBox", "cudaSoftwarePreemptionCheckBox", "mpirun",
          "pathMpiRunBrowseBtn"})
        QVERIFY2(!child<QWidget>(dialog.get(), name)->isEnabled(), name);
    // These settings stay editable during a run.
    for (const char *name : {"copyFilesCheckBox", "groupsFile", "nodeListFile", "reqNodeFile",
                             "tabSize", "styleComboBox"})
        QVERIFY2(child<QWidget>(dialog.get(), name)->isEnabled(), name);
    for (const char *name : {"notWhileRunning_1", "notWhileRunning_2", "notWhileRunning_3"})
        QVERIFY(!child<QLabel>(dialog.get(), name)->isHidden());
    QVERIFY(child<QWidget>(dialog.get(), "maxDebuggersPerNodeWidget")->isHidden());

    dialog->setRunning(false);
    // The mpirun field and its browse button are expected back because the override is still on.
    for (const char *name : {"MPIImplementation", "QueueContainer", "mpirun", "pathMpiRunBrowseBtn",
                             "mRootWorkersCheckBox"})
        QVERIFY2(child<QWidget>(dialog.get(), name)->isEnabled(), name);
    for (const char *name : {"notWhileRunning_1", "notWhileRunning_2", "notWhileRunning_3"})
        QVERIFY(child<QLabel>(dialog.get(), name)->isHidden());
}

void tst_OptionsFrame::help_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("page");
    // Each row pairs a chooser row with the full page address, so row 1 must give the base
    // followed by "job-submission".
    const QString base = QStringLiteral("configuration_appendix/optional_configuration.html#");
    QTest::newRow("system") << 0 << base + QStringLiteral("system");
    QTest::newRow("job submission") << 1 << base + QStringLiteral("job-submission");
    QTest::newRow("code viewer") << 2 << base + QStringLiteral("code-viewer-settings");
    QTest::newRow("appearance") << 3 << base + QStringLiteral("appearance");
}

void tst_OptionsFrame::help()
{
    QFETCH(int, row);
    QFETCH(QString, page);
    OptionsFixture f;
    auto dialog = f.makeDialog();
    QSignalSpy help(dialog.get(), &OptionsDialog::launchAssistant);
    child<QListWidget>(dialog.get(), "PageChooser")->setCurrentRow(row);
    child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    // The outer first() is the first emission, the inner one its first argument.
    QCOMPARE(help.first().first().toString(), page);
    // The result is still 0, so Help has not accepted the dialog.
    QVERIFY(!dialog->result());
}

void tst_OptionsFrame::languageChangeIsIgnored()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    // A new QEvent starts out accepted. Finding it not accepted therefore shows that the dialog
    // ignored it explicitly, while the true return value says it was handled.
    QEvent change(QEvent::LanguageChange);
    QVERIFY(dialog->event(&change));
    QVERIFY(!change.isAccepted());
    // Another event type only has to pass through. Its result is not checked.
    QEvent other(QEvent::FontChange);
    dialog->event(&other);
}

void tst_OptionsFrame::withoutStoreOkOnlyCloses()
{
    OptionsFixture f;
    // Dropped before makeDialog(), so the dialog is built without a store and the tab size must
    // come from elsewhere, here 4.
    f.config.reset();
    auto dialog = f.makeDialog();
    QCOMPARE(child<QSpinBox>(dialog.get(), "tabSize")->value(), 4);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->okClicked();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!f.written());
    // The same dialog is cancelled after OK, to show that Cancel also copes with having no store
    // to restore from.
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    dialog->cancelClicked();
    QCOMPARE(rejected.count(), 1);
}

// Creates the application object the widgets need and runs the slots. The include below is
// required because a Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_OptionsFrame)
#include "tst_optionsframe.moc"
