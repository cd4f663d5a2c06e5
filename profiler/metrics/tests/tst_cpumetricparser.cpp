/*
 * Exercises the CPU metric parser driver through its public calls: text goes into parse(), and the
 * tests compare its result code, the command, the events written back as text, the error message
 * and the attribute switches. Tables in the "_data" slots supply input and expected outcome for
 * many of the tests. Helpers at the top turn driver state into comparable strings, and one of them
 * computes name suggestions by brute force as a yardstick for the driver's own answer. Tests that
 * parse build their own driver, so state carries over only between parses inside one test, where
 * some check exactly that.
 */
#include "profiler/metrics/cpumetricparserdriver.h"

#include <QtTest>

#include <algorithm>

using namespace zorvane;

Q_DECLARE_METATYPE(std::string)

namespace {

// QCOMPARE shows both values of a failed comparison for QString, which is why driver texts are
// converted before they are compared.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// The descriptors as their re-parseable texts, joined by "; ".
QString events(const CpuMetricParserDriver &driver)
{
    // The texts keep the driver's order, so a comparison also checks the sequence of events; no
    // descriptors give an empty string.
    QStringList texts;
    for (const CpuMetricDescriptor &d : driver.metricDescriptors())
        texts << q(d.toString());
    return texts.join("; ");
}

// The first line of the error message: location and text.
QString firstLine(const CpuMetricParserDriver &driver)
{
    // Cuts off the source line and the caret. A line end named in a syntax error is spelled as a
    // backslash and an n, so it does not cut the message short.
    return q(driver.errorMessage()).section('\n', 0, 0);
}

// Event names as CPU tables spell them, many sharing long heads.
std::vector<std::string> tableLikeNames(int count)
{
    // None of the heads ends in a digit, so a head followed by its running number is unique. The
    // number also fixes the head: 14 % 6 is 2, which makes name 14 "cycles14", while 22 % 6 is 4
    // and gives "br_mis_pred_22".
    static const char *const heads[] = {"UNC_CHA_TOR_INSERTS.IA_MISS_", "MEM_LOAD_RETIRED.L", "cycles",
                                        "OFFCORE_REQUESTS.DEMAND_", "br_mis_pred_", "L2D_CACHE_REFILL_"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(heads[i % 6] + std::to_string(i));
    return names;
}

// The suggestions by their definition: every distance in full, sorted by
// distance only, then the chain of at most six.
std::vector<std::string> plainSuggestions(const std::set<std::string> &acceptable, const std::string &name)
{
    // Kept deliberately simple and slow, since it is the reference the driver is measured against;
    // a shortcut here would weaken suggestionsAsDefined().
    std::vector<std::pair<int, std::string>> scored;
    for (const std::string &candidate : acceptable)
        scored.emplace_back(levenshteinDistance(name, candidate), candidate);
    // The set is walked in byte order and a stable sort keeps that order among equal distances, so
    // ties have one defined sequence. An unstable sort could make the comparison fail at random.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> names;
    // The nearest name is taken however far away it is; each later one must be at most one step
    // further than the one before. Distances 1, 3, 3 give one name, and 1, 2, 3, 3, 4, 5, 6 stop
    // at the sixth.
    for (size_t i = 0; i < scored.size() && names.size() < 6; ++i) {
        if (i > 0 && scored[i].first > scored[i - 1].first + 1)
            break;
        names.push_back(scored[i].second);
    }
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another plus "_data" fills the
// table for that other one, which then runs once per row. Renaming one of a pair without the other
// leaves the test without its rows.
class TestCpuMetricParser : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void errors_data();
    void errors();
    void messageWithSourceAndCaret_data();
    void messageWithSourceAndCaret();
    void attributesAndTarget();
    void yardstickLines();
    void caseCorrectionAndSuggestions();
    void suggestionChains_data();
    void suggestionChains();
    void suggestionsAsDefined_data();
    void suggestionsAsDefined();
    void suggestionsForAHugeName();
    void levenshtein_data();
    void levenshtein();
    void descriptorTexts_data();
    void descriptorTexts();
    void descriptorEquality();
    void locations_data();
    void locations();
    void nextParseStartsAfresh();
    void textAfterNulIsNotRead();
    void fileNameInLocations();
    void hostileInput();
};

// The command column holds the number of the driver's command: 0 goes with rows that list events,
// 6 with rows that ask for nothing, whether by "none", "disable" or input of only blanks, comments
// and separators.
void TestCpuMetricParser::accepted_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("events");

    QTest::newRow("empty") << QByteArray("") << 6 << "";
    QTest::newRow("comment and separators") << QByteArray("# c\n;\n") << 6 << "";
    QTest::newRow("blanks and line ends") << QByteArray(" \t\r\n\n;;  ") << 6 << "";
    QTest::newRow("help") << QByteArray("help") << 1 << "";
    QTest::newRow("list") << QByteArray("list") << 2 << "";
    QTest::newRow("avail") << QByteArray("avail") << 3 << "";
    QTest::newRow("template") << QByteArray("template") << 4 << "";
    // A target list is the one thing these rows allow after a command word; errors_data() has the
    // refusals, down to a single separator.
    QTest::newRow("template with target") << QByteArray("template[target='x']") << 4 << "";
    QTest::newRow("default") << QByteArray("default") << 5 << "";
    QTest::newRow("none") << QByteArray("none") << 6 << "";
    QTest::newRow("disable") << QByteArray("disable") << 6 << "";
    QTest::newRow("named") << QByteArray("cycles;instructions\nbranch-misses") << 0
                           << "cycles; instructions; branch-misses";
    // Decimal 60 comes back as 0x3c, because the full text writes codes in hexadecimal. A missing
    // type becomes 4, also when the comma is there with nothing after it, as in the next row.
    QTest::newRow("codes, default type") << QByteArray("ev{60}") << 0 << "ev{0x3c,4}";
    QTest::newRow("codes, comma only") << QByteArray("ev{60,}") << 0 << "ev{0x3c,4}";
    // Hexadecimal digits are read in either case and written in lower case; the type name "hw" is
    // stored as number 0.
    QTest::newRow("codes and type name") << QByteArray("ev{0x3C/2/3,hw}") << 0 << "ev{0x3c/0x2/0x3,0}";
    QTest::newRow("type number") << QByteArray("ev{1/2,7}") << 0 << "ev{0x1/0x2,7}";
    QTest::newRow("dotted, coloned, hyphened name") << QByteArray("a.b:c-d_1") << 0 << "a.b:c-d_1";
    // Attribute lists set switches on the driver and leave no trace in the event's own text.
    QTest::newRow("codes and attributes") << QByteArray("ev{1}[optional]; ev2{2,sw}[nopinned]") << 0
                                          << "ev{0x1,4}; ev2{0x2,1}";
    QTest::newRow("global lists after separators") << QByteArray("[optional]\n[noinherit];x;[nopinned]") << 0
                                                   << "x";
    // The largest 64-bit value must still fit; one digit more is the "hex out of range" row of
    // errors_data().
    QTest::newRow("sixteen f digits") << QByteArray("ev{0xffffffffffffffff}") << 0 << "ev{0xffffffffffffffff,4}";
    // Read as ten, hence 0xa; an octal reading would give 0x8.
    QTest::newRow("leading zero is decimal") << QByteArray("ev{010}") << 0 << "ev{0xa,4}";
    // A carriage return is skipped even between braces, so files with Windows line ends parse. A
    // line feed there is an error, see "line end inside braces".
    QTest::newRow("carriage returns are blanks") << QByteArray("ev{1\r}\r\n") << 0 << "ev{0x1,4}";
}

void TestCpuMetricParser::accepted()
{
    QFETCH(QByteArray, input);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    QCOMPARE(driver.parse(input.toStdString(), ""), 0);
    QCOMPARE(q(driver.errorMessage()), QString());
    // QTEST compares with the named column of the current row, so these two columns need no
    // QFETCH.
    QTEST(int(driver.command()), "command");
    QTEST(events(driver), "events");
}

// Messages start with line.column, both counted from 1, and a range names its last column
// inclusively: in "ev{1,HW}" the two letters HW are columns 6 and 7, hence 1.6-7.
void TestCpuMetricParser::errors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("command then separator") << QByteArray("help;")
                                            << "1.5: syntax error, unexpected ;, expecting end of file";
    // The line-end token is located at the start of the line it opens, so the message says 2.1 and
    // not 1.5.
    QTest::newRow("command then line end")
        << QByteArray("list\n") << "2.1: syntax error, unexpected \"\\n\", expecting end of file";
    QTest::newRow("command then event") << QByteArray("help x")
                                        << "1.6: syntax error, unexpected identifier, expecting end of file";
    QTest::newRow("four codes") << QByteArray("ev{1/2/3/4}")
                                << "1.9: syntax error, unexpected /, expecting \",\" or }";
    // Type names are matched with their case: "hw" is accepted, "HW" is not.
    QTest::newRow("unsupported type")
        << QByteArray("ev{1,HW}")
        << "1.6-7: unsupported event type, expected one of (PERF_TYPE_HARDWARE, PERF_TYPE_HW_CACHE, "
           "PERF_TYPE_RAW, PERF_TYPE_SOFTWARE, cache, hw, raw, sw)";
    // With three arguments the event is the one the list belongs to. A global list has none, so
    // the error points at the first argument, columns 9 to 12, where a name would have to stand.
    QTest::newRow("report without event") << QByteArray("[report(mean,mean,g)]") << "1.9-12: expected event name";
    QTest::newRow("target in an event's list")
        << QByteArray("ev[target='x']")
        << "1.4-9: 'target' can only be used as a global attribute, it can not be associated with a specific "
           "event";
    QTest::newRow("second target") << QByteArray("[target='x'];[target='y']")
                                   << "1.15-20: 'target' can not be specified multiple times";
    // The empty first target does not count as given, so the second is accepted and only the
    // third, at column 27, is refused.
    QTest::newRow("empty target is none") << QByteArray("[target=''];[target='y'];[target='z']")
                                          << "1.27-32: 'target' can not be specified multiple times";
    // This is 2 to the power of 64, one more than a 64-bit code can hold. The message repeats the
    // number as written.
    QTest::newRow("out of range") << QByteArray("ev{18446744073709551616}")
                                  << "1.4-23: integer is out of range: 18446744073709551616";
    QTest::newRow("hex out of range") << QByteArray("ev{0x1ffffffffffffffff}")
                                      << "1.4-22: integer is out of range: 0x1ffffffffffffffff";
    QTest::newRow("invalid character") << QByteArray("ev\"") << "1.3: invalid character: \"";
    // The comma keeps the quoted text from being read as a string, so the opening quote itself is
    // reported as the invalid character.
    QTest::newRow("unclosed string") << QByteArray("[target='a,b']") << "1.9: invalid character: '";
    // The first list fills columns 1 to 10; the second, directly after it at column 11, needs a
    // separator in between.
    QTest::newRow("two lists without separator")
        << QByteArray("[optional][noinherit]") << "1.11: syntax error, unexpected [, expecting end of file";
    QTest::newRow("empty list") << QByteArray("[]") << "1.2: syntax error, unexpected ]";
    // "sum" is valid as the first argument, how samples are combined, but not as the second;
    // yardstickLines() uses it in the first place.
    QTest::newRow("sum as aggregation")
        << QByteArray("ev[report(mean,sum,g)]")
        << "1.16-18: syntax error, unexpected sum, expecting min or max or mean";
    QTest::newRow("colon alone") << QByteArray(":ev") << "1.1: syntax error, unexpected :, expecting end of file";
    QTest::newRow("line end inside braces")
        << QByteArray("ev{1\n}") << "2.1: syntax error, unexpected \"\\n\", expecting \",\" or }";
    // Words of the attribute syntax are reserved and cannot serve as event names.
    QTest::newRow("keyword as event")
        << QByteArray("idle") << "1.1-4: syntax error, unexpected idle, expecting end of file";
    // Only a lower-case x makes a hexadecimal prefix, so this reads as the number 0 followed by
    // the name X1 at columns 5 and 6.
    QTest::newRow("capital X is no prefix")
        << QByteArray("ev{0X1}") << "1.5-6: syntax error, unexpected identifier, expecting \",\" or }";
}

