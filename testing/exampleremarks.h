#pragma once

// The compiler remarks, line metrics and recorded program output of the
// example profiles whose pictures show them: the OpenMP wave example's
// remarks beside its source, the vectorization example before and after
// each of its three fixes, the instruction mix of the matrix
// multiplication's hot lines before and after its optimisation, and the
// hello example's standard output and error. The remarks are embedded as a
// saved profile carries them, keyed by the source's name as the profile's
// stacks give it.

#include "debugger/logbook/iosummary.h"
#include "profiler/samples/optimisationremark.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>

namespace ExampleRemarks {

struct Remark
{
    int line;
    RemarkKind kind;
    QString message;
    QStringList passes;
    QStringList identifiers = {};
};

// The vectorization example's three loops, at lines 15, 37 and 44 before
// the fixes, each source after that many fixes its own; the second fix adds
// a line above its loop, which moves the third loop down too.
inline QList<Remark> vectorizationRemarks(int fixes)
{
    const QString vectorize = QStringLiteral("loop-vectorize");
    const int copyLoop = fixes >= 2 ? 45 : 44;
    QList<Remark> remarks;
    if (fixes >= 1)
        remarks << Remark {15, RemarkKind::Success,
                           QStringLiteral("vectorized loop (vectorization width: 4, interleaved "
                                          "count: 2)"),
                           {vectorize}};
    else
        remarks << Remark {15, RemarkKind::Failed,
                           QStringLiteral("loop not vectorized: cannot prove it is safe to "
                                          "reorder floating-point operations"),
                           {vectorize},
                           {QStringLiteral("sum")}}
                << Remark {15, RemarkKind::Information,
                           QStringLiteral("the cost-model indicates that interleaving is not "
                                          "beneficial"),
                           {vectorize}};
    if (fixes >= 2)
        remarks << Remark {38, RemarkKind::Success,
                           QStringLiteral("vectorized loop (vectorization width: 4, interleaved "
                                          "count: 1)"),
                           {vectorize}};
    else
        remarks << Remark {37, RemarkKind::Failed,
                           QStringLiteral("loop not vectorized: value that could not be "
                                          "identified as reduction is used outside the loop"),
                           {vectorize},
                           {QStringLiteral("x")}};
    if (fixes >= 3)
        remarks << Remark {45, RemarkKind::Success,
                           QStringLiteral("vectorized loop (vectorization width: 2, interleaved "
                                          "count: 2)"),
                           {vectorize}};
    else
        remarks << Remark {copyLoop, RemarkKind::Failed,
                           QStringLiteral("loop not vectorized: unsafe dependent memory "
                                          "operations in loop"),
                           {vectorize},
                           {QStringLiteral("a"), QStringLiteral("b")}}
                << Remark {copyLoop, RemarkKind::Information,
                           QStringLiteral("loop not vectorized: use -Rpass-analysis=loop-"
                                          "vectorize for more info"),
                           {vectorize}};
    return remarks;
}

// The OpenMP wave example's remarks, on the lines its pictures show.
inline QList<Remark> waveOpenMpRemarks()
{
    return {
        {122, RemarkKind::Success, QStringLiteral("'init_line' inlined into 'main'"),
         {QStringLiteral("inline")}},
        {125, RemarkKind::Failed,
         QStringLiteral("loop not vectorized: call instruction cannot be vectorized"),
         {QStringLiteral("loop-vectorize")},
         {QStringLiteral("sin")}},
        {125, RemarkKind::Information, QStringLiteral("hoisting load of 'npoints'"),
         {QStringLiteral("licm")}},
        {214, RemarkKind::Success,
         QStringLiteral("vectorized loop (vectorization width: 4, interleaved count: 2)"),
         {QStringLiteral("loop-vectorize")}},
        {216, RemarkKind::Information,
         QStringLiteral("load of type double eliminated in favour of the stored value"),
         {QStringLiteral("gvn")}},
    };
}

// The remarks of the example profile saved at that path, and the name of
// the source they belong to; none for the other examples.
inline QList<Remark> remarksOf(const QString &profilePath, QString *source)
{
    if (profilePath.endsWith(QLatin1String("/wave_openmp.lum"))) {
        *source = QStringLiteral("wave_openmp.c");
        return waveOpenMpRemarks();
    }
    const QString vectorization = QStringLiteral("/vectorization");
    const int at = profilePath.lastIndexOf(vectorization);
    if (at < 0 || !profilePath.endsWith(QLatin1String(".lum")))
        return {};
    // "vectorization.lum" or "vectorization_fixedN.lum", each of its own
    // source.
    const QString rest = profilePath.mid(at + vectorization.size());
    const int fixes = rest.startsWith(QLatin1String("_fixed")) ? rest.mid(6, 1).toInt() : 0;
    *source = fixes == 0 ? QStringLiteral("vectorization.c")
                         : QStringLiteral("vectorization_fixed%1.c").arg(fixes);
    return vectorizationRemarks(fixes);
}

// The "compiler_remarks" element of the remarks, as a saved profile
// writes it.
inline QByteArray remarksElement(const QString &source, const QList<Remark> &remarks)
{
    QByteArray element;
    QXmlStreamWriter writer(&element);
    writer.writeStartElement(QStringLiteral("compiler_remarks"));
    writer.writeStartElement(QStringLiteral("item"));
    writer.writeAttribute(QStringLiteral("debugPath"), source);
    for (const Remark &remark : remarks) {
        writer.writeEmptyElement(QStringLiteral("remark"));
        writer.writeAttribute(QStringLiteral("kind"), QString::number(int(remark.kind)));
        writer.writeAttribute(QStringLiteral("file"), source);
        writer.writeAttribute(QStringLiteral("line"), QString::number(remark.line));
        writer.writeAttribute(QStringLiteral("column"), QStringLiteral("5"));
        writer.writeAttribute(QStringLiteral("message"), remark.message);
        writer.writeAttribute(QStringLiteral("passes"), remark.passes.join(QLatin1Char(',')));
        writer.writeAttribute(QStringLiteral("identifiers"),
                              remark.identifiers.join(QLatin1Char(',')));
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return element;
}

// The recorded output of the example profile saved at that path; empty
// for the examples that record none.
inline IOSummary outputOf(const QString &profilePath)
{
    IOSummary summary;
    if (!profilePath.endsWith(QLatin1String("/hello.lum")))
        return summary;
    summary.append(QStringLiteral("Hello from rank 0 of 4\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("Hello from rank 1 of 4\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("warning: rank 2 could not read hello.conf, using the "
                                  "defaults\n"),
                   IOChannel::Stderr);
    summary.append(QStringLiteral("Hello from rank 2 of 4\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("Hello from rank 3 of 4\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("All 4 ranks said hello\n"), IOChannel::Stdout);
    return summary;
}

// The instruction classes of the line breakdown and their colours.
struct InstructionClass
{
    const char *id;
    const char *colour;
};

inline const QList<InstructionClass> &instructionClasses()
{
    static const QList<InstructionClass> classes {
        {"instr_scalar_fp", "#4f81bd"},  {"instr_vector_fp", "#9bbb59"},
        {"instr_scalar_int", "#8064a2"}, {"instr_vector_int", "#4bacc6"},
        {"instr_mem", "#f79646"},        {"instr_branch", "#c0504d"},
        {"instr_other", "#7f7f7f"}};
    return classes;
}

// The class each sample of a line counts one instruction of: scalar
// arithmetic and memory before the optimisation, vector arithmetic after.
inline QString instructionOfSample(bool before, int sample)
{
    static const char *const scalar[] = {"instr_scalar_fp", "instr_mem",       "instr_scalar_fp",
                                         "instr_mem",       "instr_scalar_int", "instr_scalar_fp",
                                         "instr_mem",       "instr_branch",    "instr_scalar_fp",
                                         "instr_mem"};
    static const char *const vector[] = {"instr_vector_fp", "instr_mem",       "instr_vector_fp",
                                         "instr_mem",       "instr_scalar_int", "instr_vector_fp",
                                         "instr_vector_fp", "instr_branch",    "instr_vector_fp",
                                         "instr_other"};
    const int at = sample % 10;
    return QLatin1String(before ? scalar[at] : vector[at]);
}

// What the example's generated run needs beyond its stacks: its recorded
// output, and for the matrix multiplication its line metrics. `sourcePath`
// is where the example's source lies.
inline void prepare(const QString &profilePath, const QString &sourcePath,
                    ProfileGenerator::Options &options)
{
    options.ioSummary = std::make_shared<const IOSummary>(outputOf(profilePath));
    const bool before = profilePath.endsWith(QLatin1String("/mmult_c_analysis_Ofast.lum"));
    if (!before && !profilePath.endsWith(QLatin1String("/mmult_c_optimize_Ofast.lum")))
        return;
    // The first build was made in the examples' directory and recorded
    // its source's full path; the optimised one, made from the root,
    // records the path below it.
    if (before)
        options.stacks.replaceInStrings(QStringLiteral("@examples/mmult.c:"),
                                        QLatin1Char('@') + sourcePath + QLatin1Char(':'));
    options.lineMetrics.clear();
    for (const InstructionClass &kind : instructionClasses()) {
        const QString id = QLatin1String(kind.id);
        options.lineMetrics << id;
        // Each sample's share of the class, in per cent: all of it for the
        // class its lines count.
        options.sampleMetrics << id;
        options.metricValues.insert(id, [before, id](int sample, int) {
            return qint64(id == instructionOfSample(before, sample) ? 100 : 0);
        });
    }
    options.mainThreadLineMetrics = true;
    // Every thread that a sample finds on a line executes that sample's
    // class there, so that the classes add up to the line's own time.
    options.lineMetricOfSelfHits = [before](const QString &id, int sample, int, quint64 self) {
        return qint64(id == instructionOfSample(before, sample) ? self : 0);
    };
    options.catalogue = [](MetricDefinitions &definitions) {
        for (const InstructionClass &kind : instructionClasses()) {
            Metric metric(QLatin1String(kind.id));
            metric.setDisplayName(QLatin1String(kind.id));
            metric.setUnits(QStringLiteral("%"));
            metric.setDataType(QStringLiteral("int64"));
            metric.setGraphColour(QLatin1String(kind.colour));
            metric.setInstructionsWidgetColour(QLatin1String(kind.colour));
            definitions.addDefinition(metric);
        }
    };
}

// Puts the example's remarks into its saved document, in place of the
// empty "compiler_remarks" element our writer leaves; false when the
// document has no such element.
inline bool addTo(const QString &profilePath, QByteArray &document)
{
    QString source;
    const QList<Remark> remarks = remarksOf(profilePath, &source);
    if (remarks.isEmpty())
        return true;
    const QByteArray empty = "<compiler_remarks/>";
    const int at = document.indexOf(empty);
    if (at < 0)
        return false;
    document.replace(at, empty.size(), remarksElement(source, remarks));
    return true;
}

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleRemarks
