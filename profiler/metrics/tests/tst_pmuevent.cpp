/*
 * Builds a small tree of CPU event tables in a temporary directory and checks what the lookup code
 * makes of it: which directory a CPU id maps to, which events are read from it, how a counter
 * becomes a raw event word, and how probe results pass through QDataStream. Most input comes from
 * the files init() writes, so an expected value in one test often depends on a row or entry there.
 * The data-driven tests take their rows from the function of the same name ending in _data.
 * Expected warnings are announced with QTest::ignoreMessage, which also fails a test when the
 * announced message does not arrive.
 */
#include "profiler/metrics/pmuevent.h"
#include "profiler/metrics/pmueventcodeextractor.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QtTest>

namespace {

// A file below a root, with its directories.
void write(const QString &root, const QString &relative, const QByteArray &bytes)
{
    // QVERIFY expands to a plain return on failure, so it needs a function returning void and
    // leaves just this helper; the calling test goes on. Directories are made first because QFile
    // does not create them on open.
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tests rely on the differences between the two entries. The first has no Category, so its
// category has to come from the file name; the second has its own Category, two codes and no
// BriefDescription. Files holding this text are expected to give exactly two events.
const QByteArray kCleanEvents = R"([
    {
        "EventName": "INST_RETIRED.ANY",
        "EventCode": "0xC0",
        "UMask": "0x01",
        "BriefDescription": "Instructions retired"
    },
    {
        "EventName": "CYCLES",
        "EventCode": "0x3c,0x00",
        "Category": "Core"
    }
]
)";

// The same entries without commas between entries and members.
const QByteArray kCommaLessEvents = R"([
    {
        "EventName": "INST_RETIRED.ANY"
        "EventCode": "0xC0"
        "UMask": "0x01"
        "BriefDescription": "Instructions retired"
    }
    {
        "EventName": "CYCLES"
        "EventCode": "0x3c,0x00"
        "Category": "Core"
    }
]
)";

// JSON has no comments, so these lines have to be dropped before parsing. What remains equals
// kCleanEvents, which is why eventFiles() can check both with the same expectations.
const QByteArray kCommentedEvents = R"([
// retired instructions
    {
        "EventName": "INST_RETIRED.ANY",
        "EventCode": "0xC0",
        "UMask": "0x01",
        "BriefDescription": "Instructions retired"
    },
// cycles
    {
        "EventName": "CYCLES",
        "EventCode": "0x3c,0x00",
        "Category": "Core"
    }
]
)";

// Lets a test pass a braced list of members: the parameter type turns it into a QVariantMap before
// the counter is built.
PmuCounter counter(const QVariantMap &members)
{
    return PmuCounter(members);
}

} // namespace

// Qt Test finds the tests as private slots by name, so a test and its _data function are tied by
// spelling alone and have to be renamed together. Architectures and data types are compared as
// plain integers, which pins the enum values too: renumbering them breaks tests here.
class TestPmuEvent : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test before each test function and again before each data row, so a row that
    // overwrites or adds files cannot influence the next one.
    void init();
    void dataType_data();
    void dataType();
    void counterFields_data();
    void counterFields();
    void x86Word_data();
    void x86Word();
    void genericWordAndFactoryOfExtractors();
    void mapping_data();
    void mapping();
    void gplBeforeExtra();
    void threeColumnMappingFindsItsDirectory();
    void badMappingRowsArePassedOver();
    void overlongMappingLinesArePassedOver_data();
    void overlongMappingLinesArePassedOver();
    void expressionsListed();
    void eventFiles_data();
    void eventFiles();
    void badEventFiles_data();
    void badEventFiles();
    void hugeEventFileIsNotRead();
    void cpuNames_data();
    void cpuNames();
    void archStdEventResolution();
    void eventsOfCpu();
    void findByName();
    void probeStreams();
    void truncatedProbeStream();
    void probeCountBeyondBytes();

private:
    // Owns the directory on disk: replacing or destroying the object removes the tree. m_root is
    // just its path, and is valid only as long as this object lives.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_root;
};

