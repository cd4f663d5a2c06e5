// The node list file with its "-disabled" companion, read and written
// through the (local) portal.
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The file is opened without text translation, so the bytes on disk are exactly those given. A
// short write counts as a failure.
bool writeText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// The file's content, or "<none>" when it does not exist.
QByteArray readText(const QString &path)
{
    // A missing file and an empty one mean different things to the node list, so they must not
    // both read as an empty array.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<none>");
    return file.readAll();
}

// Turns a node map into one line for comparison, in the map's own order, with a minus before a
// disabled host: a enabled and b disabled give "a -b".
QString describe(const HostInfoMap &nodes)
{
    QStringList parts;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        parts << (it.value() ? QString() : QStringLiteral("-")) + it.key();
    return parts.join(QLatin1Char(' '));
}

// The reverse of describe(). Empty parts are skipped, so an empty description gives an empty map
// and not one host without a name.
HostInfoMap nodesFrom(const QString &description)
{
    HostInfoMap nodes;
    for (const QString &part : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1Char('-')))
            nodes.insert(part.mid(1), false);
        else
            nodes.insert(part, true);
    }
    return nodes;
}

} // namespace

// The portal fixture lives for the whole run, while each test and data row gets a new KIVConfig.
// The temporary directory is shared, so cleanup() has to empty it, together with the configuration
// directory.
class TestNodeList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readBothFiles_data();
    void readBothFiles();
    void writeThenReadAgain();
    void writeWithoutFile_data();
    void writeWithoutFile();
    void disabledHostsAfterRestart();
    void usersFileNeverRewritten_data();
    void usersFileNeverRewritten();
    void ownFileKeepsComments();
    void longHostNames();
    void clearedFileNameTakesOwnList_data();
    void clearedFileNameTakesOwnList();
    void fileNamedInConfiguration_data();
    void fileNamedInConfiguration();
    void unreadableFiles();
    void failedDisabledWriteLeavesMainFile();
    void fileNameMadeAbsolute();
    void variablesExpanded();
    void countsAndNodeInformation();
    void changesAnnounced();
    void defaults();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestNodeList::initTestCase()
{
    // The fixture has to exist before the portal refreshes its information. The last check then
    // makes sure that the portal uses the fixture's configuration directory, the one the tests
    // read and cleanup() empties.
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    Portal::testOnly_updateInfo();
    QCOMPARE(Portal::getInstance()->info().configDir(), m_globals->localConfigDir());
}

void TestNodeList::init()
{
    QVERIFY(m_dir.isValid());
    m_config = std::make_unique<KIVConfig>(path(QStringLiteral("system.config")),
                                           path(QStringLiteral("user.config")));
}

void TestNodeList::cleanup()
{
    // The store goes first, so it is no longer there when its files are deleted.
    m_config.reset();
    const QDir::Filters all = QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &entry : QDir(m_dir.path()).entryList(all)) {
        const QFileInfo info(path(entry));
        // A link to a directory is removed as a link. Following it would delete the contents of
        // the directory it points to.
        if (info.isDir() && !info.isSymLink())
            QDir(path(entry)).removeRecursively();
        else
            QFile::remove(path(entry));
    }
    for (const QString &entry : QDir(m_globals->localConfigDir()).entryList(QDir::Files))
        QFile::remove(QDir(m_globals->localConfigDir()).filePath(entry));
}

void TestNodeList::readBothFiles_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("disabled");
    QTest::addColumn<QString>("expected");

    // The blank line is no host, and "b", named in both files, counts as disabled.
    QTest::newRow("one disabled") << QByteArray("a\n\nb") << QByteArray("b") << "a -b";
    // A null array stands for a companion that does not exist. readBothFiles() tells it from an
    // empty one with isNull() and then writes no file.
    QTest::newRow("no companion") << QByteArray("a\nb\n") << QByteArray() << "a b";
    // The main file lists the enabled hosts only: a disabled one is in the
    // companion alone, and stays listed.
    QTest::newRow("disabled host not in main file")
        << QByteArray("a") << QByteArray("z\n") << "a -z";
    // Blanks belong to the name: the hosts are " a" and "b ", and the second is disabled only
    // because the companion has the same trailing blank.
    QTest::newRow("lines not trimmed") << QByteArray(" a\nb \n") << QByteArray("b ") << " a -b ";
    // An empty main file still counts as read, so localhost is not added. Only the host from the
    // companion is listed.
    QTest::newRow("empty main file") << QByteArray("") << QByteArray("a") << "-a";
    QTest::newRow("comments")
        << QByteArray("# cluster nodes\nn1\n#n2\nn3") << QByteArray("# off\nn3") << "n1 -n3";
    // Without a main file the list starts as localhost alone. The companion is applied to that as
    // well, turning localhost off and adding n1 as disabled.
    QTest::newRow("missing main file, localhost disabled")
        << QByteArray("<none>") << QByteArray("localhost\nn1") << "-localhost -n1";
}

