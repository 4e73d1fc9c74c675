#pragma once
// Dense matrices and the singular value decomposition, reached through opaque handles so
// that no other code sees the matrix library. Elements cross the boundary as floats; the
// library computes in double precision. Indices are 0-based (row, column).
//
// Each handle is owned by the caller, which frees it through the matching Delete (also
// when unwinding, by a scope guard); handles are not reference counted or shared.
// A bad index, a negative size or a null handle throws (std::out_of_range or
// std::invalid_argument) before anything is changed; a failed SVD throws
// std::runtime_error. Nothing here catches.

namespace Orvane::Core::LinearAlgebra {

struct DenseMatrix;     // general dense matrix
struct DiagonalMatrix;  // diagonal matrix (the singular values)

// Creates an empty (0 x 0) matrix into the slot. The slot's previous pointer is not freed.
void NewMatrix(DenseMatrix*& slot);
// Creates a rows x columns matrix of zeros into the slot.
void NewMatrixSized(DenseMatrix*& slot, int rows, int columns);
// Deletes the matrix when the slot holds one; the slot becomes null in every case.
void DeleteMatrix(DenseMatrix*& slot);
void NewDiagonalMatrix(DiagonalMatrix*& slot);
void DeleteDiagonalMatrix(DiagonalMatrix*& slot);

void SetElement(DenseMatrix* matrix, int row, int column, float value);
float GetElement(const DenseMatrix* matrix, int row, int column);
float GetDiagonalElement(const DiagonalMatrix* diagonal, int index);
int GetNumRows(const DenseMatrix* matrix);
int GetNumColumns(const DenseMatrix* matrix);
// Diagonal length.
int GetNumElements(const DiagonalMatrix* diagonal);

// A = U D V': D receives the min(rows, columns) singular values in descending order, U
// the thin left vectors (rows x min), V all right vectors (columns x columns), so the
// last column of V belongs to the smallest singular value. U and V are resized.
void SVD(const DenseMatrix* a, DiagonalMatrix* d, DenseMatrix* u, DenseMatrix* v);

} // namespace Orvane::Core::LinearAlgebra
