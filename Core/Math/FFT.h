#pragma once
// Fourier transforms.
//
// FFT: in-place radix-2 transform over separate real and imaginary arrays of n = 2^m
// floats. Direction 1 is the forward transform X[k] = (1/n) sum x[j] e^(-2 pi i jk/n);
// any other direction gives the unscaled inverse with e^(+2 pi i jk/n). Twiddle factors
// come from a recurrence (no table), so results are reproducible to the bit.
//
// FFT1D / FFT2D: radix-2 transforms over complex arrays, unscaled; direction 1 uses
// e^(+2 pi i jk/n), direction -1 uses e^(-2 pi i jk/n) (the direction multiplies the
// twiddle index, other values give no Fourier transform).
//
// DFT: direct transform of any n with the conventions of FFT.

#include "Core/Math/Complex.h"

#include <cstdint>

namespace Orvane::Core {

// Always answers 1.
int FFT(int direction, int m, float* real, float* imaginary);

// In-place transform of the 2^m elements at 0, stride, 2 stride, ...
void FFT1D(Complex* x, uint32_t m, int32_t direction, uint32_t stride);
// In-place transform of 2^mRows rows of 2^mCols elements stored row after row: rows
// first, then columns.
void FFT2D(Complex* x, uint32_t mRows, uint32_t mCols, int32_t direction);
// Direct transform of n points; n need not be a power of two. Always answers 1; n <= 0
// computes nothing.
int DFT(int32_t direction, int32_t n, float* real, float* imaginary);

// Swaps elements i and ReverseBits(i, m) (at i stride and r stride) where i < r.
void BitReversePermute(Complex* x, uint32_t m, uint32_t stride);
// The low `bits` bits of value in reverse order.
uint32_t ReverseBits(uint32_t value, uint32_t bits);

} // namespace Orvane::Core
