#pragma once

// The GPU examples of the profiler's user-guide pictures: a CUDA program
// profiled with and without kernel analysis, the memory transfers of such
// a program, and a ROCm program, and the two sources the pictures open.
// Each profile is read off a model of its program's run: the host's calls,
// the GPU's kernels and the copies between them on one clock, from which
// the samples, the kernels' hits, the sampled metrics and the transfers
// follow.

#include "profiler/metrics/metricids.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "exampleprofiles/exampletimeline.h"
#include "profiler/samples/scalarmetricspsvmodelitem.h"
#include "exampleprofiles/profilegenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <functional>
#include <memory>

namespace ExampleGpu {

// Paths below the source-tree root.
inline const QString cudaSource = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/device.cu");
inline const QString rocmSource = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/rocm.cpp");
// The lines that open the two programs' main functions.
constexpr int cudaMainLine = 80;
constexpr int rocmMainLine = 64;

// The CUDA program: the relaxation kernel spends its stalls on the
// reduction at line 73 and its loads above it; the host waits for each
// step's result at line 99.
inline QByteArray cudaText()
{
    // The text after the raw literal's first line feed.
    return QByteArray(R"source(
// Jacobi relaxation of a square plate on one GPU: every step replaces each
// interior point by the mean of its four neighbours, and the host stops
// once the largest change of a step falls below the tolerance.
//
// Built with: nvcc -O3 -g -lineinfo -o jacobi device.cu
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cuda_runtime.h>

#define N 4096
#define BLOCK 16
#define MAX_STEPS 1000
#define TOLERANCE 1.0e-6f

#define CHECK(call)                                                        \
    do {                                                                   \
        cudaError_t status = (call);                                       \
        if (status != cudaSuccess) {                                       \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__,             \
                    cudaGetErrorString(status));                           \
            exit(1);                                                       \
        }                                                                  \
    } while (0)

// The largest of non-negative floats, through their integer bits.
__device__ void atomicMaxFloat(float *address, float value)
{
    atomicMax(reinterpret_cast<int *>(address), __float_as_int(value));
}

// The edges of the plate are held at 1, its inside starts at 0.
__global__ void initialise(float *grid, int n)
{
    int i = blockIdx.y * blockDim.y + threadIdx.y;
    int j = blockIdx.x * blockDim.x + threadIdx.x;
    if (i >= n || j >= n)
        return;
    bool edge = i == 0 || j == 0 || i == n - 1 || j == n - 1;
    grid[i * n + j] = edge ? 1.0f : 0.0f;
}

// One step of the relaxation. The largest change of the step is gathered
// per block in shared memory, then one thread of the block takes it to
// the global maximum.
__global__ void jacobi_step(const float *in, float *out, float *change, int n)
{
    __shared__ float peak[BLOCK * BLOCK];
    int i = blockIdx.y * blockDim.y + threadIdx.y;
    int j = blockIdx.x * blockDim.x + threadIdx.x;
    int t = threadIdx.y * blockDim.x + threadIdx.x;
    float delta = 0.0f;

    // Only the inside moves: the edges keep their values.
    if (i > 0 && j > 0 && i < n - 1 && j < n - 1) {
        float north = in[(i - 1) * n + j];
        float south = in[(i + 1) * n + j];
        float west = in[i * n + j - 1];
        float east = in[i * n + j + 1];
        float next = 0.25f * (north + south + west + east);
        delta = fabsf(next - in[i * n + j]);
        out[i * n + j] = next;
    }
    peak[t] = delta;
    __syncthreads();

    // A tree reduction over the block: half the threads drop out at each
    // level, and each level waits for the one before. Most of the warps
    // of a block are idle in the last levels, waiting at the barrier for
    // the few that still work.
    for (int stride = BLOCK * BLOCK / 2; stride > 0; stride /= 2) {
        if (t < stride)
            peak[t] = fmaxf(peak[t], peak[t + stride]);
        __syncthreads();
    }
    if (t == 0)
        atomicMaxFloat(change, peak[0]);
}

int main(int argc, char **argv)
{
    int steps = argc > 1 ? atoi(argv[1]) : MAX_STEPS;
    size_t bytes = size_t(N) * N * sizeof(float);
    float *a, *b, *change;
    CHECK(cudaMalloc(&a, bytes));
    CHECK(cudaMalloc(&b, bytes));
    CHECK(cudaMalloc(&change, sizeof(float)));

    dim3 block(BLOCK, BLOCK);
    dim3 grid((N + BLOCK - 1) / BLOCK, (N + BLOCK - 1) / BLOCK);
    initialise<<<grid, block>>>(a, N);
    initialise<<<grid, block>>>(b, N);

    float largest = 1.0f;
    int step = 0;
    for (; step < steps && largest > TOLERANCE; ++step) {
        CHECK(cudaMemset(change, 0, sizeof(float)));
        jacobi_step<<<grid, block>>>(a, b, change, N);
        CHECK(cudaMemcpy(&largest,
                         change, sizeof(float), cudaMemcpyDeviceToHost));
        float *swap = a;
        a = b;
        b = swap;
    }
    printf("%d steps, largest change %g\n", step, largest);
    CHECK(cudaFree(a));
    CHECK(cudaFree(b));
    CHECK(cudaFree(change));
    return 0;
}
)source").mid(1);
}

