/*
 * Pins down the request and ready files, the connection parameters and the binary records, along
 * with the failures that readers and writers report. File tests either read hand-written bytes and
 * compare the resulting fields, or write an object, compare the bytes and fill a second object
 * from them. The read tables also fix which fields stay filled when reading stops half way, and
 * how a setting lets a foreign version pass. init() gives each data row its own directory;
 * cleanup() removes it and resets that setting, so rows do not depend on one another. Several
 * records are also compared with bytes built by hand, because a round trip alone would miss fields
 * swapped on both sides.
 */
#include "launchtestsupport.h"

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/remoteparams.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/reverseconnectrequestready.h"
#include "common/streams/tcpauth.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QString version()
{
    return sc_versionForCompatibility(2);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Failure to open looks the same as an empty file, so callers compare with content that is not
// empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setSetting(const char *name, const QByteArray &value)
{
    setSuiteSetting(name, value, "ZORVANE_");
}

// Describes the name itself, not what a link there points to. The -1 for a missing file cannot
// equal a real mode, so a comparison with 0600 fails in that case as well.
int permissions(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

} // namespace

class TestReverseConnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestFiles_data();
    void requestFiles();
    void missingRequestFile();
    void filesThatAreNotReadable();
    void requestRoundTrip();
    void requestWithoutHostsReadsAsInvalid();
    void checkTool_data();
    void checkTool();
    void errorMessages();

    void readyFiles_data();
    void readyFiles();
    void missingReadyFileKeepsStatus();
    void readyFileName();
    void readyRoundTripIsOwnerOnly();
    void readyWriteNeverReplaces();
    void readyWriteDoesNotFollowPlantedLink();
    void readyWriteIntoMissingDirectory();
    void writeWithoutNameTouchesNothing();
    void deleteUsesTheRealName();

    void connectionParameters();
    void authentication();
    void records();
    void shortRecordsLeaveTargetsUnchanged();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QTemporaryDir *m_dir = nullptr;
};

void TestReverseConnect::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestReverseConnect::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    // Done here and not at the end of the tests, because a failed check returns early and would
    // hand the setting on to the next row.
    setSetting("IGNORE_VERSION_MISMATCH", QByteArray());
}

