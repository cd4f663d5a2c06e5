/*
 * Feeds short textual answers to a VariableModel and checks the rows, keys, tags, settings,
 * signals and evaluation requests that result. A compact string such as "s{x=1}" goes through
 * answer() and read() to a VariablesResponse, which populate(), populateFromTags() or takeValue()
 * puts into the model. A recording actor notes what the model asks for as plain strings and
 * replies with answers set beforehand. Those replies come from the event loop, so tests that
 * depend on them wait on pendingFetches() or modelRefreshed before they look at rows. Indexes are
 * taken again after a call that resets the model, whereas takeValue() and fetched answers leave
 * the index of their row usable.
 */
#include "debugger/values/value.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <memory>

using variablesfixture::answer;

namespace {

// An answer read as the session reads it, held by reference count.
QExplicitlySharedDataPointer<VariablesResponse> read(const QString &compact)
{
    // Where a test passes read(...).data() directly, the handle lives only to the end of that
    // statement. Tests that use the answer afterwards, as for takeValue(), keep the handle in a
    // local.
    return RecordingVariableActor::read<VariablesResponse>(answer(compact));
}

// The names of the rows below a parent in shown order, joined by ",".
QString names(const VariableModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    // Rows are asked for through index(), so the result follows the current sort setting and not
    // the order of the answer. No rows and a single row with an empty name both give an empty
    // string.
    for (int row = 0; row < model.rowCount(parent); ++row)
        out << model.index(row, 0, parent).data(Qt::EditRole).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in "_data" supplies the rows for the
// slot of the same name without the suffix. The class has no fields: each test builds its own
// model, so no test depends on what an earlier one left behind.
class tst_VariableModel : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void treeUnderTester();
    void sortedChildren();
    void sortOrder_data();
    void sortOrder();
    void sortingResetsOnce();
    void keys_data();
    void keys();
    void tagsInKeysSeparateOverrides();
    void findVariableByTag();
    void fetchMoreOnce();
    void refreshCycleWithFetches();
    void refreshWithoutAnswer();
    void refreshStartedAsAnotherEndsWaitsForItsAnswer();
    void overrideBackToDefault();
    void clearing();
    void deleteExpression();
    void insertExpressionSorted();
    void takeValueKeepsFetch();
    void expireSettingsOfVanishedMembers();
    void settingsBelowARowBesideLongerNames();
    void populateFromTags();
    void populateFromTagsIgnoresUntagged();
    void populateFromTagsBelowARow();
    void populateFromTagsSorted_data();
    void populateFromTagsSorted();
    void populateFromTagsOfItsOwnMembers();
    void populateFromTagsKeepsSettingsBelowRows();
    void requestType();
    void badAnswers_data();
    void badAnswers();
    void deepNesting();
    void endFetchMoreTooOften();
    void modelGoesFirst();
    void roles_data();
    void roles();
    void refreshBusy();
    void defaultActorEndsFetches();
    void sortedTakeValue();
    void treeViewFetchesOnExpand();
    void populateBelowARow();
};

void tst_VariableModel::emptyModel()
{
    VariableModel model;
    // The tester listens to the model's signals and probes indexes, parents and row counts on
    // changes, so that a wrong begin/end pair or parent fails the test even where no line below
    // checks it. It also calls fetchMore() itself, which matters in tests that count requests.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QVERIFY(!model.index(0, 0).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    QVERIFY(!model.headerData(1, Qt::Vertical).isValid());
    QCOMPARE(model.keyForIndex(QModelIndex()), QString());
    model.setIncludeTagInKeys(true);
    // The root has tag 0 and no name, so with tags switched on its key is the bare prefix.
    QCOMPARE(model.keyForIndex(QModelIndex()), QStringLiteral("0_"));
    // Nothing to fetch at the root, and nothing counted for it.
    model.fetchMore(QModelIndex());
    QCOMPARE(model.pendingFetches(), 0);
}

void tst_VariableModel::treeUnderTester()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // In the compact notation braces hold members, commas part siblings, "=" gives a value and a
    // trailing "..." marks it as elided. Here s gets the two members inner and z, and inner gets x
    // and y.
    model.populate(read(QStringLiteral("s{inner{x=1,y=2},z=3},i=4,p=0x10...")).data());
    QCOMPARE(names(model), QStringLiteral("s,i,p"));
    const QModelIndex s = model.index(0, 0);
    QCOMPARE(model.rowCount(s), 2);
    const QModelIndex inner = model.index(0, 0, s);
    const QModelIndex y = model.index(1, 0, inner);
    QCOMPARE(y.data().toString(), QStringLiteral("y"));
    QCOMPARE(y.sibling(1, 1).data().toString(), QStringLiteral("2"));
    // QModelIndex compares row, column, internal pointer and model, so parent() must rebuild
    // exactly the index that index() gave, not merely one for the same variable.
    QCOMPARE(model.parent(y), inner);
    QCOMPARE(model.parent(inner), s);
    QVERIFY(!model.parent(s).isValid());
    // Three rows and two columns exist, so row 3 and column 2 are each the first position out of
    // range.
    QVERIFY(!model.index(3, 0).isValid());
    QVERIFY(!model.index(0, 2).isValid());
    // Members hang below the name cell only.
    QCOMPARE(model.rowCount(s.sibling(0, 1)), 0);
    QCOMPARE(model.index(1, 0).data(Qt::UserRole).toInt(), 1);
    QVERIFY(model.expressionIsNested(inner));
    QVERIFY(!model.expressionIsNested(s));
    // The setting orders the top level as well as members: s,i,p becomes i,p,s.
    model.setSortMembersAlphabetically(true);
    QCOMPARE(names(model), QStringLiteral("i,p,s"));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void tst_VariableModel::sortedChildren()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.populate(read(QStringLiteral("v{b{q=1,p=2},A=3,a=4},x10=1,x9=2,B=3")).data());
    const QModelIndex v = model.index(0, 0);
    QCOMPARE(names(model, v), QStringLiteral("b,A,a"));
    model.setSortMembersAlphabetically(true);
    // Code units: capitals first, "x10" before "x9".
    QCOMPARE(names(model), QStringLiteral("B,v,x10,x9"));
    // v was row 0 in source order and is row 1 now that B sorts before it. Sorting resets the
    // model, so the index is taken again rather than reused.
    const QModelIndex sortedV = model.index(1, 0);
    QCOMPARE(names(model, sortedV), QStringLiteral("A,a,b"));
    // An index's internal pointer is the Variable shown in that row. The sort functions take this
    // pointer as the parent, not a model index.
    const Variable *parent = static_cast<const Variable *>(sortedV.internalPointer());
    // Position in the list is the shown row and the entry is the source row. The source order
    // b,A,a is shown as A,a,b, which gives {1,2,0}. So shown row 0 maps to source row 1, and
    // source row 0, which is b, maps back to shown row 2. A source row that does not exist gives
    // -1.
    QCOMPARE(model.sortChildren(parent), (QList<int> {1, 2, 0}));
    QCOMPARE(model.mapToSource(parent, 0), 1);
    QCOMPARE(model.mapFromSource(parent, 0), 2);
    QCOMPARE(model.mapFromSource(parent, 7), -1);
    const auto *a = static_cast<const Variable *>(model.index(0, 0, sortedV).internalPointer());
    QCOMPARE(a->name(), QStringLiteral("A"));
    // The parent of a grandchild carries its parent's shown row.
    const QModelIndex b = model.index(2, 0, sortedV);
    const QModelIndex p = model.index(0, 0, b);
    QCOMPARE(p.data().toString(), QStringLiteral("p"));
    QCOMPARE(model.parent(p).row(), 2);
    QVERIFY(!model.index(3, 0, sortedV).isValid());
}

void tst_VariableModel::sortOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("letter case") << QStringList {"b", "A", "a"};
    QTest::newRow("digits") << QStringList {"x9", "x10", "x1"};
    // "a" and "ab" come twice and one name is empty. The empty name sorts first and equal names
    // keep their order, which gives the source rows 3,1,4,0,5,2.
    QTest::newRow("prefixes and ties") << QStringList {"ab", "a", "abc", "", "a", "ab"};
    QStringList many;
    // A fixed seed gives the same 300 names on each run. The multiplication wraps at 32 bits,
    // which unsigned arithmetic defines.
    quint32 seed = 7;
    for (int i = 0; i < 300; ++i) {
        QString name = QStringLiteral("member_");
        seed = seed * 1103515245u + 12345u;
        // The top four bits modulo 4 give 0 to 3, and the loop runs down to 0 inclusive, so each
        // name gets one to four characters after the prefix. Such short tails make equal names
        // likely.
        for (int c = int(seed >> 28) % 4; c >= 0; --c) {
            seed = seed * 1103515245u + 12345u;
            // The literal has seven UTF-16 units, as the last character takes a surrogate pair, so
            // modulo 7 reaches each unit but not the terminating null. Half of a pair can
            // therefore stand alone in a name, and the order has to hold for single code units
            // too.
            name += QChar(u"aZ_\u00e9\u4e2d\U0001F600"[(seed >> 24) % 7]);
        }
        many << name;
    }
    QTest::newRow("many with shared prefix") << many;
}

void tst_VariableModel::sortOrder()
{
    QFETCH(QStringList, names);
    // The answer is built directly and not from compact text, so empty names and lone surrogates
    // reach the model without passing through escaping or parsing.
    auto members = QExplicitlySharedDataPointer<VariablesResponse>(new VariablesResponse);
    for (const QString &name : names)
        members->addVariable(name, nullptr, QStringLiteral("1"), QStringLiteral("int"), QString(),
                             LanguageC);
    auto top = QExplicitlySharedDataPointer<VariablesResponse>(new VariablesResponse);
    top->addVariable(QStringLiteral("v"), members.data(), QStringLiteral("{...}"), QString(),
                     QString(), LanguageC);
    VariableModel model;
    model.populate(top.data());
    // QString's order, equal names in source order.
    QList<int> expected;
    for (int i = 0; i < names.size(); ++i)
        expected << i;
    // Sorting the positions instead of the names gives a list in the form sortChildren() returns,
    // with the source row at each shown row. The stable sort is what keeps equal names in source
    // order.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return names.at(a) < names.at(b); });
    // Alphabetical display is never switched on here: sortChildren() computes the order on
    // request, whatever the display setting.
    const auto *v = static_cast<const Variable *>(model.index(0, 0).internalPointer());
    QCOMPARE(model.sortChildren(v), expected);
}

void tst_VariableModel::sortingResetsOnce()
{
    VariableModel model;
    model.populate(read(QStringLiteral("b=1,a=2")).data());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setSortMembersAlphabetically(true);
    // Setting the value that is already set must not reset the model again, because a reset makes
    // attached views drop their expanded rows and selection.
    model.setSortMembersAlphabetically(true);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(names(model), QStringLiteral("a,b"));
    model.setSortMembersAlphabetically(false);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(names(model), QStringLiteral("b,a"));
}

void tst_VariableModel::keys_data()
{
    QTest::addColumn<bool>("tags");
    QTest::addColumn<QString>("key");
    QTest::newRow("names") << false << QStringLiteral("s/inner/x");
    // The prefix is the tag of the top-level row, given as "^7" on s, and not that of the row
    // asked for. It appears once, in front of the whole path.
    QTest::newRow("with tag") << true << QStringLiteral("7_s/inner/x");
}

void tst_VariableModel::keys()
{
    QFETCH(bool, tags);
    QFETCH(QString, key);
    VariableModel model;
    model.setIncludeTagInKeys(tags);
    model.populate(read(QStringLiteral("s^7{inner{y=1,x=2}}")).data());
    // Without sorting x is the second member of inner, as the answer lists y first.
    const QModelIndex x = model.index(1, 0, model.index(0, 0, model.index(0, 0)));
    QCOMPARE(model.keyForIndex(x), key);
    // Both cells of a row share one key, while indexForKey() below gives back the name cell.
    QCOMPARE(model.keyForIndex(x.sibling(1, 1)), key);
    // Keys are looked up without the tag.
    QCOMPARE(model.indexForKey(QStringLiteral("s/inner/x")), x);
    QVERIFY(!model.indexForKey(QStringLiteral("s/inner/w")).isValid());
    // Names in keys are compared with regard to letter case.
    QVERIFY(!model.indexForKey(QStringLiteral("S/inner/x")).isValid());
}

void tst_VariableModel::tagsInKeysSeparateOverrides()
{
    RecordingVariableActor::read<VariablesResponse>(answer(QString()));
    // Two rows have the same name. With tags their keys differ, so the override on the first
    // leaves the second alone. Without tags both have the key "x", settings are held by key, and
    // the override shows on both rows.
    for (bool tags : {true, false}) {
        VariableModel model;
        model.setIncludeTagInKeys(tags);
        model.addExpression(QStringLiteral("x"));
        model.addExpression(QStringLiteral("x"));
        const QModelIndex first = model.index(0, 0);
        const QModelIndex second = model.index(1, 0);
        QCOMPARE(model.keyForIndex(first) != model.keyForIndex(second), tags);
        model.setOverrideType(first, QStringLiteral("long"));
        QCOMPARE(model.variableItem(first).overrideType(), QStringLiteral("long"));
        QCOMPARE(model.variableItem(second).overrideType().isEmpty(), tags);
    }
}