void TestCpuMetricParser::errors()
{
    QFETCH(QByteArray, input);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    QCOMPARE(driver.parse(input.toStdString(), ""), 1);
    QTEST(firstLine(driver), "message");
}

// The whole message is compared here, blanks included. The source line follows a prefix of eight
// characters, so the caret for column 5 stands after twelve blanks: eight for the prefix and four
// for the columns before it. A tilde marks each further column.
void TestCpuMetricParser::messageWithSourceAndCaret_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("one column") << QByteArray("help;")
                                << "1.5: syntax error, unexpected ;, expecting end of file\n"
                                   "      | help;\n"
                                   "            ^\n";
    QTest::newRow("several columns on the second line")
        << QByteArray("a\nb{1,HW}")
        << "2.5-6: unsupported event type, expected one of (PERF_TYPE_HARDWARE, PERF_TYPE_HW_CACHE, "
           "PERF_TYPE_RAW, PERF_TYPE_SOFTWARE, cache, hw, raw, sw)\n"
           "      | b{1,HW}\n"
           "            ^~\n";
    // The text has four columns and the error is at the fifth, so the marker line ends after its
    // eight blanks, with neither caret nor line end.
    QTest::newRow("past the line's end")
        << QByteArray("ev{1") << "1.5: syntax error, unexpected end of file, expecting \",\" or }\n"
                                 "      | ev{1\n"
                                 "        ";
    QTest::newRow("empty line") << QByteArray("ev{1\n") << "2.1: syntax error, unexpected \"\\n\", expecting \",\" "
                                                           "or }\n";
}

