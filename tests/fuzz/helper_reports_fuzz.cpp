// libFuzzer target for what a helper inside the compositor reports over D-Bus: the outputs' text, a
// key's name and the pointer's place, taken as the program takes them (the outputs read, the output
// nearest the pointer chosen, the marker placed beside the pointer on it).
//
// Input: the outputs' text, the key name and the pointer ("x y") separated by NUL bytes; missing parts
// are empty, so a plain outputs text is a useful input on its own.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/linux/wayland/output_rules.h"
#include "locator/poll_rules.h"
#include "platform/compositor_helper.h"

namespace {

struct Input {
    std::string_view outputs;
    std::string_view key;
    std::string_view pointer;
};

Input Split(std::string_view data) {
    Input input;
    for (std::string_view* part : {&input.outputs, &input.key}) {
        const std::size_t end = data.find('\0');
        *part = data.substr(0, end);
        if (end == std::string_view::npos) return input;
        data.remove_prefix(end + 1);
    }
    input.pointer = data;
    return input;
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "helper_reports_fuzz: %s\n", what);
    std::abort();
}

// D-Bus brings the pointer as two int32 values; any two may arrive.
forms::Point PointerFrom(std::string_view text) {
    int xy[2] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int& value : xy) {
        while (at != end && *at == ' ') ++at;
        at = std::from_chars(at, end, value).ptr;
    }
    return {xy[0], xy[1]};
}

bool FitsInInt(long long value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

std::string TextOf(const std::vector<forms::Rect>& rects) {
    std::string text;
    for (const forms::Rect& r : rects) {
        if (!text.empty()) text += ';';
        text += std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.width) + ' ' +
                std::to_string(r.height);
    }
    return text;
}

bool WithinHelperLimit(long long value) {
    return value >= -platform::kHelperCoordinateLimit && value <= platform::kHelperCoordinateLimit;
}

// A report is read whole or refused whole; what is read holds only places the program can compute with.
void CheckOutputs(const std::optional<std::vector<forms::Rect>>& read, std::string_view text) {
    if (!read) return;
    std::size_t parts = 1;
    for (const char c : text) parts += c == ';';
    Require(read->size() == parts, "one output per part");
    for (const forms::Rect& r : *read) {
        Require(r.width > 0 && r.height > 0, "every output has a size");
        Require(WithinHelperLimit(r.left) && WithinHelperLimit(r.top) &&
                    WithinHelperLimit(static_cast<long long>(r.left) + r.width) &&
                    WithinHelperLimit(static_cast<long long>(r.top) + r.height) &&
                    FitsInInt(static_cast<long long>(r.left) + r.width),
                "every output lies within the helper's coordinate limit");
    }
    Require(platform::ParseOutputRects(TextOf(*read)) == read, "the outputs read back as written");
}

void CheckKey(std::string_view name) {
    const auto key = platform::KeyOfCode(platform::kHelperKeyNames, name);
    if (!key) return;
    platform::KeySet keys;
    keys.Add(*key);
    Require(platform::KeyNames(keys) == name, "a known key name reads back");
}

void CheckPlacement(const std::vector<forms::Rect>& rects, forms::Point pointer) {
    if (rects.empty()) return;
    const auto nearest = qt::wayland::OutputNearest(rects, pointer);
    Require(nearest && *nearest < rects.size(), "the nearest output is one of those reported");
    (void)locator::PlaceMarker({48, 48}, pointer, rects[*nearest]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input input = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::optional<std::vector<forms::Rect>> rects = platform::ParseOutputRects(input.outputs);
    CheckOutputs(rects, input.outputs);
    CheckKey(input.key);
    if (rects) CheckPlacement(*rects, PointerFrom(input.pointer));
    return 0;
}