void tst_VariableModel::findVariableByTag()
{
    VariableModel model;
    model.populate(read(QStringLiteral("a^10{m^12=1},b^11=2")).data());
    QCOMPARE(model.findVariableByTag(11), model.index(1, 0));
    QCOMPARE(model.findVariableByTag(12), model.index(0, 0, model.index(0, 0)));
    QVERIFY(!model.findVariableByTag(99).isValid());
    const QModelIndex a = model.index(0, 0);
    // With a start index the search covers that row itself and what lies below it. Tag 11 exists
    // in the model but beside a, so the search from a does not find it.
    QCOMPARE(model.findVariableByTag(10, a), a);
    QVERIFY(!model.findVariableByTag(11, a).isValid());
    // Untagged variables of a population get the next tags, deep first.
    VariableModel fresh;
    fresh.populate(read(QStringLiteral("c{d=1},e=2")).data());
    QCOMPARE(fresh.variableItem(fresh.index(0, 0)).tag(), 1);
    QCOMPARE(fresh.variableItem(fresh.index(0, 0, fresh.index(0, 0))).tag(), 2);
    QCOMPARE(fresh.variableItem(fresh.index(1, 0)).tag(), 3);
    QCOMPARE(fresh.nextTag(), 4);
}

void tst_VariableModel::fetchMoreOnce()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    // The first argument is the text the request will carry: any format option, then the
    // expression. A recorded request reads "fetchMore s 0", and the answer for it is set under
    // "s".
    actor.setFetchAnswer(QStringLiteral("s"), answer(QStringLiteral("s{m=1,n=2,o=3}")));
    // The one member of s is elided, so s has more to fetch. In t the first member is whole and
    // only the second is elided, and canFetchMore() says no.
    model.populate(read(QStringLiteral("s{n=2...},t{m=1,n=2...}")).data());
    const QModelIndex s = model.index(0, 0);
    QVERIFY(model.canFetchMore(s));
    QVERIFY(!model.canFetchMore(model.index(1, 0)));
    // The tester fetched already; so do views, again and again.
    model.fetchMore(s);
    model.fetchMore(s);
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore s 0")});
    // The answer waits in the event loop, so the fetch still counts as pending here. Repeated
    // calls in that time must neither send a request again nor raise the count, as the count has
    // to come back to 0 for a refresh to end.
    QCOMPARE(model.pendingFetches(), 1);
    QTRY_COMPARE(model.pendingFetches(), 0);
    QCOMPARE(names(model, s), QStringLiteral("m,n,o"));
    QVERIFY(!model.canFetchMore(s));
    // After the answer there is nothing left to fetch: no request goes out and nothing is counted.
    model.fetchMore(s);
    QCOMPARE(actor.requests().size(), 1);
    QCOMPARE(model.pendingFetches(), 0);
    // A changed setting is still evaluated.
    model.setViewMode(s, ViewModeHexadecimal);
    QCOMPARE(actor.requests().size(), 2);
    QCOMPARE(actor.requests().last(), QStringLiteral("fetchMore /x s 0"));
}

void tst_VariableModel::refreshCycleWithFetches()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    const QString locals = answer(QStringLiteral("a=1,b=2,c=3"));
    actor.setRefreshAnswer(locals);
    actor.setFetchAnswer(QStringLiteral("/x a"), answer(QStringLiteral("a=0x1")));
    actor.setFetchAnswer(QStringLiteral("/o c"), answer(QStringLiteral("c=03")));
    model.refresh();
    // The spy is attached after refresh() and still sees the signal, because the answer and the
    // end of the cycle come from the event loop.
    QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
    QVERIFY(refreshed.wait());
    model.setViewMode(model.index(0, 0), ViewModeHexadecimal);
    model.setViewMode(model.index(2, 0), ViewModeOctal);
    // These two fetches have to end first. Otherwise they would run into the refresh below and
    // blur the counts of its signals and requests.
    QTRY_COMPARE(model.pendingFetches(), 0);
    QSignalSpy about(&model, &VariableModel::modelAboutToBeRefreshed);
    QSignalSpy finishing(&model, &VariableModel::modelAboutToFinishRefresh);
    refreshed.clear();
    actor.clearRequests();
    model.refresh();
    QCOMPARE(about.count(), 1);
    QVERIFY(refreshed.wait());
    // The refresh brings plain values for a, b and c. The settings kept for a and c make the model
    // evaluate those two again, as "/x a" and "/o c".
    QCOMPARE(actor.count(QStringLiteral("fetchMore")), 2);
    // At the actor's end of the refresh, and when the last fetch ends.
    QCOMPARE(finishing.count(), 2);
    // However often the end is announced as near, observers get a single modelRefreshed, and by
    // then the values shown are those of the fetches: 0x1 for a and not the 1 of the refresh
    // answer.
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("0x1"));
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("03"));
    QVERIFY(!model.isRefreshing());
    // The sparklines a second after the end, not before.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(actor.count(QStringLiteral("sparklines")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(actor.count(QStringLiteral("sparklines")), 1, 5000);
    // The limit lies 100 ms under the second to leave room for timer tolerance and for the time
    // between the end of the refresh and the start of the clock.
    QVERIFY(clock.elapsed() >= 900);
    // Expressions and values are joined by "|" in row order and tags by ",". A row with a view
    // mode carries its option, so a appears as "/x a" with the value 0x1.
    QCOMPARE(actor.requests().last(),
             QStringLiteral("sparklines /x a|b|/o c values 0x1|2|03 tags %1,%2,%3")
                 .arg(model.variableItem(model.index(0, 0)).tag())
                 .arg(model.variableItem(model.index(1, 0)).tag())
                 .arg(model.variableItem(model.index(2, 0)).tag()));
}

