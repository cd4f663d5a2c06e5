/*
 * Checks the steps MDArrayActor takes before it acts on a prepared slice: finding the cell for
 * typed subscripts, and asking the user when the data or the group is large. Most tests need no
 * back end, as prepareTableFor alone gives the table its shape, and values can be put in with
 * populateTable. Message boxes open inside the tested call, so the helper that answers them is set
 * up just before it. Only the test of large groups needs a session and a current group.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/protocol/arrayresponse.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/session/vprocessgroup.h"
#include "gui-util/mdatable.h"

#include <QtTest>

// Operations on an evaluated slice: the confirmation before fetching all of
// it, and going to one element.
class TestMDArrayActorOperations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void gotoElement_data();
    void gotoElement();
    void gotoFailureIsShown();
    void sizeConfirmation_data();
    void sizeConfirmation();
    void fetchedSliceIsNotAskedAbout();
    void largeGroupsAreAskedAboutPerProcess_data();
    void largeGroupsAreAskedAboutPerProcess();
};

namespace {

using Result = MDArrayActor::GoToElementResult;

// The bounds are inclusive. An axis of 0 puts a dimension on the rows and 1 on the columns, and
// several dimensions may share one axis. The first distributed dimensions are spread over
// processes.
ArrayExpression tableOf(const QVector<long long> &lows, const QVector<long long> &highs,
                        const QVector<int> &axes, int distributed = 0)
{
    QStringList replacees;
    // Names the subscripts by counting up from the letter i: three axes give i, j and k.
    for (int i = 0; i < axes.size(); ++i)
        replacees << QString(QChar('i' + i));
    return ArrayExpression(QStringLiteral("a"), replacees, distributed, lows, highs, {}, {}, {},
                           {}, axes, false);
}

} // namespace

void TestMDArrayActorOperations::cleanup()
{
    VProcessGroup::destroy();
}

void TestMDArrayActorOperations::gotoElement_data()
{
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Subscripts count from the lower bounds and cells from 0, so with bounds starting at 1 the
    // text 3,4 leads to row 2 and column 3.
    QTest::newRow("plain") << 2 << "3,4" << int(Result::Ok) << 2 << 3;
    QTest::newRow("spaces around commas") << 2 << "3 ,  4" << int(Result::Ok) << 2 << 3;
    QTest::newRow("lower bounds") << 2 << "1,1" << int(Result::Ok) << 0 << 0;
    // An empty part still counts as a part. The three parts fit three dimensions, so the fault
    // found is the missing number in the middle.
    QTest::newRow("empty part in three") << 3 << "1,,2" << int(Result::InvalidSubscript) << -1
                                         << -1;
    // The same text has one part too many for two dimensions, and the number of parts is judged
    // before their content. The -1 values in the failing rows are not used.
    QTest::newRow("empty part in two") << 2 << "1,,2" << int(Result::DimensionMismatch) << -1
                                       << -1;
    QTest::newRow("letters") << 2 << "1,x" << int(Result::InvalidSubscript) << -1 << -1;
    QTest::newRow("hex is no decimal") << 2 << "0x1,1" << int(Result::InvalidSubscript) << -1
                                       << -1;
    QTest::newRow("too few") << 2 << "1" << int(Result::DimensionMismatch) << -1 << -1;
    QTest::newRow("beyond the upper bound") << 2 << "6,1" << int(Result::OutOfBounds) << -1 << -1;
    QTest::newRow("below the lower bound") << 2 << "0,1" << int(Result::OutOfBounds) << -1 << -1;
    // Twenty digits do not fit in 64 bits, so the conversion fails and the text counts as invalid
    // rather than as out of bounds.
    QTest::newRow("huge") << 2 << "99999999999999999999,1" << int(Result::InvalidSubscript) << -1
                          << -1;
}

void TestMDArrayActorOperations::gotoElement()
{
    QFETCH(int, dimensions);
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(int, row);
    QFETCH(int, column);
    MDArrayActor actor(nullptr, QString());
    // Bounds 1..5 and 1..6 on rows and columns (and 1..2 on columns).
    const ArrayExpression expression =
        dimensions == 3 ? tableOf({1, 1, 1}, {5, 6, 2}, {0, 1, 1}) : tableOf({1, 1}, {5, 6}, {0, 1});
    QVERIFY(actor.prepareTableFor(expression));
    MDATable *table = actor.viewer()->getDataTable();
    // Starts on a cell that no successful row leads to, so a jump is told apart from no move, and
    // a failure is seen to leave the current cell alone.
    table->setCurrentCell(4, 5);
    QCOMPARE(int(actor.gotoElementLogic(text)), result);
    if (result == Result::Ok) {
        QCOMPARE(table->currentRow(), qint64(row));
        QCOMPARE(table->currentColumn(), qint64(column));
    } else {
        QCOMPARE(table->currentRow(), 4);
        QCOMPARE(table->currentColumn(), 5);
    }
}

void TestMDArrayActorOperations::gotoFailureIsShown()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(tableOf({0, 0}, {3, 3}, {0, 1})));
    QString title;
    QString text;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // Subscript 7 lies above the upper bound 3. This is the call that shows the failure, while
    // gotoElementLogic only returns it.
    actor.gotoElement(QStringLiteral("7,0"));
    QCOMPARE(title, QStringLiteral("Array Index Error"));
    QCOMPARE(text, QStringLiteral("Index for at least one array dimension was out of bounds."));
}

void TestMDArrayActorOperations::sizeConfirmation_data()
{
    QTest::addColumn<long long>("rows");
    QTest::addColumn<long long>("columns");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("start");
    // 2000 * 2000 = 4,000,000 cells still get the plain question, and one row more, 4,002,000
    // cells, gets the stronger wording.
    QTest::newRow("largest asked plainly") << 2000ll << 2000ll << true
                                           << "To perform this action";
    QTest::newRow("one row more is too big") << 2001ll << 2000ll << true
                                             << "The array slice may be too big";
    // 100 * 1000 = 100,000 cells pass without a question, while 100 * 1001 = 100,100 are asked
    // about. These rows hold both sides of the limit.
    QTest::newRow("small slice") << 100ll << 1000ll << false << "";
    QTest::newRow("just above small") << 100ll << 1001ll << true << "To perform this action";
}

void TestMDArrayActorOperations::sizeConfirmation()
{
    QFETCH(long long, rows);
    QFETCH(long long, columns);
    QFETCH(bool, asked);
    QFETCH(QString, start);
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(tableOf({0, 0}, {rows - 1, columns - 1}, {0, 1})));
    // No answer is set up here, since checkSize must return true without opening a box.
    if (!asked) {
        QVERIFY(actor.checkSize(false));
        return;
    }
    // Both answers are tried on the same actor, so an earlier No must not be remembered and the
    // question must come again.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        clickNextMessageBox(this, answer, &text, &defaultButton);
        QCOMPARE(actor.checkSize(false), answer == QMessageBox::Yes);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Do you wish to continue?")));
        QCOMPARE(defaultButton, QMessageBox::Yes);
    }
}

void TestMDArrayActorOperations::fetchedSliceIsNotAskedAbout()
{
    MDArrayActor actor(nullptr, QString());
    // 401 * 300 = 120,300 cells, more than the size that sizeConfirmation shows to be asked about.
    // Only the data already present can make the question unnecessary.
    QVERIFY(actor.prepareTableFor(tableOf({0, 0}, {400, 299}, {0, 1})));
    ArrayResponse response;
    ArrayBlock block(0, {0, 0}, {400, 299});
    QStringList values;
    values.reserve(401 * 300);
    for (int i = 0; i < 401 * 300; ++i)
        values << QStringLiteral("1");
    block.addElements({0, 0}, {400, 299}, values, false);
    response.addBlock(block);
    // Fills the table directly, without a request, and covers the slice completely. A single
    // missing cell would leave the region dirty.
    actor.populateTable(&response);
    QVERIFY(!actor.isRegionDirty(0, 0, 400, 299));
    QVERIFY(actor.checkSize(false));
}

void TestMDArrayActorOperations::largeGroupsAreAskedAboutPerProcess_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<bool>("asked");
    // The limit lies between 64 and 65 processes, whatever the size of the slice.
    QTest::newRow("65 processes") << 65 << true;
    QTest::newRow("64 processes") << 64 << false;
}

void TestMDArrayActorOperations::largeGroupsAreAskedAboutPerProcess()
{
    QFETCH(int, processes);
    QFETCH(bool, asked);
    SessionFixture fixture(processes);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks(QStringLiteral("0-%1").arg(processes - 1)));
    VProcessGroup::setCurrent(all);
    MDArrayActor actor(nullptr, QString());
    // The first dimension is distributed and has as many elements as there are processes, because
    // checkAndUpdateProcesses refuses a group whose size differs from the product of the
    // distributed lengths.
    const ArrayExpression expression = tableOf({0, 0}, {processes - 1, 9}, {0, 1}, 1);
    QVERIFY(actor.prepareTableFor(expression));
    QVERIFY(actor.checkAndUpdateProcesses(expression));
    // Per rank the slice is small and never asked about otherwise.
    QVERIFY(actor.checkSize(false));
    // The argument true brings the number of processes into the check. With false the same slice,
    // at most 65 * 10 = 650 cells, passes without a question.
    if (!asked) {
        QVERIFY(actor.checkSize(true));
        return;
    }
    QString text;
    // Answering No must make checkSize return false, so the caller knows not to go on.
    clickNextMessageBox(this, QMessageBox::No, &text);
    QVERIFY(!actor.checkSize(true));
    QVERIFY(text.startsWith(QStringLiteral("The process group may be too big")));
}

QTEST_MAIN(TestMDArrayActorOperations)
#include "tst_mdarrayactoroperations.moc"