// The ROCm program: the filter's loop at line 13; the host waits for the
// queued kernels at line 99.
inline QByteArray rocmText()
{
    // The text after the raw literal's first line feed.
    return QByteArray(R"source(
// A smoothing filter over a long signal on an AMD GPU: each pass averages
// every sample with its neighbours, and the host checks the result at the end.
#include <hip/hip_runtime.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

__global__ void smooth(const double *in, double *out, int n, int radius)
{
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    double sum = 0.0;
    int count = 0, last = min(i + radius, n - 1);
    for (int j = max(i - radius, 0); j <= last; ++j, ++count)
        sum += in[j];
    if (i < n)
        out[i] = sum / count;
}

// Scales the filtered signal, in place.
__global__ void scale(double *data, int n, double factor)
{
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n)
        data[i] *= factor;
}

static void check(hipError_t status, const char *what)
{
    if (status != hipSuccess) {
        fprintf(stderr, "%s: %s\n", what, hipGetErrorString(status));
        exit(1);
    }
}

// A noisy signal with a slow trend under it.
static std::vector<double> makeSignal(int n)
{
    std::vector<double> signal(n);
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        double noise = double(state >> 16 & 0x7fff) / 32768.0 - 0.5;
        signal[i] = 0.001 * i + noise;
    }
    return signal;
}

// The largest difference between neighbours: small once the signal is
// smooth.
static double roughness(const std::vector<double> &signal)
{
    double largest = 0.0;
    for (size_t i = 1; i < signal.size(); ++i) {
        double step = signal[i] - signal[i - 1];
        if (step < 0)
            step = -step;
        if (step > largest)
            largest = step;
    }
    return largest;
}

// Usage: smooth [samples] [passes]
int main(int argc, char **argv)
{
    const int n = argc > 1 ? atoi(argv[1]) : 1 << 26;
    const int passes = argc > 2 ? atoi(argv[2]) : 200;
    const int radius = 8;
    // The signal is made on the host and copied over once; the passes
    // then run on the GPU alone.
    std::vector<double> signal = makeSignal(n);
    printf("roughness before: %g\n", roughness(signal));

    double *a = nullptr;
    double *b = nullptr;
    const size_t bytes = size_t(n) * sizeof(double);
    check(hipMalloc(&a, bytes), "hipMalloc");
    check(hipMalloc(&b, bytes), "hipMalloc");
    check(hipMemcpy(a, signal.data(), bytes, hipMemcpyHostToDevice), "hipMemcpy");

    hipEvent_t start, stop;
    check(hipEventCreate(&start), "hipEventCreate");
    check(hipEventCreate(&stop), "hipEventCreate");
    check(hipEventRecord(start), "hipEventRecord");

    const int block = 256;
    const int grid = (n + block - 1) / block;
    for (int pass = 0; pass < passes; ++pass) {
        hipLaunchKernelGGL(smooth, dim3(grid), dim3(block), 0, 0, a, b, n, radius);
        double *swap = a;
        a = b;
        b = swap;
    }
    hipLaunchKernelGGL(scale, dim3(grid), dim3(block), 0, 0, a, n, 1.0);
    check(hipEventRecord(stop), "hipEventRecord");

    // The launches only queued the kernels: the host waits
    // here until the GPU has run them all.
    check(hipDeviceSynchronize(), "hipDeviceSynchronize");
    float ms = 0.0f;
    check(hipEventElapsedTime(&ms, start, stop), "timing");
    printf("%d passes in %.1f ms\n", passes, ms);
    check(hipMemcpy(signal.data(), a, bytes, hipMemcpyDeviceToHost), "hipMemcpy");
    printf("roughness after %d passes: %g\n", passes, roughness(signal));

    check(hipFree(a), "hipFree");
    check(hipFree(b), "hipFree");
    return 0;
}
)source").mid(1);
}

// One GPU sample of the kernel as the sampler adds it: below the program,
// and at the line (when one is given) with its warp stalls, each a share of
// the sample's time ("sync=0.3 mem_dep=0.1").
inline void addKernelHit(Sample &sample, const QString &program, const QString &kernel,
                         const QString &file = QString(), int line = 0,
                         const QString &stalls = QString())
{
    GpuProfilePSVModelItem *node
        = sample.gpuPsv()->addProgramNode(Position(program))->addKernelHit(Position(kernel));
    if (line <= 0)
        return;
    StallReasonCounts counts;
    for (const QString &word : stalls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = word.indexOf(QLatin1Char('='));
        counts.inc(GpuProfilerStallReason::fromXmlString(word.left(eq)),
                   word.mid(eq + 1).toDouble());
    }
    node->addLineHit(Position(kernel, file, line, 0, 0), counts);
}

