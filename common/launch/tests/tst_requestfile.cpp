/*
 * Tests how request and ready files are written and read back: what a write does when something
 * already sits at its temporary name, which values survive the line format, how many host names
 * fit, and how carriage returns at line ends are read. The tests work in a directory that init()
 * makes afresh and cleanup() removes around each data row, so names such as "req" can be reused.
 * Two builders put one value into several fields, so a single row tries it at several places in a
 * file. Results are judged by the return value, by what is left in the directory and by reading
 * the file with a second object.
 */
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/reverseconnectrequestready.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user that owns what "someone else" leaves in a shared directory.
constexpr uid_t otherUser = 65534;

bool isRoot()
{
    return ::geteuid() == 0;
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing proves
// something only against non-empty content, as the callers here do.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Native calls need the name in the bytes that QFile uses. When the result is a temporary, its
// constData() is valid only until the end of the full expression, so it has to stay inside the
// call.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// What the planted descriptor still reads from its start.
QByteArray contentsOf(int fd)
{
    char buffer[256];
    // The descriptor still reaches the file after its name is gone, and pread() ignores the
    // current offset. At most 256 bytes come back, enough for the short planted text.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n < 0 ? QByteArray() : QByteArray(buffer, int(n));
}

// The value lands on the command, first host, port range and tool lines. The ordinary host after
// it shows whether a value spills into the following line.
ReverseConnectRequest requestWith(const QString &value)
{
    ReverseConnectRequest request;
    request.commandLine = value;
    request.tcp.hostnames = QStringList {value, QStringLiteral("login2")};
    request.tcp.portRange = value;
    request.tool = value;
    return request;
}

// Here the value is the last host, right before the port line, and also the cookie. The fixed port
// keeps the rest of the notice valid.
ReverseConnectRequestReady readyWith(const QString &value)
{
    ReverseConnectRequestReady ready;
    ready.getTcpParams().hostnames = QStringList {QStringLiteral("fe1"), value};
    ready.getTcpParams().port = 4242;
    ready.getTcpParams().cookie = value;
    return ready;
}

// Path and line number are left open, since one pattern serves both the request and the ready
// file, which differ in name and layout.
const QRegularExpression refusal(QStringLiteral("^Not writing '.*': line \\d+ cannot be stored"));

// Exit codes by which the forked child reports to the parent; a QtTest failure recorded in the
// child would stay in that process.
enum ChildExit { Written = 0, NotWritten = 1, CannotDropPrivileges = 2, DirectoryUnreachable = 3 };

} // namespace

class TestRequestFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plantedTemporaryIsNeverWrittenInto_data();
    void plantedTemporaryIsNeverWrittenInto();
    void temporaryThatCannotBeRemovedFailsTheWrite();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void hostCountBeyondSixteenBitsIsRefused();
    void carriageReturnsFromOtherWriters_data();
    void carriageReturnsFromOtherWriters();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRequestFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRequestFile::cleanup()
{
    m_dir.reset();
    // The locale codec is shared by the whole process, and valuesRoundTrip() may return early on a
    // failed check. It is put back to the default here because cleanup() runs after failures too.
    QTextCodec::setCodecForLocale(nullptr);
}

// Whatever someone left at the temporary name, the file is written as a new
// file of our own: the planted one is neither written into nor renamed into
// place (where its owner could change the request afterwards).
void TestRequestFile::plantedTemporaryIsNeverWrittenInto_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("planted");
    QTest::newRow("someone's world-writable file, request") << false << "file";
    QTest::newRow("someone's world-writable file, ready") << true << "file";
    QTest::newRow("fifo, request") << false << "fifo";
    QTest::newRow("link to another file, request") << false << "link";
}

