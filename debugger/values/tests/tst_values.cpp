/*
 * Checks how values, variables and pointer locations are stored, combined and turned into XML and
 * back. Small helpers build rank sets and scalar values, write a variable to text and read one
 * from text, so a test can state its input and expected result as short strings. Tests then merge,
 * compare, clear or move values and look at the resulting ranks, counts and flags, or fill the 24
 * range buckets from value texts. Tests of damaged input check both the error and what had been
 * read before it. Nothing is shared between tests, so they may run in any order.
 */
#include "debugger/values/pointerlocation.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include "valuestest.h"

#include <QtTest>

namespace {

// Parses comma-separated numbers and inclusive ranges, so "0-3,7" stands for the five numbers 0,
// 1, 2, 3 and 7. The tests use it for ranks and threads alike.
CompactSet<int> set(const QString &text)
{
    CompactSet<int> s;
    s.fromString(text);
    return s;
}

// Writes into a fresh string on each call, so two results can be compared as plain text.
// variableRoundTrip needs that to compare a variable with its re-read copy.
QString written(const Variable &variable)
{
    QString text;
    QXmlStreamWriter writer(&text);
    variable.writeXml(writer);
    return text;
}

// Moves to the root element first, because Variable::readXml expects a reader that already stands
// on the variable's start tag. If the text has no element, the result is false and error stays as
// the caller left it.
bool readVariable(const QString &text, Variable &variable, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    if (!Response::readNextStartElement(reader))
        return false;
    // Gives readXml a string to write its message to when the caller did not ask for one.
    QString ignored;
    return variable.readXml(reader, error ? error : &ignored);
}

// Returns a unique_ptr because Variable::addValue takes ownership. There is no nested response and
// the runtime type is null, so the value counts as a scalar and is found under its text.
std::unique_ptr<Value> scalar(const QString &text, const QString &ranks)
{
    auto v = std::make_unique<Value>(text, nullptr, QStringLiteral("int"), QString(), LanguageC);
    v->setRanks(set(ranks));
    return v;
}

// Builds the content of a value element, not a whole document. With levels 0 it is the bare
// scalar; with levels 1 it is one variable whose value holds that scalar. nestingLimit wraps the
// result in one more variable.
QString nestedText(int levels)
{
    QString text;
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("<variable><name>v</name><value>");
    text += QStringLiteral("<scalar>1</scalar>");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("</value></variable>");
    return text;
}

} // namespace

// QtTest runs a slot ending in _data before the slot of the same name and then calls that slot
// once per row. The columns fetched must match the names and types added there.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void locationTexts_data();
    void locationTexts();
    void locationClasses();
    void locationRanks();
    void locationRanksReadErrors_data();
    void locationRanksReadErrors();
    void pointerValueWithoutKindReadsInvalid();
    void typeNullVersusEmpty();
    void variableRoundTrip();
    void sameScalarTwiceKeepsTheSecond();
    void mergeScalarValues();
    void mergeUnitesThreadsWithoutRanks();
    void aggregatesNeverMerge();
    void mergePointerKinds();
    void ranksAtPointerLocation();
    void countsDoNotWrap();
    void numbersForBuckets_data();
    void numbersForBuckets();
    void boolStrings_data();
    void boolStrings();
    void threadsFillBuckets();
    void threadsFillBucketsOfAHugeSet();
    void groupBucketWithoutValues();
    void placeHolders();
    void elidedDescendants();
    void compareScalarValues_data();
    void compareScalarValues();
    void takeValues();
    void unknownChildrenAreSkippedWhole();
    void nestingLimit_data();
    void nestingLimit();
    void badInputKeepsWhatWasRead_data();
    void badInputKeepsWhatWasRead();
};

