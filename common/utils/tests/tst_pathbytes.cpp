/*
 * Checks that paths survive the way from QString to file name bytes and back without a change of
 * Unicode spelling. initTestCase() creates two folders whose names look alike but differ in bytes,
 * each with a file that names its spelling. The later tests reach these files through the
 * conversion functions, so a path altered on the way opens the wrong file or none. One route goes
 * through plain system calls, the other through an environment variable.
 */
#include "common/utils/pathbytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "café" spelt composed (U+00E9) and decomposed (e, U+0301): on Linux two
// different names, so both folders exist side by side.
const QByteArray composedBytes("caf\xc3\xa9");
const QByteArray decomposedBytes("cafe\xcc\x81");

// Goes around QFile so that the bytes reach the system exactly as given. Failures come back as
// text in parentheses, which then appears in the failed comparison.
QByteArray readWithSystemCall(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("(cannot open)");
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got < 0 ? QByteArray("(cannot read)") : QByteArray(buffer, int(got));
}

} // namespace

class TestPathBytes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachSpellingReachesItsOwnFolder_data();
    void eachSpellingReachesItsOwnFolder();
    void fromEnvironment();

private:
    // Holds both folders for the whole run and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Each folder holds a file that says which spelling it was made with; the
// folders are made from the bytes, not through the code under test.
void TestPathBytes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const QByteArray &name : {composedBytes, decomposedBytes}) {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + '/' + name;
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QFile which(QString::fromUtf8(folder + "/which"));
        QVERIFY(which.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of each pass, so its contents
        // are written before any test reads them.
        which.write(name == composedBytes ? "composed" : "decomposed");
    }
}

void TestPathBytes::eachSpellingReachesItsOwnFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("contents");

    // The escapes fix the spelling of the name; a literal accented letter could be changed by an
    // editor without anyone noticing.
    QTest::newRow("composed") << QStringLiteral("caf\u00e9") << composedBytes
                              << QByteArray("composed");
    QTest::newRow("decomposed") << QStringLiteral("cafe\u0301") << decomposedBytes
                                << QByteArray("decomposed");
}

void TestPathBytes::eachSpellingReachesItsOwnFolder()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, contents);

    const QString path = m_dir.path() + QLatin1Char('/') + name + QStringLiteral("/which");
    const QByteArray encoded = pathToBytes(path);
    // Compares the bytes first, as opening the file alone would not show where a difference lies.
    QCOMPARE(encoded, QFile::encodeName(m_dir.path()) + '/' + bytes + "/which");
    QCOMPARE(readWithSystemCall(encoded), contents);
    // Back to the very text it came from.
    QCOMPARE(pathFromBytes(encoded), path);
    // The bare name must decode the same way without a directory in front.
    QCOMPARE(pathFromBytes(bytes), name);
}

void TestPathBytes::fromEnvironment()
{
    const char *variable = "STRIX_TEST_PATHBYTES";
    qunsetenv(variable);
    // Unset and empty have to stay distinguishable: the first gives a null string, the second one
    // that is empty but not null.
    QVERIFY(pathFromEnvironment(variable).isNull());
    qputenv(variable, QByteArray());
    QVERIFY(!pathFromEnvironment(variable).isNull());
    QVERIFY(pathFromEnvironment(variable).isEmpty());
    for (const QByteArray &name : {composedBytes, decomposedBytes}) {
        qputenv(variable, QFile::encodeName(m_dir.path()) + '/' + name + "/which");
        // Here QFile encodes the path again, so decoding and encoding must cancel out for the
        // right file to open.
        QFile file(pathFromEnvironment(variable));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(name == composedBytes ? "composed" : "decomposed"));
    }
    qunsetenv(variable);
}

QTEST_GUILESS_MAIN(TestPathBytes)
#include "tst_pathbytes.moc"
