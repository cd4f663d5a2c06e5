#include "probeapplicationproperties.h"

#include <QDebug>
#include <QStringRef>

#include <cctype>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace ProbeApplicationProperties {

namespace {

constexpr int startTimeoutMs = 30000;
constexpr int outputTimeoutMs = 3000;
constexpr int finishTimeoutMs = 30000;

constexpr int symbolScanTypes = 0x45;
constexpr int versionQueryTypes = 0x14;
constexpr int libraryListTypes = 0x30;

const QRegularExpression &pythonPathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\/python\\d*(\\.\\d+)*$"));
    return pattern;
}

const QRegularExpression &pythonVersionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("Python \\d+\\.\\d+(\\.\\d+)?"));
    return pattern;
}

QString commandLine(const QString &program, const QStringList &arguments)
{
    return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// Ends a program the probe leaves behind.
void finish(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(finishTimeoutMs);
    }
}

bool timedOut(QProcess *process, const QElapsedTimer &timer, int timeoutMs)
{
    const qint64 left = timeoutMs - timer.elapsed();
    if (left > 0)
        process->waitForReadyRead(int(left));
    if (timer.elapsed() < timeoutMs)
        return false;
    process->kill();
    return true;
}

// Reads lines until the output ends or the time runs out; each line is
// examined after the trimmed line before it, so that a line that arrived
// in two pieces is seen whole with its second piece.
template<typename Examine>
bool parseLines(QTextStream &stream, QProcess *process, int timeoutMs, Examine examine)
{
    QElapsedTimer timer;
    timer.start();
    QString previous;
    QString line;
    for (;;) {
        if (stream.readLineInto(&line)) {
            examine(previous, line);
            // Swapped, not copied: the next read reuses the old buffer.
            qSwap(previous, line);
            continue;
        }
        if (!process || process->state() == QProcess::NotRunning)
            return true;
        if (timedOut(process, timer, timeoutMs))
            return false;
    }
}

// A symbol name, compared unit by unit with ASCII words: the rules below
// run on every line of a large symbol table, and the general string
// functions cost more than the comparisons themselves.
class Symbol
{
public:
    explicit Symbol(const QStringRef &name)
        : mUnits(reinterpret_cast<const ushort *>(name.unicode()))
        , mSize(name.size())
    {
    }

    bool startsWith(const char *word) const
    {
        int i = 0;
        for (; word[i]; ++i) {
            if (i >= mSize || mUnits[i] != uchar(word[i]))
                return false;
        }
        return true;
    }
    bool equals(const char *word) const
    {
        return int(qstrlen(word)) == mSize && startsWith(word);
    }
    bool equalsIgnoringCase(const char *word) const
    {
        return int(qstrlen(word)) == mSize && matchesIgnoringCase(0, word);
    }
    bool contains(const char *word) const
    {
        const int length = int(qstrlen(word));
        const ushort first = uchar(word[0]);
        for (int at = 0; at + length <= mSize; ++at) {
            if (mUnits[at] != first)
                continue;
            int k = 1;
            while (k < length && mUnits[at + k] == uchar(word[k]))
                ++k;
            if (k == length)
                return true;
        }
        return false;
    }
    // ^MPI\w{1,4}Init ignoring case (\w: ASCII letters, digits, "_"), without
    // the cost of a pattern match on every MPI symbol.
    bool isMpiInit() const
    {
        if (mSize < 8 || !matchesIgnoringCase(0, "mpi"))
            return false;
        for (int k = 1; k <= 4 && 3 + k + 4 <= mSize; ++k) {
            const ushort unit = mUnits[2 + k];
            if (unit >= 128 || !(std::isalnum(unit) || unit == '_'))
                return false;
            if (matchesIgnoringCase(3 + k, "init"))
                return true;
        }
        return false;
    }
    bool startsWithAny(std::initializer_list<const char *> words) const
    {
        for (const char *word : words) {
            if (startsWith(word))
                return true;
        }
        return false;
    }
    bool equalsAny(std::initializer_list<const char *> words) const
    {
        for (const char *word : words) {
            if (equals(word))
                return true;
        }
        return false;
    }

private:
    bool matchesIgnoringCase(int at, const char *word) const
    {
        for (int i = 0; word[i]; ++i) {
            if (at + i >= mSize)
                return false;
            const ushort unit = mUnits[at + i];
            if (unit >= 128 || std::tolower(unit) != std::tolower(uchar(word[i])))
                return false;
        }
        return true;
    }

    const ushort *mUnits;
    int mSize;
};

