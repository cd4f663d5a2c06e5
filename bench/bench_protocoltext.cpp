// Texts of the protocol at the sizes of large jobs: a command addressed to
// many scattered ranks, a large "array" answer read back, and the hex text
// of a large memory block.
//
// Usage: protocoltext [ranks] [array values] [block MiB]

#include "common/protocol/arrayresponse.h"
#include "common/protocol/blockresponse.h"
#include "common/protocol/command.h"
#include "common/protocol/responsefactory.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// An answer of `values` numbers in rows of 1000, one block per 100 rows.
QString arrayText(int values)
{
    const int columns = 1000;
    const int rows = qMax(1, values / columns);
    ArrayResponse r;
    r.setNodeId(0);
    QString row;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            row += QLatin1Char(',');
        row += QString::number(1234.5 + c, 'f', 3);
    }
    for (int first = 0; first < rows; first += 100) {
        const int last = qMin(rows, first + 100) - 1;
        ArrayBlock block(first / 100, {(unsigned long long)first, 0},
                         {(unsigned long long)last, columns - 1ULL});
        for (int y = first; y <= last; ++y)
            block.addElements({(unsigned long long)y, 0}, {(unsigned long long)y, columns - 1ULL}, row, false);
        r.addBlock(block);
    }
    return r.toString();
}

} // namespace

int main(int argc, char **argv)
{
    const int ranks = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int values = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int blockMiB = argc > 3 ? std::atoi(argv[3]) : 16;
    bool ok = true;

    // Every other rank, so that no two merge into one range. The best of a
    // few rounds, each with a fresh command (the text is built once).
    CompactSet<int> nodes;
    for (int i = 0; i < ranks; ++i)
        nodes.insertRange(Range<int>(2 * i, 2 * i + 1));
    double commandMs = 0;
    int length = 0;
    for (int round = 0; round < 5; ++round) {
        Command command(QStringLiteral("get stack"), QStringLiteral("debugger"));
        command.setTargetNodes(nodes);
        command.addParameter(QStringLiteral("depth"), 20);
        QElapsedTimer timer;
        timer.start();
        length = command.toString().size();
        const double ms = msSince(timer);
        commandMs = round == 0 ? ms : qMin(commandMs, ms);
    }
    std::printf("command text for %d scattered ranks (%d characters): %.1f ms (goal: under 20 ms)\n",
                ranks, length, commandMs);

    QElapsedTimer timer;
    const QString array = arrayText(values);
    timer.start();
    std::unique_ptr<Response> read(ResponseFactory::getFactory()->createResponse(array));
    const double readMs = msSince(timer);
    auto *answer = dynamic_cast<ArrayResponse *>(read.get());
    ok = ok && answer && !answer->isNull();
    std::printf("\"array\" answer of %d values (%.1f MB): read in %.1f ms (goal: under 200 ms)\n", values,
                array.size() / 1e6, readMs);

    QByteArray bytes(blockMiB * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131);
    BlockResponse block;
    block.setData(bytes);
    timer.restart();
    const QString hex = block.code();
    const double codeMs = msSince(timer);
    timer.restart();
    BlockResponse back;
    back.decode(hex);
    const double decodeMs = msSince(timer);
    ok = ok && back.data() == bytes;
    std::printf("hex text of a %d MiB block: %.1f ms (goal: under 100 ms), decoded in %.1f ms\n", blockMiB,
                codeMs, decodeMs);
    return ok ? 0 : 1;
}
