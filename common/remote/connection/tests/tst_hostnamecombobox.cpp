/*
 * Checks how a HostnameComboBox fills its list from ssh configuration files, ssh command lines and
 * running ssh clients, and how it completes what is typed. Configuration text is written below a
 * temporary HOME and scanned from there, while command-line words lead to look-ups that a Resolver
 * records and answers on demand. A box starts scanning as it is made, so HOME has to be set before
 * the first one, and tests that compare whole lists mostly clear the box first. The Resolver can
 * be installed only on a finished box, so look-ups made during construction do not reach it.
 */
#include "common/remote/connection/hostnamecombobox.h"

#include <QCompleter>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Answers a box's host look-ups as a test says, in place of the machine's
// resolver, which may be slow or absent.
class Resolver : public QObject
{
    Q_OBJECT

public:
    QStringList asked; // the names looked up, in order

    void install(HostnameComboBox &box)
    {
        // The box passes the slot as a string, hence the SIGNAL form of connect. Many look-ups
        // share one connection: without UniqueConnection, a box with two look-ups would get each
        // answer twice. The function keeps a pointer to this Resolver, which therefore has to
        // exist whenever the box looks something up.
        box.setHostLookup([this](const QString &name, QObject *receiver, const char *member) {
            // The id is taken before the name is appended, and the return value after it, hence
            // the -1 there. The first name gets 1000 both ways, the second 1001. Asking for a name
            // again replaces its id, so an answer goes to the latest look-up.
            mIds.insert(name, FirstId + asked.size());
            asked << name;
            // The answer reaches the slot the box names, as the resolver's
            // would.
            connect(this, SIGNAL(answered(QHostInfo)), receiver, member, Qt::UniqueConnection);
            return FirstId + asked.size() - 1;
        });
    }

    // Answers the look-up of the name: found at an address, or not found.
    void answer(const QString &name, bool found)
    {
        // A name that was not asked for gets -1, which matches no id handed out, as those start at
        // FirstId.
        QHostInfo info(mIds.value(name, -1));
        info.setHostName(name);
        if (found) {
            info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        } else {
            info.setError(QHostInfo::HostNotFound);
            info.setErrorString(QStringLiteral("Host not found"));
        }
        // Sender and box live in the same thread, so the box has dealt with the answer by the time
        // this returns.
        emit answered(info);
    }

signals:
    void answered(const QHostInfo &info);

private:
    static constexpr int FirstId = 1000;
    QHash<QString, int> mIds;
};

