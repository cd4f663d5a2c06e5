/*
 * Checks that the task registry lists its classes in a fixed order, creates a task only for an
 * exact class name, refuses a class outside BackgroundTask and keeps one entry for a repeated
 * registration. The first two checks read the shared singleton, while the two that register a
 * class use a local registry, so they leave the shared one unchanged.
 */
#include "common/tasks/backgroundtask.h"
#include "common/tasks/buildtarballtask.h"
#include "common/utils/singleton.h"

#include <QtTest>

// Has the shape of a task class but not its base.
class NotATask : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE puts the constructor into the meta-object, so the missing base is what sets this
    // class apart.
    Q_INVOKABLE NotATask() = default;
};

class TestTaskRegistry : public QObject
{
    Q_OBJECT

private slots:
    void listsTheTasksByName();
    void createsOnlyExactNames_data();
    void createsOnlyExactNames();
    void refusesClassesOutsideTheBase();
    void registersEachClassOnce();
};

void TestTaskRegistry::listsTheTasksByName()
{
    const QStringList expected {QStringLiteral("BuildTarballTask"),
                                QStringLiteral("ListCompilerReportsTask"),
                                QStringLiteral("ListProcessesTask"),
                                QStringLiteral("ListSourceDirsTask"),
                                QStringLiteral("LoadCompilerOptimisationTask"),
                                QStringLiteral("LoadTagsIndexTask"),
                                QStringLiteral("MPIWrapperTask"),
                                QStringLiteral("ReadSourceLinesTask"),
                                QStringLiteral("ReadTextFileTask"),
                                QStringLiteral("RebuildIndexTask"),
                                QStringLiteral("SearchForFilesTask")};
    // The comparison includes the order, so a newly registered task needs its name above in the
    // sorted place.
    QCOMPARE(Singleton<BackgroundTaskRegistry>::instance()->listKnownTasks(), expected);
}

void TestTaskRegistry::createsOnlyExactNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("exact") << "BuildTarballTask" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("wrong case") << "buildtarballtask" << false;
    QTest::newRow("unknown") << "NoSuchTask" << false;
}

void TestTaskRegistry::createsOnlyExactNames()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    // The caller owns the created task; the unique_ptr frees it even when a comparison below
    // returns early.
    const std::unique_ptr<BackgroundTask> task(
        Singleton<BackgroundTaskRegistry>::instance()->createTask(name));
    QCOMPARE(task != nullptr, created);
    // The rows that expect no task get null here and have no class name to compare.
    if (task)
        QCOMPARE(task->metaObject()->className(), name.toLatin1().constData());
}

void TestTaskRegistry::refusesClassesOutsideTheBase()
{
    BackgroundTaskRegistry registry;
    // Must come before the registration: QtTest fails the test if an announced message does not
    // arrive.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("registerTask.*Failed to register \"NotATask\" \\( "
                                            "NotATask \\) as it does not inherit BackgroundTask"));
    registry.registerTask<NotATask>();
    QVERIFY(!registry.listKnownTasks().contains(QStringLiteral("NotATask")));
    QVERIFY(!registry.createTask(QStringLiteral("NotATask")));
}

void TestTaskRegistry::registersEachClassOnce()
{
    BackgroundTaskRegistry registry;
    // A new registry already knows BuildTarballTask, so the registration below is a repeat and
    // must not add a second entry.
    const QStringList before = registry.listKnownTasks();
    registry.registerTask<BuildTarballTask>();
    QCOMPARE(registry.listKnownTasks(), before);
}

QTEST_GUILESS_MAIN(TestTaskRegistry)
#include "tst_taskregistry.moc"
