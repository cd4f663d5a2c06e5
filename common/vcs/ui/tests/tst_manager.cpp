// The version-control manager of a main window over a real git repository
// behind the in-process portal: its caches, its reports and the portal
// changes it follows.
#include "common/vcs/tests/vcstestsupport.h"
#include "vcsguitestsupport.h"

#include "common/config/kivconfig.h"
#include "common/launch/versioncontrolsystem.h"
#include "common/vcs/ui/manager.h"
#include "common/vcs/vcsregistration.h"

#include "testing/inprocessportal.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using namespace version_control;
using Type = SystemRegistry::SystemType;

namespace {

// The using-declaration for commitMessageCache() lets the tests call it directly, so they can
// compare cache objects by identity and count their messages. No behaviour of the manager is
// changed.
class TestManager : public Manager
{
public:
    using Manager::Manager;
    using Manager::commitMessageCache;
};

// The in-process portal, counting the calls per slot name; calls of the
// slot named in `failing` do not come back.
class CountingPortal : public InProcessPortal
{
public:
    // A slot that was never called counts as 0. The counts are not reset between test functions,
    // so a test takes the value before a step and compares the difference.
    int calls(const char *slot) const { return m_calls.value(QByteArray(slot)); }
    // The portal outlives the single test, so a test that sets this must clear it again, or later
    // calls of that slot would keep failing.
    QByteArray failing;

protected:
    // The call is counted before the check for a failing slot, so a refused call counts too. In
    // that case the base class is not reached and the return argument stays as the caller prepared
    // it.
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        // The name is copied with its explicit size, because a QLatin1String need not end in a
        // null byte and the key has to outlive the call.
        const QByteArray name(slot.data(), slot.size());
        ++m_calls[name];
        if (name == failing)
            return false;
        return InProcessPortal::invokeSlot(id, slot, async, r, args);
    }

private:
    QHash<QByteArray, int> m_calls;
};

} // namespace

// The configuration and the portal live for the whole run, while the sandbox and the repository
// are made anew for every test function and data row. What a test changes in the first two must
// therefore be undone, or measured as a difference.
class tst_Manager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void actions();
    void untrackedPathStaysCached();
    void filesOfOneRepositoryShareMessages();
    void knownAnnotationGathersOnlyMissingMessages();
    void reportsOnlyWhileChecked();
    void reasonOnlyWhenDebugging_data();
    void reasonOnlyWhenDebugging();
    void timeoutReported();
    void nothingBetweenPortalChanges();
    void checkedFromConfigurationAtPortalChange();
    void directoryAnswersAskedOnce();
    void answersAskedAgainAfter_data();
    void answersAskedAgainAfter();
    void unansweredQuestionsNotKept();
    void newRepositoryFoundAfterClearCaches();

private:
    std::unique_ptr<TestManager> makeManager();

    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
    // A plain pointer, made in initTestCase() and deleted in cleanupTestCase(). Each manager is
    // local to its test and so is gone before the portal is.
    CountingPortal *m_portal = nullptr;
    // Declared before the repository, which is built on it. Members are destroyed in reverse
    // order, so the repository goes first even without cleanup().
    std::unique_ptr<vcstest::Sandbox> m_box;
    std::unique_ptr<vcstest::GitRepo> m_repo;
};

void tst_Manager::initTestCase()
{
    version_control::registerImplClasses();
    // Queued connections and signal spies need Info to be known to the meta-type system at run
    // time.
    qRegisterMetaType<Info>();
    QVERIFY(m_dir.isValid());
    // Both configuration paths lie in the temporary directory, so a stored choice that a test
    // changes ends with the run.
    m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system")),
                                           m_dir.filePath(QStringLiteral("user")));
    m_portal = new CountingPortal;
}

void tst_Manager::init()
{
    VCS_REQUIRE("git", "git");
    m_box = std::make_unique<vcstest::Sandbox>();
    m_repo = std::make_unique<vcstest::GitRepo>(*m_box);
    QVERIFY(m_repo->init());
    QVERIFY(m_repo->write(QStringLiteral("a.c"), "one\ntwo\n"));
    QVERIFY(m_repo->write(QStringLiteral("b.c"), "bee\n"));
    QVERIFY(m_repo->commitAll(QStringLiteral("first"), QStringLiteral("2026-01-01T12:00:00+0000")));
    QVERIFY(m_repo->write(QStringLiteral("a.c"), "one\nTWO\n"));
    QVERIFY(m_repo->commitAll(QStringLiteral("second"), QStringLiteral("2026-02-01T12:00:00+0000")));
    // Some tests leave the stored choice off, and the configuration is shared, so it is switched
    // on again before a test makes its manager.
    m_config->setVersionControlInformationEnabled(true);
}

