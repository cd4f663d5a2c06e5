// Reading the annotation of a large file from each version-control program
// (the program's own time excluded), and finding the lines of a revision.
// Goals: a 100,000-line file with 2,000 revisions read from git in under
// 150 ms, from hg in under 200 ms and from svn's XML in under 400 ms;
// getLinesForRevision over 1,000,000 lines in under 20 ms.
//
// Usage: vcsannotation [lines] [revisions]

#include "common/vcs/gitimpl.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/mercurialimpl.h"
#include "common/vcs/subversionxml.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

using namespace version_control;

namespace {

// Length of a run of neighbouring lines with the same revision. A run's number modulo the revision
// count picks its revision, so each one comes back in many separate runs. With the defaults,
// 100000 lines make 20000 runs, about ten for each of 2000 revisions.
constexpr int kGroup = 5;

// The number in hexadecimal, padded with zeros to the 40 digits of a full git id: 255 gives 38
// zeros and ff.
QString gitId(int revision)
{
    return QStringLiteral("%1").arg(revision, 40, 16, QLatin1Char('0')).replace(QLatin1Char(' '), QLatin1Char('0'));
}

// Blame text in git's porcelain layout, where a commit's details follow only its first appearance
// and later runs give the id alone. The parser therefore has to remember commits across the whole
// text.
QString gitBlame(int lines, int revisions)
{
    QString out;
    out.reserve(lines * 120);
    QVector<bool> seen(revisions, false);
    for (int first = 1; first <= lines; first += kGroup) {
        const int revision = (first / kGroup) % revisions;
        // The last run may be cut short: 12 lines give runs at 1, 6 and 11, the last with a count
        // of 2.
        const int count = qMin(kGroup, lines - first + 1);
        const QString id = gitId(revision + 1);
        out += id + QStringLiteral(" %1 %1 %2\n").arg(first).arg(count);
        if (!seen[revision]) {
            seen[revision] = true;
            out += QStringLiteral("author A\nauthor-mail <a@b>\nauthor-time 1700000000\n"
                                  "author-tz +0100\ncommitter C\ncommitter-mail <c@d>\n"
                                  "committer-time %1\ncommitter-tz +0100\nsummary change\n")
                       .arg(1700000000 + revision * 60);
        }
        out += QStringLiteral("filename src/file.c\n\t    int value = compute(%1);\n").arg(first);
        // Lines after the first of a run have a header without the count.
        for (int i = 1; i < count; ++i)
            out += id + QStringLiteral(" %1 %1\n\t    value += %1;\n").arg(first + i);
    }
    return out;
}

// Line numbers start at 1 and are divided directly, so the first run here has four lines (1 to 4),
// unlike the one in gitBlame.
QString hgAnnotate(int lines, int revisions)
{
    QString out;
    out.reserve(lines * 80);
    for (int line = 1; line <= lines; ++line) {
        const int revision = (line / kGroup) % revisions;
        // The minute repeats every 60 revisions, so revisions 0 and 60 have equal dates and differ
        // only in their ids.
        out += QStringLiteral("%1 Thu Dec 17 12:%2:00 2026 +0130:     value += %3;\n")
                   .arg(revision + 1, 12, 10, QLatin1Char('0'))
                   .arg(revision % 60, 2, 10, QLatin1Char('0'))
                   .arg(line);
    }
    return out;
}

QByteArray svnPraise(int lines, int revisions)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<blame>\n<target\n   path=\"src/file.c\">\n";
    out.reserve(lines * 160);
    for (int line = 1; line <= lines; ++line) {
        const int revision = (line / kGroup) % revisions;
        // Adding 10 to a remainder below 50 keeps the minute between 10 and 59, two digits without
        // padding.
        out += "<entry\n   line-number=\"" + QByteArray::number(line) + "\">\n<commit\n   revision=\""
            + QByteArray::number(revision + 1) + "\">\n<author>someone</author>\n<date>2026-12-17T10:"
            + QByteArray::number(10 + revision % 50) + ":00.123456Z</date>\n</commit>\n</entry>\n";
    }
    return out + "</target>\n</blame>\n";
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The best of a few runs: the figure of a quiet machine.
constexpr int kRuns = 5;

// Calls run kRuns times, so whatever it captures holds the last call's result afterwards, which
// need not be the fastest call's.
template<typename F>
double best(F &&run)
{
    // Negative means no run was timed yet; the first time replaces it.
    double fastest = -1;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        const double ms = msSince(timer);
        if (fastest < 0 || ms < fastest)
            fastest = ms;
    }
    return fastest;
}

