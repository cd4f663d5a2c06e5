/*
 * Drives MDArrayActor and MDAExportHDF5Action against a scripted back end and checks which
 * requests reach it. The tests that have a process script the type of the slice's first element,
 * prepare the table, update the ranks and then start an export or a visualisation, in that order.
 * Answers arrive through the event loop, so their effects are awaited with the QTRY macros, while
 * what happens inside a call is checked directly after it. The current process group is global
 * state, so it is destroyed after each test.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdaexporthdf5action.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/session/vprocessgroup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The element type an HDF5 export asks for first, over the scripted back
// end: an accepted type brings the request for the whole slice, a refused
// one or no process ends the export.
class TestMDAExportType : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void acceptedTypeRequestsTheSlice();
    void refusedTypeEndsTheExport();
    void noRankSendsNothing();
    void complexNumbersAreNotVisualised_data();
    void complexNumbersAreNotVisualised();
    void visualisationGetsTheSliceAsDoubles();
};

namespace {

const QString evaluateArray = QStringLiteral("evaluate array expression");

// Both bounds are inclusive: vectorOf(2, 9) covers the eight elements a[2] to a[9]. The single
// subscript lies on axis 0 and no dimension is distributed over processes, so one rank is enough
// to answer.
ArrayExpression vectorOf(int low, int high)
{
    return ArrayExpression(QStringLiteral("a[$i]"), {QStringLiteral("i")}, 0, {low}, {high}, {},
                           {}, {}, {}, {0}, false);
}

struct TypeSession
{
    TypeSession()
        : all(new VProcessGroup(QStringLiteral("All"), Qt::gray))
    {
        all->addProcesses(ranks(QStringLiteral("0-1")));
        // Index 1 of the group 0-1 is rank 1. Choosing it rather than rank 0 lets a test tell a
        // question sent to the current process from one sent to the first process or to all of
        // them.
        all->setCurrentProcessByIndex(1);
        VProcessGroup::setCurrent(all);
    }
    // The destructor body runs before the members are destroyed, so the group goes while the
    // fixture's session still exists. Keep that order when adding members.
    ~TypeSession() { VProcessGroup::destroy(); }
    // Declared before the group pointer, so the two-rank session is up before the constructor
    // makes a group and adds ranks to it.
    SessionFixture fixture {2};
    VProcessGroup *all;
};

} // namespace

void TestMDAExportType::cleanup()
{
    // Runs after every test, also when a failed check left it early. A TypeSession has by then
    // called destroy() itself and noRankSendsNothing made no group, so this call has to work with
    // nothing left to destroy.
    VProcessGroup::destroy();
}

void TestMDAExportType::acceptedTypeRequestsTheSlice()
{
    TypeSession session;
    // The key must be the exact text the actor asks about: $i replaced by the lower bound in
    // parentheses, so a slice starting at 2 asks for a[(2)]. A lower bound other than 0 shows that
    // the bound is really used.
    session.fixture.backend.setTypes({{QStringLiteral("a[(2)]"), QStringLiteral("double")}});
    QTemporaryDir dir;
    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression = vectorOf(2, 9);
    QVERIFY(actor.prepareTableFor(expression));
    QVERIFY(actor.checkAndUpdateProcesses(expression));
    // The action can delete itself when the export ends. The QPointer then becomes null, which is
    // how these tests see whether the export is still alive.
    QPointer<MDAExportHDF5Action> action = new MDAExportHDF5Action(&actor, expression);
    QVERIFY(action->open(dir.filePath(QStringLiteral("a.hdf5"))));
    actor.checkType(action);
    QVERIFY(action);
    // The question is still open here because checkType returns before the event loop has
    // delivered the answer.
    QVERIFY(action->hasTypeQuestion());
    const QList<ScriptedBackend::Sent> questions =
        session.fixture.backend.sentNamed(QStringLiteral("get type"));
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions[0].parameters.value(QStringLiteral("var")).toString(),
             QStringLiteral("a[(2)]"));
    QCOMPARE(questions[0].nodes, ranks(QStringLiteral("1")));
    // Waiting runs the event loop: the type answer comes in, is accepted, and only then is the
    // slice requested.
    QTRY_COMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
    QVERIFY(action);
    QCOMPARE(action->typeText(), QStringLiteral("double"));
    const ScriptedBackend::Sent slice = session.fixture.backend.sentNamed(evaluateArray)[0];
    // The file needs the whole slice as raw data in row-major order, so the request carries no
    // table layout and no window origin, unlike the requests that fill the table on screen.
    QVERIFY(slice.parameters.contains(QStringLiteral("binary")));
    QVERIFY(slice.parameters.contains(QStringLiteral("force row major")));
    QVERIFY(!slice.parameters.contains(QStringLiteral("axes")));
    QVERIFY(!slice.parameters.contains(QStringLiteral("yorigin")));
    QTRY_VERIFY(!action->hasTypeQuestion());
    // The action was still alive after the slice was requested, so the test frees it. Deleting
    // through a null QPointer would do nothing.
    delete action.data();
}

void TestMDAExportType::refusedTypeEndsTheExport()
{
    TypeSession session;
    session.fixture.backend.setTypes({{QStringLiteral("a[(0)]"), QStringLiteral("int *")}});
    QTemporaryDir dir;
    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression = vectorOf(0, 3);
    QVERIFY(actor.prepareTableFor(expression));
    QVERIFY(actor.checkAndUpdateProcesses(expression));
    QPointer<MDAExportHDF5Action> action = new MDAExportHDF5Action(&actor, expression);
    QVERIFY(action->open(dir.filePath(QStringLiteral("a.hdf5"))));
    QString title;
    // Set up before checkType, because the message box is modal and would otherwise hold the test
    // until somebody closed it.
    answerNextModal<QMessageBox>(this, [&title](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    actor.checkType(action);
    // The refusal comes with the type answer, so the end of the export has to be waited for,
    // unlike in noRankSendsNothing.
    QTRY_VERIFY(!action);
    QTRY_COMPARE(title, QStringLiteral("HDF5 Export Error"));
    QVERIFY(session.fixture.backend.sentNamed(evaluateArray).isEmpty());
}

void TestMDAExportType::noRankSendsNothing()
{
    // Only the session is created, without a process group, so there is no current process and the
    // actor's list of ranks stays empty.
    SessionFixture fixture(2);
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(vectorOf(0, 3)));
    QVERIFY(actor.ranks().isEmpty());
    QTemporaryDir dir;
    QPointer<MDAExportHDF5Action> action = new MDAExportHDF5Action(&actor, vectorOf(0, 3));
    QVERIFY(action->open(dir.filePath(QStringLiteral("a.hdf5"))));
    actor.checkType(action);
    // No QTRY here: without a rank there is no answer to wait for, and the action must be gone by
    // the time checkType returns.
    QVERIFY(!action);
    QVERIFY(fixture.backend.sentNamed(QStringLiteral("get type")).isEmpty());
    // The file was closed, so it can be opened again at once.
    QFile file(dir.filePath(QStringLiteral("a.hdf5")));
    QVERIFY(file.open(QIODevice::ReadOnly));
}

void TestMDAExportType::complexNumbersAreNotVisualised_data()
{
    QTest::addColumn<QString>("type");
    // Holds only the end of the expected message, as the check uses endsWith and the words before
    // it may vary.
    QTest::addColumn<QString>("text");
    QTest::newRow("complex") << "complex double" << "can't visualise complex numbers.";
    // The Fortran spelling is in capitals and carries a kind, so a comparison with the C name
    // alone would not catch it.
    QTest::newRow("fortran complex") << "COMPLEX(KIND=8)" << "can't visualise complex numbers.";
    QTest::newRow("pointer") << "int *"
                             << "can only visualise basic types like int, double, INTEGER, "
                                "REAL, etc.";
}

void TestMDAExportType::complexNumbersAreNotVisualised()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    TypeSession session;
    session.fixture.backend.setTypes({{QStringLiteral("a[(0)]"), type}});
    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression = vectorOf(0, 3);
    QVERIFY(actor.prepareTableFor(expression));
    QVERIFY(actor.checkAndUpdateProcesses(expression));
    QString title;
    QString shown;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        shown = box->text();
        box->accept();
    });
    // The type is asked first here too. A refused type must show its message and leave the slice
    // unrequested.
    actor.visualiseData();
    QTRY_COMPARE(title, QStringLiteral("Visualise Error"));
    QVERIFY2(shown.endsWith(text), qPrintable(shown));
    QVERIFY(session.fixture.backend.sentNamed(evaluateArray).isEmpty());
}

void TestMDAExportType::visualisationGetsTheSliceAsDoubles()
{
    TypeSession session;
    session.fixture.backend.setTypes({{QStringLiteral("a[(0)]"), QStringLiteral("float")}});
    session.fixture.backend.setAnswer(evaluateArray, [](const ScriptedBackend::Sent &sent) {
        ArrayResponse array;
        // The block belongs to rank 1, the current process of TypeSession, and spans the positions
        // 0 to 3, so it needs exactly four values.
        ArrayBlock block(1, {0}, {3});
        block.addElements({0}, {3}, QStringList{"1", "2", "3", "4"}, false);
        array.addBlock(block);
        return QStringList{ScriptedBackend::arrayText(sent.uid, sent.nodes, array)};
    });
    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression = vectorOf(0, 3);
    QVERIFY(actor.prepareTableFor(expression));
    QVERIFY(actor.checkAndUpdateProcesses(expression));
    QSignalSpy data(&actor, &MDArrayActor::visualisationData);
    actor.visualiseData();
    QTRY_COMPARE(data.size(), 1);
    QCOMPARE(data.at(0).at(1).toBool(), true);
    QCOMPARE(data.at(0).at(2).toBool(), false);
    const ScriptedBackend::Sent slice = session.fixture.backend.sentNamed(evaluateArray)[0];
    // In contrast to the export, the slice keeps its axes and is converted by the back end, so the
    // float elements arrive as doubles and row-major order is not forced.
    QVERIFY(slice.parameters.contains(QStringLiteral("convert to double")));
    QVERIFY(slice.parameters.contains(QStringLiteral("axes")));
    QVERIFY(!slice.parameters.contains(QStringLiteral("force row major")));
}

QTEST_MAIN(TestMDAExportType)
#include "tst_mdaexporttype.moc"
