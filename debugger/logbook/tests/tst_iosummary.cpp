#include "common/utils/suiteenv.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/responses/outputline.h"

#include <QtTest>

namespace {

// Sets KEEP_OUTPUT_LINES and KEEP_OUTPUT_LINE_LENGTH while it lives.
class Limits
{
public:
    Limits(const QByteArray &lines, const QByteArray &length = QByteArray())
    {
        set("STRIX_KEEP_OUTPUT_LINES", lines);
        set("STRIX_KEEP_OUTPUT_LINE_LENGTH", length);
        discardEnvCache();
    }
    ~Limits()
    {
        qunsetenv("STRIX_KEEP_OUTPUT_LINES");
        qunsetenv("STRIX_KEEP_OUTPUT_LINE_LENGTH");
        discardEnvCache();
    }

private:
    static void set(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
};

QStringList texts(const IOSummary &summary)
{
    QStringList all;
    for (const IOSummary::IOLine &line : summary.prologue().lines)
        all << line.text;
    all << QStringLiteral("|");
    for (const IOSummary::IOLine &line : summary.epilogue().lines)
        all << line.text;
    return all;
}

} // namespace

class TestIOSummary : public QObject
{
    Q_OBJECT

private slots:
    void limits_data();
    void limits();
    void defaultsKeepFirstAndLast();
    void openLinesContinue();
    void singleNewline();
    void clipping_data();
    void clipping();
    void outputLinesByKind();
    void discardedNotice();
    void clearKeepsLimits();
    void channelNames();
    void openLineDroppedFromEpilogueIsForgotten();
};

void TestIOSummary::limits_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("prologue");
    QTest::addColumn<quint64>("epilogue");
    QTest::newRow("default") << QByteArray() << 500 << quint64(500);
    QTest::newRow("1001") << QByteArray("1001") << 500 << quint64(501);
    QTest::newRow("7") << QByteArray("7") << 3 << quint64(4);
    QTest::newRow("1") << QByteArray("1") << 24 << quint64(1);
    QTest::newRow("0") << QByteArray("0") << 24 << quint64(0);
    QTest::newRow("negative") << QByteArray("-3") << 24 << quint64(0);
    QTest::newRow("not a number") << QByteArray("lots") << 500 << quint64(500);
}

void TestIOSummary::limits()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, prologue);
    QFETCH(quint64, epilogue);
    Limits limits(lines);
    IOSummary summary;
    QCOMPARE(summary.prologue().maxLines, prologue);
    QCOMPARE(summary.epilogue().maxLines, epilogue);
    QCOMPARE(summary.maxLineLength(), 2048);
}

void TestIOSummary::defaultsKeepFirstAndLast()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    for (int i = 1; i <= 1200; ++i) {
        summary.append(QStringLiteral("%1\n").arg(i), IOChannel::Stdout);
        if (i == 1000)
            QVERIFY(!summary.epilogue().linesDiscarded);
        if (i == 1001)
            QVERIFY(summary.epilogue().linesDiscarded);
    }
    QCOMPARE(int(summary.prologue().lines.size()), 500);
    QCOMPARE(summary.prologue().lines.back().text, QStringLiteral("500"));
    QCOMPARE(summary.epilogue().lines.size(), size_t(500));
    QCOMPARE(summary.epilogue().lines.front().text, QStringLiteral("701"));
}