void TestPmuEvent::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    // The header and the # line must not show up as expressions; expressionsListed() checks that.
    // The last row carries a 0x prefix so that mapping() can look it up with the bare id 506E3.
    write(m_root, "gpl/linux/x86/mapfile.csv",
          "Family-model,Version,Filename,EventType\n"
          "# a comment line\n"
          "GenuineIntel-6-55-[01234],v1,skylakex,core\n"
          "GenuineIntel-6-[[:xdigit:]]E,v1,icelakex,core\n"
          "0x506E3,v1,prefixed,core\n");
    write(m_root, "gpl/linux/x86/skylakex/pipeline.json", kCleanEvents);
    // A well-formed metric, so if this file were read, eventsOfCpu() would see an additional name
    // "m" in its list.
    write(m_root, "gpl/linux/x86/skylakex/metricgroups.json", "[{\"MetricName\": \"m\"}]");
    write(m_root, "gpl/linux/x86/icelakex/cache.json", kCleanEvents);
    write(m_root, "gpl/linux/arm64/mapfile.csv", "0x00000000410fd4[[:xdigit:]]0,v1,arm/neoverse-n2,core\n");
    // One entry refers to a standard event that recommended.json defines, the other to a name
    // defined in none of the files written here. Together they cover the resolved and the
    // unresolved path in archStdEventResolution().
    write(m_root, "gpl/linux/arm64/arm/neoverse-n2/branch.json",
          R"([
    {
        "ArchStdEvent": "BR_MIS_PRED",
        "PublicDescription": "Own description"
    },
    {
        "ArchStdEvent": "NOT_STANDARD"
    }
]
)");
    // BR_MIS_PRED is defined here with code 0x10 and in common-and-microarch.json with 0x99.
    // archStdEventResolution() expects 0x10, so the definition in this file has to take
    // precedence.
    write(m_root, "gpl/linux/arm64/recommended.json",
          R"([
    {
        "EventName": "BR_MIS_PRED",
        "EventCode": "0x10",
        "PublicDescription": "Standard description",
        "BriefDescription": "Mispredicted"
    }
]
)");
    write(m_root, "gpl/linux/arm64/common-and-microarch.json",
          R"([
    {
        "EventName": "BR_MIS_PRED",
        "EventCode": "0x99"
    }
]
)");
    write(m_root, "gpl/linux/arm64/sbsa.json", "[]\n");
    // The second row repeats an expression from the gpl table but names a directory that is not
    // created. Getting "never" for GenuineIntel-6-55-4 would mean that extra was consulted before
    // gpl.
    write(m_root, "extra/x86/mapfile.csv", "GenuineIntel-6-99,v1,extramodel\nGenuineIntel-6-55-[01234],v1,never\n");
    write(m_root, "extra/x86/extramodel/core.json", kCleanEvents);
    write(m_root, "probe/kernel_provided_events.json",
          R"([
    {
        "EventName": "cpu-cycles",
        "EventCode": "0x0",
        "PerfEventType": "0"
    }
]
)");
}

void TestPmuEvent::dataType_data()
{
    QTest::addColumn<QVariantMap>("members");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    // Types are 0 for a metric, 1 for a counter and 2 for neither. EventName outweighs MetricName,
    // and an EventCode makes a counter even beside MetricExpr, but a MetricName outweighs a bare
    // EventCode. An entry with just ArchStdEvent stays 2 and takes its name from that member until
    // it is resolved.
    QTest::newRow("event name wins") << QVariantMap {{"EventName", "e"}, {"MetricName", "m"}} << 1 << "e";
    QTest::newRow("metric name") << QVariantMap {{"MetricName", "m"}, {"EventCode", "1"}} << 0 << "m";
    QTest::newRow("code only") << QVariantMap {{"EventCode", "1"}, {"MetricExpr", "x"}} << 1 << "";
    QTest::newRow("scale unit") << QVariantMap {{"ScaleUnit", "1"}} << 0 << "";
    QTest::newRow("standard entry") << QVariantMap {{"ArchStdEvent", "STD"}, {"BriefDescription", "d"}} << 2
                                    << "STD";
    QTest::newRow("empty") << QVariantMap() << 2 << "";
}