// Takes any box a test left behind, so that it is not counted by the next test, and then releases
// the repository before the sandbox it refers to.
void tst_Manager::cleanup()
{
    vcstest::takeBoxes();
    m_repo.reset();
    m_box.reset();
}

void tst_Manager::cleanupTestCase()
{
    delete m_portal;
    m_config.reset();
}

// A fresh manager for each test means its caches start empty, although the portal behind it and
// the call counters are shared.
std::unique_ptr<TestManager> tst_Manager::makeManager()
{
    return std::make_unique<TestManager>(m_portal, nullptr, nullptr);
}

void tst_Manager::actions()
{
    auto manager = makeManager();
    QCOMPARE(manager->viewActions().size(), 1);
    QCOMPARE(manager->viewActions().first()->text(), QStringLiteral("Version Control Information"));
    QVERIFY(manager->viewActions().first()->isCheckable());
    QCOMPARE(manager->fileActions().size(), 1);
    QCOMPARE(manager->fileActions().first()->text(), QStringLiteral("Co&mmit..."));
    QVERIFY(manager->isEnabled());
    // This disables the commit action only. isEnabled() speaks of the annotation and stays true.
    manager->updateActionsEnabled(false);
    QVERIFY(!manager->fileActions().first()->isEnabled());
    QVERIFY(manager->isEnabled());

    // Only the user's click changes the stored choice.
    QSignalSpy enable(manager.get(), &Manager::enableAnnotation);
    // trigger() acts like a click: it flips the checked action to unchecked and emits triggered().
    // A setChecked() call would emit toggled() only, and could not stand for the user's choice.
    manager->viewActions().first()->trigger();
    QCOMPARE(enable.size(), 1);
    QCOMPARE(enable.first().first().toBool(), false);
    QVERIFY(!m_config->isVersionControlInformationEnabled());
    manager->onGatherFailed(QStringLiteral("x"));
    // The choice is stored as on again without a click. After onPortalChanged() the manager must
    // be enabled, although the action was switched off above.
    m_config->setVersionControlInformationEnabled(true);
    manager->onPortalChanged(m_portal);
    QVERIFY(manager->isEnabled());
}

// A negative answer is remembered like a positive one. The file becomes tracked behind the
// manager's back, and the manager still answers None until clearCaches() is called.
void tst_Manager::untrackedPathStaysCached()
{
    auto manager = makeManager();
    const QString outside = m_box->path(QStringLiteral("home/x.c"));
    QVERIFY(m_box->write(QStringLiteral("home/x.c"), "x\n"));
    QCOMPARE(manager->getSystemType(outside), Type::None);
    // Initialising and adding is enough for git to track the file, no commit is needed. From here
    // on only the remembered answer can explain a None.
    QVERIFY(m_box->run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")},
                       m_box->path(QStringLiteral("home"))));
    QVERIFY(m_box->run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("x.c")},
                       m_box->path(QStringLiteral("home"))));
    QCOMPARE(manager->getSystemType(outside), Type::None);
    // Both calls follow the remembered type: without a system there is no model, and nothing can
    // be gathered.
    QCOMPARE(manager->addItemModel(outside), nullptr);
    QVERIFY(!manager->canGatherInfoForFile(outside));
    manager->clearCaches();
    QCOMPARE(manager->getSystemType(outside), Type::Git);
    QCOMPARE(manager->getSystemType(m_repo->path(QStringLiteral("a.c"))), Type::Git);
}

