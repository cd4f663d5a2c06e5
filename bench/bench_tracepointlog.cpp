// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-debugger-responses strix-debugger-values strix-resources
// The tracepoint log: one answer in which every rank of a large job reports
// the same hit, merged into an existing row; and a change of the text filter
// over a table of many hits, first with no cell computed yet, then again
// with the cells cached (and the filter emptied once, which shows every
// row again), then with the table on the filter (which queues
// the values cells the filter lets through for measuring). Each beside a plain peer: the same answer read
// with QXmlStreamReader, and the same pattern matched over the same lines
// kept in a list.
//
// Usage: tracepointlog [ranks] [rows]

#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogpanel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/logbook/ui/tracepointtextfilter.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/values/variableranges.h"

#include "benchutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

QString rangesXml(double value)
{
    VariableRanges r;
    r.ensureBuckets();
    r.ranges[0].min = value;
    r.ranges[0].max = value;
    r.ranges[0].minMaxSet = true;
    return QStringLiteral("<ranges min=\"%1\" max=\"%1\" data=\"%2\"/>")
        .arg(value)
        .arg(r.writeToBase64());
}

QString hitXml(int id, int seq, int rank, double value)
{
    return QStringLiteral("<tracepoint nodes=\"%1\" id=\"%2\" seq=\"%3\">"
                          "<variable name=\"i\">%4</variable></tracepoint>")
        .arg(rank)
        .arg(id)
        .arg(seq)
        .arg(rangesXml(value));
}

QString answerXml(const QStringList &hits)
{
    return QStringLiteral("<response name=\"tracepoints\">%1</response>")
        .arg(hits.join(QString()));
}

void report(const char *what, double ours, double peer)
{
    std::printf("%-44s %9.2f ms  peer %9.2f ms  ratio %6.2f\n", what, ours, peer,
                peer > 0 ? ours / peer : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDebuggerResponses();
    const int ranks = argument(argc, argv, 1, 10000);
    const int rows = argument(argc, argv, 2, 100000);

    // The merge: rank 0 made the row; every other rank reports the same hit
    // in one answer, which joins that row.
    {
        QStringList hits;
        for (int rank = 1; rank < ranks; ++rank)
            hits << hitXml(1, 1, rank, rank % 97);
        const QString message = answerXml(hits);
        const QString first = answerXml({hitXml(1, 1, 0, 0)});
        double ours = 1e300;
        for (int round = 0; round < 5; ++round) {
            TracepointLogModel model(nullptr);
            model.addTracepoints(first);
            QElapsedTimer timer;
            timer.start();
            model.addTracepoints(message);
            ours = std::min(ours, elapsedMs(timer));
            if (model.rowCount() != 1)
                std::printf("unexpected: %d rows\n", model.rowCount());
        }
        const double peer = fastestMs(5, [&] {
            QXmlStreamReader reader(message);
            int count = 0;
            while (!reader.atEnd()) {
                if (reader.readNext() == QXmlStreamReader::StartElement
                    && reader.name() == QLatin1String("tracepoint"))
                    ++count;
            }
            if (count != ranks - 1)
                std::printf("unexpected: %d hits\n", count);
        });
        char what[80];
        std::snprintf(what, sizeof what, "merge of one hit from %d ranks", ranks);
        report(what, ours, peer);
    }

    // The filter: distinct hits of four ranks, one row each.
    {
        TracepointLogModel model(nullptr);
        QStringList hits;
        for (int row = 0; row < rows; ++row)
            hits << hitXml(row % 50 + 1, row / 50 + 1, row % 4, row % 1000);
        model.addTracepoints(answerXml(hits));
        TracepointTextFilter filter(nullptr, &model);
        filter.setFilterWildcard(QString());
        TracepointLogPanel panel(nullptr, nullptr, &filter);
        // The proxy maps its rows when first asked, not when its pattern
        // changes: asked here, the first change filters every row.
        filter.rowCount();

        const auto change = [&](const QString &text) {
            QElapsedTimer timer;
            timer.start();
            panel.filterEdit()->setText(text);
            panel.updateFilter();
            // What a view asks first: the proxy may map its rows only then.
            filter.rowCount();
            return elapsedMs(timer);
        };
        const double cold = change(QStringLiteral("777"));
        const int kept = filter.rowCount();
        // Emptied, the filter brings every hidden row back.
        const double cleared = change(QString());
        double warm = 1e300;
        for (int round = 0; round < 3; ++round) {
            warm = std::min(warm, change(QStringLiteral("777")));
            change(QString());
        }

        QStringList lines;
        lines.reserve(rows);
        for (int row = 0; row < model.rowCount(); ++row) {
            QString values;
            for (const QVariant &variable : model.index(row, 2).data().toList()) {
                for (const QVariant &item : variable.toList())
                    values += item.toString() + QLatin1Char(' ');
            }
            lines << model.index(row, 0).data().toString() + QLatin1Char(' ')
                    + model.index(row, 1).data().toString() + QLatin1Char(' ') + values;
        }
        int peerKept = 0;
        const double peer = fastestMs(3, [&] {
            const QRegularExpression pattern(QStringLiteral("\\b777\\b"));
            peerKept = 0;
            for (const QString &line : qAsConst(lines))
                peerKept += pattern.match(line).hasMatch();
        });
        if (peerKept != kept)
            std::printf("unexpected: %d rows kept, the peer kept %d\n", kept, peerKept);
        char what[80];
        std::snprintf(what, sizeof what, "filter change over %d rows, cold", model.rowCount());
        report(what, cold, peer);
        std::snprintf(what, sizeof what, "filter emptied over %d rows", model.rowCount());
        report(what, cleared, peer);
        std::snprintf(what, sizeof what, "filter change over %d rows, cached", model.rowCount());
        report(what, warm, peer);

        TracepointLogView view(nullptr);
        view.setModel(&filter);
        double withView = 1e300;
        double clearedWithView = 1e300;
        for (int round = 0; round < 3; ++round) {
            withView = std::min(withView, change(QStringLiteral("777")));
            clearedWithView = std::min(clearedWithView, change(QString()));
        }
        std::snprintf(what, sizeof what, "filter change over %d rows, with table",
                      model.rowCount());
        report(what, withView, peer);
        std::snprintf(what, sizeof what, "filter emptied over %d rows, with table",
                      model.rowCount());
        report(what, clearedWithView, peer);
    }
    return 0;
}
