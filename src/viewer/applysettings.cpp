// Start-up: the settings text shapes the window and fills its fields.

#include "viewer/mainwindow.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/window_rules.h"
#include "viewer/booktext.h"
#include "viewer/colours.h"
#include "viewer/dialogs.h"
#include "viewer/formanimation.h"
#include "viewer/gradientcaption.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#endif

namespace {

QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the sizes fall back to 1024 by 768.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Receives the caption font field by field, so that a failing field leaves
// the earlier ones applied.
class CaptionFontTarget : public palomith::CaptionFontSink {
public:
    explicit CaptionFontTarget(GradientCaption* caption)
        : m_caption(caption)
    {
    }
    // Every setter goes through change, which reads the current caption font, edits one part of it
    // and writes it back, so face, size and styles add up across calls.
    void setFace(const std::string& face) override { change([&](QFont& f) { f.setFamily(fromBook(face)); }); }
    void setPointSize(int points) override
    {
        change([&](QFont& f) {
            // A size of zero or less is ignored, keeping the font's previous size.
            if (points > 0)
                f.setPointSize(points);
        });
    }
    void setColour(palomith::Colour colour) override
    {
        // The colour is converted with the caption's window palette passed to toQColor.
        m_caption->setCaptionColor(toQColor(colour, m_caption->window()->palette()));
    }
    void setStyles(bool bold, bool italic, bool underline, bool strikeOut) override
    {
        change([&](QFont& f) {
            f.setBold(bold);
            f.setItalic(italic);
            f.setUnderline(underline);
            f.setStrikeOut(strikeOut);
        });
    }

private:
    template <typename F>
    void change(F&& edit)
    {
        // Read, edit, write back: the caption keeps every font property that the edit leaves
        // alone.
        QFont font = m_caption->captionFont();
        edit(font);
        m_caption->setCaptionFont(font);
    }
    GradientCaption* m_caption;
};

} // namespace

const std::string& Tform_apresentacao::line(int n) const
{
    // Settings are read by line number; boolLine and intLine pass the same text through strToBool
    // and strToInt.
    return settings_lines->line(n);
}

bool Tform_apresentacao::boolLine(int n) const
{
    return palomith::strToBool(line(n));
}

int Tform_apresentacao::intLine(int n) const
{
    return palomith::strToInt(line(n));
}

void Tform_apresentacao::setWindowStateFromLine3()
{
    // Only the maximized, minimized and full-screen bits are replaced; the other state bits stay.
    // Exactly "0" gives a normal window, while any other text, "1" or an empty line alike,
    // maximizes.
    const Qt::WindowStates others = windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    setWindowState(others | (line(palomith::line::start_maximized) == "0" ? Qt::WindowNoState : Qt::WindowMaximized));
}

void Tform_apresentacao::ApplyTitleFont()
{
    CaptionFontTarget target(gradiente);
    // The target lives only for this call and holds the caption by raw pointer.
    palomith::applyCaptionFont(line(palomith::line::caption_font), target);
}

void Tform_apresentacao::CenterOnScreen()
{
    const QSize screen = primaryScreenSize();
    // Uses the window's current size and the primary screen, whichever screen the window is
    // actually on.
    const palomith::Point p = palomith::centerOnScreen(screen.width(), screen.height(), width(), height());
    move(p.x, p.y);
}

