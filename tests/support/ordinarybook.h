/*
 * Builds the full list of numbered settings lines for an ordinary book, so that each test
 * overrides only the lines it cares about. The vector is sized by kNumberedLines, and every named
 * line is written through a bounds-checked setter. Any line left unset stays an empty string.
 * Callers pass the title, the index path and the window width and height. The title fills two
 * lines: the window title and the about box's application name.
 */
#pragma once
// The numbered settings lines of an ordinary book, set by their names:
// normal window with a fixed border, every bar and button shown, no
// gradient, no opening effect, no menu bar. Texts are Windows-1252 bytes.
// Shared by the viewer tests, the end-to-end tests and the start-up
// benchmark; Qt-free.

#include "core/settings.h"

#include <string>
#include <utility>
#include <vector>

namespace testbook {

// indexPath is stored unchanged, and width and height are written as decimal text.
inline std::vector<std::string> ordinarySettings(const std::string& title, const std::string& indexPath, int width,
                                                 int height)
{
    namespace L = palomith::line;
    // Indexed by the numbers in palomith::line, so every index the code below does not set stays
    // empty.
    std::vector<std::string> l(L::kNumberedLines);
    // at() throws std::out_of_range for a line number not below kNumberedLines, so a constant out
    // of step with the count fails at once instead of writing past the end.
    auto set = [&](int n, std::string text) { l.at(static_cast<std::size_t>(n)) = std::move(text); };
    set(L::title, title);
    set(L::gradient_caption_on, "0");
    set(L::gradient_start_color, "clNavy");
    set(L::start_maximized, "0");
    set(L::border_mode, "0");
    set(L::window_width, std::to_string(width));
    set(L::window_height, std::to_string(height));
    set(L::minimize_box_on, "-1");
    set(L::maximize_box_on, "-1");
    set(L::system_menu_on, "-1");
    set(L::index_path, indexPath);
    set(L::toolbar_on, "-1");
    set(L::about_button_on, "true");
    set(L::about_title, "Sobre o livro");
    set(L::about_app_name, title);
    set(L::about_version, "1.0");
    set(L::about_description, "Primeira linha<!>Segunda linha");
    set(L::about_link, "www.example.org");
    set(L::about_email, "autor@example.org");
    set(L::caption_font, "");
    set(L::status_bar_on, "-1");
    set(L::open_effect_on, "0");
    set(L::open_effect, "0");
    set(L::scrollbar_colors_on, "0");
    set(L::scrollbar_face_color, "#C0C0C0");
    set(L::scrollbar_highlight_color, "#FFFFFF");
    set(L::scrollbar_3dlight_color, "#E0E0E0");
    set(L::scrollbar_dark_shadow_color, "#000000");
    set(L::scrollbar_shadow_color, "#808080");
    set(L::scrollbar_arrow_color, "#000000");
    set(L::scrollbar_track_color, "#E0E0E0");
    set(L::print_with_dialog, "0");
    set(L::body_border_on, "0");
    set(L::body_border_style, "solid");
    set(L::body_border_color, "#000000");
    set(L::block_right_click, "0");
    set(L::hint_home, "P\xe1gina Principal");
    set(L::hint_back, "Voltar");
    set(L::hint_forward, "Avan\xe7" "ar");
    set(L::hint_refresh, "Atualizar");
    set(L::hint_stop, "Parar");
    set(L::hint_select_all, "Selecionar Tudo");
    set(L::hint_copy, "Copiar");
    set(L::hint_print, "Imprimir");
    set(L::hint_exit, "Sair");
    set(L::hint_about, "Sobre");
    set(L::msg_index_missing, "O arquivo de \xedndice n\xe3o foi encontrado.");
    set(L::menu_bar_on, "0");
    set(L::startup_actions, "");
    set(L::alt_home_on, "0");
    set(L::alt_home_path, "");
    // These button switches take the text true, while the window switches above use -1 and 0.
    for (int n : {L::home_button_on, L::refresh_button_on, L::stop_button_on, L::select_all_button_on,
                  L::copy_button_on, L::print_button_on, L::exit_button_on, L::back_button_on, L::forward_button_on})
        set(n, "true");
    set(L::ctrl_a_blocked, "false");
    set(L::ctrl_c_blocked, "false");
    set(L::ctrl_p_blocked, "false");
    set(L::about_copyright, "\xa9");
    set(L::about_name_size, "22");
    // The vector holds exactly kNumberedLines entries, so callers can overwrite a line by its
    // number or append section lines after the last one.
    return l;
}

} // namespace testbook