// Each file has a model of its own, but the messages are kept once per repository. What was
// gathered for a.c therefore serves b.c as well.
void tst_Manager::filesOfOneRepositoryShareMessages()
{
    auto manager = makeManager();
    const QString a = m_repo->path(QStringLiteral("a.c"));
    const QString b = m_repo->path(QStringLiteral("b.c"));
    ItemModel *modelA = manager->addItemModel(a);
    ItemModel *modelB = manager->addItemModel(b);
    QVERIFY(modelA && modelB && modelA != modelB);
    // Adding a known path again hands back the same model. getItemModel() only looks up and gives
    // null for a path that was never added.
    QCOMPARE(manager->addItemModel(a), modelA);
    QCOMPARE(manager->getItemModel(b), modelB);
    QCOMPARE(manager->getItemModel(m_repo->path(QStringLiteral("c.c"))), nullptr);
    // The cache is found by the root directory of the repository, not by the path of a file.
    const QSharedPointer<CommitMessageCache> cache = manager->commitMessageCache(m_repo->path());
    QVERIFY(cache);

    QVERIFY(manager->canGatherInfoForFile(a));
    manager->requestInfoAndCommitMessages(a);
    // The annotation and the messages arrive asynchronously and one after the other, hence two
    // waits. Having the annotation does not mean that the messages are there.
    QTRY_VERIFY_WITH_TIMEOUT(modelA->hasInfo(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(cache->size() == 2, 20000);
    QVERIFY(modelA->getCommitMessageForRow(1).endsWith(QStringLiteral("    first\n")));
    QVERIFY(modelA->getCommitMessageForRow(2).endsWith(QStringLiteral("    second\n")));

    // b's only revision is known already: its message shows with its
    // annotation and nothing more is gathered.
    manager->requestInfoAndCommitMessages(b);
    QTRY_VERIFY_WITH_TIMEOUT(modelB->hasInfo(), 20000);
    // Checked without a wait on purpose: b.c needs only the message of "first", which is in the
    // cache since the request for a.c.
    QVERIFY(modelB->hasCommitMessageForLine(1));
    QCOMPARE(modelB->getCommitMessageForRow(1), modelA->getCommitMessageForRow(1));
    QCOMPARE(cache->size(), 2);
    QCOMPARE(manager->commitMessageCache(m_repo->path()), cache);

    // After this the manager hands out neither the models nor the cache. The local shared pointer
    // still keeps the old cache object alive, so the checks have to ask the manager and not that
    // pointer.
    manager->clearCaches();
    QCOMPARE(manager->getItemModel(a), nullptr);
    QVERIFY(!manager->commitMessageCache(m_repo->path()));
}

void tst_Manager::knownAnnotationGathersOnlyMissingMessages()
{
    auto manager = makeManager();
    const QString a = m_repo->path(QStringLiteral("a.c"));
    ItemModel *model = manager->addItemModel(a);
    QVERIFY(model);
    manager->requestInfoAndCommitMessages(a);
    QTRY_VERIFY_WITH_TIMEOUT(model->hasCommitMessageForLine(1), 20000);
    // The spy is made after the first annotation has arrived, so a reset caused by that one is not
    // counted.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    const QSharedPointer<CommitMessageCache> cache = manager->commitMessageCache(m_repo->path());
    // Takes out the message of "first" and leaves that of "second". The second request then has
    // one message to gather while the annotation is already known.
    cache->remove(model->getRevisionForRow(1));
    manager->requestInfoAndCommitMessages(a);
    QTRY_VERIFY_WITH_TIMEOUT(model->hasCommitMessageForLine(1), 20000);
    // No new annotation was set.
    QCOMPARE(reset.size(), 0);
}

// A late failure or timeout must not disturb a user who has switched the annotation off: no signal
// is emitted and no box opens.
void tst_Manager::reportsOnlyWhileChecked()
{
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &Manager::gatherFailed);
    manager->viewActions().first()->setChecked(false);
    manager->onGatherFailed(QStringLiteral("reason"));
    manager->onGatherTimeout();
    QVERIFY(failed.isEmpty());
    QVERIFY(vcstest::openBoxes().isEmpty());
    // Disabled counts as off too.
    manager->viewActions().first()->setChecked(true);
    // The action is checked again but disabled, so the checked state alone is not enough for a
    // report.
    manager->viewActions().first()->setEnabled(false);
    manager->onGatherTimeout();
    QVERIFY(failed.isEmpty());
}

// The summary ends in a space because the reason is appended to it. Without debugging the space
// stays at the end, with debugging "why" follows it directly.
void tst_Manager::reasonOnlyWhenDebugging_data()
{
    QTest::addColumn<QByteArray>("debug");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray()
                           << QStringLiteral("Version control information gathering failed. ");
    QTest::newRow("debug") << QByteArray("1")
                           << QStringLiteral("Version control information gathering failed. why");
}

void tst_Manager::reasonOnlyWhenDebugging()
{
    QFETCH(QByteArray, debug);
    QFETCH(QString, expected);
    // Set before the manager is made, so the flag holds no matter how early it is read.
    vcstest::EnvGuard flag("STRIX_DEBUG_VERSION_CONTROL_INFORMATION", debug);
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &Manager::gatherFailed);
    QSignalSpy enable(manager.get(), &Manager::enableAnnotation);
    // One failure does four things: it emits the text, asks for the annotation to be switched off,
    // unchecks the action and opens one box. The stored configuration is left alone, unlike after
    // a click.
    manager->onGatherFailed(QStringLiteral("why"));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), expected);
    QCOMPARE(enable.size(), 1);
    QCOMPARE(enable.first().first().toBool(), false);
    QVERIFY(!manager->isEnabled());
    // The stored choice stays.
    QVERIFY(m_config->isVersionControlInformationEnabled());
    const QStringList boxes = vcstest::takeBoxes();
    QCOMPARE(boxes.size(), 1);
    // The title and the text of a box are joined by a bar, so the bar in front makes sure that the
    // whole text is compared.
    QVERIFY(boxes.first().endsWith(QLatin1Char('|') + expected));
}