bool isCudaSymbol(const Symbol &name)
{
    return name.startsWith("__cudaRegisterLinkedBinary") || name.contains("cudaLaunchKernel@")
        || name.startsWith("cudaLaunch@")
        || name.equalsAny({"cray_start_acc_kernel", "__pgi_uacc_initialize", "__pgi_uacc_launch",
                           "__nv_uacc_initialize", "__nv_uacc_launch"})
        || name.startsWith("__nvomp_target");
}

// The runtime a symbol shows; the first rule that matches decides.
void detectRuntime(ApplicationProperties &p, const QStringRef &text, QChar type)
{
    const Symbol name(text);
    const bool weak = type == QLatin1Char('w') || type == QLatin1Char('W');
    if (!weak && name.isMpiInit())
        p.isMpi = true;
    else if (name.equalsIgnoringCase("upc_init") || name.equalsIgnoringCase("bupc_init"))
        p.isMpi = true;
    else if (name.equals("PMI_Init"))
        p.isMpi = true;
    else if (name.equalsAny({"start_pes", "shmem_init"}))
        p.isShmem = p.isMpi = true;
    else if (name.equals("mpc_user_main__"))
        p.isMpc = true;
    else if (name.equalsAny({"cudaLaunchKernel", "cudaLaunch"}))
        p.isCuda = true;
    else if (isCudaSymbol(name))
        p.isCuda = true;
    else if (name.startsWith("hipLaunchKernel"))
        p.isRocm = true;
    else if (name.startsWith("__sycl_register_lib"))
        p.isIntelXe = true;
    else if (name.contains("spirv") && name.contains("omp_offloading"))
        p.isIntelXe = true;
    else if (name.contains("gcn_data"))
        p.isRocm = true;
    else if (name.contains("nvptx_data"))
        p.isCuda = true;
    else if (name.equals("dmalloc_malloc"))
        p.memoryDebuggingLinked = true;
}

} // namespace

void examineNmText(ApplicationProperties &p, const QString &text)
{
    const int blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank <= 1 || blank == text.size() - 1)
        return;
    examineNmSymbol(p, text.midRef(blank + 1), text.at(blank - 1));
}

void examineNmSymbol(ApplicationProperties &p, const QStringRef &text, QChar type)
{
    const Symbol name(text);
    if (name.equals("zorvane_sampling_finished"))
        p.isStaticLumSampler = true;
    else if (name.equals("zorvane_lumSamplerEnterDataless"))
        p.isStaticLumWrapper = true;
    else if (name.equals("PMPI_Init") && (type == QLatin1Char('t') || type == QLatin1Char('T')))
        p.isStaticMpi = true;

    // The suite's own symbols say nothing about the program.
    if (name.startsWith("zorvane"))
        return;

    detectRuntime(p, text, type);

    if (name.startsWithAny({"omp_", "gomp_", "GOMP_", "kmp_", "kmpc_", "__kmpc_", "cray$mt",
                            "_cray$mt", "__cray$mt", "_mp_"}))
        p.isOpenMp = true;
}

void examineLddText(ApplicationProperties &p, const QString &text)
{
    if (text.contains(QLatin1String("libmpi.so")) || text.contains(QLatin1String("libmpich.so"))
        || text.contains(QLatin1String("libpmi.so")))
        p.isMpi = true;
    if (text.contains(QLatin1String("libsycl.so")))
        p.isIntelXe = true;
    if (text.contains(QLatin1String("libhsa-runtime64.so")) || text.contains(QLatin1String("librocm")))
        p.isRocm = true;
    if (text.contains(QLatin1String("libcudart.so")))
        p.isCuda = true;
    if (text.contains(QLatin1String("liblum-sampler.so")))
        p.isDynamicLumSampler = true;
    if (text.contains(QLatin1String("liblum-sampler-pmpi.so")))
        p.isDynamicLumWrapper = true;
    if (text.contains(QLatin1String("statically linked"))
        || text.contains(QLatin1String("not a dynamic executable")))
        p.isStaticLinkedIsValid = p.isDynamicLumValid = p.isStaticLinked = true;
    if (text.contains(QLatin1String(".so")))
        p.isStaticLinkedIsValid = p.isDynamicLumValid = true;
    if (text.contains(QLatin1String("libdmalloc")))
        p.memoryDebuggingLinked = true;
}

bool parseNmOutput(ApplicationProperties &properties, QTextStream &stream, QProcess *process,
                   int timeoutMs)
{
    const bool ended =
        parseLines(stream, process, timeoutMs, [&](const QString &previous, const QString &line) {
            // A line with a blank of its own past its first two characters
            // reads the same without the line before it: the common case
            // needs no joined copy.
            const int blank = line.lastIndexOf(QLatin1Char(' '));
            if (blank >= 2 || (blank >= 0 && blank == line.size() - 1)) {
                if (blank < line.size() - 1)
                    examineNmSymbol(properties, line.midRef(blank + 1), line.at(blank - 1));
                return;
            }
            examineNmText(properties, previous.trimmed() + line);
        });
    if (!ended)
        properties.isValid = false;
    return ended;
}