void tst_VariableModel::refreshWithoutAnswer()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.addExpression(QStringLiteral("x"));
    QSignalSpy about(&model, &VariableModel::modelAboutToBeRefreshed);
    QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
    model.refresh();
    // A second refresh while the first runs announces nothing new.
    model.refresh();
    QCOMPARE(about.count(), 1);
    QVERIFY(refreshed.wait());
    // The cycle ends without an answer, and the expression added before it is gone with the old
    // rows.
    QCOMPARE(model.rowCount(), 0);
    // No actor: the cycle still ends.
    VariableModel alone;
    QSignalSpy aloneRefreshed(&alone, &VariableModel::modelRefreshed);
    alone.refresh();
    // wait() counts only signals that come after it starts. So modelRefreshed is emitted from the
    // event loop and not from inside refresh(), even without an actor.
    QVERIFY(aloneRefreshed.wait());
}

void tst_VariableModel::refreshStartedAsAnotherEndsWaitsForItsAnswer()
{
    // Every answer is the test's own: a refresh is only counted.
    struct Outstanding : VariableActor
    {
        int refreshes = 0;
        void refresh() override { ++refreshes; }
    };
    VariableModel model;
    Outstanding actor;
    model.setActor(&actor);
    // The connection and the timer below are tied to this object. It is declared after the model
    // and the actor and so is destroyed before them, and neither lambda can run once they are
    // gone.
    QObject context;
    QStringList valuesAtEnd;
    // Each end records the value shown at that moment. The first end also starts the second
    // refresh from inside the signal, and the counter check keeps later ends from starting more.
    connect(&model, &VariableModel::modelRefreshed, &context, [&] {
        valuesAtEnd << model.index(0, 1).data().toString();
        // The next refresh starts right as the first one ends.
        if (actor.refreshes == 1)
            model.refresh();
    });
    model.refresh();
    model.populate(read(QStringLiteral("a=1")).data());
    // The answer ends the refresh, and so does its last fetch right after
    // it, before the event loop runs again.
    model.endModelRefresh();
    model.endModelRefresh();
    QTRY_VERIFY(!valuesAtEnd.isEmpty());
    // If the second endModelRefresh() above were taken as the end of the new refresh, another "1"
    // would be recorded before its answer came, and this comparison or the last one would fail.
    QCOMPARE(valuesAtEnd, QStringList {QStringLiteral("1")});
    QCOMPARE(actor.refreshes, 2);
    QVERIFY(model.isRefreshing());
    // The new refresh's answer comes from the event loop, after every end
    // that was due for the first one: only that answer ends it.
    QTimer::singleShot(1, &context, [&] {
        model.populate(read(QStringLiteral("a=2")).data());
        model.endModelRefresh();
    });
    QTRY_COMPARE(valuesAtEnd.size(), 2);
    QCOMPARE(valuesAtEnd, (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(!model.isRefreshing());
}

void tst_VariableModel::overrideBackToDefault()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.populate(read(QStringLiteral("x=1")).data());
    const QModelIndex x = model.index(0, 0);
    // No fixture: each fetch ends unanswered, and the next setting is
    // still evaluated.
    model.setOverrideType(x, QStringLiteral("long"));
    QCOMPARE(model.variableItem(x).overrideType(), QStringLiteral("long"));
    // No waiting is needed: a fetch without a set answer is ended before the call that started it
    // returns. Were it left pending, the next setting on the same row could not show that it is
    // evaluated.
    QCOMPARE(model.pendingFetches(), 0);
    // An empty type removes the override. The request goes back from the cast "(long)(x)" to the
    // plain "x".
    model.setOverrideType(x, QString());
    QVERIFY(model.variableItem(x).overrideType().isEmpty());
    QCOMPARE(
        actor.requests(),
        (QStringList {QStringLiteral("fetchMore (long)(x) 0"), QStringLiteral("fetchMore x 0")}));
    model.setOverrideTypeAndLanguage(x, QStringLiteral("int"), LanguageC);
    QCOMPARE(model.variableItem(x).overrideLanguage(), LanguageC);
    model.setVectorElementCount(x, 4);
    QCOMPARE(model.variableItem(x).vectorElementCount(), 4);
}

void tst_VariableModel::clearing()
{
    VariableModel model;
    model.addExpression(QStringLiteral("a"));
    model.addExpression(QStringLiteral("b"));
    auto values = read(QStringLiteral("a^1=5,b^2{m=1}"));
    // addExpression() gave a and b the tags 1 and 2, and the answer is matched to the rows through
    // "^1" and "^2".
    model.populateFromTags(values.data());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("5"));
    QCOMPARE(model.rowCount(model.index(1, 0)), 1);
    model.setViewMode(model.index(0, 0), ViewModeHexadecimal);
    // The three calls clear more and more. This one drops values and members but keeps rows, tags
    // and settings. clearNonPersistentData() also drops the rows, yet a new row named a finds its
    // old view mode. After clear() that setting is gone too.
    model.clearTopLevelValues();
    QCOMPARE(names(model), QStringLiteral("a,b"));
    QCOMPARE(model.variableItem(model.index(0, 0)).tag(), 1);
    QCOMPARE(model.variableItem(model.index(1, 0)).tag(), 2);
    QVERIFY(model.index(0, 1).data().toString().isEmpty());
    QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    QCOMPARE(model.variableItem(model.index(0, 0)).viewMode(), ViewModeHexadecimal);
    model.clearNonPersistentData();
    QCOMPARE(model.rowCount(), 0);
    model.addExpression(QStringLiteral("a"));
    QCOMPARE(model.variableItem(model.index(0, 0)).viewMode(), ViewModeHexadecimal);
    model.clear();
    model.addExpression(QStringLiteral("a"));
    QCOMPARE(model.variableItem(model.index(0, 0)).viewMode(), ViewModeDefault);
    // Tags never go back.
    QCOMPARE(model.variableItem(model.index(0, 0)).tag(), 4);
}

void tst_VariableModel::deleteExpression()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addExpression(QStringLiteral("s"));
    model.addExpression(QStringLiteral("t"));
    auto values = read(QStringLiteral("s^1{m=1,n{o=2}},t^2=3"));
    model.populateFromTags(values.data());
    const QModelIndex s = model.index(0, 0);
    const QModelIndex n = model.index(1, 0, s);
    model.setViewMode(s, ViewModeHexadecimal);
    model.setViewMode(model.index(0, 0, n), ViewModeOctal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.deleteExpression(0);
    // Removing s together with its members and their members is announced as one removal of the
    // top row.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(names(model), QStringLiteral("t"));
    // Deleting a row gives no tag back, so a late answer tagged 1 cannot land in a row added
    // afterwards.
    QCOMPARE(model.nextTag(), 3);
    model.addExpression(QStringLiteral("s"));
    // The settings went with the row: a new s starts with the default view although the deleted
    // one was shown in hexadecimal.
    QCOMPARE(model.variableItem(model.index(1, 0)).viewMode(), ViewModeDefault);
    QCOMPARE(model.variableItem(model.index(1, 0)).tag(), 3);
    // Rows that are not there change nothing.
    model.deleteExpression(5);
    model.deleteExpression(-1);
    QCOMPARE(model.rowCount(), 2);
}

