/*
 * Tests MemoryDebugger against a temporary install directory, a temporary configuration and, where
 * ranks matter, a scripted back end that records what was sent. Before each test init() writes an
 * empty suppressions file and builds the configuration and the portal; a test that needs ranks
 * then creates its own SessionFixture. Settings have to be in place before a MemoryDebugger is
 * constructed, because the constructor already reads the suppressions file. The tests then compare
 * the option strings, the recorded commands, the logged messages or the written XML with exact
 * expectations.
 */
#include "debugger/memory/memorydebugger.h"

#include "common/config/kivconfig.h"
#include "debugger/memory/memkindutil.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/tests/sessionfixture.h"
#include "testing/installedportal.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

// The level table, the option string of the configured settings, the
// sending of settings and suppressions to the ranks, and the suppressions
// files of the install directory and the session file.
class TestMemoryDebugger : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for data-driven
    // tests around each row, so no row sees the file or the configuration object of the row
    // before.
    void init();
    void cleanup();
    void nameForLevel_data();
    void nameForLevel();
    void dmallocOptions_data();
    void dmallocOptions();
    void subsetGetsSettingsOthersOnlySuppressions();
    void eachRankIsToldOnceWhenItAppears();
    void suppressionsFile_data();
    void suppressionsFile();
    void missingDefaultsAreReportedWhileMemoryDebuggingIsOn_data();
    void missingDefaultsAreReportedWhileMemoryDebuggingIsOn();
    void duplicateSuppressionIsSentButNotSavedAgain();
    void sessionFileRoundTrip();
    void filterText();

private:
    // The installed file "share/suppressions"; a null text: no file.
    void installSuppressions(const QString &text);
    QList<ScriptedBackend::Sent> sentSettings() const;

    // Lives as long as the test object, so the directory is shared by the tests and what they
    // leave in it stays until init() overwrites it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<InstalledPortal> mPortal;
    std::unique_ptr<SessionFixture> mFixture;
};

void TestMemoryDebugger::init()
{
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // QFile does not create directories, so the path must exist before installSuppressions() opens
    // the file.
    QDir(mDir.path()).mkpath(QStringLiteral("install/share"));
    installSuppressions(QStringLiteral("<suppressions/>"));
    mPortal = std::make_unique<InstalledPortal>(mDir.filePath(QStringLiteral("install")),
                                                mDir.filePath(QStringLiteral("user")),
                                                mDir.path());
}

void TestMemoryDebugger::cleanup()
{
    // Taken down in the reverse order of creation: the fixture made by a test goes first, the
    // configuration last.
    mFixture.reset();
    mPortal.reset();
    mConfig.reset();
    // dmallocOptions() may have set the variable. It is unset before the cache is dropped, so that
    // a later test cannot pick up the old value.
    qunsetenv("STRIX_DMALLOC_DEBUG_LOG");
    discardEnvCache();
}

void TestMemoryDebugger::installSuppressions(const QString &text)
{
    QFile file(mDir.filePath(QStringLiteral("install/share/suppressions")));
    // Truncating matters because init() has already written a file, and a shorter text would
    // otherwise leave its end behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Dereferences mFixture, so only a test that has created a SessionFixture may call it.
QList<ScriptedBackend::Sent> TestMemoryDebugger::sentSettings() const
{
    return mFixture->backend.sentNamed(QStringLiteral("set memory debugging settings"));
}

void TestMemoryDebugger::nameForLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("options");
    QTest::newRow("none") << "none" << "Fast" << "basic";
    QTest::newRow("runtime") << "runtime" << "Fast / Balanced" << "basic,check-fence,free-protect";
    QTest::newRow("low") << "low" << "Balanced"
                         << "basic,check-fence,free-protect,free-blank,alloc-blank";
    QTest::newRow("medium") << "medium" << "Balanced / Thorough"
                            << "check-fence,check-heap,realloc-copy,free-protect,free-blank,"
                               "alloc-blank";
    QTest::newRow("high") << "high" << "Thorough"
                          << "check-fence,check-heap,check-blank,check-funcs,realloc-copy,"
                             "free-protect,free-blank,alloc-blank";
    // Only the first colon separates the level from its options; the one before "x" belongs to the
    // options.
    QTest::newRow("custom keeps later colons") << "custom:check-fence:x" << "Custom"
                                               << "check-fence:x";
    // A null QString as the name means that the level is not recognised; "High" is not "high".
    QTest::newRow("case matters") << "High" << QString() << QString();
    QTest::newRow("empty") << "" << QString() << QString();
}