void TestValues::locationTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("location");
    QTest::newRow("invalid") << "invalid" << int(PointerLocation::Invalid);
    QTest::newRow("heap") << "heap" << int(PointerLocation::Heap);
    QTest::newRow("text section") << ".text section" << int(PointerLocation::TextSection);
    QTest::newRow("gpu") << "GPU heap" << int(PointerLocation::GpuHeap);
    QTest::newRow("pmem") << "PMEM" << int(PointerLocation::Pmem);
    // Matching is exact: another case, a leading blank or an empty text is not recognised, and
    // fromString then falls back to NullPointer, not to Invalid.
    QTest::newRow("case") << "Heap" << int(PointerLocation::NullPointer);
    QTest::newRow("blank") << " heap" << int(PointerLocation::NullPointer);
    QTest::newRow("empty") << "" << int(PointerLocation::NullPointer);
}

void TestValues::locationTexts()
{
    QFETCH(QString, text);
    QFETCH(int, location);
    QCOMPARE(int(PointerLocation::fromString(text)), location);
    // The rows that fall back cannot be turned round: "Heap" becomes NullPointer, whose text is
    // not "Heap".
    if (location != PointerLocation::NullPointer)
        QCOMPARE(PointerLocation::toString(location), text);
}

void TestValues::locationClasses()
{
    // Numbers outside the known locations, on either side, give a null string, so a caller can
    // tell them from a location that has a text.
    QCOMPARE(PointerLocation::toString(15), QStringLiteral("not pointer"));
    QVERIFY(PointerLocation::toString(19).isNull());
    QVERIFY(PointerLocation::toString(-1).isNull());
    QVERIFY(!PointerLocation::isDanglingPointer(PointerLocation::Heap));
    QVERIFY(PointerLocation::isDanglingPointer(PointerLocation::AfterFreedHeap));
    // GPU, memkind and persistent memory do not count as heap allocations, while an address just
    // before a heap block does, since it still relates to one.
    QVERIFY(!PointerLocation::isHeapAllocation(PointerLocation::GpuHeap));
    QVERIFY(!PointerLocation::isHeapAllocation(PointerLocation::Memkind));
    QVERIFY(!PointerLocation::isHeapAllocation(PointerLocation::Pmem));
    QVERIFY(PointerLocation::isHeapAllocation(PointerLocation::BeforeHeap));
    // Stack and mapped memory lie outside the code regions, but the bss section belongs to them
    // although it holds data.
    QVERIFY(!PointerLocation::isPointerInCodeMachineRegion(PointerLocation::Stack));
    QVERIFY(!PointerLocation::isPointerInCodeMachineRegion(PointerLocation::Mapped));
    QVERIFY(PointerLocation::isPointerInCodeMachineRegion(PointerLocation::BssSection));
}

void TestValues::locationRanks()
{
    PointerLocationRanks table;
    QVERIFY(table.isEmpty());
    QVERIFY(!table.hasInContextLocations());
    // Ranks for which the pointer is out of scope make the table non-empty but do not count as
    // locations in context; the heap entry added below does.
    table.insert(PointerLocation::NotInScope, set(QStringLiteral("9")));
    QVERIFY(!table.hasInContextLocations());
    table.insert(PointerLocation::Heap, set(QStringLiteral("0-1")));
    // A second insert for the same location adds to its set instead of replacing it, so {0, 1} and
    // {3} become "0-1,3".
    table.insert(PointerLocation::Heap, set(QStringLiteral("3")));
    QVERIFY(table.hasInContextLocations());
    QCOMPARE(table.ranks(PointerLocation::Heap).toString(), QStringLiteral("0-1,3"));
    QVERIFY(table.ranks(PointerLocation::Stack).isEmpty());
    table.insert(PointerLocation::FreedHeap, set(QStringLiteral("1")));
    table.insert(PointerLocation::AfterFreedHeap, set(QStringLiteral("2")));
    // Joins the freed heap rank 1 with the after freed heap rank 2. The heap ranks 0-1 and 3 and
    // the out-of-scope rank 9 stay out.
    QCOMPARE(table.danglingPointerRanks().toString(), QStringLiteral("1-2"));

    QString text;
    QXmlStreamWriter writer(&text);
    // The table writes just its location_ranks children, so the caller must open and close the
    // element around them.
    writer.writeStartElement(QStringLiteral("pointer_location_ranks"));
    table.writeXml(writer);
    writer.writeEndElement();
    // The output does not follow the order of insertion: "not in scope" was inserted first and is
    // written last.
    QCOMPARE(text, QStringLiteral("<pointer_location_ranks>"
                                  "<location_ranks location=\"heap\">0-1,3</location_ranks>"
                                  "<location_ranks location=\"freed heap\">1</location_ranks>"
                                  "<location_ranks location=\"after freed heap\">2</location_ranks>"
                                  "<location_ranks location=\"not in scope\">9</location_ranks>"
                                  "</pointer_location_ranks>"));
    QXmlStreamReader reader(text);
    // Puts the reader on the enclosing element, whose children readXml then consumes.
    QVERIFY(Response::readNextStartElement(reader));
    PointerLocationRanks back;
    QString error;
    QVERIFY(back.readXml(reader, &error));
    QCOMPARE(back.ranksByLocation().size(), size_t(4));
    QCOMPARE(back.ranks(PointerLocation::Heap).toString(), QStringLiteral("0-1,3"));
}

