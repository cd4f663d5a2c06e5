// Committing the working copy from the File menu: the manager's flow and
// its dialog over a real git repository behind the in-process portal.
#include "common/vcs/tests/vcstestsupport.h"
#include "vcsguitestsupport.h"

#include "common/config/kivconfig.h"
#include "common/launch/versioncontrolsystem.h"
#include "common/vcs/ui/commitdialog.h"
#include "common/vcs/ui/manager.h"
#include "common/vcs/vcsregistration.h"

#include "testing/inprocessportal.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

using namespace version_control;

// Except for dialogButtons(), each test works on a new repository with a single commit named
// "first". Whether a commit took place is read from head(), and what the user was told is read
// from the message boxes collected by the test support. Taking the boxes also empties the
// collection, so a test checks them once, after the flow has ended.
class tst_Commit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dialogButtons();
    void escapeCountsAsCancel();
    void refusals_data();
    void refusals();
    void savingCancelledStopsSilently();
    void successfulCommitIsSilent();
    void failedCommitShowsReason();
    void unansweredCommitIsAFailure();
    void untrackedPathShownAsWritten();
    void failureOutputShownAsWritten();

private:
    // A manager whose entry point is the path.
    std::unique_ptr<Manager> makeManager(const QString &entryPoint);
    QString head() const;
    // Changes main.c, installs a pre-commit hook running the shell lines, and
    // commits through the dialog of a new manager, which stays open for the
    // test to look at.
    void commitAgainstHook(const QByteArray &hookLines, std::unique_ptr<Manager> &manager);

    // Holds the system and user configuration directories for the whole run.
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
    // Owned by this class and shared by all managers, which are local to their tests;
    // cleanupTestCase() deletes it after the last of them is gone.
    InProcessPortal *m_portal = nullptr;
    // Must outlive the repository, which is built on it; cleanup() resets them in that order.
    std::unique_ptr<vcstest::Sandbox> m_box;
    std::unique_ptr<vcstest::GitRepo> m_repo;
};

void tst_Commit::initTestCase()
{
    version_control::registerImplClasses();
    QVERIFY(m_dir.isValid());
    m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system")),
                                           m_dir.filePath(QStringLiteral("user")));
    m_portal = new InProcessPortal;
}

void tst_Commit::init()
{
    // That test needs nothing but the dialog, so it also runs where git is not installed.
    if (QByteArray(QTest::currentTestFunction()) == "dialogButtons")
        return;
    VCS_REQUIRE("git", "git");
    m_box = std::make_unique<vcstest::Sandbox>();
    m_repo = std::make_unique<vcstest::GitRepo>(*m_box);
    QVERIFY(m_repo->init());
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "int main() {}\n"));
    QVERIFY(m_repo->commitAll(QStringLiteral("first"), QStringLiteral("2026-01-01T12:00:00+0000")));
}

void tst_Commit::cleanup()
{
    // Removes boxes that a failed test did not collect, so that they are not counted in the next
    // one.
    vcstest::takeBoxes();
    m_repo.reset();
    m_box.reset();
}

void tst_Commit::cleanupTestCase()
{
    delete m_portal;
    m_config.reset();
}

// The manager asks for the path by a signal with an output pointer. The slot runs directly, so the
// answer is in place when the emit returns. The lambda holds its own copy of the path because it
// outlives this call, and the connection ends with the manager.
std::unique_ptr<Manager> tst_Commit::makeManager(const QString &entryPoint)
{
    auto manager = std::make_unique<Manager>(m_portal, nullptr, nullptr);
    connect(manager.get(), &Manager::requestLocalPathToEntryPointFile, manager.get(),
            [entryPoint](QString *path) { *path = entryPoint; });
    return manager;
}

// Returns the subject line of the newest commit without its line break. It still reads "first"
// when nothing has been committed.
QString tst_Commit::head() const
{
    return m_repo->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")})
        .trimmed();
}