// A sampled metric as the sampler's catalogue names it, its graph in the
// colour the generator gave it.
inline void define(MetricDefinitions &definitions, const QString &id, const QString &name,
                   const QString &units)
{
    const Metric *made = definitions.getMetricById(id);
    Metric metric(id);
    metric.setDisplayName(name);
    metric.setGraphColour(made ? made->getGraphColour()
                               : ProfileGenerator::graphColour(definitions.getAllMetrics().size()));
    metric.setUnits(units);
    metric.setDataType(QStringLiteral("int64"));
    metric.setSignificantFigures(3);
    metric.setDecimalPlaces(1);
    metric.setEnabled(true);
    definitions.addDefinition(metric);
}

inline void group(MetricDefinitions &definitions, const QString &id, const QString &name,
                  const QStringList &metrics)
{
    MetricGroup group(id, name);
    for (const QString &metric : metrics)
        group.addMetricId(metric);
    definitions.addGroup(group);
}

// A model of a GPU example's run on one clock: the host's one process,
// the GPU's work in the order the host queued it, the copies between them
// and the memory the host allocates on the GPU. The host's calls that wait
// for the GPU (a synchronising copy, a device synchronize) last until the
// GPU has done what was queued before them.
struct GpuRun
{
    std::shared_ptr<ExampleTimeline::Run> host = std::make_shared<ExampleTimeline::Run>(1);
    // The GPU's phases: each stack names the kernel running, an empty one
    // the GPU idle or copying.
    ExampleTimeline::Thread device;
    struct Copy
    {
        qint64 startUs = 0;
        qint64 us = 0;
        quint64 bytes = 0;
        bool toDevice = false;
        // The host call's line and function.
        int line = 0;
        QString function;
    };
    QVector<Copy> copies;
    // When each allocation on the GPU was made, and its bytes.
    QVector<QPair<qint64, qint64>> allocations;
    // The program and the source that its kernels' lines name.
    QString program;
    // The share of the host's instructions that are floating point, by
    // the stack of a host phase (none where not named).
    QHash<QString, double> floatingPointShare;

    ExampleTimeline::Thread &main() { return host->processes[0].main(); }
    qint64 now() const { return host->processes.at(0).main().length(); }

    // A host call of that length.
    void call(const QString &stack, qint64 us, qint64 memoryBytes = -1)
    {
        ExampleTimeline::Phase phase = ExampleTimeline::compute(stack, us);
        phase.memoryBytes = memoryBytes;
        main().add(phase);
    }
    // Queues the GPU's work: it starts once the host has queued it and the
    // GPU has done the work before it.
    void queue(const QString &kernel, qint64 us)
    {
        if (device.length() < now())
            device.add(ExampleTimeline::compute(QString(), now() - device.length()));
        device.add(ExampleTimeline::compute(kernel, us));
    }
    // A host call that waits for the GPU, then for its own copy of `bytes`
    // (none when 0), which takes `copyUs`.
    void wait(const QString &stack, int line, const QString &function, qint64 callUs,
              quint64 bytes = 0, bool toDevice = false, qint64 copyUs = 0)
    {
        const qint64 start = now();
        const qint64 ready = qMax(start + callUs, device.length());
        if (bytes) {
            if (device.length() < ready)
                device.add(ExampleTimeline::compute(QString(), ready - device.length()));
            copies.append({ready, copyUs, bytes, toDevice, line, function});
            device.add(ExampleTimeline::compute(QString(), copyUs));
        }
        main().add(ExampleTimeline::compute(stack, ready + (bytes ? copyUs : 0) - start));
    }
    void allocate(qint64 bytes) { allocations.append({now(), bytes}); }

