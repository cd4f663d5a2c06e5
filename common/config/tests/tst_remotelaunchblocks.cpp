// The remote launch part of the settings store: the three blocks that carry
// the saved remote hosts, their conversion from the older per-host block,
// the current setting and its accessors.
#include "common/config/configfile.h"
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/utils/stringutils.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One setting in one line: name|host|path|private key|script|config|local
// source files|keep-alive|proxy through login.
QString describe(const RemoteLaunchSettings &s)
{
    // Six texts, a flag, a number and a flag, so a setting with nothing filled in gives
    // "||||||no|-30|no". The id is left out on purpose of comparison: settings read into another
    // store get other ids and still have to compare equal.
    return QStringList {s.name,
                        s.host,
                        s.path,
                        s.privateKeyPath,
                        s.script,
                        s.config,
                        s.localSourceFiles ? QStringLiteral("yes") : QStringLiteral("no"),
                        QString::number(s.keepAliveInterval),
                        s.proxyThroughLogin ? QStringLiteral("yes") : QStringLiteral("no")}
        .join(QLatin1Char('|'));
}

// One line for each setting, in list order, so a comparison also checks the order and the number
// of entries.
QStringList describe(const QList<RemoteLaunchSettings> &list)
{
    QStringList lines;
    for (const RemoteLaunchSettings &s : list)
        lines << describe(s);
    return lines;
}

// What an entry looks like when no line has set any of its fields. Rows use it for the places that
// are filled in below a higher entry number.
const QString defaultEntry = QStringLiteral("||||||no|-30|no");

// "key=value" lines (split at the first "="; an empty value is absent, as
// the file reader gives it).
using Couples = QStringList;

// Feeds the lines to one reader of the store, in the order given and at user level. The reader is
// passed as a member pointer, so the same loop serves the "remote hosts" block and the older
// per-host block.
void eat(KIVConfig &config,
         void (KIVConfig::*reader)(KIVConfig::Level::Type, const QString &, const QString &),
         const Couples &couples)
{
    for (const QString &couple : couples) {
        // For "h/path=a\=b" the key is "h/path" and the value "a\=b", as later equals signs stay
        // in the value. A text without any "=" gives -1, and then both left(-1) and mid(0) return
        // the whole text: "host01" arrives as key and as value.
        const int eq = couple.indexOf(QLatin1Char('='));
        const QString value = couple.mid(eq + 1);
        (config.*reader)(KIVConfig::Level::User, couple.left(eq),
                         value.isEmpty() ? QString() : value);
    }
}

// Collects the keys it is told about, in order of arrival, so a test can check both which key was
// announced and how often. The slot is connected by its name in a SLOT() text, so the compiler
// does not notice when the two no longer match.
class Listener : public QObject
{
    Q_OBJECT

public:
    QStringList heard;

public slots:
    void configChanged(const QString &key) { heard << key; }
};

} // namespace

// Most tests follow one of two paths. Reading goes from key and value lines through a reader into
// the store and out as describe() lines. Writing goes from the store into a ConfigMap, in some
// tests on through the file text and back into a second store. Each test and each data row starts
// with a store of its own, made in init().
class TestRemoteLaunchBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();

    void readRemoteHosts_data();
    void readRemoteHosts();
    void entryNumberLimit_data();
    void entryNumberLimit();
    void writeRemoteHosts();
    void hundredEntriesRoundTrip();
    void lineBreakInRawValueIsRefused_data();
    void lineBreakInRawValueIsRefused();

    void readHostSettings_data();
    void readHostSettings();
    void writeHostSettings();
    void hostSettingsValuesRoundTrip_data();
    void hostSettingsValuesRoundTrip();

    void remoteLaunchBlock();
    void remoteLaunchBlockUnknownKey();

    void legacyConversion_data();
    void legacyConversion();

    void userFileRoundTrip();
    void labelsAndCurrentSetting();
    void updateMatchesById();
    void notifications();

private:
    // A new store in place of the old one (there is one store at a time).
    KIVConfig &freshConfig();
    // Reads a whole user file into the store, as the start-up read does.
    bool readUserFile(const QString &text);

    // Members are destroyed in reverse order, so a store that is still held goes first, then the
    // directory with its files, and the globals last.
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestRemoteLaunchBlocks::initTestCase()
{
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    QVERIFY(m_dir.isValid());
    Portal::testOnly_updateInfo();
}

// Runs before every test function and every data row, so entries read by one row cannot show up in
// the next. Both file names lie in the temporary directory, away from the configuration of the
// user who runs the tests.
void TestRemoteLaunchBlocks::init()
{
    m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system.config")),
                                           m_dir.filePath(QStringLiteral("user.config")));
}

void TestRemoteLaunchBlocks::cleanup()
{
    m_config.reset();
}

KIVConfig &TestRemoteLaunchBlocks::freshConfig()
{
    // The old store has to be gone before the new one is constructed. Assigning directly in init()
    // would build the new store first and destroy the old one afterwards, so two would exist for a
    // moment. References to the old store are dangling after this call.
    cleanup();
    init();
    return *m_config;
}

