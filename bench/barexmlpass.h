#pragma once

// The floor a reader of answers is held to: QXmlStreamReader alone over the
// same text, every token read and every start tag's attributes taken,
// nothing built. Namespace processing is off, as the answer readers have it.

#include "cputime.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>

// The number of start tags read, so that the pass cannot be left out; -1
// for a text the reader refuses.
template<typename Text>
long long bareXmlPass(const Text &text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    long long elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            (void)reader.attributes();
            ++elements;
        }
    }
    return reader.hasError() ? -1 : elements;
}

// Runs the bare pass and the reader in turns (so that a change of the load
// falls on both), keeps each one's best wall and CPU time, and prints them
// with the ratio of the CPU times (the bare pass's over the reader's: 1.0 is
// as fast as the tokenizer) and the goal. True when the ratio meets the goal
// and, where maxCpuMs is above 0, the reader's CPU time stays within it.
// The untimed step, when given, runs before each round (to free what the
// reader built last, say).
inline bool compareWithBarePass(const char *what, int rounds, const std::function<void()> &bare,
                                const std::function<void()> &reader, double goalRatio,
                                double maxCpuMs = 0, const std::function<void()> &untimed = {})
{
    double bareWall = 1e300, bareCpu = 1e300, readerWall = 1e300, readerCpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        if (untimed)
            untimed();
        PhaseClock clock;
        bare();
        bareWall = std::min(bareWall, clock.wallMs());
        bareCpu = std::min(bareCpu, clock.cpuMs());
        clock.restart();
        reader();
        readerWall = std::min(readerWall, clock.wallMs());
        readerCpu = std::min(readerCpu, clock.cpuMs());
    }
    const double ratio = bareCpu / std::max(readerCpu, 1e-9);
    const bool met = ratio >= goalRatio && (maxCpuMs <= 0 || readerCpu <= maxCpuMs);
    std::printf("%s: bare QXmlStreamReader pass wall %.1f ms, CPU %.1f ms; Strix wall %.1f ms, "
                "CPU %.1f ms; ratio %.2fx (goal: %.1fx or more",
                what, bareWall, bareCpu, readerWall, readerCpu, ratio, goalRatio);
    if (maxCpuMs > 0)
        std::printf(", under %.0f ms", maxCpuMs);
    std::printf(") %s\n", met ? "met" : "NOT MET");
    return met;
}
