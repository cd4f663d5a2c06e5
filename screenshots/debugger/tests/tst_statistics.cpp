// The made-up values of every rank behind the small graphs of the variable
// views: which rank lands in which range, what counts as a number, and
// which variables are left out.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/session/vprocess.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/variable.h"
#include "debugger/values/variableranges.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"
#include "debuggerwindow.h"

#include <QtTest>

#include <memory>

namespace {

// The first variable with the name wins. The pointer still belongs to the response and is valid
// only as long as the response lives; null means the name is not in it.
const Variable *variableNamed(const VariablesResponse &response, const QString &name)
{
    for (const auto &variable : response.getVariables()) {
        if (variable->name() == name)
            return variable.get();
    }
    return nullptr;
}

// Fills the model with one variable for each kind of value the tests tell apart. my_rank takes the
// current rank at the moment of the call, so the process groups must be set up before this runs.
void populate(VariableModel &model)
{
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    // argv gets a member, which makes it a structure and not a plain value; rangesOfManyRanks
    // expects the statistics to leave it out.
    VariablesResponse members;
    members.addVariable(QStringLiteral("..."), nullptr, QStringLiteral("..."), QString(),
                        QString(), LanguageTag(0));
    response->addVariable(QStringLiteral("argv"), &members, QStringLiteral("0x7fffffffdc58"),
                          QString(), QString(), LanguageTag(0));
    response->addVariable(QStringLiteral("my_rank"), nullptr,
                          QString::number(VProcess::getCurrentRank()), QString(), QString(),
                          LanguageTag(0));
    // The text after the address is deliberate: numbersAndWords expects the leading hexadecimal
    // number to count although a word follows it.
    response->addVariable(QStringLiteral("pointer"), nullptr, QStringLiteral("0x7fffffffdc58 x"),
                          QString(), QString(), LanguageTag(0));
    response->addVariable(QStringLiteral("flag"), nullptr, QStringLiteral(".TRUE."), QString(),
                          QString(), LanguageTag(0));
    response->addVariable(QStringLiteral("message"), nullptr, QStringLiteral("\"\""), QString(),
                          QString(), LanguageTag(0));
    response->addVariable(QStringLiteral("beingWatched"), nullptr, QStringLiteral("0"),
                          QString(), QString(), LanguageTag(0));
    model.populate(response.data(), QModelIndex());
}

} // namespace

// Each test function gets a debugger window of its own. The made-up program, groups and statistics
// are locals of the test function, so they are gone before cleanup() destroys the window, even
// when a failed check returns early.
class tst_Statistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rangesOfManyRanks();
    void rangesOfFewRanks();
    void numbersAndWords();
    void viewsFilledAndEmptied();

private:
    std::unique_ptr<DebuggerWindow> mWindow;
};

void tst_Statistics::init()
{
    mWindow = std::make_unique<DebuggerWindow>();
}

void tst_Statistics::cleanup()
{
    mWindow.reset();
}

void tst_Statistics::rangesOfManyRanks()
{
    KIVScreenshots::HelloCProgram program(512);
    // The groups are handed the address of the program, so the program is declared first and is
    // destroyed last.
    KIVScreenshots::EnsureProcessGroups groups(mWindow->logic, &program, 1);
    QCOMPARE(VProcess::getCurrentRank(), 0);
    VariableModel model;
    populate(model);
    std::unique_ptr<VariablesResponse> statistics(KIVScreenshots::makeFakeStatistics(&model));
    const Variable *rank = variableNamed(*statistics, QStringLiteral("my_rank"));
    QVERIFY(rank);
    const QVector<VariableRange> &ranges = rank->valueRanges().ranges;
    QCOMPARE(ranges.size(), VariableRanges::NUM_RANGES);
    QVERIFY(ranges.at(0).minMaxSet);
    // The ranges fit rank * 24 / 512 rounded down: rank 21 gives 504 / 512, so range 0, and rank
    // 22 gives 528 / 512, so range 1. Ranks 0 to 21 share range 0, yet its minimum and maximum are
    // both 21: a range keeps the last rank that lands in it. Rank 511 lands in range 23.
    QCOMPARE(ranges.at(0).min, 21.0);
    QCOMPARE(ranges.at(0).max, 21.0);
    QCOMPARE(ranges.at(23).min, 511.0);
    QVERIFY(rank->statistics());
    // A variable with members is no plain value.
    QCOMPARE(variableNamed(*statistics, QStringLiteral("argv")), nullptr);
}