void TestPmuEvent::dataType()
{
    QFETCH(QVariantMap, members);
    QFETCH(int, type);
    QFETCH(QString, name);
    const PmuEvent event(members);
    QCOMPARE(int(event.getDataType()), type);
    QCOMPARE(event.getName(), name);
    QCOMPARE(event.isNull(), members.isEmpty());
    QCOMPARE(event.toCounter().isNull(), type != 1 || members.isEmpty());
    QCOMPARE(event.toMetric().isNull(), type != 0);
}

void TestPmuEvent::counterFields_data()
{
    QTest::addColumn<QVariantMap>("members");
    QTest::addColumn<int>("perfType");
    QTest::addColumn<QList<quint64>>("codes");
    QTest::addColumn<quint64>("msr");
    QTest::addColumn<bool>("pebsOnly");
    QTest::addColumn<QString>("category");

    // Without a usable PerfEventType the type is 4, raw. "Strix/Category" is the fallback category
    // and yields to the entry's own Category.
    QTest::newRow("two codes") << QVariantMap {{"EventCode", "0x3c,0x00"}, {"Strix/Category", "file"}} << 4
                               << QList<quint64> {60, 0} << quint64(0) << false << "file";
    // Codes are split at commas, trimmed and parsed with the base taken from the prefix: " 010 "
    // is octal and gives 8, "zz" and the empty part are dropped, and "7" stays. One bad part does
    // not discard the others.
    QTest::newRow("bad part dropped, octal, blanks")
        << QVariantMap {{"EventCode", " 010 ,zz,,7"}, {"Category", "c"}, {"Strix/Category", "file"}} << 4
        << QList<quint64> {8, 7} << quint64(0) << false << "c";
    // PEBS counts as sampling-only for the value 2, here given as a JSON number (a double), while
    // the string "1" in the next row does not. MSRValue "0x10" is read as hexadecimal, giving 16.
    QTest::newRow("typed, msr, pebs as number")
        << QVariantMap {{"EventCode", "1"}, {"PerfEventType", "0x3"}, {"MSRValue", "0x10"}, {"PEBS", 2.0}} << 3
        << QList<quint64> {1} << quint64(16) << true << "";
    QTest::newRow("bad type is raw") << QVariantMap {{"EventName", "x"}, {"PerfEventType", "hw"}, {"PEBS", "1"}}
                                     << 4 << QList<quint64>() << quint64(0) << false << "";
}

void TestPmuEvent::counterFields()
{
    QFETCH(QVariantMap, members);
    const PmuCounter c = counter(members);
    QTEST(c.getPerfEventType(), "perfType");
    QTEST(c.getCodes(), "codes");
    QTEST(c.getMSRValue(), "msr");
    QTEST(c.isProcessorEventBasedSamplingOnly(), "pebsOnly");
    QTEST(c.getCategory(), "category");
}

void TestPmuEvent::x86Word_data()
{
    QTest::addColumn<QVariantMap>("members");
    QTest::addColumn<quint64>("word");

    // The event code fills bits 0-7, the umask bits 8-15 and the counter mask bits 24-31: 0xC0 +
    // (0x01 << 8) + (2 << 24) = 0x020001C0.
    QTest::newRow("code, umask, counter mask")
        << QVariantMap {{"EventCode", "0xC0"}, {"UMask", "0x01"}, {"CounterMask", "2"}} << quint64(0x020001C0);
    // Just the low byte of the first code is used, so 0x1A3 gives 0xA3, and 0x0F << 8 is added
    // from the differently spelled "Umask". EdgeDetect sets bit 18, AnyThread bit 21 and Invert
    // bit 23, together 0xA40000. Invert "3" must be cut to a single bit: shifted whole, it would
    // spill into the counter mask at bit 24.
    QTest::newRow("flags, lower-case umask, second code ignored")
        << QVariantMap {{"EventCode", "0x1A3,0x55"}, {"Umask", "0x0F"}, {"EdgeDetect", "1"}, {"AnyThread", "1"},
                        {"Invert", "3"}}
        << quint64(0xA40FA3);
    // A type other than raw means the code is no x86 register layout, so it is neither masked to 8
    // bits nor combined with the umask.
    QTest::newRow("typed event takes the code whole")
        << QVariantMap {{"EventCode", "0x1234567890"}, {"PerfEventType", "1"}, {"UMask", "0xff"}}
        << quint64(0x1234567890);
    QTest::newRow("raw without codes") << QVariantMap {{"EventName", "x"}, {"UMask", "1"}} << quint64(0);
}

void TestPmuEvent::x86Word()
{
    QFETCH(QVariantMap, members);
    QTEST(X86PmuEventCodeExtractor().extractEventCode(counter(members)), "word");
}

void TestPmuEvent::genericWordAndFactoryOfExtractors()
{
    // The generic extractor returns the first code unmasked and leaves out the umask, where the
    // x86 one would give 0x0FA3 for the same members. A counter without codes gives 0.
    const PmuCounter c = counter({{"EventCode", "0x1A3,0x55"}, {"UMask", "0x0F"}});
    QCOMPARE(GenericPmuEventCodeExtractor().extractEventCode(c), quint64(0x1A3));
    QCOMPARE(GenericPmuEventCodeExtractor().extractEventCode(PmuCounter()), quint64(0));
    // dynamic_cast on the returned pointer checks the concrete class. 1 is x86; 0, 2 and 3 share
    // the generic extractor; a number outside the known architectures gives null, so callers have
    // to test the result.
    QVERIFY(dynamic_cast<X86PmuEventCodeExtractor *>(
        PmuEventCodeExtractor::createEventCodeExtractorForArch(1).get()));
    for (int arch : {0, 2, 3})
        QVERIFY(dynamic_cast<GenericPmuEventCodeExtractor *>(
            PmuEventCodeExtractor::createEventCodeExtractorForArch(arch).get()));
    QVERIFY(!PmuEventCodeExtractor::createEventCodeExtractorForArch(4));
}

void TestPmuEvent::mapping_data()
{
    QTest::addColumn<QString>("cpuId");
    QTest::addColumn<QString>("dirName");
    QTest::addColumn<int>("arch");

    QTest::newRow("without its stepping") << "GenuineIntel-6-55-4" << "skylakex" << 1;
    QTest::newRow("without the prefix") << "506E3" << "prefixed" << 1;
    QTest::newRow("xdigit class") << "GenuineIntel-6-aE" << "icelakex" << 1;
    QTest::newRow("first row wins") << "GenuineIntel-6-55-0" << "skylakex" << 1;
    QTest::newRow("arm64") << "0x00000000410fd490" << "neoverse-n2" << 2;
    QTest::newRow("only in extra") << "GenuineIntel-6-99" << "extramodel" << 1;
    QTest::newRow("nowhere") << "AuthenticAMD-23-1" << "" << 0;
    // The row's class [01234] takes one digit, so a search would find the expression inside
    // "GenuineIntel-6-55-44". Only an anchored match keeps this id from being given the skylakex
    // directory.
    QTest::newRow("expression must match in full") << "GenuineIntel-6-55-44" << "" << 0;
}

void TestPmuEvent::mapping()
{
    QFETCH(QString, cpuId);
    QFETCH(QString, dirName);
    QFETCH(int, arch);
    // The inner parentheses are needed: without them the line would declare a function taking a
    // QDir parameter named m_root.
    const PmuEvent::Factory factory((QDir(m_root)));
    // Starts as X86 so that the "nowhere" row proves the lookup writes None when it finds nothing,
    // instead of leaving the caller's value alone.
    PmuEvent::Arch found = PmuEvent::X86;
    const QString dir = factory.findEventsDirectory(cpuId, &found);
    QCOMPARE(int(found), arch);
    // Compares the last path component, so the nested directory arm/neoverse-n2 appears as
    // "neoverse-n2".
    QCOMPARE(QFileInfo(dir).fileName(), dirName);
    QCOMPARE(dir.isEmpty(), dirName.isEmpty());
}

void TestPmuEvent::gplBeforeExtra()
{
    const PmuEvent::Factory factory((QDir(m_root)));
    QCOMPARE(factory.findEventsDirectory("GenuineIntel-6-55-4"),
             QDir(m_root).absoluteFilePath("gpl/linux/x86/skylakex"));
    QCOMPARE(factory.getCpuSpecificFilename("GenuineIntel-6-99"), QStringLiteral("extramodel"));
}

void TestPmuEvent::threeColumnMappingFindsItsDirectory()
{
    // The directory is the last column: its line end is no part of it.
    write(m_root, "gpl/linux/powerpc/mapfile.csv", "0x004e,v1,power9\r\n");
    write(m_root, "gpl/linux/powerpc/power9/core.json", kCleanEvents);
    const PmuEvent::Factory factory((QDir(m_root)));
    PmuEvent::Arch arch = PmuEvent::None;
    QCOMPARE(mapFamilyModelToDirInCsv("0x004e", m_root + "/gpl/linux/powerpc/mapfile.csv"),
             QStringLiteral("power9"));
    QCOMPARE(factory.getEvents("0x004e", PmuEvent::ExcludeGeneralisedPerfEvents, &arch).size(), 2);
    QCOMPARE(int(arch), 3);
    QCOMPARE(factory.getCpuNameFromId("0x004e"), QStringLiteral("power9"));
}

void TestPmuEvent::badMappingRowsArePassedOver()
{
    // A bad expression, a row without directory, a row cut by a zero byte.
    static const char kRows[] = "([bad,v1,bad\n0x004e,v1\n0x004e\0,v1,cut\n0x004e,v1,good\n";
    // The length is given explicitly because the text contains a zero byte, at which a plain C
    // string would end; the - 1 leaves out the terminator. fromRawData does not copy, which works
    // here because the array is static.
    write(m_root, "gpl/linux/powerpc/mapfile.csv",
          QByteArray::fromRawData(kRows, sizeof kRows - 1));
    QCOMPARE(mapFamilyModelToDirInCsv("0x004e", m_root + "/gpl/linux/powerpc/mapfile.csv"),
             QStringLiteral("good"));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Unable to open " + QDir(m_root).absoluteFilePath("missing.csv")));
    QVERIFY(mapFamilyModelToDirInCsv("0x004e", m_root + "/missing.csv").isNull());
}

// A row of exactly size bytes before its line end whose expression takes
// the id, naming the directory dir.
QByteArray rowOfSize(const QByteArray &id, const QByteArray &dir, int size)
{
    // The expression is an alternation, "0x004e|aaa...", so it still matches the bare id in full
    // however long the padding is. For 4096 bytes the head takes 7 and ",v1,edge" takes 8, leaving
    // 4081 letters. The size must be no smaller than head and tail together.
    const QByteArray head = id + '|';
    const QByteArray tail = ",v1," + dir;
    return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
}

void TestPmuEvent::overlongMappingLinesArePassedOver_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("expressions");
    QTest::addColumn<int>("skippedLine");
    // 4096 bytes is the longest row still accepted, and the bound excludes the line end: the last
    // row below adds "\r\n" and must still be used. Its listed expression is the text up to the
    // first comma.
    const QByteArray edge = rowOfSize("0x004e", "edge", 4096);
    const QByteArray padded = edge.left(edge.indexOf(','));
    QTest::newRow("one byte over")
        << rowOfSize("0x004e", "long", 4097) + "\n0x004e,v1,short\n" << "short"
        << QStringList {"0x004e"} << 1;
    QTest::newRow("megabytes, last line")
        << "0x0050,v1,other\r\n" + rowOfSize("0x004e", "long", 3 << 20) << QString()
        << QStringList {"0x0050"} << 2;
    QTest::newRow("at the bound, with a line end")
        << rowOfSize("0x004e", "edge", 4096) + "\r\n0x004e,v1,short\n" << "edge"
        << QStringList {QString::fromLatin1(padded), "0x004e"} << 0;
}

void TestPmuEvent::overlongMappingLinesArePassedOver()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, skippedLine);
    const QString path = m_root + "/gpl/linux/powerpc/mapfile.csv";
    write(m_root, "gpl/linux/powerpc/mapfile.csv", rows);
    const QString warning = QStringLiteral("Skipping line %1 of %2: longer than 4096 bytes")
                                .arg(skippedLine)
                                .arg(QFileInfo(path).absoluteFilePath());
    // An announcement covers a single message, and both functions below read the file and warn on
    // their own, so it is made once before each call. 0 stands for no skipped line; line numbers
    // start at 1.
    if (skippedLine > 0)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QTEST(mapFamilyModelToDirInCsv("0x004e", path), "directory");
    if (skippedLine > 0)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QTEST(listFamilyModelsInCsv(path), "expressions");
}

void TestPmuEvent::expressionsListed()
{
    const PmuEvent::Factory factory((QDir(m_root)));
    // The gpl rows come first, then the extra ones, and duplicates are kept. The POSIX class
    // [[:xdigit:]] is listed as [0-9a-fA-F], the form that QRegularExpression can also use outside
    // POSIX syntax. None stands for all architectures: five x86 expressions and one for Arm64 make
    // six.
    QCOMPARE(factory.knownCpuIdExpressions(PmuEvent::X86),
             QStringList({"GenuineIntel-6-55-[01234]", "GenuineIntel-6-[0-9a-fA-F]E", "0x506E3",
                          "GenuineIntel-6-99", "GenuineIntel-6-55-[01234]"}));
    QCOMPARE(factory.knownCpuIdExpressions(PmuEvent::Arm64), QStringList({"0x00000000410fd4[0-9a-fA-F]0"}));
    QCOMPARE(factory.knownCpuIdExpressions(PmuEvent::None).size(), 6);
}

void TestPmuEvent::eventFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("clean") << kCleanEvents;
    QTest::newRow("comma-less") << kCommaLessEvents;
    QTest::newRow("comment lines") << kCommentedEvents;
    QTest::newRow("comma-less, other than ASCII")
        << QByteArray(kCommaLessEvents).replace("Instructions retired", "Instructions retired \xc2\xb5");
    QTest::newRow("clean, members not indented")
        << QByteArray("[\n{\n\"EventName\": \"INST_RETIRED.ANY\",\n\"EventCode\": \"0xC0\",\n\"UMask\": "
                      "\"0x01\",\n\"BriefDescription\": \"Instructions retired\"\n},\n{\n\"EventName\": "
                      "\"CYCLES\",\n\"EventCode\": \"0x3c,0x00\",\n\"Category\": \"Core\"\n}\n]\n");
}

void TestPmuEvent::eventFiles()
{
    QFETCH(QByteArray, bytes);
    // The category is the file name up to its first dot, so "pipeline.v2.json" must give
    // "pipeline" and not "pipeline.v2".
    write(m_root, "events/pipeline.v2.json", bytes);
    const QList<PmuEvent> events = PmuEvent::Factory::getEventsFromFile(QFileInfo(m_root + "/events/pipeline.v2.json"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).getName(), QStringLiteral("INST_RETIRED.ANY"));
    QCOMPARE(events.at(0).getCategory(), QStringLiteral("pipeline"));
    // One row adds a micro sign, U+00B5, stored as the UTF-8 bytes c2 b5. Cutting at that
    // character lets all rows share one expected text. Had the bytes been decoded as Latin-1, a
    // U+00C2 would stand before it, which the check below rules out.
    QCOMPARE(events.at(0).getBriefDescription().section(QChar(0xb5), 0, 0).trimmed(),
             QStringLiteral("Instructions retired"));
    QVERIFY(!events.at(0).getBriefDescription().contains(QChar(0xc2)));
    QCOMPARE(events.at(1).getCategory(), QStringLiteral("Core"));
    QCOMPARE(events.at(1).toCounter().getCodes(), QList<quint64>({60, 0}));
    QVERIFY(events.at(1).getBriefDescription().isNull());
}

void TestPmuEvent::badEventFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("warns");
    // Valid JSON whose top level is an object is no parse error, so it yields an empty list
    // without a warning. The other rows fail to parse and must warn. Taking 60 bytes of
    // kCleanEvents cuts inside the key "EventCode" of the first entry.
    QTest::newRow("not an array") << QByteArray("{\"EventName\": \"x\"}\n") << false;
    QTest::newRow("cut off") << kCleanEvents.left(60) << true;
    QTest::newRow("binary") << QByteArray("\x01\xff\xfe[{\x80\x00\x7f", 9) << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestPmuEvent::badEventFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, warns);
    write(m_root, "events/bad.json", bytes);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error parsing patched file .*/bad.json:\\d+ with error: "));
    QVERIFY(PmuEvent::Factory::getEventsFromFile(QFileInfo(m_root + "/events/bad.json")).isEmpty());
}

void TestPmuEvent::hugeEventFileIsNotRead()
{
    QFile file(m_root + "/events/huge.json");
    QDir().mkpath(m_root + "/events");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Gives the file a size of 100 MiB without writing content. The expected warning is the one
    // about size and not the parse error of badEventFiles(), so the file has to be refused before
    // it is parsed.
    QVERIFY(file.resize(100 * 1024 * 1024));
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Event file .*/huge.json is too large"));
    QVERIFY(PmuEvent::Factory::getEventsFromFile(QFileInfo(file.fileName())).isEmpty());
}

void TestPmuEvent::cpuNames_data()
{
    QTest::addColumn<QString>("cpuId");
    QTest::addColumn<QString>("name");
    // The name is not always the directory name: skylakex is spelled "skylake-x". The next id
    // matches no row of the arm64 table yet still has a name, so that name cannot depend on a
    // directory being found.
    QTest::newRow("spelled") << "GenuineIntel-6-55-4" << "skylake-x";
    QTest::newRow("arm64 override without tables") << "0x00000000410fd0c0" << "neoverse-n1";
    QTest::newRow("arm64 directory") << "0x00000000410fd490" << "neoverse-n2";
    QTest::newRow("unknown") << "nothing" << "<unknown>";
}

void TestPmuEvent::cpuNames()
{
    QFETCH(QString, cpuId);
    QTEST(PmuEvent::Factory(QDir(m_root)).getCpuNameFromId(cpuId), "name");
}

void TestPmuEvent::archStdEventResolution()
{
    const PmuEvent::Factory factory((QDir(m_root)));
    QTest::ignoreMessage(QtWarningMsg, "Unable to find event with name: NOT_STANDARD");
    PmuEvent::Arch arch = PmuEvent::None;
    const QList<PmuEvent> events = factory.getEvents("0x00000000410fd490", PmuEvent::ExcludeGeneralisedPerfEvents, &arch);
    QCOMPARE(int(arch), 2);
    QCOMPARE(events.size(), 2);
    // Merging keeps the entry's own members and fills in the rest from the standard event: the
    // description is its own, while name, code and brief description come from recommended.json.
    // The category follows the file that refers to the event, "branch", not the one that defines
    // it.
    const PmuEvent resolved = events.at(0);
    QVERIFY(resolved.isCounter());
    QCOMPARE(resolved.getName(), QStringLiteral("BR_MIS_PRED"));
    QCOMPARE(resolved.toCounter().getCodes(), QList<quint64>({0x10}));
    QCOMPARE(resolved.getDescription(), QStringLiteral("Own description"));
    QCOMPARE(resolved.getBriefDescription(), QStringLiteral("Mispredicted"));
    QCOMPARE(resolved.getCategory(), QStringLiteral("branch"));
    // Not in the pool: only its own members, and of neither type.
    QCOMPARE(int(events.at(1).getDataType()), 2);
    QCOMPARE(events.at(1).getName(), QStringLiteral("NOT_STANDARD"));
}