void TestNodeList::readBothFiles()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, disabled);
    QFETCH(QString, expected);

    if (main != "<none>")
        QVERIFY(writeText(path(QStringLiteral("nodes")), main));
    if (!disabled.isNull())
        QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), disabled));
    // Naming the file reads it at once, so both files have to be on disk before this call.
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), expected);
}

void TestNodeList::writeThenReadAgain()
{
    // The program's own file, which it rewrites.
    const QDir configDir(m_globals->localConfigDir());
    // A file called "nodes" in the configuration directory is the program's own list. Only there
    // does saving rewrite the main file.
    const QString file = configDir.filePath(QStringLiteral("nodes"));
    QVERIFY(writeText(file, "a\n\nb"));
    QVERIFY(writeText(file + QStringLiteral("-disabled"), "b"));
    m_config->setNodeListFile(file);
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a -b"));

    m_config->writeNodeList();
    // Enabled and disabled hosts are split between the two files, with line breaks between names
    // and none at the end.
    QCOMPARE(readText(file), QByteArray("a"));
    QCOMPARE(readText(file + QStringLiteral("-disabled")), QByteArray("b"));

    // The main file never lists a disabled host; the companion keeps it.
    m_config->readNodeList();
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a -b"));

    m_config->setNodeMap(nodesFrom(QStringLiteral("c -d e -f")));
    // setNodeMap() has already saved the list, with no call to writeNodeList().
    QCOMPARE(readText(file), QByteArray("c\ne"));
    QCOMPARE(readText(file + QStringLiteral("-disabled")), QByteArray("d\nf"));
    m_config->readNodeList();
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("c -d e -f"));
}

void TestNodeList::writeWithoutFile_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("disabled");

    // localhost alone and enabled is what the program assumes without a file, so nothing is
    // written. The rows below differ from that, and each needs both files, even if one or both are
    // empty.
    QTest::newRow("localhost alone") << "localhost" << QByteArray("<none>") << QByteArray("<none>");
    QTest::newRow("localhost disabled")
        << "-localhost" << QByteArray("") << QByteArray("localhost");
    // An empty list must be stored as an empty main file. With no file at all, the next run would
    // start with localhost again.
    QTest::newRow("empty") << "" << QByteArray("") << QByteArray("");
    QTest::newRow("other host") << "n1" << QByteArray("n1") << QByteArray("");
    QTest::newRow("localhost and another")
        << "localhost n1" << QByteArray("localhost\nn1") << QByteArray("");
}

void TestNodeList::writeWithoutFile()
{
    QFETCH(QString, nodes);
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, disabled);

    QVERIFY(m_config->getNodeListFile(false).isEmpty());
    const QDir configDir(m_globals->localConfigDir());
    m_config->setNodeMap(nodesFrom(nodes));
    const bool written = main != "<none>";
    // The file name is filled in only when something was written. For localhost alone it stays
    // empty, as it was before the call.
    QCOMPARE(m_config->getNodeListFile(false),
             written ? configDir.filePath(QStringLiteral("nodes")) : QString());
    QCOMPARE(readText(configDir.filePath(QStringLiteral("nodes"))), main);
    QCOMPARE(readText(configDir.filePath(QStringLiteral("nodes-disabled"))), disabled);
}