void TestCpuMetricParser::messageWithSourceAndCaret()
{
    QFETCH(QByteArray, input);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    QCOMPARE(driver.parse(input.toStdString(), ""), 1);
    QTEST(q(driver.errorMessage()), "message");
}

void TestCpuMetricParser::attributesAndTarget()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    // The switches belong to the driver and not to one event: "noinherit" stands in the list of ev
    // and "nopinned" in that of x, yet both are read from the driver below.
    QCOMPARE(driver.parse("[target='0x1 a']\nev{1}[optional,noinherit]; x[nopinned,noexclude=kernel,"
                          "noexclude=hv,noexclude=idle]",
                          ""),
             0);
    QCOMPARE(driver.targetFromParsing(), std::string("0x1 a"));
    QVERIFY(driver.hasTargetFromParsing());
    QVERIFY(driver.isOptional());
    QVERIFY(!driver.isPerfEventAttrInherit());
    QVERIFY(!driver.isPerfEventAttrPinned());
    QVERIFY(!driver.isPerfEventAttrExcludeKernel());
    QVERIFY(!driver.isPerfEventAttrExcludeHv());
    QVERIFY(!driver.isPerfEventAttrExcludeIdle());
    QVERIFY(driver.peekId().empty());
    QVERIFY(!driver.isCommand());

    // A second parse on the same driver may name a target again; the one from the first parse
    // neither remains nor counts as a duplicate.
    QCOMPARE(driver.parse("template[target='t']", ""), 0);
    QCOMPARE(driver.targetFromParsing(), std::string("t"));
    QCOMPARE(int(driver.command()), int(CpuMetricParserDriver::Template));
}

