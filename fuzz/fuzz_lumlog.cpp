// The rebuilding of a profile from a recorded traffic log, as the profiler's
// log conversion runs it: the log is read twice and its recorded answers
// replayed through the sampler driver. Whatever the log holds, the result
// is a profile without an error text, or null with one of the loader's
// texts or none. The session count is that of the lines of the log that
// start a session. Replaying again gives the same; and since only the first
// session is replayed, a second session appended to a log that has one
// changes nothing but the count.
//
// Input: the bytes of a traffic log.

#include "fuzzsupport.h"

#include "profiler/profile/profilerdata.h"
#include "profiler/session/profilersystemlogloader.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Outcome
{
    bool made = false;
    int sessions = -1;
    QString error;
    // What the profile holds of the log, in short.
    QString profile;
};

QString described(const ProfilerData &data)
{
    QStringList files = data.debugFileSet().values();
    files.sort();
    return QStringLiteral("%1 samples, %2 processes on %3 nodes of %4, files %5")
        .arg(data.numSamples())
        .arg(data.numTargetProcs())
        .arg(data.numNodes())
        .arg(data.target(), files.join(QLatin1Char(',')));
}

Outcome replay(const QByteArray &log)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(log) != log.size())
            fuzz::fail("the log can be written to a temporary file");
    }
    Outcome outcome;
    const std::unique_ptr<ProfilerData> data(
        ProfilerSystemLogLoader::createFromFile(path, &outcome.sessions, &outcome.error));
    outcome.made = bool(data);
    if (data)
        outcome.profile = described(*data);
    return outcome;
}

// The log is read as text: without carriage returns, and without the byte
// order mark that may open it.
int sessionLines(QByteArray log)
{
    log.replace('\r', QByteArray());
    if (log.startsWith("\xef\xbb\xbf"))
        log.remove(0, 3);
    int count = 0;
    // With its size: a zero byte is a character of the text, not its end.
    const QString text = QString::fromUtf8(log.constData(), log.size());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("<all_communications")))
            ++count;
    }
    return count;
}

QString text(const Outcome &outcome)
{
    return QStringLiteral("%1 profile, %2 sessions, error \"%3\", %4")
        .arg(outcome.made ? QStringLiteral("a") : QStringLiteral("no"))
        .arg(outcome.sessions)
        .arg(outcome.error, outcome.profile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray log = fuzz::bytes(data, size);
    const Outcome first = replay(log);

    static const QStringList errors {
        QString(),
        QStringLiteral(
            "File corrupt or not a log file - did not read expected <tt>lum_play</tt> element."),
        QStringLiteral("samplerType missing or invalid, ensure you are using a version of LUM "
                       "compatible with version in the log file"),
        QStringLiteral("wrapperType missing or invalid, ensure you are using a version of LUM "
                       "compatible with version in the log file"),
    };
    fuzz::check(errors.contains(first.error), "the error is one of the loader's texts",
                QString(), first.error);
    fuzz::check(!first.made || first.error.isEmpty(), "a profile comes without an error text",
                QString(), first.error);
    const int expectedSessions = sessionLines(log);
    fuzz::check(first.sessions == expectedSessions, "the session count is the log's",
                QString::number(expectedSessions), QString::number(first.sessions));

    const Outcome again = replay(log);
    fuzz::check(text(again) == text(first), "a log replays alike every time", text(first),
                text(again));

    if (first.sessions < 1)
        return 0;
    QByteArray appended = log;
    appended += "\n<all_communications time=\"2026-01-01T00:00:00.000Z\" base=\"1.0\">\n";
    appended += log;
    const Outcome longer = replay(appended);
    Outcome expected = first;
    expected.sessions = 2 * first.sessions + 1;
    fuzz::check(text(longer) == text(expected),
                "a session appended to a log replays as the log alone", text(expected),
                text(longer));
    return 0;
}