void TestMemoryDebugger::nameForLevel()
{
    QFETCH(QString, level);
    QFETCH(QString, name);
    QFETCH(QString, options);
    QCOMPARE(MemoryDebugger::nameForLevel(level), name);
    // QCOMPARE treats a null and an empty QString as equal, so nullness needs a check of its own.
    QCOMPARE(MemoryDebugger::nameForLevel(level).isNull(), name.isNull());
    QCOMPARE(MemoryDebugger::optionsForLevel(level), options);
}

void TestMemoryDebugger::dmallocOptions_data()
{
    QTest::addColumn<QString>("level");
    // -1 leaves the item out, while 0 is a real value and gives "inter=0", as the last row shows.
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<qlonglong>("threshold"); // -1: not enabled
    QTest::addColumn<QString>("debugLog");
    QTest::addColumn<QString>("options");
    // "basic" comes from the level, the stack depth and the totals from the enabled backtraces.
    // The threshold item is present even when no threshold is enabled, then as -1.
    QTest::newRow("defaults") << "none" << -1 << "" << true << -1LL << ""
                              << "basic,stack-depth=50,cumulative-totals,threshold=-1";
    // Fixes the order of the items: level options, interval, guard options, backtrace items,
    // threshold.
    QTest::newRow("high, every item")
            << "high" << 100 << "check-guard-bottom,guard-pages=2" << true << 2000000000LL << ""
            << "check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,"
               "free-blank,alloc-blank,inter=100,check-guard-bottom,guard-pages=2,stack-depth=50,"
               "cumulative-totals,threshold=2000000000";
    // With no level options and no backtraces the string must not begin with a comma.
    QTest::newRow("empty custom list") << "custom:" << -1 << "" << false << -1LL << ""
                                       << "threshold=-1";
    // A stack depth in the custom list suppresses the default of 50, but cumulative-totals is
    // still added.
    QTest::newRow("custom keeps its depth")
            << "custom:check-heap,stack-depth=10" << -1 << "" << true << -1LL << ""
            << "check-heap,stack-depth=10,cumulative-totals,threshold=-1";
    // An unrecognised level contributes no items and does not stop the others from being written.
    QTest::newRow("unrecognised level") << "Medium" << -1 << "" << true << -1LL << ""
                                        << "stack-depth=50,cumulative-totals,threshold=-1";
    // The variable is set here, but the value "off" adds no debug item, unlike "yes" in the next
    // row.
    QTest::newRow("debug log off") << "none" << -1 << "" << false << -1LL << "off"
                                   << "basic,threshold=-1";
    QTest::newRow("debug log on") << "none" << 0 << "" << false << 90LL << "yes"
                                  << "basic,inter=0,debug=0x2000000,threshold=90";
}

void TestMemoryDebugger::dmallocOptions()
{
    QFETCH(QString, level);
    QFETCH(int, interval);
    QFETCH(QString, guard);
    QFETCH(bool, backtraces);
    QFETCH(qlonglong, threshold);
    QFETCH(QString, debugLog);
    // An empty column leaves the variable unset, which differs from setting it to an empty text.
    if (!debugLog.isEmpty())
        qputenv("STRIX_DMALLOC_DEBUG_LOG", debugLog.toUtf8());
    // Must follow qputenv(), so that a value cached earlier is not used in place of the new one.
    discardEnvCache();
    mConfig->setMemoryDebuggingSetting(level);
    mConfig->setMemoryDebuggingInterval(interval);
    mConfig->setMemoryDebuggingGuardPageOptions(guard);
    mConfig->setMemoryDebuggingBacktracesEnabled(backtraces);
    mConfig->setMemoryDebuggingThresholdEnabled(threshold >= 0);
    if (threshold >= 0)
        mConfig->setMemoryDebuggingThreshold(threshold);
    // Declared before memory and therefore destroyed after it, so the parent outlives the object
    // that was given a pointer to it.
    QWidget parent;
    MemoryDebugger memory(&parent);
    QTEST(memory.dmallocOptions(), "options");
}

void TestMemoryDebugger::subsetGetsSettingsOthersOnlySuppressions()
{
    installSuppressions(QStringLiteral("<suppressions><suppression><frame>0</frame><position>"
                                       "<function>compute</function></position></suppression>"
                                       "</suppressions>"));
    // Eight ranks, with the subset set to the first four, give both groups something to receive.
    mFixture = std::make_unique<SessionFixture>(8);
    mConfig->setMemoryDebuggingSubset(ranks("0-3"));
    QWidget parent;
    MemoryDebugger memory(&parent);
    // Drops whatever was sent during construction, so that only the commands of sendSettings() are
    // looked at.
    mFixture->backend.clearSent();
    memory.sendSettings(VProcess::getAllRanks());
    const QList<ScriptedBackend::Sent> sent = sentSettings();
    CompactSet<int> withSettings;
    CompactSet<int> without;
    for (const ScriptedBackend::Sent &command : sent) {
        // Both groups must get the installed suppression, written as frame and function:
        // "0,compute".
        QCOMPARE(command.parameters.value(QStringLiteral("suppressions")).toStringList(),
                 QStringList{"0,compute"});
        // The ranks are collected by whether a command has the "settings" key. Uniting them keeps
        // the test independent of how many commands the ranks are split over.
        if (command.parameters.contains(QStringLiteral("settings")))
            withSettings.unite(command.nodes);
        else
            without.unite(command.nodes);
    }
    QCOMPARE(withSettings, ranks("0-3"));
    QCOMPARE(without, ranks("4-7"));
}

void TestMemoryDebugger::eachRankIsToldOnceWhenItAppears()
{
    mFixture = std::make_unique<SessionFixture>(8);
    QWidget parent;
    MemoryDebugger memory(&parent);
    mFixture->backend.clearSent();
    // The first call finds all eight ranks untold. sentRanks() must then hold them, which is why
    // the same call further down sends nothing.
    memory.numProcsChanged();
    CompactSet<int> told;
    for (const ScriptedBackend::Sent &command : sentSettings())
        told.unite(command.nodes);
    QCOMPARE(told, ranks("0-7"));
    QCOMPARE(memory.sentRanks(), ranks("0-7"));
    mFixture->backend.clearSent();
    memory.numProcsChanged();
    // Emptied so that ranks from the first round cannot hide what the second call sent.
    told = CompactSet<int>();
    for (const ScriptedBackend::Sent &command : sentSettings())
        told.unite(command.nodes);
    QVERIFY(told.isEmpty());
    // A settings change reaches every rank again.
    mFixture->backend.clearSent();
    // told is known to be empty here, because the check above would have ended the test otherwise,
    // so it needs no second reset.
    memory.settingsChanged();
    for (const ScriptedBackend::Sent &command : sentSettings())
        told.unite(command.nodes);
    QCOMPARE(told, ranks("0-7"));
    QCOMPARE(memory.sentRanks(), ranks("0-7"));
}

void TestMemoryDebugger::suppressionsFile_data()
{
    QTest::addColumn<QString>("text"); // null: no file
    QTest::addColumn<QStringList>("suppressions");
    QTest::addColumn<QString>("message");
    // The null text makes suppressionsFile() remove the file that init() wrote.
    QTest::newRow("missing") << QString() << QStringList() << "Can't open suppressions file";
    QTest::newRow("not XML") << "<suppressions><suppression>" << QStringList()
                             << "Error parsing suppressions file";
    // The expected text joins frame, function, file and line with commas. The null message means
    // that no error is expected.
    QTest::newRow("valid") << "<suppressions><suppression><frame>2</frame><position>"
                              "<function>f</function><file>a.c</file><line>12</line>"
                              "</position></suppression></suppressions>"
                           << QStringList{"2,f,a.c,12"} << QString();
    // Reported as invalid yet kept: the missing line reads as 0, and the empty function leaves two
    // commas in a row. The root element is "s" here, so its name does not decide whether entries
    // are read.
    QTest::newRow("file without line is kept with line 0")
            << "<s><suppression><frame>1</frame><position><file>b.c</file></position>"
               "</suppression></s>"
            << QStringList{"1,,b.c,0"} << "Error validating suppressions file";
    // An entry without a position is dropped, but reading goes on and the valid entry after it is
    // still taken.
    QTest::newRow("no position skipped, the next read")
            << "<s><suppression><frame>1</frame></suppression><suppression><frame>3</frame>"
               "<position><function>g</function></position></suppression></s>"
            << QStringList{"3,g"} << "Error validating suppressions file";
    QTest::newRow("no frame skipped")
            << "<s><suppression><position><function>g</function></position></suppression></s>"
            << QStringList() << "Error validating suppressions file";
    // An unreadable frame number does not drop the entry, whereas a missing frame element, as in
    // the row above, does.
    QTest::newRow("frame not a number reads 0")
            << "<s><suppression><frame>x</frame><position><function>g</function></position>"
               "</suppression></s>"
            << QStringList{"0,g"} << "Error validating suppressions file";
    // An empty position is still a position, so the entry is kept with nothing after the comma.
    QTest::newRow("neither function nor file")
            << "<s><suppression><frame>1</frame><position/></suppression></s>"
            << QStringList{"1,"} << "Error validating suppressions file";
    // The second, equal entry is dropped without a message, so a duplicate does not count as an
    // error.
    QTest::newRow("duplicates kept once")
            << "<s><suppression><frame>1</frame><position><function>g</function></position>"
               "</suppression><suppression><frame>1</frame><position><function>g</function>"
               "</position></suppression></s>"
            << QStringList{"1,g"} << QString();
}

