#pragma once
// Rules that place and name things for the main window, free of any toolkit.

#include <functional>
#include <string>
#include <string_view>

namespace palomith {

struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

// Centres a window of the given outer size on a screen of the given size,
// measured from the screen's top-left corner. Integer division truncates
// toward zero, so a window larger than the screen gets a negative position.
Point centerOnScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// Whether the configured size reaches the screen size in both directions.
// The width text is converted first; the height text is converted only when
// the width reaches the screen width. Conversion failures throw.
bool coversScreen(std::string_view widthText, std::string_view heightText, int screenWidth, int screenHeight);

// Six letters A to Z, drawn from the system's random source.
std::string randomStem();

} // namespace palomith