    // The share of sample s's interval the GPU ran a kernel, and that
    // share for one kernel alone.
    double kernelShare(int s, const QString &kernel = QString()) const
    {
        const qint64 from = host->intervalStart(s);
        const qint64 to = host->intervalEnd(s);
        if (to <= from)
            return 0;
        return device.sumBetween(from, to,
                                 [&kernel](const ExampleTimeline::Phase &phase) {
                                     const bool counts = kernel.isEmpty() ? !phase.stack.isEmpty()
                                                                          : phase.stack == kernel;
                                     return counts ? double(phase.us) : 0.0;
                                 })
            / double(to - from);
    }
    // The kernels the GPU ran over sample s's interval, in the order it
    // first ran them.
    QStringList kernelsOf(int s) const
    {
        QStringList kernels;
        const qint64 from = host->intervalStart(s);
        const qint64 to = host->intervalEnd(s);
        for (int i = 0; i < device.phases().size(); ++i) {
            const ExampleTimeline::Phase &phase = device.phases().at(i);
            const qint64 start = device.startOf(i);
            if (start >= to)
                break;
            if (start + phase.us > from && !phase.stack.isEmpty() && !kernels.contains(phase.stack))
                kernels << phase.stack;
        }
        return kernels;
    }
    // The copies that started in sample s's interval.
    QVector<Copy> copiesOf(int s) const
    {
        QVector<Copy> result;
        for (const Copy &copy : copies)
            if (copy.startUs >= host->intervalStart(s) && copy.startUs < host->intervalEnd(s))
                result << copy;
        return result;
    }
    // Bytes a second copied over sample s's interval, to the device or
    // from it.
    qint64 copyRate(int s, bool toDevice) const
    {
        const qint64 from = host->intervalStart(s);
        const qint64 to = host->intervalEnd(s);
        double bytes = 0;
        for (const Copy &copy : copies) {
            if (copy.toDevice != toDevice)
                continue;
            const qint64 inside = qMin(to, copy.startUs + copy.us) - qMax(from, copy.startUs);
            if (inside > 0)
                bytes += double(copy.bytes) * double(inside) / double(qMax<qint64>(1, copy.us));
        }
        return to > from ? qint64(bytes * 1e6 / double(to - from)) : 0;
    }
    qint64 deviceMemoryOfSample(int s) const
    {
        qint64 bytes = 0;
        for (const auto &[at, size] : allocations)
            if (at <= host->sampleTime(s))
                bytes += size;
        return bytes;
    }
    double floatingPointOfSample(int s) const
    {
        const qint64 from = host->intervalStart(s);
        const qint64 to = host->intervalEnd(s);
        if (to <= from)
            return 0;
        return host->processes.at(0).main().sumBetween(
                       from, to,
                       [this](const ExampleTimeline::Phase &phase) {
                           return floatingPointShare.value(phase.stack) * double(phase.us);
                       })
            / double(to - from);
    }
};

// The relaxation program's run with its defaults: 1000 steps over a plate
// of 4096 x 4096 floats (its tolerance is not reached in as few steps),
// each step a memset of the change, the step's kernel and a copy of the
// change back, which waits for the kernel. The program copies nothing to
// the GPU: the kernels set the plate up there. A GPU is not at hand where
// the examples are made; these lengths are assumed, for a GPU that moves
// about 450 GB/s.
namespace Jacobi {
inline const QString file = QStringLiteral("device.cu");
// The first runtime call sets the GPU's context up.
constexpr qint64 contextUs = 200000;
constexpr qint64 mallocUs = 100;
constexpr qint64 launchUs = 5;
constexpr qint64 memsetUs = 5;
// The plate written once, and a step's kernel: the plate read and the next
// written, and the block reductions.
constexpr qint64 initialiseUs = 150;
constexpr qint64 stepUs = 780;
// The change's four bytes back, once the kernel has ended.
constexpr qint64 copyUs = 10;
constexpr qint64 freeUs = 200;
constexpr int steps = 1000;
constexpr qint64 plateBytes = qint64(4096) * 4096 * 4;
// The host process before the context, and with it.
constexpr qint64 startMemory = qint64(6) << 20;
constexpr qint64 contextMemory = qint64(190) << 20;
} // namespace Jacobi

inline GpuRun cudaRun()
{
    using namespace Jacobi;
    GpuRun run;
    run.program = QStringLiteral("/home/user/code/jacobi");
    run.host->samples = 12;
    run.host->recordsCalls = false;
    run.host->initialMemoryBytes = startMemory;
    const auto at = [](int line, const char *function) {
        return QStringLiteral("main@%1:%2;%3!libcudart.so.12")
            .arg(file)
            .arg(line)
            .arg(QLatin1String(function));
    };
    run.call(at(85, "cudaMalloc"), contextUs + mallocUs, contextMemory);
    run.allocate(plateBytes);
    run.call(at(86, "cudaMalloc"), mallocUs);
    run.allocate(plateBytes);
    run.call(at(87, "cudaMalloc"), mallocUs);
    run.allocate(sizeof(float));
    for (int line : {91, 92}) {
        run.call(at(line, "cudaLaunchKernel"), launchUs);
        run.queue(QStringLiteral("initialise"), initialiseUs);
    }
    for (int step = 0; step < steps; ++step) {
        run.call(at(97, "cudaMemset"), memsetUs);
        run.call(at(98, "cudaLaunchKernel"), launchUs);
        run.queue(QStringLiteral("jacobi_step"), stepUs);
        run.wait(at(99, "cudaMemcpy"), 99, QStringLiteral("cudaMemcpy"), 0, sizeof(float), false,
                 copyUs);
    }
    for (int line : {106, 107, 108})
        run.call(at(line, "cudaFree"), freeUs);
    return run;
}