// The hosts disabled in one run are listed, disabled, in the next: with
// every host disabled the main file names none.
void TestNodeList::disabledHostsAfterRestart()
{
    const QDir configDir(m_globals->localConfigDir());
    m_config->setNodeMap(nodesFrom(QStringLiteral("-localhost -node02")));
    const QString file = m_config->getNodeListFile(false);
    QCOMPARE(file, configDir.filePath(QStringLiteral("nodes")));
    QVERIFY(m_config->isOwnNodeListFile());

    // A second store plays the next run of the program. It is told the file name directly, since
    // this test does not save the settings themselves.
    KIVConfig next(path(QStringLiteral("system.config")), path(QStringLiteral("user.config")));
    next.setNodeListFile(file);
    QCOMPARE(describe(next.nodeMap), QStringLiteral("-localhost -node02"));
    QCOMPARE(next.enabledNodeCount(), 0);
    // Saving what was read keeps both.
    next.setNodeMap(next.nodeMap);
    // The map handed over was the store's own, so setNodeMap() has to cope with being given the
    // list it already holds.
    QCOMPARE(readText(configDir.filePath(QStringLiteral("nodes-disabled"))),
             QByteArray("localhost\nnode02"));
    next.readNodeList();
    QCOMPARE(describe(next.nodeMap), QStringLiteral("-localhost -node02"));
    // Removed by the user, a host is gone.
    next.setNodeMap(nodesFrom(QStringLiteral("-node02")));
    next.readNodeList();
    // Neither file names localhost any more, and the main file exists though it is empty, so
    // reading does not bring localhost back.
    QCOMPARE(describe(next.nodeMap), QStringLiteral("-node02"));
}

void TestNodeList::usersFileNeverRewritten_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QByteArray>("disabled");
    QTest::addColumn<QString>("readAgain");
    QTest::newRow("one unticked") << "-node01 node02" << QByteArray("node01") << "-node01 node02";
    QTest::newRow("all unticked")
        << "-node01 -node02" << QByteArray("node01\nnode02") << "-node01 -node02";
    // With all hosts on, the companion is written empty and not left as it is, so hosts turned off
    // earlier do not stay off.
    QTest::newRow("all ticked") << "node01 node02" << QByteArray("") << "node01 node02";
}

// A hosts file the user named keeps its lines: the companion beside it
// says which of its hosts are off.
void TestNodeList::usersFileNeverRewritten()
{
    QFETCH(QString, nodes);
    QFETCH(QByteArray, disabled);
    QFETCH(QString, readAgain);
    // The comment and the final line break are there on purpose: saving would lose at least the
    // line break if it rewrote the file.
    const QByteArray own = "node01\nnode02\n# the cluster's login nodes\n";
    const QString file = path(QStringLiteral("myhosts.txt"));
    QVERIFY(writeText(file, own));
    m_config->setNodeListFile(file);
    QVERIFY(!m_config->isOwnNodeListFile());
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("node01 node02"));
    // These are the hosts the main file names, without its comment line.
    QCOMPARE(m_config->nodeListFileHosts(),
             (QSet<QString> {QStringLiteral("node01"), QStringLiteral("node02")}));

    m_config->setNodeMap(nodesFrom(nodes));
    QCOMPARE(readText(file), own);
    QCOMPARE(readText(file + QStringLiteral("-disabled")), disabled);
    m_config->readNodeList();
    QCOMPARE(describe(m_config->nodeMap), readAgain);
}

// The program's own file is rewritten, but the comments a user wrote into
// it stay, first.
void TestNodeList::ownFileKeepsComments()
{
    const QDir configDir(m_globals->localConfigDir());
    const QString file = configDir.filePath(QStringLiteral("nodes"));
    QVERIFY(writeText(file, "# ours\na\n# theirs\nb\n"));
    m_config->setNodeListFile(file);
    QVERIFY(m_config->isOwnNodeListFile());
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
    m_config->setNodeMap(nodesFrom(QStringLiteral("-a b c")));
    // Comments move to the top in their old order, so "# theirs" no longer stands between a and b.
    // The enabled hosts follow, and a, now disabled, is found only in the companion.
    QCOMPARE(readText(file), QByteArray("# ours\n# theirs\nb\nc"));
    QCOMPARE(readText(file + QStringLiteral("-disabled")), QByteArray("a"));
}

void TestNodeList::longHostNames()
{
    const QByteArray longName(300, 'h');
    QVERIFY(writeText(path(QStringLiteral("nodes")), longName + "\nshort"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), longName));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    // A line is cut after 255 characters, so the 300 letters become 255 and only the shortened
    // name is in the map.
    const QString kept = QString::fromLatin1(longName.left(255));
    QCOMPARE(m_config->nodeMap.size(), 2);
    // value() returns false also for a missing key, so the check below means something only once
    // the key is known to be there.
    QVERIFY(m_config->nodeMap.contains(kept));
    // The disabled file's line is cut the same way, so it still matches.
    QCOMPARE(m_config->nodeMap.value(kept), false);
}

void TestNodeList::clearedFileNameTakesOwnList_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QString>("hosts");
    // Without an own file the list falls back to localhost. Saving that writes nothing, so the
    // file must still be missing at the end of the test.
    QTest::newRow("no own file") << QByteArray("<none>") << "localhost";
    QTest::newRow("own file") << QByteArray("x\ny") << "x y";
}

// With no file named, the list is the program's own again: the hosts of the
// file named before are not written into the program's own file.
void TestNodeList::clearedFileNameTakesOwnList()
{
    QFETCH(QByteArray, own);
    QFETCH(QString, hosts);
    const QString ownFile = QDir(m_globals->localConfigDir()).filePath(QStringLiteral("nodes"));
    if (own != "<none>")
        QVERIFY(writeText(ownFile, own));
    QVERIFY(writeText(path(QStringLiteral("mine")), "a\nb"));
    m_config->setNodeListFile(path(QStringLiteral("mine")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
    // Clearing the name loads the own list at once and replaces a and b. If they stayed in memory,
    // the save below would copy them into the program's own file.
    m_config->setNodeListFile(QString());
    QVERIFY(m_config->getNodeListFile(false).isEmpty());
    QCOMPARE(describe(m_config->nodeMap), hosts);

    // OK in the hosts dialog stores the list it shows.
    m_config->setNodeMap(m_config->nodeMap);
    QCOMPARE(readText(ownFile), own);
    QCOMPARE(readText(path(QStringLiteral("mine"))), QByteArray("a\nb"));
}

void TestNodeList::fileNamedInConfiguration_data()
{
    // The key is accepted in either block, with the same result.
    QTest::addColumn<QString>("block");
    QTest::newRow("attach") << "attach";
    QTest::newRow("startup of older files") << "startup";
}

// Reading the key reads the list at once.
void TestNodeList::fileNamedInConfiguration()
{
    QFETCH(QString, block);
    QVERIFY(writeText(path(QStringLiteral("nodes")), "n1\nn2\nn3"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "n2"));
    const QString file = path(QStringLiteral("system.config"));
    const QString text = QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = system\n\n"
                                        "[%1]\nnode list file = %2\n")
                             .arg(block, path(QStringLiteral("nodes")));
    QVERIFY(writeText(file, text.toUtf8()));
    // The level is a copy of the system level with only the file name replaced, so the file is
    // read by the rules for system settings.
    KIVConfig::Level level = m_config->systemLevel();
    level.fileName = file;
    QVERIFY(m_config->readFile(level));
    QCOMPARE(m_config->getNodeListFile(false), path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("n1 -n2 n3"));
    QCOMPARE(m_config->enabledNodeCount(), 2);
}

void TestNodeList::unreadableFiles()
{
    m_config->setNodeMap(nodesFrom(QStringLiteral("a b")));
    m_config->setNodeListFile(path(QStringLiteral("missing")));
    // The hosts set before are dropped, although saving them had just filled the program's own
    // file. A named file that is missing gives localhost, not the earlier list.
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("localhost"));

    // A companion that cannot be read counts as no disabled hosts.
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb"));
    // A directory in the companion's place cannot be opened as a file by any user, whereas root
    // could read past missing permissions.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("nodes-disabled")));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
}

void TestNodeList::failedDisabledWriteLeavesMainFile()
{
    // The program's own file, which it would otherwise rewrite.
    const QDir configDir(m_globals->localConfigDir());
    // The companion has to be written before the main file. In the other order the main file would
    // already say "new" when the companion fails, and "gone" would be in neither.
    const QString file = configDir.filePath(QStringLiteral("nodes"));
    const QString companion = file + QStringLiteral("-disabled");
    QVERIFY(writeText(file, "old"));
    // A companion that links into a missing directory cannot be written.
    QVERIFY(QFile::link(path(QStringLiteral("nowhere/nodes-disabled")), companion));
    m_config->setNodeListFile(file);
    m_config->setNodeMap(nodesFrom(QStringLiteral("new -gone")));
    // The content is taken and the link removed before the comparison, because a failing check
    // leaves the function at once. cleanup() would not find the link: QDir::Files alone does not
    // list links that point nowhere.
    const QByteArray kept = readText(file);
    QVERIFY(QFile::remove(companion));
    QCOMPARE(kept, QByteArray("old"));
}

