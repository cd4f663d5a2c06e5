// The automatic session files written on a worker: the bytes the portal
// writes, the last write of a file staying, and a reader that comes while a
// write is queued or under way.
#include "common/mainwindow/autosavewriter.h"

#include "common/launch/portalutilsimpl.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Holds the worker inside its write of a file that exists (where it moves
// the old file aside) until released.
class HeldWrite
{
public:
    HeldWrite()
    {
        sHeld = this;
        portal::internal::backupNameChosenHook = [](const QString &) {
            if (HeldWrite *held = sHeld) {
                held->entered.release();
                held->go.acquire();
            }
        };
    }
    ~HeldWrite()
    {
        go.release(1000);
        portal::internal::backupNameChosenHook = nullptr;
        sHeld = nullptr;
    }
    bool waitEntered() { return entered.tryAcquire(1, 10000); }
    void release() { go.release(1000); }

    QSemaphore entered;
    QSemaphore go;
    static inline HeldWrite *sHeld = nullptr;
};

// Gives the path a file of an earlier session and writes the text over it,
// the worker held inside that write; false when either step failed.
bool writeOverAnOldFile(const QString &path, const QString &text, HeldWrite &held)
{
    QFile old(path);
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
        return false;
    old.close();
    AutoSaveWriter::write(path, text);
    return held.waitEntered();
}

} // namespace

class TestAutoSaveWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesThePortalsBytes_data();
    void writesThePortalsBytes();
    void lastWriteStays();
    void readerTakesTheNewestText_data();
    void readerTakesTheNewestText();
    void readerOfAnotherFileTakesNothing();

private:
    QString file(const QString &name) const { return mDir->filePath(name); }
    void waitDone(const QString &path)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!AutoSaveWriter::isPending(path), 10000);
    }

    std::unique_ptr<QTemporaryDir> mDir;
};

void TestAutoSaveWriter::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestAutoSaveWriter::writesThePortalsBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("<session><a>1</a></session>\n");
    QTest::newRow("accents") << QStringLiteral("<name>D\u00e9j\u00e0 vu \u00fc</name>");
    QTest::newRow("empty") << QString();
    QTest::newRow("large") << QString(300000, QLatin1Char('x'));
}

void TestAutoSaveWriter::writesThePortalsBytes()
{
    QFETCH(QString, text);
    const QString ours = file(QStringLiteral("ours"));
    AutoSaveWriter::write(ours, text);
    portal::internal::PortalUtilsImpl utils;
    const QString theirs = file(QStringLiteral("theirs"));
    QCOMPARE(int(utils.writeTextFile(theirs, text).code()), int(FileSystemError::Success));
    waitDone(ours);
    QVERIFY(QFile::exists(ours));
    QCOMPARE(contents(ours), contents(theirs));
}

void TestAutoSaveWriter::lastWriteStays()
{
    const QString path = file(QStringLiteral("session"));
    for (int i = 0; i < 20; ++i)
        AutoSaveWriter::write(path, QStringLiteral("text %1").arg(i));
    waitDone(path);
    QCOMPARE(contents(path), QByteArray("text 19"));
}

void TestAutoSaveWriter::readerTakesTheNewestText_data()
{
    QTest::addColumn<bool>("queuedToo");
    QTest::newRow("one under way") << false;
    QTest::newRow("one under way, one queued") << true;
}

void TestAutoSaveWriter::readerTakesTheNewestText()
{
    QFETCH(bool, queuedToo);
    const QString path = file(QStringLiteral("session"));
    HeldWrite held;
    QVERIFY(writeOverAnOldFile(path, QStringLiteral("first"), held));
    if (queuedToo)
        AutoSaveWriter::write(path, QStringLiteral("second"));
    QVERIFY(AutoSaveWriter::isPending(path));

    QString text;
    QVERIFY(AutoSaveWriter::takePending(path, &text));
    QCOMPARE(text, queuedToo ? QStringLiteral("second") : QStringLiteral("first"));
    // Taken once.
    QString again;
    QVERIFY(!AutoSaveWriter::takePending(path, &again));
    held.release();
    waitDone(path);
    // What was taken was read: no file of it is left behind.
    QVERIFY(!QFile::exists(path));

    // A write given after the reader stays.
    AutoSaveWriter::write(path, QStringLiteral("third"));
    waitDone(path);
    QCOMPARE(contents(path), QByteArray("third"));
}

void TestAutoSaveWriter::readerOfAnotherFileTakesNothing()
{
    const QString path = file(QStringLiteral("session"));
    const QString other = file(QStringLiteral("other"));
    HeldWrite held;
    QVERIFY(writeOverAnOldFile(path, QStringLiteral("mine"), held));
    QString text;
    QVERIFY(!AutoSaveWriter::takePending(other, &text));
    QVERIFY(text.isNull());
    held.release();
    waitDone(path);
    QCOMPARE(contents(path), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TestAutoSaveWriter)
#include "tst_autosavewriter.moc"
