// Links: strix-debugger-variables strix-debugger-session strix-testing strix-config strix-startup
// The Evaluate pane at the size of a long list: n expressions (default
// 1,000) evaluated in the current process of a session on the scripted back
// end (made as a real start-up makes it).
//  - request: from the pane's refresh until its one "evaluate expression
//    list" has gone to the back end, expressions and tags side by side;
//  - answer: the back end's answer of n tagged values read and put into the
//    rows, until the refresh has ended;
//  - log: the logbook entry of the n evaluated values.
// The peer does the same work plainly on the same data: the two lists
// built from a QStringList and the command written with a bare
// QXmlStreamWriter; the answer read with a QXmlStreamReader into a
// QStandardItemModel by tag through a QHash; a QVariantMap of the n shown
// values. The ratio is the pane's CPU time over the peer's. The bound is
// 50 ms for the request and for the log.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: evaluatepane [expressions] [rounds]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/variablemodel.h"
#include "testing/variablesfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStandardItemModel>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

QString expressionName(int i)
{
    return QStringLiteral("grid[%1].cell->value").arg(i);
}

// The back end's answer: variable i tagged tags[i], with value i.
QString answerText(const QStringList &expressions, const QList<int> &tags, int uid,
                   const CompactSet<int> &nodes)
{
    QString compact;
    compact.reserve(expressions.size() * 40);
    for (int i = 0; i < expressions.size(); ++i) {
        if (i)
            compact += QLatin1Char(',');
        compact += QStringLiteral("e%1^%2=%1").arg(i).arg(tags.value(i));
    }
    QString text = variablesfixture::answer(compact, QStringLiteral("c"));
    // The envelope the session routes by.
    text.replace(QStringLiteral("<response name=\"variables\""),
                 QStringLiteral("<response name=\"variables\" uid=\"%1\" nodes=\"%2\"")
                     .arg(uid)
                     .arg(nodes.toString()));
    return text;
}

// Until the model's refresh has ended, for at most ten seconds.
void waitForRefresh(const VariableModel *model)
{
    QElapsedTimer waited;
    waited.start();
    while (model->isRefreshing() && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
}

struct Figures
{
    double requestWall = 1e300;
    double requestCpu = 1e300;
    double answerCpu = 1e300;
    double logWall = 1e300;
    double logCpu = 1e300;
};

Figures runPane(SessionFixture &fixture, int n, int rounds)
{
    ScriptedBackend &backend = fixture.backend;
    QString held;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, [&held](const ScriptedBackend::Sent &sent) {
        held = answerText(sent.parameters.value("expressions").toStringList(),
                          sent.parameters.value("tags").value<QList<int>>(), sent.uid, sent.nodes);
        return QStringList();
    });
    KIVEvaluateView view;
    VariableModel *model = view.model();
    // The list comes as an evaluation file would bring it: one load, one
    // refresh.
    QString file;
    QXmlStreamWriter writer(&file);
    writer.writeStartElement(QStringLiteral("evaluations"));
    for (int i = 0; i < n; ++i) {
        writer.writeEmptyElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("name"), expressionName(i));
    }
    writer.writeEndElement();
    if (!view.controller()->load(file)) {
        std::fprintf(stderr, "the list did not load\n");
        return {};
    }
    backend.injectNow(held);
    waitForRefresh(model);

    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        backend.clearSent();
        held.clear();
        PhaseClock request;
        model->refresh();
        figures.requestWall = std::min(figures.requestWall, request.wallMs());
        figures.requestCpu = std::min(figures.requestCpu, request.cpuMs());
        if (backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size() != 1 || held.isEmpty()) {
            std::fprintf(stderr, "the pane did not send one request\n");
            return figures;
        }
        PhaseClock answer;
        backend.injectNow(held);
        waitForRefresh(model);
        figures.answerCpu = std::min(figures.answerCpu, answer.cpuMs());
        PhaseClock log;
        view.controller()->logModel();
        figures.logWall = std::min(figures.logWall, log.wallMs());
        figures.logCpu = std::min(figures.logCpu, log.cpuMs());
    }
    if (model->index(n - 1, 1).data().toString() != QString::number(n - 1))
        std::fprintf(stderr, "the answer did not reach the rows: %s = %s\n",
                     qPrintable(model->index(n - 1, 0).data().toString()),
                     qPrintable(model->index(n - 1, 1).data().toString()));
    return figures;
}

