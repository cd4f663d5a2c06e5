#pragma once

#include "common/protocol/response.h"

// Lets go of response; when no one else holds it, it is freed on a worker
// of the global pool, as freeing a large answer's tree would hold the
// event loop.
void releaseOnPool(QExplicitlySharedDataPointer<Response> response);
