#pragma once
// Single-precision complex number (real part, then imaginary part) with what the
// transforms need: unit roots, product, sum and difference.

#include <cstdint>

namespace Orvane::Core {

struct Complex {
    float re = 0.0f;
    float im = 0.0f;

    Complex() = default;
    Complex(float re_, float im_) : re(re_), im(im_) {}

    // e^(+2 pi i p / n), the angle formed in single precision. p above n is reported as
    // an assertion and still answered.
    static Complex UnitRoot(uint32_t p, uint32_t n);

    Complex operator*(const Complex& b) const { return {re * b.re - im * b.im, re * b.im + im * b.re}; }
    Complex operator+(const Complex& b) const { return {re + b.re, im + b.im}; }
    Complex operator-(const Complex& b) const { return {re - b.re, im - b.im}; }
};

} // namespace Orvane::Core