// The text replaces whatever an earlier test left in the file. The result is false when the file
// cannot be opened as well as when the store fails to read it, so callers check it before looking
// at any setting.
bool TestRemoteLaunchBlocks::readUserFile(const QString &text)
{
    const QString path = m_dir.filePath(QStringLiteral("user.config"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    // Closing writes out what is still buffered; the store opens the file by name and would
    // otherwise find it incomplete.
    file.close();
    // The user level serves as a template, and only its file name is set here.
    KIVConfig::Level level = m_config->userLevel();
    level.fileName = path;
    return m_config->readFile(level);
}

void TestRemoteLaunchBlocks::defaults()
{
    KIVConfig &config = *m_config;
    // Taken before any setting is made in this test, as a base for the id check after the reset.
    const int before = RemoteLaunchSettings::ID;
    QVERIFY(!config.remoteLaunchEnabled());
    QVERIFY(config.getRemoteLaunchSettings().isEmpty());
    QCOMPARE(config.keepAlivePacketInterval(), -30);
    QVERIFY(config.getRemoteLaunchHostname().isNull());

    // Every part that the reset has to clear is first given a value other than its default: the
    // list, the current setting, the switch, and the stored "enabled" line, which is kept apart
    // from the switch.
    RemoteLaunchSettings saved;
    saved.host = QStringLiteral("h");
    config.setRemoteLaunchSettings({saved});
    config.setCurrentRemoteLaunchSettings(saved);
    config.setRemoteLaunchEnabled(true);
    config.eatRemoteLaunchCouple(KIVConfig::Level::User, QStringLiteral("enabled"),
                                 QStringLiteral("yes"));

    config.setUserDefaults();
    QVERIFY(!config.remoteLaunchEnabled());
    QVERIFY(config.getRemoteLaunchSettings().isEmpty());
    QVERIFY(config.getRemoteLaunchHostname().isNull());
    QCOMPARE(config.keepAlivePacketInterval(), -30);
    // A fresh current setting: a new id from the counter.
    QVERIFY(config.getRemoteLaunchId() > before + 1);
    QCOMPARE(config.getRemoteLaunchId(), RemoteLaunchSettings::ID);
    // The stored line is not visible through remoteLaunchEnabled(), so it is checked by writing
    // the block.
    ConfigMap map;
    config.writeRemoteLaunchKeys(map);
    QCOMPARE(map.value(QStringLiteral("remote launch")).value(QStringLiteral("enabled")),
             QStringLiteral("no"));
}

void TestRemoteLaunchBlocks::readRemoteHosts_data()
{
    QTest::addColumn<Couples>("couples");
    QTest::addColumn<QStringList>("expected");

    // The values are taken as they stand: the space in the host, "$HOME" and "~" are neither
    // changed nor expanded when the block is read.
    QTest::newRow("every field")
        << Couples {QStringLiteral("host01/name=cluster"),
                    QStringLiteral("host01/host=me@login gw"),
                    QStringLiteral("host01/path=/opt/strix"),
                    QStringLiteral("host01/private key path=$HOME/.ssh/id"),
                    QStringLiteral("host01/script=/etc/env.sh"),
                    QStringLiteral("host01/config=~/sys.config"),
                    QStringLiteral("host01/local source files=yes"),
                    QStringLiteral("host01/keepalive interval=15"),
                    QStringLiteral("host01/proxy through login=true")}
        << QStringList {QStringLiteral(
               "cluster|me@login gw|/opt/strix|$HOME/.ssh/id|/etc/env.sh|~/sys.config|yes|15|yes")};
    // The entry number is the position in the list. Naming entry 3 alone creates entries 1 and 2
    // with default values.
    QTest::newRow("only the name of entry 3")
        << Couples {QStringLiteral("host03/name=third")}
        << QStringList {defaultEntry, defaultEntry, QStringLiteral("third||||||no|-30|no")};
    // The lines may come in any order, and the number may be written with or without a leading
    // zero.
    QTest::newRow("any order") << Couples {QStringLiteral("host02/host=b"),
                                           QStringLiteral("host1/host=a")}
                               << QStringList {QStringLiteral("|a|||||no|-30|no"),
                                               QStringLiteral("|b|||||no|-30|no")};
    QTest::newRow("leading zeros")
        << Couples {QStringLiteral("host0002/path=/p")}
        << QStringList {defaultEntry, QStringLiteral("||/p||||no|-30|no")};
    // A value that is no number gives 0 and not the default of -30. The default remains only when
    // the key does not occur at all.
    QTest::newRow("keep-alive not a number")
        << Couples {QStringLiteral("host01/keepalive interval=soon")}
        << QStringList {QStringLiteral("||||||no|0|no")};
    // An empty value reaches the reader as a null text and also counts as 0.
    QTest::newRow("keep-alive absent") << Couples {QStringLiteral("host01/keepalive interval=")}
                                       << QStringList {QStringLiteral("||||||no|0|no")};
    QTest::newRow("keep-alive on") << Couples {QStringLiteral("host01/keepalive interval=45")}
                                   << QStringList {QStringLiteral("||||||no|45|no")};
    QTest::newRow("keep-alive off, 60 offered")
        << Couples {QStringLiteral("host01/keepalive interval=-60")}
        << QStringList {QStringLiteral("||||||no|-60|no")};
    // Only "yes" and "true" in lower case switch a flag on. The line for host02 still creates the
    // second entry, although its value changes nothing.
    QTest::newRow("flags: Yes, TRUE and 1 are false")
        << Couples {QStringLiteral("host01/local source files=Yes"),
                    QStringLiteral("host01/proxy through login=TRUE"),
                    QStringLiteral("host02/local source files=1")}
        << QStringList {defaultEntry, defaultEntry};
    QTest::newRow("flags: true and yes")
        << Couples {QStringLiteral("host01/local source files=true"),
                    QStringLiteral("host01/proxy through login=yes")}
        << QStringList {QStringLiteral("||||||yes|-30|yes")};
    // The entry is created from the number in the key, whether or not the field is known.
    QTest::newRow("unknown field still makes the entry")
        << Couples {QStringLiteral("host02/colour=red")}
        << QStringList {defaultEntry, defaultEntry};
    // Each key misses the form in one way: no digits, no number, no field, an empty field, text in
    // front, a sign, or the number 0, as entries count from 1. None of them may leave an entry
    // behind.
    QTest::newRow("keys that name no entry")
        << Couples {QStringLiteral("hostA/name=x"),    QStringLiteral("host/name=x"),
                    QStringLiteral("host01"),          QStringLiteral("host01/=x"),
                    QStringLiteral("xhost01/name=x"),  QStringLiteral("host-1/name=x"),
                    QStringLiteral("host00/name=zero")}
        << QStringList {};
}

void TestRemoteLaunchBlocks::readRemoteHosts()
{
    QFETCH(Couples, couples);
    QFETCH(QStringList, expected);
    eat(*m_config, &KIVConfig::eatRemoteHostsCouple, couples);
    QCOMPARE(describe(m_config->getRemoteLaunchSettings()), expected);
}

void TestRemoteLaunchBlocks::entryNumberLimit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("refused");

    // A single line for entry 1000 makes the list 1000 long, with 999 default entries ahead of the
    // named one.
    QTest::newRow("the limit") << QStringLiteral("host1000/name") << 1000 << false;
    QTest::newRow("one beyond") << QStringLiteral("host1001/name") << 0 << true;
    // The largest 32-bit int. Filling the list up to such a number would need billions of entries,
    // so the limit has to be tested before the list grows.
    QTest::newRow("huge") << QStringLiteral("host2147483647/host") << 0 << true;
    // Too many digits for an int, which must count as beyond the limit and not as a key of the
    // wrong form: the warning is expected here too.
    QTest::newRow("beyond any int") << QStringLiteral("host99999999999999999999/path") << 0 << true;
}

void TestRemoteLaunchBlocks::entryNumberLimit()
{
    QFETCH(QString, key);
    QFETCH(int, entries);
    QFETCH(bool, refused);

    // The message has to be announced before the call that causes it, and the test fails if it
    // never comes. The key is escaped because it becomes part of a regular expression.
    if (refused)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^Warning: Configuration key \"%1\" in block \"remote hosts\" is "
                               "ignored: remote hosts are numbered from 1 to 1000\\.$")
                    .arg(QRegularExpression::escape(key))));
    m_config->eatRemoteHostsCouple(KIVConfig::Level::User, key, QStringLiteral("x"));
    // A refused key leaves the list empty, without any filled-in entries.
    QCOMPARE(m_config->getRemoteLaunchSettings().size(), entries);
    // last() needs a list that is not empty, so the name is looked at only for accepted keys.
    if (!refused)
        QCOMPARE(m_config->getRemoteLaunchSettings().last().name, QStringLiteral("x"));
}

void TestRemoteLaunchBlocks::writeRemoteHosts()
{
    // The first setting fills every text field and the second almost none, so the block shows both
    // how values are written and what stands for missing ones.
    RemoteLaunchSettings a;
    a.name = QStringLiteral("cluster");
    a.host = QStringLiteral("login");
    a.path = QStringLiteral("/opt/strix");
    a.privateKeyPath = QStringLiteral("~/.ssh/id");
    a.script = QStringLiteral("/etc/env.sh");
    a.config = QStringLiteral("$HOME/sys.config");
    a.localSourceFiles = true;
    a.keepAliveInterval = 15;
    RemoteLaunchSettings b;
    b.host = QStringLiteral("other");
    b.proxyThroughLogin = true;
    m_config->setRemoteLaunchSettings({a, b});

    ConfigMap map;
    m_config->writeRemoteHostsKeys(map);
    // Nine keys for each entry, eighteen in all. Fields without a value and fields at their
    // default are written as well, flags as "yes" or "no". The texts appear without any escaping
    // in this block.
    const ConfigCouples expected {
        {QStringLiteral("host01/name"), QStringLiteral("cluster")},
        {QStringLiteral("host01/host"), QStringLiteral("login")},
        {QStringLiteral("host01/path"), QStringLiteral("/opt/strix")},
        {QStringLiteral("host01/private key path"), QStringLiteral("~/.ssh/id")},
        {QStringLiteral("host01/script"), QStringLiteral("/etc/env.sh")},
        {QStringLiteral("host01/config"), QStringLiteral("$HOME/sys.config")},
        {QStringLiteral("host01/local source files"), QStringLiteral("yes")},
        {QStringLiteral("host01/keepalive interval"), QStringLiteral("15")},
        {QStringLiteral("host01/proxy through login"), QStringLiteral("no")},
        {QStringLiteral("host02/name"), QString()},
        {QStringLiteral("host02/host"), QStringLiteral("other")},
        {QStringLiteral("host02/path"), QString()},
        {QStringLiteral("host02/private key path"), QString()},
        {QStringLiteral("host02/script"), QString()},
        {QStringLiteral("host02/config"), QString()},
        {QStringLiteral("host02/local source files"), QStringLiteral("no")},
        {QStringLiteral("host02/keepalive interval"), QStringLiteral("-30")},
        {QStringLiteral("host02/proxy through login"), QStringLiteral("yes")},
    };
    QCOMPARE(map.value(QStringLiteral("remote hosts")), expected);
    // The function fills in its own block and adds no other one to the map.
    QCOMPARE(map.keys(), QStringList {QStringLiteral("remote hosts")});
}

