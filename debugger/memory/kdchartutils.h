#pragma once

#include <QMap>
#include <QString>

namespace KDChartUtils {

// Even, readable ticks for a value axis whose largest value is given: the
// step width (a candidate of 0.1, 0.2, 0.25, 0.5 or 1 times a power of
// ten, the largest that still gives about six steps), the grid's sub-step
// width, and the tick texts from 0 up to the first step at or above the
// largest value, in the default locale with the step's decimals. Below 1,
// or for a value that is not a finite number, no ticks and the widths are
// left as they are.
QMap<double, QString> getAnnotations(double largestValue, double &stepWidth,
                                     double &subStepWidth);

} // namespace KDChartUtils
