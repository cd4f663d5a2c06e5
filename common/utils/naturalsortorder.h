#pragma once

#include <QString>

// Display order for values in tables: numbers by value, complex numbers by
// their real then imaginary parts, everything else by locale-aware text order.
class NaturalSortOrder
{
public:
    // Negative when a sorts before b, zero when equal, positive otherwise.
    static int compare(const QString &a, const QString &b);
};
