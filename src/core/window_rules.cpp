/*
 * Toolkit-free window helpers that share no state: a centring position, a test whether two
 * configured size texts reach the screen size, and a random six-letter stem.
 */
#include "core/window_rules.h"

#include "core/convert.h"

#include <random>

namespace palomith {

Point centerOnScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    return Point{(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

bool coversScreen(std::string_view widthText, std::string_view heightText, int screenWidth, int screenHeight)
{
    if (strToInt(widthText) < screenWidth)
        return false;
    return strToInt(heightText) >= screenHeight;
}

std::string randomStem()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device source;
    // Both bounds are inclusive, so 0 to 25 covers the 26 letters and never reaches the NUL that
    // closes kLetters.
    std::uniform_int_distribution<int> pick(0, 25);
    std::string stem;
    for (int i = 0; i < 6; ++i)
        stem += kLetters[pick(source)];
    return stem;
}

} // namespace palomith
