#include "profiler/categories/sparsearray.h"

#include <QDebug>

void sparseArrayIndexWarning(const char *operation, int index, int size)
{
    qWarning("%s: index %d outside the array of size %d, nothing stored", operation, index, size);
}
