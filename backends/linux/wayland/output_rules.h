#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/geometry.h"

// Rules of the layer-shell marker that need no compositor: which output a rectangle of the global
// logical space goes to, and how many buffer pixels a length takes at a scale.
namespace qt::wayland {

// Where a surface goes: the output's place in the list, and the distance of the surface's top-left
// corner from that output's top-left corner, in logical pixels.
struct OutputPlacement {
    std::size_t output = 0;
    forms::Point margin;
    friend bool operator==(const OutputPlacement&, const OutputPlacement&) = default;
};

// The output that holds the point, or else the nearest one (by straight distance to its area); none
// when there are no outputs. On a tie the earlier output wins.
inline std::optional<std::size_t> OutputNearest(const std::vector<forms::Rect>& outputs, forms::Point point) {
    std::optional<std::size_t> chosen;
    std::int64_t nearest = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const forms::Rect& area = outputs[i];
        const std::int64_t right = std::int64_t{area.left} + area.width - 1;
        const std::int64_t bottom = std::int64_t{area.top} + area.height - 1;
        const std::int64_t dx = point.x < area.left ? area.left - std::int64_t{point.x}
                                : point.x > right   ? point.x - right
                                                    : 0;
        const std::int64_t dy = point.y < area.top ? area.top - std::int64_t{point.y}
                                : point.y > bottom ? point.y - bottom
                                                   : 0;
        const std::int64_t distance = dx * dx + dy * dy;
        if (!chosen || distance < nearest) {
            chosen = i;
            nearest = distance;
        }
    }
    return chosen;
}

// A layer surface lives on one output. The marker's rectangle goes to the output that holds its
// top-left corner: the placement rule keeps that corner on the pointer's output, flipping the marker
// to the pointer's left or top near that output's far edges.
inline std::optional<OutputPlacement> PlaceOnOutput(const std::vector<forms::Rect>& outputs,
                                                    forms::Rect surface) {
    const forms::Point corner{surface.left, surface.top};
    const std::optional<std::size_t> output = OutputNearest(outputs, corner);
    if (!output) return std::nullopt;
    const forms::Rect& area = outputs[*output];
    return OutputPlacement{*output, {surface.left - area.left, surface.top - area.top}};
}

// A scale in 120ths, the unit of the fractional-scale protocol: 120 is 1, 180 is 1.5, 240 is 2.
inline constexpr std::uint32_t kScaleDenominator = 120;

// The buffer pixels of a logical length at a scale, rounded half away from zero as the
// fractional-scale protocol asks; never below one pixel.
inline int BufferLength(int logical, std::uint32_t scale120) {
    const double exact = static_cast<double>(logical) * scale120 / kScaleDenominator;
    const auto pixels = static_cast<int>(std::lround(exact));
    return pixels < 1 ? 1 : pixels;
}

}  // namespace qt::wayland