void tst_Statistics::rangesOfFewRanks()
{
    KIVScreenshots::HelloCProgram program(4);
    KIVScreenshots::EnsureProcessGroups groups(mWindow->logic, &program, 1);
    VariableModel model;
    populate(model);
    std::unique_ptr<VariablesResponse> statistics(KIVScreenshots::makeFakeStatistics(&model));
    const Variable *rank = variableNamed(*statistics, QStringLiteral("my_rank"));
    QVERIFY(rank);
    const QVector<VariableRange> &ranges = rank->valueRanges().ranges;
    QCOMPARE(ranges.size(), VariableRanges::NUM_RANGES);
    // Four ranks over 24 ranges lie six apart: ranks 0, 1, 2 and 3 fill ranges 0, 6, 12 and 18
    // with their own number, and the ranges between them must stay unset.
    for (int bucket = 0; bucket < VariableRanges::NUM_RANGES; ++bucket) {
        const bool filled = bucket % 6 == 0;
        QCOMPARE(ranges.at(bucket).minMaxSet, filled);
        if (filled)
            QCOMPARE(ranges.at(bucket).min, double(bucket / 6));
    }
}

void tst_Statistics::numbersAndWords()
{
    KIVScreenshots::HelloCProgram program(4);
    KIVScreenshots::EnsureProcessGroups groups(mWindow->logic, &program, 1);
    VariableModel model;
    populate(model);
    std::unique_ptr<VariablesResponse> statistics(KIVScreenshots::makeFakeStatistics(&model));
    const Variable *pointer = variableNamed(*statistics, QStringLiteral("pointer"));
    QVERIFY(pointer);
    // Range 0 holds rank 0, whose value is the one populate() gave. The address needs 47 bits, so
    // a double holds it exactly.
    QCOMPARE(pointer->valueRanges().ranges.at(0).min, double(0x7fffffffdc58ULL));
    const Variable *flag = variableNamed(*statistics, QStringLiteral("flag"));
    QVERIFY(flag);
    // With four ranks, range 6 is that of rank 1, where the logical value counts as the number 1.
    QCOMPARE(flag->valueRanges().ranges.at(6).min, 1.0);
    const Variable *watched = variableNamed(*statistics, QStringLiteral("beingWatched"));
    QVERIFY(watched && watched->valueRanges().ranges.at(0).minMaxSet);
    QCOMPARE(watched->valueRanges().ranges.at(0).min, 0.0);
    const Variable *message = variableNamed(*statistics, QStringLiteral("message"));
    QVERIFY(message);
    // Text that is no number is counted as an error of its range and leaves the minimum and
    // maximum unset. The label then carries the text, here that of the highest rank, 3.
    QVERIFY(message->valueRanges().ranges.at(0).errors);
    QVERIFY(!message->valueRanges().ranges.at(0).minMaxSet);
    QCOMPARE(message->valueRanges().maxLabel, QStringLiteral("\"Greetings from process 3!\""));
}

void tst_Statistics::viewsFilledAndEmptied()
{
    KIVMainGUI *gui = mWindow->logic;
    KIVScreenshots::HelloCProgram program(16);
    KIVScreenshots::EnsureProcessGroups groups(gui, &program, 1);
    {
        // Both guards fill their view when made and empty it when destroyed. The inner block ends
        // them while the process groups still stand, so the row counts after it show what the
        // guards themselves put back.
        KIVScreenshots::EnsureLocals locals(gui);
        KIVScreenshots::EnsureEvaluateExpressions expressions(gui);
        QCOMPARE(gui->getLocalsView()->model()->rowCount(QModelIndex()), 19);
        QCOMPARE(gui->getEvaluateView()->model()->rowCount(QModelIndex()), 3);
    }
    QCOMPARE(gui->getLocalsView()->model()->rowCount(QModelIndex()), 0);
    QCOMPARE(gui->getEvaluateView()->model()->rowCount(QModelIndex()), 0);
}

SCENE_TEST_MAIN(tst_Statistics)
#include "tst_statistics.moc"
