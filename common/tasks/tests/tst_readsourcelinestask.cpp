/*
 * Runs ReadSourceLinesTask directly on small files in a temporary directory and checks the text it
 * returns for each position. A position packs two numbers: the line times 1000000, plus the file's
 * index in the local file list. Unreadable files and bad line numbers come back as messages in
 * place of the line. The tests share the file list that initTestCase() fills, which Qt Test runs
 * before them.
 */
#include "common/tasks/readsourcelinestask.h"

#include <QTemporaryDir>
#include <QtTest>

class TestReadSourceLinesTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLines_data();
    void readsLines();
    void readsEachFileOnce();
    void keepsTheInputsInTheResult();

private:
    QTemporaryDir mDir;
    // The order matters, since the rows name files by index: 0 is a.c, 1 is b.c, 2 the missing
    // file and 3 the directory.
    QStringList mFiles;
};

void TestReadSourceLinesTask::initTestCase()
{
    QVERIFY(mDir.isValid());
    QFile first(mDir.filePath(QStringLiteral("a.c")));
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write("int main()\n{\n\t\tx  =  1;   \n}\nline5\nline6\n    seventh  line \n");
    first.close();
    QFile second(mDir.filePath(QStringLiteral("b.c")));
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write("only\r\n");
    second.close();
    // A directory opens as no file does.
    QVERIFY(QDir(mDir.path()).mkdir(QStringLiteral("directory.c")));
    mFiles = QStringList {first.fileName(), second.fileName(),
                          mDir.filePath(QStringLiteral("missing.c")),
                          mDir.filePath(QStringLiteral("directory.c"))};
}

void TestReadSourceLinesTask::readsLines_data()
{
    QTest::addColumn<QVariant>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("line 7 of file 0") << QVariant(qint64(7000000)) << "seventh line";
    QTest::newRow("white space simplified") << QVariant(qint64(3000000)) << "x = 1;";
    QTest::newRow("line of the second file") << QVariant(qint64(1000001)) << "only";
    // Lines count from 1, so 0 is invalid even in a readable file.
    QTest::newRow("line 0") << QVariant(qint64(0)) << "invalid line number: 0";
    QTest::newRow("beyond the last line") << QVariant(qint64(9000000)) << "invalid line number: 9";
    // %1 is the file of the position.
    QTest::newRow("missing file") << QVariant(qint64(1000002)) << "cannot read the source file %1";
    QTest::newRow("line 0 of a missing file")
        << QVariant(qint64(2)) << "cannot read the source file %1";
    QTest::newRow("unreadable file") << QVariant(qint64(4000003))
                                     << "cannot read the source file %1";
    QTest::newRow("negative code") << QVariant(qint64(-1)) << "";
    // Index 5 is past the four files, and the result is an empty text instead of a message.
    QTest::newRow("unknown file index") << QVariant(qint64(1000005)) << "";
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << "invalid line number: 0";
    QTest::newRow("int value") << QVariant(int(2000000)) << "{";
}

void TestReadSourceLinesTask::readsLines()
{
    QFETCH(QVariant, position);
    QFETCH(QString, text);
    // Only rows with a placeholder look up the file: 4000003 % 1000000 gives 3, the directory. For
    // the row with index 5 the lookup would run past the list.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(mFiles.at(int(position.toLongLong() % 1000000)));
    ReadSourceLinesTask task;
    task.setLocalFileList(mFiles);
    task.setEncodedPositions({position});
    const QVariantMap result = task.doTask().toMap();
    // One position gives a list of one entry, even where its text is empty.
    QCOMPARE(result.value(QStringLiteral("sourceLines")).toStringList(), QStringList {text});
}

void TestReadSourceLinesTask::readsEachFileOnce()
{
    ReadSourceLinesTask task;
    task.setLocalFileList(mFiles);
    // Goes back to a.c after b.c, so that remembering just the last file read would not be enough.
    // The lines must come in the order asked for.
    task.setEncodedPositions({qint64(1000000), qint64(2000000), qint64(1000001), qint64(5000000)});
    const QStringList lines
        = task.doTask().toMap().value(QStringLiteral("sourceLines")).toStringList();
    QCOMPARE(lines, (QStringList {"int main()", "{", "only", "line5"}));
    QCOMPARE(task.filesRead(), 2);
}

void TestReadSourceLinesTask::keepsTheInputsInTheResult()
{
    ReadSourceLinesTask task;
    // Differs from the local paths on purpose: the lines are read from the local files, but the
    // result must carry this list.
    const QStringList debugFiles {QStringLiteral("/build/a.c")};
    const QVariantList positions {qint64(7000000)};
    task.setDebugFileList(debugFiles);
    task.setLocalFileList(mFiles);
    task.setEncodedPositions(positions);
    QCOMPARE(task.localFileList(), mFiles);
    const QVariantMap result = task.doTask().toMap();
    // A QVariantMap keeps its keys sorted, hence the alphabetical order here.
    QCOMPARE(result.keys(), (QStringList {"encodedPositions", "fileList", "sourceLines"}));
    QCOMPARE(result.value(QStringLiteral("fileList")).toStringList(), debugFiles);
    QCOMPARE(result.value(QStringLiteral("encodedPositions")).toList(), positions);
}

QTEST_GUILESS_MAIN(TestReadSourceLinesTask)
#include "tst_readsourcelinestask.moc"
