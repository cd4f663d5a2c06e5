#pragma once

// The Cray CUDA proxy check without the Cray system test, for tests.
bool crayCudaProxyAllowsStart(const char **variable);
