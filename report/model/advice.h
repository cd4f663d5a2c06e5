#pragma once

#include <QPair>
#include <QString>

#include <cstdint>

// The judgement of a summary report: classification words and advice
// sentences (HTML fragments, translated) from the figures of one profile.
// Thresholds compare strictly, so a NaN figure passes none; a verdict that
// only a missing figure's failing its tests would reach is not given.

// The classification word, then the clause that follows it in a sentence.
using Classification = QPair<QString, QString>;
// The first and the second advice of a section; an empty text is no advice.
using AdvicePair = QPair<QString, QString>;

// Above 50 the fragment sends the reader to the CPU section, and to the
// accelerators' with accelerators; a section said to give no advice is not
// named, and with none left the fragment is empty.
Classification classifyCpu(double compute, bool hasAccelerators, bool isPython,
                           bool cpuAdvises = true, bool acceleratorsAdvise = true);
// Likewise the fragments that send the reader to the MPI and I/O breakdowns.
Classification classifyMpi(double mpi, bool breakdownAdvises = true);
Classification classifyIo(double io, bool breakdownAdvises = true);
Classification classifyPython(double python);
QString overviewAdvice(double mpi);
AdvicePair cpuAdvice(double compute, double singleCore, double scalar, double vector, double mem,
                     double waitingAcc);
AdvicePair openmpAdvice(double openMp, double overhead, double utilisation, double load);
AdvicePair threadsAdvice(double compute, double sync, double utilisation, double load);
QString classifyMemory(double percent);
AdvicePair memAdvice(double mean, double peak, double nodePeak, int processes);
AdvicePair cudaAdvice(double inUse, double peakMemory);
AdvicePair rocmAdvice(double inUse, double peakMemory);
AdvicePair energyAdvice(bool cpuPower, bool accPower, const QString &note,
                        const QString &systemPowerStatus, const QString &cpuMetricsStatus,
                        double nodePeak, double mpi, double energyCpu, double mem,
                        double cudaInUse, double rocmInUse);
// Rounded to nine decimal places, halfway cases away from zero.
double fround(double x);
AdvicePair linuxPerfAdvice1(double cpi, std::uint64_t scalar, std::uint64_t vector,
                            std::uint64_t memory);
AdvicePair linuxPerfAdvice2(double cpi, std::uint64_t backend, std::uint64_t frontend);
// A figure as the count the perf advice takes: truncated toward zero, a NaN
// or negative figure 0, one beyond the range the largest count.
std::uint64_t adviceCount(double figure);