void TestValues::locationRanksReadErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kept");
    // The first element is complete and is stored before the second one fails, so one location
    // remains in the table.
    QTest::newRow("no location")
            << "<p><location_ranks location=\"heap\">1</location_ranks><location_ranks>2</location_ranks></p>"
            << "Missing 'location' attribute in 'location_ranks' element." << 1;
    // A set that cannot be parsed leaves no entry for its location, not even an empty one, so
    // nothing is kept.
    QTest::newRow("bad set") << "<p><location_ranks location=\"heap\">x-y</location_ranks></p>"
                             << "Failed to parse ProcessSet 'x-y' in 'location_ranks' element" << 0;
}

void TestValues::locationRanksReadErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, kept);
    QXmlStreamReader reader(text);
    QVERIFY(Response::readNextStartElement(reader));
    PointerLocationRanks table;
    QString message;
    // A failed read returns false with a message but does not roll back, so callers must not take
    // the table as empty after an error.
    QVERIFY(!table.readXml(reader, &message));
    QCOMPARE(message, error);
    QCOMPARE(int(table.ranksByLocation().size()), kept);
}

// The kind NotPointer does not survive a round trip. It is written without a location element, and
// a pointer value read without one becomes Invalid.
void TestValues::pointerValueWithoutKindReadsInvalid()
{
    Variable v(QStringLiteral("p"), 0, QStringLiteral("0x10"), nullptr, QString(), QString(),
               LanguageC, PointerLocation::NotPointer);
    PointerValue notPointer(PointerLocation::NotPointer, QStringLiteral("0x10"), nullptr, QString(),
                            QString(), LanguageC);
    QString text;
    QXmlStreamWriter writer(&text);
    notPointer.writeXml(writer);
    QVERIFY(!text.contains(QLatin1String("<location>")));
    QVERIFY(text.startsWith(QLatin1String("<pointer_value>")));
    Variable back;
    // readVariable needs a variable as the root, so the bare value element is wrapped in one. The
    // name may be missing.
    QVERIFY(readVariable(QStringLiteral("<variable>") + text + QStringLiteral("</variable>"), back));
    const Value &value = *back.scalarValues().begin()->second;
    QCOMPARE(value.pointerLocation(), PointerLocation::Invalid);
    // The element name decides which class is created on reading, so the value is still a pointer
    // value although its location is lost.
    QCOMPARE(value.xmlElementName(), QStringLiteral("pointer_value"));
}

// A null type means that no type is known and is left out, while an empty type is written as an
// empty element. Treating both alike would change the XML. A null text likewise writes no scalar
// element.
void TestValues::typeNullVersusEmpty()
{
    // QLatin1String("") converts to a QString that is empty but not null, which is the difference
    // under test.
    Value empty(QString(), nullptr, QLatin1String(""), QString(), LanguageAuto);
    Value null(QStringLiteral("1"), nullptr, QString(), QString(), LanguageAuto);
    QString a, b;
    QXmlStreamWriter wa(&a), wb(&b);
    empty.writeXml(wa);
    null.writeXml(wb);
    QCOMPARE(a, QStringLiteral("<value><type></type></value>"));
    QCOMPARE(b, QStringLiteral("<value><scalar>1</scalar></value>"));
}