// The filter's run with its defaults: 200 passes over 1 << 26 doubles. The
// host makes the signal and measures it, which take as long as the
// functions built by clang 14 at -O3 took on a development machine; the
// GPU's lengths are assumed, for a GPU that moves about 1 TB/s, and a copy
// of the 512 MiB signal that moves 12 GB/s.
namespace Smooth {
inline const QString file = QStringLiteral("rocm.cpp");
constexpr qint64 makeSignalUs = 250000;
constexpr qint64 roughnessUs = 40000;
// The first runtime call starts the runtime and opens the GPU.
constexpr qint64 runtimeUs = 150000;
constexpr qint64 mallocUs = 100;
constexpr qint64 copyUs = 45000;
constexpr qint64 eventUs = 5;
constexpr qint64 launchUs = 5;
constexpr qint64 passUs = 2000;
constexpr qint64 scaleUs = 1000;
constexpr qint64 freeUs = 200;
constexpr int passes = 200;
constexpr qint64 signalBytes = qint64(1) << 26 << 3;
constexpr qint64 startMemory = qint64(6) << 20;
constexpr qint64 runtimeMemory = qint64(150) << 20;
// The share of floating-point instructions of the host's two loops.
constexpr double makeSignalFloatingPoint = 0.30;
constexpr double roughnessFloatingPoint = 0.25;
} // namespace Smooth

inline GpuRun rocmRun()
{
    using namespace Smooth;
    GpuRun run;
    run.program = QStringLiteral("/home/user/code/smooth");
    run.host->samples = 12;
    run.host->recordsCalls = false;
    run.host->initialMemoryBytes = startMemory;
    const auto at = [](int line, const char *function) {
        return QStringLiteral("main@%1:%2;%3!libamdhip64.so.5")
            .arg(file)
            .arg(line)
            .arg(QLatin1String(function));
    };
    const auto in = [](int line, const char *function, int inner) {
        return QStringLiteral("main@%1:%2;%3@%1:%4").arg(file).arg(line).arg(QLatin1String(function)).arg(inner);
    };
    const QString make = in(71, "makeSignal", 42);
    const QString before = in(72, "roughness", 54);
    const QString after = in(104, "roughness", 54);
    run.floatingPointShare = {{make, makeSignalFloatingPoint},
                              {before, roughnessFloatingPoint},
                              {after, roughnessFloatingPoint}};
    run.call(make, makeSignalUs, startMemory + signalBytes);
    run.call(before, roughnessUs);
    run.call(at(77, "hipMalloc"), runtimeUs + mallocUs, startMemory + signalBytes + runtimeMemory);
    run.allocate(signalBytes);
    run.call(at(78, "hipMalloc"), mallocUs);
    run.allocate(signalBytes);
    run.wait(at(79, "hipMemcpy"), 79, QStringLiteral("hipMemcpy"), 0, signalBytes, true, copyUs);
    for (int line : {82, 83, 84})
        run.call(at(line, line == 84 ? "hipEventRecord" : "hipEventCreate"), eventUs);
    for (int pass = 0; pass < passes; ++pass) {
        run.call(at(89, "hipLaunchKernel"), launchUs);
        run.queue(QStringLiteral("smooth"), passUs);
    }
    run.call(at(94, "hipLaunchKernel"), launchUs);
    run.queue(QStringLiteral("scale"), scaleUs);
    run.call(at(95, "hipEventRecord"), eventUs);
    // The launches returned at once: the host waits here for the GPU.
    run.wait(at(99, "hipDeviceSynchronize"), 99, QStringLiteral("hipDeviceSynchronize"), eventUs);
    run.call(at(101, "hipEventElapsedTime"), eventUs);
    run.wait(at(103, "hipMemcpy"), 103, QStringLiteral("hipMemcpy"), 0, signalBytes, false, copyUs);
    run.call(after, roughnessUs);
    for (int line : {106, 107})
        run.call(at(line, "hipFree"), freeUs);
    return run;
}

// Every GPU example: the memory footprint and floating-point rows that the
// GPU pictures hide, a GPU's busy share, and the activity rows, the values
// read off the run.
inline void commonMetrics(ProfileGenerator::Options &options,
                          const std::shared_ptr<const GpuRun> &run, const QStringList &gpuRows,
                          const std::function<void(MetricDefinitions &)> &more)
{
    options.sampleMetrics = QStringList {METRIC_RSS, METRIC_INSTR_FP} + gpuRows;
    options.metricValues.insert(METRIC_RSS,
                                [run](int s, int r) { return run->host->memoryOfSample(s, r); });
    options.metricValues.insert(METRIC_INSTR_FP, [run](int s, int) {
        return qint64(std::lround(100 * run->floatingPointOfSample(s)));
    });
    options.catalogue = [gpuRows, more](MetricDefinitions &definitions) {
        define(definitions, METRIC_RSS, QStringLiteral("Resident memory"), QStringLiteral("B"));
        define(definitions, METRIC_INSTR_FP, QStringLiteral("FP instructions"),
               QStringLiteral("%"));
        group(definitions, QStringLiteral("defaultGroup"), QStringLiteral("Overview"),
              QStringList {QStringLiteral("bigglyph_core_usage"),
                           QStringLiteral("bigglyph_main_thread"),
                           QStringLiteral("bigglyph_cuda_kernel_activity"), METRIC_RSS,
                           METRIC_INSTR_FP}
                      + gpuRows.mid(0, 1));
        if (more)
            more(definitions);
    };
}