void TestCpuMetricParser::yardstickLines()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    driver.addAcceptableEventName("cycles");
    driver.addAcceptableEventName("instructions");
    // The first report has three arguments and takes the enclosing event's name; the second has
    // four and names its own event.
    QCOMPARE(driver.parse("CYCLES[report(sum,max,g1),report(instructions,min,mean,g2)]", ""), 0);
    const std::vector<CpuMetricYardstickLine> lines = driver.yardstickLines();
    QCOMPARE(lines.size(), size_t(2));
    // The enclosing event as written, before its case is corrected.
    QCOMPARE(lines[0], CpuMetricYardstickLine("CYCLES", CpuMetricParserTypes::SampleSum,
                                              CpuMetricParserTypes::AggregationMax, "g1"));
    QCOMPARE(lines[1].event(), std::string("instructions"));
    // The descriptor holds the corrected spelling while the yardstick line above keeps "CYCLES",
    // so code that matches the two by name must allow for the difference in case.
    QCOMPARE(driver.metricDescriptors().at(0).name(), std::string("cycles"));

    // A line's text parses back, as an attribute, into the same line.
    const std::string text = lines[1].toString();
    // A line's text always carries the event name, shown here by the four-argument form, which is
    // why it can stand in a global list, where no enclosing event supplies one.
    QCOMPARE(q(text), QStringLiteral("report(instructions,min,mean,g2)"));
    QCOMPARE(driver.parse("[" + text + "]", ""), 0);
    QCOMPARE(driver.yardstickLines().at(0), lines[1]);
}