// Sets as many properties as possible on one variable, so that a property lost in writing or
// reading shows up in the comparison of the two texts or in the checks after it.
void TestValues::variableRoundTrip()
{
    auto members = QExplicitlySharedDataPointer<VariablesResponse>(new VariablesResponse);
    members->addVariable(QStringLiteral("m"), nullptr, QStringLiteral("3"), QStringLiteral("int"),
                         QString(), LanguageFortran, 4);
    // The nested response makes this first value an aggregate. Together with the scalars "12" and
    // "13" added below, the variable has the three values that getValueCount reports later.
    Variable v(QStringLiteral("s"), 7, QStringLiteral("{...}"), members.data(),
               QStringLiteral("struct s"), QStringLiteral("struct t"), LanguageCxx);
    v.addValue(scalar(QStringLiteral("12"), QStringLiteral("0-3,7")));
    auto withThreads = scalar(QStringLiteral("13"), QString());
    withThreads->setThreads(set(QStringLiteral("2-5")));
    withThreads->setCount(9);
    v.addValue(std::move(withThreads));
    v.setChanged(true);
    v.setNotEqual(true);
    // Runs after both scalars have been added, so bucket 4 sees 12 and 13 and its minimum is 12.
    // The aggregate text "{...}" is no number and does not affect that minimum.
    v.updateRangesForGroup(4);
    auto statistics = std::make_unique<StatisticsResponse>();
    statistics->addValue(QStringLiteral("1.25"), 2, false);
    v.setStatistics(std::move(statistics));

    const QString text = written(v);
    Variable back;
    QVERIFY(readVariable(text, back));
    // Writing the copy again covers everything that is written, including the threads, which have
    // no check of their own. It cannot reveal a property that is missing from both texts, hence
    // the direct checks that follow.
    QCOMPARE(written(back), text);
    QCOMPARE(back.name(), QStringLiteral("s"));
    QCOMPARE(back.tag(), 7);
    QVERIFY(back.changed());
    QVERIFY(back.notEqual());
    QCOMPARE(back.getValueCount(), 3);
    QCOMPARE(back.scalarValues().at(QStringLiteral("12"))->ranks().toString(),
             QStringLiteral("0-3,7"));
    QCOMPARE(back.scalarValues().at(QStringLiteral("13"))->count(), qint64(9));
    const Value &aggregate = *back.aggregateValues().front();
    QCOMPARE(aggregate.language(), LanguageCxx);
    QCOMPARE(aggregate.rttiType(), QStringLiteral("struct t"));
    QCOMPARE(aggregate.nested()->getValue(0), QStringLiteral("3"));
    QCOMPARE(back.valueRanges().ranges[4].min, 12.0);
    QCOMPARE(back.statistics()->count(), qint64(2));
}

// Scalars are keyed by their text, and reading replaces an earlier entry with the same key. The
// ranks become "2", not "1-2"; uniting them is the task of merge, not of readXml.
void TestValues::sameScalarTwiceKeepsTheSecond()
{
    Variable v;
    QVERIFY(readVariable(QStringLiteral("<variable><name>x</name>"
                                        "<value ranks=\"1\"><scalar>5</scalar></value>"
                                        "<value ranks=\"2\"><scalar>5</scalar></value>"
                                        "</variable>"),
                         v));
    QCOMPARE(v.getValueCount(), 1);
    QCOMPARE(v.scalarValues().begin()->second->ranks().toString(), QStringLiteral("2"));
}

void TestValues::mergeScalarValues()
{
    Variable a(QStringLiteral("x"), 0, QStringLiteral("1"), nullptr, QString(), QString(), LanguageC);
    a.addRank(0, true);
    // Copying and then clearing gives variables that agree in name, tag and language and differ
    // just in their values.
    Variable b(a);
    b.clearValues();
    b.addValue(scalar(QStringLiteral("1"), QStringLiteral("1")));
    Variable c(a);
    c.clearValues();
    c.addValue(scalar(QStringLiteral("2"), QStringLiteral("2")));
    // Equal text unites ranks: 0 from a and 1 from b become "0-1" under "1". The text "2" from c
    // is new to a, so it is added as a second value with its own rank.
    QVERIFY(a.merge(b));
    QVERIFY(a.merge(c));
    QCOMPARE(a.getValueCount(), 2);
    QCOMPARE(a.scalarValues().at(QStringLiteral("1"))->ranks().toString(), QStringLiteral("0-1"));
    QCOMPARE(a.scalarValues().at(QStringLiteral("2"))->ranks().toString(), QStringLiteral("2"));
}

// Threads are merged even if the other value has no ranks, and the existing ranks stay as they
// are. The types differ here, "int" against null, which does not prevent the merge.
void TestValues::mergeUnitesThreadsWithoutRanks()
{
    auto mine = scalar(QStringLiteral("1"), QStringLiteral("0-1"));
    Value other(QStringLiteral("1"), nullptr, QString(), QString(), LanguageAuto);
    other.setThreads(set(QStringLiteral("3")));
    QVERIFY(mine->merge(other));
    QCOMPARE(mine->ranks().toString(), QStringLiteral("0-1"));
    QCOMPARE(mine->threads().toString(), QStringLiteral("3"));
}

// Aggregates are not matched by text or content. Merging a variable with its own copy puts the two
// side by side, and each counts as a value.
void TestValues::aggregatesNeverMerge()
{
    Variable a(QStringLiteral("s"), 0, QStringLiteral("{...}"), new VariablesResponse, QString(),
               QString(), LanguageC);
    Variable b(a);
    QVERIFY(a.merge(b));
    QCOMPARE(a.aggregateValues().size(), size_t(2));
    QCOMPARE(a.getValueCount(), 2);
}

void TestValues::mergePointerKinds()
{
    PointerValue heap(PointerLocation::Heap, QStringLiteral("0x1"), nullptr, QString(), QString(),
                      LanguageC);
    heap.setRanks(set(QStringLiteral("0-1")));
    PointerValue freed(PointerLocation::FreedHeap, QStringLiteral("0x1"), nullptr, QString(),
                       QString(), LanguageC);
    freed.setRanks(set(QStringLiteral("2")));
    // Both values have the same address text but different kinds. The merged value holds the union
    // "0-2" and still remembers which ranks saw which kind: 0-1 heap and 2 freed heap.
    freed.merge(heap);
    QCOMPARE(freed.ranks().toString(), QStringLiteral("0-2"));
    QCOMPARE(freed.ranksAtPointerLocation(PointerLocation::Heap).toString(), QStringLiteral("0-1"));
    QCOMPARE(freed.ranksAtPointerLocation(PointerLocation::FreedHeap).toString(),
             QStringLiteral("2"));
    QVERIFY(freed.hasPointerLocations());
}

void TestValues::ranksAtPointerLocation()
{
    auto plain = scalar(QStringLiteral("1"), QStringLiteral("0-2"));
    // A value that is not a pointer reports its whole set under NotPointer and an empty set for
    // another location, so callers can ask without checking the kind first.
    QVERIFY(plain->ranksAtPointerLocation(PointerLocation::Heap).isEmpty());
    QCOMPARE(plain->ranksAtPointerLocation(PointerLocation::NotPointer).toString(),
             QStringLiteral("0-2"));
    QVERIFY(!plain->hasPointerLocations());
    Value threadsOnly(QStringLiteral("1"), nullptr, QString(), QString(), LanguageAuto);
    threadsOnly.setThreads(set(QStringLiteral("4")));
    // Without ranks, the threads are returned in their place.
    QCOMPARE(threadsOnly.ranksAtPointerLocation(PointerLocation::NotPointer).toString(),
             QStringLiteral("4"));
}

void TestValues::countsDoNotWrap()
{
    Value a(QStringLiteral("1"), nullptr, QString(), QString(), LanguageAuto);
    a.setCount(std::numeric_limits<int>::max());
    Value b(a);
    // Twice the largest int is 4294967294, which needs 64 bits. The copy b was taken before the
    // merge, so it keeps the single count of 2147483647 for the next step.
    a.merge(b);
    QCOMPARE(a.count(), 2 * qint64(std::numeric_limits<int>::max()));
    // One below the 64-bit maximum plus 2147483647 would overflow, so the sum stops at the maximum
    // instead of turning negative.
    a.setCount(std::numeric_limits<qint64>::max() - 1);
    a.merge(b);
    QCOMPARE(a.count(), std::numeric_limits<qint64>::max());

    Variable v;
    // The largest count must also be read from the attribute without loss, which a conversion
    // through int or double would not give.
    QVERIFY(readVariable(QStringLiteral("<variable><value count=\"9223372036854775807\">"
                                        "<scalar>1</scalar></value></variable>"),
                         v));
    QCOMPARE(v.scalarValues().begin()->second->count(), std::numeric_limits<qint64>::max());
}

void TestValues::numbersForBuckets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    // Blanks around the number do not matter, and of "0x10 buf" just the leading address counts,
    // giving 16.
    QTest::newRow("blanks") << " 42 " << true << 42.0;
    QTest::newRow("pointer") << "0x10 buf" << true << 16.0;
    // Hexadecimal digits are accepted without a prefix: 11*4096 + 14*256 + 14*16 + 15 = 48879.
    QTest::newRow("hex word") << "beef" << true << 48879.0;
    QTest::newRow("true") << "true" << true << 1.0;
    QTest::newRow("fortran false") << ".False." << true << 0.0;
    QTest::newRow("float") << "-2.5e3" << true << -2500.0;
    // For texts that are no number the last column is a filler, because the test compares min and
    // max just for numbers.
    QTest::newRow("word") << "unset" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestValues::numbersForBuckets()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    Variable v(QStringLiteral("x"), 0, text, nullptr, QString(), QString(), LanguageC);
    v.updateRangesForGroup(3);
    const VariableRange &bucket = v.valueRanges().ranges.at(3);
    // With a single value, exactly one of the two flags is set: either the text gave a number or
    // the bucket is marked as having an error.
    QCOMPARE(bucket.minMaxSet, isNumber);
    QCOMPARE(bucket.errors, !isNumber);
    if (isNumber) {
        QCOMPARE(bucket.min, number);
        QCOMPARE(bucket.max, number);
    }
    // The label is the text as given, including blanks, and is set even if the text is no number.
    QCOMPARE(v.valueRanges().minLabel, text);
}

void TestValues::boolStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<double>("value");
    QTest::newRow(".TRUE.") << ".TRUE." << true << 1.0;
    QTest::newRow("False") << "False" << true << 0.0;
    QTest::newRow("yes") << "yes" << false << 0.0;
}

void TestValues::boolStrings()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(double, value);
    // Starts from a value that no row expects, so the "yes" row shows that out is set to 0 even
    // when the text is rejected.
    double out = 7;
    QCOMPARE(Variable::doubleFromBoolString(text, &out), result);
    QCOMPARE(out, value);
}

// 48 threads shared among 24 buckets make two per bucket. Threads 0-23 therefore fill buckets 0 to
// 11 with 5, and threads 24-47 fill buckets 12 to 23 with 7.
void TestValues::threadsFillBuckets()
{
    Variable v;
    auto five = std::make_unique<Value>(QStringLiteral("5"), nullptr, QString(), QString(), LanguageC);
    five->setThreads(set(QStringLiteral("0-23")));
    auto seven = std::make_unique<Value>(QStringLiteral("7"), nullptr, QString(), QString(), LanguageC);
    seven->setThreads(set(QStringLiteral("24-47")));
    v.addValue(std::move(five));
    v.addValue(std::move(seven));
    v.updateRangesForProcess(set(QStringLiteral("0-47")));
    for (int i = 0; i < 24; ++i) {
        QVERIFY(v.valueRanges().ranges[i].minMaxSet);
        QCOMPARE(v.valueRanges().ranges[i].min, i < 12 ? 5.0 : 7.0);
    }
    QCOMPARE(v.valueRanges().minLabel, QStringLiteral("5"));
    QCOMPARE(v.valueRanges().maxLabel, QStringLiteral("7"));
}

