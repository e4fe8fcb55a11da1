// Plan positions of the run against the raster's grid: coordinates taken
// relative to the raster's corner, and the pixel/line position of a plan
// position (pixel-is-area, the centre of cell (c, r) at (c + 0.5, r + 0.5)).
//
// The run's coordinates have three decimals. Taken as whole millimetres
// before the corner is subtracted, a reach at x 1.5e6 and the same reach
// shifted near 0 (by whole millimetres, with the raster) have exactly the
// same local coordinates, so every step after gives the same bits.
//
//   PlanGrid grid({1000, 2, 0, 5000, 0, -2});
//   grid.toLocal(1003.5, 4990)  gives (3.5, -10)
//   grid.pixelOf({3.5, -10})    gives pixel 1.75, line 5
#pragma once

#include <array>
#include <cstdint>

namespace trelvane::burn {

struct LocalPoint {
    double x = 0;
    double y = 0;
};

struct PixelPoint {
    double pixel = 0;
    double line = 0;
};

class PlanGrid {
  public:
    explicit PlanGrid(const std::array<double, 6>& geoTransform);

    LocalPoint toLocal(double x, double y) const;
    // The run's plan position of a local one.
    std::array<double, 2> toPlan(LocalPoint p) const;
    PixelPoint pixelOf(LocalPoint p) const;
    // The local position of a pixel/line position.
    LocalPoint localOf(PixelPoint p) const;

  private:
    std::array<double, 6> g_;
    int64_t originMillimetresX_ = 0;
    int64_t originMillimetresY_ = 0;
    double originRestX_ = 0;  // the corner beyond whole millimetres
    double originRestY_ = 0;
    double determinant_ = 1;
};

}  // namespace trelvane::burn
