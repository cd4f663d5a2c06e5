/*
 * Checks how KIVConfig routes single settings in and out: which block and key pairs it accepts,
 * what it warns about, and which blocks it exports for each level. Settings go in through
 * eatTriplet, readFromProperties or a prepared Level, and come out either through a getter or
 * through updateConfigMap, which fills the couples of the Level handed to it. Each test builds its
 * own ScratchStore, so nothing carries over from one row to the next. Where warnings matter, a
 * WarningLog is opened before the call and its content is compared as a whole, so an extra message
 * fails the test as well.
 */
#include "common/config/kivconfig.h"

#include "configblocktest.h"

#include <QTemporaryDir>
#include <QtTest>

using configblocktest::ScratchStore;
using configblocktest::WarningLog;

class tst_ConfigDispatch : public QObject
{
    Q_OBJECT

private slots:
    void routing_data();
    void routing();
    void emptyKeyNamesTheBlock();
    void historyBlockPadsItsList();
    void levelRouting_data();
    void levelRouting();
    void startupKeysByLevel_data();
    void startupKeysByLevel();
    void newerVersionKeepsUnknownCouples_data();
    void newerVersionKeepsUnknownCouples();
    void retiredCouplesStayWithTheirLevel_data();
    void retiredCouplesStayWithTheirLevel();
    void readFromProperties();
};

// One triplet and the warnings it gives ("" for none).
void tst_ConfigDispatch::routing_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning");
    // The key fills %1 and the block %2. For "k" in "no such block" the text reads: Configuration
    // key "k" in block "no such block" is not recognised.
    const QString unknown
        = QStringLiteral("Warning: Configuration key \"%1\" in block \"%2\" is not recognised.");
    // Accepted without a warning whatever the key, though levelRouting expects this block to be
    // missing from each export. The same goes for the gdbserver hosts below.
    QTest::newRow("attach list") << "attach list"
                                 << "anything"
                                 << "";
    QTest::newRow("gdbserver hosts") << "recently used gdbserver hosts"
                                     << "item1"
                                     << "";
    // This key is let through silently in a block that nobody handles, but the next row shows that
    // a block with its own handler, such as "startup", still reports it.
    QTest::newRow("set advanceoff, unowned block") << "nobody's"
                                                   << "set advanceoff"
                                                   << "";
    QTest::newRow("set advanceoff, known block")
        << "startup"
        << "set advanceoff" << unknown.arg("set advanceoff", "startup");
    QTest::newRow("unknown block") << "no such block"
                                   << "k" << unknown.arg("k", "no such block");
    QTest::newRow("version") << "version"
                             << "version"
                             << "";
    QTest::newRow("type") << "version"
                          << "type"
                          << "";
    QTest::newRow("other version key") << "version"
                                       << "other" << unknown.arg("other", "version");
    QTest::newRow("history item") << "recently used executables"
                                  << "item2"
                                  << "";
    // A history block takes its numbered items but not just any key: "bogus" is reported with the
    // name of the block.
    QTest::newRow("history other key")
        << "recently used find in files"
        << "bogus" << unknown.arg("bogus", "recently used find in files");
    QTest::newRow("editor block") << "editor"
                                  << "tab size"
                                  << "";
    QTest::newRow("editor unknown key") << "editor"
                                        << "bogus" << unknown.arg("bogus", "editor");
}

void tst_ConfigDispatch::routing()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, warning);
    ScratchStore store;
    WarningLog log;
    // The value is "4" for each row, since the rows are about the block and the key. It is given
    // at user level, even for blocks that levelRouting exports only at system level: the level
    // does not limit what is accepted.
    store.config->eatTriplet(KIVConfig::Level::User, block, key, QStringLiteral("4"));
    // An empty text stands for no warning, so it has to become an empty list and not a list with
    // one empty string.
    const QStringList expected = warning.isEmpty() ? QStringList() : QStringList {warning};
    QCOMPARE(log.take(), expected);
}

void tst_ConfigDispatch::emptyKeyNamesTheBlock()
{
    ScratchStore store;
    WarningLog log;
    // Calls the reporting method directly with an empty key. The message then speaks of the block
    // and leaves out the key, instead of showing a pair of empty quotes.
    store.config->unrecognised(QStringLiteral("odd"), QString(), QString());
    QCOMPARE(
        log.take(),
        QStringList {QStringLiteral("Warning: Configuration block \"odd\" is not recognised.")});
}

