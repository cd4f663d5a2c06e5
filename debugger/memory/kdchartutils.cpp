/*
 * Picks a readable step for a value axis from a small table of multipliers, scaled to the value's
 * power of ten, and formats one label per step. The two width arguments are written only after the
 * value has passed the opening check. The labels come back keyed by axis value, in ascending
 * order.
 */
#include "debugger/memory/kdchartutils.h"

#include <QLocale>

#include <cmath>

QMap<double, QString> KDChartUtils::getAnnotations(double largestValue, double &stepWidth,
                                                   double &subStepWidth)
{
    QMap<double, QString> annotations;
    // A range end that is not a number would never end the label loop.
    if (!std::isfinite(largestValue) || largestValue < 1)
        return annotations;

    struct Candidate
    {
        double multiplier;
        int subSteps;
    };
    static const Candidate candidates[] = {{0.1, 4}, {0.2, 4}, {0.25, 5}, {0.5, 5}, {1.0, 4}};

    // An exact power of ten counts with the decade below: 100 gives 99.9 and a scale of 10.
    const double d = largestValue - 0.1;
    const double scale = std::pow(10.0, std::trunc(std::log10(d)));
    double step = candidates[0].multiplier * scale;
    int subSteps = candidates[0].subSteps;
    for (int i = int(sizeof(candidates) / sizeof(candidates[0])) - 1; i >= 0; --i) {
        const double width = candidates[i].multiplier * scale;
        // At least six steps must fit: for 30, 10 gives 2.99 and 5 gives 5.98, so 2.5 is taken.
        if (d / width + 2 >= 8) {
            step = width;
            subSteps = candidates[i].subSteps;
            break;
        }
    }
    stepWidth = step;
    subStepWidth = step / subSteps;

    int decimals = 0;
    if (step != std::floor(step)) {
        const QString text = QString::number(step, 'g', 6);
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        decimals = dot < 0 ? 0 : text.size() - dot - 1;
    }
    const QLocale locale;
    // Repeated addition, as the axis has always counted its ticks.
    for (double value = 0; value < largestValue + step; value += step)
        annotations.insert(value, locale.toString(value, 'f', decimals));
    return annotations;
}
