#pragma once

#include "common/utils/compactset.h"
#include "debugger/values/pointerlocation.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One row of a cross-process comparison: a value text, the ranks that hold
// it and, when the result is split by where pointers point, the kind of
// memory. Rows are told apart by the value text alone, so two values are
// the same exactly when their texts are equal. Lists of rows travel as
// QList<CPCVariableData>, for example as the groups to make from a result.
class CPCVariableData
{
public:
    CPCVariableData() = default;
    CPCVariableData(const QString &value, const CompactSet<int> &processSet,
                    PointerLocation::Enum location = PointerLocation::NotPointer);

    bool operator==(const CPCVariableData &other) const;
    bool operator!=(const CPCVariableData &other) const { return !(*this == other); }

    // The value text as the back end reported it.
    QString value;
    // The ranks (in a comparison across threads, the threads) that hold it.
    CompactSet<int> processSet;
    PointerLocation::Enum location = PointerLocation::NotPointer;
};

// What a comparison runs across.
class CPCMode
{
public:
    enum Enum { AcrossProcesses = 0, AcrossThreads = 1 };

    CPCMode() = default;
    // Any number is kept; only the two above mean anything.
    CPCMode(int mode)
        : mMode(mode)
    {
    }
    operator int() const { return mMode; }

private:
    int mMode = AcrossProcesses;
};

Q_DECLARE_METATYPE(CPCVariableData)
Q_DECLARE_METATYPE(QList<CPCVariableData>)