void TestCpuMetricParser::caseCorrectionAndSuggestions()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    // Without acceptable names every name is taken as written.
    QCOMPARE(driver.parse("cylces", ""), 0);
    // With no acceptable names there is nothing to suggest, just as there is nothing to check
    // against.
    QVERIFY(driver.suggestEventNames("x").empty());

    driver.addAcceptableEventName("cycles");
    driver.addAcceptableEventName("Cycles");
    // "CYCLES" matches both names when case is ignored and neither exactly; "Cycles" comes first
    // in byte order and wins. An exact match, as in the next check, goes before that order.
    QCOMPARE(driver.canonicalEventName("CYCLES"), std::string("Cycles"));
    QCOMPARE(driver.canonicalEventName("cycles"), std::string("cycles"));
    // Both names are two steps from "cylces" when case is ignored, so both are offered, in byte
    // order.
    QCOMPARE(driver.parse("cylces", ""), 1);
    QCOMPARE(firstLine(driver), QStringLiteral("1.1-6: unknown event 'cylces', did you mean Cycles or cycles?"));

    driver.clearAcceptableEventNames();
    driver.addAcceptableEventName("cycles");
    QCOMPARE(driver.parse("cylces", ""), 1);
    QCOMPARE(firstLine(driver), QStringLiteral("1.1-6: unknown event 'cylces', did you mean cycles?"));
    // The name's rule is recognised before the token after it is judged.
    QCOMPARE(driver.parse("zzzzzzzzzzzzz :", ""), 1);
    QCOMPARE(firstLine(driver), QStringLiteral("1.1-13: unknown event 'zzzzzzzzzzzzz', did you mean cycles?"));
    // Events with codes are not checked.
    QCOMPARE(driver.parse("cylces{1}", ""), 0);
}

void TestCpuMetricParser::suggestionChains_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");

    // Distances from "abcdefgh": 1, 3, 3.
    QTest::newRow("gap after the first") << QStringList {"abcdefgx", "abcdexxx", "abcdeyyy"}
                                         << "unknown event 'abcdefgh', did you mean abcdefgx?";
    // 1, 2, 3, 3, 4, 5, 6: the first six.
    QTest::newRow("chain capped at six")
        << QStringList {"abcdefgx", "abcdefxx", "abcdexxx", "abcdeyyy", "abcdxxxx", "abcxxxxx", "abxxxxxx"}
        << "unknown event 'abcdefgh', did you mean abcdefgx, abcdefxx, abcdexxx, abcdeyyy, abcdxxxx or abcxxxxx?";
}

void TestCpuMetricParser::suggestionChains()
{
    QFETCH(QStringList, names);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    for (const QString &name : names)
        driver.addAcceptableEventName(name.toStdString());
    QCOMPARE(driver.parse("abcdefgh", ""), 1);
    // Drops the location before the first ": " and keeps the message.
    QTEST(firstLine(driver).section(": ", 1), "message");
}

void TestCpuMetricParser::suggestionsAsDefined_data()
{
    QTest::addColumn<QString>("name");
    // Name 14 of the table is "cycles14", so this one is missing, but neighbours such as the ones
    // ending in 12 and 18 differ in a single digit.
    QTest::newRow("one letter off") << "UNC_CHA_TOR_INSERTS.IA_MISS_14";
    // Case costs nothing and the swapped letters cost two; the table has no such name with number
    // 21, so the number adds at least one more.
    QTest::newRow("case and a typo") << "mem_load_retierd.l21";
    QTest::newRow("head only") << "OFFCORE_REQUESTS";
    QTest::newRow("short") << "cyc";
    QTest::newRow("empty") << "";
    // Even a name unlike all others must get suggestions, since the nearest candidate has no
    // distance limit.
    QTest::newRow("far from all") << "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";
    QTest::newRow("longer than any name") << QString(200, QLatin1Char('L')) + "2D_CACHE_REFILL_7";
    QTest::newRow("exact") << "br_mis_pred_22";
}

void TestCpuMetricParser::suggestionsAsDefined()
{
    QFETCH(QString, name);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    for (const std::string &event : tableLikeNames(600))
        driver.addAcceptableEventName(event);
    const std::vector<std::string> suggested = driver.suggestEventNames(name.toStdString());
    // Compares the order as well as the choice, so a faster search in the driver must keep ties in
    // byte order too.
    QCOMPARE(suggested, plainSuggestions(driver.acceptableEventNames(), name.toStdString()));
    QVERIFY(!suggested.empty());
}

