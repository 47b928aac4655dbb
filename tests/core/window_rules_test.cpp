/*
 * Checks the window helpers: centerOnScreen gives the top-left point that centres a window on the
 * screen, coversScreen decides from width and height texts whether a window fills the screen, and
 * randomStem draws six capital letters.
 */
#include "core/errors.h"
#include "core/window_rules.h"

#include <gtest/gtest.h>

#include <set>

using namespace palomith;

TEST(WindowRules, CenterOnScreen)
{
    // (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. For 650 by 470 the results are 374 / 2 =
    // 187 and 298 / 2 = 149.
    EXPECT_EQ(centerOnScreen(1024, 768, 800, 600), (Point{112, 84}));
    EXPECT_EQ(centerOnScreen(1024, 768, 650, 470), (Point{187, 149}));
    EXPECT_EQ(centerOnScreen(800, 600, 1025, 603), (Point{-112, -1})); // truncated toward zero
}

TEST(WindowRules, CoversScreenNeedsBothDirections)
{
    EXPECT_TRUE(coversScreen("1024", "768", 1024, 768));
    EXPECT_TRUE(coversScreen("2000", "$400", 1024, 768));
    EXPECT_FALSE(coversScreen("1024", "767", 1024, 768));
    EXPECT_FALSE(coversScreen("1023", "768", 1024, 768));
}

TEST(WindowRules, CoversScreenConvertsHeightOnlyWhenWidthReaches)
{
    // Width 100 is short of 1024, so the height text is never converted and its junk raises
    // nothing.
    EXPECT_FALSE(coversScreen("100", "not a number", 1024, 768));
    EXPECT_THROW(coversScreen("1024", "not a number", 1024, 768), ConvertError);
    EXPECT_THROW(coversScreen("wide", "768", 1024, 768), ConvertError);
}

TEST(WindowRules, RandomStemIsSixCapitalLetters)
{
    // There are 26^6 possible stems, so 200 draws rarely collide, and the bound below allows a few
    // repeats.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string stem = randomStem();
        ASSERT_EQ(stem.size(), 6u);
        for (char c : stem)
            ASSERT_TRUE(c >= 'A' && c <= 'Z') << stem;
        seen.insert(stem);
    }
    EXPECT_GT(seen.size(), 190u); // drawn anew each time, not a fixed sequence
}