// The result tells only whether the record is complete. A missed goal shows in the printed figure
// and does not fail the program.
bool report(const char *what, double ms, double goal, const Info &info, int lines, int revisions)
{
    // One Info is passed to all the runs of a parser, so these exact sizes also fail if a run adds
    // to the record of the run before.
    const bool complete = info.lineRevisions.size() == lines && info.revisions.size() == revisions;
    std::printf("%-28s %8.1f ms (goal %.0f ms)%s\n", what, ms, goal,
                complete ? "" : "  INCOMPLETE RECORD");
    return complete;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int revisions = argc > 2 ? std::atoi(argv[2]) : 2000;
    bool ok = true;

    {
        const QString output = gitBlame(lines, revisions);
        Info info;
        QString error;
        const double ms = best([&] { error = GitImpl::parseBlame(output, info); });
        // After a parse error no figure is printed and the exit code becomes 1, but the later
        // measurements still run.
        ok &= error.isEmpty() && report("git blame -p", ms, 150, info, lines, revisions);
    }
    {
        const QString output = hgAnnotate(lines, revisions);
        Info info;
        QString error;
        const double ms = best([&] { error = MercurialImpl::parseAnnotate(output, info); });
        ok &= error.isEmpty() && report("hg annotate -d -c", ms, 200, info, lines, revisions);
    }
    {
        QByteArray xml = svnPraise(lines, revisions);
        bool parsed = false;
        Info info;
        const double ms = best([&] {
            // A new buffer and handler for each run, since the previous run has read its buffer to
            // the end. Copying the result out counts in the time.
            QBuffer buffer(&xml);
            buffer.open(QIODevice::ReadOnly | QIODevice::Text);
            SubversionPraiseSaxHandler handler;
            parsed = handler.parse(&buffer);
            info = handler.getResult();
        });
        ok &= parsed && report("svn praise --xml", ms, 400, info, lines, revisions);
    }
    {
        // Qt's XML reader alone over the same document: the floor of the
        // figure above on this machine.
        QByteArray xml = svnPraise(lines, revisions);
        const double ms = best([&] {
            QBuffer buffer(&xml);
            buffer.open(QIODevice::ReadOnly | QIODevice::Text);
            QXmlStreamReader reader(&buffer);
            while (!reader.atEnd())
                reader.readNext();
        });
        std::printf("%-28s %8.1f ms (for comparison)\n", "  XML reader alone", ms);
    }
    {
        // Fixed, whatever line count was given on the command line.
        const int many = 1000000;
        Info info;
        for (int r = 0; r < revisions; ++r)
            info.revisions.append(QString::number(r));
        info.lineRevisions.resize(many);
        for (int line = 0; line < many; ++line)
            info.lineRevisions[line] = (line / kGroup) % revisions;
        ItemModel model(QSharedPointer<CommitMessageCache>::create());
        model.setInfo(info);
        QVector<QPair<int, int>> runs;
        const double ms =
            best([&] { runs = model.getLinesForRevision(QString::number(revisions / 2)); });
        std::printf("%-28s %8.1f ms (goal 20 ms), %d runs\n", "getLinesForRevision 1M", ms,
                    int(runs.size()));
        ok &= !runs.isEmpty();
    }
    return ok ? 0 : 1;
}
