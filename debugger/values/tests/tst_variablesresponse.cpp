/*
 * Checks a list of debugger variables along its whole life: read from XML text, merged across
 * ranks, retagged, stripped to inner levels, rounded, given statistics and range buckets, and
 * passed through a C record and back. A test method usually builds its list from XML with the
 * helpers below or with addVariable(), runs one operation on it and compares names, value counts,
 * ranks or tags. Methods ending in _data fill a table, and Qt Test runs the method of the same
 * name once for each row, which picks up its columns by name with QFETCH. The last test feeds the
 * same text to two reading routes and asks for equal results, whether or not the text is well
 * formed. The test class has no data members, so nothing passes from one test to the next.
 */
#include "common/protocol/vnoderecords.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include "valuestest.h"

#include <QtTest>

#include <cstring>

namespace {

using Answer = QExplicitlySharedDataPointer<VariablesResponse>;

// Wraps a body in a response element and reads it. Both arguments go into the text as they are, so
// attributes has to begin with a blank: " tag=\"7\"" gives name="variables" tag="7", while without
// the blank the two attributes would run together and the text would not be well formed.
Answer answer(const QString &body, const QString &attributes = QString())
{
    return valuestest::read<VariablesResponse>(QStringLiteral("<response name=\"variables\"")
                                               + attributes + QLatin1Char('>') + body
                                               + QStringLiteral("</response>"));
}

// Nothing is escaped here, and the reader tests rely on that: they pass entities, a bare ampersand
// or a control character through these arguments to get them into the XML unchanged. A caller that
// wants plain text has to escape it first.
QString scalarVariable(const QString &name, const QString &text, const QString &ranks)
{
    // The placeholders stand in the order of the XML, not of the arguments: %3 is the rank list,
    // which comes before the text %2. The three-argument arg() replaces all of them in one pass,
    // so a percent sign in a name or text is not taken for a placeholder.
    return QStringLiteral("<variable><name>%1</name><value ranks=\"%3\"><scalar>%2</scalar></value>"
                          "</variable>")
            .arg(name, text, ranks);
}

// "a=1,b=2" as an answer of one rank.
Answer simple(const QString &items, int rank, const QString &attributes = QString())
{
    QString body;
    // Skipping empty parts makes an empty items string give an answer with no variables, which the
    // language merging rows with nothing before the slash depend on. A part that isn't empty must
    // have an equals sign, since the second half is taken with at(1).
    for (const QString &item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        // Each variable gets one value with this single rank, so merging two such answers shows
        // whether their ranks are joined.
        body += scalarVariable(parts.at(0), parts.at(1), QString::number(rank));
    }
    return answer(body, attributes);
}

} // namespace

// Each private slot is run as a test by Qt Test, in the order of declaration, except the _data
// slots, which are called to fill the table for their partner. A new table has to carry the exact
// name of its test plus _data, or the test runs without rows.
class TestVariablesResponse : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void mergeRanks();
    void mergeRefused_data();
    void mergeRefused();
    void mergeLanguage_data();
    void mergeLanguage();
    void mergeKeepsFirstOfNameAndTag();
    void mergeNothing();
    void mergeAfterChangesThroughPointers();
    void retag();
    void strip_data();
    void strip();
    void silentMode_data();
    void silentMode();
    void groupBuckets_data();
    void groupBuckets();
    void emptyGroup();
    void rangesPerProcess();
    void addStatistics();
    void insertAndPrepend();
    void copyTakesLanguage();
    void nestedListIsCopied();
    void positionsOutOfRange();
    void cStructRoundTrip();
    void cStructFields();
    void cStructFromSparseRecord();
    void sigFig_data();
    void sigFig();
    void roundKeepsKeys();
    void badAnswers_data();
    void badAnswers();
    void nestingLimit();
    void deepestAllowedTree();
    void plainTextReadsAsTheStreamReaderReadsIt_data();
    void plainTextReadsAsTheStreamReaderReadsIt();
};

void TestVariablesResponse::roundTrip_data()
{
    // A row has to hold what writing the answer gives back, not merely what the reader accepts.
    // That is why each variable ends with a ranges element even where its labels and data are
    // empty; in the reader tests further down it is often left out.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "<response name=\"variables\"/>";
    QTest::newRow("scalar with envelope")
            << "<response name=\"variables\" command=\"evaluate\" uid=\"4\" tag=\"3\" nodes=\"0-2\" "
               "language=\"fortran\"><variable><name>i</name><tag>3</tag>"
               "<value ranks=\"0-1\"><type>int</type><scalar>1</scalar></value>"
               "<value ranks=\"2\" threads=\"1-3\" count=\"5\"><type>int</type><scalar>2</scalar></value>"
               "<ranges min=\"1\" max=\"2\" data=\"\"/></variable></response>";
    // The first value has an empty type element, the second has none. Reading has to keep empty
    // and null apart, or writing would add an element to one value or drop it from the other.
    QTest::newRow("null versus empty type")
            << "<response name=\"variables\"><variable><name>a</name>"
               "<value><type></type><scalar>1</scalar></value>"
               "<value><scalar>2</scalar></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></response>";
    QTest::newRow("flags")
            << "<response name=\"variables\"><variable changed=\"yes\" not_equal=\"yes\">"
               "<name>f</name><value><scalar>0</scalar></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></response>";
    // Covers nested lists at two depths, a variable with one plain and one aggregate value side by
    // side, and an aggregate value without a text of its own (rank 1).
    QTest::newRow("nested aggregates")
            << "<response name=\"variables\"><variable><name>s</name>"
               "<value ranks=\"0\"><type>struct s</type><rttiType>struct t</rttiType>"
               "<language>c++</language><scalar>{...}</scalar>"
               "<variable><name>m</name><value><scalar>1</scalar></value>"
               "<value><scalar>{}</scalar><variable><name>deep</name>"
               "<value><language>c</language><scalar>x</scalar></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></value>"
               "<value ranks=\"1\"><variable><name>n</name><value><scalar>2</scalar></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></response>";
    // The value's single location is heap although ranks 2-3 are listed under another one, so the
    // per-rank locations and the overall location have to be carried separately.
    QTest::newRow("pointer value")
            << "<response name=\"variables\"><variable><name>p</name>"
               "<pointer_value ranks=\"0-3\"><type>int *</type><scalar>0x1000</scalar>"
               "<pointer_location_ranks><location_ranks location=\"heap\">0-1</location_ranks>"
               "<location_ranks location=\"freed heap\">2-3</location_ranks></pointer_location_ranks>"
               "<location>heap</location></pointer_value>"
               "<ranges min=\"\" max=\"\" data=\"\"/></variable></response>";
    // The numbers describe two values, 1 and 3: the total is 1 + 3 = 4 and the squares 1 + 9 = 10.
    // The variable itself lists just the value 1, so the row holds only if statistics are kept as
    // read and not worked out again from the values.
    QTest::newRow("statistics and ranges")
            << "<response name=\"variables\"><variable><name>v</name><value><scalar>1</scalar></value>"
               "<statistics><min>1.00000000000000000000000000000000000000000000000000000e+00</min>"
               "<max>3.00000000000000000000000000000000000000000000000000000e+00</max>"
               "<total>4.00000000000000000000000000000000000000000000000000000e+00</total>"
               "<squares>1.00000000000000000000000000000000000000000000000000000e+01</squares>"
               "<count>2</count><filtered>0</filtered><empty>0</empty><numerical>2</numerical>"
               "<aggregate>0</aggregate><errors>0</errors><nans>0</nans><negnans>0</negnans>"
               "<infs>0</infs><neginfs>0</neginfs><lessthanzero>0</lessthanzero>"
               "<equalzero>0</equalzero><greatherthanzero>2</greatherthanzero>"
               "<equalbaseline>0</equalbaseline></statistics>"
               "<ranges min=\"1\" max=\"3\" data=\"AD/wAAAAAAAAP/AAAAAAAAABABdACAAAAAAAAEAIAAAAAAAAAQA=\"/>"
               "</variable></response>";
}