void TestMemoryDebugger::suppressionsFile()
{
    QFETCH(QString, text);
    QFETCH(QStringList, suppressions);
    QFETCH(QString, message);
    if (text.isNull())
        QFile::remove(mDir.filePath(QStringLiteral("install/share/suppressions")));
    else
        installSuppressions(text);
    // Must be set up before the MemoryDebugger is constructed, since that is when the message is
    // logged. Qt Test fails the test if an announced message never comes, so this also checks that
    // the error is reported. The pattern leaves open what follows the colon.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QRegularExpression::escape(message) + ": .*"));
    // Memory debugging on: every failure is told.
    mConfig->setMemoryDebuggingEnabled(true);
    QWidget parent;
    MemoryDebugger memory(&parent);
    QCOMPARE(memory.suppressions().toStringList(), suppressions);
}

namespace {

// The critical messages logged while one is alive; the others go on to
// the handler before it.
class CriticalMessages
{
public:
    // The collector is set before the handler is installed, because handle() dereferences it
    // without a check. Only one object may be alive at a time, as a second would take over the
    // shared pointer.
    CriticalMessages()
    {
        sCollector = this;
        mPrevious = qInstallMessageHandler(&CriticalMessages::handle);
    }
    // The reverse order of the constructor: the earlier handler is back in place before the
    // pointer becomes null.
    ~CriticalMessages()
    {
        qInstallMessageHandler(mPrevious);
        sCollector = nullptr;
    }
    int count(const QString &start) const
    {
        int found = 0;
        for (const QString &message : mMessages)
            found += message.startsWith(start) ? 1 : 0;
        return found;
    }

private:
    // Static because qInstallMessageHandler() takes a plain function pointer, so the object is
    // reached through sCollector. Critical messages are stored and not passed on.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtCriticalMsg)
            sCollector->mMessages << text;
        else if (sCollector->mPrevious)
            sCollector->mPrevious(type, context, text);
    }

    static CriticalMessages *sCollector;
    QtMessageHandler mPrevious = nullptr;
    QStringList mMessages;
};

CriticalMessages *CriticalMessages::sCollector = nullptr;

} // namespace

void TestMemoryDebugger::missingDefaultsAreReportedWhileMemoryDebuggingIsOn_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("thisRunOn");
    QTest::addColumn<bool>("thisRunOff");
    QTest::addColumn<int>("reported");
    QTest::newRow("off") << false << false << false << 0;
    QTest::newRow("on") << true << false << false << 1;
    QTest::newRow("on for this run") << false << true << false << 1;
    // Switching off for this run wins over the enabled setting, so nothing is reported.
    QTest::newRow("off for this run") << true << false << true << 0;
}

