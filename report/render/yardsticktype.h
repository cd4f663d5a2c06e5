#pragma once

#include <QHashFunctions>

// The output types of a summary report. The numbers are stored and passed
// between the tools: they never change.
enum YardstickType {
    YardstickText = 0,
    YardstickHtml = 1,
    YardstickCsv = 2,
    YardstickJson = 3,
    YardstickCommandLineSummary = 4,
};

inline uint qHash(YardstickType type, uint seed = 0)
{
    return ::qHash(int(type), seed);
}
