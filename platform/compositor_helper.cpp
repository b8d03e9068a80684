/*
 * Checks what a compositor helper sends over the bus and who may send it: keys are named by the
 * helper's table, reported points and output lists are bounded and parsed. HelperCallers holds the
 * current owner of the compositor's bus name and whether it greeted; CompositorOwner is to be told
 * of each change of owner, Hello sets the greeting, and Accepts gates every other call.
 */
#include "platform/compositor_helper.h"

#include <charconv>
#include <cstdlib>

namespace platform {

std::string KeyNames(KeySet keys) {
    std::string names;
    // Names follow the table's order, not the set's, so the string is the same for the same keys.
    for (const auto& row : kHelperKeyNames) {
        if (!keys.Contains(row.key)) continue;
        if (!names.empty()) names += ' ';
        names += row.code;
    }
    return names;
}

namespace {

bool WithinLimit(long long value) {
    return std::llabs(value) <= kHelperCoordinateLimit;
}

// Four whole numbers split by single spaces, nothing else, each within the limit; the size positive
// and the far edges within the limit too.
std::optional<forms::Rect> ReadRect(std::string_view part) {
    long long values[4] = {};
    const char* at = part.data();
    const char* end = part.data() + part.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // Exactly one space between numbers: two spaces or a tab refuse the part.
            if (at == end || *at != ' ') return std::nullopt;
            ++at;
        }
        // from_chars takes a leading minus but no plus sign or leading blank.
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc() || next == at || !WithinLimit(values[i])) return std::nullopt;
        at = next;
    }
    if (at != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    // Each value is within the limit, so the sums cannot overflow; "100 0 1048576 10" is refused
    // as its right edge passes 2^20.
    if (!WithinLimit(values[0] + values[2]) || !WithinLimit(values[1] + values[3])) return std::nullopt;
    return forms::Rect{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                       static_cast<int>(values[3])};
}

}  // namespace

std::optional<forms::Point> ReportedPoint(long long x, long long y) {
    if (!WithinLimit(x) || !WithinLimit(y)) return std::nullopt;
    return forms::Point{static_cast<int>(x), static_cast<int>(y)};
}

std::optional<std::vector<forms::Rect>> ParseOutputRects(std::string_view text) {
    std::vector<forms::Rect> rects;
    for (;;) {
        // An empty text, or a trailing ";", leaves an empty part that ReadRect refuses, failing
        // the whole list.
        const std::size_t cut = text.find(';');
        const std::optional<forms::Rect> rect = ReadRect(text.substr(0, cut));
        if (!rect) return std::nullopt;
        rects.push_back(*rect);
        if (cut == std::string_view::npos) return rects;
        text.remove_prefix(cut + 1);
    }
}

void HelperCallers::CompositorOwner(std::string owner) {
    // The same owner keeps its greeting; a new one must say Hello again.
    if (owner == owner_) return;
    owner_ = std::move(owner);
    greeted_ = false;
}

HelperCallers::Greeting HelperCallers::Hello(const std::string& caller, int version) {
    if (owner_.empty() || caller != owner_) return Greeting::NotTheCompositor;
    // A Hello of another version clears an earlier greeting from the same owner.
    greeted_ = version == kHelperInterfaceVersion;
    return greeted_ ? Greeting::Accepted : Greeting::VersionDiffers;
}

bool HelperCallers::Accepts(const std::string& caller) const {
    return greeted_ && caller == owner_;
}

}  // namespace platform