void TestValues::threadsFillBucketsOfAHugeSet()
{
    // Every bucket is reached, and quickly, however many threads there are.
    Variable v;
    auto value = std::make_unique<Value>(QStringLiteral("1"), nullptr, QString(), QString(), LanguageC);
    value->setThreads(set(QStringLiteral("0-1999999999")));
    v.addValue(std::move(value));
    // The process has 1,500,000,001 threads with a gap in their numbers, so walking through them
    // one by one would take far too long. The value covers all of them except 2000000000, which
    // still leaves threads for the last bucket.
    v.updateRangesForProcess(set(QStringLiteral("0-999999999,1500000000-2000000000")));
    for (int i = 0; i < 24; ++i)
        QVERIFY(v.valueRanges().ranges[i].minMaxSet);
}

void TestValues::groupBucketWithoutValues()
{
    Variable v;
    // A group without values marks its own bucket as an error and creates all 24 buckets, the rest
    // of them untouched.
    v.updateRangesForGroup(5);
    QCOMPARE(v.valueRanges().ranges.size(), 24);
    for (int i = 0; i < 24; ++i) {
        QCOMPARE(v.valueRanges().ranges[i].errors, i == 5);
        QVERIFY(!v.valueRanges().ranges[i].minMaxSet);
    }
    v.updateRangesForGroup(24); // no such bucket: nothing written
    v.updateRangesForGroup(-1);
}

void TestValues::placeHolders()
{
    Variable v(QStringLiteral("s"), 0, QStringLiteral("{a = 1, ...}"), new VariablesResponse,
               QString(), QString(), LanguageC);
    v.addValue(std::make_unique<Value>(QStringLiteral("{b}"), new VariablesResponse, QString(),
                                       QString(), LanguageC));
    // Both aggregates lose their nested response, but the text is replaced by the general one just
    // in the first; "{b}" keeps its own.
    v.makeAggregatesPlaceHolders();
    QCOMPARE(v.aggregateValues().size(), size_t(2));
    QCOMPARE(v.aggregateValues()[0]->text(), Variable::AggregateValue);
    QCOMPARE(v.aggregateValues()[1]->text(), QStringLiteral("{b}"));
    QVERIFY(!v.aggregateValues()[0]->hasNested());
    QVERIFY(!v.aggregateValues()[1]->hasNested());
}

void TestValues::elidedDescendants()
{
    // The dots count as a sign of elision at the end of the text, not at its start.
    Value cut(QStringLiteral("12, 13, ..."), nullptr, QString(), QString(), LanguageC);
    QVERIFY(cut.hasElidedDecendant());
    Value begins(QStringLiteral("...12"), nullptr, QString(), QString(), LanguageC);
    QVERIFY(!begins.hasElidedDecendant());
    auto inner = QExplicitlySharedDataPointer<VariablesResponse>(new VariablesResponse);
    inner->addVariable(QStringLiteral("c"), nullptr, QStringLiteral("1, ..."), QString(), QString(),
                       LanguageC);
    auto outer = QExplicitlySharedDataPointer<VariablesResponse>(new VariablesResponse);
    outer->addVariable(QStringLiteral("b"), inner.data(), QStringLiteral("{}"), QString(), QString(),
                       LanguageC);
    Variable top(QStringLiteral("a"), 0, QStringLiteral("{}"), new VariablesResponse(*outer),
                 QString(), QString(), LanguageC);
    // The texts of a and b are both "{}", so the result can come just from c, two levels down. The
    // search must go through nested responses of nested responses.
    QVERIFY(top.hasElidedDecendant());
}

void TestValues::compareScalarValues_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("notEqual");
    QTest::newRow("1 and 2") << "1" << "2" << true;
    QTest::newRow("1 and 1") << "1" << "1" << false;
    // A null text tells the test to give the first variable no value at all. Compared with a value
    // whose text is empty, that is not a difference.
    QTest::newRow("none and empty") << QString() << "" << false;
}

void TestValues::compareScalarValues()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, notEqual);
    Variable va;
    if (!a.isNull())
        va.addValue(scalar(a, QStringLiteral("0")));
    Variable vb;
    // The ranks differ from those of the first variable on purpose: the "1 and 1" row shows that
    // the texts decide, not the ranks.
    vb.addValue(scalar(b, QStringLiteral("1")));
    va.compareScalarValues(vb);
    QCOMPARE(va.notEqual(), notEqual);
}

