#pragma once

// The rank-list text lives with the utilities, where the logbook's model
// reaches it too; the widgets' users keep their include.
#include "common/utils/compactnumberlist.h"
