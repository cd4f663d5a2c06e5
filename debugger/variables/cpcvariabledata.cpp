/*
 * Holds one result row's constructor and equality, and registers the row and list types with Qt's
 * meta-type system during static initialisation, so that queued signals can carry them.
 */
#include "debugger/variables/cpcvariabledata.h"

namespace {
// The row types under the names the comparison's signals use.
const int rowTypeId = qRegisterMetaType<CPCVariableData>("CPCVariableData");
const int listTypeId = qRegisterMetaType<QList<CPCVariableData>>("QList<CPCVariableData>");
} // namespace

CPCVariableData::CPCVariableData(const QString &value, const CompactSet<int> &processSet,
                                 PointerLocation::Enum location)
    : value(value)
    , processSet(processSet)
    , location(location)
{
    Q_UNUSED(rowTypeId);
    Q_UNUSED(listTypeId);
}

// Rows with the same value but different ranks are not equal.
bool CPCVariableData::operator==(const CPCVariableData &other) const
{
    return value == other.value && processSet == other.processSet && location == other.location;
}