void TestReverseConnect::requestFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("ignoreVersion");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("portRange");
    QTest::addColumn<QString>("tool");

    const QByteArray v = version().toUtf8();
    const QByteArray ownVersion = sc_version().toUtf8();
    const QByteArray unset;
    const QStringList two {"node1", "node2"};

    QTest::newRow("valid") << "reverse-connect-request\n" + v
            + "\nkiv -np 4 ./a.out\n2\nnode1\nnode2\n4200-4300\nkiv\n"
                           << unset << 0 << "kiv -np 4 ./a.out" << two << "4200-4300" << "kiv";
    // The last line counts even without its line feed. The empty line before it is the port range,
    // which may be empty.
    QTest::newRow("no final line feed") << "reverse-connect-request\n" + v
            + "\ncmd\n1\nnode1\n\nlum" << unset << 0 << "cmd" << QStringList {"node1"} << ""
                                        << "lum";
    // "1-2\n\n" does have a tool line, an empty one, and is accepted. "1-2\n" in the next row ends
    // before the tool line and gives error 2, while the fields read up to there keep their values.
    QTest::newRow("empty tool line") << "reverse-connect-request\n" + v + "\ncmd\n1\nh\n1-2\n\n"
                                     << unset << 0 << "cmd" << QStringList {"h"} << "1-2" << "";
    QTest::newRow("tool line missing") << "reverse-connect-request\n" + v
            + "\ncmd\n1\nh\n1-2\n" << unset << 2 << "cmd" << QStringList {"h"} << "1-2" << "";
    // Reading stops at the count, so port range and tool stay empty although the file has lines
    // for them.
    QTest::newRow("host count 0") << "reverse-connect-request\n" + v + "\ncmd\n0\n\n1-2\nkiv\n"
                                  << unset << 2 << "cmd" << QStringList() << "" << "";
    QTest::newRow("host count not a number")
        << "reverse-connect-request\n" + v + "\ncmd\ntwo\nh\n1-2\nkiv\n" << unset << 2 << "cmd"
        << QStringList() << "" << "";
    // The count keeps its low 16 bits: 65537 - 65536 = 1, so one host is read. In the next row
    // 65536 becomes 0 and is refused like a written 0.
    QTest::newRow("host count 65537 is 1")
        << "reverse-connect-request\n" + v + "\ncmd\n65537\nh\n1-2\nkiv\n" << unset << 0 << "cmd"
        << QStringList {"h"} << "1-2" << "kiv";
    QTest::newRow("host count 65536 is 0")
        << "reverse-connect-request\n" + v + "\ncmd\n65536\nh\n1-2\nkiv\n" << unset << 2 << "cmd"
        << QStringList() << "" << "";
    // Three hosts are announced and the file ends after two; those two stay in the list beside
    // error 2.
    QTest::newRow("hosts run short") << "reverse-connect-request\n" + v + "\ncmd\n3\na\nb"
                                     << unset << 2 << "cmd" << QStringList {"a", "b"} << ""
                                     << "";
    // One extra letter is enough: the tag has to match as a whole line. Nothing after it is read.
    QTest::newRow("wrong tag") << "reverse-connect-requests\n" + v + "\ncmd\n1\nh\n1-2\nkiv\n"
                               << unset << 2 << "" << QStringList() << "" << "";
    QTest::newRow("empty file") << QByteArray() << unset << 2 << "" << QStringList() << ""
                                << "";
    QTest::newRow("tag only") << QByteArray("reverse-connect-request\n") << unset << 2 << ""
                              << QStringList() << "" << "";
    // With error 3 the command line field holds the version found in the file, here "0.9" from
    // "0.9$2", and the file's own command is not read. If only the number after "$" differs, as in
    // the next row, the text names that protocol version too.
    QTest::newRow("other version") << QByteArray("reverse-connect-request\n0.9$2\ncmd\n1\nh\n"
                                                 "1-2\nkiv\n")
                                   << unset << 3 << "0.9" << QStringList() << "" << "";
    QTest::newRow("own version, other protocol")
        << "reverse-connect-request\n" + ownVersion + "$7\ncmd\n1\nh\n1-2\nkiv\n" << unset << 3
        << sc_version() + " protocol version 7" << QStringList() << "" << "";
    // Once the mismatch is ignored, reading goes on past the version line and the field holds the
    // command again. "yes" and "1" switch this on in these rows; "off" leaves the check in force.
    QTest::newRow("other version, mismatch ignored")
        << QByteArray("reverse-connect-request\n0.9$2\ncmd\n1\nh\n1-2\nkiv\n")
        << QByteArray("yes") << 0 << "cmd" << QStringList {"h"} << "1-2" << "kiv";
    QTest::newRow("other protocol, mismatch ignored")
        << "reverse-connect-request\n" + ownVersion + "$7\ncmd\n1\nh\n1-2\nkiv\n"
        << QByteArray("1") << 0 << "cmd" << QStringList {"h"} << "1-2" << "kiv";
    QTest::newRow("other version, setting off")
        << QByteArray("reverse-connect-request\n0.9$2\ncmd\n1\nh\n1-2\nkiv\n")
        << QByteArray("off") << 3 << "0.9" << QStringList() << "" << "";
}

void TestReverseConnect::requestFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, ignoreVersion);
    setSetting("IGNORE_VERSION_MISMATCH", ignoreVersion);
    const QString file = path("req1");
    QVERIFY(writeFile(file, content));

    ReverseConnectRequest request;
    request.unsafeLocalRead(file);
    QTEST(int(request.error()), "error");
    QTEST(request.commandLine, "commandLine");
    QTEST(request.tcp.hostnames, "hosts");
    QTEST(request.tcp.portRange, "portRange");
    QTEST(request.tool, "tool");
    // The name is recorded for rows that fail as well as for those that succeed, and
    // missingRequestFile() expects the same of a file that does not exist.
    QCOMPARE(request.tcp.requestFilename, file);
}

void TestReverseConnect::missingRequestFile()
{
    ReverseConnectRequest request;
    request.unsafeLocalRead(path("absent"));
    QCOMPARE(request.error(), ReverseConnectRequest::CannotOpenFile);
    QCOMPARE(request.tcp.requestFilename, path("absent"));
}

void TestReverseConnect::filesThatAreNotReadable()
{
    // Another user's job may leave anything in the request directory. A
    // FIFO would block the reader until someone writes to it: not opened.
    const QString fifo = path("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ReverseConnectRequest request;
    request.unsafeLocalRead(fifo);
    QCOMPARE(request.error(), ReverseConnectRequest::CannotOpenFile);
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(fifo);
    // A ready file that is not opened leaves the status at ReadOk, the same as after a good read,
    // so the status alone does not show that parameters were read.
    QCOMPARE(ready.status(), ReverseConnectRequestReady::ReadOk);

    // Nor is one planted at the temporary name opened: the write makes a
    // new regular file instead.
    QCOMPARE(::mkfifo(QFile::encodeName(path("req.tmp")).constData(), 0600), 0);
    // The request still carries CannotOpenFile from the failed read; that does not keep it from
    // being written.
    request.tcp.hostnames = QStringList {"fe1"};
    QVERIFY(request.unsafeLocalWrite(path("req")));
    struct stat written;
    QCOMPARE(::lstat(QFile::encodeName(path("req")).constData(), &written), 0);
    QVERIFY(S_ISREG(written.st_mode));
    QVERIFY(!QFile::exists(path("req.tmp")));

    ReverseConnectRequest directory;
    directory.unsafeLocalRead(m_dir->path());
    QCOMPARE(directory.error(), ReverseConnectRequest::CannotOpenFile);

    // A file of absurd size (sparse here) is not read line by line.
    const QString huge = path("huge");
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is the right first line for a request, so the request reader's refusal below does not
    // come from the tag.
    QVERIFY(file.write("reverse-connect-request\n") > 0);
    QVERIFY(file.resize(qint64(65) * 1024 * 1024));
    // Closed before the readers open the file by name, so that they find the tag and the full size
    // in place.
    file.close();
    ReverseConnectRequest big;
    big.unsafeLocalRead(huge);
    QCOMPARE(big.error(), ReverseConnectRequest::InvalidFormat);
    ReverseConnectRequestReady bigReady;
    bigReady.unsafeLocalRead(huge);
    QCOMPARE(bigReady.status(), ReverseConnectRequestReady::NotAReadyFile);
}

void TestReverseConnect::requestRoundTrip()
{
    ReverseConnectRequest request;
    request.commandLine = "kiv --np=4 ./a.out";
    request.tcp.hostnames = QStringList {"login1", "10.0.0.1"};
    request.tcp.portRange = "4200-4210";
    request.tool = "kiv";
    QVERIFY(request.unsafeLocalWrite(path("req")));
    // Fixes the order of the lines: tag, version, command, host count, one line per host, port
    // range, tool. The bytes are compared because matching mistakes in writer and reader would
    // cancel out in the round trip below.
    QCOMPARE(readFile(path("req")), "reverse-connect-request\n" + version().toUtf8()
                                        + "\nkiv --np=4 ./a.out\n2\nlogin1\n10.0.0.1\n"
                                          "4200-4210\nkiv\n");
    QVERIFY(!QFile::exists(path("req.tmp")));

    ReverseConnectRequest back;
    back.unsafeLocalRead(path("req"));
    QCOMPARE(back.error(), ReverseConnectRequest::NoError);
    QCOMPARE(back, request);

    // A second write to the same name does not replace the first.
    request.tool = "lum";
    // Without an argument the write goes to the name given before. That file exists by now, so the
    // call fails and the changed tool does not reach it.
    QVERIFY(!request.unsafeLocalWrite());
    back.unsafeLocalRead(path("req"));
    QCOMPARE(back.tool, QString("kiv"));
}

void TestReverseConnect::requestWithoutHostsReadsAsInvalid()
{
    ReverseConnectRequest request;
    request.commandLine = "cmd";
    request.tool = "kiv";
    // The writer accepts an empty host list although the reader refuses it. An empty line takes
    // the place of the hosts: after "0" come that line, the empty port range and the tool.
    QVERIFY(request.unsafeLocalWrite(path("nohosts")));
    QCOMPARE(readFile(path("nohosts")),
             "reverse-connect-request\n" + version().toUtf8() + "\ncmd\n0\n\n\nkiv\n");
    ReverseConnectRequest back;
    back.unsafeLocalRead(path("nohosts"));
    QCOMPARE(back.error(), ReverseConnectRequest::InvalidFormat);
}

void TestReverseConnect::checkTool_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("expected");
    const QStringList tools {"kiv", "lum"};
    QTest::newRow("known") << 0 << "kiv" << 0;
    QTest::newRow("unknown") << 0 << "gdb" << 4;
    QTest::newRow("case matters") << 0 << "KIV" << 4;
    // An empty tool passes even though it is not in the list, which matches the request row with
    // an empty tool line.
    QTest::newRow("empty") << 0 << "" << 0;
    // An earlier error is not replaced by 4, so the first cause is the one that gets reported.
    QTest::newRow("already failed") << 2 << "gdb" << 2;
}