void Tform_apresentacao::ApplySettings()
{
    namespace L = palomith::line;
    Fields& f = m_fields;

    const QString title = fromBook(line(L::title));
    // Given to Dialogs first, before any later step can show a message.
    Dialogs::setApplicationTitle(title);                       // 1
    f.startup_actions = line(L::startup_actions);              // 2
    // A fresh random stem names the menu file that writeMenuFile creates at step 39; it draws
    // further stems only when a name is already taken.
    f.menu_file_stem = palomith::randomStem();                 // 3
    setWindowTitle(title);                                     // 4
    gradiente->setStartColor(toQColor(palomith::colourFromName(line(L::gradient_start_color)), palette())); // 5
    ApplyTitleFont();                                          // 6
    // The caption text is set only when the gradient caption is on.
    if (boolLine(L::gradient_caption_on)) {                    // 7
        gradiente->setFormCaption(title);
        gradiente->setActive(true);
    } else {
        gradiente->setActive(false);
    }
    // Width and height come from separate lines, each resize keeping the other dimension as it is.
    resize(intLine(L::window_width), height());                // 8
    resize(width(), intLine(L::window_height));                // 9
    // Centred on the size just set, before step 11 may force the window to start maximized.
    CenterOnScreen();                                          // 10
    const QSize screen = primaryScreenSize();
    // When the requested size covers the screen, the start_maximized line in settings_lines itself
    // becomes "1". setWindowStateFromLine3 then maximizes, and the menu file written at step 39
    // copies the changed line.
    if (palomith::coversScreen(line(L::window_width), line(L::window_height), screen.width(), screen.height()))
        settings_lines->replaceLine(L::start_maximized, "1");  // 11
    const std::string& borderMode = line(L::border_mode);
    // In border mode "2" the window state is applied only at step 40, after the toolbar, menu bar
    // and start-up effect; every other mode applies it here.
    if (borderMode != "2")                                     // 12
        setWindowStateFromLine3();
    // Any border mode other than "0", "1" or "2" leaves the border style as it was.
    if (borderMode == "0")                                     // 13
        gradiente->setBorderStyle(GradientCaption::BorderStyle::Single);
    else if (borderMode == "1")
        gradiente->setBorderStyle(GradientCaption::BorderStyle::None);
    else if (borderMode == "2")
        gradiente->setBorderStyle(GradientCaption::BorderStyle::Sizeable);
    const bool systemMenu = boolLine(L::system_menu_on);       // 14
    const bool minimize = boolLine(L::minimize_box_on);
    const bool maximize = boolLine(L::maximize_box_on);
    gradiente->setBorderIcons(systemMenu, minimize, maximize);
    f.index_path = line(L::index_path);                        // 15
    toolbar->setVisible(boolLine(L::toolbar_on));              // 16
    const bool about = boolLine(L::about_button_on);           // 17
    b_about->setVisible(about);
    sep2->setVisible(about);
    const bool home = boolLine(L::home_button_on);             // 18
    b_home->setVisible(home);
    sep1->setVisible(home);
    b_refresh->setVisible(boolLine(L::refresh_button_on));     // 19
    b_stop->setVisible(boolLine(L::stop_button_on));           // 20
    bt_sair->setVisible(boolLine(L::exit_button_on));          // 21
    b_volta->setVisible(boolLine(L::back_button_on));          // 22
    b_proximo->setVisible(boolLine(L::forward_button_on));     // 23

    // 24 to 26: a hidden button may also take its key away from the page.
    auto buttonWithKey = [this](QAction* button, int shownLine, int blockedLine, bool& block) {
        if (boolLine(shownLine)) {
            button->setVisible(true);
            block = false;
        } else {
            button->setVisible(false);
            if (boolLine(blockedLine))
                block = true;
        }
    };
    buttonWithKey(bot_selectall, L::select_all_button_on, L::ctrl_a_blocked, f.block_ctrl_a);
    buttonWithKey(botao_copiar, L::copy_button_on, L::ctrl_c_blocked, f.block_ctrl_c);
    buttonWithKey(bt_imprimir, L::print_button_on, L::ctrl_p_blocked, f.block_ctrl_p);

    barra_estado->setVisible(boolLine(L::status_bar_on));      // 27
    f.about_title = line(L::about_title);                      // 28
    f.about_app_name = line(L::about_app_name);
    f.about_version = line(L::about_version);
    f.about_description = line(L::about_description);
    f.about_link = line(L::about_link);
    f.about_email = line(L::about_email);
    f.about_copyright = line(L::about_copyright);
    f.about_name_size = line(L::about_name_size);
    f.scrollbar_colors_on = boolLine(L::scrollbar_colors_on);  // 29
    // Seven consecutive lines, starting at scrollbar_face_color, fill scrollbar_colors entries 0
    // to 6 in order.
    for (int i = 0; i < 7; ++i)                                // 30
        f.scrollbar_colors[static_cast<std::size_t>(i)] = line(L::scrollbar_face_color + i);
    f.print_with_dialog = boolLine(L::print_with_dialog);      // 31
    f.body_border_on = boolLine(L::body_border_on);            // 32
    f.body_border_style = line(L::body_border_style);          // 33
    f.body_border_color = line(L::body_border_color);
    f.block_right_click = boolLine(L::block_right_click);      // 34
    const std::pair<QAction*, int> hints[] = {                 // 35
        {b_home, L::hint_home}, {b_volta, L::hint_back}, {b_proximo, L::hint_forward},
        {b_refresh, L::hint_refresh}, {b_stop, L::hint_stop}, {bot_selectall, L::hint_select_all},
        {botao_copiar, L::hint_copy}, {bt_imprimir, L::hint_print}, {bt_sair, L::hint_exit},
        {b_about, L::hint_about},
    };
    for (const auto& [button, hintLine] : hints) {
        button->setToolTip(fromBook(line(hintLine)));
        // The status tip copies the tooltip, so the status bar shows the same hint.
        button->setStatusTip(button->toolTip());
    }
    f.msg_index_missing = line(L::msg_index_missing);          // 36
    f.alt_home_path = line(L::alt_home_path);                  // 37
    f.alt_home_on = line(L::alt_home_on);
    if (boolLine(L::open_effect_on)) {                         // 38
        const int effect = intLine(L::open_effect);
        animacao_form->play(effect, this);                     // other numbers play nothing
    }
    // writeMenuFile throws InOutError when no file can be created, and BuildMenu is then never
    // reached.
    if (boolLine(L::menu_bar_on)) {                            // 39
        writeMenuFile();
        BuildMenu();
    }
    if (borderMode == "2")                                     // 40
        setWindowStateFromLine3();
    // Start-up actions run last, once the window is fully shaped, with this window as the target
    // of their commands.
    palomith::executeActions(f.startup_actions, *this);        // 41
}

void Tform_apresentacao::writeMenuFile()
{
    // The file holds a copy of the book's settings: create it afresh (never
    // through a file or link that is already there), for the user alone.
    const QByteArray bytes = QByteArray::fromStdString(settings_lines->toBytes());
    QString lastError;
    // At most eight tries; every try after the first draws a new random stem. NewOnly fails on any
    // existing name, so an existing file or link is never written through.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            m_fields.menu_file_stem = palomith::randomStem();
        QFile file(menuFilePath());
        // Created readable and writable by the owner only.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            lastError = file.errorString();
            continue;
        }
        // A short write or failed flush deletes the partial file and ends the loop; only a failed
        // open leads to another name.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            lastError = file.errorString();
            file.close();
            file.remove();
            break;
        }
        file.close();
#ifdef Q_OS_WIN
        // Hidden as the temporary copy it is; a failure here does not matter.
        SetFileAttributesW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(file.fileName()).utf16()),
                           FILE_ATTRIBUTE_HIDDEN);
#endif
        return;
    }
    // Reached after eight failed opens or one failed write. The message names the last path tried
    // and its error.
    throw palomith::InOutError("Cannot create file \"" + menuFilePath().toStdString() + "\". " + lastError.toStdString());
}
