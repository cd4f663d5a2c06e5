/*
 * Checks the event timer and the timestamp source from outside, by the Qt messages, trace file
 * lines and environment variables they produce. Settings reach the timer through STRIX_
 * environment variables, so a test sets them before it constructs its KIVTimer. A MessageCatcher
 * then records what is logged, while readTrace fetches what was written to disk. Settings and
 * caught messages are process-wide state, so they are cleared between tests and at each catcher's
 * construction.
 */
#include "common/streams/kivtimer.h"
#include "common/streams/timestamp.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

#include <unistd.h>

namespace {

const char *const timerVariables[] = {"TIME_SELF", "TIME_SELF_TRACE", "TIME_SELF_TRACE_LOG",
                                       "TIME_SELF_REFERENCE"};

// Removes all 16 prefix and name combinations, so that values inherited from the shell cannot
// switch a timer on. The cache is discarded last, so that a later lookup does not see a value read
// before the removal.
void clearTimerSettings()
{
    for (const char *name : timerVariables) {
        for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
            qunsetenv((QByteArray(prefix) + name).constData());
    }
    discardEnvCache();
}

void setSetting(const char *name, const QByteArray &value)
{
    qputenv((QByteArray("STRIX_") + name).constData(), value);
    discardEnvCache();
}

// Collects the messages that reach Qt's handler while it lives.
class MessageCatcher
{
public:
    // The list is static because Qt takes a plain function pointer with no user data. Clearing it
    // here lets each test count from zero; nested catchers would share it.
    MessageCatcher()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageCatcher::handler);
    }
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    static QList<QPair<QtMsgType, QString>> s_messages;

private:
    // Messages are only stored, not passed on to the previous handler.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        s_messages.append({type, text});
    }
    QtMessageHandler m_previous;
};
QList<QPair<QtMsgType, QString>> MessageCatcher::s_messages;

// The trace file is named by TIME_SELF_TRACE_LOG with host and process added.
QString traceFileOf(const QString &setting)
{
    QString path = setting;
    // Assumes a four-character suffix: "/tmp/trace.log" becomes "/tmp/trace-myhost-123.log" for
    // process 123 on myhost.
    path.chop(4); // ".log"
    return path + QStringLiteral("-%1-%2.log").arg(QSysInfo::machineHostName()).arg(getpid());
}

QStringList readTrace(const QString &setting)
{
    const QString path = traceFileOf(setting);
    QFile file(path);
    // An unreadable file gives an empty list, so callers compare the size before indexing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" yields "a", "b" and an empty string; only that last piece is dropped, so
    // blank lines within the trace still count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestTiming : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after each test function. This also removes the
    // reference that a tracing timer publishes into the environment.
    void init() { clearTimerSettings(); }
    void cleanup() { clearTimerSettings(); }

    void disabledDoesNothing();
    void printsDuration();
    void doubleStartAndUnknownEnd();
    void traceRecords();
    void referenceContinuesAxis();
    void unwritableTraceDisablesTiming();
    void timestampForm();
};

void TestTiming::disabledDoesNothing()
{
    KIVTimer timer;
    MessageCatcher catcher;
    timer.eventStart("startup");
    QVERIFY(!timer.hasEvent("startup"));
    timer.eventEnd("startup", true);
    // Ending an unknown event with true gives a warning when timing is on, so silence here shows
    // that the disabled timer skips that as well.
    timer.eventEnd(QStringLiteral("never"), true);
    QVERIFY(MessageCatcher::s_messages.isEmpty());
    QVERIFY(timer.elapsedMicroSec() >= 0);
}