void TestReverseConnect::checkTool()
{
    QFETCH(int, error);
    QFETCH(QString, tool);
    ReverseConnectRequest request;
    request.setError(ReverseConnectRequest::Error(error));
    request.tool = tool;
    request.checkTool(QStringList {"kiv", "lum"});
    QTEST(int(request.error()), "expected");
}

void TestReverseConnect::errorMessages()
{
    ReverseConnectRequest request;
    QVERIFY(request.errorMessage().isEmpty());
    // For an incompatible version the message takes its text from commandLine, where the reader
    // puts the version it found.
    request.commandLine = "0.9";
    request.tool = "gdb";
    request.setError(ReverseConnectRequest::IncompatibleVersion);
    QCOMPARE(request.errorMessage(),
             QString("The Reverse Connect request file has incompatible version '0.9'."));
    request.setError(ReverseConnectRequest::InvalidTool);
    QCOMPARE(request.errorMessage(),
             QString("The Reverse Connect request file has invalid tool 'gdb'."));
    request.setError(ReverseConnectRequest::CannotOpenFile);
    // Only the beginning is compared, so the advice that follows may be reworded without breaking
    // this test.
    QVERIFY(request.errorMessage().startsWith("The Reverse Connect request file can not be "
                                              "accessed.\n\nYou might need"));
}

void TestReverseConnect::readyFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("ignoreVersion");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("cookie");

    const QByteArray v = version().toUtf8();
    const QByteArray unset;
    QTest::newRow("valid") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n4242\nc00kie\n"
                           << unset << 0 << QStringList {"fe1"} << 4242 << "c00kie";
    // An empty last line is an empty cookie and is accepted. In the next row the file ends after
    // the port, which gives status 1 with host and port already filled in.
    QTest::newRow("empty cookie") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n4242\n\n"
                                  << unset << 0 << QStringList {"fe1"} << 4242 << "";
    QTest::newRow("cookie missing") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n4242\n"
                                    << unset << 1 << QStringList {"fe1"} << 4242 << "";
    // A zero port ends the reading, so the cookie stays empty although the file has one.
    QTest::newRow("port 0") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n0\nc\n"
                            << unset << 1 << QStringList {"fe1"} << 0 << "";
    // The port keeps its low 16 bits, like the host count: 65536 becomes 0 and is refused, while
    // 70000 in the next row becomes 4464 and is accepted.
    QTest::newRow("port 65536") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n65536\nc\n"
                                << unset << 1 << QStringList {"fe1"} << 0 << "";
    QTest::newRow("port 70000") << "reverse-connect-request-ready\n" + v + "\n1\nfe1\n70000\nc\n"
                                << unset << 0 << QStringList {"fe1"} << 70000 - 65536 << "c";
    // Reading ends at the count, so the port stays 0 although the file says 4242.
    QTest::newRow("no hosts") << "reverse-connect-request-ready\n" + v + "\n0\n\n4242\nc\n"
                              << unset << 1 << QStringList() << 0 << "";
    // The request tag is only the beginning of the ready tag, and that is not enough.
    QTest::newRow("request tag") << "reverse-connect-request\n" + v + "\n1\nfe1\n4242\nc\n"
                                 << unset << 1 << QStringList() << 0 << "";
    QTest::newRow("other version") << QByteArray("reverse-connect-request-ready\n0.9$2\n1\nfe1\n"
                                                 "4242\nc\n")
                                   << unset << 2 << QStringList() << 0 << "";
    QTest::newRow("other version, ignored")
        << QByteArray("reverse-connect-request-ready\n0.9$2\n1\nfe1\n4242\nc\n")
        << QByteArray("true") << 0 << QStringList {"fe1"} << 4242 << "c";
}

