#pragma once

#include <QString>

// Texts the memory statistics and memory usage windows share.
namespace MemkindUtil {

// The label in front of the filter controls: "processes," while the
// memory-kind filter is shown beside it, "processes" while it is hidden.
QString buildFilterText(bool memkindFilterShown);

} // namespace MemkindUtil
