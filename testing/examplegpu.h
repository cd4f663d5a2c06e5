/*
 * Fills a generator's options with made-up but consistent runs of two GPU programs, and holds the
 * text of those programs. The ending of the profile path picks the run, which sets plain options,
 * stacks and metric functions at once and leaves two callbacks for later: one defines the metrics
 * and their groups, the other adds kernel hits to a sample. The memory transfer run starts from
 * the CUDA run and replaces part of what that set. Stacks, kernel hits and call sites name lines
 * of the program texts by literal numbers, so adding or removing a line in a text means changing
 * these numbers too. The figures depend only on the sample index and the rank, so they come out
 * the same each time.
 */
#pragma once

// The GPU examples of the profiler's user-guide pictures: a CUDA program
// profiled with and without kernel analysis, the memory transfers of such
// a program, and a ROCm program, each with the sampled metrics and GPU trees
// its pictures show, and the two sources the pictures open.

#include "profiler/metrics/metricids.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/exampletimeline.h"
#include "testing/gpumemorytransfertext.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace ExampleGpu {

// Paths below the source-tree root.
inline const QString cudaSource = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/device.cu");
// Joined to the root both when the text is written and when the stacks name their file, so the two
// agree on where the source lies.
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
    __shared__ float blockChange[BLOCK * BLOCK];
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
    blockChange[t] = delta;
    __syncthreads();

    // A tree reduction over the block: half the threads drop out at each
    // level, and each level waits for the one before. Most of the warps
    // of a block are idle in the last levels, waiting at the barrier for
    // the few that still work.
    for (int stride = BLOCK * BLOCK / 2; stride > 0; stride /= 2) {
        if (t < stride)
            blockChange[t] = fmaxf(blockChange[t], blockChange[t + stride]);
        __syncthreads();
    }
    if (t == 0)
        atomicMaxFloat(change, blockChange[0]);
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
        CHECK(cudaMemcpy(&largest, change, sizeof(float), cudaMemcpyDeviceToHost));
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
    int count = 0;
    for (int j = max(i - radius, 0); j <= min(i + radius, n - 1); ++j, ++count)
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

    // The launches above return at once: the kernels were only queued, and
    // the host waits here until the GPU has run them all.
    check(hipDeviceSynchronize(), "hipDeviceSynchronize");
    float ms = 0.0f;
    check(hipEventElapsedTime(&ms, start, stop), "hipEventElapsedTime");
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
    // The kernel's hit is counted before the line is looked at, so each call adds one hit to the
    // kernel, with or without a line. Four calls for four lines of one kernel therefore give that
    // kernel four hits in the sample.
    GpuProfilePSVModelItem *node
        = sample.gpuPsv()->addProgramNode(Position(program))->addKernelHit(Position(kernel));
    if (line <= 0)
        return;
    StallReasonCounts counts;
    // An empty text yields no words, so the line still gets its hit, with no stalls. Doubled
    // spaces are skipped too.
    for (const QString &word : stalls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Each word has to be a stall's XML name, an equals sign and a number. For "mem_dep=0.15",
        // eq is 7, so the name is the first 7 characters and the number starts at character 8.
        const int eq = word.indexOf(QLatin1Char('='));
        counts.inc(GpuProfilerStallReason::fromXmlString(word.left(eq)),
                   word.mid(eq + 1).toDouble());
    }
    // The position repeats the kernel's name beside the file and line, so that the line stays tied
    // to its kernel.
    node->addLineHit(Position(kernel, file, line, 0, 0), counts);
}