void TestMemoryDebugger::missingDefaultsAreReportedWhileMemoryDebuggingIsOn()
{
    QFETCH(bool, enabled);
    QFETCH(bool, thisRunOn);
    QFETCH(bool, thisRunOff);
    QFETCH(int, reported);
    const QString unreadable = QStringLiteral("Can't open suppressions file: ");
    // init() has just written this file; removing it is what makes loading the defaults fail.
    QFile::remove(mDir.filePath(QStringLiteral("install/share/suppressions")));
    mConfig->setMemoryDebuggingEnabled(enabled);
    mConfig->setMemoryDebuggingTemporarilyEnabled(thisRunOn);
    mConfig->setMemoryDebuggingTemporarilyDisabled(thisRunOff);
    // Must exist before memory, whose constructor may already log the message.
    CriticalMessages messages;
    QWidget parent;
    MemoryDebugger memory(&parent);
    QCOMPARE(messages.count(unreadable), reported);
    QVERIFY(memory.suppressions().isEmpty());
    // Switched on later, the missing file is told then, once.
    mConfig->setMemoryDebuggingTemporarilyDisabled(false);
    mConfig->setMemoryDebuggingEnabled(true);
    // Called twice to show that the report is not repeated. For "off" the first call logs it; for
    // "on" the constructor already did and neither call adds one. The total is 1 for every row.
    memory.settingsChanged();
    memory.settingsChanged();
    QCOMPARE(messages.count(unreadable), 1);
    // Another file asked for by name is always told of.
    memory.loadSuppressions(mDir.filePath(QStringLiteral("elsewhere")));
    QCOMPARE(messages.count(unreadable), 2);
}

void TestMemoryDebugger::duplicateSuppressionIsSentButNotSavedAgain()
{
    mFixture = std::make_unique<SessionFixture>(4);
    QWidget parent;
    MemoryDebugger memory(&parent);
    // The spy spans both rounds of the loop, while the recorded commands are cleared in each.
    QSignalSpy saves(&memory, &MemoryDebugger::saveSessionRequested);
    const Suppression suppression(1, Position(QStringLiteral("compute"), QStringLiteral("a.c"), 7,
                                              -1, 0));
    for (int i = 0; i < 2; ++i) {
        mFixture->backend.clearSent();
        memory.addSuppression(suppression);
        const QList<ScriptedBackend::Sent> sent = sentSettings();
        // Each round must send exactly one command, to all four ranks and without settings, even
        // when the suppression is already known.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().nodes, ranks("0-3"));
        QVERIFY(!sent.first().parameters.contains(QStringLiteral("settings")));
        QCOMPARE(sent.first().parameters.value(QStringLiteral("suppressions")).toStringList(),
                 QStringList{"1,compute,a.c,7"});
    }
    // Two additions but one request to save: the second changes nothing that the session file
    // would hold.
    QCOMPARE(saves.count(), 1);
}

void TestMemoryDebugger::sessionFileRoundTrip()
{
    QWidget parent;
    MemoryDebugger memory(&parent);
    // Without a file no line is written, and none is read back.
    memory.addSuppression(
            Suppression(0, Position(QStringLiteral("main"), QString(), 0, -1, 0)));
    // The counterpart of the entry above: a file and a line without a function, so both optional
    // parts of a position are covered.
    memory.addSuppression(
            Suppression(2, Position(QString(), QStringLiteral("lib.c"), 40, -1, 0)));
    QString xml;
    {
        // The inner block ends the writer's life before the text is compared.
        QXmlStreamWriter writer(&xml);
        // saveToXml() writes only the suppression elements; the enclosing element is up to the
        // caller.
        writer.writeStartElement(QStringLiteral("memorydebugger"));
        memory.saveToXml(writer, true);
        writer.writeEndElement();
    }
    QCOMPARE(xml, QStringLiteral("<memorydebugger><suppression><frame>0</frame><position>"
                                 "<function>main</function></position></suppression>"
                                 "<suppression><frame>2</frame><position><file>lib.c</file>"
                                 "<line>40</line></position></suppression></memorydebugger>"));
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    // Starts from the empty installed file, so the suppressions compared below can only come from
    // the XML.
    MemoryDebugger other(&parent);
    QVERIFY(other.loadFromXml(document.documentElement(), false));
    QCOMPARE(other.suppressions(), memory.suppressions());
}

void TestMemoryDebugger::filterText()
{
    // The flag decides only whether the text ends in a comma.
    QCOMPARE(MemkindUtil::buildFilterText(true), QStringLiteral("processes,"));
    QCOMPARE(MemkindUtil::buildFilterText(false), QStringLiteral("processes"));
}

// Creates an application object, which the QWidget parents in these tests need.
QTEST_MAIN(TestMemoryDebugger)
#include "tst_memorydebugger.moc"