void tst_ConfigDispatch::historyBlockPadsItsList()
{
    ScratchStore store;
    // The third item is given to an empty list. Item numbers start at 1, so "item3" belongs at
    // index 2, and the two places before it are filled with empty strings.
    store.config->eatTriplet(KIVConfig::Level::System, QStringLiteral("recently used executables"),
                             QStringLiteral("item3"), QStringLiteral("/bin/c"));
    QCOMPARE(store.config->getRecentlyUsedExecutables()->items(),
             (QStringList {QString(), QString(), QStringLiteral("/bin/c")}));
    // The history blocks are exported at system level and not at user level, so the system level
    // is the one to ask for here.
    KIVConfig::Level level = store.config->systemLevel();
    store.config->updateConfigMap(level);
    const ConfigCouples written = level.couples.value(QStringLiteral("recently used executables"));
    // The empty places are written out too. Leaving them out would be a change in the format, as
    // the export is expected to hold all three numbered keys.
    QCOMPARE(written.keys(), (QStringList {"item1", "item2", "item3"}));
    QCOMPARE(written.value(QStringLiteral("item3")), QStringLiteral("/bin/c"));
}

// Blocks each level receives, and blocks it never receives.
void tst_ConfigDispatch::levelRouting_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList userBlocks
        = {"install",        "file index",        "parallel stack view", "cpc",
           "thread manager", "window layout",     "appearance",          "remote launch",
           "variables",      "local directories", "version control"};
    // These blocks appear at system level and in "all", but neither in a user nor in a session
    // export.
    const QStringList systemOnly = {"groups",
                                    "mpi",
                                    "attach",
                                    "node info",
                                    "remote directories",
                                    "recently used executables",
                                    "recently used arguments",
                                    "recently used mpi arguments",
                                    "recently used input files",
                                    "recently used working directories",
                                    "recently used find in files"};
    // Shared by the system and the session level, so a session can carry its own values for them.
    // Which "startup" keys go along is checked by startupKeysByLevel.
    const QStringList sessionBlocks
        = {"startup", "messages", "default breakpoints", "queue", "memory debugging"};
    // Blocks that no level exports, not even "all". Two of them, "attach list" and the gdbserver
    // hosts, are still accepted without a warning in the routing rows.
    const QStringList never
        = {"arguments", "directories", "visit", "attach list", "recently used gdbserver hosts"};
    QTest::newRow("user") << int(KIVConfig::Level::User) << userBlocks
                          << sessionBlocks + systemOnly + never;
    QTest::newRow("system") << int(KIVConfig::Level::System) << sessionBlocks + systemOnly
                            << userBlocks + never;
    QTest::newRow("session") << int(KIVConfig::Level::Session) << sessionBlocks
                             << userBlocks + systemOnly + never;
    QTest::newRow("all") << int(KIVConfig::Level::All) << userBlocks + systemOnly + sessionBlocks
                         << never;
}

// Exports a fresh store, so a block has to be written even when its settings were never changed
// from their defaults.
void tst_ConfigDispatch::levelRouting()
{
    QFETCH(int, type);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ScratchStore store;
    KIVConfig::Level level;
    level.type = KIVConfig::Level::Type(type);
    store.config->updateConfigMap(level);
    // The "version" block is part of each export: it carries the number 66 and the name of the
    // level asked for. The number has to change here when the format's version goes up.
    QCOMPARE(level.couples.value(QStringLiteral("version")).value(QStringLiteral("version")),
             QStringLiteral("66"));
    QCOMPARE(level.couples.value(QStringLiteral("version")).value(QStringLiteral("type")),
             KIVConfig::Level::toString(type));
    // QVERIFY2 prints the name of the block, because the loop would otherwise not tell which one
    // failed.
    for (const QString &block : present)
        QVERIFY2(level.couples.contains(block), qPrintable(block));
    for (const QString &block : absent)
        QVERIFY2(!level.couples.contains(block), qPrintable(block));
}

void tst_ConfigDispatch::startupKeysByLevel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    const int session = KIVConfig::Level::Session;
    const int system = KIVConfig::Level::System;
    QTest::newRow("session: processes") << session << "default number of processes" << true;
    QTest::newRow("session: working directory") << session << "working directory" << true;
    // The "startup" block goes to both levels, but not with the same keys. The shared directory
    // and the debugger limit are written at system level and left out of a session, while the
    // process count is written at both.
    QTest::newRow("session: shared directory") << session << "shared directory" << false;
    QTest::newRow("session: use findarch") << session << "use findarch" << false;
    QTest::newRow("session: max debuggers") << session << "max debuggers per node" << false;
    QTest::newRow("system: shared directory") << system << "shared directory" << true;
    QTest::newRow("system: max debuggers") << system << "max debuggers per node" << true;
    QTest::newRow("system: processes") << system << "default number of processes" << true;
}

