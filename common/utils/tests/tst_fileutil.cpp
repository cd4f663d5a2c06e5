#include "common/utils/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using Rows = QList<QStringList>;

class TestFileUtil : public QObject
{
    Q_OBJECT

private slots:
    void csv_data();
    void csv();
    void flatten();
    void table_data();
    void table();
    void tableOfVariants();
    void readAll_data();
    void readAll();
    void readMissingFile();
    void pythonSource_data();
    void pythonSource();
    void mkdirp_data();
    void mkdirp();

private:
    QTemporaryDir m_dir;
};

void TestFileUtil::csv_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("line");

    QTest::newRow("quotes doubled") << QStringList{"a", "b\"c", ""} << "\"a\",\"b\"\"c\",\"\"";
    QTest::newRow("comma and line feed") << QStringList{"x,y", "1\n2"} << "\"x,y\",\"1\n2\"";
    QTest::newRow("no cells") << QStringList() << "";
}

void TestFileUtil::csv()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, line);
    QCOMPARE(FileUtil::toCsv(cells), line);
}

void TestFileUtil::flatten()
{
    const Rows rows{{"a,b", "c"}, {}, {"d\""}};
    QCOMPARE(FileUtil::flatten(rows, false), QStringLiteral("a,b,c\n\nd\"\n"));
    QCOMPARE(FileUtil::flatten(rows, true), QStringLiteral("\"a,b\",\"c\"\n\n\"d\"\"\"\n"));
    QCOMPARE(FileUtil::flatten(Rows(), true), QString());
    // Empty fields keep their commas.
    QCOMPARE(FileUtil::flatten(Rows{{"", ""}, {"x", "", ""}}, false), QStringLiteral(",\nx,,\n"));
    QCOMPARE(FileUtil::flatten(Rows(), false), QString());
    // Rows appended one by one give the same text.
    for (const bool csv : {false, true}) {
        QString text;
        for (const QStringList &row : rows)
            FileUtil::appendRow(text, row, csv);
        QCOMPARE(text, FileUtil::flatten(rows, csv));
    }
    // Cells written in pieces straight into the text: quotes written
    // anywhere in a cell are doubled, the text before the row untouched.
    for (const bool csv : {false, true}) {
        QString text = QStringLiteral("\"kept\"\n");
        FileUtil::RowWriter writer(text, csv);
        for (int row = 0; row < 2; ++row) {
            writer.beginCell();
            text += QStringLiteral("a,");
            text += QStringLiteral("b\"");
            writer.endCell();
            writer.beginCell();
            writer.endCell();
            writer.cell(QStringLiteral("\"d\"\""));
            writer.endRow();
        }
        const Rows written {{"a,b\"", "", "\"d\"\""}, {"a,b\"", "", "\"d\"\""}};
        QCOMPARE(text, QStringLiteral("\"kept\"\n") + FileUtil::flatten(written, csv));
    }
}

void TestFileUtil::table_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("table");

    QTest::newRow("uneven rows") << Rows{{"a", "bbb", "c"}, {"dd", "e"}} << "a  bbb c\ndd e\n";
    QTest::newRow("empty row") << Rows{{"a", "b"}, {}, {"ccc"}} << "a   b\n\nccc\n";
    QTest::newRow("trailing blanks kept") << Rows{{"a", "b "}} << "a b \n";
    QTest::newRow("no rows") << Rows() << "";
}

void TestFileUtil::table()
{
    QFETCH(Rows, rows);
    QFETCH(QString, table);
    QCOMPARE(FileUtil::toTable(rows), table);
}

void TestFileUtil::tableOfVariants()
{
    const QList<QVariant> rows{QVariantList{"name", 12, 1.5}, QStringList{"x", "yy"}};
    QCOMPARE(FileUtil::toTable(rows), QStringLiteral("name 12 1.5\nx    yy\n"));
}

void TestFileUtil::readAll_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("last terminator dropped") << QByteArray("a\nb\n") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("no last terminator") << QByteArray("a\nb") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("empty lines") << QByteArray("\n\nx\n") << "\n\nx" << QStringList{"", "", "x"};
    QTest::newRow("empty file") << QByteArray() << "" << QStringList();
}

void TestFileUtil::readAll()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("read.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    QString got;
    QString error;
    QVERIFY(FileUtil::readAll(path, got, &error));
    QCOMPARE(got, text);
    QVERIFY(!got.isNull());
    QVERIFY(error.isNull());
    QCOMPARE(FileUtil::readAll(path), text);
    QVERIFY(!FileUtil::readAll(path).isNull());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextStream stream(&file);
    QCOMPARE(FileUtil::readLines(stream), lines);
}

void TestFileUtil::readMissingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("missing.txt"));
    QString text = QStringLiteral("old");
    QString error;
    QVERIFY(!FileUtil::readAll(path, text, &error));
    QVERIFY(text.isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY(!FileUtil::readAll(path, text, nullptr));
    QVERIFY(FileUtil::readAll(path).isNull());
}

void TestFileUtil::pythonSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("python");

    QTest::newRow("py") << "/src/run.py" << true;
    QTest::newRow("upper case") << "RUN.PY" << false;
    QTest::newRow("pyc") << "run.pyc" << false;
    QTest::newRow("c") << "main.c" << false;
}

void TestFileUtil::pythonSource()
{
    QFETCH(QString, name);
    QFETCH(bool, python);
    QCOMPARE(FileUtil::isPythonSourceCode(name), python);
}

void TestFileUtil::mkdirp_data()
{
    QTest::addColumn<QString>("path");     // relative to a fresh directory
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("made");     // a directory that exists afterwards, if any

    QTest::newRow("nested") << "a/b/c" << true << "a/b/c";
    QTest::newRow("trailing slash") << "a/b/" << true << "a/b";
    QTest::newRow("existing directory") << "." << true << ".";
    QTest::newRow("plain file") << "file" << false << QString();
    QTest::newRow("under a plain file") << "file/sub" << false << QString();
    QTest::newRow("deeper under a plain file") << "p/q/file/x" << false << QString();
}

// A fresh directory holds "file" (a plain file) and, for the last row, the
// directories p/q with a plain file p/q/file.
void TestFileUtil::mkdirp()
{
    QFETCH(QString, path);
    QFETCH(bool, result);
    QFETCH(QString, made);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    if (path.startsWith(QLatin1String("p/"))) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("p/q")));
        QVERIFY(QFile::copy(plain.fileName(), dir.filePath(QStringLiteral("p/q/file"))));
    }

    QCOMPARE(::mkdirp(dir.filePath(path)), result);
    if (!made.isNull())
        QVERIFY(QFileInfo(dir.filePath(made)).isDir());
    QVERIFY(QFileInfo(plain.fileName()).isFile());
    if (!result)
        QVERIFY(!QFileInfo(dir.filePath(path)).isDir());
}

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
