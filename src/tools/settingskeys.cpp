/*
 * Holds the single table of the 99 settings lines, each with its key name, value kind, default
 * text and summary, and answers lookups over it. The table is a constexpr array in line order, and
 * a compile-time check proves that entry n describes line n, so callers of settingsKeys() can
 * index the span by line number directly. settingsKeyNamed() goes the other way, from a key name
 * to its entry, by scanning the array, and valueKindName() turns a kind into the word that
 * messages use. Nothing here changes after compile time, so the functions need no set-up and may
 * be called in any order.
 */
#include "tools/settingskeys.h"

#include <algorithm>
#include <array>

namespace palomith {
namespace {

using K = ValueKind;

// Line, key name, kind of value, default, summary (and, for a choice, the
// texts it takes). Defaults are Windows-1252 bytes: "\xA9" is the
// copyright sign.
constexpr std::array<SettingsKey, 99> kKeys{{
    { 0, "title", K::Text, "Untitled book", "Window caption, task-bar text and gradient caption text."},
    { 1, "gradient_caption_on", K::Boolean, "false", "Paint the caption bar as a colour gradient."},
    { 2, "gradient_start_color", K::ColourName, "clBlack", "First colour of the caption gradient (read even when the gradient is off)."},
    { 3, "start_maximized", K::Choice, "0", "0: the window opens in its normal state; any other text: maximised.", "0|1"},
    { 4, "border_mode", K::Choice, "0", "0: fixed border; 1: no border and no caption bar; 2: sizeable border.", "0|1|2"},
    { 5, "window_width", K::Integer, "720", "Window width in pixels."},
    { 6, "window_height", K::Integer, "480", "Window height in pixels."},
    { 7, "minimize_box_on", K::Boolean, "true", "Minimise box in the caption bar."},
    { 8, "maximize_box_on", K::Boolean, "false", "Maximise box in the caption bar."},
    { 9, "system_menu_on", K::Boolean, "true", "System menu of the caption bar."},
    {10, "index_path", K::Path, "C:\\Book\\data\\index.htm", "The index page: only its folder name and file name count; the page folder beside the book must bear that folder name."},
    {11, "toolbar_on", K::Boolean, "true", "Tool bar shown."},
    {12, "about_button_on", K::Boolean, "false", "About button (and the separator before it) shown."},
    {13, "about_title", K::Text, "", "About box caption."},
    {14, "about_app_name", K::Text, "", "Application name in the about box."},
    {15, "about_version", K::Text, "", "Version in the about box."},
    {16, "about_description", K::Text, "", "Description in the about box; <!> separates its lines."},
    {17, "about_link", K::Text, "", "Link in the about box."},
    {18, "about_email", K::Text, "", "E-mail address in the about box."},
    {19, "reserved_19", K::Reserved, "", "Not read by the viewer."},
    {20, "caption_font", K::Font, "", "Font of the gradient caption: face,size,colour,styles (styles: Negrito Italico Sublinhada Atravessada); empty keeps the default font."},
    {21, "status_bar_on", K::Boolean, "true", "Status bar shown."},
    {22, "open_effect_on", K::Boolean, "false", "Play an opening effect at start-up."},
    {23, "open_effect", K::Integer, "0", "Number of the opening effect, 0 to 13; read only when open_effect_on is true."},
    {24, "scrollbar_colors_on", K::Boolean, "false", "Give each page the scroll-bar colours below; Refresh then reopens the last address."},
    {25, "scrollbar_face_color", K::PageText, "#C0C0C0", "Scroll-bar face colour."},
    {26, "scrollbar_highlight_color", K::PageText, "#FFFFFF", "Scroll-bar highlight colour."},
    {27, "scrollbar_3dlight_color", K::PageText, "#E0E0E0", "Scroll-bar 3-D light colour."},
    {28, "scrollbar_dark_shadow_color", K::PageText, "#000000", "Scroll-bar dark shadow colour."},
    {29, "scrollbar_shadow_color", K::PageText, "#808080", "Scroll-bar shadow colour."},
    {30, "scrollbar_arrow_color", K::PageText, "#000000", "Scroll-bar arrow colour."},
    {31, "scrollbar_track_color", K::PageText, "#E0E0E0", "Scroll-bar track colour."},
    {32, "print_with_dialog", K::Boolean, "true", "Print shows the print dialog (true) or prints at once (false)."},
    {33, "body_border_on", K::Boolean, "false", "Give each page's body the border below; Refresh then reopens the last address."},
    {34, "body_border_style", K::PageText, "solid", "Border style of the page's body."},
    {35, "body_border_color", K::PageText, "#000000", "Border colour of the page's body."},
    {36, "block_right_click", K::Boolean, "false", "Swallow right-button presses and double-clicks inside the page."},
    {37, "hint_home", K::Text, "Home", "Hint of the Home button."},
    {38, "hint_back", K::Text, "Back", "Hint of the Back button."},
    {39, "hint_forward", K::Text, "Forward", "Hint of the Forward button."},
    {40, "hint_refresh", K::Text, "Refresh", "Hint of the Refresh button."},
    {41, "hint_stop", K::Text, "Stop", "Hint of the Stop button."},
    {42, "hint_select_all", K::Text, "Select all", "Hint of the Select-all button."},
    {43, "hint_copy", K::Text, "Copy", "Hint of the Copy button."},
    {44, "hint_print", K::Text, "Print", "Hint of the Print button."},
    {45, "hint_exit", K::Text, "Exit", "Hint of the Exit button."},
    {46, "hint_about", K::Text, "About", "Hint of the About button."},
    {47, "reserved_47", K::Reserved, "", "Not read by the viewer."},
    {48, "reserved_48", K::Reserved, "", "Not read by the viewer."},
    {49, "msg_index_missing", K::Text, "The index page of this book was not found. Please contact the author.", "Message shown when the index page is not found beside the book."},
    {50, "menu_bar_on", K::Boolean, "false", "Build the menu bar from the menu definition ([GERAL], [MENU], [SUBMENUS], [ACOES])."},
    {51, "startup_actions", K::ActionText, "", "Commands run once at start-up, before the index page opens."},
    {52, "reserved_52", K::Reserved, "", "Not read by the viewer."},
    {53, "reserved_53", K::Reserved, "", "Not read by the viewer."},
    {54, "reserved_54", K::Reserved, "", "Not read by the viewer."},
    {55, "reserved_55", K::Reserved, "", "Not read by the viewer."},
    {56, "reserved_56", K::Reserved, "", "Not read by the viewer."},
    {57, "reserved_57", K::Reserved, "", "Not read by the viewer."},
    {58, "reserved_58", K::Reserved, "", "Not read by the viewer."},
    {59, "reserved_59", K::Reserved, "", "Not read by the viewer."},
    {60, "reserved_60", K::Reserved, "", "Not read by the viewer."},
    {61, "reserved_61", K::Reserved, "", "Not read by the viewer."},
    {62, "reserved_62", K::Reserved, "", "Not read by the viewer."},
    {63, "reserved_63", K::Reserved, "", "Not read by the viewer."},
    {64, "reserved_64", K::Reserved, "", "Not read by the viewer."},
    {65, "reserved_65", K::Reserved, "", "Not read by the viewer."},
    {66, "reserved_66", K::Reserved, "", "Not read by the viewer."},
    {67, "reserved_67", K::Reserved, "", "Not read by the viewer."},
    {68, "reserved_68", K::Reserved, "", "Not read by the viewer."},
    {69, "reserved_69", K::Reserved, "", "Not read by the viewer."},
    {70, "reserved_70", K::Reserved, "", "Not read by the viewer."},
    {71, "reserved_71", K::Reserved, "", "Not read by the viewer."},
    {72, "reserved_72", K::Reserved, "", "Not read by the viewer."},
    {73, "reserved_73", K::Reserved, "", "Not read by the viewer."},
    {74, "reserved_74", K::Reserved, "", "Not read by the viewer."},
    {75, "reserved_75", K::Reserved, "", "Not read by the viewer."},
    {76, "reserved_76", K::Reserved, "", "Not read by the viewer."},
    {77, "reserved_77", K::Reserved, "", "Not read by the viewer."},
    {78, "reserved_78", K::Reserved, "", "Not read by the viewer."},
    {79, "reserved_79", K::Reserved, "", "Not read by the viewer."},
    {80, "alt_home_on", K::Boolean, "false", "Home opens alt_home_path instead of the index page (when alt_home_path is not empty)."},
    {81, "alt_home_path", K::Path, "", "Alternate Home page, a path like index_path."},
    {82, "home_button_on", K::Boolean, "true", "Home button (and the separator after it) shown."},
    {83, "refresh_button_on", K::Boolean, "true", "Refresh button shown."},
    {84, "stop_button_on", K::Boolean, "true", "Stop button shown."},
    {85, "select_all_button_on", K::Boolean, "true", "Select-all button shown; when false, ctrl_a_blocked decides about Ctrl+A."},
    {86, "copy_button_on", K::Boolean, "true", "Copy button shown; when false, ctrl_c_blocked decides about Ctrl+C."},
    {87, "print_button_on", K::Boolean, "true", "Print button shown; when false, ctrl_p_blocked decides about Ctrl+P."},
    {88, "exit_button_on", K::Boolean, "true", "Exit button shown."},
    {89, "back_button_on", K::Boolean, "true", "Back button shown."},
    {90, "forward_button_on", K::Boolean, "true", "Forward button shown."},
    {91, "reserved_91", K::Reserved, "", "Not read by the viewer."},
    {92, "ctrl_a_blocked", K::Boolean, "false", "Swallow Ctrl+A; read only when select_all_button_on is false."},
    {93, "ctrl_c_blocked", K::Boolean, "false", "Swallow Ctrl+C; read only when copy_button_on is false."},
    {94, "ctrl_p_blocked", K::Boolean, "false", "Swallow Ctrl+P; read only when print_button_on is false."},
    {95, "reserved_95", K::Reserved, "", "Not read by the viewer."},
    {96, "reserved_96", K::Reserved, "", "Not read by the viewer."},
    {97, "about_copyright", K::Text, "\xA9", "Copyright text of the about box; the copyright sign alone keeps the about box's own text."},
    {98, "about_name_size", K::Integer, "22", "Font size in points of the application name in the about box."},
}};

constexpr bool linesInOrder()
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // The cast keeps the comparison between two signed ints rather than mixing the int line
        // with the unsigned index.
        if (kKeys[i].line != static_cast<int>(i))
            return false;
    }
    return true;
}
static_assert(linesInOrder(), "one key per line 0 to 98, in line order");

} // namespace

// Returns a view over the static table, which lives for the whole run; the caller owns nothing and
// the entries are not copied.
std::span<const SettingsKey> settingsKeys()
{
    return kKeys;
}

const SettingsKey* settingsKeyNamed(std::string_view name)
{
    const auto it = std::find_if(kKeys.begin(), kKeys.end(), [&](const SettingsKey& k) { return k.name == name; });
    // The search stops at the first match; with the names in the table all different, that is the
    // only match.
    return it == kKeys.end() ? nullptr : &*it;
}

std::string_view valueKindName(ValueKind kind)
{
    // Every enumerator has its own case and there is no default, so a compiler that checks
    // switches can warn when a kind is added but not named here.
    switch (kind) {
    case K::Text: return "text";
    case K::Boolean: return "boolean";
    case K::Integer: return "integer";
    case K::ColourName: return "colour";
    case K::Choice: return "choice";
    case K::PageText: return "page text";
    case K::Path: return "path";
    case K::ActionText: return "action text";
    case K::Font: return "font";
    case K::Reserved: return "reserved";
    }
    // Reached only when kind holds a value outside the enumerators, for instance one cast from an
    // integer, because each enumerator returns inside the switch; such a value is named like plain
    // text.
    return "text";
}

} // namespace palomith
