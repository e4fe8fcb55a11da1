/*
 * Scales each stage's work into its share of the percentage and prints under one lock, so parallel
 * callers never make it fall.
 */
#include "gis/progress_lines.h"

#include <algorithm>

namespace trelvane::gis {

void ProgressLines::stage(const std::string& what, int from, int to) {
    std::lock_guard lock(mutex_);
    stage_ = what;
    // After 35 was printed, a stage from 20 starts at 35.
    from_ = std::max(from, printed_);
    to_ = std::max(to, from_);
    print(from_);
}

void ProgressLines::advance(std::size_t done, std::size_t total) {
    if (out_ == nullptr || total == 0) return;
    std::lock_guard lock(mutex_);
    std::size_t span = static_cast<std::size_t>(to_ - from_);
    // In a stage from 20 to 60, 5 of 10 gives 20 + 5 * 40 / 10 = 40.
    int percent = from_ + static_cast<int>(std::min(done, total) * span / total);
    if (percent > printed_) print(percent);
}

// Callers hold mutex_.
void ProgressLines::print(int percent) {
    if (out_ == nullptr) return;
    *out_ << "progress: " << percent << "% " << stage_ << "\n";
    out_->flush();
    printed_ = percent;
}

}  // namespace trelvane::gis