void TestVariablesResponse::roundTrip()
{
    QFETCH(QString, text);
    auto read = valuestest::read<VariablesResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    // Both sides go through canonical(), because toString() indents its output and the rows are
    // written without layout.
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestVariablesResponse::mergeRanks()
{
    // Merging starts from an empty answer, so the first merge appends x and the next two look it
    // up. Ranks 0 and 1 agree on the text 1 and end up in one value with ranks 0-1; rank 2 adds a
    // second value, giving one variable with two values.
    Answer merged(new VariablesResponse);
    for (const auto &a : {simple(QStringLiteral("x=1"), 0), simple(QStringLiteral("x=1"), 1),
                          simple(QStringLiteral("x=2"), 2)})
        QVERIFY(merged->merge(nullptr, a.data()));
    QCOMPARE(merged->getSize(), 1);
    const Variable &x = *merged->getVariables().front();
    QCOMPARE(x.getValueCount(), 2);
    // Scalar values are filed under their text, so the value is looked up with the string "1", not
    // with a position.
    QCOMPARE(x.scalarValues().at(QStringLiteral("1"))->ranks().toString(), QStringLiteral("0-1"));
    QCOMPARE(x.scalarValues().at(QStringLiteral("2"))->ranks().toString(), QStringLiteral("2"));
}

void TestVariablesResponse::mergeRefused_data()
{
    // Both rows give the second answer a command name and the first none, so that the test can see
    // what a refused merge still changes.
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("ignoreNames");
    QTest::newRow("tags") << " tag=\"1\"" << " tag=\"2\" command=\"c\"" << false;
    QTest::newRow("ignore names") << "" << " command=\"c\"" << true;
}

void TestVariablesResponse::mergeRefused()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(bool, ignoreNames);
    Answer a = simple(QStringLiteral("x=1"), 0, mine);
    Answer b = simple(QStringLiteral("x=2"), 1, theirs);
    // Only the left answer is told to ignore names; the right one stays as it was read. In the row
    // with differing tags this is false and the tags alone cause the refusal.
    a->setIgnoreNames(ignoreNames);
    QVERIFY(!a->merge(nullptr, b.data()));
    // A refused merge isn't without effect: the command name of the other answer has been taken
    // over by now, while the variables are left as they were. Code that goes on using an answer
    // after a failed merge has to expect this.
    QCOMPARE(a->getCommandName(), QStringLiteral("c"));
    QCOMPARE(a->getVariables().front()->getValueCount(), 1);
    // The ranks 0 and 1 belong to the values. They don't turn up in the node ids of the answer,
    // which come from the nodes attribute.
    QCOMPARE(a->getNodeIds().toString(), QString());
}

void TestVariablesResponse::mergeLanguage_data()
{
    // Each side is written as items/language, so "x=1/c" is one variable in a C answer, "/" an
    // empty answer without a language, and "/fortran" an empty one with a language. Two different
    // languages give unknown, an empty answer takes over the other's language, and an empty answer
    // merged in doesn't disturb the language already there.
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<int>("language");
    QTest::newRow("c with fortran") << "x=1/c" << "x=1/fortran" << int(LanguageUnknown);
    QTest::newRow("empty takes") << "/" << "x=1/fortran" << int(LanguageFortran);
    QTest::newRow("c with empty fortran") << "x=1/c" << "/fortran" << int(LanguageC);
}

void TestVariablesResponse::mergeLanguage()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(int, language);
    auto make = [](const QString &items) {
        const QStringList parts = items.split(QLatin1Char('/'));
        // With nothing after the slash the attribute is left out altogether instead of being
        // written with an empty value, so the answer has no language given.
        const QString attribute = parts.at(1).isEmpty()
                ? QString()
                : QStringLiteral(" language=\"%1\"").arg(parts.at(1));
        return simple(parts.at(0), 0, attribute);
    };
    Answer a = make(mine);
    // The right-hand answer is a temporary that lives until merge() has returned. The merged list
    // is read after that, so merge() must not leave it pointing into the other answer.
    QVERIFY(a->merge(nullptr, make(theirs).data()));
    QCOMPARE(int(a->getLanguage()), language);
}

void TestVariablesResponse::mergeKeepsFirstOfNameAndTag()
{
    // The last argument of addVariable() is the tag, so the list is x/1, x/2, x/1. Adding doesn't
    // join variables of equal name and tag; merging does, and picks the first match. The incoming
    // x/1 therefore gives position 0 a second value (1 and 5) and leaves position 2 alone. With
    // the appended y there are 3 + 1 = 4 variables.
    Answer a(new VariablesResponse);
    a->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC, 1);
    a->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC, 2);
    a->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC, 1);
    Answer b(new VariablesResponse);
    b->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("5"), QString(), QString(), LanguageC, 1);
    b->addVariable(QStringLiteral("y"), nullptr, QStringLiteral("6"), QString(), QString(), LanguageC, 0);
    b->addVariable(QStringLiteral("y"), nullptr, QStringLiteral("7"), QString(), QString(), LanguageC, 0);
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->getSize(), 4);
    QCOMPARE(a->getVariables()[0]->getValueCount(), 2);
    QCOMPARE(a->getVariables()[1]->getValueCount(), 1);
    QCOMPARE(a->getVariables()[2]->getValueCount(), 1);
    // The second y merges into the y appended by the same merge.
    QCOMPARE(a->getVariables()[3]->getValueCount(), 2);
}

void TestVariablesResponse::mergeNothing()
{
    VariablesResponse a;
    // The expected warning has to be announced before the call that gives it. Qt Test also fails
    // the test if the warning doesn't come, so its wording is part of what is checked here.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!a.merge(nullptr, nullptr));
}

void TestVariablesResponse::mergeAfterChangesThroughPointers()
{
    // Merging finds its partner by name and tag, and both can be changed through the pointers that
    // getVariables() hands out. If merge() keeps a lookup from one call to the next, it must
    // notice such changes and deletions, or values would land in the wrong variable.
    Answer merged(new VariablesResponse);
    QVERIFY(merged->merge(nullptr, simple(QStringLiteral("x=1,y=2"), 0).data()));
    QVERIFY(merged->merge(nullptr, simple(QStringLiteral("x=1,y=2"), 1).data()));
    merged->getVariables()[0]->setName(QStringLiteral("z"));
    merged->getVariables()[1]->setTag(4);
    // Position 0 is now called z and takes the value 3 beside its 1. The y at position 1 has tag
    // 4, so the incoming y with tag 0 doesn't match it and is appended, which gives z, y, y.
    QVERIFY(merged->merge(nullptr, simple(QStringLiteral("z=3,y=2"), 2).data()));
    QCOMPARE(merged->getNames(), QStringList({"z", "y", "y"}));
    QCOMPARE(merged->getVariables()[0]->getValueCount(), 2);
    // The deleted variable is handed to the caller and kept alive here while the next merge runs.
    // The incoming z must not find its way to it, but has to be appended as a new variable at the
    // end.
    std::unique_ptr<Variable> taken = merged->deleteVariable(0);
    QVERIFY(merged->merge(nullptr, simple(QStringLiteral("z=3"), 3).data()));
    QCOMPARE(merged->getNames(), QStringList({"y", "y", "z"}));
}

void TestVariablesResponse::retag()
{
    // Variables with tag 0 get the next number, the others keep theirs. Numbering goes depth
    // first: a gets 10, its member m1 gets 11, m2 keeps its 5, and b gets 12 after the members of
    // a are done. Numbering level by level would give b the 11.
    Answer members(new VariablesResponse);
    members->addVariable(QStringLiteral("m1"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC, 0);
    members->addVariable(QStringLiteral("m2"), nullptr, QStringLiteral("2"), QString(), QString(), LanguageC, 5);
    VariablesResponse a;
    a.addVariable(QStringLiteral("a"), members.data(), QStringLiteral("{}"), QString(), QString(), LanguageC, 0);
    a.addVariable(QStringLiteral("b"), nullptr, QStringLiteral("3"), QString(), QString(), LanguageC, 0);
    int counter = 10;
    a.retag(counter);
    // The counter is passed by reference and ends at the next free number, so it can be handed on
    // to another list without giving a tag twice. The variable that kept its own tag used up no
    // number.
    QCOMPARE(counter, 13);
    QCOMPARE(a.getVariables()[0]->tag(), 10);
    const VariablesResponse &nested = *a.getVariables()[0]->aggregateValues().front()->nested();
    QCOMPARE(nested.getVariables()[0]->tag(), 11);
    QCOMPARE(nested.getVariables()[1]->tag(), 5);
    QCOMPARE(a.getVariables()[1]->tag(), 12);
}

void TestVariablesResponse::strip_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("firstName"); // null: none
    // One variable s with one member m, so there is a list at depth 0 and one at depth 1. Depth 2
    // asks for the members of m, which has none.
    const QString structure = QStringLiteral(
            "<variable><name>s</name><value><scalar>{}</scalar>"
            "<variable><name>m</name><value><scalar>1</scalar></value></variable></value></variable>");
    QTest::newRow("members") << structure << 1 << "m";
    QTest::newRow("itself") << structure << 0 << "s";
    QTest::newRow("scalar") << scalarVariable(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("0"))
                            << 1 << QString();
    QTest::newRow("too deep") << structure << 2 << QString();
    QTest::newRow("empty") << QString() << 1 << QString();
}

void TestVariablesResponse::strip()
{
    QFETCH(QString, body);
    QFETCH(int, depth);
    QFETCH(QString, firstName);
    Answer a = answer(body);
    // The result is a plain pointer that the test doesn't delete, so the answer it comes from is
    // held in a variable while the result is read.
    VariablesResponse *stripped = a->strip(depth);
    // The table marks a row without a result with a null string, so the test asks for isNull(). An
    // empty name in a row would mean that a list is expected.
    if (firstName.isNull()) {
        QVERIFY(!stripped);
    } else {
        QVERIFY(stripped);
        // value(0) gives a null string for an empty list of names where at(0) would be out of
        // range, so an empty result fails the comparison instead of stopping the program.
        QCOMPARE(stripped->getNames().value(0), firstName);
    }
}

void TestVariablesResponse::silentMode_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("excluded");
    // Only the first two texts lead to exclusion. The three below them are fixed messages of the
    // same class too, but an answer that holds one of them is kept, just like one with an ordinary
    // value or with no variables at all.
    QTest::newRow("not in scope") << VariablesResponse::NotInScope << true;
    QTest::newRow("cannot evaluate") << VariablesResponse::EvaluationError << true;
    QTest::newRow("unknown bounds") << VariablesResponse::UnknownBounds << false;
    QTest::newRow("python") << VariablesResponse::PythonEvaluationUnavailable << false;
    QTest::newRow("python threads") << VariablesResponse::PythonEvaluationUnavailableMultipleThreads << false;
    QTest::newRow("number") << "42" << false;
    QTest::newRow("no variables") << QString() << false;
}