void TestRemoteLaunchBlocks::hundredEntriesRoundTrip()
{
    QList<RemoteLaunchSettings> list;
    // Each entry has a name and an interval of its own, so two entries that changed places would
    // show in the comparison at the end.
    for (int i = 1; i <= 100; ++i) {
        RemoteLaunchSettings s;
        s.name = QStringLiteral("entry %1").arg(i);
        s.keepAliveInterval = i;
        list << s;
    }
    m_config->setRemoteLaunchSettings(list);
    ConfigMap map;
    m_config->writeRemoteHostsKeys(map);
    const ConfigCouples block = map.value(QStringLiteral("remote hosts"));
    // 100 entries with nine keys each.
    QCOMPARE(block.size(), 900);
    // Numbers are padded to two digits and grow beyond that when needed. The width does not follow
    // the length of the list, so the first entry stays "host01" even among a hundred.
    QVERIFY(block.contains(QStringLiteral("host01/name")));
    QVERIFY(block.contains(QStringLiteral("host10/name")));
    QVERIFY(block.contains(QStringLiteral("host100/name")));
    QVERIFY(!block.contains(QStringLiteral("host001/name")));

    // Read back in the order a file gives them (host100 comes before host11).
    KIVConfig &fresh = freshConfig();
    for (auto it = block.cbegin(); it != block.cend(); ++it)
        fresh.eatRemoteHostsCouple(KIVConfig::Level::User, it.key(), it.value());
    QCOMPARE(describe(fresh.getRemoteLaunchSettings()), describe(list));
}

// Values of this block are written raw, so a line break would end the line, and the rest would be
// read as a line of its own: another entry in the first two rows, another block in the third.
void TestRemoteLaunchBlocks::lineBreakInRawValueIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line feed") << QStringLiteral("a\nhost02/host = injected");
    QTest::newRow("carriage return") << QStringLiteral("a\rhost02/host = injected");
    QTest::newRow("block") << QStringLiteral("a\n[remote launch]\nenabled = yes");
}

void TestRemoteLaunchBlocks::lineBreakInRawValueIsRefused()
{
    QFETCH(QString, name);
    RemoteLaunchSettings s;
    s.name = name;
    s.host = QStringLiteral("login");
    m_config->setRemoteLaunchSettings({s});

    ConfigMap map;
    m_config->writeRemoteHostsKeys(map);
    QStringList refused;
    const QString text = ConfigFile::toText(map, &refused);
    // Just the couple with the line break is left out of the text and reported by its key. The
    // other fields of the same entry are still written.
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused.first().contains(QLatin1String("host01/name")));

    ConfigMap back;
    QVERIFY(ConfigFile::parse(text, &back));
    // The version block is set aside, so that the check below sees only what came from the map. A
    // stray "remote launch" block from the third row would show up there.
    back.remove(QStringLiteral("version"));
    QCOMPARE(back.keys(), QStringList {QStringLiteral("remote hosts")});
    KIVConfig &fresh = freshConfig();
    const ConfigCouples block = back.value(QStringLiteral("remote hosts"));
    for (auto it = block.cbegin(); it != block.cend(); ++it)
        fresh.eatRemoteHostsCouple(KIVConfig::Level::User, it.key(), it.value());
    // The entry survives with its host and an empty name, and no second entry has appeared.
    QCOMPARE(describe(fresh.getRemoteLaunchSettings()),
             QStringList {QStringLiteral("|login|||||no|-30|no")});
}