// A sampled metric as the sampler's catalogue names it, its graph in the
// colour the generator gave it.
inline void define(MetricDefinitions &definitions, const QString &id, const QString &name,
                   const QString &units)
{
    // Looked up before the new definition is added, because its colour is to be carried over. Null
    // means that the catalogue has no such metric yet.
    const Metric *made = definitions.getMetricById(id);
    Metric metric(id);
    metric.setDisplayName(name);
    // A metric new to the catalogue takes the colour at the index equal to the number of metrics
    // so far: with 5 defined it takes index 5. The order of the define calls thus decides the
    // colours of new metrics.
    metric.setGraphColour(made ? made->getGraphColour()
                               : ProfileGenerator::graphColour(definitions.getAllMetrics().size()));
    metric.setUnits(units);
    // Matches the metric functions, which return qint64 values.
    metric.setDataType(QStringLiteral("int64"));
    metric.setSignificantFigures(3);
    metric.setDecimalPlaces(1);
    metric.setEnabled(true);
    definitions.addDefinition(metric);
}

// Adds a metric group whose members keep the order of the list. The group holds ids only, so a
// metric's name, colour and units come from its own definition.
inline void group(MetricDefinitions &definitions, const QString &id, const QString &name,
                  const QStringList &metrics)
{
    MetricGroup group(id, name);
    for (const QString &metric : metrics)
        group.addMetricId(metric);
    definitions.addGroup(group);
}

// Every GPU example: the memory footprint and floating-point rows that the
// GPU pictures hide, a GPU's busy share, and the activity rows.
inline void commonMetrics(ProfileGenerator::Options &options, const QStringList &gpuRows,
                          const std::function<void(MetricDefinitions &)> &more)
{
    // Assigned, not appended: a second call replaces the rows of the first, which the transfer run
    // relies on to drop the plain CUDA rows.
    options.sampleMetrics = QStringList {METRIC_RSS, METRIC_INSTR_FP} + gpuRows;
    // The value is worked out in MiB and shifted by 20 bits into bytes. Sample 3 of rank 1 gives
    // 900 + 120 + 1 = 1021 MiB. The cast to qint64 comes before the shift, as these byte counts
    // would soon outgrow an int.
    options.metricValues.insert(METRIC_RSS,
                                [](int s, int r) { return qint64(900 + 40 * s + r) << 20; });
    // Runs through 12, 13, 14 and 15 percent, then starts again.
    options.metricValues.insert(METRIC_INSTR_FP, [](int s, int) { return qint64(12 + s % 4); });
    // The rows and the further definitions are captured by value, because the callback is kept in
    // the options and outlives this call's arguments. Like the rows, the catalogue callback
    // replaces one set earlier.
    options.catalogue = [gpuRows, more](MetricDefinitions &definitions) {
        define(definitions, METRIC_RSS, QStringLiteral("Resident memory"), QStringLiteral("B"));
        define(definitions, METRIC_INSTR_FP, QStringLiteral("FP instructions"),
               QStringLiteral("%"));
        // Only the first GPU row joins the overview group, so the order of gpuRows matters: the
        // caller puts the row to be shown there first. With no GPU rows, mid(0, 1) is an empty
        // list and the group simply ends earlier.
        group(definitions, QStringLiteral("defaultGroup"), QStringLiteral("Overview"),
              QStringList {QStringLiteral("bigglyph_core_usage"),
                           QStringLiteral("bigglyph_main_thread"),
                           QStringLiteral("bigglyph_cuda_kernel_activity"), METRIC_RSS,
                           METRIC_INSTR_FP}
                      + gpuRows.mid(0, 1));
        // An empty std::function would throw when called, so a caller with nothing to add may pass
        // one.
        if (more)
            more(definitions);
    };
}