void TestCpuMetricParser::suggestionsForAHugeName()
{
    // Two megabytes pasted as one name, against a large CPU's tables: the
    // answer comes at once instead of after minutes of distances.
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    for (const std::string &event : tableLikeNames(5000))
        driver.addAcceptableEventName(event);
    // A full distance table has one cell per pair of characters. With about 21 characters a name,
    // 5000 names and 2 million characters here come to some 2 * 10^11 cells.
    const std::string huge = "UNC_CHA_TOR_INSERTS.IA_MISS_" + std::string(2 * 1024 * 1024, 'x');
    const std::vector<std::string> suggested = driver.suggestEventNames(huge);
    // Only the count is checked, because plainSuggestions() would have to compute all those
    // distances in full.
    QVERIFY(!suggested.empty());
    QVERIFY(suggested.size() <= 6);
    QCOMPARE(driver.parse(huge, ""), 1);
    QVERIFY(firstLine(driver).contains(", did you mean "));
}

void TestCpuMetricParser::levenshtein_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("distance");
    QTest::newRow("case only") << "Cycles" << "cYCLES" << 0;
    QTest::newRow("empty") << "cycles" << "" << 6;
    QTest::newRow("one character") << "a" << "b" << 1;
    // Two exchanged neighbours count as two replacements; there is no cheaper step for a swap.
    QTest::newRow("swap") << "cylces" << "cycles" << 2;
    QTest::newRow("insert") << "cycle" << "cycles" << 1;
}

void TestCpuMetricParser::levenshtein()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(levenshteinDistance(a.toStdString(), b.toStdString()), "distance");
    // The distance must not depend on which text comes first.
    QTEST(levenshteinDistance(b.toStdString(), a.toStdString()), "distance");
}

// The first code is 60 in each row. The full text leaves out trailing zero codes and always writes
// the type number; the friendly text shows only the first code, in decimal, and leaves out the
// default type 4.
void TestCpuMetricParser::descriptorTexts_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<quint64>("config1");
    QTest::addColumn<quint64>("config2");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("friendly");

    QTest::newRow("raw") << quint64(4) << quint64(0) << quint64(0) << "ev{0x3c,4}" << "ev{60}";
    QTest::newRow("hardware") << quint64(0) << quint64(0) << quint64(0) << "ev{0x3c,0}" << "ev{60,hw}";
    QTest::newRow("software") << quint64(1) << quint64(5) << quint64(0) << "ev{0x3c/0x5,1}" << "ev{60,sw}";
    QTest::newRow("cache") << quint64(3) << quint64(0) << quint64(0) << "ev{0x3c,3}" << "ev{60,cache}";
    // A zero config1 must be written when config2 is set: without the 0x0 in the middle, 0xff
    // would parse back as config1. Type 2 has no short name here, so its number is shown.
    QTest::newRow("numbered type, config2 only") << quint64(2) << quint64(0) << quint64(255)
                                                 << "ev{0x3c/0x0/0xff,2}" << "ev{60,2}";
}

void TestCpuMetricParser::descriptorTexts()
{
    QFETCH(quint64, type);
    QFETCH(quint64, config1);
    QFETCH(quint64, config2);
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    const CpuMetricDescriptor descriptor("ev", type, 60, config1, config2);
    QTEST(q(descriptor.toString()), "full");
    QTEST(q(driver.toFriendlyString(descriptor)), "friendly");
    // The full text parses back to the same descriptor.
    QCOMPARE(driver.parse(descriptor.toString(), ""), 0);
    QCOMPARE(driver.metricDescriptors().at(0), descriptor);
    QCOMPARE(q(driver.toFriendlyString(CpuMetricDescriptor("bare"))), QStringLiteral("bare"));
}

void TestCpuMetricParser::descriptorEquality()
{
    CpuMetricDescriptor withCodes("ev", 0, 0, 0, 0);
    // Having codes is part of a descriptor's identity: all-zero codes are not the same as none,
    // because "ev" alone is still to be looked up by name.
    QVERIFY(withCodes != CpuMetricDescriptor("ev"));
    CpuMetricDescriptor named("ev");
    named.setTypeAndConfig(0, 0, 0, 0);
    QVERIFY(named == withCodes);
}