void TestRemoteLaunchBlocks::readHostSettings_data()
{
    QTest::addColumn<Couples>("couples");
    QTest::addColumn<QStringList>("expected");

    // This older block has no field for a name or a private key, so the first and fourth places
    // stay empty. Its key for the configuration file is "config filename", where the newer block
    // has "config".
    QTest::newRow("every field") << Couples {QStringLiteral("login1/path=/opt/a"),
                                             QStringLiteral("login1/script=/s.sh"),
                                             QStringLiteral("login1/local source files=yes"),
                                             QStringLiteral("login1/keepalive interval=20"),
                                             QStringLiteral("login1/proxy through login=true"),
                                             QStringLiteral("login1/config filename=/c.cfg")}
                                 << QStringList {
                                        QStringLiteral("|login1|/opt/a||/s.sh|/c.cfg|yes|20|yes")};
    // There are no numbers here, so the first line that mentions a host decides its place: "b"
    // stays ahead of "a", and its later script line joins the existing entry.
    QTest::newRow("hosts in order of their first line")
        << Couples {QStringLiteral("b/path=/pb"), QStringLiteral("a/path=/pa"),
                    QStringLiteral("b/script=/sb")}
        << QStringList {QStringLiteral("|b|/pb||/sb||no|-30|no"),
                        QStringLiteral("|a|/pa||||no|-30|no")};
    // The host may contain slashes itself: "me@gw/inner/path" is the field "path" of the host
    // "me@gw/inner".
    QTest::newRow("split at the last slash")
        << Couples {QStringLiteral("me@gw/inner/path=/x")}
        << QStringList {QStringLiteral("|me@gw/inner|/x||||no|-30|no")};
    // In the file the host reads "a\,b". Hosts that differ only in case remain different hosts.
    QTest::newRow("host unescaped, case kept")
        << Couples {QStringLiteral("a\\,b/path=/x"), QStringLiteral("Login/path=/y")}
        << QStringList {QStringLiteral("|a,b|/x||||no|-30|no"),
                        QStringLiteral("|Login|/y||||no|-30|no")};
    // The file text /opt/a\,b\=c\"d\\e becomes /opt/a,b=c"d\e. Each backslash takes exactly the
    // next character with it.
    QTest::newRow("values unescaped")
        << Couples {QStringLiteral("h/path=/opt/a\\,b\\=c\\\"d\\\\e")}
        << QStringList {QStringLiteral("|h|/opt/a,b=c\"d\\e||||no|-30|no")};
    // A backslash at the very end, or before a character that has no special meaning, stays in the
    // value.
    QTest::newRow("lone backslash kept")
        << Couples {QStringLiteral("h/path=/opt/a\\"), QStringLiteral("h/script=\\q")}
        << QStringList {QStringLiteral("|h|/opt/a\\||\\q||no|-30|no")};
    // The file holds a backslash and a letter, two characters each; the value read has a real line
    // feed and a real carriage return.
    QTest::newRow("line breaks unescaped")
        << Couples {QStringLiteral("h/script=a\\nb\\rc")}
        << QStringList {QStringLiteral("|h|||a\nb\rc||no|-30|no")};
    QTest::newRow("keep-alive not a number") << Couples {QStringLiteral("h/keepalive interval=x")}
                                             << QStringList {QStringLiteral("|h|||||no|0|no")};
    QTest::newRow("flags read strictly") << Couples {QStringLiteral("h/local source files=Yes"),
                                                     QStringLiteral("h/proxy through login=1")}
                                         << QStringList {QStringLiteral("|h|||||no|-30|no")};
    QTest::newRow("unknown field still makes the host")
        << Couples {QStringLiteral("h/colour=red")}
        << QStringList {QStringLiteral("|h|||||no|-30|no")};
    // Without a slash there is no telling host and field apart, so the line creates nothing.
    QTest::newRow("no slash") << Couples {QStringLiteral("login=/x")} << QStringList {};
}

void TestRemoteLaunchBlocks::readHostSettings()
{
    QFETCH(Couples, couples);
    QFETCH(QStringList, expected);
    eat(*m_config, &KIVConfig::eatRemoteLaunchHostSettingsCouple, couples);
    // The legacy list shows through the conversion of an old file.
    m_config->migrateLegacyRemoteHosts();
    QCOMPARE(describe(m_config->getRemoteLaunchSettings()), expected);
}

void TestRemoteLaunchBlocks::writeHostSettings()
{
    // The host is given unescaped in the keys and the file name escaped in its value. Both have to
    // be written escaped.
    eat(*m_config, &KIVConfig::eatRemoteLaunchHostSettingsCouple,
        Couples {QStringLiteral("a,b/path=/opt/x"), QStringLiteral("a,b/keepalive interval=10"),
                 QStringLiteral("c/config filename=/c\\,d")});
    ConfigMap map;
    m_config->writeRemoteLaunchHostSettingsKeys(map);
    // "config filename" is written only for a host that has one: five keys for "a,b" and six for
    // "c". The other fields are always there, if need be with an empty value or the default.
    const ConfigCouples expected {
        {QStringLiteral("a\\,b/path"), QStringLiteral("/opt/x")},
        {QStringLiteral("a\\,b/script"), QString()},
        {QStringLiteral("a\\,b/local source files"), QStringLiteral("no")},
        {QStringLiteral("a\\,b/keepalive interval"), QStringLiteral("10")},
        {QStringLiteral("a\\,b/proxy through login"), QStringLiteral("no")},
        {QStringLiteral("c/path"), QString()},
        {QStringLiteral("c/script"), QString()},
        {QStringLiteral("c/local source files"), QStringLiteral("no")},
        {QStringLiteral("c/keepalive interval"), QStringLiteral("-30")},
        {QStringLiteral("c/proxy through login"), QStringLiteral("no")},
        {QStringLiteral("c/config filename"), QStringLiteral("/c\\,d")},
    };
    const ConfigCouples written = map.value(QStringLiteral("remote launch host settings"));
    // Comparing the keys first catches surplus ones too, which the loop over the expected couples
    // would not notice.
    QCOMPARE(written.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(written.value(it.key()).isEmpty() ? QString() : written.value(it.key()),
                 it.value());
    // Not part of the user's saved list until an old file is converted.
    QVERIFY(m_config->getRemoteLaunchSettings().isEmpty());
}

void TestRemoteLaunchBlocks::hostSettingsValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("/opt/strix");
    QTest::newRow("special") << QStringLiteral("a,b=c\"d\\e");
    // Written without escaping, this value would become three lines, the last of them a block
    // heading.
    QTest::newRow("line feed") << QStringLiteral("first\nsecond = 2\n[startup]");
    QTest::newRow("carriage return") << QStringLiteral("first\rsecond = 2");
    QTest::newRow("both") << QStringLiteral("a\r\nb\n\rc");
    QTest::newRow("trailing backslash") << QStringLiteral("/opt/a\\");
    // The value holds a backslash followed by the letter n, which must not turn into a line feed
    // on the way.
    QTest::newRow("backslash n") << QStringLiteral("C:\\new\\r");
}