void tst_ConfigDispatch::startupKeysByLevel()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(bool, present);
    ScratchStore store;
    KIVConfig::Level level;
    level.type = KIVConfig::Level::Type(type);
    store.config->updateConfigMap(level);
    // Looks for the key and not for its value, since a key such as the working directory may be
    // exported with an empty value.
    QCOMPARE(level.couples.value(QStringLiteral("startup")).contains(key), present);
}

void tst_ConfigDispatch::newerVersionKeepsUnknownCouples_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("kept");
    // 66 is the version this store writes itself, so it counts as known and unknown entries are
    // dropped. From 67 on the file comes from a newer program and its entries are kept; an older
    // file, such as 12, loses them.
    QTest::newRow("66") << 66 << false;
    QTest::newRow("67") << 67 << true;
    QTest::newRow("older") << 12 << false;
}

void tst_ConfigDispatch::newerVersionKeepsUnknownCouples()
{
    QFETCH(int, version);
    QFETCH(bool, kept);
    ScratchStore store;
    KIVConfig::Level level;
    level.type = KIVConfig::Level::User;
    // The version and the couples are filled in by hand, standing for what was found in a file.
    // They have to be there before updateConfigMap, which decides what to do with them.
    level.version = version;
    // Covers two cases: a block that is unknown as a whole, and an unknown key inside "cpc", a
    // block the user level does export. Both have to share the same fate.
    level.couples[QStringLiteral("hologram")].insert(QStringLiteral("depth"), QStringLiteral("3"));
    level.couples[QStringLiteral("cpc")].insert(QStringLiteral("future"), QStringLiteral("x"));
    store.config->updateConfigMap(level);
    QCOMPARE(level.couples.contains(QStringLiteral("hologram")), kept);
    QCOMPARE(level.couples.value(QStringLiteral("cpc")).contains(QStringLiteral("future")), kept);
    // A newer number is kept together with the entries, so 67 stays 67. Versions 66 and 12 both
    // come out as 66, since the couples are then entirely in the store's own format.
    QCOMPARE(level.couples.value(QStringLiteral("version")).value(QStringLiteral("version")),
             QString::number(kept ? version : 66));
}

// "mic offload" read at one level goes back to that level and to "all" only.
void tst_ConfigDispatch::retiredCouplesStayWithTheirLevel_data()
{
    QTest::addColumn<int>("readAt");
    QTest::addColumn<int>("writtenAt");
    QTest::addColumn<bool>("present");
    const int user = KIVConfig::Level::User;
    const int system = KIVConfig::Level::System;
    const int session = KIVConfig::Level::Session;
    const int all = KIVConfig::Level::All;
    QTest::newRow("user to user") << user << user << true;
    QTest::newRow("user to all") << user << all << true;
    QTest::newRow("user to system") << user << system << false;
    QTest::newRow("user to session") << user << session << false;
    // A setting read at "all" is not tied to a single level and goes out at the system and the
    // user level as well.
    QTest::newRow("all to system") << all << system << true;
    QTest::newRow("all to user") << all << user << true;
}

void tst_ConfigDispatch::retiredCouplesStayWithTheirLevel()
{
    QFETCH(int, readAt);
    QFETCH(int, writtenAt);
    QFETCH(bool, present);
    ScratchStore store;
    // The "messages" block is not part of a plain user export, so in the row "user to user" it is
    // the retired key itself that brings the block in.
    store.config->eatTriplet(KIVConfig::Level::Type(readAt), QStringLiteral("messages"),
                             QStringLiteral("mic offload"), QStringLiteral("yes"));
    KIVConfig::Level level;
    level.type = KIVConfig::Level::Type(writtenAt);
    store.config->updateConfigMap(level);
    // A missing block, a missing key and an empty value all read as an empty string here, which is
    // why the value given above is "yes" and not empty.
    QCOMPARE(level.couples.value(QStringLiteral("messages")).value(QStringLiteral("mic offload")),
             present ? QStringLiteral("yes") : QString());
}

void tst_ConfigDispatch::readFromProperties()
{
    ScratchStore store;
    WarningLog log;
    // A property name has the form "block|key". The first one shows that spaces around both parts
    // are trimmed. The second has three parts and the third has no bar at all; both are skipped
    // without a warning.
    store.config->readFromProperties(
        {{QStringLiteral(" startup | default number of nodes "), QStringLiteral("6")},
         {QStringLiteral("startup|default number of nodes|x"), QStringLiteral("7")},
         {QStringLiteral("no bar"), QStringLiteral("8")}});
    // The malformed second name begins with the same block and key, so a count of 7 would mean
    // that its extra part had been ignored instead of the whole entry.
    QCOMPARE(store.config->getNumNodes(), 6);
    QVERIFY(log.take().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ConfigDispatch)
#include "tst_configdispatch.moc"