void tst_VariableModel::insertExpressionSorted()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSortMembersAlphabetically(true);
    model.addExpression(QStringLiteral("m"));
    model.addExpression(QStringLiteral("c"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.insertExpression(0, QStringLiteral("x"));
    // The position given to insertExpression() counts in source order, but the signal must name
    // the shown row. x goes in at source position 0 and appears after c and m, so the first
    // inserted row is 2.
    QCOMPARE(inserted.first().at(1).toInt(), 2);
    QCOMPARE(names(model), QStringLiteral("c,m,x"));
    // A position past the end is accepted, and the new row is shown where its name sorts.
    model.insertExpression(7, QStringLiteral("a"));
    QCOMPARE(names(model), QStringLiteral("a,c,m,x"));
    model.setExpression(model.index(0, 0), QStringLiteral("z"));
    QSignalSpy edited(&model, &VariableModel::nameEdited);
    // The index points to the value column, yet the signal carries the name cell of the same row.
    // The edit above came before the spy was attached and is not counted.
    model.setExpression(model.index(1, 1), QStringLiteral("k"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toModelIndex().column(), 0);
    model.setExpression(QModelIndex(), QStringLiteral("root"));
    QCOMPARE(edited.count(), 1);
}

void tst_VariableModel::takeValueKeepsFetch()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    // Answers are held back until releaseAnswers(), which keeps the fetch pending while another
    // value arrives for the same row.
    actor.setHoldAnswers(true);
    actor.setFetchAnswer(QStringLiteral("s"), answer(QStringLiteral("s{a=1,b=2}")));
    model.populate(read(QStringLiteral("s{a=1...}")).data());
    const QModelIndex s = model.index(0, 0);
    model.fetchMore(s);
    // An answer from elsewhere: the pending fetch is not repeated.
    auto other = read(QStringLiteral("s{z=9}"));
    model.takeValue(s, other->getVariables().front().get());
    // s is still a usable index here: takeValue() changes the members below the row and does not
    // reset the model.
    QCOMPARE(names(model, s), QStringLiteral("z"));
    model.fetchMore(s);
    QCOMPARE(actor.count(QStringLiteral("fetchMore")), 1);
    actor.releaseAnswers();
    QTRY_COMPARE(model.pendingFetches(), 0);
    // The late answer to the fetch still counts and replaces z, the member that came from
    // elsewhere in the meantime.
    QCOMPARE(names(model, s), QStringLiteral("a,b"));
    // Its own tree, or nothing, is not taken.
    const QModelIndex a = model.index(0, 0, s);
    model.takeValue(s, static_cast<Variable *>(a.internalPointer()));
    model.takeValue(s, nullptr);
    model.takeValue(QModelIndex(), other->getVariables().front().get());
    QCOMPARE(names(model, s), QStringLiteral("a,b"));
}

void tst_VariableModel::expireSettingsOfVanishedMembers()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    // The backslash escapes the slash in the notation, so the first member is named "a/b".
    model.populate(read(QStringLiteral("s{a\\/b=1,c{d=2},e=3}")).data());
    const QModelIndex s = model.index(0, 0);
    const QModelIndex slash = model.index(0, 0, s);
    const QModelIndex d = model.index(0, 0, model.index(1, 0, s));
    model.setViewMode(slash, ViewModeHexadecimal);
    model.setViewMode(d, ViewModeOctal);
    model.setViewMode(model.index(2, 0, s), ViewModeBinary);
    QTRY_COMPARE(model.pendingFetches(), 0);
    actor.clearRequests();
    // The members come again, but without c: its settings and those of
    // "a/b", which no key finds, go; e's stay and e is evaluated again.
    auto values = read(QStringLiteral("s{a\\/b=1,e=3}"));
    model.takeValue(s, values->getVariables().front().get());
    // The request has been recorded by the time takeValue() returns. The member is written as an
    // expression, "s.e", with "/t" for the binary view.
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore /t s.e 0")});
    QCOMPARE(model.variableItem(model.index(1, 0, s)).viewMode(), ViewModeBinary);
    // The key "s/a/b" reads as a path from s over a to b. It leads to no row, so the setting
    // cannot be matched to the member although the member is there again.
    QCOMPARE(model.variableItem(model.index(0, 0, s)).viewMode(), ViewModeDefault);
}

void tst_VariableModel::settingsBelowARowBesideLongerNames()
{
    // "a+b" sorts between "a" and "a/m": a's members are still found.
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.populate(read(QStringLiteral("a{m=1},a+b=2")).data());
    const QModelIndex a = model.index(0, 0);
    model.setViewMode(model.index(0, 0, a), ViewModeBinary);
    // "+" is 0x2B and "/" is 0x2F, so the sorted keys run "a+b", "a/m". A walk over the settings
    // that starts at "a" and stops at the first key outside "a/" would end at "a+b" and miss the
    // setting of m.
    model.setViewMode(model.index(1, 0), ViewModeHexadecimal);
    QTRY_COMPARE(model.pendingFetches(), 0);
    actor.clearRequests();
    auto values = read(QStringLiteral("a{m=1}"));
    model.takeValue(a, values->getVariables().front().get());
    // Only the row that took a value has its members evaluated again: the hexadecimal setting on
    // "a+b" causes no request.
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore /t a.m 0")});
}