void TestCpuMetricParser::locations_data()
{
    QTest::addColumn<int>("beginLine");
    QTest::addColumn<int>("beginColumn");
    QTest::addColumn<int>("endLine");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<QString>("text");
    // The end column is one past the last character, while the text names the last character
    // itself: 5 to 6 is the single column 5, and 1 to 7 prints as 1-6.
    QTest::newRow("one character") << 1 << 5 << 1 << 6 << "1.5";
    QTest::newRow("six characters") << 1 << 1 << 1 << 7 << "1.1-6";
    QTest::newRow("across lines") << 1 << 2 << 3 << 4 << "1.2-3.3";
    // Begin and end coincide, so only the begin is printed; subtracting one would yield a column
    // 0.
    QTest::newRow("empty") << 2 << 1 << 2 << 1 << "2.1";
}

void TestCpuMetricParser::locations()
{
    QFETCH(int, beginLine);
    QFETCH(int, beginColumn);
    QFETCH(int, endLine);
    QFETCH(int, endColumn);
    cpumetric_yy::location where;
    where.begin.line = beginLine;
    where.begin.column = beginColumn;
    where.end.line = endLine;
    where.end.column = endColumn;
    QTEST(q(cpumetric_yy::toString(where)), "text");
}

void TestCpuMetricParser::nextParseStartsAfresh()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    // Fails on purpose and late: by the time the target in b's list is refused, the switches and
    // a's yardstick line are already stored, which gives the next parse something to clear.
    QCOMPARE(driver.parse("[optional];a[report(min,min,g)];b[noinherit,target='x']", ""), 1);
    QVERIFY(!driver.yardstickLines().empty());
    // After the failure the event whose list was being read is still on hand; the successful parse
    // below leaves none.
    QCOMPARE(driver.peekId(), std::string("b"));
    QCOMPARE(driver.parse("c", ""), 0);
    QVERIFY(driver.errorMessage().empty());
    QVERIFY(driver.yardstickLines().empty());
    QVERIFY(driver.peekId().empty());
    QVERIFY(!driver.isOptional());
    QVERIFY(driver.isPerfEventAttrInherit());
    QCOMPARE(events(driver), QStringLiteral("c"));
}

void TestCpuMetricParser::textAfterNulIsNotRead()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    // The explicit length of 10 matters: without it the std::string would end at the NUL and the
    // test would show nothing. If the rest were read, the open brackets would be a syntax error.
    QCOMPARE(driver.parse(std::string("a;b\0;;;[[[", 10), ""), 0);
    QCOMPARE(events(driver), QStringLiteral("a; b"));
}

void TestCpuMetricParser::fileNameInLocations()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    QCOMPARE(driver.parse("a\n\nb{1,/}", "events.txt"), 1);
    QCOMPARE(firstLine(driver), QStringLiteral("events.txt:3.5: syntax error, unexpected /, expecting }"));
}

void TestCpuMetricParser::hostileInput()
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff, CpuMetricParserDriver::ParserTracingOff);
    // Every byte value, one after another.
    for (int b = 1; b < 256; ++b) {
        // Values from 128 up become negative where char is signed, so this also covers scanner
        // code that uses a character as a table index. Zero is left out, since a NUL ends the
        // text.
        const std::string input = "ev" + std::string(1, char(b)) + "x";
        // Whether the byte is accepted does not matter here; the call has to return with a regular
        // result.
        QVERIFY(driver.parse(input, "") >= 0);
        QVERIFY(driver.parse(std::string(1, char(b)), "") >= 0);
    }
    // A thousand digits.
    QCOMPARE(driver.parse("ev{" + std::string(1000, '9') + "}", ""), 1);
    QVERIFY(firstLine(driver).contains("integer is out of range"));
    // Megabytes of text: many events, and one long name.
    std::string many;
    // Each event ends in a separator, the last one too, which the grammar allows.
    for (int i = 0; i < 100000; ++i)
        many += "e" + std::to_string(i) + "{1};";
    QCOMPARE(driver.parse(many, ""), 0);
    QCOMPARE(driver.metricDescriptors().size(), size_t(100000));
    // This driver has no acceptable names, so the long name is taken as written and no distances
    // are computed.
    QCOMPARE(driver.parse(std::string(2 * 1024 * 1024, 'a'), ""), 0);
}

// Supplies a main() that needs no display. The moc file has to be included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCpuMetricParser)
#include "tst_cpumetricparser.moc"