void TestPmuEvent::eventsOfCpu()
{
    const PmuEvent::Factory factory((QDir(m_root)));
    PmuEvent::Arch arch = PmuEvent::None;
    QList<PmuEvent> events = factory.getEvents("GenuineIntel-6-55-1", PmuEvent::IncludeGeneralisedPerfEvents, &arch);
    QCOMPARE(int(arch), 1);
    QStringList names;
    for (const PmuEvent &event : events)
        names << event.getName();
    // Generalised first; metricgroups.json gives nothing.
    QCOMPARE(names, QStringList({"cpu-cycles", "INST_RETIRED.ANY", "CYCLES"}));

    // arch still holds 1 from the call before, so this also checks that it is reset for an unknown
    // CPU. The generalised events do not depend on the CPU and are returned all the same.
    events = factory.getEvents("unknown", PmuEvent::IncludeGeneralisedPerfEvents, &arch);
    QCOMPARE(int(arch), 0);
    QCOMPARE(events.size(), 1);
    QVERIFY(factory.getEvents("unknown", PmuEvent::ExcludeGeneralisedPerfEvents).isEmpty());
}

void TestPmuEvent::findByName()
{
    const QList<PmuEvent> events = {PmuEvent({{"EventName", "a"}, {"EventCode", "1"}}),
                                    PmuEvent({{"EventName", "a"}, {"EventCode", "2"}})};
    // Among duplicates the first wins, and names are compared case-sensitively: "A" gives a null
    // event and a warning.
    QCOMPARE(findPmuEventWithName(events, "a").toCounter().getCodes(), QList<quint64>({1}));
    QTest::ignoreMessage(QtWarningMsg, "Unable to find event with name: A");
    QVERIFY(findPmuEventWithName(events, "A").isNull());
}

void TestPmuEvent::probeStreams()
{
    // The second probe has null strings and no events, and the first holds a code as a double, so
    // the comparison after reading covers empty values and the QVariant type as well.
    const PmuProbeResult result({PerfProbe("/p/a.json", "host", "0x00000000410fd0c0",
                                           {PmuEvent({{"EventName", "x"}, {"EventCode", 3.0}})}),
                                 PerfProbe("/p/b.json", QString(), QString(), {})},
                                "error text");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << result;
    }
    QDataStream in(bytes);
    PmuProbeResult back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, result);
    QCOMPARE(back.getProbeWithFileName("/p/a.json").hostName(), QStringLiteral("host"));
    QCOMPARE(back.getProbeWithFileName("/p/none.json"), PerfProbe());
}

void TestPmuEvent::truncatedProbeStream()
{
    const PmuProbeResult result({PerfProbe("/p/a.json", "host", "id", {PmuEvent({{"EventName", "x"}})})}, "");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << result;
    }
    // Drops the last 10 bytes so that reading runs out of data midway. A failed read must leave no
    // probes at all, rather than those read up to that point.
    QDataStream in(bytes.left(bytes.size() - 10));
    PmuProbeResult back;
    in >> back;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(back.probes().isEmpty());
}

void TestPmuEvent::probeCountBeyondBytes()
{
    // A count far beyond the bytes that follow is refused before anything
    // is reserved for it.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The strings are wrapped in QString because a bare literal would be streamed as a char
        // array, in a different byte format from the one QString is read with.
        out << quint32(0xfffffff0) << QString("/p") << QString("h") << QString("id") << quint32(0xfffffff0);
    }
    QDataStream in(bytes);
    PmuProbeResult back;
    in >> back;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(back.probes().isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPmuEvent)
#include "tst_pmuevent.moc"