void TestNodeList::fileNameMadeAbsolute()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a"));
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_config->setNodeListFile(QStringLiteral("nodes"));
    // Both names are stored first and compared only after the old working directory is back, so a
    // failed comparison cannot leave later tests in the wrong directory.
    const QString absolute = m_config->getNodeListFile(false);
    m_config->setNodeListFile(QStringLiteral("missing"));
    const QString asGiven = m_config->getNodeListFile(false);
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(absolute, QFileInfo(path(QStringLiteral("nodes"))).absoluteFilePath());
    // A relative name is made absolute only if the file exists. One that cannot be found stays as
    // it was given.
    QCOMPARE(asGiven, QStringLiteral("missing"));
}

void TestNodeList::variablesExpanded()
{
    // The variable has to be set before the file is named, because naming it reads the list.
    qputenv("STRIX_TEST_NODES_DIR", m_dir.path().toLocal8Bit());
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "a"));
    m_config->setNodeListFile(QStringLiteral("$STRIX_TEST_NODES_DIR/nodes"));
    // The argument chooses between the name as entered, with its variable, and the expanded path.
    // The first can be stored again without fixing the directory.
    QCOMPARE(m_config->getNodeListFile(false), QStringLiteral("$STRIX_TEST_NODES_DIR/nodes"));
    QCOMPARE(m_config->getNodeListFile(true), path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("-a b"));
    m_config->setNodeMap(nodesFrom(QStringLiteral("a -b")));
    // The companion is found through the expanded path. The main file beside it is the user's own
    // and keeps both lines, though b is now disabled.
    QCOMPARE(readText(path(QStringLiteral("nodes-disabled"))), QByteArray("b"));
    QCOMPARE(readText(path(QStringLiteral("nodes"))), QByteArray("a\nb"));
    qunsetenv("STRIX_TEST_NODES_DIR");
}

void TestNodeList::countsAndNodeInformation()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb\nc"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "b"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    // Three hosts are listed and b is disabled, which leaves two.
    QCOMPARE(m_config->enabledNodeCount(), 2);
    m_config->setNodeMap(HostInfoMap());
    QCOMPARE(m_config->enabledNodeCount(), 0);

    m_config->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("12.1"));
    QCOMPARE(m_config->getNodeOs(), QStringLiteral("Linux"));
    QCOMPARE(m_config->getKIVDebuggerVersion(), QStringLiteral("12.1"));
    // An empty argument leaves the earlier value alone. This call updates only the version to 12.2
    // and the next only the system to FreeBSD, so neither wipes out what the other knew.
    m_config->nodeInfoAvailable(QString(), QStringLiteral("12.2"));
    m_config->nodeInfoAvailable(QStringLiteral("FreeBSD"), QString());
    QCOMPARE(m_config->getNodeOs(), QStringLiteral("FreeBSD"));
    QCOMPARE(m_config->getKIVDebuggerVersion(), QStringLiteral("12.2"));
}

void TestNodeList::changesAnnounced()
{
    QSignalSpy changed(m_config.get(), &KIVConfig::changed);
    // Lets through whatever the new store still has queued and forgets it, so the count starts
    // with the changes made below.
    QCoreApplication::processEvents();
    changed.clear();
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    m_config->setNodeMap(nodesFrom(QStringLiteral("b")));
    QCOMPARE(changed.count(), 0); // later, from the event loop, once
    QTRY_COMPARE(changed.count(), 1);
    // A second announcement could still be waiting when the count first reaches 1, so the loop
    // runs once more before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);

    m_config->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("1"));
    QCoreApplication::processEvents();
    // Node information is stored without an announcement, so the count stays where it was.
    QCOMPARE(changed.count(), 1);
}

void TestNodeList::defaults()
{
    m_config->setNodeMap(nodesFrom(QStringLiteral("a -b")));
    // Saving has named the program's own file, so the check at the end shows that the defaults
    // clear the name along with the hosts.
    QVERIFY(!m_config->getNodeListFile(false).isEmpty());
    m_config->setSystemDefaults();
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("localhost"));
    QVERIFY(m_config->getNodeListFile(false).isEmpty());
}

QTEST_GUILESS_MAIN(TestNodeList)
#include "tst_nodelist.moc"