void tst_Commit::dialogButtons()
{
    // The status holds a tag on purpose: it has to appear as text and not as bold type.
    CommitDialog dialog(QStringLiteral(" M a.c <b>"), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Commit Changes"));
    auto *status = dialog.findChild<QTextBrowser *>(QStringLiteral("mStatusTextBrowser"));
    auto *edit = dialog.findChild<QPlainTextEdit *>(QStringLiteral("mCommitMessageTextEdit"));
    auto *commit = dialog.findChild<QPushButton *>(QStringLiteral("mCommitButton"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("mCancelButton"));
    QVERIFY(status && edit && commit && cancel);
    QCOMPARE(status->toPlainText(), QStringLiteral(" M a.c <b>"));
    QVERIFY(commit->isDefault());
    QVERIFY(!commit->isEnabled());
    // The choice is Cancel before any button is pressed, so a dialog closed in another way counts
    // as cancelled.
    QCOMPARE(dialog.userChoice(), int(CommitDialog::Cancel));
    dialog.show();
    // A single blank is enough to enable the commit button, and removing it disables the button
    // again.
    QTest::keyClick(edit, Qt::Key_Space);
    QVERIFY(commit->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!commit->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("fix"));
    QSignalSpy choice(&dialog, &CommitDialog::userChoiceMade);
    QTest::mouseClick(commit, Qt::LeftButton);
    QCOMPARE(choice.size(), 1);
    QCOMPARE(dialog.userChoice(), int(CommitDialog::Commit));
    QCOMPARE(dialog.commitMessage(), QStringLiteral("fix"));
    // The later click replaces the earlier choice and is signalled again.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(choice.size(), 2);
    QCOMPARE(dialog.userChoice(), int(CommitDialog::Cancel));
}

void tst_Commit::escapeCountsAsCancel()
{
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "int main() { return 0; }\n"));
    auto manager = makeManager(m_repo->path(QStringLiteral("main.c")));
    // Goes through the menu action, where the other tests call commit() directly.
    manager->fileActions().first()->trigger();
    // A guarded pointer, because the dialog is deleted during the test. The manager gives it up at
    // once on Escape, while the deletion follows from the event loop.
    QPointer<CommitDialog> dialog = manager->commitDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->findChild<QTextBrowser *>()->toPlainText().contains(QLatin1String("main.c")));
    // With a message typed in, a commit would be possible, so the unchanged head() shows that
    // Escape prevented it.
    QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(), QStringLiteral("never"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(manager->commitDialog(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    QVERIFY(vcstest::openBoxes().isEmpty());
    QCOMPARE(head(), QStringLiteral("first"));
}

void tst_Commit::refusals_data()
{
    // The entry points are marks, since the real paths are known only at run time: "main.c" stands
    // for the file in the repository and "/" for a path in the sandbox. In the box text "@" is
    // replaced by that path.
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("box");
    // The file is changed here as well, so the refusal comes from the missing path and not from a
    // lack of changes.
    QTest::newRow("unknown") << QString() << true
                             << "Unable to Commit|The project directory is unknown.";
    QTest::newRow("clean") << "main.c" << false << "Unable to Commit|No changes found.";
    QTest::newRow("untracked")
        << "/" << true
        << "Unable to Commit|<p>The path <tt>@</tt> does not appear to be tracked by a supported "
           "version control system.</p>";
}

void tst_Commit::refusals()
{
    QFETCH(QString, entryPoint);
    QFETCH(bool, dirty);
    QFETCH(QString, box);
    if (dirty)
        QVERIFY(m_repo->write(QStringLiteral("main.c"), "changed\n"));
    QString path = entryPoint;
    if (entryPoint == QLatin1String("main.c"))
        path = m_repo->path(entryPoint);
    else if (entryPoint == QLatin1String("/"))
        path = m_box->path(QStringLiteral("home/none.c"));
    auto manager = makeManager(path);
    manager->commit();
    QCOMPARE(manager->commitDialog(), nullptr);
    // Comparing the whole list also shows that there was exactly one box.
    QCOMPARE(vcstest::takeBoxes(), QStringList{QString(box).replace(QLatin1Char('@'), path)});
}

void tst_Commit::savingCancelledStopsSilently()
{
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "changed\n"));
    auto manager = makeManager(m_repo->path(QStringLiteral("main.c")));
    // Answers the request to save open files with a refusal. The file is changed, so without this
    // answer there would be something to commit and the dialog would open.
    connect(manager.get(), &Manager::requestPromptSaveAllUnsavedChanges, manager.get(),
            [](bool *proceed) { *proceed = false; });
    manager->commit();
    QCOMPARE(manager->commitDialog(), nullptr);
    QVERIFY(vcstest::openBoxes().isEmpty());
}

void tst_Commit::successfulCommitIsSilent()
{
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "changed\n"));
    auto manager = makeManager(m_repo->path(QStringLiteral("main.c")));
    manager->commit();
    CommitDialog *dialog = manager->commitDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(), QStringLiteral("second commit"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("mCommitButton")),
                      Qt::LeftButton);
    // The commit has finished when the click returns, so the repository can be read without
    // waiting.
    QCOMPARE(head(), QStringLiteral("second commit"));
    QVERIFY(vcstest::openBoxes().isEmpty());
    QCOMPARE(manager->commitDialog(), nullptr);
}

