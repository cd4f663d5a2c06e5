/*
 * Runs a FindToolImpl over small and very large files written to temporary directories and checks
 * the hits, progress and totals it signals. A search goes through init(), start() and then the
 * event loop until `finished` arrives; observers are connected before start(), because signals can
 * already come while start() runs. Some tests compare against fixed numbers, others against a
 * simple line-by-line search done here on the same files. Inputs are sized around block and read
 * boundaries, so the sizes below matter as much as the texts. Other tests cancel, restart or
 * destroy a tool midway and then let the event loop run on to catch late signals.
 */
#include "common/portal/findtoolimpl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Gives back the full path, or a null string if the file could not be opened or took fewer bytes
// than given, so callers can test the result with isEmpty(). The QFile closes when the function
// returns, before a search opens the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return QString();
    return path;
}

// Records the three signals in separate lists. This gives counts and arguments but not how hits
// and progress interleave; Recorder keeps that order. A spy sees only what is emitted after its
// construction, so create this before start().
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

// The text goes in with the last arg(), so a percent sign and digit in a matched line are not
// taken for a placeholder.
QString hitEvent(const QString &path, int line, const QString &text)
{
    return QStringLiteral("hit %1:%2: %3").arg(path).arg(line).arg(text);
}

QString progressEvent(int files, int total)
{
    return QStringLiteral("progress %1/%2").arg(files).arg(total);
}

QString finishedEvent(int hits, int lines, int files)
{
    return QStringLiteral("finished %1 hits, %2 lines, %3 files").arg(hits).arg(lines).arg(files);
}

// The signals of a search, in the order they came.
struct Recorder
{
    // The lambdas hold a pointer to this object, so it must not be copied or moved while the tool
    // can still emit.
    explicit Recorder(FindToolImpl *tool)
    {
        QObject::connect(tool, &FindToolImpl::hit, tool,
                         [this](const QString &path, int line, const QString &text) {
                             events.append(hitEvent(path, line, text));
                         });
        QObject::connect(tool, &FindToolImpl::progress, tool, [this](int files, int total) {
            events.append(progressEvent(files, total));
        });
        QObject::connect(tool, &FindToolImpl::finished, tool,
                         [this](int hits, int lines, int files) {
                             events.append(finishedEvent(hits, lines, files));
                             // Counted after the event is appended, so whoever waits for the
                             // counter finds the closing event already in the list.
                             ++finished;
                         });
    }
    QStringList events;
    int finished = 0;
};

// The search as plainly as it can be said: each file decoded whole, each
// of its lines without its line end matched on its own.
QStringList referenceSearch(const QStringList &paths, const QString &expression, bool regex,
                            bool caseSensitive)
{
    // An invalid expression needs no special case: match() on it reports no match, so the lines
    // are counted and none is a hit.
    const QRegularExpression pattern(expression, caseSensitive
                                                     ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
    QStringList events;
    int hits = 0;
    int lines = 0;
    for (int i = 0; i < paths.size(); ++i) {
        QFile file(paths.at(i));
        // A path that cannot be opened adds no lines and no hits but still gets its progress event
        // below.
        if (file.open(QIODevice::ReadOnly)) {
            QStringList fileLines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
            // A line feed at the end closes a line and does not begin another: "a\nb\n" splits
            // into "a", "b" and "", and counts as 2 lines. An empty file splits into one empty
            // string and counts as 0. Only one entry is dropped, so "a\n\n" keeps its empty second
            // line.
            if (fileLines.last().isEmpty())
                fileLines.removeLast();
            for (int n = 0; n < fileLines.size(); ++n) {
                QString line = fileLines.at(n);
                // One carriage return belongs to the line end, further ones to the text:
                // "needle\r\r\n" is reported as "needle\r". A last line ending in a bare carriage
                // return loses it too.
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                // An empty plain expression is contained in any string, so it hits each line,
                // empty ones included.
                if (regex ? pattern.match(line).hasMatch()
                          : line.contains(expression, caseSensitive ? Qt::CaseSensitive
                                                                    : Qt::CaseInsensitive)) {
                    events.append(hitEvent(paths.at(i), n + 1, line));
                    ++hits;
                }
            }
            // Counts the lines read, not the lines matched.
            lines += fileLines.size();
        }
        // Comes after the hits of its file, which fixes the order the tool has to keep: the hits
        // of file 1, progress 1, the hits of file 2, and so on.
        events.append(progressEvent(i + 1, paths.size()));
    }
    events.append(finishedEvent(hits, lines, paths.size()));
    return events;
}

// Lines of filler up to `size` bytes, the last one padded to end there.
QByteArray fillerUpTo(int size)
{
    QByteArray filler;
    filler.reserve(size);
    while (filler.size() + 40 < size)
        filler += "filler text, no match in it; 0123456\n";
    filler += QByteArray(size - filler.size(), 'x');
    return filler;
}

// The size of one read of a file: text around this offset and twice it
// spans two reads.
constexpr int ReadSize = 256 * 1024;

} // namespace

// Qt Test calls the private slots, feeding a slot the rows of the function with the same name plus
// `_data`. Helpers belong in the plain private section below, or they would be run as tests.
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
        // Checked without running the event loop: with no files, `finished` has to be emitted
        // inside start().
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
        // The empty second line is a hit with an empty text, so a hit's text may be empty.
        QTest::newRow("empty expression matches every line")
            << QByteArray("a\n\nb\n") << "" << false << true << QList<int>{1, 2, 3}
            << QStringList{"a", "", "b"} << 3;
        QTest::newRow("two matches on one line count once")
            << QByteArray("xx x\ny\n") << "x" << false << true << QList<int>{1}
            << QStringList{"xx x"} << 2;
        // The expected text is "foo" without the carriage return, as the line end is not part of a
        // reported line.
        QTest::newRow("crlf line ends") << QByteArray("a\r\nfoo\r\n") << "foo" << false << true
                                        << QList<int>{2} << QStringList{"foo"} << 2;
        QTest::newRow("regex anchored per line")
            << QByteArray("int a;\n  int b;\nint c;\n") << "^int" << true << true
            << QList<int>{1, 3} << QStringList{"int a;", "int c;"} << 3;
        QTest::newRow("regex case-insensitive") << QByteArray("FOO1\nbar\nfoo22\n") << "foo\\d+"
                                                << true << false << QList<int>{1, 3}
                                                << QStringList{"FOO1", "foo22"} << 3;
        // The file is still read and its one line counted; a bad expression does not stop the
        // search or drop `finished`.
        QTest::newRow("invalid regex matches nothing") << QByteArray("a(b\n") << "(" << true
                                                       << true << QList<int>{} << QStringList{}
                                                       << 1;
        QTest::newRow("empty file") << QByteArray() << "x" << false << true << QList<int>{}
                                    << QStringList{} << 0;
        // Ü in the expression has to match ü in the file, so ignoring case covers more than ASCII
        // letters.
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
        // QSignalSpy::wait() waits for a further signal. If `finished` already came inside
        // start(), waiting would run into the timeout, hence the count is looked at first.
        QVERIFY(s.finished.count() == 1 || s.finished.wait(10000));
        QCOMPARE(s.hit.count(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(s.hit.at(i).at(0).toString(), path);
            QCOMPARE(s.hit.at(i).at(1).toInt(), lines.at(i));
            QCOMPARE(s.hit.at(i).at(2).toString(), texts.at(i));
        }
        QCOMPARE(s.progress.count(), 1);
        QCOMPARE(s.progress.first(), (QList<QVariant>{1, 1}));
        // The totals are hits, lines and files, in that order; the line total comes from the row
        // because it includes lines that did not match.
        QCOMPARE(s.finished.first(), (QList<QVariant>{lines.size(), lineCount, 1}));
    }

    // Plain texts, with and without regard to case, find what the plain
    // reference search finds: across reads, at the ends of a file, around
    // carriage returns, in multi-byte text and in bytes that are not UTF-8,
    // with characters whose case folding leaves ASCII or enters it.
    void plainTextAgreesWithReference_data()
    {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("caseSensitive");

        // Adds two rows per input, one for each case mode. No expected result is listed, since the
        // reference search works it out from the same files.
        auto row = [](const char *name, const QList<QByteArray> &files, const QString &expression) {
            for (bool cs : {true, false}) {
                const QString label = QStringLiteral("%1, %2").arg(
                    QLatin1String(name), cs ? QLatin1String("case-sensitive")
                                            : QLatin1String("ignoring case"));
                QTest::newRow(qPrintable(label)) << files << expression << cs;
            }
        };
        const QString needle = QStringLiteral("needle");
        // The word starts 3 bytes before the end of the first read, which therefore ends in "nee"
        // while the next begins with "dle".
        row("across the first read", {fillerUpTo(ReadSize - 3) + "needle\nafter\n"}, needle);
        row("across the second read", {fillerUpTo(2 * ReadSize - 2) + "NEEDLE\nneedle"}, needle);
        row("long line across a read",
            {fillerUpTo(ReadSize - 100) + QByteArray(300, 'y') + "\nneedle\n"}, needle);
        // The file is exactly one read long and its last line is open, so the match ends on the
        // very last byte of the read.
        row("a whole read, last line open", {fillerUpTo(ReadSize - 6) + "needle"}, needle);
        // The two-byte é takes the bytes at -5 and -4 from the boundary, so the first read ends
        // after "NEE" and both the word and its line are split.
        row("other letters across a read",
            {fillerUpTo(ReadSize - 5) + "\xc3\xa9NEEDLE\xc3\xa9\n\xc3\xa9\nneedle\n"}, needle);
        row("last line without line feed", {"a\nb needle"}, needle);
        row("at the very start and end", {"needle\nx\nneedle"}, needle);
        row("crlf", {"x\r\nneedle\r\n\r\nNEEDLE\r\nneedle\r"}, needle);
        row("carriage returns inside lines", {"nee\rdle\nneedle\r\r\n"}, needle);
        row("empty text, every line", {"a\r\n\n\xc3\xa9\nlast"}, QString());
        // No single line can contain a line feed, so there must be no hit, although the text is in
        // the file as a whole.
        row("text with a line feed", {"a\nb\n"}, QStringLiteral("a\nb"));
        row("empty file", {QByteArray()}, needle);
        // The literal is split before "b" because a hex escape takes in all hex digits that
        // follow; joined, the b would become part of the escape.
        row("one letter", {"abc\nB\n\xc3\xa9" "b\nc\n"}, QStringLiteral("b"));
        row("long text", {"x" + QByteArray(100, 'a') + "y\n" + QByteArray(99, 'A') + "y\n"},
            QString(99, QLatin1Char('a')) + QLatin1Char('y'));
        row("punctuation beside letters", {"`{\n@[\n@{\n"}, QStringLiteral("@["));
        row("utf-8 text",
            {"gr\xc3\xbc\xc3\x9f" "e\nGR\xc3\x9c\xc3\x9f" "E\ngr\xc3\xbcsse\nGR\xc3\xbc\n"},
            QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e"));
        // The capital sharp s takes three bytes in UTF-8 and the small one two, so texts equal but
        // for case can differ in byte length.
        row("capital sharp s", {"gr\xc3\xbc\xc3\x9f" "e\n"},
            QString::fromUtf8("GR\xc3\x9c\xe1\xba\x9e" "E"));
        // The Kelvin sign is a three-byte character that folds to the ASCII letter k. An ASCII
        // expression can thus match a line through bytes outside ASCII, and the next row has the
        // reverse.
        row("kelvin sign in the text", {"ok\n\xe2\x84\xaa\nx\n"}, QStringLiteral("K"));
        row("kelvin sign in the expression", {"ok\n\xe2\x84\xaa\nx\n"},
            QString::fromUtf8("\xe2\x84\xaa"));
        row("long s", {"s\nS\n\xc5\xbf\n"}, QStringLiteral("s"));
        row("dotted and dotless i", {"i\nI\n\xc4\xb1\n\xc4\xb0\n"}, QStringLiteral("i"));
        row("greek sigma", {"\xcf\x83\n\xcf\x82\n\xce\xa3\n"}, QString::fromUtf8("\xce\xa3"));
        row("ascii text beside other letters",
            {"caf\xc3\xa9 needle\n\xc3\xa9needle\xc3\xa9\nneedle\n\xc3\xa9 x\n"}, needle);
        row("other letters on ascii lines", {"e\nE\n\xc3\xa9\n\xc3\x89\n"},
            QString::fromUtf8("\xc3\x89"));
        // A case pair beyond U+FFFF: each character is four bytes in UTF-8 and two code units in a
        // QString, so folding one unit at a time would miss it.
        row("supplementary characters", {"\xf0\x90\x90\x80\n\xf0\x90\x90\xa8\nx\n"},
            QString::fromUtf8("\xf0\x90\x90\xa8"));
        // Stray and incomplete bytes stand before, after and inside the word. The third line,
        // broken in the middle of the word, is the one that must not match.
        row("bytes that are not utf-8",
            {"\xff needle\n\xe2\x82needle\xc3\nnee\xc3" "dle\n\xed\xa0\x80needle\n"}, needle);
        row("sequence cut short by the line end", {"\xe2\x82\nneedle\xe2\x82\r\nneedle\xe2"},
            needle);
        row("replacement character", {"a\xff" "b\nc\xef\xbf\xbd" "d\ne\n"},
            QString(QChar(QChar::ReplacementCharacter)));
        row("byte order mark at the start", {"\xef\xbb\xbfneedle\nx\n"}, needle);
        row("byte order mark searched", {"\xef\xbb\xbfx\ny\xef\xbb\xbf\n"},
            QString(QChar(QChar::ByteOrderMark)));
        row("byte order mark alone", {"\xef\xbb\xbf"}, QString());
        // The empty second file has no hits, yet its progress event must still stand between those
        // of its neighbours.
        row("several files", {"needle\n", "", "x\nNeedle\n", "\xc3\xa9needle"}, needle);
    }

    void plainTextAgreesWithReference()
    {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QString, expression);
        QFETCH(bool, caseSensitive);

        agreesWithReference(files, expression, false, caseSensitive);
    }

    // A file the search begins on its own thread and goes on with on
    // another, block by block, finds what the plain reference search finds:
    // lines across the end of the first block and across later reads, long
    // lines begun in the first block, more hits than are kept ahead, files
    // too large to be searched ahead, with texts and patterns.
    void streamedFilesAgreeWithReference_data()
    {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseSensitive");

        auto row = [](const char *name, const QList<QByteArray> &files, const QString &text,
                      const QString &pattern) {
            // The pattern is searched with case and ends in `$`, so in files with CRLF line ends
            // it matches only if the carriage return is kept out of the way.
            const struct
            {
                const char *kind;
                QString expression;
                bool regex;
                bool cs;
            } kinds[] = {{"text", text, false, true},
                         {"ignoring case", text, false, false},
                         {"pattern", pattern, true, true}};
            for (const auto &k : kinds) {
                const QString label = QStringLiteral("%1, %2").arg(QLatin1String(name),
                                                                   QLatin1String(k.kind));
                QTest::newRow(qPrintable(label)) << files << k.expression << k.regex << k.cs;
            }
        };
        const QString needle = QStringLiteral("needle");
        const QString pattern = QStringLiteral("ne+dle$");
        // Offsets in these rows are measured from the end of this block of 32768 bytes.
        const int firstBlock = 32 * 1024;
        // "needle\n" is 7 bytes long: at -7 its line feed is the last byte of the block, at -1
        // only the n is inside, at 0 the word opens the next block. At 1 and 6 the end falls in
        // the padding before it, which is part of the same line.
        for (int offset : {-7, -1, 0, 1, 6}) {
            const QByteArray name = "line at the first block's end " + QByteArray::number(offset);
            row(name.constData(), {fillerUpTo(firstBlock + offset) + "needle\nafter needle\n"},
                needle, pattern);
        }
        // The long line starts at byte 7 and runs on for five reads before its match, so its
        // beginning has to be kept until its end is found.
        row("long line begun in the first block",
            {"needle\n" + QByteArray(5 * ReadSize, 'a') + "needle\nneedle\n"}, needle, pattern);
        row("long line ending the file",
            {fillerUpTo(firstBlock - 10) + QByteArray(3 * ReadSize, 'b') + "needle"}, needle,
            pattern);
        row("first block without a line end", {QByteArray(firstBlock + 5, 'c') + "\nneedle\n"},
            needle, pattern);
        // 2.8 million bytes and 400000 hits, so hits as well as text run over more than ten reads.
        row("a hit on every line, many reads", {QByteArray("needle\n").repeated(400000)}, needle,
            pattern);
        // A full line is 10 bytes and 32768 leaves a remainder of 8, so the first block ends
        // between "needle" and its carriage return.
        row("crlf lines across blocks", {QByteArray("x needle\r\n").repeated(30000) + "needle"},
            needle, pattern);
        QByteArray large = fillerUpTo(5 * 1024 * 1024);
        // The first two letters lie before the block's end. The insertion at the higher offset
        // comes second, so it does not shift this one.
        large.insert(firstBlock - 2, "NEEDLE\n");
        large.insert(2 * ReadSize + 3, "\nneedle\n");
        large += "\nlast needle";
        // Small files before and between the two large ones check that results stay in list order
        // when the files are handled differently.
        row("larger than is searched ahead", {"needle\n", large, "needle\n", large}, needle,
            pattern);
    }

    void streamedFilesAgreeWithReference()
    {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QString, expression);
        QFETCH(bool, regex);
        QFETCH(bool, caseSensitive);

        agreesWithReference(files, expression, regex, caseSensitive);
    }

    // Many files, searched ahead on other threads, come out in the order of
    // the list with the hits, lines and progress of a search file by file:
    // small and empty files, missing ones, a directory, a file too large to
    // be searched ahead and one with more hits than are kept ahead.
    void manyFilesAgreeWithReference_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseSensitive");
        QTest::newRow("text") << QStringLiteral("needle") << false << true;
        QTest::newRow("text ignoring case") << QStringLiteral("NEEDLE") << false << false;
        QTest::newRow("empty text") << QString() << false << true;
        QTest::newRow("regular expression") << QStringLiteral("ne+dle\\b") << true << false;
    }

    void manyFilesAgreeWithReference()
    {
        QFETCH(QString, expression);
        QFETCH(bool, regex);
        QFETCH(bool, caseSensitive);

        const QStringList &paths = manyFiles();
        // The list is empty if a file could not be written; without this check, two searches over
        // nothing would agree.
        QVERIFY(!paths.isEmpty());
        searchAgreesWithReference(paths, expression, regex, caseSensitive);
    }

    // A cancel while later files are searched ahead reports what was
    // delivered, and nothing comes after it.
    void cancelWhileSearchingAhead()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 400; ++i)
            paths.append(writeFile(dir, QStringLiteral("f%1").arg(i), "needle\nx\n"));
        FindToolImpl tool;
        Spies s(&tool);
        // The spies were connected first, so the 50th progress signal is already recorded when
        // this cancels from inside the signal.
        connect(&tool, &FindToolImpl::progress, &tool, [&tool](int files) {
            if (files == 50)
                tool.cancel();
        });
        tool.init(paths, QStringLiteral("needle"), false, true);
        tool.start();
        QVERIFY(s.finished.wait(20000));
        // A file has one hit and two lines, so stopping after 50 files gives 50 hits and 100
        // lines; anything found ahead in later files must not be counted.
        QCOMPARE(s.finished.first(), (QList<QVariant>{50, 100, 50}));
        // Gives signals still queued the chance to arrive, so that the counts below would show
        // them.
        QTest::qWait(100);
        QCOMPARE(s.finished.count(), 1);
        QCOMPARE(s.progress.count(), 50);
        QCOMPARE(s.hit.count(), 50);
    }

    // The pool's work for a tool that is gone ends soon.
    void destroyedWhileSearchingAhead()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 400; ++i)
            paths.append(writeFile(dir, QStringLiteral("f%1").arg(i),
                                   QByteArray(20000, 'x') + "\nneedle\n"));
        // Held by pointer so that the tool can be destroyed in the middle of the test.
        auto tool = std::make_unique<FindToolImpl>();
        QSignalSpy progress(tool.get(), &FindToolImpl::progress);
        tool->init(paths, QStringLiteral("needle"), false, true);
        tool->start();
        // Several files may be delivered between two looks at the counter, hence at least 3 and
        // not exactly 3.
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
        tool.reset();
        // Work still running after the tool is gone has to end by itself. The short wait
        // afterwards lets the event loop handle whatever that work may have posted.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QTest::qWait(50);
    }

    // Which patterns are searched a chunk at a time: only those for which
    // the chunk pattern can be shown to find every line the per-line
    // search finds.
    void chunkPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("chunked");
        // Several of these could run over a line end if applied to a chunk unchanged, such as
        // `\s+` or `[^y]*`, yet they have to be accepted. The pattern itself serves as the row's
        // name.
        const char *chunked[] = {"TODO:\\s+\\w+", "a\\s*$", "^\\s*$", "$", "^", "", "x[^y]*z",
                                 "[^a]", "\\bend$", "foo\\r", "\\D+\\d", "(ab|^c)d?$", "[]x]+",
                                 "[\\s,]+", "\\W\\W", ".$", "^.*$", "\\h+", "\\v", "\\S+$",
                                 "(?:\\s|x){2}", "a{2}b", "\\$\\(", "[^\\]]x"};
        for (const char *pattern : chunked)
            QTest::newRow(pattern) << QString::fromLatin1(pattern) << true;
        // These must be refused. In `a(?=\n)` the line feed exists in a chunk but never in a
        // single line; `\Ax` would be tied to the start of the chunk, not of a line; `\x0a` and
        // `\012` are a line feed in other spellings; `[a` does not compile.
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
        // A null string means refusal. Test with isNull() and not isEmpty(), since an empty string
        // would still count as accepted.
        QCOMPARE(!chunk.isNull(), chunked);
        // Only the syntax is checked here; whether the chunk pattern finds the right lines is left
        // to chunkSearchAgreesWithLineByLine().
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
        // Pairs of line number and text, built in the same types as `found` below so that the two
        // lists compare directly.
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
        // Checks the line total as well, which a search by chunks has to count independently of
        // its matches.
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
        // start() itself searches the first file and leaves the rest to the event loop, so exactly
        // one progress signal is there before any waiting.
        QCOMPARE(s.progress.count(), 1);
        QCOMPARE(s.finished.count(), 0);
        QVERIFY(s.finished.wait(10000));
        QCOMPARE(s.progress.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(s.progress.at(i), (QList<QVariant>{i + 1, 3}));
        // The files have 1, 0 and 2 lines, 3 together; the missing one still counts among the 3
        // files.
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
        // There is no look at the count first, so `finished` has to arrive from the event loop
        // after cancel() has returned.
        QVERIFY(s.finished.wait(10000));
        // The first file was searched inside start(), so its two hits and two lines stay in the
        // totals and the second file adds nothing.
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
        // Twelve reads of the letter a before the match, so the line has to be collected over all
        // of them to be reported whole.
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
        // Compares the full text of more than 3 million characters, which also shows that long
        // lines are not shortened.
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
        // Nothing has run the event loop since start(), so the first search still has two files to
        // go when it is replaced.
        tool.init(paths, QStringLiteral("x"), false, true);
        // Drops what the first start() emitted at once. Clearing must come before the second
        // start(), which emits its own first signals immediately.
        s.progress.clear();
        s.hit.clear();
        tool.start();
        QVERIFY(s.finished.wait(10000));
        // A leftover step of the first search would show up in this time as additional progress or
        // a second `finished`.
        QTest::qWait(200);
        QCOMPARE(s.finished.count(), 1);
        QCOMPARE(s.finished.first(), (QList<QVariant>{3, 3, 3}));
        QCOMPARE(s.progress.count(), 3);
    }