// The box reads ~/.ssh/config: each test runs with HOME in a temporary
// directory so that the user's own configuration never takes part.
class TestHostnameComboBox : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;

    // Writes a file below the temporary HOME and returns its full path, or a null string if it
    // can't be opened. An existing file is overwritten, which lets data rows share one name. A
    // directory in the name has to exist already.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text);
        return path;
    }

    static QStringList entries(const HostnameComboBox &box)
    {
        QStringList list;
        for (int i = 0; i < box.count(); ++i)
            list << box.itemText(i);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_savedHome = qgetenv("HOME");
        // The variable holds for the whole process, so boxes made from here on find the temporary
        // directory, and so do programs the tests start.
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }

    void readsConfigurationLines_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("host") << QByteArray("Host build01 build02\n")
                              << QStringList{"build01", "build02"} << QStringList();
        QTest::newRow("upper case keyword") << QByteArray("  HOST myhost\n")
                                            << QStringList{"myhost"} << QStringList();
        // The keyword has to match as a whole: this one merely begins with Host.
        QTest::newRow("longer keyword ignored") << QByteArray("HostKeyAlgorithms ssh-rsa\n")
                                                << QStringList() << QStringList();
        // Words with "?" are kept as patterns and not offered as entries. A lone "*" or a word
        // with a "%" token, as in the rows below, ends up in neither list.
        QTest::newRow("patterns") << QByteArray("Host gpu?? login?\n") << QStringList()
                                  << QStringList{"gpu??", "login?"};
        QTest::newRow("only wildcards") << QByteArray("Host *\n") << QStringList() << QStringList();
        QTest::newRow("token") << QByteArray("Hostname %h.cluster\n") << QStringList()
                               << QStringList();
        QTest::newRow("match") << QByteArray("Match host gpu??\n") << QStringList{"host"}
                               << QStringList{"gpu??"};
        // The marks are dropped and the rest of the word is kept: "!badhost" gives "badhost" and
        // "ab#c" gives "abc".
        QTest::newRow("negated and hash") << QByteArray("Host !badhost ab#c\n")
                                          << QStringList{"badhost", "abc"} << QStringList();
        QTest::newRow("trailing comment")
            << QByteArray("Host foo # old name\n") << QStringList{"foo", "", "old", "name"}
            << QStringList();
        QTest::newRow("proxy jump") << QByteArray("ProxyJump gate,inner\n")
                                    << QStringList{"gate", "inner"} << QStringList();
        QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00Host\x01\n\n\n=\n")
                                     << QStringList() << QStringList();
    }
    void readsConfigurationLines()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, patterns);
        HostnameComboBox box;
        // Drops what the box collected while it was made, so the comparison sees just this file's
        // words.
        box.clear();
        box.scanSshConfig(write(QStringLiteral("lines.config"), config));
        // The class name is needed because the fetched variable entries hides the function.
        QCOMPARE(TestHostnameComboBox::entries(box), entries);
        QCOMPARE(box.hostPatterns(), patterns);
    }

    void includeOfItselfEnds()
    {
        const QString path = m_home.filePath(QStringLiteral("self.config"));
        write(QStringLiteral("self.config"), "Host selfhost\nInclude " + path.toUtf8() + "\n");
        HostnameComboBox box;
        box.scanSshConfig(path);
        // A single entry shows both that the scan ends and that the file was not taken in twice.
        QCOMPARE(entries(box), QStringList{"selfhost"});
    }

    void includeLoopAndTildeEnd()
    {
        write(QStringLiteral("a.config"), "Host ahost\nInclude ~/b.config\n");
        // Leads back to a.config in two ways, by Include and by the -F option of the proxy
        // command, and also names a file that does not exist.
        write(QStringLiteral("b.config"), "Host bhost\nInclude ~/a.config ~/missing.config\n"
                                          "ProxyCommand ssh -F ~/a.config gate\n");
        HostnameComboBox box;
        box.scanSshConfig(QStringLiteral("~/a.config"));
        QVERIFY(entries(box).contains(QStringLiteral("ahost")));
        QVERIFY(entries(box).contains(QStringLiteral("bhost")));
        // The next read takes the files afresh.
        box.clear();
        // The record of files already read lasts for one scan. If it outlived the first, a.config
        // would be skipped here and "ahost" would be missing.
        box.scanSshConfig(QStringLiteral("~/b.config"));
        QVERIFY(entries(box).contains(QStringLiteral("ahost")));
    }

    void includeDepthIsBounded()
    {
        // Four files more than the limit, so the chain is cut by the depth and not by running out
        // of files.
        const int files = HostnameComboBox::MaxIncludeDepth + 4;
        for (int i = 0; i < files; ++i)
            write(QStringLiteral("chain%1.config").arg(i),
                  QStringLiteral("Host chain%1\nInclude ~/chain%2.config\n").arg(i).arg(i + 1).toUtf8());
        HostnameComboBox box;
        box.scanSshConfig(QStringLiteral("~/chain0.config"));
        // Each file adds one host and the first counts as a level: with a limit of 8, chain0 to
        // chain7 would be read and chain8 would not.
        QCOMPARE(box.count(), int(HostnameComboBox::MaxIncludeDepth));
    }

    // A configuration that names a device, or is huge, is read no further
    // than a bound: the box never hangs or fills the memory.
    void oversizedAndSpecialFilesAreBounded()
    {
        QByteArray big = "Host firsthost\n";
        // Each filler line is more than three times the length limit, so the scan meets lines that
        // it can't take in one piece.
        const QByteArray filler(HostnameComboBox::MaxConfigLineLength * 3, 'x');
        // Goes on until the file is past the byte limit by at least 1024, which puts the last Host
        // line out of reach.
        while (big.size() < HostnameComboBox::MaxConfigFileBytes + 1024)
            big += "# " + filler + "\n";
        big += "Host beyondbudget\n";
        write(QStringLiteral("big.config"), big);
        write(QStringLiteral("devices.config"),
              "Include /dev/zero /dev/null\nInclude ~/big.config\nHost lasthost\n");
        HostnameComboBox box;
        // /dev/zero has neither a line end nor a file end, so a bound alone can stop that read.
        // Finding "lasthost" shows that the outer file is taken up again after its includes.
        box.scanSshConfig(QStringLiteral("~/devices.config"));
        QStringList found = entries(box);
        found.sort();
        QCOMPARE(found, (QStringList{"firsthost", "lasthost"}));
    }

    void readsDefaultUserConfiguration()
    {
        QDir(m_home.path()).mkpath(QStringLiteral(".ssh"));
        write(QStringLiteral(".ssh/config"), "Host fromuserconfig\n");
        // No scan is asked for: making the box reads the file.
        HostnameComboBox box;
        QVERIFY(entries(box).contains(QStringLiteral("fromuserconfig")));
        // Removed so that boxes made by later tests don't pick up this host.
        QFile::remove(m_home.filePath(QStringLiteral(".ssh/config")));
    }

    void argumentsStartLookups_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lookups");
        QTest::addColumn<QStringList>("entries");
        // The option takes the next word as its value, so "2222" is not taken for a host.
        QTest::newRow("port skipped") << QStringList{"-p", "2222", "node7"} << QStringList{"node7"}
                                      << QStringList();
        QTest::newRow("joined option") << QStringList{"-Jlogin1"} << QStringList{"login1"}
                                       << QStringList();
        // The list of look-ups names the whole route once for each word looked up. "me" and
        // "node7" are two words and the port is none, hence the same text twice.
        QTest::newRow("user and port") << QStringList{"ssh://me@node7:22"}
                                       << QStringList{"me@node7:22", "me@node7:22"} << QStringList();
        // A bracketed address enters the list at once, without a look-up.
        QTest::newRow("bracket") << QStringList{"[fe80]"} << QStringList() << QStringList{"fe80"};
        QTest::newRow("looked up once") << QStringList{"node7", "node7"} << QStringList{"node7"}
                                        << QStringList();
        QTest::newRow("pattern") << QStringList{"gpu01"} << QStringList{"gpu01"}
                                 << QStringList{"gpu01"};
    }
    void argumentsStartLookups()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lookups);
        QFETCH(QStringList, entries);
        HostnameComboBox box;
        Resolver resolver;
        resolver.install(box);
        box.clear();
        box.scanSshConfig(write(QStringLiteral("patterns.config"), "Host gpu??\n"));
        // The box looks up the hosts of the ssh clients that run as it is
        // made (other tests' among them); those lookups come first.
        const int before = box.lookups().size();
        box.parseSshArguments(arguments, -1);
        // Skips the look-ups that were there before the arguments were parsed.
        QCOMPARE(box.lookups().mid(before), lookups);
        QCOMPARE(TestHostnameComboBox::entries(box), entries);
    }

    void configFileOption()
    {
        write(QStringLiteral("fopt.config"), "Host viaoption\n");
        HostnameComboBox box;
        box.parseSshArguments({"-F", m_home.filePath(QStringLiteral("fopt.config"))}, -1);
        QVERIFY(entries(box).contains(QStringLiteral("viaoption")));
    }

    void answeredLookupDecidesTheEntry_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("resolved") << true;
        QTest::newRow("not found") << false;
    }
    void answeredLookupDecidesTheEntry()
    {
        QFETCH(bool, found);
        HostnameComboBox box;
        Resolver resolver;
        resolver.install(box);
        // Each word of a route is looked up; the route enters the list when
        // one of them is a host.
        box.parseSshArguments({"me@node7"}, -1);
        QCOMPARE(resolver.asked, (QStringList {QStringLiteral("me"), QStringLiteral("node7")}));
        // A failed look-up of one word must not settle the route: it stays out of the list until
        // the other word is answered.
        resolver.answer(QStringLiteral("me"), false);
        QVERIFY(!entries(box).contains(QStringLiteral("me@node7")));
        resolver.answer(QStringLiteral("node7"), found);
        QCOMPARE(entries(box).contains(QStringLiteral("me@node7")), found);
    }

    void runningSshClientsGiveHosts()
    {
        // A client whose executable ends in "/ssh" and that stays up reading
        // its standard input; its command line names a host of this test's
        // own, which the stand-in resolver answers: the box reads every
        // user's clients, and those of other tests running at the same time
        // it looks up through the machine's resolver as it is made.
        const QString host = QStringLiteral("node-%1").arg(QCoreApplication::applicationPid());
        const QString fake = m_home.filePath(QStringLiteral("bin/ssh"));
        QDir(m_home.path()).mkpath(QStringLiteral("bin"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/cat"), fake));
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
        HostnameComboBox box;
        Resolver resolver;
        resolver.install(box);
        QProcess client;
        // "-" makes the program read its standard input first. It waits there, so it does not get
        // as far as opening the host name as a file.
        client.start(fake, {"-", host});
        QVERIFY(client.waitForStarted());

        // Its command line is there once it runs the program.
        QTRY_VERIFY_WITH_TIMEOUT((box.scanHostnames(), resolver.asked.contains(host)), 60000);
        resolver.answer(host, true);
        QVERIFY(entries(box).contains(host));
        // The end of input lets the client finish, and waiting for it means the QProcess is not
        // destroyed with a program still running.
        client.closeWriteChannel();
        client.waitForFinished();
    }

    void addEntryKeepsEditText()
    {
        HostnameComboBox box;
        box.clear();
        box.setPlaceholderText(QStringLiteral("user@host"));
        // The placeholder is real, selected text in the edit field, so the first key typed
        // replaces it.
        QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("user@host"));
        // The first item added to an empty combo box normally becomes the current one and takes
        // over the edit text. The box has to keep the text that was there. The second call adds
        // nothing, as the entry exists.
        box.addEntry(QStringLiteral("one"));
        box.addEntry(QStringLiteral("one"));
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.currentText(), QStringLiteral("user@host"));
    }

    void completesTheLastWord()
    {
        QWidget window;
        HostnameComboBox box(&window);
        box.clear();
        box.addEntry(QStringLiteral("bravo"));
        box.addEntry(QStringLiteral("login1"));
        box.setEditText(QString());
        // Completion works on the word after the last comma: "a,b" gives the prefix "b".
        QTest::keyClicks(&box, QStringLiteral("a,b"));
        QCOMPARE(box.hostCompleter()->completionPrefix(), QStringLiteral("b"));

        box.setEditText(QStringLiteral("node7, "));
        // The space after the comma is not part of the prefix, which is "lo" and not " lo".
        QTest::keyClicks(&box, QStringLiteral("lo"));
        QCOMPARE(box.hostCompleter()->completionPrefix(), QStringLiteral("lo"));
        // Replaces the unfinished last word and keeps what stands before it: "node7, lo" becomes
        // "node7, login1".
        box.insertCompletion(QStringLiteral("login1"));
        QCOMPARE(box.currentText(), QStringLiteral("node7, login1"));
    }
};

QTEST_MAIN(TestHostnameComboBox)
#include "tst_hostnamecombobox.moc"
