#pragma once
// The object names of the window's parts, set from this one table. Tests
// find the parts by these names (QObject::findChild).

#include "core/actions.h"

namespace objectname {

inline constexpr char window[] = "form_apresentacao";
inline constexpr char caption[] = "gradiente";
inline constexpr char menuArea[] = "menu_area";
inline constexpr char menuBar[] = "Menu_Normal";
inline constexpr char toolBar[] = "toolbar";
inline constexpr char homeSeparator[] = "sep1";
inline constexpr char aboutSeparator[] = "sep2";
inline constexpr char webView[] = "Web";
inline constexpr char statusBar[] = "barra_estado";
inline constexpr char progressPanel[] = "barra_estado_panel0";
inline constexpr char progressGauge[] = "progresso";
inline constexpr char titlePanel[] = "barra_estado_panel1";
inline constexpr char aboutBox[] = "Sobre";
inline constexpr char openingEffect[] = "animacao_form";
inline constexpr char inputFilter[] = "EventosAplicacao";

// The tool-bar buttons: their actions and their tool buttons carry it.
constexpr const char* button(palomith::ActionTarget::Button b)
{
    using B = palomith::ActionTarget::Button;
    switch (b) {
    case B::Home: return "b_home";
    case B::Back: return "b_volta";
    case B::Forward: return "b_proximo";
    case B::Refresh: return "b_refresh";
    case B::Stop: return "b_stop";
    case B::SelectAll: return "bot_selectall";
    case B::Copy: return "botao_copiar";
    case B::Print: return "bt_imprimir";
    case B::Exit: return "bt_sair";
    case B::About: return "b_about";
    }
    return "";
}

} // namespace objectname
