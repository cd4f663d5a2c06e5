#include "common/errors/systemerrorcontext.h"
#include "common/qshutdown/qshutdown.h"
#include "common/qshutdown/qshutdowngroup.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {

const char childSwitch[] = "--fatal-shutdown-child";

// A participant of the orderly shutdown that winds down from the event loop,
// as the session and the main window do, and says when it is asked.
class SlowMember : public QShutdown
{
public:
    void shutdown() override
    {
        std::fputs("member shutting down\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, [this] {
            std::fputs("member finished\n", stdout);
            std::fflush(stdout);
            shutdownFinished();
        });
    }
};

// The program's side: the process-wide group set up as start-up does, the
// real context's fatal shutdown from inside the running event loop, and the
// loop's end as the program's exit status.
int fatalShutdownChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    group->setQuitOnShutdown(true);
    std::unique_ptr<SlowMember> member;
    if (qstrcmp(argv[2], "members") == 0)
        member = std::make_unique<SlowMember>();
    QTimer::singleShot(0, [] {
        SystemErrorContext().fatalShutdown(QStringLiteral("the back end is gone"));
        std::fputs("reported\n", stdout);
        std::fflush(stdout);
    });
    // Only so that a shutdown which never ends fails the test instead of
    // hanging it.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(7); });
    return group->exec(&app);
}

} // namespace

// The running program's context takes the session's group mode and the
// run's words from the hooks the program sets at start-up.
class TestSystemErrorContext : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        SystemErrorContext::setGroupModeHook(nullptr);
        SystemErrorContext::setParadigmWordsHook(nullptr, nullptr);
    }

    void withoutHooks()
    {
        const SystemErrorContext context;
        QVERIFY(!context.isGroupMode());
        QCOMPARE(context.paradigmName(), QStringLiteral("MPI"));
        QCOMPARE(context.qualifiedRankWord(), QStringLiteral("MPI rank"));
    }

    void withHooks()
    {
        bool group = true;
        SystemErrorContext::setGroupModeHook([&group] { return group; });
        SystemErrorContext::setParadigmWordsHook([] { return QStringLiteral("Co-Array Fortran"); },
                                                 [] { return QStringLiteral("image index"); });
        const SystemErrorContext context;
        QVERIFY(context.isGroupMode());
        group = false;
        QVERIFY(!context.isGroupMode());
        QCOMPARE(context.paradigmName(), QStringLiteral("Co-Array Fortran"));
        QCOMPARE(context.qualifiedRankWord(), QStringLiteral("image index"));
    }

    void fatalShutdownEndsTheProgram_data()
    {
        QTest::addColumn<QString>("participants");
        QTest::addColumn<QString>("output");

        QTest::newRow("with participants")
            << "members" << "reported\nmember shutting down\nmember finished\n";
        QTest::newRow("before any participant") << "none" << "reported\n";
    }

    // The real fatal shutdown, in a program of its own: it says why, lets
    // the participants wind down in order, and ends the program with status 1.
    void fatalShutdownEndsTheProgram()
    {
        QFETCH(QString, participants);
        QFETCH(QString, output);

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(childSwitch), participants});
        QVERIFY(child.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 1, qPrintable(errors));
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), output);
        QVERIFY2(errors.contains(QStringLiteral("the back end is gone")), qPrintable(errors));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], childSwitch) == 0)
        return fatalShutdownChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSystemErrorContext test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_systemerrorcontext.moc"