void tst_VariableModel::populateFromTags()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addExpression(QStringLiteral("x"));
    model.addExpression(QStringLiteral("y"));
    // The tag decides, not the name or the order: "renamed" fills y, which has tag 2 and keeps its
    // name, and x gets 7. Tag 99 belongs to no row, so that value is dropped and the tag counter
    // does not move past it.
    auto values = read(QStringLiteral("renamed^2{m=1},x^1=7,unknown^99=1"));
    model.populateFromTags(values.data());
    QCOMPARE(names(model), QStringLiteral("x,y"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("7"));
    QCOMPARE(model.rowCount(model.index(1, 0)), 1);
    QCOMPARE(model.nextTag(), 3);
    // A member matched first, then its parent: the member goes with the
    // parent's old values.
    VariableModel nested;
    QAbstractItemModelTester nestedTester(&nested,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    nested.populate(read(QStringLiteral("a^10{m^12=1}")).data());
    nested.setViewMode(nested.index(0, 0, nested.index(0, 0)), ViewModeOctal);
    auto again = read(QStringLiteral("m^12=5,a^10{n=7}"));
    nested.populateFromTags(again.data());
    QCOMPARE(names(nested, nested.index(0, 0)), QStringLiteral("n"));
}

void tst_VariableModel::populateFromTagsIgnoresUntagged()
{
    VariableModel model;
    model.addExpression(QStringLiteral("x"));
    // x has tag 1 and the answer carries none. The value is not placed by its position, and no row
    // is added for it.
    auto values = read(QStringLiteral("stray=1"));
    model.populateFromTags(values.data());
    QCOMPARE(names(model), QStringLiteral("x"));
    QVERIFY(model.index(0, 1).data().toString().isEmpty());
}

void tst_VariableModel::populateFromTagsSorted_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("shown");
    // The number of members changes in both directions. An order kept from the old members would
    // lack a row when there are more and point past the end when there are fewer.
    QTest::newRow("more members") << QStringLiteral("s^1{b=1,a=2}")
                                  << QStringLiteral("s^1{d=1,c=2,e=3}") << QStringLiteral("c,d,e");
    QTest::newRow("fewer members") << QStringLiteral("s^1{c=1,b=2,a=3}")
                                   << QStringLiteral("s^1{e=1,d=2}") << QStringLiteral("d,e");
    QTest::newRow("a member matched")
        << QStringLiteral("s^1{t^5{b=1,a=2}}") << QStringLiteral("t^5{d=1,c=2,e=3}")
        << QStringLiteral("c,d,e");
}

void tst_VariableModel::populateFromTagsSorted()
{
    // Members shown alphabetically: a row whose values an answer replaces
    // shows its new members in their own order.
    QFETCH(QString, first);
    QFETCH(QString, next);
    QFETCH(QString, shown);
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSortMembersAlphabetically(true);
    model.addExpression(QStringLiteral("s"));
    model.populateFromTags(read(first).data());
    QModelIndex below = model.index(0, 0);
    // In the "a member matched" case the members of interest hang below t, the only member of s,
    // so the check goes one level deeper. In the other cases s itself has two or three members.
    if (model.rowCount(below) == 1)
        below = model.index(0, 0, below);
    QVERIFY(!names(model, below).isEmpty());
    model.populateFromTags(read(next).data());
    // populateFromTags() resets the model, so the row is looked up again before its members are
    // read.
    below = model.index(0, 0);
    if (model.rowCount(below) == 1)
        below = model.index(0, 0, below);
    QCOMPARE(names(model, below), shown);
}

void tst_VariableModel::populateFromTagsOfItsOwnMembers()
{
    // The model's own list of members given as an answer: a member of the
    // row its tag names does not replace that row's values.
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addExpression(QStringLiteral("a"));
    // m carries the same tag as a, the row it belongs to, so looking up the tag of m leads to its
    // own parent.
    model.populateFromTags(read(QStringLiteral("a^1{m^1=5}")).data());
    const QModelIndex a = model.index(0, 0);
    QCOMPARE(names(model, a), QStringLiteral("m"));
    const auto *row = static_cast<const Variable *>(a.internalPointer());
    // The list belongs to the model. Wrapping the raw pointer adds a reference, which keeps the
    // list alive while the model works on the tree that holds it.
    QExplicitlySharedDataPointer<VariablesResponse> members(
        row->aggregateValues().front()->nested());
    model.populateFromTags(members.data());
    // Had m replaced the values of a, the row would have lost the member list it is being filled
    // from. So a still shows m, and m still has 5.
    QCOMPARE(names(model, model.index(0, 0)), QStringLiteral("m"));
    QCOMPARE(model.index(0, 1, model.index(0, 0)).data().toString(), QStringLiteral("5"));
}

void tst_VariableModel::populateFromTagsKeepsSettingsBelowRows()
{
    // A member's setting: the member is evaluated again with it when the
    // answer brings it, and the setting goes when an answer does not.
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    model.addExpression(QStringLiteral("x"));
    model.addExpression(QStringLiteral("y"));
    model.populateFromTags(read(QStringLiteral("x^1{m=1,n=2},y^2=3")).data());
    model.setViewMode(model.index(0, 0, model.index(0, 0)), ViewModeBinary);
    QTRY_COMPARE(model.pendingFetches(), 0);
    actor.clearRequests();
    model.populateFromTags(read(QStringLiteral("x^1{m=5,n=6},y^2=4")).data());
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore /t x.m 0")});
    QTRY_COMPARE(model.pendingFetches(), 0);
    actor.clearRequests();
    model.populateFromTags(read(QStringLiteral("x^1{n=7},y^2=4")).data());
    QVERIFY(actor.requests().isEmpty());
    // m is back after one answer without it. Its setting was dropped with that answer, so there is
    // no request and the view is the default one.
    model.populateFromTags(read(QStringLiteral("x^1{m=8},y^2=4")).data());
    QVERIFY(actor.requests().isEmpty());
    QCOMPARE(model.variableItem(model.index(0, 0, model.index(0, 0))).viewMode(), ViewModeDefault);
}

void tst_VariableModel::populateFromTagsBelowARow()
{
    // Answered below a member: the rows there and above it keep their
    // parents, as views walk them again after the reset.
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.populate(read(QStringLiteral("a{b{c=1},d=2},z=3")).data());
    const QModelIndex a = model.index(0, 0);
    // b had no tag in its answer and got a number from populate(). The next answer has to carry
    // that number to reach b.
    const int tag = model.variableItem(model.index(0, 0, a)).tag();
    QVERIFY(tag != 0);
    auto values = read(QStringLiteral("b^%1{c=5,e{f=6}}").arg(tag));
    model.populateFromTags(values.data(), a);
    // The reset makes the indexes taken before stale, so the path from a to f is built anew and
    // then walked back up with parent().
    const QModelIndex a2 = model.index(0, 0);
    const QModelIndex b = model.index(0, 0, a2);
    QCOMPARE(names(model), QStringLiteral("a,z"));
    QCOMPARE(names(model, a2), QStringLiteral("b,d"));
    QCOMPARE(names(model, b), QStringLiteral("c,e"));
    const QModelIndex e = model.index(1, 0, b);
    // This is the value cell of f. Its parent must still be the name cell of e, as members hang
    // below column 0 only.
    const QModelIndex f = model.index(0, 1, e);
    QCOMPARE(f.data().toString(), QStringLiteral("6"));
    QCOMPARE(model.parent(f), e);
    QCOMPARE(model.parent(e), b);
    QCOMPARE(model.parent(b), a2);
    QVERIFY(!model.parent(a2).isValid());
    QCOMPARE(model.index(1, 1, a2).data().toString(), QStringLiteral("2"));
}