void TestReverseConnect::readyFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, ignoreVersion);
    setSetting("IGNORE_VERSION_MISMATCH", ignoreVersion);
    QVERIFY(writeFile(path("r.ready"), content));
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(path("r.ready"));
    QTEST(int(ready.status()), "status");
    QTEST(ready.getTcpParams().hostnames, "hosts");
    QTEST(int(ready.getTcpParams().port), "port");
    QTEST(ready.getTcpParams().cookie, "cookie");
    QCOMPARE(ready.fileName, path("r.ready"));
}

// An absent ready file is no error in the status, which stays ReadOk. Callers have to ask
// isValid() of the parameters, which is false as long as no host and port have been read.
void TestReverseConnect::missingReadyFileKeepsStatus()
{
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(path("absent.ready"));
    QCOMPARE(ready.status(), ReverseConnectRequestReady::ReadOk);
    QCOMPARE(ready.fileName, path("absent.ready"));
    QVERIFY(!ready.getTcpParams().isValid());
}

void TestReverseConnect::readyFileName()
{
    QCOMPARE(ReverseConnectRequestReady::getConnectRequestReadyFilename("/shared/req1"),
             QString("/shared/req1.ready"));
}

void TestReverseConnect::readyRoundTripIsOwnerOnly()
{
    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {"fe1", "fe1.example"};
    ready.getTcpParams().port = 4242;
    ready.getTcpParams().cookie = "s3cret";
    const QString file = ReverseConnectRequestReady::getConnectRequestReadyFilename(path("req"));
    QVERIFY(ready.unsafeLocalWrite(file));
    // The cookie stands in the file as plain text, as the comparison below shows, so nobody but
    // the owner may read it.
    QCOMPARE(permissions(file), 0600);
    QVERIFY(!QFile::exists(file + ".tmp"));
    QCOMPARE(readFile(file), "reverse-connect-request-ready\n" + version().toUtf8()
                                 + "\n2\nfe1\nfe1.example\n4242\ns3cret\n");

    ReverseConnectRequestReady back;
    back.unsafeLocalRead(file);
    QCOMPARE(back.status(), ReverseConnectRequestReady::ReadOk);
    QCOMPARE(back.getTcpParams(), ready.getTcpParams());
    QCOMPARE(back.firstHostname(), QString("fe1"));
}

void TestReverseConnect::readyWriteNeverReplaces()
{
    const QString file = path("taken.ready");
    QVERIFY(writeFile(file, "old"));
    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {"fe1"};
    ready.getTcpParams().port = 1;
    ready.getTcpParams().cookie = "s3cret";
    // The parameters are complete, so it is the existing file that makes this fail. Its old text
    // has to survive.
    QVERIFY(!ready.unsafeLocalWrite(file));
    QCOMPARE(readFile(file), QByteArray("old"));
    // The cookie is not left behind in the temporary file either.
    QVERIFY(!QFile::exists(file + ".tmp"));
}