bool parseLddOutput(ApplicationProperties &properties, QTextStream &stream, QProcess *process,
                    int timeoutMs)
{
    const bool ended =
        parseLines(stream, process, timeoutMs, [&](const QString &previous, const QString &line) {
            examineLddText(properties, previous.trimmed() + line);
        });
    if (!ended) {
        properties.isDynamicLumSampler = false;
        properties.isDynamicLumWrapper = false;
        properties.isStaticLinked = false;
    }
    return ended;
}

bool parseVersionOutput(ApplicationProperties &properties, QProcess *process, int timeoutMs)
{
    if (!process)
        return true;
    QElapsedTimer timer;
    timer.start();
    QString gathered;
    for (;;) {
        for (QByteArray bytes : {process->readAllStandardError(), process->readAllStandardOutput()}) {
            const int nul = bytes.indexOf('\0');
            if (nul >= 0)
                bytes.truncate(nul);
            gathered += QString::fromUtf8(bytes);
        }
        if (properties.pythonVersion.isNull()) {
            const QRegularExpressionMatch match = pythonVersionPattern().match(gathered);
            if (match.hasMatch())
                properties.pythonVersion = match.captured(0);
        }
        if (process->state() == QProcess::NotRunning)
            return true;
        if (timedOut(process, timer, timeoutMs)) {
            properties.isValid = false;
            return false;
        }
    }
}

namespace {

// A program that ran to its end with status 0.
bool succeeded(const QProcess &process)
{
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Runs one probe program; false when it could not be started (the probe
// then ends).
template<typename Parse>
bool runProgram(const QString &program, const QStringList &arguments, const char *timeoutText,
                Parse parse, QProcess::ProcessChannelMode channels = QProcess::SeparateChannels)
{
    QProcess process;
    process.setProcessChannelMode(channels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(startTimeoutMs)) {
        finish(process);
        return false;
    }
    if (!parse(process))
        qDebug().noquote() << QLatin1String(timeoutText) + commandLine(program, arguments);
    process.waitForFinished(finishTimeoutMs);
    parse.finished(process);
    finish(process);
    return true;
}

} // namespace

ApplicationProperties probe(const QString &app, ApplicationProperties::Types types)
{
    ApplicationProperties properties;
    properties.isValid = true;
    const int wanted = int(types);
    static const char timedOutText[] = "Probe of application properties timed out waiting for ";

    if (wanted & symbolScanTypes) {
        struct
        {
            ApplicationProperties &p;
            bool operator()(QProcess &process)
            {
                QTextStream stream(&process);
                return parseNmOutput(p, stream, &process, outputTimeoutMs);
            }
            // A symbol table that could not be read says nothing.
            void finished(const QProcess &process)
            {
                if (!succeeded(process))
                    p.isValid = false;
            }
        } nm {properties};
        if (!runProgram(QStringLiteral("nm"), {QStringLiteral("-p"), app}, timedOutText, nm)) {
            properties.isValid = false;
            return properties;
        }
    }

    if ((wanted & versionQueryTypes) && pythonPathPattern().match(app).hasMatch()) {
        struct
        {
            ApplicationProperties &p;
            bool operator()(QProcess &process)
            {
                return parseVersionOutput(p, &process, outputTimeoutMs);
            }
            void finished(const QProcess &) {}
        } version {properties};
        if (!runProgram(app, {QStringLiteral("--version")},
                        "Probe of application properties failed to get output for ", version))
            return properties;
    }

    properties.hasEhFrameHdrSectionIsValid = false;

    if ((wanted & libraryListTypes)
        || ((wanted & ApplicationProperties::ProbeMemoryDebugging)
            && !properties.memoryDebuggingLinked)) {
        struct
        {
            ApplicationProperties &p;
            bool operator()(QProcess &process)
            {
                QTextStream stream(&process);
                return parseLddOutput(p, stream, &process, outputTimeoutMs);
            }
            // ldd ends with status 1 for a static program but still says so;
            // a failure that gave no verdict leaves nothing to trust.
            void finished(const QProcess &process)
            {
                if (!succeeded(process) && !p.isStaticLinkedIsValid)
                    p.isValid = false;
            }
        } ldd {properties};
        // glibc's ldd tells of a static program on its standard error.
        if (!runProgram(QStringLiteral("ldd"), {app}, timedOutText, ldd, QProcess::MergedChannels))
            properties.isValid = false;
    }
    return properties;
}

} // namespace ProbeApplicationProperties
