#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/platform.h"

namespace platform {

// One of the program's keys and the code a system gives it. Each backend lists its codes in one
// table of these, so that no conversion depends on the order of Key's values.
template <typename Code>
struct KeyCode {
    Key key;
    Code code;
};

template <typename Code, std::size_t N>
using KeyCodeTable = std::array<KeyCode<Code>, N>;

// The code of a key; none when the table lacks it.
template <typename Code, std::size_t N>
constexpr std::optional<Code> CodeOfKey(const KeyCodeTable<Code, N>& table, Key key) {
    for (const KeyCode<Code>& row : table) {
        if (row.key == key) return row.code;
    }
    return std::nullopt;
}

// The key of a code; none for every code that is not one of the program's keys.
template <typename Code, std::size_t N>
constexpr std::optional<Key> KeyOfCode(const KeyCodeTable<Code, N>& table, Code code) {
    for (const KeyCode<Code>& row : table) {
        if (row.code == code) return row.key;
    }
    return std::nullopt;
}

// The key's row in the table; none when the table lacks it.
template <typename Code, std::size_t N>
constexpr std::optional<std::size_t> RowOfKey(const KeyCodeTable<Code, N>& table, Key key) {
    for (std::size_t row = 0; row < N; ++row) {
        if (table[row].key == key) return row;
    }
    return std::nullopt;
}

}  // namespace platform
