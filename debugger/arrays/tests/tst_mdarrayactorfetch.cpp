/*
 * Drives MDArrayActor and its viewer over a scripted back end and counts the requests for array
 * values. A test installs an answer, evaluates an expression and waits until the actor has taken
 * the answer in. The parameters of each recorded request then show which part of the slice was
 * wanted. Checks that no further request follows need a fixed wait, since there is no event to
 * wait for. ArraySession provides the ranks and the current group that evaluation depends on.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/session/vprocessgroup.h"
#include "gui-util/mdatable.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

// Evaluating an array expression over the scripted back end: only what is
// on screen is asked for, scrolling asks for the rest, and answers that fill
// nothing never ask again.
class TestMDArrayActorFetch : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void onlyTheVisibleCellsAreAsked();
    void scrollingAsksForNewCellsOnly();
    void emptyAnswersDoNotLoop();
    void noCurrentProcessIsRefused();
    void distributedLengthsMustMatchTheGroup_data();
    void distributedLengthsMustMatchTheGroup();
};

namespace {

const QString evaluateArray = QStringLiteral("evaluate array expression");

// Reads a list of numbers whichever way the request holds it: as a typed list, as a list of
// variants, or as text. A missing parameter ends up as empty text and gives an empty list.
QList<qulonglong> listParameter(const ScriptedBackend::Sent &sent, const QString &name)
{
    const QVariant value = sent.parameters.value(name);
    QList<qulonglong> numbers;
    // Text is kept out of this branch so that it reaches the split below. A typed conversion that
    // yields nothing also falls through to the other forms.
    if (value.canConvert<QList<qulonglong>>() && value.userType() != QMetaType::QString) {
        numbers = value.value<QList<qulonglong>>();
        if (!numbers.isEmpty())
            return numbers;
    }
    if (value.type() == QVariant::List) {
        for (const QVariant &item : value.toList())
            numbers << item.toULongLong();
        return numbers;
    }
    // Commas and white space both separate, in any mixture, and empty parts are dropped, so "0,
    // 12" gives 0 and 12.
    for (const QString &item :
         value.toString().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
        numbers << item.toULongLong();
    return numbers;
}

// The bounds are inclusive, so size 1000 means subscripts 0 to 999. The axes {0, 1} put $i on the
// rows and $j on the columns.
ArrayExpression squareOf(int size)
{
    return ArrayExpression(QStringLiteral("a[$i][$j]"), {QStringLiteral("i"), QStringLiteral("j")},
                           0, {0, 0}, {size - 1, size - 1}, {}, {}, {}, {}, {0, 1}, false);
}

// Answers each table request with the values of the box it asked for,
// each value its row times 1000 plus its column.
ScriptedBackend::Answer fillingAnswer()
{
    // Origin and extents are turned into inclusive corners. An origin of {30, 0} with extents {20,
    // 5} gives the corners {30, 0} and {49, 4}, and values from 30000 to 49004. As a value names
    // its own row and column, one that lands in the wrong cell is noticed.
    return [](const ScriptedBackend::Sent &sent) {
        const QList<qulonglong> origin = listParameter(sent, QStringLiteral("yorigin"));
        const QList<qulonglong> extents = listParameter(sent, QStringLiteral("yextents"));
        ArrayResponse array;
        // A request without a two-dimensional window gets a response without blocks instead of an
        // index outside the lists.
        if (origin.size() == 2 && extents.size() == 2) {
            const QVector<unsigned long long> from{origin[0], origin[1]};
            const QVector<unsigned long long> to{origin[0] + extents[0] - 1,
                                                 origin[1] + extents[1] - 1};
            QStringList values;
            // Columns run in the inner loop because the values are laid out row by row.
            for (qulonglong r = from[0]; r <= to[0]; ++r)
                for (qulonglong c = from[1]; c <= to[1]; ++c)
                    values << QString::number(r * 1000 + c);
            ArrayBlock block(0, from, to);
            block.addElements(from, to, values, false);
            array.addBlock(block);
        }
        return QStringList{ScriptedBackend::arrayText(sent.uid, sent.nodes, array)};
    };
}

struct ArraySession
{
    explicit ArraySession(int size = 2)
        : fixture(size)
        , all(new VProcessGroup(QStringLiteral("All"), Qt::gray))
    {
        // A size of 6 gives the ranks 0 to 5. The size must be the same as the fixture's, so that
        // each rank in the group exists in the session.
        all->addProcesses(ranks(QStringLiteral("0-%1").arg(size - 1)));
        // Slices without distributed dimensions are evaluated on the current process alone, here
        // rank 0.
        all->setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(all);
    }
    ~ArraySession() { VProcessGroup::destroy(); }
    SessionFixture fixture;
    VProcessGroup *all;
};

} // namespace

void TestMDArrayActorFetch::cleanup()
{
    VProcessGroup::destroy();
}

void TestMDArrayActorFetch::onlyTheVisibleCellsAreAsked()
{
    ArraySession session;
    session.fixture.backend.setAnswer(evaluateArray, fillingAnswer());
    MDArrayActor actor(nullptr, QString());
    // The size of the window decides how many cells are visible, and so how much is requested. It
    // is set, and the window exposed, before the expression is evaluated.
    actor.viewer()->resize(500, 400);
    actor.show();
    QVERIFY(QTest::qWaitForWindowExposed(actor.viewer()));
    QVERIFY(actor.evaluateExpression(squareOf(1000)));
    QCOMPARE(actor.ranks(), ranks(QStringLiteral("0")));
    QTRY_VERIFY(actor.isPopulated());
    const QList<ScriptedBackend::Sent> asked = session.fixture.backend.sentNamed(evaluateArray);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(listParameter(asked[0], QStringLiteral("yorigin")), (QList<qulonglong>{0, 0}));
    QCOMPARE(listParameter(asked[0], QStringLiteral("ymins")), (QList<qulonglong>{0, 0}));
    // The limits of the whole slice are sent with each window as inclusive subscripts, 999 for
    // 1000 elements, whereas yextents holds counts.
    QCOMPARE(listParameter(asked[0], QStringLiteral("ymaxs")), (QList<qulonglong>{999, 999}));
    const QList<qulonglong> extents = listParameter(asked[0], QStringLiteral("yextents"));
    QCOMPARE(extents.size(), 2);
    // The exact numbers depend on fonts and style, so the test only asks for more than nothing and
    // less than the whole slice.
    QVERIFY(extents[0] > 0 && extents[0] < 1000);
    QVERIFY(extents[1] > 0 && extents[1] < 1000);
    // The far corner proves that the whole window was filled. With extents of 20 by 5 it is cell
    // (19, 4), holding 19004.
    QCOMPARE(actor.data(int(extents[0] - 1), int(extents[1] - 1)),
             QString::number((extents[0] - 1) * 1000 + extents[1] - 1));
    QVERIFY(!actor.isRegionDirty(0, 0, int(extents[0] - 1), int(extents[1] - 1)));
    // The arguments are first row, first column, last row and last column, inclusive. One row more
    // than was fetched makes the region dirty, because a single missing cell is enough.
    QVERIFY(actor.isRegionDirty(0, 0, int(extents[0]), 0));
    // The answer that filled the screen leads to one more look, which finds
    // nothing missing there.
    QTest::qWait(50);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
}

void TestMDArrayActorFetch::scrollingAsksForNewCellsOnly()
{
    ArraySession session;
    session.fixture.backend.setAnswer(evaluateArray, fillingAnswer());
    MDArrayActor actor(nullptr, QString());
    actor.viewer()->resize(500, 400);
    actor.show();
    QVERIFY(QTest::qWaitForWindowExposed(actor.viewer()));
    QVERIFY(actor.evaluateExpression(squareOf(1000)));
    QTRY_VERIFY(actor.isPopulated());
    // The first request has to be finished before scrolling, or the count of two below could
    // include work left over from it.
    QTRY_VERIFY(!actor.isBusy(true));
    const qulonglong firstRows =
        listParameter(session.fixture.backend.sentNamed(evaluateArray)[0],
                      QStringLiteral("yextents"))[0];

    MDATable *table = actor.viewer()->getDataTable();
    QScrollBar *bar = table->verticalScrollBar();
    // Moves three times the height of the first window, so that no row fetched before is still on
    // screen.
    bar->setValue(bar->value() + table->rowHeight() * int(firstRows) * 3);
    // Debounced: nothing at once.
    QCOMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
    QTRY_COMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 2);
    const ScriptedBackend::Sent second = session.fixture.backend.sentNamed(evaluateArray)[1];
    const QList<qulonglong> origin = listParameter(second, QStringLiteral("yorigin"));
    // The second window starts at or after the first row not yet fetched, while the columns start
    // at 0 again since only the rows were scrolled.
    QVERIFY(origin[0] >= firstRows);
    QCOMPARE(origin[1], 0ull);
    QTRY_VERIFY(!actor.isRegionDirty(int(origin[0]), 0, int(origin[0]), 0));
    QCOMPARE(actor.data(int(origin[0]), 0), QString::number(origin[0] * 1000));
    // Leaves time for a further debounced request, which must not come because the visible cells
    // are now filled.
    QTest::qWait(300);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 2);
}

void TestMDArrayActorFetch::emptyAnswersDoNotLoop()
{
    ArraySession session;
    // The response is valid but holds no block, so the cells stay as they were.
    session.fixture.backend.setAnswer(evaluateArray, [](const ScriptedBackend::Sent &sent) {
        ArrayResponse nothing;
        return QStringList{ScriptedBackend::arrayText(sent.uid, sent.nodes, nothing)};
    });
    MDArrayActor actor(nullptr, QString());
    actor.show();
    QVERIFY(actor.evaluateExpression(squareOf(10)));
    QTRY_VERIFY(!actor.isBusy(true));
    QTest::qWait(300);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
    // The cells still count as missing, so dirtiness alone must not trigger another request.
    // Otherwise each empty answer would lead to the next question.
    QVERIFY(actor.isRegionDirty(0, 0, 9, 9));
}

void TestMDArrayActorFetch::noCurrentProcessIsRefused()
{
    SessionFixture fixture(2);
    MDArrayActor actor(nullptr, QString());
    QString text;
    QString title;
    // The box opens inside evaluateExpression, so its answer is set up first and the texts are
    // already known when the call returns.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!actor.evaluateExpression(squareOf(10)));
    QCOMPARE(title, QStringLiteral("No Process Selected"));
    QCOMPARE(text, QStringLiteral("No process selected."));
    QVERIFY(actor.ranks().isEmpty());
    QVERIFY(fixture.backend.sentNamed(evaluateArray).isEmpty());
}

void TestMDArrayActorFetch::distributedLengthsMustMatchTheGroup_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<bool>("accepted");
    // The distributed lengths 2 and 3 need 2 * 3 = 6 processes, so a group of six fits and a group
    // of four does not.
    QTest::newRow("six processes") << 6 << true;
    QTest::newRow("four processes") << 4 << false;
}

void TestMDArrayActorFetch::distributedLengthsMustMatchTheGroup()
{
    QFETCH(int, groupSize);
    QFETCH(bool, accepted);
    ArraySession session(groupSize);
    MDArrayActor actor(nullptr, QString());
    // Two distributed dimensions of lengths 2 and 3, then one subscript.
    const ArrayExpression expression(
        QStringLiteral("a[$i]"), {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("i")},
        2, {0, 0, 0}, {1, 2, 9}, {}, {}, {}, {}, {0, 1, 0}, false);
    QString text;
    // Only the refused case opens a box. Setting up an answer in the other case would leave it
    // waiting for a box that never comes.
    if (!accepted) {
        answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Invalid Distributed Dimensions"));
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }
    QCOMPARE(actor.checkAndUpdateProcesses(expression), accepted);
    if (accepted) {
        // With distributed dimensions each process holds a part of the array, so all ranks of the
        // group take part and not only the current one.
        QCOMPARE(actor.ranks(), ranks(QStringLiteral("0-5")));
    } else {
        QCOMPARE(text, QStringLiteral("The product of the distributed dimensions does not equal "
                                      "the number of processes in the current group.\nProduct of "
                                      "distributed dimensions: 6\nSize of current group (All): "
                                      "4\n"));
    }
}

QTEST_MAIN(TestMDArrayActorFetch)
#include "tst_mdarrayactorfetch.moc"
