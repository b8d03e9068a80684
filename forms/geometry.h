#pragma once

#include <cstdint>
#include <string>

namespace forms {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// An RGB colour, 0xRRGGBB.
using Color = std::uint32_t;

inline constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (Color{r} << 16) | (Color{g} << 8) | Color{b};
}
inline constexpr std::uint8_t RedOf(Color c) {
    return static_cast<std::uint8_t>(c >> 16);
}
inline constexpr std::uint8_t GreenOf(Color c) {
    return static_cast<std::uint8_t>(c >> 8);
}
inline constexpr std::uint8_t BlueOf(Color c) {
    return static_cast<std::uint8_t>(c);
}

inline constexpr Color clBlack = Rgb(0, 0, 0);
inline constexpr Color clRed = Rgb(255, 0, 0);
inline constexpr Color clGreen = Rgb(0, 128, 0);
inline constexpr Color clBlue = Rgb(0, 0, 255);
inline constexpr Color clLime = Rgb(0, 255, 0);
inline constexpr Color clYellow = Rgb(255, 255, 0);
inline constexpr Color clCream = Rgb(255, 251, 240);
inline constexpr Color clWindowText = Rgb(0, 0, 0);

// The Japanese UI face the forms are designed for; a backend falls back to the nearest it has.
inline constexpr const char* kUiFace = "ＭＳ Ｐゴシック";
// No face named: the system's own interface face (the message font on Windows, Qt's application font).
inline constexpr const char* kSystemUiFace = "";

struct Font {
    std::string face = kUiFace;
    int pixelHeight = 13;
    bool bold = false;
    bool underline = false;
    Color color = clWindowText;
    friend bool operator==(const Font&, const Font&) = default;
};

inline Font BoldFont(int pixelHeight, Color color = clWindowText, bool underline = false) {
    Font font;
    font.pixelHeight = pixelHeight;
    font.bold = true;
    font.underline = underline;
    font.color = color;
    return font;
}

enum class Cursor { Default, HandPoint };

}  // namespace forms