void TestIOSummary::openLinesContinue()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    summary.append(QStringLiteral("ab"), IOChannel::Stdout);
    summary.append(QStringLiteral("x\n"), IOChannel::Stderr);
    summary.append(QStringLiteral("cd\nef"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"ab" "cd", "x", "ef", "|"}));
    summary.append(QStringLiteral("gh\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"abcd", "x", "efgh", "|"}));
    QCOMPARE(summary.prologue().lines.at(1).channel, IOChannel::Stderr);
}

void TestIOSummary::singleNewline()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    summary.append(QStringLiteral("\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "|"}));
    summary.append(QStringLiteral("open"), IOChannel::Stdout);
    summary.append(QStringLiteral("\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "open", "|"}));
    summary.append(QString(), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "open", "|"}));
}

void TestIOSummary::clipping_data()
{
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("clipped") << QByteArray("10") << "0123456789A" << "012345 ...";
    QTest::newRow("exact") << QByteArray("10") << "0123456789" << "0123456789";
    QTest::newRow("tiny limit") << QByteArray("2") << "abc" << " ...";
    QTest::newRow("no limit") << QByteArray("0") << "0123456789A" << "0123456789A";
}

void TestIOSummary::clipping()
{
    QFETCH(QByteArray, length);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    Limits limits(QByteArray(), length);
    IOSummary summary;
    summary.append(text + QLatin1Char('\n'), IOChannel::Stdout);
    QCOMPARE(summary.prologue().lines.front().text, kept);
}

void TestIOSummary::outputLinesByKind()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    QList<OutputLine> lines;
    const QStringList kinds {"input", "output", "unexpected", "error", "other"};
    for (const QString &kind : kinds)
        lines.append(OutputLine {CompactSet<int>(), kind, kind + QLatin1Char('\n')});
    summary.append(lines);
    QList<int> channels;
    for (const IOSummary::IOLine &line : summary.prologue().lines)
        channels << int(line.channel);
    QCOMPARE(channels, (QList<int> {0, 1, 1, 2, 3}));
}

void TestIOSummary::discardedNotice()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    QCOMPARE(summary.discardedLinesMessage().channel, IOChannel::Zorvane);
    QVERIFY(summary.discardedLinesMessage().text.isEmpty());
    for (int i = 0; i < 1001; ++i)
        summary.append(QStringLiteral("x\n"), IOChannel::Stdout);
    const QString notice = summary.discardedLinesMessage().text;
    QVERIFY(notice.contains(QStringLiteral("limited to the first 500 and last 500 lines.")));
    QVERIFY(notice.contains(QStringLiteral("Setting this to 0 will disable limiting.")));
    QVERIFY(notice.startsWith(QString(76, QLatin1Char('-')) + QLatin1Char('\n')));
}

void TestIOSummary::clearKeepsLimits()
{
    Limits limits("7");
    IOSummary summary;
    for (int i = 0; i < 9; ++i)
        summary.append(QStringLiteral("x\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("open"), IOChannel::Stdout);
    summary.clear();
    QVERIFY(summary.prologue().lines.empty());
    QVERIFY(summary.epilogue().lines.empty());
    QVERIFY(!summary.epilogue().linesDiscarded);
    QCOMPARE(summary.prologue().maxLines, 3);
    summary.append(QStringLiteral("new\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"new", "|"}));
}

void TestIOSummary::channelNames()
{
    QCOMPARE(IOChannel::channelToString(IOChannel::Zorvane), QStringLiteral("zorvane"));
    QVERIFY(IOChannel::channelToString(IOChannel::Enum(9)).isEmpty());
    QCOMPARE(IOChannel::stringToChannel("stdin"), IOChannel::Stdin);
    QCOMPARE(IOChannel::stringToChannel("stderr"), IOChannel::Stderr);
    QCOMPARE(IOChannel::stringToChannel("STDERR"), IOChannel::Stdout);
}

void TestIOSummary::openLineDroppedFromEpilogueIsForgotten()
{
    Limits limits("2");
    IOSummary summary;
    summary.append(QStringLiteral("first\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("open"), IOChannel::Stderr);
    summary.append(QStringLiteral("a\nb\n"), IOChannel::Stdout);
    // "open" left the epilogue: its continuation starts a new line.
    summary.append(QStringLiteral(" more\n"), IOChannel::Stderr);
    QCOMPARE(texts(summary), (QStringList {"first", "|", " more"}));
}

QTEST_GUILESS_MAIN(TestIOSummary)
#include "tst_iosummary.moc"
