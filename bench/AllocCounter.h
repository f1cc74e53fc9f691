// Counts heap allocations made through operator new, so that benchmarks
// can report allocations per item.
#pragma once

#include <cstdint>

namespace bench {
std::uint64_t Allocations() noexcept;
}
