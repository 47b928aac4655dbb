/*
 * Checks the settings-key table as a whole: 99 entries, each with a unique name of lowercase
 * letters, digits and underscores, a non-empty summary, and a name lookup that returns the entry
 * itself. Some names are matched against the viewer's line constants, and eight positions must be
 * reserved. Settings of defaults plus a title must draw no diagnostic at all. Every command word
 * of the interpreter must be known to the checker.
 */
#include "core/actions.h"
#include "core/settings.h"
#include "tools/checks.h"
#include "tools/settingskeys.h"

#include <gtest/gtest.h>

#include <set>

using namespace palomith;

TEST(SettingsKeys, OneLowerCaseNameForEveryLine)
{
    std::set<std::string_view> names;
    // ASSERT stops the test here, so the loop below never runs over a table of the wrong length.
    ASSERT_EQ(settingsKeys().size(), 99u);
    for (const SettingsKey& key : settingsKeys()) {
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        for (char c : key.name)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << key.name;
        // Comparing addresses shows that the lookup returns a pointer into the table itself, for
        // every name.
        EXPECT_EQ(settingsKeyNamed(key.name), &key);
        EXPECT_FALSE(key.summary.empty()) << key.name;
    }
    EXPECT_EQ(settingsKeyNamed("nothing"), nullptr);
}

// The named form and the viewer's own line constants agree.
TEST(SettingsKeys, NamesMatchTheViewersLines)
{
    const std::pair<std::string_view, int> lines[] = {
        {"title", line::title},
        {"gradient_start_color", line::gradient_start_color},
        {"index_path", line::index_path},
        {"caption_font", line::caption_font},
        {"scrollbar_track_color", line::scrollbar_track_color},
        {"msg_index_missing", line::msg_index_missing},
        {"menu_bar_on", line::menu_bar_on},
        {"startup_actions", line::startup_actions},
        {"alt_home_path", line::alt_home_path},
        {"forward_button_on", line::forward_button_on},
        {"ctrl_p_blocked", line::ctrl_p_blocked},
        {"about_name_size", line::about_name_size},
    };
    for (const auto& [name, n] : lines) {
        ASSERT_NE(settingsKeyNamed(name), nullptr) << name;
        EXPECT_EQ(settingsKeyNamed(name)->line, n) << name;
    }
    // These are positions in the table, checked by index rather than by name.
    for (int reserved : {19, 47, 48, 52, 79, 91, 95, 96})
        EXPECT_EQ(settingsKeys()[reserved].kind, ValueKind::Reserved) << reserved;
}

// A book made only of defaults opens: the checker finds no error in them.
TEST(SettingsKeys, DefaultsPassTheChecks)
{
    const SettingsSource defaults = readSettingsFile("title = Defaults\n", "defaults.txt");
    const Diagnostics found = checkBook(defaults, std::nullopt);
    EXPECT_EQ(found.errorCount(), 0);
    // Warnings count too: any diagnostic at all fails the test, which is stricter than the
    // zero-error check above.
    for (const Diagnostic& d : found.items())
        ADD_FAILURE() << formatDiagnostic(d);
}

TEST(SettingsKeys, CheckerKnowsEveryCommandOfTheInterpreter)
{
    for (std::string_view word : commandWords())
        EXPECT_TRUE(knowsCommandWord(word)) << word;
}