// The stalls of a kernel's warps at each of its lines, as shares of the
// kernel's time (assumed: the block reductions' barriers hold the step's
// warps longest, its loads next).
inline QList<QPair<int, QString>> stallsOf(const QString &kernel)
{
    if (kernel == QLatin1String("initialise"))
        return {{40, QStringLiteral("mem_throttle=0.2")}};
    if (kernel == QLatin1String("jacobi_step"))
        return {{73, QStringLiteral("sync=0.35 exec_dep=0.05")},
                {74, QStringLiteral("sync=0.12")},
                {57, QStringLiteral("mem_dep=0.15 mem_throttle=0.05")},
                {61, QStringLiteral("exec_dep=0.04 inst_fetch=0.02")}};
    return {};
}

// The stalls scaled by the share of the sample's time the kernel ran.
inline QString scaled(const QString &stalls, double share)
{
    QStringList words;
    for (const QString &word : stalls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = word.indexOf(QLatin1Char('='));
        words << word.left(eq + 1) + QString::number(word.mid(eq + 1).toDouble() * share, 'g', 6);
    }
    return words.join(QLatin1Char(' '));
}

// The relaxation program on one GPU, its source at that path; with kernel
// analysis its kernels' lines hold warp stalls, without it only the
// kernels are sampled. A stall count is the share of a sample's time.
inline void cuda(ProfileGenerator::Options &options, const std::shared_ptr<const GpuRun> &run,
                 bool analysis, const QString &file)
{
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    options.gpuProfiling = ProfilerData::GpuProfilingEnabled;
    options.cuda = ProfilerData::CudaUsed;
    options.cudaPcSampling
        = analysis ? ProfilerData::CudaPcSamplingOn : ProfilerData::CudaPcSamplingOff;
    const QString utilisation = QStringLiteral("gpu_utilization");
    const QString memory = QStringLiteral("gpu_memory_used");
    options.metricValues.insert(
            utilisation, [run](int s, int) { return qint64(std::lround(100 * run->kernelShare(s))); });
    options.metricValues.insert(memory, [run](int s, int) { return run->deviceMemoryOfSample(s); });
    commonMetrics(options, run, QStringList {utilisation, memory},
                  [utilisation, memory](MetricDefinitions &definitions) {
                      define(definitions, utilisation, QStringLiteral("GPU utilization"),
                             QStringLiteral("%"));
                      define(definitions, memory, QStringLiteral("GPU memory used"),
                             QStringLiteral("B"));
                  });
    options.extendSample = [run, analysis, file](Sample &sample, int s) {
        for (const QString &kernel : run->kernelsOf(s)) {
            if (!analysis) {
                addKernelHit(sample, run->program, kernel);
                continue;
            }
            const double share = run->kernelShare(s, kernel);
            for (const auto &[line, stalls] : stallsOf(kernel))
                addKernelHit(sample, run->program, kernel, file, line, scaled(stalls, share));
        }
    };
}