void TestRequestFile::plantedTemporaryIsNeverWrittenInto()
{
    QFETCH(bool, ready);
    QFETCH(QString, planted);
    const QString target = path(ready ? QStringLiteral("req.ready") : QStringLiteral("req"));
    const QByteArray temporary = encoded(target + QStringLiteral(".tmp"));
    const QString victim = path(QStringLiteral("victim"));

    int plantedFd = -1;
    if (planted == QLatin1String("file")) {
        QVERIFY(writeFile(target + QStringLiteral(".tmp"), "planted"));
        QCOMPARE(::chmod(temporary.constData(), 0666), 0);
        if (isRoot())
            QCOMPARE(::chown(temporary.constData(), otherUser, otherUser), 0);
        // Opened before the write, so that the planted file can still be examined once its name is
        // gone.
        plantedFd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(plantedFd >= 0);
    } else if (planted == QLatin1String("fifo")) {
        // Opening a FIFO for writing waits for a reader, and there is none: a writer that simply
        // opened this name would hang the test.
        QCOMPARE(::mkfifo(temporary.constData(), 0666), 0);
    } else {
        QVERIFY(writeFile(victim, "victim"));
        QCOMPARE(::symlink(encoded(victim).constData(), temporary.constData()), 0);
    }

    // Kept for later instead of checked at once: a failed QVERIFY returns from the function, and
    // the planted descriptor has to be read and closed first.
    bool written;
    if (ready) {
        ReverseConnectRequestReady notice = readyWith(QStringLiteral("c00kie"));
        written = notice.unsafeLocalWrite(target);
    } else {
        written = requestWith(QStringLiteral("kiv")).unsafeLocalWrite(target);
    }

    QByteArray left;
    struct stat plantedStatus {};
    if (plantedFd >= 0) {
        left = contentsOf(plantedFd);
        QCOMPARE(::fstat(plantedFd, &plantedStatus), 0);
        ::close(plantedFd);
    }
    QVERIFY(written);
    if (planted == QLatin1String("file")) {
        QCOMPARE(left, QByteArray("planted"));
        if (isRoot())
            QCOMPARE(plantedStatus.st_uid, otherUser);
    }
    if (planted == QLatin1String("link"))
        QCOMPARE(readFile(victim), QByteArray("victim"));

    // lstat() does not follow links, so a planted link or FIFO renamed to the target would fail
    // the S_ISREG check.
    struct stat status {};
    QCOMPARE(::lstat(encoded(target).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    QCOMPARE(status.st_uid, ::geteuid());
    QVERIFY(!(status.st_mode & S_IWOTH));
    // The open descriptor kept the planted inode in use during the write, so its number could not
    // be given to a new file. Equal numbers would mean that the planted file was moved into place.
    if (plantedFd >= 0)
        QVERIFY(status.st_ino != plantedStatus.st_ino);
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));

    if (ready) {
        ReverseConnectRequestReady back;
        back.unsafeLocalRead(target);
        QCOMPARE(back.status(), ReverseConnectRequestReady::ReadOk);
        QCOMPARE(back.getTcpParams().cookie, QStringLiteral("c00kie"));
    } else {
        ReverseConnectRequest back;
        back.unsafeLocalRead(target);
        QCOMPARE(back.error(), ReverseConnectRequest::NoError);
        QCOMPARE(back.tool, QStringLiteral("kiv"));
    }
}

// In a shared sticky directory, another user's temporary cannot be removed
// by us: the write then fails and leaves that file as it was. Root may
// remove anything, so the writer is a child that drops to another user.
void TestRequestFile::temporaryThatCannotBeRemovedFailsTheWrite()
{
    if (!isRoot())
        QSKIP("needs root to plant a file of another user and to become that user");
    const QString shared = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    // The mode is set explicitly because mkdir() is subject to the umask. The directory above was
    // made for its owner only, so it is opened as well to let the other user pass through.
    QCOMPARE(::chmod(encoded(shared).constData(), 01777), 0);
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    const QString target = shared + QStringLiteral("/req");
    const QString temporary = target + QStringLiteral(".tmp");
    QVERIFY(writeFile(temporary, "planted"));
    // Anyone may write into this file even though the other user cannot remove it, which gives the
    // content check below its point.
    QCOMPARE(::chmod(encoded(temporary).constData(), 0666), 0);

    const ReverseConnectRequest request = requestWith(QStringLiteral("kiv"));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The user is changed last: after setuid() the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)
            ::_exit(CannotDropPrivileges);
        // Directories further up may be closed to this user. The write would then fail for the
        // wrong reason and the test would pass without proving anything, so this case gets its own
        // exit code.
        if (::access(encoded(shared).constData(), W_OK | X_OK) != 0)
            ::_exit(DirectoryUnreachable);
        // The child leaves by _exit(), which runs no destructors or exit handlers, so it does not
        // delete the directory that the parent still uses.
        ReverseConnectRequest copy = request;
        ::_exit(copy.unsafeLocalWrite(target) ? Written : NotWritten);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == DirectoryUnreachable)
        QSKIP("the temporary directory cannot be reached by an unprivileged user");
    QVERIFY(WEXITSTATUS(status) != CannotDropPrivileges);
    QCOMPARE(WEXITSTATUS(status), int(NotWritten));
    QCOMPARE(readFile(temporary), QByteArray("planted"));
    QVERIFY(!QFile::exists(target));
}