void TestVariablesResponse::silentMode()
{
    QFETCH(QString, first);
    QFETCH(bool, excluded);
    VariablesResponse a;
    // A null text stands for an answer without variables, not for a variable with an empty text.
    if (!first.isNull())
        a.addVariable(QStringLiteral("x"), nullptr, first, QString(), QString(), LanguageC);
    QCOMPARE(a.excludeInSilentMode(), excluded);
}

void TestVariablesResponse::groupBuckets_data()
{
    // The bucket follows from the rank's position in the group, not from its number. All rows fit
    // position * 24 / group size, rounded down: rank 5 of 0-7 gives 5 * 24 / 8 = 15, rank 47 of 48
    // gives 47 * 24 / 48 = 23.5 and so 23. Ranks 0 and 1 of 48 share bucket 0. In "2,7,9" rank 7
    // is at position 1, hence 1 * 24 / 3 = 8.
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("bucket");
    QTest::newRow("5 of 0-7") << 5 << "0-7" << 15;
    QTest::newRow("0 of 48") << 0 << "0-47" << 0;
    QTest::newRow("1 of 48") << 1 << "0-47" << 0;
    QTest::newRow("47 of 48") << 47 << "0-47" << 23;
    QTest::newRow("second of three") << 7 << "2,7,9" << 8;
    QTest::newRow("third of three") << 9 << "2,7,9" << 16;
}

void TestVariablesResponse::groupBuckets()
{
    QFETCH(int, rank);
    QFETCH(QString, group);
    QFETCH(int, bucket);
    Answer a = simple(QStringLiteral("x=3"), rank);
    CompactSet<int> set;
    set.fromString(group);
    QVERIFY(a->updateRangesForGroup(rank, set));
    const VariableRanges &r = a->getVariables().front()->valueRanges();
    // Going through all buckets also shows that nothing else was filled. With a group of 8 each
    // rank has room for three buckets, yet only the first of them is set.
    for (int i = 0; i < VariableRanges::NUM_RANGES; ++i)
        QCOMPARE(r.ranges[i].minMaxSet, i == bucket);
}

void TestVariablesResponse::emptyGroup()
{
    Answer a = simple(QStringLiteral("x=3"), 0);
    // An empty group gives no position and no size to divide by. The call returns false and leaves
    // the buckets unallocated, so code that reads the ranges has to look at isEmpty() before it
    // uses an index.
    QVERIFY(!a->updateRangesForGroup(0, CompactSet<int>()));
    QVERIFY(a->getVariables().front()->valueRanges().ranges.isEmpty());
}

void TestVariablesResponse::rangesPerProcess()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("4"), QString(), QString(), LanguageC);
    // The threads have to be added before the ranges are updated, since their number decides the
    // buckets. With two threads, thread 0 falls in bucket 0 and thread 1 in 1 * 24 / 2 = 12; the
    // buckets between stay unset.
    a.addThread(TypesafeIndex<ThreadIndexTag>(0));
    a.addThread(TypesafeIndex<ThreadIndexTag>(1));
    a.updateRangesForProcess();
    const VariableRanges &r = a.getVariables().front()->valueRanges();
    QVERIFY(r.ranges[0].minMaxSet);
    QVERIFY(r.ranges[12].minMaxSet);
    QVERIFY(!r.ranges[1].minMaxSet);
    // The label is the text of the value as it was given, not a number formatted anew.
    QCOMPARE(r.minLabel, QStringLiteral("4"));
}

void TestVariablesResponse::addStatistics()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1.5"), QString(), QString(), LanguageC);
    a.addVariable(QStringLiteral("y"), nullptr, QStringLiteral("0"), QString(), QString(), LanguageC);
    // A variable without a single value. It still gets statistics, in which it counts as filtered.
    auto empty = std::make_unique<Variable>();
    // release() gives up ownership, so from here on the list has the variable and the test must
    // not delete it.
    a.addVariable(empty.release());
    // Baselines are matched to variables by position. The list has one entry for three variables,
    // so x is compared with 1.5, while y has to fall back on 0.
    a.addStatistics({QStringLiteral("1.5")});
    QCOMPARE(a.getVariables()[0]->statistics()->equalBaseLine(), qint64(1));
    QCOMPARE(a.getVariables()[1]->statistics()->equalBaseLine(), qint64(1)); // 0 with no baseline
    QCOMPARE(a.getVariables()[2]->statistics()->filtered(), qint64(1));
}

void TestVariablesResponse::insertAndPrepend()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("c"), nullptr, QStringLiteral("3"), QString(), QString(), LanguageC);
    // Position 0 puts b before c, and -1 in the next call means the end of the list, not a place
    // counted from the back.
    a.insertVariable(0, QStringLiteral("b"), nullptr, QString(), QString(), QString(), LanguageC);
    a.insertVariable(-1, QStringLiteral("d"), nullptr, QStringLiteral("4"), QString(), QString(), LanguageC);
    QCOMPARE(a.getNames(), QStringList({"b", "c", "d"}));
    QCOMPARE(a.getValue(0), QLatin1String(""));
    // QCOMPARE takes a null and an empty string as equal, so the difference needs a check of its
    // own. It matters because getValue() gives a null string for a position that doesn't exist;
    // here the text passed in was null and comes back empty, as the position is a real one.
    QVERIFY(!a.getValue(0).isNull());
    VariablesResponse front;
    front.addVariable(QStringLiteral("a"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC);
    front.addVariable(QStringLiteral("a2"), nullptr, QStringLiteral("2"), QString(), QString(), LanguageC);
    // The whole block goes in front with its own order kept, a before a2. Inserting one by one at
    // position 0 would turn it round. A null pointer in the next call changes nothing.
    a.prependContent(&front);
    a.prependContent(nullptr);
    QCOMPARE(a.getNames(), QStringList({"a", "a2", "b", "c", "d"}));
}

void TestVariablesResponse::copyTakesLanguage()
{
    VariablesResponse fortran;
    fortran.setLanguage(LanguageFortran);
    // In a copy, the language of the list moves down into the values that have none of their own:
    // x was added with LanguageAuto and comes out as Fortran, y keeps C. The copied list itself is
    // then set to LanguageAuto, so the language has to be asked of the value there.
    fortran.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageAuto);
    fortran.addVariable(QStringLiteral("y"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC);
    const VariablesResponse copy(fortran);
    QCOMPARE(copy.getLanguage(), LanguageAuto);
    QCOMPARE(copy.getVariables()[0]->firstValue()->language(), LanguageFortran);
    QCOMPARE(copy.getVariables()[1]->firstValue()->language(), LanguageC);
}

