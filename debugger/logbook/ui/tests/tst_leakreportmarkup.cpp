// The leak report's markup, pinned as text for a table of reports: several
// ranks, shared and distinct locations, folding into "Other", escaping of
// markup and script characters, call paths beyond the trace limit, the
// section-file form and call paths with source excerpts. Any change to how
// the report is built must leave this text as it is.
//
// Attribute order is left out of the comparison: QDomDocument keeps an
// element's attributes in a hash whose order changes from run to run.
#include "debugger/logbook/ui/htmllog.h"

#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/kivargparser.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/logleaks.h"

#include "leakreportmarkup_expected.h"
#include "markuptext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

FunctionAllocations location(const QString &name, quint64 size, QList<quint64> pathCounts = {})
{
    FunctionAllocations f;
    f.function = name;
    f.size = size;
    f.count = 1;
    for (const quint64 count : pathCounts) {
        const quint64 share = size / quint64(pathCounts.size());
        f.backtraces.append(BacktraceAllocations{
            share, count, {QStringLiteral("malloc"), QStringLiteral("%1 (src/a.c:4)").arg(name)}});
    }
    return f;
}

RankAllocations rankOf(int rank, QVector<FunctionAllocations> functions, quint64 otherBytes = 0)
{
    RankAllocations r;
    r.rank = rank;
    r.others.size = otherBytes;
    r.others.count = otherBytes ? 2 : 0;
    r.totals = r.others;
    for (const FunctionAllocations &f : functions) {
        r.totals.size += f.size;
        r.totals.count += f.count;
    }
    r.functions = std::move(functions);
    return r;
}

struct Report
{
    QList<RankAllocations> ranks;
    int processes = 1;
    int rankLimit = 8;
    int locationLimit = 10;
    int traceLimit = 5;
};

// The report's text from its colour rules on (the full form: the style
// element in the head, then the body), without the inlined resources.
QString leakText(const HtmlLog &log)
{
    QString text = log.toString();
    const QString start = QStringLiteral("/* <![CDATA[ */");
    const QString end = QStringLiteral("/* ]]> */");
    for (int at = text.indexOf(start); at >= 0; at = text.indexOf(start, at))
        text.remove(at, text.indexOf(end, at) + end.size() - at);
    const int rules = text.indexOf(QLatin1String("<style type=\"text/css\">div.LeakTableSegment"));
    const int body = text.indexOf(QLatin1String("<body"));
    const int from = rules >= 0 && rules < body ? rules : qMax(0, body);
    return markuptext::sortedAttributes(text.mid(from));
}

void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace

Q_DECLARE_METATYPE(Report)

class TestLeakReportMarkup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void markup_data();
    void markup();
    void singleSegment_data();
    void singleSegment();
};

void TestLeakReportMarkup::cleanup()
{
    qunsetenv("STRIX_LEAK_REPORT_MIN_SEGMENT");
    discardEnvCache();
}

void TestLeakReportMarkup::markup_data()
{
    QTest::addColumn<Report>("report");
    QTest::addColumn<QByteArray>("tolerance"); // null: unset, 1 %
    QTest::addColumn<bool>("section");          // the body-only form of a section file
    QTest::addColumn<bool>("sources");          // offline, with a files index
    QTest::addColumn<QString>("expected");

    // Rank 2 leaks most; "shared" stands on both ranks with one colour;
    // "tiny" falls below 1 % of the largest total and folds into Other.
    Report ranks;
    ranks.processes = 4;
    ranks.ranks = {rankOf(2, {location(QStringLiteral("a<b>&c"), 6000, {1, 2}),
                              location(QStringLiteral("shared"), 3000, {4}),
                              location(QStringLiteral("tiny"), 50, {1})}),
                   rankOf(0, {location(QStringLiteral("shared"), 4000),
                              location(QStringLiteral("\u03bb solo"), 1500, {3})},
                          700)};
    QTest::newRow("ranks") << ranks << QByteArray() << false << false
                           << QString::fromUtf8(expectedRanks);

    // One process: no rank cells; quotes, backslashes and line breaks in a
    // name are escaped for the script strings; the limit of one call path
    // counts one in the heading and all three are listed.
    Report single;
    single.locationLimit = 1;
    single.traceLimit = 1;
    single.ranks = {rankOf(0, {location(QStringLiteral("it's \\ <x>\n& y"), 30000, {1, 2, 3}),
                               location(QStringLiteral("small"), 1000, {1})})};
    QTest::newRow("one process") << single << QByteArray("5") << false << false
                                 << QString::fromUtf8(expectedOneProcess);

    // A section file has no head: the colour rules lead the leak area.
    Report section;
    section.processes = 16;
    section.rankLimit = 1;
    section.ranks = {rankOf(5, {location(QStringLiteral("f"), 100, {1})}),
                     rankOf(1, {location(QStringLiteral("g"), 10)})};
    QTest::newRow("section file") << section << QByteArray("0") << true << false
                                  << QString::fromUtf8(expectedSection);

    // Offline with a files index, each frame gets its excerpt.
    Report sources;
    sources.processes = 2;
    sources.ranks = {rankOf(1, {location(QStringLiteral("main"), 64, {1})})};
    QTest::newRow("sources") << sources << QByteArray() << false << true
                             << QString::fromUtf8(expectedSources);

    // Frames and names with what the writer treats specially: runs of
    // blanks, an end of CDATA, tabs, line breaks, a control character; a
    // call path without frames.
    Report frames;
    frames.processes = 3;
    FunctionAllocations odd = location(QStringLiteral("x]]>y\tz"), 5000, {1});
    odd.backtraces.first().backtrace = QStringList{
        QString(), QStringLiteral("  two  blanks "), QStringLiteral("a]]>b & c"),
        QStringLiteral("tab\there\r\nline"), QStringLiteral("bell") + QChar(7)};
    odd.backtraces.append(BacktraceAllocations{7, 2, {}});
    frames.ranks = {rankOf(7, {odd, location(QStringLiteral(" "), 0, {1})})};
    QTest::newRow("odd frames") << frames << QByteArray("0") << false << false
                                << QString::fromUtf8(expectedOddFrames);

    QTest::newRow("nothing leaked") << Report() << QByteArray() << false << false
                                    << QString::fromUtf8(expectedNothing);
}

