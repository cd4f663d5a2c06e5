// Links: strix-debugger-values
// Variables answers of many ranks: one-rank answers merged into one, and
// one large answer text read, beside a bare QXmlStreamReader pass over it.
//
// Usage: variablesmerge [ranks] [variables] [megabytes of answer text]
//                       [aggregate ranks] [1: also read the text through the
//                       general stream reader]

#include "bench/barexmlpass.h"
#include "bench/cputime.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Answer = QExplicitlySharedDataPointer<VariablesResponse>;

// One rank's answer: every variable with a text that a few ranks share, as
// the locals of one function across a job look.
Answer rankAnswer(int rank, int variables)
{
    Answer answer(new VariablesResponse);
    answer->setNodeId(rank);
    for (int i = 0; i < variables; ++i) {
        answer->addVariable(QStringLiteral("var%1").arg(i), nullptr,
                            QString::number((i + rank) % 8), QStringLiteral("int"), QString(),
                            LanguageC);
    }
    answer->addRank(rank, false);
    return answer;
}

// An answer text of about the given size: structures of a few members each.
QString largeText(qint64 bytes)
{
    const QString member = QStringLiteral(
            "<variable><name>member%1</name><value ranks=\"0-127\"><type>double</type>"
            "<scalar>%2</scalar></value><ranges min=\"\" max=\"\" data=\"\"/></variable>");
    QString text = QStringLiteral("<response name=\"variables\" tag=\"1\" language=\"c\">");
    text.reserve(int(bytes / 2 + 1024));
    int n = 0;
    while (qint64(text.size()) < bytes) {
        text += QStringLiteral("<variable><name>s%1</name><value ranks=\"0-127\"><type>struct s</type>"
                               "<scalar>{...}</scalar>")
                        .arg(n);
        for (int m = 0; m < 4; ++m)
            text += member.arg(m).arg(n * 0.5 + m);
        text += QStringLiteral("</value><ranges min=\"\" max=\"\" data=\"\"/></variable>");
        ++n;
    }
    text += QStringLiteral("</response>");
    return text;
}

// Resident memory of this process in bytes (measured first, before other
// phases leave freed memory to reuse), 0 where /proc is not there.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// One rank's structure of a hundred members.
Answer aggregateAnswer(int rank)
{
    Answer members(new VariablesResponse);
    for (int m = 0; m < 100; ++m) {
        members->addVariable(QStringLiteral("member%1").arg(m), nullptr,
                             QString::number(rank * 100 + m), QStringLiteral("double"), QString(),
                             LanguageC);
    }
    Answer answer(new VariablesResponse);
    answer->setNodeId(rank);
    answer->addVariable(QStringLiteral("s"), members.data(), QStringLiteral("{...}"),
                        QStringLiteral("struct s"), QString(), LanguageC);
    answer->addRank(rank, false);
    return answer;
}

} // namespace

int main(int argc, char **argv)
{
    const int ranks = argc > 1 ? std::atoi(argv[1]) : 4096;
    const int variables = argc > 2 ? std::atoi(argv[2]) : 500;
    const int megabytes = argc > 3 ? std::atoi(argv[3]) : 50;
    const int aggregateRanks = argc > 4 ? std::atoi(argv[4]) : 1000;

    if (aggregateRanks > 0) {
        // Aggregates never merge: every rank's members stay.
        const qint64 before = residentBytes();
        Answer held(new VariablesResponse);
        for (int rank = 0; rank < aggregateRanks; ++rank)
            held->merge(nullptr, aggregateAnswer(rank).data());
        const qint64 after = residentBytes();
        std::printf("hold: %d ranks x 100 aggregate members in %.1f MB (%zu aggregate values; "
                    "goal: under 100 MB)\n",
                    aggregateRanks, (after - before) / 1e6,
                    held->getVariables().front()->aggregateValues().size());
    }

    std::vector<Answer> answers;
    answers.reserve(size_t(ranks));
    for (int rank = 0; rank < ranks; ++rank)
        answers.push_back(rankAnswer(rank, variables));

    PhaseClock timer;
    Answer merged(new VariablesResponse);
    int accepted = 0;
    for (const Answer &answer : answers)
        accepted += merged->merge(nullptr, answer.data()) ? 1 : 0;
    const double mergeMs = timer.wallMs();
    const double mergeCpuMs = timer.cpuMs();
    int values = 0;
    for (const auto &variable : merged->getVariables())
        values += variable->getValueCount();
    std::printf("merge: %d ranks x %d variables in %.1f ms, CPU %.1f ms "
                "(%d merged, %d variables, %d values; "
                "goal: under 1000 ms)\n",
                ranks, variables, mergeMs, mergeCpuMs, accepted, merged->getSize(), values);

    if (megabytes > 0) {
        // The text counts in bytes as the back end sends it (UTF-8, ASCII here).
        const QString text = largeText(qint64(megabytes) * 1000 * 1000);
        std::unique_ptr<VariablesResponse> read;
        bool ok = true;
        long long elements = 0;
        compareWithBarePass(
                "read", 3, [&] { elements = bareXmlPass(text); },
                [&] {
                    read = std::make_unique<VariablesResponse>();
                    ok = read->fromString(text) && ok;
                },
                1.0, 2000, [&] { read.reset(); });
        std::printf("read: %.1f MB answer, %d variables, %lld elements, %s\n", text.size() / 1e6,
                    read->getSize(), elements, ok && elements > 0 ? "ok" : "FAILED");
        if (argc > 5 && std::atoi(argv[5]) == 1) {
            // A declaration in front sends the same answer through the
            // general stream reader, for comparison.
            const QString declared = QStringLiteral("<?xml version=\"1.0\"?>") + text;
            timer.restart();
            VariablesResponse general;
            const bool generalOk = general.fromString(declared);
            std::printf("read through the stream reader: %d variables, %s in %.1f ms, CPU %.1f ms\n",
                        general.getSize(), generalOk ? "ok" : "FAILED", timer.wallMs(),
                        timer.cpuMs());
        }
    }

    return 0;
}