void TestReverseConnect::readyWriteDoesNotFollowPlantedLink()
{
    const QString victim = path("victim");
    QVERIFY(writeFile(victim, "victim"));
    const QString file = path("planted.ready");
    // QFile::link() makes the link at the second name and lets it point to the first, so a write
    // that opened the temporary name plainly would end up in the victim.
    QVERIFY(QFile::link(victim, file + ".tmp"));

    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {"fe1"};
    ready.getTcpParams().port = 7;
    ready.getTcpParams().cookie = "s3cret";
    QVERIFY(ready.unsafeLocalWrite(file));
    QCOMPARE(readFile(victim), QByteArray("victim"));
    // As permissions() does not follow links, this also shows that the link itself was not renamed
    // into place.
    QCOMPARE(permissions(file), 0600);
    QVERIFY(readFile(file).endsWith("\ns3cret\n"));

    // A dangling link at the target name is not written through.
    const QString elsewhere = path("elsewhere");
    const QString linked = path("linked.ready");
    QVERIFY(QFile::link(elsewhere, linked));
    // QFile::exists() follows links and calls a dangling one absent, so asking it about the target
    // would make this name look free. The write has to fail on the link itself.
    QVERIFY(!ready.unsafeLocalWrite(linked));
    QVERIFY(!QFile::exists(elsewhere));
    QVERIFY(!QFile::exists(linked + ".tmp"));
}

void TestReverseConnect::readyWriteIntoMissingDirectory()
{
    ReverseConnectRequestReady ready;
    // Host and port are filled in so that the missing directory is what makes the write fail. The
    // writer does not create directories.
    ready.getTcpParams().hostnames = QStringList {"fe1"};
    ready.getTcpParams().port = 7;
    QVERIFY(!ready.unsafeLocalWrite(path("no/such/dir/r.ready")));
    QVERIFY(!QFile::exists(path("no/such/dir/r.ready")));

    ReverseConnectRequest request;
    QVERIFY(!request.unsafeLocalWrite(path("no/such/dir/req")));
}

void TestReverseConnect::writeWithoutNameTouchesNothing()
{
    // Without a file name nothing is written, and a ".tmp" of the working
    // directory is neither made nor removed.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // This is the name that comes out when ".tmp" is added to an empty file name, looked up in the
    // working directory.
    QVERIFY(writeFile(path(".tmp"), "someone's"));
    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {"fe1"};
    ready.getTcpParams().port = 7;
    // Both results are stored and the working directory is restored before anything is checked. A
    // failed QVERIFY returns at once and would leave the process in a directory that cleanup()
    // deletes.
    const bool readyWritten = ready.unsafeLocalWrite();
    ReverseConnectRequest request;
    request.tcp.hostnames = QStringList {"fe1"};
    const bool requestWritten = request.unsafeLocalWrite();
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!readyWritten);
    QVERIFY(!requestWritten);
    QCOMPARE(readFile(path(".tmp")), QByteArray("someone's"));
    // Hidden is needed to list a name that begins with a dot; without it the list would be empty.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {".tmp"});
}

void TestReverseConnect::deleteUsesTheRealName()
{
    // A composed "é": a decomposed spelling of the name would miss the file.
    const QString file = path(QString::fromUtf8("caf\xc3\xa9.ready"));
    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {"fe1"};
    ready.getTcpParams().port = 7;
    QVERIFY(ready.unsafeLocalWrite(file));
    QVERIFY(QFile::exists(file));
    // No name is passed: the file removed is the one that the successful write was given.
    ready.unsafeLocalDeleteFile();
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());

    // Nothing named: nothing happens.
    ReverseConnectRequestReady().unsafeLocalDeleteFile();
}