// Every value that is written comes back unchanged from both files; one that
// a line cannot hold is refused at writing, with a warning, and no file (nor
// temporary) is left.
void TestRequestFile::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("carried");

    const QByteArray utf8("UTF-8");
    const QByteArray latin1("ISO-8859-1");
    QTest::newRow("plain") << "kiv -np 4 ./a.out" << utf8 << true;
    QTest::newRow("empty") << "" << utf8 << true;
    QTest::newRow("leading and trailing spaces") << "  a b\t " << utf8 << true;
    QTest::newRow("equals signs") << "A=B==C=" << utf8 << true;
    QTest::newRow("unicode") << QString::fromUtf8("caf\xc3\xa9 \xe2\x80\x93 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80")
                             << utf8 << true;
    QTest::newRow("nul inside") << QString::fromLatin1("a\0b", 3) << utf8 << true;
    QTest::newRow("carriage return inside") << "a\rb" << utf8 << true;
    QTest::newRow("leading carriage return") << "\ra" << utf8 << true;
    // The literals are split because a hex escape takes in every hex digit that follows: "\xa8b"
    // would be one escape, not a byte and a letter.
    QTest::newRow("unicode line and paragraph separators")
        << QString::fromUtf8("a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xc2\x85" "d") << utf8 << true;
    QTest::newRow("byte order mark first") << QString::fromUtf8("\xef\xbb\xbf" "a") << utf8 << true;
    QTest::newRow("byte order mark inside") << QString::fromUtf8("a\xef\xbb\xbf" "b") << utf8 << true;
    // At the end of a value "\r" would pass for part of a "\r\n" line end: "kiv\r" plus "\n" would
    // read back as "kiv", and "x\r\r" as "x\r". In front of or inside a value it is kept, as the
    // rows above show.
    QTest::newRow("trailing carriage return") << "kiv\r" << utf8 << false;
    QTest::newRow("carriage return alone") << "\r" << utf8 << false;
    QTest::newRow("two trailing carriage returns") << "x\r\r" << utf8 << false;
    QTest::newRow("carriage return and line feed inside") << "a\r\nb" << utf8 << false;
    QTest::newRow("line feed inside") << "a\nb" << utf8 << false;
    QTest::newRow("trailing line feed") << "a\n" << utf8 << false;
    // Half of a surrogate pair has no UTF-8 form, so it could not come back as it was.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << utf8 << false;
    // What can be stored depends on the locale codec: Latin-1 has a byte for this accented letter
    // but none for the character in the next row.
    QTest::newRow("latin-1 locale, accented") << QString::fromUtf8("caf\xc3\xa9") << latin1 << true;
    QTest::newRow("latin-1 locale, beyond it") << QString::fromUtf8("\xe6\xbc\xa2") << latin1 << false;
}

void TestRequestFile::valuesRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, codec);
    QFETCH(bool, carried);
    QTextCodec *localeCodec = QTextCodec::codecForName(codec);
    QVERIFY(localeCodec);
    QTextCodec::setCodecForLocale(localeCodec);

    // One warning is announced for each of the two writes. QtTest fails the row if an announced
    // message does not appear, so a silent refusal is caught too.
    if (!carried) {
        QTest::ignoreMessage(QtWarningMsg, refusal);
        QTest::ignoreMessage(QtWarningMsg, refusal);
    }
    ReverseConnectRequest request = requestWith(value);
    QCOMPARE(request.unsafeLocalWrite(path(QStringLiteral("req"))), carried);
    ReverseConnectRequestReady ready = readyWith(value);
    QCOMPARE(ready.unsafeLocalWrite(path(QStringLiteral("req.ready"))), carried);

    if (!carried) {
        // System makes special files count and Hidden those with a leading dot, so an empty list
        // rules out a leftover of either kind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList());
        return;
    }

    ReverseConnectRequest back;
    back.unsafeLocalRead(path(QStringLiteral("req")));
    QCOMPARE(back.error(), ReverseConnectRequest::NoError);
    QCOMPARE(back.commandLine, value);
    QCOMPARE(back.tcp.hostnames, request.tcp.hostnames);
    QCOMPARE(back.tcp.portRange, value);
    QCOMPARE(back.tool, value);

    ReverseConnectRequestReady readyBack;
    readyBack.unsafeLocalRead(path(QStringLiteral("req.ready")));
    QCOMPARE(readyBack.status(), ReverseConnectRequestReady::ReadOk);
    QCOMPARE(readyBack.getTcpParams(), ready.getTcpParams());
}

