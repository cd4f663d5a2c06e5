// Links: strix-debugger-variables
// Dragging n variables out of a pane and dropping them on another: the drag
// payload built from the records (both text forms and the binary form) and
// both decoded again, as the source and the target of a drop do. The peer
// writes the same strings and integers with a bare QDataStream and joins
// and splits the expressions as plain text, with none of the payload's
// checks; the ratio is the payload's CPU time over the peer's. The goal
// for 10,000 rows is under 50 ms for encoding and decoding together.
//
// Usage: variabledrag [n] [rounds]

#include "benchutil.h"

#include "debugger/variables/variabledrag.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QVector>

#include <cstdio>

namespace {

QList<VariableDragData> records(int count)
{
    QList<VariableDragData> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        VariableDragData data;
        data.setExpression(QStringLiteral("grid[%1].cells[i + %2]->value").arg(i % 97).arg(i));
        if (i % 3 == 0)
            data.setOverrideType(QStringLiteral("struct cell_%1 *").arg(i % 11));
        data.setOverrideLanguage(LanguageTag(i % 6));
        data.setViewMode(ViewMode(i % 8 - 1));
        data.setVectorElementCount(i % 5 ? 0 : 16);
        list.append(data);
    }
    return list;
}

struct Plain
{
    QString expression;
    QString type;
    int language;
    int mode;
    int vector;
};

int peer(const QVector<Plain> &rows)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (const Plain &row : rows)
            out << row.expression << row.type << qint32(row.language) << qint32(row.mode)
                << qint32(row.vector);
    }
    QStringList expressions;
    expressions.reserve(rows.size());
    for (const Plain &row : rows)
        expressions.append(row.expression);
    const QByteArray text = (expressions.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();

    QVector<Plain> back;
    back.reserve(rows.size());
    QDataStream in(bytes);
    while (!in.atEnd()) {
        Plain row;
        qint32 language, mode, vector;
        in >> row.expression >> row.type >> language >> mode >> vector;
        row.language = language;
        row.mode = mode;
        row.vector = vector;
        back.append(row);
    }
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    lines.removeLast();
    return back.size() + lines.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 10000);
    const int rounds = argument(argc, argv, 2, 5);

    const QList<VariableDragData> variables = records(count);
    QVector<Plain> plain;
    plain.reserve(count);
    for (const VariableDragData &data : variables)
        plain.append({data.expression(), data.overrideType(), data.overrideLanguage(), data.viewMode(),
                      data.vectorElementCount()});

    double wall = 1e300, cpu = 1e300, peerWall = 1e300, peerCpu = 1e300;
    int checked = 0;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        const VariableDrag drag(variables);
        const QStringList expressions = VariableDrag::decodedData(&drag);
        const QList<VariableDragData> back = VariableDrag::decodedVariableDragData(&drag);
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
        if (expressions.size() != count || back.size() != count
            || back.constLast().expression() != variables.constLast().expression()) {
            std::fprintf(stderr, "the drag did not survive: %d lines, %d records\n",
                         int(expressions.size()), int(back.size()));
            return 1;
        }

        PhaseClock peerClock;
        checked = peer(plain);
        peerWall = std::min(peerWall, peerClock.wallMs());
        peerCpu = std::min(peerCpu, peerClock.cpuMs());
    }
    if (checked != 2 * count) {
        std::fprintf(stderr, "the peer lost rows\n");
        return 1;
    }
    std::printf("variable drag of %d rows, encoded and decoded, best of %d\n", count, rounds);
    std::printf("  VariableDrag        wall %8.2f ms  cpu %8.2f ms  (goal for 10000 rows: 50 ms)\n", wall, cpu);
    std::printf("  bare QDataStream    wall %8.2f ms  cpu %8.2f ms\n", peerWall, peerCpu);
    std::printf("  ratio (cpu)         %.2f\n", peerCpu > 0 ? cpu / peerCpu : 0.0);
    return 0;
}
