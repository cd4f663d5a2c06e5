// Links: strix-debugger-session strix-testing strix-launch
// The start-up of a large job as the handshake sees it: n back ends
// connected, then their "init succeeded" answers handled one after another
// until the last one makes the process table and writes "set node ids" for
// every rank (one answer in 100 hidden and every 50th rank given twice, so
// the repair pass runs too). The answers are read before the clock starts:
// what is timed is their handling, from the first answer to the table.
//
// Beside it, a plain peer on the same records: each one looked up by path
// in a hash, its fields copied into a plain struct, kept once, and one
// "nodeid" element written per rank; the least any handling has to do.
// Goal: the handling of 100,000 back ends under 1 s.
//
// Usage: sessionlaunch [back ends] [back ends per answer]

#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"

#include "common/protocol/initsucceededresponse.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Answers = std::vector<std::unique_ptr<InitSucceededResponse>>;

// Back end i reports rank i, except that every 50th repeats the rank before.
Answers makeAnswers(int backEnds, int perAnswer)
{
    Answers answers;
    answers.reserve(size_t(backEnds / perAnswer + 1));
    for (int first = 0; first < backEnds; first += perAnswer) {
        auto answer = std::make_unique<InitSucceededResponse>();
        answer->setHidden(answers.size() % 100 == 99);
        answer->setDebugInfoAvailable(true);
        answer->setExecutable(QStringLiteral("/work/a.out"));
        for (int i = first; i < std::min(backEnds, first + perAnswer); ++i)
            answer->addProcessInfo(QStringLiteral("0.%1").arg(i),
                                   {QStringLiteral("node%1").arg(i / 32)}, 1000 + i,
                                   i % 50 == 49 ? i - 1 : i, QString(),
                                   QStringLiteral("/work/a.out"));
        answers.push_back(std::move(answer));
    }
    return answers;
}

struct PlainMaster
{
    QStringList names;
    QString path;
    QString extra;
    QString executable;
    int rank = -6;
    int pid = -1;
    bool hidden = false;
    bool initialised = false;
};

// The peer: returns the characters written, so that nothing is optimised away.
qint64 plainHandling(const Answers &answers, QHash<QString, PlainMaster *> &byPath,
                     std::vector<PlainMaster *> &initialised)
{
    for (const auto &answer : answers) {
        for (const InitSucceededProcessInfo &info : answer->getProcessInfo()) {
            PlainMaster *master = byPath.value(info.path);
            if (!master)
                continue;
            master->hidden = answer->isHidden() || info.rank < 0;
            master->names = info.names;
            master->rank = info.rank;
            master->pid = info.pid;
            master->extra = info.extra;
            master->executable = info.executable;
            if (!master->initialised) {
                master->initialised = true;
                initialised.push_back(master);
            }
        }
    }
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("command"));
    for (const PlainMaster *master : initialised) {
        if (master->hidden)
            continue;
        writer.writeEmptyElement(QStringLiteral("nodeid"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(master->rank));
        writer.writeAttribute(QStringLiteral("path"), master->path);
    }
    writer.writeEndElement();
    return text.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int backEnds = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perAnswer = std::max(1, argc > 2 ? std::atoi(argv[2]) : 1);
    const Answers answers = makeAnswers(backEnds, perAnswer);
    std::printf("%d back ends, %d to an answer (%zu answers)\n", backEnds, perAnswer,
                answers.size());
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
        FakePortal portal;
        auto session = makeSession(portal, backEnds);
        connectBackEnds(session.get(), backEnds, [](VMaster *, int) {});
        int allDone = 0;
        QObject::connect(session.get(), &VSystem2::allDone, session.get(),
                         [&allDone]() { ++allDone; });
        portal.clearCalls();
        PhaseClock timer;
        for (const auto &answer : answers)
            session->masterInit(answer.get());
        const double ms = timer.wallMs();
        const double cpuMs = timer.cpuMs();
        qint64 bytes = 0;
        for (const FakePortal::Call &call : portal.calls()) {
            if (call.method == QLatin1String("sendMessage"))
                bytes += call.arguments.value(0).toString().size();
        }
        const int processes = VProcess::getTotal();
        ok = ok && allDone == 1 && processes > 0;

        std::vector<PlainMaster> plain(static_cast<size_t>(backEnds));
        QHash<QString, PlainMaster *> byPath;
        byPath.reserve(backEnds);
        for (int i = 0; i < backEnds; ++i) {
            plain[size_t(i)].path = QStringLiteral("0.%1").arg(i);
            byPath.insert(plain[size_t(i)].path, &plain[size_t(i)]);
        }
        std::vector<PlainMaster *> initialised;
        initialised.reserve(size_t(backEnds));
        timer.restart();
        const qint64 plainBytes = plainHandling(answers, byPath, initialised);
        const double plainMs = timer.wallMs();

        std::printf("init succeeded of %d back ends to the table: %.1f ms, CPU %.1f ms, %d "
                    "processes, %lld characters sent; plain peer %.1f ms (%lld characters); "
                    "ratio %.1f (goal < 1000 ms)\n",
                    backEnds, ms, cpuMs, processes, bytes, plainMs, plainBytes,
                    plainMs > 0 ? ms / plainMs : 0.0);
    }
    return ok ? 0 : 1;
}
