#include "Core/Math/LinearAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Orvane::Core;
namespace LA = Orvane::Core::LinearAlgebra;

namespace {

// Frees the handles of a test when it ends, also on a failed assertion.
struct Handles {
    LA::DenseMatrix* a = nullptr;
    LA::DenseMatrix* u = nullptr;
    LA::DenseMatrix* v = nullptr;
    LA::DiagonalMatrix* d = nullptr;
    ~Handles()
    {
        LA::DeleteMatrix(a);
        LA::DeleteMatrix(u);
        LA::DeleteMatrix(v);
        LA::DeleteDiagonalMatrix(d);
    }
};

// A perspective mapping applied to (x, y).
void Map(const float h[9], float x, float y, float& u, float& v)
{
    const float w = h[6] * x + h[7] * y + h[8];
    u = (h[0] * x + h[1] * y + h[2]) / w;
    v = (h[3] * x + h[4] * y + h[5]) / w;
}

} // namespace

TEST(LinearAlgebraTest, HomographyFromFourPointPairs)
{
    const float truth[9] = {1.2f, 0.1f, 3.0f, -0.2f, 0.9f, 1.0f, 0.05f, -0.03f, 1.0f};
    const float points[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};

    Handles h;
    LA::NewMatrixSized(h.a, 9, 9); // the ninth row stays zero
    for (int i = 0; i < 4; ++i) {
        const float x = points[i][0], y = points[i][1];
        float u, v;
        Map(truth, x, y, u, v);
        const float rowU[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, -u};
        const float rowV[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, -v};
        for (int c = 0; c < 9; ++c) {
            LA::SetElement(h.a, 2 * i, c, rowU[c]);
            LA::SetElement(h.a, 2 * i + 1, c, rowV[c]);
        }
    }
    LA::NewDiagonalMatrix(h.d);
    LA::NewMatrix(h.u);
    LA::NewMatrix(h.v);
    EXPECT_EQ(LA::GetNumRows(h.u), 0);
    LA::SVD(h.a, h.d, h.u, h.v);

    ASSERT_EQ(LA::GetNumRows(h.v), 9);
    ASSERT_EQ(LA::GetNumColumns(h.v), 9);
    EXPECT_EQ(LA::GetNumRows(h.u), 9);
    ASSERT_EQ(LA::GetNumElements(h.d), 9);
    for (int i = 1; i < 9; ++i)
        EXPECT_GE(LA::GetDiagonalElement(h.d, i - 1), LA::GetDiagonalElement(h.d, i));

    const int last = LA::GetNumColumns(h.v) - 1;
    float fitted[9];
    const float scale = LA::GetElement(h.v, 8, last);
    for (int r = 0; r < 9; ++r)
        fitted[r] = LA::GetElement(h.v, r, last) / scale;
    for (const auto& p : points) {
        float u0, v0, u1, v1;
        Map(truth, p[0], p[1], u0, v0);
        Map(fitted, p[0], p[1], u1, v1);
        EXPECT_NEAR(u1, u0, 1e-4f);
        EXPECT_NEAR(v1, v0, 1e-4f);
    }
}

TEST(LinearAlgebraTest, HandlesAndElements)
{
    LA::DenseMatrix* m = nullptr;
    LA::DeleteMatrix(m);
    EXPECT_EQ(m, nullptr);
    LA::DiagonalMatrix* d = nullptr;
    LA::DeleteDiagonalMatrix(d);
    EXPECT_EQ(d, nullptr);

    Handles h;
    LA::NewMatrixSized(h.a, 2, 3);
    EXPECT_EQ(LA::GetNumRows(h.a), 2);
    EXPECT_EQ(LA::GetNumColumns(h.a), 3);
    for (float value : {0.1f, -3.4028235e38f, 1.0e-40f, 123456.789f}) {
        LA::SetElement(h.a, 1, 2, value);
        EXPECT_EQ(LA::GetElement(h.a, 1, 2), value);
    }
    LA::DeleteMatrix(h.a);
    EXPECT_EQ(h.a, nullptr);
}

TEST(LinearAlgebraTest, BadIndicesThrowAndChangeNothing)
{
    Handles h;
    LA::NewMatrixSized(h.a, 2, 2);
    LA::SetElement(h.a, 0, 0, 5.0f);
    const int bad[][2] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {100000, 100000}};
    for (const auto& b : bad) {
        EXPECT_THROW(LA::SetElement(h.a, b[0], b[1], 1.0f), std::out_of_range);
        EXPECT_THROW(LA::GetElement(h.a, b[0], b[1]), std::out_of_range);
    }
    EXPECT_EQ(LA::GetNumRows(h.a), 2);
    EXPECT_EQ(LA::GetElement(h.a, 0, 0), 5.0f);
    EXPECT_EQ(LA::GetElement(h.a, 1, 1), 0.0f);

    LA::NewDiagonalMatrix(h.d);
    EXPECT_THROW(LA::GetDiagonalElement(h.d, 0), std::out_of_range);
    EXPECT_THROW(LA::GetElement(nullptr, 0, 0), std::invalid_argument);

    LA::DenseMatrix* m = nullptr;
    EXPECT_THROW(LA::NewMatrixSized(m, -1, 3), std::invalid_argument);
    EXPECT_EQ(m, nullptr);

    // A non-finite matrix fails the decomposition; U and V keep their contents.
    LA::NewMatrix(h.u);
    LA::NewMatrixSized(h.v, 1, 1);
    LA::SetElement(h.v, 0, 0, 7.0f);
    LA::SetElement(h.a, 1, 1, std::nanf(""));
    EXPECT_THROW(LA::SVD(h.a, h.d, h.u, h.v), std::runtime_error);
    EXPECT_EQ(LA::GetElement(h.v, 0, 0), 7.0f);
}