void TestVariablesResponse::nestedListIsCopied()
{
    Answer members(new VariablesResponse);
    members->addVariable(QStringLiteral("m"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC);
    VariablesResponse a;
    a.addVariable(QStringLiteral("s"), members.data(), QStringLiteral("{}"), QString(), QString(), LanguageC);
    // The list of members passed to addVariable() is copied, so changing or releasing it later
    // doesn't touch the variable. The reference count of 1 below shows that the local pointer is
    // still its sole holder.
    QVERIFY(a.getPtrs().at(0) != members.data());
    QCOMPARE(a.getPtrs().at(0)->getNames(), QStringList({"m"}));
    QCOMPARE(members->ref.loadRelaxed(), 1);
}

void TestVariablesResponse::positionsOutOfRange()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), LanguageC);
    // A position outside the list is answered with a null string or a null pointer, on both sides
    // of the range. With one variable, 1 is already outside.
    QVERIFY(a.getValue(-1).isNull());
    QVERIFY(a.getValue(1).isNull());
    QVERIFY(!a.deleteVariable(1));
    QVERIFY(!a.deleteVariable(-1));
    QCOMPARE(a.getSingleElement(), QStringLiteral("1"));
    // Ownership goes to the caller: the variable is still readable after the list has become
    // empty.
    std::unique_ptr<Variable> taken = a.deleteVariable(0);
    QCOMPARE(taken->name(), QStringLiteral("x"));
    QCOMPARE(a.getSize(), 0);
}

void TestVariablesResponse::cStructRoundTrip()
{
    // The three variables are chosen for what a C record could lose: s has a tag of its own and
    // members, p a pointer location but no type, and e a value with no text. The answer's own tag
    // 7 serves to show what variables without a tag receive.
    Answer a = answer(QStringLiteral(
            "<variable><name>s</name><tag>4</tag><value><type>struct s</type><rttiType>struct t</rttiType>"
            "<language>c++</language><scalar>{...}</scalar>"
            "<variable><name>m</name><value><type>int</type><scalar>1</scalar></value></variable>"
            "</value></variable>"
            "<variable><name>p</name><pointer_value><scalar>0x10</scalar><location>heap</location>"
            "</pointer_value></variable>"
            "<variable><name>e</name><value/></variable>"),
            QStringLiteral(" tag=\"7\""));
    QVERIFY(a);
    VNodeVariables *record = a->toStruct();
    VariablesResponse back;
    back.setContent(record);
    // The record belongs to the caller and is released before the checks below. They hold only if
    // setContent() made its own copies of the strings and of the nested records.
    v_free_variables(record);
    // mid(0, 1) keeps just the s, so the expected names are s, p, e. The member m must not appear
    // at this level; it belongs to the list nested in s.
    QCOMPARE(back.getNames(), QStringList({"s", "m", "p", "e"}).mid(0, 1) + QStringList({"p", "e"}));
    const Variable &s = *back.getVariables()[0];
    QCOMPARE(s.tag(), 4);
    const Value &aggregate = *s.aggregateValues().front();
    QCOMPARE(aggregate.text(), QStringLiteral("{...}"));
    QCOMPARE(aggregate.type(), QStringLiteral("struct s"));
    QCOMPARE(aggregate.rttiType(), QStringLiteral("struct t"));
    QCOMPARE(aggregate.language(), LanguageCxx);
    QCOMPARE(aggregate.nested()->getValue(0), QStringLiteral("1"));
    // A nested list has no tag of its own to give.
    QCOMPARE(aggregate.nested()->getVariables()[0]->tag(), 0);
    const Variable &p = *back.getVariables()[1];
    QCOMPARE(p.firstValue()->pointerLocation(), PointerLocation::Heap);
    // p has no tag in the XML and comes back with 7, the tag of the answer, while s kept its own
    // 4.
    QCOMPARE(p.tag(), 7);
    // The missing type is still null after passing through the record and hasn't turned into an
    // empty string.
    QVERIFY(p.firstValue()->type().isNull());
    const Variable &e = *back.getVariables()[2];
    QCOMPARE(e.firstValue()->text(), QLatin1String(""));
}

void TestVariablesResponse::cStructFields()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QStringLiteral("int"), QString(), LanguageC);
    a.addVariable(QStringLiteral("y"), nullptr, QStringLiteral("2"), QString(), QString(), LanguageC, 3);
    a.setIgnoreNames(true);
    VNodeVariables *record = a.toStruct();
    QCOMPARE(record->variableCount, 2);
    // With names ignored, no name is written at all. Index 2 is one past the last of two
    // variables: the string arrays have an extra null entry at the end, so they can be walked
    // without knowing the count.
    QVERIFY(!record->names[0] && !record->names[1] && !record->names[2]);
    QVERIFY(!record->children[0] && !record->children[1]);
    QCOMPARE(QByteArray(record->values[1]), QByteArray("2"));
    QVERIFY(!record->values[2]);
    QCOMPARE(QByteArray(record->types[0]), QByteArray("int"));
    // A null type becomes a null pointer in the record, not an empty C string.
    QVERIFY(!record->types[1]);
    QCOMPARE(record->tags[1], 3);
    QCOMPARE(record->pointerLocations[0], int(PointerLocation::NotPointer));
    v_free_variables(record);
}