// The relaxation program on one GPU, its source at that path; with kernel
// analysis its kernels' lines hold warp stalls, without it only the
// kernels are sampled. A stall count is the share of a sample's time.
inline void cuda(ProfileGenerator::Options &options, bool analysis, const QString &file)
{
    // The functions below and in the transfer run are written for sample indices 0 to 11: index 0
    // is the start-up, and the late page spills begin at index 9.
    options.samples = 12;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@%1:99;cudaMemcpy").arg(file),
                                  QStringLiteral("main@%1:99;cudaMemcpy").arg(file),
                                  QStringLiteral("main@%1:98;cudaLaunchKernel").arg(file),
                                  QStringLiteral("main@%1:97;cudaMemset").arg(file)};
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    options.gpuProfiling = ProfilerData::GpuProfilingEnabled;
    options.cuda = ProfilerData::CudaUsed;
    // Goes together with the line hits added below: they are made only with analysis on, so the
    // recorded setting and the samples tell the same story.
    options.cudaPcSampling
        = analysis ? ProfilerData::CudaPcSamplingOn : ProfilerData::CudaPcSamplingOff;
    const QString utilisation = QStringLiteral("gpu_utilization");
    // The first sample is still setting up and shows 20 percent. After that s % 3 is taken before
    // the multiplication, so samples 1, 2 and 3 show 90, 95 and 85 percent.
    options.metricValues.insert(utilisation,
                                [](int s, int) { return qint64(s == 0 ? 20 : 85 + s % 3 * 5); });
    // Utilisation comes first so that it is the row that joins the overview group.
    commonMetrics(options, QStringList {utilisation, QStringLiteral("gpu_memory_used")},
                  [utilisation](MetricDefinitions &definitions) {
                      define(definitions, utilisation, QStringLiteral("GPU utilization"),
                             QStringLiteral("%"));
                      define(definitions, QStringLiteral("gpu_memory_used"),
                             QStringLiteral("GPU memory used"), QStringLiteral("B"));
                  });
    // The two grids of the program: 4096 x 4096 floats of 4 bytes are 64 MiB each, 128 MiB
    // together. The single float for the largest change is left out.
    options.metricValues.insert(QStringLiteral("gpu_memory_used"),
                                [](int, int) { return qint64(128) << 20; });
    // Both captures are copies, since the callback is used after this function has returned.
    options.extendSample = [analysis, file](Sample &sample, int s) {
        const QString program = QStringLiteral("/home/user/code/jacobi");
        const QString step = QStringLiteral("jacobi_step");
        if (s == 0)
            addKernelHit(sample, program, QStringLiteral("initialise"), file,
                         analysis ? 40 : 0, QStringLiteral("mem_throttle=0.2"));
        // One hit on the kernel is enough here. With analysis the kernel gets its hits from the
        // four line hits below instead.
        if (!analysis) {
            addKernelHit(sample, program, step);
            return;
        }
        // The number fills in the two digits after the point: 30, 35 or 40, so sample 4 gives
        // "sync=0.35". It has to stay between 10 and 99, as a 5 would read as 0.5. The stall
        // shares of a sample add up to at most 0.93, in sample 0, which also holds the set-up
        // kernel's 0.2, so they stay within the sample's time.
        addKernelHit(sample, program, step, file, 73,
                     QStringLiteral("sync=0.%1 exec_dep=0.05").arg(30 + s % 3 * 5));
        addKernelHit(sample, program, step, file, 74, QStringLiteral("sync=0.12"));
        addKernelHit(sample, program, step, file, 57,
                     QStringLiteral("mem_dep=0.15 mem_throttle=0.05"));
        addKernelHit(sample, program, step, file, 61,
                     QStringLiteral("exec_dep=0.04 inst_fetch=0.02"));
    };
}