// A timeout has a fixed text of its own and no reason part, so no debug flag is needed here.
void tst_Manager::timeoutReported()
{
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &Manager::gatherFailed);
    manager->onGatherTimeout();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("Version control information gathering timed out."));
}

void tst_Manager::nothingBetweenPortalChanges()
{
    // The detection message checked below is the reason part of a failure, which is reported only
    // while debugging.
    vcstest::EnvGuard flag("STRIX_DEBUG_VERSION_CONTROL_INFORMATION", "1");
    auto manager = makeManager();
    const QString a = m_repo->path(QStringLiteral("a.c"));
    QVERIFY(manager->addItemModel(a));
    // Takes the registry away. Until onPortalChanged() even a tracked file such as b.c has no
    // system and gets no model.
    manager->onPortalAboutToChange();
    QCOMPARE(manager->getSystemRegistry(), nullptr);
    QCOMPARE(manager->getSystemType(m_repo->path(QStringLiteral("b.c"))), Type::None);
    QCOMPARE(manager->addItemModel(m_repo->path(QStringLiteral("b.c"))), nullptr);
    QVERIFY(!manager->canGatherInfoForFile(a));
    QSignalSpy failed(manager.get(), &Manager::gatherFailed);
    // Stands for a result that arrives when the registry is already gone. It ends in a reported
    // failure and not in the use of a missing registry.
    manager->infoGathered(m_repo->path(QStringLiteral("b.c")));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().endsWith(
        QStringLiteral("Could not detect the version control system for '%1'.")
            .arg(m_repo->path(QStringLiteral("b.c")))));
    // The failure has opened a box too, which this test does not look at.
    vcstest::takeBoxes();

    m_config->setVersionControlInformationEnabled(true);
    manager->onPortalChanged(m_portal);
    QVERIFY(manager->getSystemRegistry());
    // Models do not survive a portal change, so a.c would have to be added again.
    QCOMPARE(manager->getItemModel(a), nullptr);
    // Nothing untracked was remembered while there was no registry.
    QCOMPARE(manager->getSystemType(m_repo->path(QStringLiteral("b.c"))), Type::Git);
}

// Each portal change takes the checked state from the configuration and announces it. Off and then
// on again gives two enableAnnotation signals, the last one with true.
void tst_Manager::checkedFromConfigurationAtPortalChange()
{
    auto manager = makeManager();
    QSignalSpy enable(manager.get(), &Manager::enableAnnotation);
    m_config->setVersionControlInformationEnabled(false);
    manager->onPortalChanged(m_portal);
    QVERIFY(!manager->isEnabled());
    QCOMPARE(enable.size(), 1);
    m_config->setVersionControlInformationEnabled(true);
    manager->onPortalChanged(m_portal);
    QVERIFY(manager->isEnabled());
    QCOMPARE(enable.size(), 2);
    QCOMPARE(enable.last().first().toBool(), true);
}

// The starting counts are taken first because the portal is shared. For a.c and b.c in one
// directory the expected differences are two isPathTracked calls, but one isInstalled and one
// getRootDirectory.
void tst_Manager::directoryAnswersAskedOnce()
{
    auto manager = makeManager();
    const int installed = m_portal->calls("isInstalled");
    const int roots = m_portal->calls("getRootDirectory");
    const int tracked = m_portal->calls("isPathTracked");
    const QString a = m_repo->path(QStringLiteral("a.c"));
    ItemModel *model = manager->addItemModel(a);
    QVERIFY(model);
    QVERIFY(manager->addItemModel(m_repo->path(QStringLiteral("b.c"))));
    // Whether a file is tracked is a question per file; the rest holds
    // for the whole directory.
    QCOMPARE(m_portal->calls("isPathTracked") - tracked, 2);
    QCOMPARE(m_portal->calls("isInstalled") - installed, 1);
    QCOMPARE(m_portal->calls("getRootDirectory") - roots, 1);

    manager->requestInfoAndCommitMessages(a);
    const QSharedPointer<CommitMessageCache> cache = manager->commitMessageCache(m_repo->path());
    QVERIFY(cache);
    QTRY_VERIFY_WITH_TIMEOUT(cache->size() == 2, 20000);
    QVERIFY(model->hasCommitMessageForLine(1));
    // Gathering the messages and looking up the cache used the remembered root, so the count is
    // still one.
    QCOMPARE(m_portal->calls("getRootDirectory") - roots, 1);
}