void tst_VariableModel::requestType()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    // y is written without "=", which makes it a row with no value, as needed for the last check.
    model.populate(read(QStringLiteral("x=1,y")).data());
    actor.setTypeAnswer(QStringLiteral("x"),
                        QStringLiteral("<response name=\"whatis\"><parameter name=\"type\" "
                                       "type=\"QString\">long</parameter></response>"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.requestType(model.index(0, 0));
    // The type answer arrives later and is reported as one change of data, without a reset.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(model.variableItem(model.index(0, 0)).actualType(), QStringLiteral("long"));
    // A row without value takes no type.
    model.setType(model.index(1, 0), QStringLiteral("int"));
    QVERIFY(model.variableItem(model.index(1, 0)).actualType().isNull());
    QCOMPARE(changed.count(), 1);
}

void tst_VariableModel::badAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no values") << answer(QStringLiteral("a,b{c},d"));
    QTest::newRow("slash and hash") << answer(QStringLiteral("a/b{c#1=1},x#2=3"));
    QTest::newRow("empty names") << answer(QStringLiteral("{=1},=2"));
    // The last two rows bypass answer() and give the actor raw text: one breaks off inside a name,
    // the other is well formed but a response of another kind.
    QTest::newRow("truncated") << QStringLiteral("<response name=\"variables\"><variable><name>a");
    QTest::newRow("other answer") << QStringLiteral("<response name=\"whatis\"/>");
}

void tst_VariableModel::badAnswers()
{
    QFETCH(QString, text);
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    actor.setRefreshAnswer(text);
    QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
    model.refresh();
    // The refresh has to end whatever the answer contains, or the model would stay in its
    // refreshing state.
    QVERIFY(refreshed.wait());
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        model.fetchMore(index);
        model.canFetchMore(index);
        // The slash separates names in keys, so the key of a row named "a/b" is read as b below a
        // and finds nothing. Any other name, even an empty one, must lead back to a row.
        QCOMPARE(model.indexForKey(model.keyForIndex(index)).isValid(),
                 !index.data(Qt::EditRole).toString().contains(QLatin1Char('/')));
        model.index(row, 1).data(Qt::ForegroundRole);
        model.flags(model.index(row, 1));
    }
    QTRY_COMPARE(model.pendingFetches(), 0);
    model.clearTopLevelValues();
    model.clear();
}

void tst_VariableModel::deepNesting()
{
    // As deep as the answer reader takes.
    const int depth = 1500;
    QString compact;
    for (int i = 0; i < depth; ++i)
        compact += QStringLiteral("m{");
    compact += QStringLiteral("leaf=1");
    compact += QString(depth, QLatin1Char('}'));
    auto values = read(compact);
    QVERIFY(values);
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.populate(values.data());
    QModelIndex at = model.index(0, 0);
    while (model.rowCount(at) > 0)
        at = model.index(0, 0, at);
    QCOMPARE(at.data().toString(), QStringLiteral("leaf"));
    // The path has 1500 times m and then leaf. That makes 1501 names and 1500 slashes between
    // them.
    QCOMPARE(model.keyForIndex(at).count(QLatin1Char('/')), depth);
    QCOMPARE(model.indexForKey(model.keyForIndex(at)), at);
    model.setViewMode(at, ViewModeHexadecimal);
    QVERIFY(model.findVariableByTag(model.variableItem(at).tag()).isValid());
    // Deleting the row frees the whole chain of 1501 levels. The key lookup and the tag search
    // above have to cope with the same depth.
    model.deleteExpression(0);
    QCOMPARE(model.rowCount(), 0);
}

void tst_VariableModel::endFetchMoreTooOften()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    actor.setRefreshAnswer(answer(QStringLiteral("a=1")));
    // An end without a fetch must leave the count at 0 and not take it to -1, and the refresh that
    // follows must still come to its end.
    model.endFetchMore(QModelIndex());
    QCOMPARE(model.pendingFetches(), 0);
    QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
    model.refresh();
    QVERIFY(refreshed.wait());
}

void tst_VariableModel::modelGoesFirst()
{
    auto model = std::make_unique<VariableModel>();
    // The model is held by pointer so that it can be destroyed before its actor. In tests with
    // both as locals, the later declared actor goes first.
    RecordingVariableActor actor(model.get());
    actor.setRefreshAnswer(answer(QStringLiteral("a=1")));
    model->refresh();
    model.reset();
    // The refresh answer was due from the event loop when the model went. The wait gives it time
    // to come up, and nothing beyond the first request may have been recorded.
    QTest::qWait(20);
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("refresh")});
}

void tst_VariableModel::roles_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QVariant>("foreground");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("editable");
    QTest::newRow("plain") << "x=5"
                           << "" << QVariant() << false << true;
    // "!=" marks the value as changed since the last answer, which shows it bold and dark blue. An
    // invalid QVariant in the colour column means that the model names no colour.
    QTest::newRow("changed") << "x!=5"
                             << "" << QVariant(QBrush(Qt::darkBlue)) << true << true;
    // An elided value is grey but can be edited. A row without a value, in the last case, is grey
    // and cannot.
    QTest::newRow("elided") << "x=5..."
                            << "" << QVariant(QBrush(Qt::darkGray)) << false << true;
    QTest::newRow("string") << "x=0x10 \\\"ab\\\""
                            << "" << QVariant() << false << true;
    // The escaped braces make "{1}" the text of the value instead of a member list. Such a value
    // cannot be edited, except where the language is python, as the next row shows.
    QTest::newRow("braces") << "x=\\{1\\}"
                            << "" << QVariant() << false << false;
    QTest::newRow("python text") << "x=\\{1\\}"
                                 << "python" << QVariant() << false << true;
    QTest::newRow("no value") << "x"
                              << "" << QVariant(QBrush(Qt::darkGray)) << false << false;
}

