#include "common/portal/findtoolimpl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return QString();
    return path;
}

struct Spies
{
    explicit Spies(FindToolImpl *tool)
        : progress(tool, &FindToolImpl::progress)
        , hit(tool, &FindToolImpl::hit)
        , finished(tool, &FindToolImpl::finished)
    {
    }
    QSignalSpy progress;
    QSignalSpy hit;
    QSignalSpy finished;
};

} // namespace

class TestFindToolImpl : public QObject
{
    Q_OBJECT

private slots:
    void emptyListFinishesAtOnce()
    {
        FindToolImpl tool;
        Spies s(&tool);
        tool.init({}, QStringLiteral("x"), false, false);
        tool.start();
        QCOMPARE(s.finished.count(), 1);
        QCOMPARE(s.finished.first(), (QList<QVariant>{0, 0, 0}));
        QCOMPARE(s.progress.count(), 0);
    }

    void matching_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("lineCount");

        QTest::newRow("second and third") << QByteArray("one\ntwo x\nthree x\n") << "x" << false
                                          << true << QList<int>{2, 3}
                                          << QStringList{"two x", "three x"} << 3;
        QTest::newRow("case-insensitive") << QByteArray("Alpha\nbeta\nALPHA") << "alpha" << false
                                          << false << QList<int>{1, 3}
                                          << QStringList{"Alpha", "ALPHA"} << 3;
        QTest::newRow("case-sensitive") << QByteArray("Alpha\nbeta\nalpha") << "alpha" << false
                                        << true << QList<int>{3} << QStringList{"alpha"} << 3;
        QTest::newRow("empty expression matches every line")
            << QByteArray("a\n\nb\n") << "" << false << true << QList<int>{1, 2, 3}
            << QStringList{"a", "", "b"} << 3;
        QTest::newRow("two matches on one line count once")
            << QByteArray("xx x\ny\n") << "x" << false << true << QList<int>{1}
            << QStringList{"xx x"} << 2;
        QTest::newRow("crlf line ends") << QByteArray("a\r\nfoo\r\n") << "foo" << false << true
                                        << QList<int>{2} << QStringList{"foo"} << 2;
        QTest::newRow("regex anchored per line")
            << QByteArray("int a;\n  int b;\nint c;\n") << "^int" << true << true
            << QList<int>{1, 3} << QStringList{"int a;", "int c;"} << 3;
        QTest::newRow("regex case-insensitive") << QByteArray("FOO1\nbar\nfoo22\n") << "foo\\d+"
                                                << true << false << QList<int>{1, 3}
                                                << QStringList{"FOO1", "foo22"} << 3;
        QTest::newRow("invalid regex matches nothing") << QByteArray("a(b\n") << "(" << true
                                                       << true << QList<int>{} << QStringList{}
                                                       << 1;
        QTest::newRow("empty file") << QByteArray() << "x" << false << true << QList<int>{}
                                    << QStringList{} << 0;
        QTest::newRow("utf-8 text") << QByteArray("gr\xc3\xbc\xc3\x9f\ndone\n")
                                    << QString::fromUtf8("GR\xc3\x9c") << false << false
                                    << QList<int>{1} << QStringList{QString::fromUtf8("gr\xc3\xbc\xc3\x9f")}
                                    << 2;
    }

    void matching()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expression);
        QFETCH(bool, regex);
        QFETCH(bool, caseSensitive);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, texts);
        QFETCH(int, lineCount);

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("f.txt"), content);
        QVERIFY(!path.isEmpty());
        FindToolImpl tool;
        Spies s(&tool);
        tool.init({path}, expression, regex, caseSensitive);
        tool.start();
        QVERIFY(s.finished.count() == 1 || s.finished.wait(10000));
        QCOMPARE(s.hit.count(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(s.hit.at(i).at(0).toString(), path);
            QCOMPARE(s.hit.at(i).at(1).toInt(), lines.at(i));
            QCOMPARE(s.hit.at(i).at(2).toString(), texts.at(i));
        }
        QCOMPARE(s.progress.count(), 1);
        QCOMPARE(s.progress.first(), (QList<QVariant>{1, 1}));
        QCOMPARE(s.finished.first(), (QList<QVariant>{lines.size(), lineCount, 1}));
    }

    // Which patterns are searched a chunk at a time: only those for which
    // the chunk pattern can be shown to find every line the per-line
    // search finds.
    void chunkPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("chunked");
        const char *chunked[] = {"TODO:\\s+\\w+", "a\\s*$", "^\\s*$", "$", "^", "", "x[^y]*z",
                                 "[^a]", "\\bend$", "foo\\r", "\\D+\\d", "(ab|^c)d?$", "[]x]+",
                                 "[\\s,]+", "\\W\\W", ".$", "^.*$", "\\h+", "\\v", "\\S+$",
                                 "(?:\\s|x){2}", "a{2}b", "\\$\\(", "[^\\]]x"};
        for (const char *pattern : chunked)
            QTest::newRow(pattern) << QString::fromLatin1(pattern) << true;
        const char *lineByLine[] = {"a(?=\\n)", "(?<!x)y", "(?!a)b", "\\n", "\\Ax", "x\\z",
                                    "a\\Z", "(a)\\1", "(?s)a.b", "(?m)^a", "(?i)a", "a++b",
                                    "a{2}+b", "a*+", "\\Qa$\\E", "[[:space:]]x", "\\x0a", "\\012",
                                    "\\R", "\\X", "(*CR)a$", "a$?", "\\Ga", "a\\Kb", "\\p{Cc}",
                                    "[a", "a\\", "\\N", "(?<n>a)"};
        for (const char *pattern : lineByLine)
            QTest::newRow(pattern) << QString::fromLatin1(pattern) << false;
    }

    void chunkPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, chunked);
        const QString chunk = FindToolImpl::chunkPattern(pattern);
        QCOMPARE(!chunk.isNull(), chunked);
        if (chunked)
            QVERIFY2(QRegularExpression(chunk).isValid(), qPrintable(chunk));
    }

    // The search of whole chunks finds exactly the lines, numbers and texts
    // that matching each line on its own finds, for patterns that could
    // match across line ends, at line ends, around carriage returns.
    void chunkSearchAgreesWithLineByLine_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QByteArray>("content");

        const QByteArray tricky(
            "TODO:\n  next\n\nTODO:   x\r\nab TODO:\tword\r\n \t \n\r\n"
            "a\r\nfoo\rbar\nend\r\nx then\nz y\n\xf0\x9f\x98\x80 TODO: \xf0\x9f\x98\x80\n"
            "trailing \nA\nc\ncd\r\n$(x)\n]x\nlast\r");
        QByteArray large;
        for (int i = 0; i < 15000; ++i)
            large += (i % 7 == 0) ? "ab TODO: x\r\n\n  \t\nTODO:\n next\n" : "x y z\r\nq\n";
        const char *patterns[] = {"TODO:\\s+\\w+", "a\\s*$", "^\\s*$", "$", "^", "", "x[^y]*z",
                                  "[^a]", "\\bend$", "foo\\r", "\\D+\\d", "(ab|^c)d?$", "[]x]+",
                                  "[\\s,]+", "\\W\\W", ".$", "^.*$", "\\h+", "\\v", "\\S+$",
                                  "(?:\\s|x){2}", "\\$\\(", "[^\\]]x", "r$", "r\\s", "\\r$",
                                  "^$", "a\\s", "t\\s*$", "(?<!x)y", "a(?=\\n)", "\\n",
                                  "x\\z", "(?s)T.*x", "todo"};
        for (const char *pattern : patterns) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on mixed lines").arg(pattern)))
                << QString::fromLatin1(pattern) << true << tricky;
            QTest::newRow(qPrintable(QStringLiteral("%1 ignoring case").arg(pattern)))
                << QString::fromLatin1(pattern) << false << tricky;
        }
        for (const char *pattern : {"TODO:\\s+\\w+", "^\\s*$", "x\\s*$", "[^x]+"})
            QTest::newRow(qPrintable(QStringLiteral("%1 over several reads").arg(pattern)))
                << QString::fromLatin1(pattern) << true << large;
        // The library gives up on the first line with the whole chunk as
        // subject; the second line must still be found.
        QTest::newRow("backtracking limit") << QStringLiteral("(a|a)*b") << true
                                            << QByteArray(30, 'a') + "\nab\n";
    }

    void chunkSearchAgreesWithLineByLine()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        QFETCH(QByteArray, content);

        // Each line on its own, without its line end.
        const QRegularExpression perLine(pattern, caseSensitive
                                                      ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
        QStringList lines = QString::fromLocal8Bit(content).split(QLatin1Char('\n'));
        if (lines.last().isEmpty())
            lines.removeLast();
        QList<QVariantList> expected;
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (perLine.match(line).hasMatch())
                expected.append({i + 1, line});
        }

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("f.txt"), content);
        QVERIFY(!path.isEmpty());
        FindToolImpl tool;
        Spies s(&tool);
        tool.init({path}, pattern, true, caseSensitive);
        tool.start();
        QVERIFY(s.finished.count() == 1 || s.finished.wait(10000));
        QList<QVariantList> found;
        for (const QList<QVariant> &hit : qAsConst(s.hit))
            found.append({hit.at(1).toInt(), hit.at(2).toString()});
        QCOMPARE(found, expected);
        QCOMPARE(s.finished.first(), (QList<QVariant>{expected.size(), lines.size(), 1}));
    }

    // One file per turn of the event loop: progress 1..n, then finished;
    // a missing file counts as searched with no lines.
    void progressOverSeveralFiles()
    {
        QTemporaryDir dir;
        const QStringList paths = {writeFile(dir, QStringLiteral("a"), "x\n"),
                                   dir.filePath(QStringLiteral("missing")),
                                   writeFile(dir, QStringLiteral("b"), "y\nx\n")};
        FindToolImpl tool;
        Spies s(&tool);
        tool.init(paths, QStringLiteral("x"), false, true);
        tool.start();
        QCOMPARE(s.progress.count(), 1);
        QCOMPARE(s.finished.count(), 0);
        QVERIFY(s.finished.wait(10000));
        QCOMPARE(s.progress.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(s.progress.at(i), (QList<QVariant>{i + 1, 3}));
        QCOMPARE(s.finished.first(), (QList<QVariant>{2, 3, 3}));
        QCOMPARE(s.hit.at(1).at(0).toString(), paths.at(2));
        QCOMPARE(s.hit.at(1).at(1).toInt(), 2);
    }

    void cancelAfterStartKeepsTheFirstFile()
    {
        QTemporaryDir dir;
        const QStringList paths = {writeFile(dir, QStringLiteral("a"), "x\nx\n"),
                                   writeFile(dir, QStringLiteral("b"), "x\n")};
        FindToolImpl tool;
        Spies s(&tool);
        tool.init(paths, QStringLiteral("x"), false, true);
        tool.start();
        tool.cancel();
        QVERIFY(s.finished.wait(10000));
        QCOMPARE(s.finished.first(), (QList<QVariant>{2, 2, 1}));
        QTest::qWait(100);
        QCOMPARE(s.finished.count(), 1);
        QCOMPARE(s.progress.count(), 1);
    }

    // A large file is searched over several turns, with lines numbered
    // across the slices and lines that straddle a slice kept whole.
    void largeFileInSeveralSteps()
    {
        QTemporaryDir dir;
        QByteArray content;
        const int lineCount = 200000;
        content.reserve(lineCount * 40);
        for (int i = 1; i <= lineCount; ++i) {
            content += "line number " + QByteArray::number(i);
            content += (i % 50000 == 0) ? " needle\n" : " hay hay hay hay hay hay\n";
        }
        const QString path = writeFile(dir, QStringLiteral("big"), content);
        FindToolImpl tool;
        Spies s(&tool);
        tool.init({path}, QStringLiteral("NEEDLE"), false, false);
        tool.start();
        QVERIFY(s.finished.count() == 1 || s.finished.wait(20000));
        QCOMPARE(s.hit.count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(s.hit.at(i).at(1).toInt(), (i + 1) * 50000);
            QCOMPARE(s.hit.at(i).at(2).toString(),
                     QStringLiteral("line number %1 needle").arg((i + 1) * 50000));
        }
        QCOMPARE(s.finished.first(), (QList<QVariant>{4, lineCount, 1}));
    }

    // Lines longer than many reads are kept whole and numbered in order,
    // also the last one without a line end.
    void linesLongerThanManyReads()
    {
        QTemporaryDir dir;
        const QByteArray first = QByteArray(3 * 1024 * 1024, 'a') + " needle";
        const QByteArray last = QByteArray(600 * 1024, 'b') + "needle";
        const QString path =
            writeFile(dir, QStringLiteral("long"), first + "\nshort needle\n" + last);
        FindToolImpl tool;
        Spies s(&tool);
        tool.init({path}, QStringLiteral("needle"), false, false);
        tool.start();
        QVERIFY(s.finished.count() == 1 || s.finished.wait(20000));
        QCOMPARE(s.hit.count(), 3);
        QCOMPARE(s.hit.at(0).at(1).toInt(), 1);
        QCOMPARE(s.hit.at(0).at(2).toString(), QString::fromLatin1(first));
        QCOMPARE(s.hit.at(1).at(1).toInt(), 2);
        QCOMPARE(s.hit.at(1).at(2).toString(), QStringLiteral("short needle"));
        QCOMPARE(s.hit.at(2).at(1).toInt(), 3);
        QCOMPARE(s.hit.at(2).at(2).toString(), QString::fromLatin1(last));
        QCOMPARE(s.finished.first(), (QList<QVariant>{3, 3, 1}));
    }

    // A second start while a step of the first search is still queued runs
    // one search, not two interleaved ones.
    void restartRunsOneSearch()
    {
        QTemporaryDir dir;
        const QStringList paths = {writeFile(dir, QStringLiteral("a"), "x\n"),
                                   writeFile(dir, QStringLiteral("b"), "x\n"),
                                   writeFile(dir, QStringLiteral("c"), "x\n")};
        FindToolImpl tool;
        Spies s(&tool);
        tool.init(paths, QStringLiteral("x"), false, true);
        tool.start();
        tool.init(paths, QStringLiteral("x"), false, true);
        s.progress.clear();
        s.hit.clear();
        tool.start();
        QVERIFY(s.finished.wait(10000));
        QTest::qWait(200);
        QCOMPARE(s.finished.count(), 1);
        QCOMPARE(s.finished.first(), (QList<QVariant>{3, 3, 3}));
        QCOMPARE(s.progress.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestFindToolImpl)
#include "tst_findtoolimpl.moc"
