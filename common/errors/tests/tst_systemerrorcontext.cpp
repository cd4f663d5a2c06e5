#include "common/errors/systemerrorcontext.h"

#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestSystemErrorContext)
#include "tst_systemerrorcontext.moc"