private:
    // Searching the files finds, in order, what the plain reference search
    // finds.
    void agreesWithReference(const QList<QByteArray> &files, const QString &expression,
                             bool regex, bool caseSensitive)
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < files.size(); ++i) {
            paths.append(writeFile(dir, QStringLiteral("f%1").arg(i), files.at(i)));
            QVERIFY(!paths.last().isEmpty());
        }
        searchAgreesWithReference(paths, expression, regex, caseSensitive);
    }

    // Searching the paths finds, in order, what the plain reference search
    // finds.
    void searchAgreesWithReference(const QStringList &paths, const QString &expression,
                                   bool regex, bool caseSensitive)
    {
        FindToolImpl tool;
        Recorder recorder(&tool);
        tool.init(paths, expression, regex, caseSensitive);
        tool.start();
        // Polls while running the event loop, and so also passes when the search finished inside
        // start().
        QTRY_COMPARE_WITH_TIMEOUT(recorder.finished, 1, 60000);
        // Compares the whole sequence, so a right hit delivered after the progress signal of its
        // file is a failure too. The files must still exist here, as the reference search reads
        // them now.
        QCOMPARE(recorder.events, referenceSearch(paths, expression, regex, caseSensitive));
    }

    // The files of manyFilesAgreeWithReference(), written once.
    const QStringList &manyFiles()
    {
        if (m_manyPaths.isEmpty() && m_manyDir.isValid()) {
            QStringList paths;
            for (int i = 0; i < 300; ++i) {
                QByteArray content;
                for (int line = 0; line < (i * 7) % 50; ++line) {
                    content += (line + i) % 11 == 0 ? "a needle here\n"
                             : line % 5 == 0        ? "Needle \xc3\xa9\r\n"
                                                    : "nothing\n";
                }
                paths.append(writeFile(m_manyDir, QStringLiteral("f%1").arg(i), content));
                // Adds a path that does not exist after files 0, 97, 194 and 291, so missing files
                // are spread through the list.
                if (i % 97 == 0)
                    paths.append(m_manyDir.filePath(QStringLiteral("missing%1").arg(i)));
                if (i % 150 == 0)
                    paths.append(m_manyDir.path());
                if (i == 20) {
                    const QByteArray line = QByteArray(1000, 'x') + '\n';
                    const QByteArray large = line.repeated(5 * 1024) + "needle\n" + line;
                    paths.append(writeFile(m_manyDir, QStringLiteral("large"), large));
                }
                // 1200 hits on lines of about 2000 bytes, some 2.4 MB of text to report from a
                // single file.
                if (i == 30) {
                    const QByteArray line = "needle " + QByteArray(2000, 'y') + '\n';
                    paths.append(writeFile(m_manyDir, QStringLiteral("many"), line.repeated(1200)));
                }
            }
            // One failed write leaves the member empty, so no partial list is kept and the next
            // row tries again.
            if (!paths.contains(QString()))
                m_manyPaths = paths;
        }
        return m_manyPaths;
    }

    // A member and not a local, because the files have to outlast a single row; the directory is
    // removed along with the test object.
    QTemporaryDir m_manyDir;
    QStringList m_manyPaths;
};

// Supplies main() with a QCoreApplication, which provides the event loop the searches need without
// a display. The moc file is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestFindToolImpl)
#include "tst_findtoolimpl.moc"