// Through the whole file text: a value with line breaks stays one couple and
// reads back as it was.
void TestRemoteLaunchBlocks::hostSettingsValuesRoundTrip()
{
    QFETCH(QString, value);
    // The value is put into the form it has in a file. Carriage returns are replaced after the map
    // has been applied, so the backslash added for them is not escaped a second time.
    const QString escapedValue
        = StringUtils::escapeSpecialCharacters(value, KIVConfig::remoteLaunchEscapeMap)
              .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    eat(*m_config, &KIVConfig::eatRemoteLaunchHostSettingsCouple,
        Couples {QStringLiteral("login/script=") + escapedValue,
                 QStringLiteral("login/config filename=") + escapedValue});
    ConfigMap map;
    m_config->writeRemoteLaunchHostSettingsKeys(map);
    QStringList refused;
    const QString text = ConfigFile::toText(map, &refused);
    // Nothing is refused in this block, in contrast to "remote hosts", because line breaks are
    // already escaped when the couples reach the text.
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));

    ConfigMap back;
    QVERIFY(ConfigFile::parse(text, &back));
    back.remove(QStringLiteral("version"));
    QCOMPARE(back.keys(), QStringList {QStringLiteral("remote launch host settings")});
    // Path, script, two flags, interval and configuration file name. More than six would mean that
    // part of a value had been taken for a line.
    QCOMPARE(back.value(QStringLiteral("remote launch host settings")).size(), 6);

    KIVConfig &fresh = freshConfig();
    const ConfigCouples block = back.value(QStringLiteral("remote launch host settings"));
    for (auto it = block.cbegin(); it != block.cend(); ++it)
        fresh.eatRemoteLaunchHostSettingsCouple(KIVConfig::Level::User, it.key(), it.value());
    fresh.migrateLegacyRemoteHosts();
    const QList<RemoteLaunchSettings> list = fresh.getRemoteLaunchSettings();
    // One host and both values equal to the start value: neither field may have lost or gained a
    // character.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().host, QStringLiteral("login"));
    QCOMPARE(list.first().script, value);
    QCOMPARE(list.first().config, value);
}

void TestRemoteLaunchBlocks::remoteLaunchBlock()
{
    // A complete file with a current version, so the block goes through the same reading as at
    // start-up and no conversion is involved.
    QVERIFY(readUserFile(QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = user\n\n"
                                        "[remote launch]\nenabled = yes\npath = /opt/old\n")));
    // Stored only: remote launch always starts off.
    QVERIFY(!m_config->remoteLaunchEnabled());
    ConfigMap map;
    m_config->writeRemoteLaunchKeys(map);
    // The lines are written back as they were read, "enabled" included, although the switch itself
    // is off.
    const ConfigCouples expected {{QStringLiteral("enabled"), QStringLiteral("yes")},
                                  {QStringLiteral("path"), QStringLiteral("/opt/old")}};
    QCOMPARE(map.value(QStringLiteral("remote launch")), expected);

    // Only the exact spelling counts here as well: "Yes" is stored as off and written as "no".
    m_config->eatRemoteLaunchCouple(KIVConfig::Level::User, QStringLiteral("enabled"),
                                    QStringLiteral("Yes"));
    // Emptied so that the next check cannot find the couple from the first writing.
    map.clear();
    m_config->writeRemoteLaunchKeys(map);
    QCOMPARE(map.value(QStringLiteral("remote launch")).value(QStringLiteral("enabled")),
             QStringLiteral("no"));
}

void TestRemoteLaunchBlocks::remoteLaunchBlockUnknownKey()
{
    // An unknown key is reported with its block and otherwise passed over. The message must be
    // announced before the call.
    QTest::ignoreMessage(QtWarningMsg,
                         "Warning: Configuration key \"colour\" in block \"remote "
                         "launch\" is not recognised.");
    m_config->eatRemoteLaunchCouple(KIVConfig::Level::User, QStringLiteral("colour"),
                                    QStringLiteral("red"));
}

void TestRemoteLaunchBlocks::legacyConversion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("withSavedHosts");
    QTest::addColumn<QStringList>("expected");

    // The two hosts of the file text below, in file order, with defaults for the fields that the
    // text does not give.
    const QStringList legacy {QStringLiteral("|alpha|/opt/a||/a.sh||yes|20|no"),
                              QStringLiteral("|beta|/opt/b||||no|-30|yes")};
    QTest::newRow("version 47") << 47 << false << legacy;
    // 0 means that the text gets no version block at all. Such a file counts as old and is
    // converted.
    QTest::newRow("no version") << 0 << false << legacy;
    // The first version that is not converted: the same lines are read but do not enter the saved
    // list.
    QTest::newRow("version 48") << 48 << false << QStringList {};
    // Hosts that are already saved win. The older lines are neither added to them nor merged with
    // them.
    QTest::newRow("version 47 with saved hosts")
        << 47 << true << QStringList {QStringLiteral("saved|gamma|||||no|-30|no")};
}