void TestValues::takeValues()
{
    Variable from(QStringLiteral("a"), 3, QStringLiteral("1"), nullptr, QString(), QString(), LanguageC);
    from.setChanged(true);
    from.updateRangesForGroup(0);
    Variable to(QStringLiteral("b"), 4, QStringLiteral("2"), nullptr, QString(), QString(), LanguageC);
    // Clears the old "2" first, so the one value counted below is the one taken over.
    to.clearValuesAndStatistics();
    // Moves rather than copies: the source ends up without values. The changed flag and the ranges
    // come along, while name and tag stay those of the target.
    to.takeValues(from);
    QCOMPARE(to.name(), QStringLiteral("b"));
    QCOMPARE(to.tag(), 4);
    QVERIFY(to.changed());
    QCOMPARE(to.getValueCount(), 1);
    QCOMPARE(from.getValueCount(), 0);
    QVERIFY(to.valueRanges().ranges[0].minMaxSet);
}

// An unknown element must be skipped together with its content. Skipping just its start tag would
// let the inner name replace "x" and add the value 9, and the inner scalar would replace 1 by 8.
void TestValues::unknownChildrenAreSkippedWhole()
{
    Variable v;
    QVERIFY(readVariable(QStringLiteral("<variable><name>x</name>"
                                        "<future><name>y</name><value><scalar>9</scalar></value></future>"
                                        "<value><scalar>1</scalar><later><scalar>8</scalar></later></value>"
                                        "</variable>"),
                         v));
    QCOMPARE(v.name(), QStringLiteral("x"));
    QCOMPARE(v.getValueCount(), 1);
    QCOMPARE(v.scalarValues().begin()->first, QStringLiteral("1"));
}

void TestValues::nestingLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("ok");
    // The enclosing variable counts as a level too: 1999 + 1 reaches the limit of 2000 and is
    // accepted, while 2000 + 1 exceeds it. The last row checks that far deeper input ends in the
    // same error instead of exhausting the stack.
    QTest::newRow("deep but allowed") << 1999 << true;
    QTest::newRow("too deep") << 2000 << false;
    QTest::newRow("far too deep") << 100000 << false;
}

void TestValues::nestingLimit()
{
    QFETCH(int, levels);
    QFETCH(bool, ok);
    Variable v;
    QString error;
    QCOMPARE(readVariable(QStringLiteral("<variable><name>top</name><value>") + nestedText(levels)
                                  + QStringLiteral("</value></variable>"),
                          v, &error),
             ok);
    if (!ok)
        QCOMPARE(error, QStringLiteral("Variables nested more than 2000 levels deep"));
    // The name comes before the value in the text, so it is kept even when the nested content is
    // refused.
    QCOMPARE(v.name(), QStringLiteral("top"));
}

void TestValues::badInputKeepsWhatWasRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("values");
    // In each row the first value is complete and the damage comes after it: the text ends inside
    // a second value, a second value has unusable ranks, or the closing tag does not match. A
    // value that fails is not added, so the count stays 1.
    QTest::newRow("truncated") << "<variable><name>x</name><value><scalar>1</scalar></value><value>"
                               << 1;
    QTest::newRow("bad location ranks")
            << "<variable><name>x</name><value><scalar>1</scalar></value>"
               "<value><pointer_location_ranks><location_ranks>1</location_ranks>"
               "</pointer_location_ranks></value></variable>"
            << 1;
    QTest::newRow("mismatched") << "<variable><name>x</name><value><scalar>1</scalar></value></wrong>"
                                << 1;
}

void TestValues::badInputKeepsWhatWasRead()
{
    QFETCH(QString, text);
    QFETCH(int, values);
    Variable v;
    QString error;
    // Failure is reported by the result and the message; the name and the finished values remain
    // usable.
    QVERIFY(!readVariable(text, v, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(v.name(), QStringLiteral("x"));
    QCOMPARE(v.getValueCount(), values);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
