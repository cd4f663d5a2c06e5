/*
 * Runs ReadTextFileTask directly on temporary files. The text leaves the task through
 * partialResult in pieces, while doTask() returns a FileOperation with a code and, on success, the
 * length of the text. On failure there must be no piece and no length.
 */
#include "common/launch/portalutilsimpl.h"
#include "common/portal/fileoperation.h"
#include "common/tasks/readtextfiletask.h"

#include <QTemporaryDir>
#include <QtTest>

// The task must read exactly as the portal's own text read does, so that a
// file sent in the background is the file the portal would have given; its
// pieces put together are that text, and the result names its length.
class TestReadTextFileTask : public QObject
{
    Q_OBJECT

private slots:
    void readsAsThePortal_data();
    void readsAsThePortal();
    void failures_data();
    void failures();
};

void TestReadTextFileTask::readsAsThePortal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // No text means no piece at all, not one empty piece.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("lines") << QByteArray("1 2 3\n4 5 6\n") << QStringLiteral("1 2 3\n4 5 6\n");
    QTest::newRow("no final line end") << QByteArray("last") << QStringLiteral("last");
    QTest::newRow("carriage returns kept")
        << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    // The size is given because the constructor would otherwise stop at the NUL itself: 6 + 1 + 5
    // = 12 bytes.
    QTest::newRow("ends at the first NUL")
        << QByteArray("before\0after", 12) << QStringLiteral("before");
    // Not plain ASCII: decoded by the locale's codec, whatever it is.
    const QByteArray wide("caf\xC3\xA9 \xF0\x9F\x98\x80\n");
    QTest::newRow("non-ASCII") << wide << QString::fromLocal8Bit(wide);
    // The boundary case: a full piece must not be followed by an empty one.
    const QByteArray exact(ReadTextFileTask::PieceSize, 'x');
    QTest::newRow("exactly one piece") << exact << QString::fromLatin1(exact);
    // 15 bytes repeated PieceSize / 6 times make about two and a half pieces, so the last one is
    // partly filled.
    const QByteArray lines
        = QByteArray("0123456789 1.5\n").repeated(ReadTextFileTask::PieceSize / 6);
    QTest::newRow("several pieces") << lines << QString::fromLatin1(lines);
}

void TestReadTextFileTask::readsAsThePortal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("input.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    ReadTextFileTask task;
    QVERIFY(task.setProperty("filePath", path));
    // Must be connected before doTask(), which sends the pieces while it runs.
    QSignalSpy pieces(&task, &BackgroundTask::partialResult);
    const QVariant result = task.doTask();
    // Checked first, because value() on another type could quietly give a default FileOperation.
    QCOMPARE(result.userType(), qMetaTypeId<FileOperation>());
    const FileOperation read = result.value<FileOperation>();
    QCOMPARE(read.code(), int(FileSystemError::Success));
    // The length counts the characters of the decoded text, not the bytes of the file: the NUL row
    // gives 6 for 12 bytes.
    QCOMPARE(read.data().toLongLong(), qint64(text.size()));

    QString joined;
    for (const QList<QVariant> &arguments : qAsConst(pieces)) {
        const QString piece = arguments.at(0).toString();
        QVERIFY(!piece.isEmpty());
        QVERIFY(piece.size() <= ReadTextFileTask::PieceSize);
        joined += piece;
    }
    // Division rounded up: one character gives 1 piece, PieceSize characters still 1, and one more
    // gives 2. The task therefore can't split the text more finely than needed.
    QCOMPARE(pieces.count(),
             (text.size() + ReadTextFileTask::PieceSize - 1) / ReadTextFileTask::PieceSize);
    QCOMPARE(joined, text);
    portal::internal::PortalUtilsImpl utils;
    QCOMPARE(joined, utils.readFile(path, true).data().toString());
}

void TestReadTextFileTask::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    QTest::newRow("missing") << QStringLiteral("none.txt") << int(FileSystemError::SourceMissing);
    // The directory exists but can't be read as a file, so its code must differ from that of a
    // missing path.
    QTest::newRow("a directory") << QStringLiteral("sub") << int(FileSystemError::CannotOpen);
}

void TestReadTextFileTask::failures()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    ReadTextFileTask task;
    task.setFilePath(dir.filePath(name));
    QSignalSpy pieces(&task, &BackgroundTask::partialResult);
    const FileOperation read = task.doTask().value<FileOperation>();
    // A receiver that joins pieces is thus never left with part of a text when the read fails.
    QVERIFY(pieces.isEmpty());
    QCOMPARE(read.code(), code);
    // An invalid value keeps a failure apart from an empty file, whose length is a valid 0.
    QVERIFY(!read.data().isValid());
}

QTEST_GUILESS_MAIN(TestReadTextFileTask)
#include "tst_readtextfiletask.moc"