void tst_Manager::answersAskedAgainAfter_data()
{
    QTest::addColumn<bool>("portalChange");
    QTest::newRow("clearCaches") << false;
    QTest::newRow("portal change") << true;
}

// The first addItemModel() fills the caches before the counts are taken. Either way of dropping
// them must then lead to exactly one new question of each kind.
void tst_Manager::answersAskedAgainAfter()
{
    QFETCH(bool, portalChange);
    auto manager = makeManager();
    const QString a = m_repo->path(QStringLiteral("a.c"));
    QVERIFY(manager->addItemModel(a));
    const int installed = m_portal->calls("isInstalled");
    const int roots = m_portal->calls("getRootDirectory");
    if (portalChange) {
        manager->onPortalAboutToChange();
        // Nothing is asked while there is no portal.
        QCOMPARE(manager->addItemModel(m_repo->path(QStringLiteral("b.c"))), nullptr);
        // The count is compared with its old value, since even a failed attempt would have been
        // counted.
        QCOMPARE(m_portal->calls("isInstalled"), installed);
        QCOMPARE(m_portal->calls("getRootDirectory"), roots);
        manager->onPortalChanged(m_portal);
    } else {
        manager->clearCaches();
    }
    QVERIFY(manager->addItemModel(a));
    QCOMPARE(m_portal->calls("isInstalled"), installed + 1);
    QCOMPARE(m_portal->calls("getRootDirectory"), roots + 1);
}

// A call that does not come back is no answer. If it were kept as a "no", one failed call would
// hide the whole directory until the caches are cleared.
void tst_Manager::unansweredQuestionsNotKept()
{
    auto manager = makeManager();
    m_portal->failing = "isInstalled";
    QCOMPARE(manager->getSystemType(m_repo->path(QStringLiteral("a.c"))), Type::None);
    m_portal->failing.clear();
    // The other file of the same directory is asked for, which shows that the failure was not kept
    // for the directory.
    const QString b = m_repo->path(QStringLiteral("b.c"));
    QCOMPARE(manager->getSystemType(b), Type::Git);
    // The type of b.c is known by now, so this fails at the next step, finding the root. No model
    // may be made without a root, and the same call works once the root is answered.
    m_portal->failing = "getRootDirectory";
    QCOMPARE(manager->addItemModel(b), nullptr);
    m_portal->failing.clear();
    QVERIFY(manager->addItemModel(b));
    QVERIFY(manager->commitMessageCache(m_repo->path()));
}

void tst_Manager::newRepositoryFoundAfterClearCaches()
{
    auto manager = makeManager();
    QVERIFY(m_repo->write(QStringLiteral("sub/x.c"), "x\n"));
    QVERIFY(m_repo->commitAll(QStringLiteral("third"), QStringLiteral("2026-03-01T12:00:00+0000")));
    // Makes the manager remember the outer repository as the root of the directory "sub".
    QVERIFY(manager->addItemModel(m_repo->path(QStringLiteral("sub/x.c"))));

    // A repository of its own appears in the directory.
    const QString sub = m_repo->path(QStringLiteral("sub"));
    QVERIFY(m_repo->write(QStringLiteral("sub/y.c"), "y\n"));
    QVERIFY(m_box->run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")}, sub));
    // y.c is added to the inner repository and never to the outer one.
    QVERIFY(m_box->run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("y.c")}, sub));
    const QString y = m_repo->path(QStringLiteral("sub/y.c"));
    // The directory's root is known until the caches are cleared.
    QVERIFY(manager->addItemModel(y));
    // The model for y.c was filed under the outer root, so the inner repository has no message
    // cache yet.
    QVERIFY(!manager->commitMessageCache(sub));
    manager->clearCaches();
    QVERIFY(manager->addItemModel(y));
    QVERIFY(manager->commitMessageCache(sub));
    // The only model added since the clearing belongs to the inner repository, so the outer one
    // has no cache any more.
    QVERIFY(!manager->commitMessageCache(m_repo->path()));
}

// The manager has actions and message boxes, so the application made here must be a full
// QApplication. The moc file is included below because the Q_OBJECT class is declared in this
// source file.
QTEST_MAIN(tst_Manager)
#include "tst_manager.moc"