void TestVariablesResponse::cStructFromSparseRecord()
{
    // The zeroed record has a count and values but no arrays for names, types, tags, languages or
    // locations. Reading it must put up with each of these null pointers and fall back on the
    // defaults checked at the end.
    auto *record = static_cast<VNodeVariables *>(calloc(1, sizeof(VNodeVariables)));
    record->variableCount = 2;
    // One entry more than the count, so that the array ends in a null pointer, as in the records
    // that toStruct() gives.
    record->values = static_cast<char **>(calloc(3, sizeof(char *)));
    record->values[0] = strdup("3.14159");
    record->values[1] = strdup("abc");
    VariablesResponse a;
    a.addVariable(QStringLiteral("before"), nullptr, QStringLiteral("0"), QString(), QString(), LanguageC);
    // The content is appended, so "before" stays at position 0 and the record's values follow at 1
    // and 2. Three figures turn 3.14159 into 3.14e+00, while abc, not being a number, passes
    // unchanged. The null record in the next line adds nothing, which leaves 1 + 2 = 3 variables.
    a.setContentRounded(record, 3);
    a.setContent(nullptr);
    v_free_variables(record);
    QCOMPARE(a.getSize(), 3);
    QCOMPARE(a.getValue(1), QStringLiteral("3.14e+00"));
    QCOMPARE(a.getValue(2), QStringLiteral("abc"));
    const Value &v = *a.getVariables()[1]->firstValue();
    QVERIFY(v.type().isNull());
    QCOMPARE(v.language(), LanguageAuto);
    QCOMPARE(v.pointerLocation(), PointerLocation::NotPointer);
    QCOMPARE(a.getVariables()[1]->tag(), 0);
    QVERIFY(a.getVariables()[1]->name().isNull());
}

void TestVariablesResponse::sigFig_data()
{
    // The result is in exponent form with figures - 1 decimals: 123.456 with three figures gives
    // 1.23e+02. With one figure there are no decimals and no decimal point either. A text that is
    // no number comes back as it was.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("figures");
    QTest::addColumn<QString>("result");
    QTest::newRow("123.456") << "123.456" << 3 << "1.23e+02";
    QTest::newRow("small negative") << "-0.000123" << 2 << "-1.2e-04";
    QTest::newRow("one figure") << "7" << 1 << "7e+00";
    QTest::newRow("word") << "abc" << 3 << "abc";
}

void TestVariablesResponse::sigFig()
{
    QFETCH(QString, text);
    QFETCH(int, figures);
    QFETCH(QString, result);
    QCOMPARE(VariablesResponse::sigFig(text, figures), result);
}

void TestVariablesResponse::roundKeepsKeys()
{
    VariablesResponse a;
    a.addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1.04"), QString(), QString(), LanguageC);
    // At two figures both 1.04 and 1.01 become 1.0e+00. Values are filed in a map under their
    // text, so filing them anew after rounding would give both the same key and lose one. The
    // count of 2 shows that they stay separate, now with equal texts; a lookup by the rounded text
    // can't be relied on after this.
    auto extra = std::make_unique<Value>(QStringLiteral("1.01"), nullptr, QString(), QString(), LanguageC);
    a.getVariables()[0]->addValue(std::move(extra));
    a.round(2);
    const Variable &x = *a.getVariables()[0];
    QCOMPARE(x.getValueCount(), 2);
    for (const auto &entry : x.scalarValues())
        QCOMPARE(entry.second->text(), QStringLiteral("1.0e+00"));
}

void TestVariablesResponse::badAnswers_data()
{
    QTest::addColumn<QString>("text");
    // The number of variables still in the list after the failure. In the first two rows the
    // variable a was complete before the error and stays, while the one being read is dropped.
    QTest::addColumn<int>("kept");
    QTest::newRow("truncated") << "<response name=\"variables\">"
                                  "<variable><name>a</name><value><scalar>1</scalar></value></variable>"
                                  "<variable><name>b</name><value><scal" << 1;
    QTest::newRow("wrong end") << "<response name=\"variables\">"
                                  "<variable><name>a</name></variable><variable></value></response>" << 1;
    // This text is well-formed XML; what makes the answer fail are the rank lists "x" and "1-",
    // which are no valid sets.
    QTest::newRow("bad ranks") << "<response name=\"variables\"><variable><name>a</name>"
                                  "<value ranks=\"x\"><scalar>1</scalar></value></variable>"
                                  "<variable><name>b</name><value><pointer_location_ranks>"
                                  "<location_ranks location=\"heap\">1-</location_ranks>"
                                  "</pointer_location_ranks></value></variable></response>" << 1;
}

void TestVariablesResponse::badAnswers()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    // Has to come before the factory is used, so that it knows the type of answer to create.
    registerDebuggerValues();
    Response *response = ResponseFactory::getFactory()->createResponse(text);
    // The pointer takes over the new object. If the factory gave nothing, the cast gives null and
    // the test returns early without failing; an answer of some other type would also give null,
    // but then the check further down fails.
    Answer a(dynamic_cast<VariablesResponse *>(response));
    if (!response)
        return; // the streaming route refuses text that is no XML outright
    QVERIFY(a);
    // An answer can be null and still hold variables, so isNull() and getSize() have to be looked
    // at separately.
    QVERIFY(a->isNull());
    QCOMPARE(a->getSize(), kept);
}

void TestVariablesResponse::nestingLimit()
{
    // Deeper than the stack would carry without the limit.
    const int levels = 200000;
    QString text = QStringLiteral("<response name=\"variables\">");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("<variable><value>");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("</value></variable>");
    text += QStringLiteral("</response>");
    VariablesResponse a;
    // The reader has to stop by itself and report failure. No variable was complete by then, as
    // the outermost one ends last, so here the list is empty, unlike in the tests of truncated
    // answers.
    QVERIFY(!a.fromString(text));
    QVERIFY(a.isNull());
    QCOMPARE(a.getSize(), 0);
}

void TestVariablesResponse::deepestAllowedTree()
{
    // Everything that walks a tree the readers accept walks it whole.
    const int levels = 2000;
    QString text = QStringLiteral("<response name=\"variables\">");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("<variable><name>v</name><value><scalar>{}</scalar>");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("</value></variable>");
    text += QStringLiteral("</response>");
    Answer a = valuestest::read<VariablesResponse>(text);
    QVERIFY(a);
    QVERIFY(!a->isNull());
    // Written without the indentation of toString(), which grows with the
    // square of the depth.
    QString written = QStringLiteral("<response name=\"variables\">");
    {
        // writeXml() gives the content without the response element, so the test adds both tags by
        // hand. The inner block ends the writer before the closing tag is appended to the string
        // it writes to.
        QXmlStreamWriter writer(&written);
        a->writeXml(writer);
    }
    written += QStringLiteral("</response>");
    Answer back = valuestest::read<VariablesResponse>(written);
    QVERIFY(back && !back->isNull());
    QCOMPARE(back->getValue(0), QStringLiteral("{}"));
    const VariablesResponse copy(*a);
    QCOMPARE(copy.getSize(), 1);
    VNodeVariables *record = a->toStruct();
    VariablesResponse fromRecord;
    fromRecord.setContent(record);
    v_free_variables(record);
    int depth = 0;
    // Each strip(1) goes one list further down. The innermost variable has no nested list, so it
    // gives null there and ends the loop after counting 2000 lists, one for each level.
    for (VariablesResponse *list = &fromRecord; list; list = list->strip(1))
        ++depth;
    QCOMPARE(depth, levels);
    int counter = 1;
    a->retag(counter);
    // No variable had a tag, so they got 1 to 2000 and the counter stands at 2001.
    QCOMPARE(counter, levels + 1);
    QVERIFY(!a->hasElidedDecendant());
}

