#include "platform/compositor_helper.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace platform {

std::string KeyNames(KeySet keys) {
    std::string names;
    for (const auto& row : kHelperKeyNames) {
        if (!keys.Contains(row.key)) continue;
        if (!names.empty()) names += ' ';
        names += row.code;
    }
    return names;
}

namespace {

// Four whole numbers split by single spaces, nothing else.
bool ReadRect(std::string_view part, forms::Rect& rect) {
    int values[4] = {};
    const char* at = part.data();
    const char* end = part.data() + part.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ' ') return false;
            ++at;
        }
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc() || next == at) return false;
        at = next;
    }
    if (at != end || values[2] <= 0 || values[3] <= 0) return false;
    // The far edges are computed with; they must be numbers too.
    constexpr long long kLargest = std::numeric_limits<int>::max();
    if (static_cast<long long>(values[0]) + values[2] > kLargest ||
        static_cast<long long>(values[1]) + values[3] > kLargest)
        return false;
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

// The distance of a point from the nearest pixel of an area along one axis; up to 2^32.
std::int64_t Gap(int point, int first, int size) {
    const std::int64_t last = std::int64_t{first} + size - 1;
    return std::max({std::int64_t{first} - point, std::int64_t{0}, point - last});
}

// In floating point, as the square of a gap of 2^32 is beyond any integer type.
double SquaredDistanceTo(const forms::Rect& area, forms::Point at) {
    const auto dx = static_cast<double>(Gap(at.x, area.left, area.width));
    const auto dy = static_cast<double>(Gap(at.y, area.top, area.height));
    return dx * dx + dy * dy;
}

}  // namespace

std::vector<forms::Rect> ParseOutputRects(std::string_view text) {
    std::vector<forms::Rect> rects;
    while (!text.empty()) {
        const std::size_t cut = text.find(';');
        const std::string_view part = text.substr(0, cut);
        forms::Rect rect;
        if (ReadRect(part, rect)) rects.push_back(rect);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return rects;
}

forms::Rect NearestOutput(const std::vector<forms::Rect>& outputs, forms::Point point) {
    return *std::min_element(outputs.begin(), outputs.end(), [point](const auto& a, const auto& b) {
        return SquaredDistanceTo(a, point) < SquaredDistanceTo(b, point);
    });
}

}  // namespace platform
