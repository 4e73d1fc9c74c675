#include "Core/Math/LinearAlgebra.h"

#include <Eigen/Dense>
#include <Eigen/SVD>

#include <stdexcept>
#include <string>

namespace Orvane::Core::LinearAlgebra {

struct DenseMatrix {
    Eigen::MatrixXd m;
};

struct DiagonalMatrix {
    Eigen::VectorXd d;
};

static void CheckHandle(const void* handle, const char* operation)
{
    if (!handle)
        throw std::invalid_argument(std::string(operation) + ": null matrix handle");
}

// Eigen checks no index in release builds: every access is checked here first.
static void CheckIndex(const DenseMatrix* matrix, int row, int column, const char* operation)
{
    CheckHandle(matrix, operation);
    if (row < 0 || column < 0 || row >= matrix->m.rows() || column >= matrix->m.cols())
        throw std::out_of_range(std::string(operation) + ": index (" + std::to_string(row) + ", " +
                                std::to_string(column) + ") outside a " + std::to_string(matrix->m.rows()) +
                                " x " + std::to_string(matrix->m.cols()) + " matrix");
}

void NewMatrix(DenseMatrix*& slot) { slot = new DenseMatrix(); }

void NewMatrixSized(DenseMatrix*& slot, int rows, int columns)
{
    if (rows < 0 || columns < 0)
        throw std::invalid_argument("NewMatrixSized: negative size " + std::to_string(rows) + " x " +
                                    std::to_string(columns));
    slot = new DenseMatrix{Eigen::MatrixXd::Zero(rows, columns)};
}

void DeleteMatrix(DenseMatrix*& slot)
{
    delete slot;
    slot = nullptr;
}

void NewDiagonalMatrix(DiagonalMatrix*& slot) { slot = new DiagonalMatrix(); }

void DeleteDiagonalMatrix(DiagonalMatrix*& slot)
{
    delete slot;
    slot = nullptr;
}

void SetElement(DenseMatrix* matrix, int row, int column, float value)
{
    CheckIndex(matrix, row, column, "SetElement");
    matrix->m(row, column) = static_cast<double>(value);
}

float GetElement(const DenseMatrix* matrix, int row, int column)
{
    CheckIndex(matrix, row, column, "GetElement");
    return static_cast<float>(matrix->m(row, column));
}

float GetDiagonalElement(const DiagonalMatrix* diagonal, int index)
{
    CheckHandle(diagonal, "GetDiagonalElement");
    if (index < 0 || index >= diagonal->d.size())
        throw std::out_of_range("GetDiagonalElement: index " + std::to_string(index) + " outside a diagonal of " +
                                std::to_string(diagonal->d.size()));
    return static_cast<float>(diagonal->d(index));
}

int GetNumRows(const DenseMatrix* matrix)
{
    CheckHandle(matrix, "GetNumRows");
    return static_cast<int>(matrix->m.rows());
}

int GetNumColumns(const DenseMatrix* matrix)
{
    CheckHandle(matrix, "GetNumColumns");
    return static_cast<int>(matrix->m.cols());
}

int GetNumElements(const DiagonalMatrix* diagonal)
{
    CheckHandle(diagonal, "GetNumElements");
    return static_cast<int>(diagonal->d.size());
}

void SVD(const DenseMatrix* a, DiagonalMatrix* d, DenseMatrix* u, DenseMatrix* v)
{
    CheckHandle(a, "SVD");
    CheckHandle(d, "SVD");
    CheckHandle(u, "SVD");
    CheckHandle(v, "SVD");
    // Two-sided Jacobi: accurate for the small systems of the homography fits; singular
    // values come sorted in decreasing order.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a->m, Eigen::ComputeThinU | Eigen::ComputeFullV);
    if (svd.info() != Eigen::Success)
        throw std::runtime_error("SVD: decomposition failed (the matrix holds non-finite values)");
    // Results are assigned only once the decomposition succeeded (a may be u or v).
    Eigen::VectorXd values = svd.singularValues();
    Eigen::MatrixXd left = svd.matrixU();
    Eigen::MatrixXd right = svd.matrixV();
    d->d = std::move(values);
    u->m = std::move(left);
    v->m = std::move(right);
}

} // namespace Orvane::Core::LinearAlgebra