Figures runPeer(int n, int rounds)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << expressionName(i);
    QStandardItemModel rows(n, 2);
    for (int i = 0; i < n; ++i)
        rows.setItem(i, 0, new QStandardItem(names.at(i)));
    QList<int> tags;
    for (int i = 0; i < n; ++i)
        tags << i + 1;
    const QString answer = answerText(names, tags, 1, CompactSet<int>(0));
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock request;
        QStringList expressions;
        QList<int> tagList;
        expressions.reserve(n);
        tagList.reserve(n);
        for (int i = 0; i < n; ++i) {
            expressions << rows.item(i, 0)->text();
            tagList << i + 1;
        }
        QString command;
        QXmlStreamWriter writer(&command);
        writer.writeStartElement(QStringLiteral("command"));
        writer.writeAttribute(QStringLiteral("name"), CMD_EVALUATE_EXPRESSION_LIST);
        writer.writeStartElement(QStringLiteral("parameter"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("expressions"));
        for (const QString &expression : qAsConst(expressions))
            writer.writeTextElement(QStringLiteral("item"), expression);
        writer.writeEndElement();
        writer.writeStartElement(QStringLiteral("parameter"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("tags"));
        for (int tag : qAsConst(tagList))
            writer.writeTextElement(QStringLiteral("item"), QString::number(tag));
        writer.writeEndElement();
        writer.writeEndElement();
        figures.requestWall = std::min(figures.requestWall, request.wallMs());
        figures.requestCpu = std::min(figures.requestCpu, request.cpuMs());

        PhaseClock reading;
        QHash<int, int> rowOfTag;
        for (int i = 0; i < n; ++i)
            rowOfTag.insert(i + 1, i);
        QXmlStreamReader reader(answer);
        int tag = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("tag"))
                tag = reader.readElementText().toInt();
            else if (reader.name() == QLatin1String("scalar"))
                rows.setItem(rowOfTag.value(tag), 1, new QStandardItem(reader.readElementText()));
        }
        figures.answerCpu = std::min(figures.answerCpu, reading.cpuMs());

        PhaseClock log;
        QVariantMap values;
        for (int i = 0; i < n; ++i)
            values.insert(rows.item(i, 0)->text(),
                          QVariantList {QString(), QVariant(), rows.item(i, 1)->text()});
        LogData::create(LogData::Evaluate, QVariant(values), {}).log();
        figures.logWall = std::min(figures.logWall, log.wallMs());
        figures.logCpu = std::min(figures.logCpu, log.cpuMs());
    }
    return figures;
}

double ratio(double pane, double peer)
{
    return peer > 0 ? pane / peer : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argument(argc, argv, 1, 1000);
    const int rounds = argument(argc, argv, 2, 5);
    SessionFixture fixture(1);
    VProcessGroup all(QStringLiteral("All"), Qt::gray);
    all.addProcesses(ranks("0"));
    all.setCurrentProcessByIndex(0);
    VProcessGroup::setCurrent(&all);

    const Figures pane = runPane(fixture, n, rounds);
    const Figures peer = runPeer(n, rounds);
    std::printf("%d expressions, best of %d rounds\n", n, rounds);
    std::printf(
        "%-28s wall %8.2f ms  cpu %8.2f ms   peer cpu %8.2f ms  ratio %6.1f  (bound 50 ms)\n",
        "request (one command)", pane.requestWall, pane.requestCpu, peer.requestCpu,
        ratio(pane.requestCpu, peer.requestCpu));
    std::printf("%-28s                     cpu %8.2f ms   peer cpu %8.2f ms  ratio %6.1f\n",
                "answer into the rows", pane.answerCpu, peer.answerCpu,
                ratio(pane.answerCpu, peer.answerCpu));
    std::printf(
        "%-28s wall %8.2f ms  cpu %8.2f ms   peer cpu %8.2f ms  ratio %6.1f  (bound 50 ms)\n",
        "logbook entry", pane.logWall, pane.logCpu, peer.logCpu, ratio(pane.logCpu, peer.logCpu));
    VProcessGroup::setCurrent(nullptr);
    return 0;
}