// The same program profiled for its memory transfers: the transfer rates,
// and the call sites that made the transfers.
inline void transfers(ProfileGenerator::Options &options, bool callSites, const QString &file)
{
    // Has to come first: the commonMetrics call below replaces the rows and the catalogue set
    // here, while the samples, the stacks, the kernel hits and the utilisation values stay in use.
    // In the other order the transfer rows would be lost.
    cuda(options, false, file);
    options.cudaMemcpyAnalysis = ProfilerData::CudaMemcpyAnalysisOn;
    // The order is shared with the value functions and the names below, which go by index: host to
    // device, device to host, off device.
    const QStringList rates {QStringLiteral("gpu_htod_bytes_transferred_per_second"),
                             QStringLiteral("gpu_dtoh_bytes_transferred_per_second"),
                             QStringLiteral("gpu_offdevice_bytes_transferred_per_second")};
    // Copies in at the start, a small result out every step, and spills of
    // the host's pages late in the run.
    options.metricValues.insert(rates.at(0),
                                [](int s, int) { return qint64(s < 2 ? 6000 : 40) << 20; });
    // Odd samples show 3 MiB/s and even ones 1 MiB/s, small beside the copies in at the start.
    options.metricValues.insert(rates.at(1),
                                [](int s, int) { return qint64(s % 2 ? 3 : 1) << 20; });
    // Of the 12 samples only 9, 10 and 11 spill, at 700 MiB/s; the earlier ones are at 0.
    options.metricValues.insert(rates.at(2),
                                [](int s, int) { return qint64(s > 8 ? 700 : 0) << 20; });
    const QStringList names {QStringLiteral("Host to device"), QStringLiteral("Device to host"),
                             QStringLiteral("Off device")};
    // The first rate stands in the overview, as the busy share does for the
    // kernels.
    commonMetrics(options, rates + QStringList {QStringLiteral("gpu_utilization")},
                  [rates, names](MetricDefinitions &definitions) {
                      // Defined again because this catalogue takes the place of the one made by
                      // cuda, which would have defined it.
                      define(definitions, QStringLiteral("gpu_utilization"),
                             QStringLiteral("GPU utilization"), QStringLiteral("%"));
                      for (int i = 0; i < rates.size(); ++i)
                          define(definitions, rates.at(i),
                                 names.at(i) + QStringLiteral(" transfer rate"),
                                 QStringLiteral("B/s"));
                      group(definitions, QStringLiteral("gpu_memory_transfers"),
                            QStringLiteral("GPU memory transfers"), rates);
                  });
    // Without call sites the kernel callback from cuda stays as it is.
    if (!callSites)
        return;
    // A copy taken before the callback is replaced, so that the new one can run the old one first.
    // Reading it from the options inside the new callback would make that call itself without end.
    const std::function<void(Sample &, int)> kernels = options.extendSample;
    options.extendSample = [kernels, file](Sample &sample, int s) {
        kernels(sample, s);
        const QString main = QStringLiteral("jacobi>main@") + file;
        QStringList lines {
                main + QStringLiteral(":99>cudaMemcpy hits=10 bytes=40 calls=10 time=0.02")};
        // The first two samples also hold the start-up work, in step with the high host-to-device
        // rate for s < 2. The 134217728 bytes of cudaMalloc are the two grids of 64 MiB, in 2
        // calls.
        if (s < 2)
            lines << main + QStringLiteral(":97>cudaMemset hits=10 bytes=40 calls=10 time=0.01")
                  << main
                             + QStringLiteral(":86>cudaMalloc hits=2 bytes=134217728 calls=2 "
                                              "time=0.4");
        // release() gives up the tree without deleting it, so from here on the pointer handed to
        // the sample is the one hold on it.
        sample.setGpuMemPsvModel(GpuMemoryTransferText::tree(lines).release());
    };
}

