#pragma once

#include "report/model/advice.h"

#include <QString>

// The scale a transfer rate (bytes per second) is judged on.
enum class RateClass { Mpi = 0, Io = 1 };

// The step of a transfer rate; any other value is out of range and has its
// own texts.
enum RateClassification : int { VeryLow = 0, Low = 1, Average = 2, High = 3, VeryHigh = 4 };

RateClassification classifyTransferRate(double rate, RateClass rateClass);
// With the article for use after "with", without it after "is".
QString stringFromClassification(RateClassification step, bool withArticle);
QString mpiRateAdvice(RateClassification step);
QString ioRateAdvice(RateClassification step);
AdvicePair mpiAdvice(double mpi, double collectivePercent, double p2pPercent,
                     double collectiveRate, double p2pRate);
AdvicePair ioAdvice(double io, double readPercent, double writePercent, double readRate,
                    double writeRate);