// The same program profiled for its memory transfers: the transfer rates,
// and the call sites that made the transfers: the copies of the change
// back from the GPU alone (line 99, the four bytes of a float each step,
// of the assumed length above), as the program makes no other.
inline void transfers(ProfileGenerator::Options &options, const std::shared_ptr<const GpuRun> &run,
                      const QString &file)
{
    cuda(options, run, false, file);
    options.cudaMemcpyAnalysis = ProfilerData::CudaMemcpyAnalysisOn;
    const QStringList rates {QStringLiteral("gpu_htod_bytes_transferred_per_second"),
                             QStringLiteral("gpu_dtoh_bytes_transferred_per_second"),
                             QStringLiteral("gpu_offdevice_bytes_transferred_per_second")};
    options.metricValues.insert(rates.at(0), [run](int s, int) { return run->copyRate(s, true); });
    options.metricValues.insert(rates.at(1), [run](int s, int) { return run->copyRate(s, false); });
    // No memory of the program is managed: nothing moves off the device.
    options.metricValues.insert(rates.at(2), [](int, int) { return qint64(0); });
    const QStringList names {QStringLiteral("Host to device"), QStringLiteral("Device to host"),
                             QStringLiteral("Off device")};
    // The first rate stands in the overview, as the busy share does for the
    // kernels.
    commonMetrics(options, run, rates + QStringList {QStringLiteral("gpu_utilization")},
                  [rates, names](MetricDefinitions &definitions) {
                      define(definitions, QStringLiteral("gpu_utilization"),
                             QStringLiteral("GPU utilization"), QStringLiteral("%"));
                      for (int i = 0; i < rates.size(); ++i)
                          define(definitions, rates.at(i),
                                 names.at(i) + QStringLiteral(" transfer rate"),
                                 QStringLiteral("B/s"));
                      group(definitions, QStringLiteral("gpu_memory_transfers"),
                            QStringLiteral("GPU memory transfers"), rates);
                  });
    const std::function<void(Sample &, int)> kernels = options.extendSample;
    options.extendSample = [kernels, run, file](Sample &sample, int s) {
        kernels(sample, s);
        // Each call site's copies of the interval.
        QMap<QPair<int, QString>, QVector<GpuRun::Copy>> sites;
        for (const GpuRun::Copy &copy : run->copiesOf(s))
            sites[{copy.line, copy.function}] << copy;
        if (sites.isEmpty())
            return;
        // Every frame of a site's path, from the program down to the call,
        // counts the site's copies, as a call tree's inclusive figures do.
        auto root = std::make_unique<ScalarMetricsPSVModelItem>();
        for (auto it = sites.constBegin(); it != sites.constEnd(); ++it) {
            quint64 bytes = 0;
            qint64 us = 0;
            for (const GpuRun::Copy &copy : it.value()) {
                bytes += copy.bytes;
                us += copy.us;
            }
            const qulonglong calls = qulonglong(it.value().size());
            const ScalarMetricsPSVModelItem values(
                    Position(), QVector<ScalarMetric> {
                                        ScalarMetric(0, QStringLiteral("lum_gpu_mem_hits"), SampleValue(calls)),
                                        ScalarMetric(0, QStringLiteral("lum_gpu_mem_bytes"), SampleValue(qulonglong(bytes))),
                                        ScalarMetric(0, QStringLiteral("lum_gpu_mem_calls"), SampleValue(calls)),
                                        ScalarMetric(0, QStringLiteral("lum_gpu_mem_time"), SampleValue(double(us) / 1e6))});
            ScalarMetricsPSVModelItem *node = root.get();
            for (const Position &position :
                 {Position(QFileInfo(run->program).fileName()),
                  Position(QStringLiteral("main"), file, it.key().first, 0, 0),
                  Position(it.key().second)}) {
                auto *child = static_cast<ScalarMetricsPSVModelItem *>(node->findChild(position));
                if (!child)
                    child = new ScalarMetricsPSVModelItem(node, position, QString());
                child->mergeScalarMetricsPSVModelItemData(values);
                node = child;
            }
        }
        sample.setGpuMemPsvModel(root.release());
    };
}

// The filter on an AMD GPU: its kernels, and the GPU's own figures in a
// group of their own, its power in another.
inline void rocm(ProfileGenerator::Options &options, const std::shared_ptr<const GpuRun> &run)
{
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    options.gpuProfiling = ProfilerData::GpuProfilingEnabled;
    options.rocm = ProfilerData::RocmUsed;
    const QStringList rocmRows {QStringLiteral("rocm.gpu_utilization"),
                                QStringLiteral("rocm.gpu_memory_used"),
                                QStringLiteral("rocm.gpu_temperature")};
    const QString power = QStringLiteral("rocm.gpu_power");
    // Watts idle and at full load, assumed; the temperature, from 40 C,
    // follows the power with a lag of a few seconds.
    const auto watts = [run](int s) { return 90.0 + 210.0 * run->kernelShare(s); };
    options.metricValues.insert(rocmRows.at(0), [run](int s, int) {
        return qint64(std::lround(100 * run->kernelShare(s)));
    });
    options.metricValues.insert(rocmRows.at(1),
                                [run](int s, int) { return run->deviceMemoryOfSample(s); });
    options.metricValues.insert(rocmRows.at(2), [run, watts](int s, int) {
        double celsius = 40;
        for (int i = 0; i <= s; ++i) {
            const double seconds = double(run->host->intervalEnd(i) - run->host->intervalStart(i)) / 1e6;
            const double steady = 40 + 0.15 * (watts(i) - 90);
            celsius += (steady - celsius) * (1 - std::exp(-seconds / 3.0));
        }
        return qint64(std::lround(celsius));
    });
    options.metricValues.insert(power, [watts](int s, int) { return qint64(std::lround(watts(s))); });
    commonMetrics(options, run, rocmRows + QStringList {power},
                  [rocmRows, power](MetricDefinitions &definitions) {
                      define(definitions, rocmRows.at(0), QStringLiteral("GPU utilization"),
                             QStringLiteral("%"));
                      define(definitions, rocmRows.at(1), QStringLiteral("GPU memory used"),
                             QStringLiteral("B"));
                      define(definitions, rocmRows.at(2), QStringLiteral("GPU temperature"),
                             QStringLiteral("C"));
                      define(definitions, power, QStringLiteral("GPU power"),
                             QStringLiteral("W"));
                      group(definitions, QStringLiteral("rocm_group"), QStringLiteral("ROCm"),
                            rocmRows);
                      group(definitions, QStringLiteral("energy_group"),
                            QStringLiteral("Energy"), QStringList {power});
                  });
    options.extendSample = [run](Sample &sample, int s) {
        // No lines: the ROCm sampler records kernels only.
        for (const QString &kernel : run->kernelsOf(s))
            addKernelHit(sample, run->program, kernel);
    };
}

