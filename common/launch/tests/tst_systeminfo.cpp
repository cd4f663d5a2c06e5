/*
 * Checks what SystemInfo reports on a Linux host and how it and its related enumerations are laid
 * out in a QDataStream. Qt Test runs the private slots in declaration order, so beforeInit looks
 * at a plain object before any test here calls getInstance(). A slot ending in _data fills the
 * rows over which the slot of the same name is then repeated. The later tests take the singleton
 * as their sample and compare raw bytes, so a change of field order or width shows up even when
 * writer and reader still agree.
 */
#include "launchtestsupport.h"

#include "common/launch/shortsignal.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/launch/targetprocessor.h"
#include "common/utils/hostnames.h"

#include <QDataStream>
#include <QtTest>

#include <csignal>

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void beforeInit();
    void thisHost();
    void signalTable_data();
    void signalTable();
    void shortSignalNames_data();
    void shortSignalNames();
    void architectureNames_data();
    void architectureNames();
    void smallHelpers();
    void roundTrip();
    void architectureTakesEightBytes();
    void enumerationsTravelAsEightBytes();
    void shortRecordLeavesTargetUnchanged();
};

void TestSystemInfo::beforeInit()
{
    // Constructing a SystemInfo does not examine the host: even the Linux flag is still false
    // here, while the singleton in thisHost has it set.
    const SystemInfo fresh;
    QCOMPARE(fresh.getTargetArchitecture(), SystemInfo::Unknown);
    QCOMPARE(fresh.xmlDefaultDebugger(), QString("default"));
    QVERIFY(fresh.initialSignals().isEmpty());
    QVERIFY(fresh.getPreloadPaths().isEmpty());
    QVERIFY(!fresh.isDefinedQ_OS_LINUX());
}

void TestSystemInfo::thisHost()
{
    const SystemInfo &info = SystemInfo::getInstance();
    // Compares addresses, not contents, so both calls have to return the very same object.
    QCOMPARE(&SystemInfo::getInstance(), &info);
    QVERIFY(info.isDefinedQ_OS_LINUX());
    QVERIFY(!info.isDefinedQ_OS_MACOS());
    QVERIFY(!info.isDefinedQ_OS_WIN());
    QVERIFY(!info.hasLUMBackend());
    QCOMPARE(info.getPlatform(), Platform::Other);
    QCOMPARE(int(SystemInfo().getPlatform()), 1);
#if defined(__x86_64__)
    QCOMPARE(info.getTargetArchitecture(), SystemInfo::X86_64);
    QVERIFY(info.requireEhFrameHdrSection());
#elif defined(__aarch64__)
    QCOMPARE(info.getTargetArchitecture(), SystemInfo::AARCH64);
    QVERIFY(!info.requireEhFrameHdrSection());
#endif
    QCOMPARE(info.xmlDefaultDebugger(), QString("gdb"));
    QCOMPARE(info.hostname(), sc_hostname());
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // arguments. The variable is expected as literal text, not expanded.
    QCOMPARE(info.getPreloadPaths(), (QStringList {"$STRIX_TOOLS_PATH/lib/64",
                                                   "$STRIX_TOOLS_PATH/lum/metrics"}));
    // Signals 1 to 31 without gaps, which lets signalTable find number n at index n - 1.
    QCOMPARE(info.initialSignals().size(), 31);
}

void TestSystemInfo::signalTable_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("disposition");

    // Linux numbers.
    QTest::newRow("1") << 1 << "SIGHUP" << "stop";
    QTest::newRow("7") << 7 << "SIGBUS" << "stop";
    QTest::newRow("10") << 10 << "SIGUSR1" << "ignore";
    QTest::newRow("11") << 11 << "SIGSEGV" << "stop";
    QTest::newRow("12") << 12 << "SIGUSR2" << "ignore";
    QTest::newRow("14") << 14 << "SIGALRM" << "ignore";
    QTest::newRow("16") << 16 << "SIGSTKFLT" << "stop";
    QTest::newRow("17") << 17 << "SIGCHLD" << "ignore";
    QTest::newRow("18") << 18 << "SIGCONT" << "ignore";
    QTest::newRow("19") << 19 << "SIGSTOP" << "ignore";
    QTest::newRow("20") << 20 << "SIGTSTP" << "ignore";
    QTest::newRow("23") << 23 << "SIGURG" << "ignore";
    QTest::newRow("26") << 26 << "SIGVTALRM" << "ignore";
    QTest::newRow("27") << 27 << "SIGPROF" << "ignore";
    QTest::newRow("28") << 28 << "SIGWINCH" << "ignore";
    QTest::newRow("29") << 29 << "SIGIO" << "ignore";
    QTest::newRow("30") << 30 << "SIGPWR" << "stop";
    QTest::newRow("31") << 31 << "SIGSYS" << "stop";
}

void TestSystemInfo::signalTable()
{
    QFETCH(int, number);
    const QList<Signal> table = SystemInfo::getInstance().initialSignals();
    // Row 11 reads index 10 and expects SIGSEGV there, so an entry missing earlier in the table
    // would shift the later rows and fail them.
    const Signal &entry = table.at(number - 1);
    QTEST(entry.shortName, "name");
    QTEST(entry.defaultDisposition, "disposition");
    // The description depends on the C library and locale, so it is fetched at run time instead of
    // being spelled out in the rows.
    QCOMPARE(entry.description, QString::fromLocal8Bit(::strsignal(number)));
}

