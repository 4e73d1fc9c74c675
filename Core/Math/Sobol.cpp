#include "Core/Math/Sobol.h"

#include "Core/System/Log.h"

#include <cstddef>
#include <vector>

#include <boost/random/detail/sobol_table.hpp>

namespace Orvane::Core {

namespace {

using DirectionTable = boost::random::detail::qrng_tables::sobol;

// Index of the highest set bit (the degree of a polynomial given as its bits).
uint32_t HighestBit(uint32_t v)
{
    uint32_t bit = 0;
    while (v >>= 1)
        ++bit;
    return bit;
}

// Direction integers m[0 .. columns-1] of a dimension >= 1. Its primitive polynomial
// of degree s has the coefficients of x^0 .. x^s as its bits; m[0 .. s-1] are the
// published starting values and the rest follow the recurrence
//   m[j] = m[j-s] ^ (m[j-s] << s) ^ sum over k = 1 .. s-1 of a_k (m[j-s+k] << (s-k)),
// a_k being bit k of the polynomial. m[j] < 2^(j+1), so 64 bits hold all 52.
void DirectionIntegers(uint32_t dimension, uint64_t* m)
{
    const uint32_t polynomial = DirectionTable::polynomial(dimension - 1);
    const uint32_t degree = HighestBit(polynomial);
    for (uint32_t j = 0; j < Sobol::Matrices::num_columns; ++j) {
        if (j < degree) {
            m[j] = DirectionTable::minit(dimension - 1, j);
            continue;
        }
        uint64_t v = m[j - degree] ^ (m[j - degree] << degree);
        for (uint32_t k = 1; k < degree; ++k) {
            if ((polynomial >> k) & 1u)
                v ^= m[j - degree + k] << (degree - k);
        }
        m[j] = v;
    }
}

std::vector<uint32_t> BuildMatrices()
{
    constexpr uint32_t columns = Sobol::Matrices::num_columns;
    static_assert(Sobol::Matrices::num_dimensions <= DirectionTable::max_dimension);
    std::vector<uint32_t> matrices(static_cast<std::size_t>(Sobol::Matrices::num_dimensions) * columns);
    uint64_t m[columns];
    for (uint32_t d = 0; d < Sobol::Matrices::num_dimensions; ++d) {
        if (d == 0) {
            for (uint32_t b = 0; b < columns; ++b)
                m[b] = 1;
        } else {
            DirectionIntegers(d, m);
        }
        // Column b holds the top 32 bits of the direction number m[b] / 2^(b+1).
        uint32_t* column = &matrices[static_cast<std::size_t>(d) * columns];
        for (uint32_t b = 0; b < columns; ++b)
            column[b] = static_cast<uint32_t>(b <= 31 ? m[b] << (31 - b) : m[b] >> (b - 31));
    }
    return matrices;
}

} // namespace

const uint32_t* Sobol::Matrices::Get()
{
    static const std::vector<uint32_t> matrices = BuildMatrices();
    return matrices.data();
}

float Sobol::Sample(uint64_t index, uint32_t dimension, uint32_t scramble)
{
    ORV_ASSERT("Sobol", dimension < Sobol::Matrices::num_dimensions);
    // Which value to answer for an invalid dimension is ours to choose: 0.
    if (dimension >= Matrices::num_dimensions)
        return 0.0f;
    const uint32_t* column = Matrices::Get() + static_cast<std::size_t>(dimension) * Matrices::num_columns;
    uint32_t v = scramble;
    for (uint32_t b = 0; index != 0 && b < Matrices::num_columns; ++b, index >>= 1) {
        if (index & 1u)
            v ^= column[b];
    }
    return static_cast<float>(v) * 0x1p-32f;
}

} // namespace Orvane::Core