void TestVariablesResponse::plainTextReadsAsTheStreamReaderReadsIt_data()
{
    // The rows give no expected result, since the two ways of reading are compared with each
    // other. They fall in three groups: the plain form, well-formed XML beyond it, and malformed
    // text. A new shortcut in the plain reader should get a row here for the input that it must
    // not treat differently.
    QTest::addColumn<QString>("text");
    const QString head = QStringLiteral("<response name=\"variables\" command=\"locals\" uid=\"7\" "
                                        "tag=\"3\" nodes=\"0-3\" language=\"fortran\">");
    const QString tail = QStringLiteral("</response>");
    const QString full = QStringLiteral(
            "<variable changed=\"yes\" not_equal=\"yes\"><name>a</name><tag>4</tag>"
            "<value ranks=\"0-2\" threads=\"1,3\" count=\"12\"><type>int</type>"
            "<rttiType>long</rttiType><language>c++</language><scalar>1</scalar></value>"
            "<value ranks=\"3\"><scalar>2</scalar></value>"
            "<ranges min=\"1\" max=\"2\" data=\"\"/></variable>");
    const QString aggregate = QStringLiteral(
            "<variable><name>s</name><value ranks=\"0-3\"><type>struct s</type>"
            "<scalar>{...}</scalar><variable><name>x</name><value ranks=\"0-3\">"
            "<scalar>0.5</scalar></value></variable><variable><name>p</name>"
            "<pointer_value ranks=\"1\"><scalar>0x10</scalar><location>heap</location>"
            "</pointer_value></variable></value></variable>");
    QTest::newRow("every child") << head + full + aggregate + tail;
    QTest::newRow("blanks and line ends") << head + QStringLiteral("\n  <variable>\n\t<name>a</name>\n"
                                                                   "  <value ranks=\"1\">\n"
                                                                   "<scalar> 1 </scalar></value>\n"
                                                                   "</variable>\n")
                                                 + tail + QStringLiteral("\n");
    QTest::newRow("single quotes") << QStringLiteral("<response name='variables' tag='2'>"
                                                     "<variable><name>a</name><value ranks='0-1'>"
                                                     "<scalar>\"q\"</scalar></value></variable>")
                                              + tail;
    // An empty element, a self-closed one and a missing one can each lead to a null or an empty
    // string, and both readers have to choose alike.
    QTest::newRow("empty and self-closed") << head + QStringLiteral(
            "<variable><name/><tag></tag><value><type/><scalar></scalar></value>"
            "<value ranks=\"2\"/></variable><variable/>") + tail;
    // Elements inside name and scalar split the text around them, so the readers must agree on
    // which pieces count.
    QTest::newRow("text beside children") << head + QStringLiteral(
            "<variable><name>a<x>y</x>b</name><value><scalar>1<q>2</q>3</scalar></value>"
            "</variable>") + tail;
    // Unknown elements have to be skipped with all they contain, including a variable inside one
    // of them. The row also puts a location into an ordinary value, where it doesn't normally
    // stand.
    QTest::newRow("elements passed over") << head + QStringLiteral(
            "<other><variable><name>no</name></variable></other><variable><odd a=\"1\">t</odd>"
            "<name>a</name><value><odd/><location>heap</location><scalar>1</scalar></value>"
            "<pointer_value><odd>x</odd><location>stack</location></pointer_value></variable>")
                                          + tail;
    QTest::newRow("same name twice") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("0"))
                                                + scalarVariable(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("1"))
                                                + tail;
    QTest::newRow("bad numbers") << head + QStringLiteral(
            "<variable><name>a</name><tag>x</tag><value ranks=\"1-\" count=\"many\">"
            "<scalar>1</scalar></value><ranges data=\"!!\"/></variable>") + tail;
    QTest::newRow("no answer attributes") << QStringLiteral("<response name=\"variables\"/>");
    QTest::newRow("not-ASCII text") << head + scalarVariable(QStringLiteral("\u00e9t\u00e9"),
                                                             QStringLiteral("\u4e2d \U0001F600"),
                                                             QStringLiteral("0"))
                                            + tail;
    // What the plain reader leaves to the stream reader.
    QTest::newRow("statistics") << head + QStringLiteral(
            "<variable><name>a</name><value><scalar>1</scalar></value><statistics>"
            "<parameter name=\"mean\">1</parameter></statistics></variable>") + tail;
    QTest::newRow("pointer locations") << head + QStringLiteral(
            "<variable><name>a</name><value><scalar>1</scalar><pointer_location_ranks>"
            "<location_ranks location=\"heap\">0-1</location_ranks></pointer_location_ranks>"
            "</value></variable>") + tail;
    QTest::newRow("entity") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("&lt;b&gt;"), QStringLiteral("0")) + tail;
    // By the rules of XML, &#65; is A and &#x2d; is a hyphen, so the name reads aA and the ranks
    // 0-1. Taken literally, the rank list would be no valid set.
    QTest::newRow("character reference") << head + scalarVariable(QStringLiteral("a&#65;"), QStringLiteral("1"), QStringLiteral("0&#x2d;1")) + tail;
    QTest::newRow("entity in attribute") << QStringLiteral("<response name=\"variables\" command=\"a&amp;b\">")
                                                 + scalarVariable(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("0")) + tail;
    // CDATA may hold a bare less-than sign, and the empty section inside the scalar splits its
    // text in two without adding anything: x and y read as xy.
    QTest::newRow("CDATA") << head + QStringLiteral(
            "<variable><name><![CDATA[a<b]]></name><value><scalar>x<![CDATA[]]>y</scalar>"
            "</value></variable>") + tail;
    QTest::newRow("comment") << head + QStringLiteral(
            "<variable><!-- c --><name>a<!-- c -->b</name><value><scalar>1</scalar></value>"
            "</variable>") + tail;
    QTest::newRow("processing instruction") << head + QStringLiteral(
            "<variable><name>a<?pi x?>b</name></variable>") + tail;
    // XML turns both a carriage return with line feed and a lone carriage return into a line feed,
    // so the text reads as 1, 2 and 3 on lines of their own with plain line feeds.
    QTest::newRow("carriage return") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("1\r\n2\r3"), QStringLiteral("0")) + tail;
    // XML replaces a tab in an attribute value by a blank, so the rank list arrives as "0, 1".
    QTest::newRow("tab in attribute") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("0,\t1")) + tail;
    QTest::newRow("prefixed element") << head + QStringLiteral(
            "<variable><x:name xmlns:x=\"u\">a</x:name><value><scalar>1</scalar></value>"
            "</variable>") + tail;
    QTest::newRow("undeclared prefix") << head + QStringLiteral(
            "<variable><x:name>a</x:name></variable>") + tail;
    QTest::newRow("leading blank") << QStringLiteral(" ") + head + full + tail;
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE response>") + head + full + tail;
    // The answer is complete when the error comes, so this shows whether a reader goes on to the
    // end of the text before it reports success.
    QTest::newRow("garbage after the answer") << head + full + tail + QStringLiteral("<x");
    QTest::newRow("second root") << head + full + tail + QStringLiteral("<response/>");
    // Malformed.
    QTest::newRow("truncated in text") << head + full + QStringLiteral("<variable><name>b</name><value><scalar>12");
    QTest::newRow("truncated in a tag") << head + full + QStringLiteral("<variable><name>b</name><value ranks=\"1");
    QTest::newRow("truncated after a variable") << head + full;
    QTest::newRow("wrong end tag") << head + full + QStringLiteral("<variable><name>b</nam></variable>") + tail;
    QTest::newRow("repeated attribute") << head + QStringLiteral("<variable><name>a</name><value ranks=\"1\" ranks=\"2\"/></variable>") + tail;
    QTest::newRow("unquoted attribute") << head + QStringLiteral("<variable><name>a</name><value ranks=1/></variable>") + tail;
    // XML forbids the character sequence that closes a CDATA section in ordinary text, even with
    // no section open.
    QTest::newRow("end of CDATA in text") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("x]]>y"), QStringLiteral("0")) + tail;
    QTest::newRow("control character") << head + scalarVariable(QStringLiteral("a"), QString(QChar(1)), QStringLiteral("0")) + tail;
    QTest::newRow("lone ampersand") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("a & b"), QStringLiteral("0")) + tail;
    QTest::newRow("less-than in attribute") << head + scalarVariable(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("<")) + tail;
    QTest::newRow("other root") << QStringLiteral("<answer name=\"variables\">") + full + QStringLiteral("</answer>");
    QTest::newRow("no name") << QStringLiteral("<response>") + full + tail;
    QString deep = head;
    // 2100 levels, a little more than the 2000 that the test of the deepest tree reads without
    // failure.
    for (int i = 0; i < 2100; ++i)
        deep += QStringLiteral("<variable><value>");
    for (int i = 0; i < 2100; ++i)
        deep += QStringLiteral("</value></variable>");
    QTest::newRow("nested too deep") << deep + tail;
}