void TestSystemInfo::shortSignalNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // Zero, a negative number and 32, the first one past the table, have no name.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("32") << 32 << QString();
    QTest::newRow("SIGSEGV") << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("SIGCHLD") << int(SIGCHLD) << "SIGCHLD";
    QTest::newRow("SIGKILL") << int(SIGKILL) << "SIGKILL";
}

void TestSystemInfo::shortSignalNames()
{
    QFETCH(int, number);
    const char *name = strshortsignal(number);
    // A null pointer is turned into a null QString first, matching the rows that expect no name.
    QTEST(name ? QString::fromLatin1(name) : QString(), "name");
}

void TestSystemInfo::architectureNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "x86";
    QTest::newRow("1") << 1 << "x86_64";
    // 2, 3 and 5 lie between named values, 8 and 99 beyond them; all have to give the fallback
    // text.
    QTest::newRow("2") << 2 << "unknown";
    QTest::newRow("3") << 3 << "unknown";
    QTest::newRow("4") << 4 << "s64fx";
    QTest::newRow("5") << 5 << "unknown";
    QTest::newRow("6") << 6 << "IA64";
    QTest::newRow("7") << 7 << "aarch64";
    QTest::newRow("8") << 8 << "unknown";
    QTest::newRow("99") << 99 << "unknown";
}

void TestSystemInfo::architectureNames()
{
    QFETCH(int, value);
    QTEST(SystemInfo::targetArchitectureToString(SystemInfo::TargetArchitecture(value)), "name");
}

void TestSystemInfo::smallHelpers()
{
    const SystemInfo &info = SystemInfo::getInstance();
    QCOMPARE(info.joinPreloads({}), QString());
    QCOMPARE(info.joinPreloads({"a", "b"}), QString("a:b"));
    // The name is wrapped as lib + name + .so, but an empty name has to stay empty and not become
    // "lib.so".
    QCOMPARE(SystemInfo::getMemoryDebuggingPreloadFilename("dmalloc", 64),
             QString("libdmalloc.so"));
    QCOMPARE(SystemInfo::getMemoryDebuggingPreloadFilename(QString(), 32), QString());
}

void TestSystemInfo::roundTrip()
{
    const SystemInfo &info = SystemInfo::getInstance();
    QDataStream in(recordOf(info));
    SystemInfo back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Reading must use up exactly what was written; a leftover byte would shift whatever follows
    // in a longer stream.
    QVERIFY(in.atEnd());
    QCOMPARE(back, info);
}

void TestSystemInfo::architectureTakesEightBytes()
{
    const QByteArray bytes = recordOf(SystemInfo::getInstance());
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    // Rebuilds the fields that precede the architecture, so that its offset is computed and not
    // hard-coded: the path list varies in length, the five flags take one byte each.
    out << SystemInfo::getInstance().getPreloadPaths() << true << false << false << false
        << SystemInfo::getInstance().isCray();
    QVERIFY(bytes.startsWith(head));
    QCOMPARE(bytes.mid(head.size(), 8),
             recordOf(qint64(SystemInfo::getInstance().getTargetArchitecture())));
    // Then the 31 signals with their count.
    QCOMPARE(bytes.mid(head.size() + 8, 4), QByteArray("\0\0\0\x1f", 4));
}

void TestSystemInfo::enumerationsTravelAsEightBytes()
{
    // The explicit length is needed because the literal contains zero bytes, at which a C string
    // would end. The most significant byte comes first, so 7 is seven zeros and then 07.
    QCOMPARE(recordOf(SystemInfo::AARCH64), QByteArray("\0\0\0\0\0\0\0\x07", 8));
    QCOMPARE(recordOf(ShutdownStep::Enum(12)), QByteArray("\0\0\0\0\0\0\0\x0c", 8));
    QCOMPARE(recordOf(TargetProcessor::Enum(3)), QByteArray("\0\0\0\0\0\0\0\x03", 8));

    // A 64-bit value is read back into its low 32 bits.
    QDataStream in(recordOf(qint64(0x100000009LL)));
    // Starts at 0 so that the 9 can only come from the stream: 0x100000009 is 2^32 + 9, and
    // dropping the upper half leaves 9.
    ShutdownStep::Enum step = ShutdownStep::Enum(0);
    in >> step;
    QCOMPARE(int(step), 9);

    QDataStream in2(recordOf(qint64(7)));
    SystemInfo::TargetArchitecture architecture = SystemInfo::Unknown;
    in2 >> architecture;
    QCOMPARE(architecture, SystemInfo::AARCH64);
}

void TestSystemInfo::shortRecordLeavesTargetUnchanged()
{
    const QByteArray bytes = recordOf(SystemInfo::getInstance());
    // 0 has no data at all, 5 stops one byte into the first path's length (after the 4-byte
    // count), 30 stops inside that path's 48 bytes of text, and the last lacks just the final
    // byte.
    for (int length : {0, 5, 30, int(bytes.size()) - 1}) {
        SystemInfo target;
        QDataStream in(bytes.left(length));
        in >> target;
        QVERIFY(in.status() != QDataStream::Ok);
        // Even when all but one byte could be read, no field may keep a value from the broken
        // record.
        QCOMPARE(target, SystemInfo());
    }
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
