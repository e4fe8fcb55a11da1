#include "burn/plan_grid.h"

#include <cmath>

namespace trelvane::burn {

namespace {

// Beyond this the coordinate is no whole number of millimetres worth taking
// apart: it is used as it stands.
constexpr double MaxMillimetreCoordinate = 4e12;

int64_t millimetres(double value) {
    if (!(std::fabs(value) < MaxMillimetreCoordinate)) return 0;
    return std::llround(value * 1000);
}

double localCoordinate(double value, int64_t originMillimetres, double originRest) {
    if (!(std::fabs(value) < MaxMillimetreCoordinate)) {
        return value - (static_cast<double>(originMillimetres) / 1000 + originRest);
    }
    double whole = static_cast<double>(millimetres(value) - originMillimetres) / 1000;
    double rest = value - static_cast<double>(millimetres(value)) / 1000;
    // A coordinate of three decimals has no rest worth keeping: it is the
    // representation error of its decimal digits, which a shifted copy
    // of the reach would not share.
    if (std::fabs(rest) < 1e-7) rest = 0;
    return (whole + rest) - originRest;
}

}  // namespace

PlanGrid::PlanGrid(const std::array<double, 6>& geoTransform) : g_(geoTransform) {
    originMillimetresX_ = millimetres(g_[0]);
    originMillimetresY_ = millimetres(g_[3]);
    originRestX_ = g_[0] - static_cast<double>(originMillimetresX_) / 1000;
    originRestY_ = g_[3] - static_cast<double>(originMillimetresY_) / 1000;
    if (std::fabs(originRestX_) < 1e-7) originRestX_ = 0;
    if (std::fabs(originRestY_) < 1e-7) originRestY_ = 0;
    determinant_ = g_[1] * g_[5] - g_[2] * g_[4];
}

LocalPoint PlanGrid::toLocal(double x, double y) const {
    return {localCoordinate(x, originMillimetresX_, originRestX_),
            localCoordinate(y, originMillimetresY_, originRestY_)};
}

std::array<double, 2> PlanGrid::toPlan(LocalPoint p) const {
    return {p.x + g_[0], p.y + g_[3]};
}

PixelPoint PlanGrid::pixelOf(LocalPoint p) const {
    if (g_[2] == 0 && g_[4] == 0) return {p.x / g_[1], p.y / g_[5]};
    return {(g_[5] * p.x - g_[2] * p.y) / determinant_, (g_[1] * p.y - g_[4] * p.x) / determinant_};
}

LocalPoint PlanGrid::localOf(PixelPoint p) const {
    return {p.pixel * g_[1] + p.line * g_[2], p.pixel * g_[4] + p.line * g_[5]};
}

}  // namespace trelvane::burn
