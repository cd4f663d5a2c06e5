#pragma once

#include <cstddef>
#include <cstdint>

// CityHash64 of version 1.0, without seed: the hash that profiles store
// for footprints. Later versions of the algorithm give other values for
// every non-empty input, so this one is kept apart and pinned by tests.
std::uint64_t cityHash64(const char *data, std::size_t length);