// One segment appended on its own, as other callers may: the segment into
// the bar, its call-path block into the container, as for a whole report.
void TestLeakReportMarkup::singleSegment_data()
{
    QTest::addColumn<bool>("location");
    QTest::addColumn<QString>("expected");
    QTest::newRow("location") << true << QString::fromUtf8(expectedSingleLocation);
    QTest::newRow("other") << false << QString::fromUtf8(expectedSingleOther);
}

void TestLeakReportMarkup::singleSegment()
{
    QFETCH(bool, location);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), true);
    QDomElement bar = log.elem(QStringLiteral("div"));
    QDomElement callPaths = log.elem(QStringLiteral("div"));
    log.nest(bar);
    log.nest(callPaths);
    const FunctionAllocations f = ::location(QStringLiteral("main & <co>"), 1500, {1, 3});
    if (location)
        log.nestFunctionBarAndStacksTable(bar, 4, 0.25f, f.size, 2, 3, 8, 1, &f.backtraces,
                                          &f.function, &callPaths);
    else
        log.nestFunctionBarAndStacksTable(bar, 4, 1.0f / 3, 99, 0, 3, 1, 1);
    QCOMPARE(markuptext::sortedAttributes(log.toString()), expected);
}

void TestLeakReportMarkup::markup()
{
    QFETCH(Report, report);
    QFETCH(QByteArray, tolerance);
    QFETCH(bool, section);
    QFETCH(bool, sources);
    QFETCH(QString, expected);
    if (!tolerance.isNull())
        qputenv("STRIX_LEAK_REPORT_MIN_SEGMENT", tolerance);
    discardEnvCache();

    QTemporaryDir dir;
    ProjectFilesIndex index;
    std::unique_ptr<KIVArgParser> parser;
    if (sources) {
        writeFile(dir.filePath(QStringLiteral("src/a.c")),
                  QStringLiteral("int a;\nint b;\nint main()\n{\n    return x < 1 && y;\n}\n"));
        Portal::setLocalSourceCodeReader();
        index.addFile(QStringLiteral("src/a.c"), dir.filePath(QStringLiteral("src/a.c")));
        parser = std::make_unique<KIVArgParser>(
            QStringList{QStringLiteral("strix"), QStringLiteral("--offline"), QStringLiteral("prog")},
            Platform::Other);
        parser->parseAll();
        ArgParser::commandLine = parser.get();
    }

    HtmlLog log(nullptr, section ? QString() : QStringLiteral("Leaks"), QString(), true);
    if (sources)
        log.setFilesIndex(&index);
    log.printLeakReport();
    const LogLeaks leaks(report.ranks, report.processes, QStringLiteral("rank,bytes\n2,<9050>"),
                         report.rankLimit, report.locationLimit, report.traceLimit);
    log.print(&leaks);
    const QString text = leakText(log);
    if (sources)
        ArgParser::commandLine = nullptr;
    QCOMPARE(text, expected);
}

QTEST_MAIN(TestLeakReportMarkup)

#include "tst_leakreportmarkup.moc"
