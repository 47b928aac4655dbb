#pragma once
// The settings text: one value per line, each line's meaning fixed by its
// position. Lines 0 to 98 are named below; lines from 99 on hold the menu
// definition.

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

namespace line {
enum : int {
    title = 0,
    gradient_caption_on = 1,
    gradient_start_color = 2,
    start_maximized = 3,
    border_mode = 4,
    window_width = 5,
    window_height = 6,
    minimize_box_on = 7,
    maximize_box_on = 8,
    system_menu_on = 9,
    index_path = 10,
    toolbar_on = 11,
    about_button_on = 12,
    about_title = 13,
    about_app_name = 14,
    about_version = 15,
    about_description = 16,
    about_link = 17,
    about_email = 18,
    caption_font = 20,
    status_bar_on = 21,
    open_effect_on = 22,
    open_effect = 23,
    scrollbar_colors_on = 24,
    scrollbar_face_color = 25,
    scrollbar_highlight_color = 26,
    scrollbar_3dlight_color = 27,
    scrollbar_dark_shadow_color = 28,
    scrollbar_shadow_color = 29,
    scrollbar_arrow_color = 30,
    scrollbar_track_color = 31,
    print_with_dialog = 32,
    body_border_on = 33,
    body_border_style = 34,
    body_border_color = 35,
    block_right_click = 36,
    hint_home = 37,
    hint_back = 38,
    hint_forward = 39,
    hint_refresh = 40,
    hint_stop = 41,
    hint_select_all = 42,
    hint_copy = 43,
    hint_print = 44,
    hint_exit = 45,
    hint_about = 46,
    msg_index_missing = 49,
    menu_bar_on = 50,
    startup_actions = 51,
    alt_home_on = 80,
    alt_home_path = 81,
    home_button_on = 82,
    refresh_button_on = 83,
    stop_button_on = 84,
    select_all_button_on = 85,
    copy_button_on = 86,
    print_button_on = 87,
    exit_button_on = 88,
    back_button_on = 89,
    forward_button_on = 90,
    ctrl_a_blocked = 92,
    ctrl_c_blocked = 93,
    ctrl_p_blocked = 94,
    about_copyright = 97,
    about_name_size = 98,
};
// Number of numbered lines; the menu definition starts here.
inline constexpr int kNumberedLines = 99;
} // namespace line

// The settings block split into lines (CR LF, lone CR or lone LF; NUL ends the
// text; no empty last line).
class SettingsText {
public:
    SettingsText() = default;
    explicit SettingsText(std::string_view block);
    explicit SettingsText(std::vector<std::string> lines);

    // Throws "List index out of bounds (n)" when there is no line n.
    const std::string& line(int n) const;
    void replaceLine(int n, std::string text);

    int count() const { return static_cast<int>(m_lines.size()); }
    const std::vector<std::string>& lines() const { return m_lines; }

    // Every line followed by CR LF, as the menu file holds it.
    std::string toBytes() const;

private:
    std::vector<std::string> m_lines;
};

} // namespace palomith