// The plain form is read without the general parser, anything else by the
// stream reader; a declaration in front makes any text go the second way.
void TestVariablesResponse::plainTextReadsAsTheStreamReaderReadsIt()
{
    QFETCH(QString, text);
    VariablesResponse plain;
    VariablesResponse stream;
    const bool plainOk = plain.fromString(text);
    // A declaration is allowed only at the very start of a document, so it goes in front of the
    // row's text, whatever that begins with. It adds no content, so the results stay comparable.
    const bool streamOk = stream.fromString(QStringLiteral("<?xml version=\"1.0\"?>") + text);
    // Success isn't asked for, just agreement: a malformed row passes when both readers refuse it
    // and leave the same variables behind.
    QCOMPARE(plainOk, streamOk);
    QCOMPARE(plain.isNull(), stream.isNull());
    QCOMPARE(plain.getSize(), stream.getSize());
    // The written text also takes in what isn't compared one by one below, such as nested lists.
    QCOMPARE(plain.toString(), stream.toString());
    QCOMPARE(plain.getLanguage(), stream.getLanguage());
    QCOMPARE(plain.getResponseName(), stream.getResponseName());
    // The isNull() comparisons here and below are needed because QCOMPARE doesn't tell a null
    // string from an empty one.
    QCOMPARE(plain.getResponseNamespace().isNull(), stream.getResponseNamespace().isNull());
    QCOMPARE(plain.getCommandName(), stream.getCommandName());
    QCOMPARE(plain.getCommandUid(), stream.getCommandUid());
    QCOMPARE(plain.getTag(), stream.getTag());
    QCOMPARE(plain.getNodeIds().toString(), stream.getNodeIds().toString());
    QCOMPARE(plain.getValue(0).isNull(), stream.getValue(0).isNull());
    for (int i = 0; i < plain.getSize(); ++i) {
        const Variable &a = *plain.getVariables()[size_t(i)];
        // Equal sizes were checked above, and a failed QCOMPARE leaves the method, so the index is
        // valid in both lists.
        const Variable &b = *stream.getVariables()[size_t(i)];
        QCOMPARE(a.name(), b.name());
        QCOMPARE(a.name().isNull(), b.name().isNull());
        QCOMPARE(a.valueRanges().minLabel.isNull(), b.valueRanges().minLabel.isNull());
        for (const auto &entry : a.scalarValues()) {
            // Values are paired by their key, not by position. The end check has to come first, as
            // the iterator is used right after it.
            const auto other = b.scalarValues().find(entry.first);
            QVERIFY(other != b.scalarValues().end());
            QCOMPARE(entry.second->type().isNull(), other->second->type().isNull());
            QCOMPARE(entry.second->pointerLocation(), other->second->pointerLocation());
        }
    }
}

// Runs without a GUI application, so the tests need no display. As the class with Q_OBJECT is
// declared in this .cpp and not in a header, the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestVariablesResponse)
#include "tst_variablesresponse.moc"
