#include "platform/uikit/images/ImageOrientation.h"

#include <array>

namespace uikit::images {

namespace {

// Each orientation as the matrix that takes a vector of the stored image to the shown one, in
// screen coordinates (y grows downwards): (x, y) becomes (a x + b y, c x + d y).
struct Matrix {
  int a, b, c, d;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

constexpr std::array<Matrix, 8> kMatrices = {{
    {1, 0, 0, 1},    // 1 as stored
    {-1, 0, 0, 1},   // 2 mirrored left to right
    {-1, 0, 0, -1},  // 3 half a turn
    {1, 0, 0, -1},   // 4 mirrored top to bottom
    {0, 1, 1, 0},    // 5 mirrored across the main diagonal
    {0, -1, 1, 0},   // 6 a quarter turn clockwise
    {0, -1, -1, 0},  // 7 mirrored across the other diagonal
    {0, 1, -1, 0},   // 8 a quarter turn anticlockwise
}};

Matrix matrixOf(int orientation) {
  return orientation >= 1 && orientation <= 8 ? kMatrices[orientation - 1] : kMatrices[0];
}

}  // namespace

int composeOrientations(int first, int then) {
  const Matrix f = matrixOf(first);
  const Matrix t = matrixOf(then);
  const Matrix product{t.a * f.a + t.b * f.c, t.a * f.b + t.b * f.d, t.c * f.a + t.d * f.c,
                       t.c * f.b + t.d * f.d};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    if (kMatrices[orientation - 1] == product) return orientation;
  }
  return 1;  // unreachable: the eight matrices are closed under products
}

int orientationOfAnticlockwiseQuarterTurns(int turns) {
  constexpr std::array<int, 4> kByTurns = {1, 8, 3, 6};
  return kByTurns[static_cast<unsigned>(turns) % 4];
}

int orientationOfMirroring(bool aboutVerticalAxis) { return aboutVerticalAxis ? 2 : 4; }

}  // namespace uikit::images