// A reader takes the low 16 bits of the host count: more names than that
// would come back as a few of them, so they are not written.
void TestRequestFile::hostCountBeyondSixteenBitsIsRefused()
{
    QStringList hosts;
    // Makes 65535 names, "n0" to "n65534", the largest count that fits into 16 bits.
    for (int i = 0; i < 0xffff; ++i)
        hosts << QStringLiteral("n%1").arg(i);
    ReverseConnectRequest request = requestWith(QStringLiteral("kiv"));
    request.tcp.hostnames = hosts;
    QVERIFY(request.unsafeLocalWrite(path(QStringLiteral("most"))));
    ReverseConnectRequest back;
    back.unsafeLocalRead(path(QStringLiteral("most")));
    QCOMPARE(back.error(), ReverseConnectRequest::NoError);
    QCOMPARE(back.tcp.hostnames, hosts);

    // The count is now 65536, whose low 16 bits are 0: a reader would see no hosts at all.
    hosts << QStringLiteral("one more");
    request.tcp.hostnames = hosts;
    const QRegularExpression tooMany(QStringLiteral("^Not writing 65536 host names"));
    QTest::ignoreMessage(QtWarningMsg, tooMany);
    QVERIFY(!request.unsafeLocalWrite(path(QStringLiteral("too many"))));
    ReverseConnectRequestReady ready = readyWith(QStringLiteral("c"));
    ready.getTcpParams().hostnames = hosts;
    QTest::ignoreMessage(QtWarningMsg, tooMany);
    QVERIFY(!ready.unsafeLocalWrite(path(QStringLiteral("too many.ready"))));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"most"});
}

// Files written elsewhere may end their lines in "\r\n": the reader drops
// one "\r" in front of each line end (and at the end of the file), as every
// reader of these files does; a further "\r" stays in the value.
void TestRequestFile::carriageReturnsFromOtherWriters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("portRange");
    QTest::addColumn<QString>("tool");

    const QByteArray v = sc_versionForCompatibility(2).toUtf8();
    QTest::newRow("crlf line ends")
        << "reverse-connect-request\r\n" + v
            + "\r\nkiv -np 4 ./a.out\r\n2\r\nnode1\r\nnode2\r\n4200-4300\r\nkiv\r\n"
        << 0 << "kiv -np 4 ./a.out" << QStringList {"node1", "node2"} << "4200-4300" << "kiv";
    // The command "kiv -np 4\r\r\n" loses one "\r" and keeps the other, the port line "\r\n"
    // becomes an empty range, and the final "kiv\r" is trimmed although no line feed follows.
    QTest::newRow("values ending in carriage returns")
        << "reverse-connect-request\n" + v + "\nkiv -np 4\r\r\n1\nnode1\r\n\r\nkiv\r"
        << 0 << "kiv -np 4\r" << QStringList {"node1"} << "" << "kiv";
    // A lone "\r" ends no line, so the whole file is one line that does not match the tag, and no
    // field is filled.
    QTest::newRow("carriage returns only") << "reverse-connect-request\r" + v + "\rcmd\r1\rnode1\r1-2\rkiv\r"
                                           << 2 << "" << QStringList() << "" << "";
}

void TestRequestFile::carriageReturnsFromOtherWriters()
{
    QFETCH(QByteArray, content);
    const QString file = path(QStringLiteral("req"));
    QVERIFY(writeFile(file, content));
    ReverseConnectRequest request;
    request.unsafeLocalRead(file);
    QTEST(int(request.error()), "error");
    QTEST(request.commandLine, "commandLine");
    QTEST(request.tcp.hostnames, "hosts");
    QTEST(request.tcp.portRange, "portRange");
    QTEST(request.tool, "tool");
}

QTEST_GUILESS_MAIN(TestRequestFile)
#include "tst_requestfile.moc"