void tst_Commit::failedCommitShowsReason()
{
    // A hook that refuses every commit.
    std::unique_ptr<Manager> manager;
    commitAgainstHook("echo refused >&2\nexit 1\n", manager);
    // A failed check in the helper leaves only the helper, so the caller has to stop by itself.
    if (QTest::currentTestFailed())
        return;
    const QStringList boxes = vcstest::takeBoxes();
    QCOMPARE(boxes.size(), 1);
    // Compares just the fixed beginning, as the reason after it is output of the failed command.
    QVERIFY2(boxes.first().startsWith(
                 QStringLiteral("Commit Failed|<p>The commit command failed.</p><p>")),
             qPrintable(boxes.first()));
    QCOMPARE(head(), QStringLiteral("first"));
}

void tst_Commit::unansweredCommitIsAFailure()
{
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "changed\n"));
    auto manager = makeManager(m_repo->path(QStringLiteral("main.c")));
    manager->commit();
    QVERIFY(manager->commitDialog());
    QTest::keyClicks(manager->commitDialog()->findChild<QPlainTextEdit *>(), QStringLiteral("lost"));
    // The back end behind the proxy goes away: the call never comes back.
    System *proxy = manager->getSystemRegistry()->get(SystemRegistry::SystemType::Git);
    // Destroys the object behind the git proxy while the dialog is open. The proxy itself stays,
    // so the manager finds out only when it makes the commit call.
    m_portal->destroyObject(proxy->objectId());
    manager->commitDialog()->onCommitButtonClicked();
    // With no answer there is no output to quote, so the box names the lost connection as the
    // reason. It must not pass for a silent success.
    QCOMPARE(vcstest::takeBoxes(),
             QStringList{QStringLiteral("Commit Failed|<p>The commit command failed.</p>"
                                        "<p>Remote connection lost.</p>")});
    QCOMPARE(head(), QStringLiteral("first"));
    QCOMPARE(manager->commitDialog(), nullptr);
}

void tst_Commit::untrackedPathShownAsWritten()
{
    // Tags, an entity and a line break in a file name would all be altered if the box took the
    // path as markup. The boxes are therefore compared as shown, not by their source text.
    const QString path = m_box->path(QStringLiteral("home/a<b>&amp;\nc.c"));
    auto manager = makeManager(path);
    manager->commit();
    QCOMPARE(manager->commitDialog(), nullptr);
    QCOMPARE(vcstest::takeShownBoxes(),
             QStringList{QStringLiteral("Unable to Commit|The path %1 does not appear to be "
                                        "tracked by a supported version control system.")
                             .arg(path)});
}

void tst_Commit::failureOutputShownAsWritten()
{
    std::unique_ptr<Manager> manager;
    commitAgainstHook("echo 'no <b>bold</b> & no' >&2\necho 'second line' >&2\nexit 1\n",
                      manager);
    if (QTest::currentTestFailed())
        return;
    const QStringList boxes = vcstest::takeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Commit Failed|The commit command failed.")),
             qPrintable(boxes.first()));
    // The tag, the ampersand and the line break of the hook's output all have to survive on their
    // way into the box.
    QVERIFY2(boxes.first().contains(QStringLiteral("no <b>bold</b> & no\nsecond line")),
             qPrintable(boxes.first()));
    QCOMPARE(head(), QStringLiteral("first"));
}

// Callers must check currentTestFailed() afterwards. On success the commit attempt is over when
// this returns, and its message box is ready to be taken.
void tst_Commit::commitAgainstHook(const QByteArray &hookLines,
                                   std::unique_ptr<Manager> &manager)
{
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "changed\n"));
    QVERIFY(m_repo->write(QStringLiteral(".git/hooks/pre-commit"), "#!/bin/sh\n" + hookLines));
    // Git skips a hook that is not executable, and the commit would then succeed.
    QVERIFY(QFile::setPermissions(m_repo->path(QStringLiteral(".git/hooks/pre-commit")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Handed to the caller's pointer, so the manager lives on after this method for the checks
    // that follow.
    manager = makeManager(m_repo->path(QStringLiteral("main.c")));
    manager->commit();
    QVERIFY(manager->commitDialog());
    QTest::keyClicks(manager->commitDialog()->findChild<QPlainTextEdit *>(), QStringLiteral("no"));
    manager->commitDialog()->onCommitButtonClicked();
}

QTEST_MAIN(tst_Commit)
#include "tst_commit.moc"