// The filter on an AMD GPU: its kernels, and the GPU's own figures in a
// group of their own, its power in another.
inline void rocm(ProfileGenerator::Options &options, const QString &file)
{
    options.samples = 12;
    options.ranks = 1;
    options.stacks
        = QStringList {QStringLiteral("main@%1:99;hipDeviceSynchronize").arg(file),
                       QStringLiteral("main@%1:99;hipDeviceSynchronize").arg(file),
                       QStringLiteral("main@%1:89;hipLaunchKernel").arg(file),
                       QStringLiteral("main@%1:71;makeSignal@%1:42").arg(file)};
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    options.gpuProfiling = ProfilerData::GpuProfilingEnabled;
    options.rocm = ProfilerData::RocmUsed;
    // Later code picks these by index, and the first one also joins the overview group, so the
    // order has to be kept.
    const QStringList rocmRows {QStringLiteral("rocm.gpu_utilization"),
                                QStringLiteral("rocm.gpu_memory_used"),
                                QStringLiteral("rocm.gpu_temperature")};
    // Kept out of rocmRows because that list becomes the ROCm group as a whole, while power goes
    // into a group of its own.
    const QString power = QStringLiteral("rocm.gpu_power");
    // 10 percent at the start, then 96 in odd samples and 92 in even ones.
    options.metricValues.insert(rocmRows.at(0),
                                [](int s, int) { return qint64(s == 0 ? 10 : 92 + s % 2 * 4); });
    // The step from 64 to 1088 MiB is the program's two arrays: by default 2^26 doubles of 8
    // bytes, 512 MiB each.
    options.metricValues.insert(rocmRows.at(1),
                                [](int s, int) { return qint64(s == 0 ? 64 : 1088) << 20; });
    // Climbs steadily from 41 in sample 0 to 63 in sample 11.
    options.metricValues.insert(rocmRows.at(2), [](int s, int) { return qint64(41 + 2 * s); });
    // 90 W when idle, then 280, 295 or 310 W by s % 3.
    options.metricValues.insert(power,
                                [](int s, int) { return qint64(s == 0 ? 90 : 280 + s % 3 * 15); });
    // Power is added to the rows so that it is sampled like the others, though it is grouped
    // apart.
    commonMetrics(options, rocmRows + QStringList {power},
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
    // Captures nothing, as no source file is needed for hits that carry no line.
    options.extendSample = [](Sample &sample, int s) {
        // The first sample has no kernel, in keeping with its low utilisation, memory and power:
        // the host is still making the signal.
        if (s == 0)
            return;
        // No lines: the ROCm sampler records kernels only.
        const QString program = QStringLiteral("/home/user/code/smooth");
        addKernelHit(sample, program, QStringLiteral("smooth"));
        // Sample 0 has already left, so with 12 samples this adds the second kernel to samples 4
        // and 8, beside the filter's own hit.
        if (s % 4 == 0)
            addKernelHit(sample, program, QStringLiteral("scale"));
    };
}

// The examples whose pictures show GPUs get their runs, which name their
// sources by their paths below the root, as a run records them.
inline void addTo(const QString &root, const QString &profilePath,
                  ProfileGenerator::Options &options)
{
    // Cleaned so that a root with doubled slashes or ".." parts still gives one plain form of the
    // path in the stacks.
    const QString cudaFile = QDir::cleanPath(QDir(root).filePath(cudaSource));
    // The slash at the start of each ending makes the whole file name count, so a name that merely
    // ends in the same letters does not match; a bare name without a folder does not match either.
    // For a path that fits none of the endings the options stay untouched.
    if (profilePath.endsWith(QLatin1String("/singlegpu.lum")))
        cuda(options, true, cudaFile);
    else if (profilePath.endsWith(QLatin1String("/noanalysis.lum")))
        cuda(options, false, cudaFile);
    else if (profilePath.endsWith(QLatin1String("/gpu-memory-transfers.lum")))
        transfers(options, false, cudaFile);
    else if (profilePath.endsWith(QLatin1String("/only_transfers.lum")))
        transfers(options, true, cudaFile);
    else if (profilePath.endsWith(QLatin1String("/rocm.lum")))
        rocm(options, QDir::cleanPath(QDir(root).filePath(rocmSource)));
}

// The two sources below the root; false when one could not be written.
inline bool writeSources(const QString &root)
{
    // Each path is paired with its text, so a further source needs only another pair here. The
    // first failure ends the loop, and the sources after it are not written.
    for (const auto &[path, text] : {std::pair(cudaSource, cudaText()),
                                     std::pair(rocmSource, rocmText())}) {
        // Opening for writing empties a file that is there already but does not create folders, so
        // the folder below the root has to exist beforehand. Comparing the count written with the
        // text's size catches a short write as well as an error, which is reported as -1.
        QFile file(QDir(root).filePath(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleGpu
