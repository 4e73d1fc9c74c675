#pragma once
// The Sobol low-discrepancy sequence in up to 1,024 dimensions, for sample patterns
// that must fill the unit interval evenly and reproducibly.

#include <cstdint>

namespace Orvane::Core {

class Sobol {
public:
    // Generator matrices: one 32-bit column per index bit (most significant bit
    // first), num_columns per dimension. Dimension 0 is the van der Corput sequence;
    // the others come from the Joe-Kuo direction numbers.
    struct Matrices {
        static constexpr uint32_t num_dimensions = 1024;
        static constexpr uint32_t num_columns = 52;

        // num_dimensions x num_columns words, dimension-major; built on first use
        // (thread-safe), never freed before exit.
        static const uint32_t* Get();
    };

    // Sample `index` of dimension `dimension`, XORed with `scramble`, in [0, 1] (the
    // conversion to single precision can round the largest values up to 1). Index bits
    // beyond the 52 columns are ignored. A dimension of 1,024 or more is reported as
    // an assertion and answers 0.
    static float Sample(uint64_t index, uint32_t dimension, uint32_t scramble);
};

} // namespace Orvane::Core
