#include "platform/compositor_helper.h"

#include <charconv>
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

}  // namespace platform