void TestTiming::printsDuration()
{
    setSetting("TIME_SELF", "1");
    QTemporaryDir dir;
    // A log path is set although tracing is off, which gives the empty directory check at the end
    // its meaning.
    setSetting("TIME_SELF_TRACE_LOG", QFile::encodeName(dir.filePath("trace.log")));
    KIVTimer timer;
    MessageCatcher catcher;
    timer.eventStart(QStringLiteral("play"));
    QVERIFY(timer.hasEvent("play"));
    QTest::qSleep(30); // the duration is what is being checked
    timer.eventEnd(QStringLiteral("play"), true);
    QVERIFY(!timer.hasEvent("play"));

    QCOMPARE(MessageCatcher::s_messages.size(), 1);
    QCOMPARE(MessageCatcher::s_messages[0].first, QtDebugMsg);
    const QRegularExpression form(QStringLiteral(
        "^\\[(\\d+)\\] \\[(\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) - (\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\]: "
        "Time for play: (\\d+)ms\n$"));
    const auto match = form.match(MessageCatcher::s_messages[0].second);
    QVERIFY2(match.hasMatch(), qPrintable(MessageCatcher::s_messages[0].second));
    QCOMPARE(match.captured(1).toInt(), int(getpid()));
    const qint64 ms = match.captured(4).toLongLong();
    QVERIFY(ms >= 30 && ms < 30000);
    const QTime from = QTime::fromString(match.captured(2), QStringLiteral("hh:mm:ss.zzz"));
    const QTime to = QTime::fromString(match.captured(3), QStringLiteral("hh:mm:ss.zzz"));
    QVERIFY(from.isValid() && to.isValid());
    // Adding a day in milliseconds handles midnight: from 23:59:59.990 to 00:00:00.020 msecsTo
    // gives -86399970, which becomes 30. The printed duration must equal the difference of the
    // printed times exactly.
    QCOMPARE(qint64(from.msecsTo(to) + 86400000) % 86400000, ms);
    // Only tracing writes a trace file.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestTiming::doubleStartAndUnknownEnd()
{
    setSetting("TIME_SELF", "yes");
    KIVTimer timer;
    MessageCatcher catcher;
    timer.eventStart("e");
    // The char pointer and QString overloads must refer to the same event.
    timer.eventStart(QStringLiteral("e"));
    QCOMPARE(MessageCatcher::s_messages.size(), 1);
    QCOMPARE(MessageCatcher::s_messages[0].first, QtWarningMsg);
    QCOMPARE(MessageCatcher::s_messages[0].second, QStringLiteral("Double event insertion: e"));

    timer.eventEnd("e", true);
    QVERIFY(!timer.hasEvent("e"));
    QCOMPARE(MessageCatcher::s_messages.size(), 2); // the duration line

    // The second argument decides whether ending an unknown event warns: false stays silent, true
    // adds a message.
    timer.eventEnd("e", false);
    QCOMPARE(MessageCatcher::s_messages.size(), 2);
    timer.eventEnd("e", true);
    QCOMPARE(MessageCatcher::s_messages.size(), 3);
    QCOMPARE(MessageCatcher::s_messages[2].first, QtWarningMsg);
    QCOMPARE(MessageCatcher::s_messages[2].second, QStringLiteral("Event not found: e"));
}

void TestTiming::traceRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    // Without a reference the timer counts as the first of its run; the setSetting calls below
    // drop any cached value.
    qunsetenv("STRIX_TIME_SELF_REFERENCE");
    setSetting("TIME_SELF_TRACE", "on");
    setSetting("TIME_SELF_TRACE_LOG", QFile::encodeName(path));
    KIVTimer timer;
    // The first program of a run publishes its start for those it starts.
    const QDateTime reference =
        QDateTime::fromString(qEnvironmentVariable("STRIX_TIME_SELF_REFERENCE"), Qt::ISODateWithMs);
    QVERIFY(reference.isValid());
    QVERIFY(qAbs(reference.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);

    MessageCatcher catcher;
    // The quotes in the name test JSON escaping; the file must hold load \"a\" with backslashes.
    timer.eventStart("load \"a\"");
    timer.eventEnd("load \"a\"", true);
    QVERIFY(MessageCatcher::s_messages.isEmpty()); // traced, not printed

    const QStringList lines = readTrace(path);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression form(QStringLiteral(
        "^\\{\"name\":\"load \\\\\"a\\\\\"\",\"ph\":\"([BE])\",\"pid\":(\\d+),\"tid\":(\\d+),"
        "\"ts\":(\\d+)\\},$"));
    qint64 lastTs = -1;
    for (int i = 0; i < 2; ++i) {
        const auto match = form.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        QCOMPARE(match.captured(1), QString(i == 0 ? "B" : "E"));
        QCOMPARE(match.captured(2).toInt(), int(getpid()));
        // On Linux the main thread's id equals the process id.
        QCOMPARE(match.captured(3).toInt(), int(getpid()));
        const qint64 ts = match.captured(4).toLongLong();
        // Equal values are allowed, since both events can fall in the same microsecond.
        QVERIFY(ts >= lastTs);
        lastTs = ts;
        // Each line is a JSON object followed by a comma.
        QJsonParseError error;
        QJsonDocument::fromJson(lines[i].chopped(1).toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
    QVERIFY(lastTs < 60 * 1000 * 1000); // no reference offset for the first program
}

void TestTiming::referenceContinuesAxis()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("second.log"));
    setSetting("TIME_SELF_TRACE", "1");
    setSetting("TIME_SELF_TRACE_LOG", QFile::encodeName(path));
    // As a program started 5 s after the first one of its run.
    setSetting("TIME_SELF_REFERENCE",
               QDateTime::currentDateTimeUtc().addSecs(-5).toString(Qt::ISODateWithMs).toLatin1());
    KIVTimer timer;
    timer.eventStart("x");
    // The event is still open and the timer alive, so the start record must reach the file at
    // once.
    const QStringList lines = readTrace(path);
    QCOMPARE(lines.size(), 1);
    const qint64 ts =
        QJsonDocument::fromJson(lines[0].chopped(1).toUtf8()).object().value("ts").toDouble();
    // Microseconds: the 5 s offset is the lower bound, with 60 s of slack for a slow machine.
    QVERIFY2(ts >= 5000000 && ts < 65000000, qPrintable(lines[0]));
}

void TestTiming::unwritableTraceDisablesTiming()
{
    setSetting("TIME_SELF", "1");
    setSetting("TIME_SELF_TRACE", "1");
    setSetting("TIME_SELF_TRACE_LOG", "/nonexistent/dir/trace.log");
    // The catcher must come before the timer here, because the message is emitted during
    // construction.
    MessageCatcher catcher;
    KIVTimer timer;
    QCOMPARE(MessageCatcher::s_messages.size(), 1);
    QCOMPARE(MessageCatcher::s_messages[0].second,
             QStringLiteral("[%1] could not open trace log file for writing "
                            "%2 - tracing disabled")
                 .arg(getpid())
                 .arg(traceFileOf(QStringLiteral("/nonexistent/dir/trace.log"))));
    timer.eventStart("e");
    // TIME_SELF is on too, yet a failed trace file turns timing off altogether instead of falling
    // back to printing.
    QVERIFY(!timer.hasEvent("e"));
}

void TestTiming::timestampForm()
{
    Timestamp::reset();
    const QDateTime origin = QDateTime::fromString(Timestamp::startUtc(), Qt::ISODateWithMs);
    QVERIFY(origin.isValid());
    QCOMPARE(origin.timeSpec(), Qt::UTC);
    QVERIFY(Timestamp::startUtc().endsWith(QLatin1Char('Z')));

    const QByteArray stamp = Timestamp::timestamp();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{9}$")).match(QString::fromLatin1(stamp)).hasMatch(),
             stamp.constData());
    // Seconds count from the origin rounded down to a multiple of 1000, so they
    // keep the origin's last three digits.
    const double value = stamp.toDouble();
    // An origin of 1700001234567 ms leaves 234567, hence 234.567 s. The stamp may start 2 ms
    // lower, and it can pass 1000 without wrapping because its base stays fixed.
    const double originInThousand = double(origin.toMSecsSinceEpoch() % 1000000) / 1000.0;
    QVERIFY2(value >= originInThousand - 0.002 && value < originInThousand + 60, stamp.constData());
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestTiming)
#include "tst_timing.moc"