void TestReverseConnect::connectionParameters()
{
    RemoteParams::Ssh ssh;
    ssh.hostnames = "a,b";
    ssh.remoteInstallPath = "/opt/strix";
    ssh.privateKeyPath = "~/.ssh/id";
    ssh.userScript = "setup.sh";
    ssh.sshArguments = QStringList {"-C"};
    // The ssh arguments are not part of this list. The extra parentheses keep the commas inside
    // the braces from splitting the arguments of the macro.
    QCOMPARE(ssh.asList(), (QStringList {"ssh", "a,b", "/opt/strix", "~/.ssh/id", "setup.sh"}));

    RemoteParams::PreTcp pre;
    QVERIFY(!pre.isValid());
    QVERIFY(pre.firstHostname().isNull());
    pre.hostnames = QStringList {"n1", "n2"};
    // Hosts alone do not make the parameters valid; the request file name is needed too. The port
    // range is not, as it is still empty when isValid() turns true.
    QVERIFY(!pre.isValid());
    pre.requestFilename = "/shared/req";
    QVERIFY(pre.isValid());
    pre.portRange = "1-2";
    QString text;
    {
        QTextStream stream(&text);
        stream << pre;
    }
    // The text form is the part that a request file holds: host count, hosts and port range. The
    // request file name is left out.
    QCOMPARE(text, QString("2\nn1\nn2\n1-2\n"));

    RemoteParams::Tcp tcp;
    QVERIFY(!tcp.isValid());
    QCOMPARE(tcp.toString(), QString(":0"));
    tcp.hostnames = QStringList {"a", "b"};
    // A host without a port is not enough. The cookie does not matter here: the parameters become
    // valid below while it is still empty.
    QVERIFY(!tcp.isValid());
    tcp.port = 7;
    QVERIFY(tcp.isValid());
    // The list names every host, whereas toString() shows only the first one.
    QCOMPARE(tcp.asList(), (QStringList {"tcp", "a", "b", "7"}));
    QCOMPARE(tcp.toString(), QString("a:7"));
    // A name read from a request file may hold anything, placeholders too.
    RemoteParams::Tcp odd;
    // Chained arg() calls would go wrong here: "%1:%2" with this host becomes "h%1:%2", and the
    // port then replaces the "%1" of the name, giving "h7:%2".
    odd.hostnames = QStringList {"h%1"};
    odd.port = 7;
    QCOMPARE(odd.toString(), QString("h%1:7"));
    tcp.cookie = "c";
    tcp.reset();
    QVERIFY(tcp.hostnames.isEmpty());
    QCOMPARE(tcp.port, quint16(0));
    QVERIFY(tcp.cookie.isNull());
}

void TestReverseConnect::authentication()
{
    RemoteParams::Tcp tcp;
    tcp.cookie = "abc";
    qputenv("STRIX_AUTH_MODE", "cram");
    // The cache is dropped after setting and again after removing the variable, so getAuth() sees
    // the new mode and later tests do not. Both are undone before the checks, since a failed one
    // returns early.
    discardEnvCache();
    const TcpAuth auth = tcp.getAuth();
    qunsetenv("STRIX_AUTH_MODE");
    discardEnvCache();
    QCOMPARE(auth.mode(), TcpAuth::Cram);
    QCOMPARE(auth.cookie(), QByteArray("abc"));
}