// The NCCL program, beside the CUDA one: two ranks that mix collective and
// point-to-point NCCL calls, every step an all-reduce and then a swap.
inline const QString ncclSource
        = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/nccl-basic-p2p-coll-mix.cu");

inline QByteArray ncclText()
{
    // The text after the raw literal's first line feed.
    return QByteArray(R"source(
// NCCL on two GPUs, one MPI rank each: every step the ranks sum a buffer
// across both GPUs with ncclAllReduce, then swap halves of another with
// their peer in one group of ncclSend and ncclRecv, and wait on their
// stream for both.
//
// Built with: nvcc -ccbin mpicxx -O3 -g -lineinfo -o nccl-mix nccl-basic-p2p-coll-mix.cu -lnccl
// Run with:   mpirun -n 2 ./nccl-mix [steps]
#include <cstdio>
#include <cstdlib>
#include <cuda_runtime.h>
#include <mpi.h>
#include <nccl.h>

#define SUMMED (8 << 20)
#define SWAPPED (4 << 20)
#define STEPS 200

#define CHECK(call)                                                        \
    do {                                                                   \
        int status = int(call);                                            \
        if (status != 0) {                                                 \
            fprintf(stderr, "%s:%d: error %d\n", __FILE__, __LINE__,       \
                    status);                                               \
            MPI_Abort(MPI_COMM_WORLD, 1);                                  \
        }                                                                  \
    } while (0)

// The sum over both GPUs of every entry of the buffer, in place.
static void allReduce(float *buffer, ncclComm_t comm, cudaStream_t stream)
{
    CHECK(ncclAllReduce(buffer, buffer, SUMMED, ncclFloat, ncclSum, comm,
                        stream));
}

// The peer's half in place of our own: the send and the receive go in one
// group, so that neither waits for the other to be posted.
static void exchange(const float *out, float *in, int peer, ncclComm_t comm,
                     cudaStream_t stream)
{
    CHECK(ncclGroupStart());
    CHECK(ncclSend(out, SWAPPED, ncclFloat, peer, comm, stream));
    CHECK(ncclRecv(in, SWAPPED, ncclFloat, peer, comm, stream));
    CHECK(ncclGroupEnd());
}

int main(int argc, char **argv)
{
    int rank, ranks;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    int steps = argc > 1 ? atoi(argv[1]) : STEPS;

    ncclUniqueId id;
    if (rank == 0)
        CHECK(ncclGetUniqueId(&id));
    MPI_Bcast(&id, sizeof id, MPI_BYTE, 0, MPI_COMM_WORLD);
    CHECK(cudaSetDevice(rank));
    ncclComm_t comm;
    CHECK(ncclCommInitRank(&comm, ranks, id, rank));
    cudaStream_t stream;
    CHECK(cudaStreamCreate(&stream));

    float *summed, *out, *in;
    CHECK(cudaMalloc(&summed, SUMMED * sizeof(float)));
    CHECK(cudaMalloc(&out, SWAPPED * sizeof(float)));
    CHECK(cudaMalloc(&in, SWAPPED * sizeof(float)));
    CHECK(cudaMemset(summed, 0, SUMMED * sizeof(float)));
    CHECK(cudaMemset(out, 0, SWAPPED * sizeof(float)));

    for (int step = 0; step < steps; ++step) {
        allReduce(summed, comm, stream);
        exchange(out, in, (rank + 1) % ranks, comm, stream);
        CHECK(cudaStreamSynchronize(stream));
    }
    if (rank == 0)
        printf("%d steps\n", steps);

    CHECK(cudaFree(summed));
    CHECK(cudaFree(out));
    CHECK(cudaFree(in));
    CHECK(ncclCommDestroy(comm));
    MPI_Finalize();
    return 0;
}
)source").mid(1);
}

// The sources below the root; false when one could not be written.
inline bool writeSources(const QString &root)
{
    for (const auto &[path, text] : {std::pair(cudaSource, cudaText()),
                                     std::pair(rocmSource, rocmText()),
                                     std::pair(ncclSource, ncclText())}) {
        QFile file(QDir(root).filePath(path));
        if (!QDir().mkpath(QFileInfo(file.fileName()).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(text) != text.size())
            return false;
    }
    return true;
}

} // namespace ExampleGpu