// The legacy remote-host lines of an old file become the saved list.
void TestRemoteLaunchBlocks::legacyConversion()
{
    QFETCH(int, version);
    QFETCH(bool, withSavedHosts);
    QFETCH(QStringList, expected);

    QString text = QStringLiteral("Config File\n\n");
    if (version > 0)
        text += QStringLiteral("[version]\nversion = %1\ntype = user\n\n").arg(version);
    text += QStringLiteral("[remote launch host settings]\n"
                           "alpha/path = /opt/a\nalpha/script = /a.sh\n"
                           "alpha/local source files = yes\nalpha/keepalive interval = 20\n"
                           "beta/path = /opt/b\nbeta/proxy through login = yes\n");
    if (withSavedHosts)
        text += QStringLiteral("\n[remote hosts]\nhost01/name = saved\nhost01/host = gamma\n");
    // The conversion is part of reading the file; unlike in readHostSettings(), nothing calls it
    // here.
    QVERIFY(readUserFile(text));
    QCOMPARE(describe(m_config->getRemoteLaunchSettings()), expected);
    // Legacy settings have no names: they are labelled by their hosts.
    if (!withSavedHosts && !expected.isEmpty())
        QCOMPARE(m_config->getKnownRemoteLaunchHostnameLabels(),
                 (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
}

// The three blocks go to the user file only, and come back as they were read.
void TestRemoteLaunchBlocks::userFileRoundTrip()
{
    // The version is past the point where older lines are converted, so each block has to come
    // back by itself. The older host is "Old,Host", with a backslash in its path and a carriage
    // return in its file name once unescaped.
    QVERIFY(
        readUserFile(QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = user\n\n"
                                    "[remote launch]\nenabled = yes\npath = /opt/old\n\n"
                                    "[remote launch host settings]\nOld\\,Host/path = /opt/a\\\\b\n"
                                    "Old\\,Host/config filename = /c\\rd\n\n"
                                    "[remote hosts]\nhost01/name = Cluster\nhost01/host = login\n"
                                    "host01/keepalive interval = 12\n")));
    QVERIFY(!m_config->remoteLaunchEnabled());

    KIVConfig::Level user = m_config->userLevel();
    ConfigMap written;
    // The text is parsed again instead of being compared as a whole, so the test does not depend
    // on the order or layout of the blocks.
    QVERIFY(ConfigFile::parse(m_config->levelText(user), &written));
    QCOMPARE(written.value(QStringLiteral("remote launch")),
             (ConfigCouples {{QStringLiteral("enabled"), QStringLiteral("yes")},
                             {QStringLiteral("path"), QStringLiteral("/opt/old")}}));
    const ConfigCouples legacy = written.value(QStringLiteral("remote launch host settings"));
    // The host is unescaped when read, so it is written back as it was.
    QCOMPARE(legacy.size(), 6);
    // Unescaping gives a single backslash in the path, and writing doubles it again. If only one
    // of the two steps took place, the file would change with each reading and writing.
    QCOMPARE(legacy.value(QStringLiteral("Old\\,Host/path")), QStringLiteral("/opt/a\\\\b"));
    QCOMPARE(legacy.value(QStringLiteral("Old\\,Host/config filename")),
             QStringLiteral("/c\\rd"));
    const ConfigCouples hosts = written.value(QStringLiteral("remote hosts"));
    // The file gave three of the nine fields; the others are written with their defaults.
    QCOMPARE(hosts.size(), 9);
    QCOMPARE(hosts.value(QStringLiteral("host01/name")), QStringLiteral("Cluster"));
    QCOMPARE(hosts.value(QStringLiteral("host01/keepalive interval")), QStringLiteral("12"));

    // The same store, written for the system level, must leave out all three blocks although they
    // hold values.
    KIVConfig::Level system = m_config->systemLevel();
    ConfigMap systemBlocks;
    QVERIFY(ConfigFile::parse(m_config->levelText(system), &systemBlocks));
    QVERIFY(!systemBlocks.contains(QStringLiteral("remote launch")));
    QVERIFY(!systemBlocks.contains(QStringLiteral("remote launch host settings")));
    QVERIFY(!systemBlocks.contains(QStringLiteral("remote hosts")));
}

void TestRemoteLaunchBlocks::labelsAndCurrentSetting()
{
    KIVConfig &config = *m_config;
    RemoteLaunchSettings named;
    named.name = QStringLiteral("Cluster");
    named.host = QStringLiteral("login1");
    RemoteLaunchSettings unnamed;
    unnamed.host = QStringLiteral("login2");
    RemoteLaunchSettings empty;
    config.setRemoteLaunchSettings({named, unnamed, empty});
    // The label is the name, or the host if there is no name, or empty if there is neither. Every
    // entry keeps its place, so labels and ids can be matched by position. The extra brackets
    // around the lists are needed because the macro would split them at their commas.
    QCOMPARE(config.getKnownRemoteLaunchHostnameLabels(),
             (QStringList {QStringLiteral("Cluster"), QStringLiteral("login2"), QString()}));
    QCOMPARE(config.getKnownRemoteLaunchIds(), (QList<int> {named.id, unnamed.id, empty.id}));

    // A variable made for this test gives the expanded paths a known value on every machine.
    qputenv("STRIX_TEST_KEY_DIR", "/keys");
    // The copy keeps the id of the saved setting, which is how the current setting can be traced
    // back to its entry.
    RemoteLaunchSettings current = unnamed;
    current.path = QStringLiteral("/opt/strix");
    current.privateKeyPath = QStringLiteral("$STRIX_TEST_KEY_DIR/id");
    current.script = QStringLiteral("$HOME/env.sh");
    current.config = QStringLiteral("$STRIX_TEST_KEY_DIR/system.config");
    current.localSourceFiles = true;
    current.proxyThroughLogin = true;
    current.keepAliveInterval = 25;
    config.setCurrentRemoteLaunchSettings(current);
    QCOMPARE(config.getRemoteLaunchId(), unnamed.id);
    QCOMPARE(config.getRemoteLaunchHostname(), QStringLiteral("login2"));
    QCOMPARE(config.getRemoteLaunchHostDisplayName(), QStringLiteral("login2"));
    QCOMPARE(config.getRemoteLaunchPath(), QStringLiteral("/opt/strix"));
    // The private key path is expanded when it is asked for; the setting itself keeps the
    // variable.
    QCOMPARE(config.getRemoteLaunchPrivateKeyPath(), QStringLiteral("/keys/id"));
    // The script is handed out unexpanded, with "$HOME" still in it.
    QCOMPARE(config.getRemoteLaunchUserScript(), QStringLiteral("$HOME/env.sh"));
    // The argument decides: false gives the text as it was entered, true the expanded path.
    QCOMPARE(config.getRemoteLaunchConfigFileName(false),
             QStringLiteral("$STRIX_TEST_KEY_DIR/system.config"));
    QCOMPARE(config.getRemoteLaunchConfigFileName(true), QStringLiteral("/keys/system.config"));
    QVERIFY(config.isLocalSources());
    QVERIFY(config.getProxyThroughLoginNode());
    QCOMPARE(config.keepAlivePacketInterval(), 25);

    config.setCurrentRemoteLaunchSettings(named);
    QCOMPARE(config.getRemoteLaunchHostDisplayName(), QStringLiteral("Cluster"));
    // The interval follows the current setting, so nothing of the earlier 25 remains.
    QCOMPARE(config.keepAlivePacketInterval(), -30);
    // The environment belongs to the whole process, so the variable is removed before the next
    // test runs.
    qunsetenv("STRIX_TEST_KEY_DIR");
}

void TestRemoteLaunchBlocks::updateMatchesById()
{
    KIVConfig &config = *m_config;
    RemoteLaunchSettings a;
    a.host = QStringLiteral("a");
    RemoteLaunchSettings b;
    b.host = QStringLiteral("b");
    config.setRemoteLaunchSettings({a, b});

    // The edited copy has the same id as the second entry but another host, so a search by host
    // would not find it. The entry is replaced in place and the first one stays untouched.
    RemoteLaunchSettings edited = b;
    edited.host = QStringLiteral("b2");
    edited.keepAliveInterval = 5;
    config.updateRemoteLaunchSettings(edited);
    QCOMPARE(describe(config.getRemoteLaunchSettings()),
             (QStringList {QStringLiteral("|a|||||no|-30|no"), QStringLiteral("|b2|||||no|5|no")}));

    // A setting made here has an id that is not in the list. The update is then ignored and does
    // not append an entry.
    RemoteLaunchSettings stranger;
    stranger.host = QStringLiteral("nowhere");
    config.updateRemoteLaunchSettings(stranger);
    QCOMPARE(describe(config.getRemoteLaunchSettings()),
             (QStringList {QStringLiteral("|a|||||no|-30|no"), QStringLiteral("|b2|||||no|5|no")}));
}

void TestRemoteLaunchBlocks::notifications()
{
    KIVConfig &config = *m_config;
    Listener listener;
    config.addConfigListener(QStringLiteral("remote launch enabled"), &listener,
                             SLOT(configChanged(QString)));
    const QString key = QStringLiteral("remote launch enabled");

    // The switch goes from off to on in the first call; the second call changes nothing. Together
    // they must lead to a single notification.
    config.setRemoteLaunchEnabled(true);
    config.setRemoteLaunchEnabled(true);
    QVERIFY(listener.heard.isEmpty()); // delivered later, never inside the setter
    QTRY_COMPARE(listener.heard, QStringList {key});
    QVERIFY(config.remoteLaunchEnabled());

    listener.heard.clear();
    config.setRemoteLaunchEnabled(true);
    // Gives a notification that should not exist the chance to arrive, as it would come through
    // the event loop and not from the setter.
    QCoreApplication::processEvents();
    QVERIFY(listener.heard.isEmpty());

    // The list notifies even when it does not change.
    const QList<RemoteLaunchSettings> list = config.getRemoteLaunchSettings();
    // The list has no key of its own here: it is announced under the same key as the switch.
    config.setRemoteLaunchSettings(list);
    QTRY_COMPARE(listener.heard, QStringList {key});

    // Making a setting current tells nobody.
    listener.heard.clear();
    config.setCurrentRemoteLaunchSettings(RemoteLaunchSettings());
    // The updated setting is not in the list, so this call, too, must stay silent.
    config.updateRemoteLaunchSettings(RemoteLaunchSettings());
    QCoreApplication::processEvents();
    QVERIFY(listener.heard.isEmpty());

    // The setters are slots too, for invocation by name.
    QVERIFY(QMetaObject::invokeMethod(&config, "setRemoteLaunchEnabled", Q_ARG(bool, false)));
    // The store lives in the calling thread, so the invocation runs at once and the new value can
    // be read on the next line. The notification still arrives later.
    QVERIFY(!config.remoteLaunchEnabled());
    QTRY_COMPARE(listener.heard, QStringList {key});
}

// The main function sets up an application object without a GUI. Its event loop is what delivers
// the later notifications that the tests wait for.
QTEST_GUILESS_MAIN(TestRemoteLaunchBlocks)
#include "tst_remotelaunchblocks.moc"