void TestReverseConnect::records()
{
    RemoteParams::PreTcp pre;
    pre.hostnames = QStringList {"h"};
    pre.portRange = "range";
    pre.requestFilename = "file";
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // The request file name comes before the port range, unlike the order of the members set
        // above. Both are strings, so swapping them in writer and reader would go unnoticed by a
        // round trip.
        out << QStringList {"h"} << QString("file") << QString("range");
    }
    QCOMPARE(recordOf(pre), expected);
    QCOMPARE(readRecord<RemoteParams::PreTcp>(recordOf(pre)), pre);

    RemoteParams::Tcp tcp;
    tcp.hostnames = QStringList {"h"};
    tcp.port = 65535;
    tcp.cookie = "c";
    const QByteArray tcpBytes = recordOf(tcp);
    // The port follows the hosts as two bytes; 65535 also shows that the full range is kept. The
    // size check after it proves that only the cookie comes next.
    QCOMPARE(tcpBytes.mid(recordOf(QStringList {"h"}).size(), 2), QByteArray("\xff\xff", 2));
    QCOMPARE(tcpBytes.size(), recordOf(QStringList {"h"}).size() + 2 + recordOf(QString("c")).size());
    QCOMPARE(readRecord<RemoteParams::Tcp>(tcpBytes), tcp);

    ReverseConnectRequest request;
    request.commandLine = "cmd";
    request.tcp = pre;
    request.tool = "kiv";
    request.setError(ReverseConnectRequest::InvalidTool);
    // The record starts with the error as a 32-bit big-endian number, here 4. Unlike the text
    // file, the record carries the error along. The length is given because the bytes begin with
    // NUL.
    QCOMPARE(recordOf(request).left(4), QByteArray("\0\0\0\4", 4));
    QCOMPARE(readRecord<ReverseConnectRequest>(recordOf(request)), request);

    ReverseConnectRequest second;
    second.tool = "lum";
    const ReverseConnectRequestList list {request, second};
    const QByteArray listBytes = recordOf(list);
    // A list starts with its number of elements in four bytes, followed by the requests.
    QCOMPARE(listBytes.left(4), QByteArray("\0\0\0\2", 4));
    QCOMPARE(readRecord<ReverseConnectRequestList>(listBytes), list);

    ReverseConnectRequestReady ready;
    ready.fileName = "f.ready";
    // getTcpParams() gives access to the stored parameters, so assigning to it fills the object.
    ready.getTcpParams() = tcp;
    QByteArray readyExpected;
    {
        QDataStream out(&readyExpected, QIODevice::WriteOnly);
        // Status, file name and parameters, in this order; the status of an object that has read
        // nothing is 0.
        out << qint32(0) << QString("f.ready") << tcp;
    }
    QCOMPARE(recordOf(ready), readyExpected);
    const ReverseConnectRequestReady readyBack = readRecord<ReverseConnectRequestReady>(readyExpected);
    QCOMPARE(readyBack.fileName, ready.fileName);
    QCOMPARE(readyBack.getTcpParams(), tcp);

    BriskLaunchDetectionResult result;
    // A result that nobody has filled in counts as a failure, not as a detection.
    QCOMPARE(result.code, BriskLaunchDetectionResult::Failure);
    result.message = "why";
    QCOMPARE(result.withCode(BriskLaunchDetectionResult::BriskLaunchDetected).code,
             BriskLaunchDetectionResult::BriskLaunchDetected);
    QCOMPARE(recordOf(result).left(4), QByteArray("\0\0\0\2", 4));
    QCOMPARE(readRecord<BriskLaunchDetectionResult>(recordOf(result)), result);
}

void TestReverseConnect::shortRecordsLeaveTargetsUnchanged()
{
    ReverseConnectRequest request;
    request.commandLine = "cmd";
    request.tool = "kiv";
    const QByteArray bytes = recordOf(ReverseConnectRequestList {request, request});
    QDataStream::Status status;
    // The missing three bytes belong to the second request, so the first one is complete in the
    // data. Even so, the list comes back empty instead of holding one element.
    const ReverseConnectRequestList cut =
        readRecord<ReverseConnectRequestList>(bytes.left(bytes.size() - 3), &status);
    QVERIFY(status != QDataStream::Ok);
    QVERIFY(cut.isEmpty());

    // A count far beyond the data is not trusted with memory.
    QByteArray huge("\x7f\xff\xff\xff", 4);
    const ReverseConnectRequestList none = readRecord<ReverseConnectRequestList>(huge, &status);
    QVERIFY(status != QDataStream::Ok);
    QVERIFY(none.isEmpty());

    BriskLaunchDetectionResult result(BriskLaunchDetectionResult::CompatibilityLaunch, "kept");
    // The bytes hold a code but no message. The code could be read, yet it must not be stored on
    // its own: code and message change together or not at all.
    QDataStream in(QByteArray("\0\0\0\2", 4));
    in >> result;
    QCOMPARE(result.code, BriskLaunchDetectionResult::CompatibilityLaunch);
    QCOMPARE(result.message, QString("kept"));
}

QTEST_GUILESS_MAIN(TestReverseConnect)
#include "tst_reverseconnect.moc"