void tst_VariableModel::roles()
{
    QFETCH(QString, row);
    QFETCH(QString, language);
    QFETCH(QVariant, foreground);
    QFETCH(bool, bold);
    QFETCH(bool, editable);
    VariableModel model;
    model.populate(RecordingVariableActor::read<VariablesResponse>(answer(row, language)).data());
    const QModelIndex name = model.index(0, 0);
    const QModelIndex value = model.index(0, 1);
    const VariableItem item = model.variableItem(name);
    QCOMPARE(name.data().toString(), QStringLiteral("x"));
    QCOMPARE(name.data(Qt::EditRole).toString(), QStringLiteral("x"));
    QCOMPARE(value.data().toString(), item.displayTextValue());
    QCOMPARE(value.data(Qt::EditRole).toString(), item.editString());
    QCOMPARE(value.data(Qt::ToolTipRole).toString(), item.toolTip());
    QCOMPARE(name.data(Qt::ToolTipRole).toString(), item.toolTip());
    QVERIFY(value.data(Qt::DecorationRole).canConvert<QPixmap>());
    QVERIFY(!name.data(Qt::DecorationRole).isValid());
    QCOMPARE(value.data(Qt::ForegroundRole), foreground);
    QVERIFY(!name.data(Qt::ForegroundRole).isValid());
    // value() returns a default-constructed object if the role holds another type, so it is the
    // "changed" row, with bold true, that shows the role to be filled.
    QCOMPARE(value.data(Qt::UserRole + 1).value<VariableModel::FontWeightAndStyle>().bold, bold);
    QVERIFY(!value.data(Qt::UserRole + 1).value<VariableModel::FontWeightAndStyle>().italic);
    QCOMPARE(bool(model.flags(value) & Qt::ItemIsEditable), editable);
    // The name cell can be selected and dragged but not edited until setCanEditNames() is called.
    // The value cell follows the value alone and ignores that setting.
    QCOMPARE(model.flags(name), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    model.setCanEditNames(true);
    QVERIFY(model.flags(name) & Qt::ItemIsEditable);
    // The type is registered under its full scoped name, which is what a lookup by name has to
    // use.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<VariableModel::FontWeightAndStyle>()),
             "VariableModel::FontWeightAndStyle");
}

void tst_VariableModel::refreshBusy()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.populate(read(QStringLiteral("a=1,u=<one or more threads are busy>,b=2")).data());
    model.refreshBusy();
    // u is chosen by its value text, which says that threads are busy. a and b hold real values
    // and are not asked for again.
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore u 0")});
}

void tst_VariableModel::defaultActorEndsFetches()
{
    struct RefreshOnly : VariableActor
    {
        // Only refresh() is overridden, and the other requests go to the defaults of
        // VariableActor. refresh() uses this pointer unchecked, so it is set before the actor is
        // given to the model.
        VariableModel *model = nullptr;
        void refresh() override { model->endModelRefresh(); }
    };
    VariableModel model;
    RefreshOnly actor;
    actor.model = &model;
    model.setActor(&actor);
    model.populate(read(QStringLiteral("x{a=1...}")).data());
    model.setViewMode(model.index(0, 0), ViewModeHexadecimal);
    // The default handling of a fetch ends it at once. If the count stayed at 1, the refresh below
    // could not finish.
    QCOMPARE(model.pendingFetches(), 0);
    QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
    model.refresh();
    // The actor calls endModelRefresh() from inside refresh(), yet wait() still sees the signal,
    // as the end is delivered from the event loop.
    QVERIFY(refreshed.wait());
    model.requestType(model.index(0, 0));
    model.requestSparklines();
}

void tst_VariableModel::sortedTakeValue()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSortMembersAlphabetically(true);
    model.populate(read(QStringLiteral("s{y=1,x=2}")).data());
    const QModelIndex s = model.index(0, 0);
    QCOMPARE(names(model, s), QStringLiteral("x,y"));
    auto values = read(QStringLiteral("s{c=1,a=2,b=3}"));
    // Two members become three, so the order has to be worked out again: the old one, {1,0} for
    // y,x, says nothing about a third row.
    model.takeValue(s, values->getVariables().front().get());
    QCOMPARE(names(model, s), QStringLiteral("a,b,c"));
}

void tst_VariableModel::treeViewFetchesOnExpand()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    // The request names the pointee as "*(p)" although the row is called "*p", and the answer is
    // set under the text of the request.
    actor.setFetchAnswer(QStringLiteral("*(p)"), answer(QStringLiteral("*(p){x=1,y=2}")));
    model.populate(read(QStringLiteral("p=0x10{*p{x=...}},i=3")).data());
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The pointee's members are elided: expanding the pointer fetches them
    // in its place.
    view.expand(model.index(0, 0));
    // This index is taken before the fetch and used after it. The fetched members come in below
    // the row without a reset.
    const QModelIndex pointee = model.index(0, 0, model.index(0, 0));
    QTRY_COMPARE(model.rowCount(pointee), 2);
    view.expand(pointee);
    // The view asks for more rows repeatedly while it lays out and expands. One request shows that
    // the calls made during or after the fetch were absorbed.
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore *(p) 0")});
    // visualRect() is not valid for a row hidden below a collapsed parent, so this shows that the
    // view has taken in the new rows.
    QVERIFY(view.visualRect(model.index(1, 0, pointee)).isValid());
    QCOMPARE(view.model()->data(model.index(1, 1, pointee)).toString(), QStringLiteral("2"));
}

void tst_VariableModel::populateBelowARow()
{
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    // t stands before s so that s is not at row 0, and keeping its place across the reset can be
    // told apart from falling back to the first row.
    model.populate(read(QStringLiteral("t=0,s{a=1,gone=2}")).data());
    const QModelIndex s = model.index(1, 0);
    model.setViewMode(model.index(0, 0, s), ViewModeHexadecimal);
    model.setViewMode(model.index(1, 0, s), ViewModeOctal);
    actor.clearRequests();
    // The row keeps its place and key across the reset: the members'
    // settings are found below it, and those of a vanished member go.
    model.populate(read(QStringLiteral("b=2,a=3")).data(), s);
    // The new answer lists b before a, so a is now the second member. Its setting follows the key
    // "s/a" and not the earlier row number.
    QCOMPARE(model.keyForIndex(model.index(1, 0, model.index(1, 0))), QStringLiteral("s/a"));
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("fetchMore /x s.a 0")});
    // Adding a member with the vanished name shows that its octal setting was removed and not
    // merely left without a row.
    model.addExpression(QStringLiteral("gone"), model.index(1, 0));
    QCOMPARE(model.variableItem(model.index(2, 0, model.index(1, 0))).viewMode(), ViewModeDefault);
}

// The macro creates the application object that QTreeView needs. As the class with Q_OBJECT is
// defined in a source file, its generated moc code is included after it.
QTEST_MAIN(tst_VariableModel)
#include "tst_variablemodel.moc"
