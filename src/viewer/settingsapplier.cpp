/*
 * Shapes a BookWindow from the numbered lines of a SettingsText, read through line(), boolLine()
 * and intLine() with the palomith converters. applyAll() runs the steps in a fixed order. The
 * apply steps set titles, the caption, size, state, border, tool bar, status bar, hints and menu
 * bar. The keep steps copy settings into m_window.m_fields for later use, and the start-up actions
 * kept early are executed last. applyWindowSize() may rewrite the start_maximized line in
 * m_settings; applyWindowState() reads that line afterwards, and applyMenuBar() hands m_settings
 * to the menu file.
 */
#include "viewer/settingsapplier.h"

#include "core/convert.h"
#include "core/window_rules.h"
#include "viewer/bookmenubar.h"
#include "viewer/booktext.h"
#include "viewer/booktoolbar.h"
#include "viewer/bookwindow.h"
#include "viewer/colours.h"
#include "viewer/dialogs.h"
#include "viewer/formanimation.h"
#include "viewer/gradientcaption.h"
#include "viewer/windowgeometry.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

namespace L = palomith::line;
using Button = palomith::ActionTarget::Button;

namespace {

// The part of the screen windows may take, as the program sees it (logical
// pixels, panels left out).
QSize availableScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024×768 area is assumed.
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

// Receives the caption font field by field, so that a failing field leaves
// the earlier ones applied.
class CaptionFontTarget : public palomith::CaptionFontSink {
public:
    // Each setter reads the caption's current font, changes one part and writes it back, so the
    // font fields stay independent of one another.
    explicit CaptionFontTarget(GradientCaption* caption)
        : m_caption(caption)
    {
    }
    void setFace(const std::string& face) override { change([&](QFont& f) { f.setFamily(fromBook(face)); }); }
    void setPointSize(int points) override
    {
        change([&](QFont& f) {
            // A point size of zero or less leaves the size as it was.
            if (points > 0)
                f.setPointSize(points);
        });
    }
    void setColour(palomith::Colour colour) override
    {
        // The window's palette is passed with the colour to toQColor.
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
        QFont font = m_caption->captionFont();
        edit(font);
        m_caption->setCaptionFont(font);
    }
    GradientCaption* m_caption;
};

} // namespace

SettingsApplier::SettingsApplier(BookWindow& window, palomith::SettingsText& settings)
    : m_window(window)
    , m_settings(settings)
{
}

const std::string& SettingsApplier::line(int n) const
{
    return m_settings.line(n);
}

bool SettingsApplier::boolLine(int n) const
{
    return palomith::strToBool(line(n));
}

int SettingsApplier::intLine(int n) const
{
    return palomith::strToInt(line(n));
}

void SettingsApplier::applyAll()
{
    applyApplicationTitle();
    // Kept here and executed only by runStartupActions(), the last step of applyAll().
    keepStartupActions();
    drawMenuFileStem();
    applyWindowTitle();
    applyCaption();
    applyWindowSize();
    // A sizeable window takes its state only at the end, once its menu bar
    // has taken its room.
    const bool sizeable = line(L::border_mode) == "2";
    if (!sizeable)
        applyWindowState();
    applyBorder();
    keepIndexPath();
    applyToolBar();
    applyStatusBar();
    keepAboutTexts();
    keepScrollbarColours();
    keepPrintMode();
    keepBodyBorder();
    keepRightClickBlock();
    applyHints();
    keepIndexMissingMessage();
    keepAlternateHome();
    playOpeningEffect();
    applyMenuBar();
    // Here the menu bar has been built by applyMenuBar(), whose room the sizeable window's state
    // is meant to take into account.
    if (sizeable)
        applyWindowState();
    runStartupActions();
}

void SettingsApplier::applyApplicationTitle()
{
    Dialogs::setApplicationTitle(fromBook(line(L::title)));
}

void SettingsApplier::keepStartupActions()
{
    m_window.m_fields.startupActions = line(L::startup_actions);
}

void SettingsApplier::drawMenuFileStem()
{
    m_window.m_menuBar->setFileStem(palomith::randomStem());
}

void SettingsApplier::applyWindowTitle()
{
    m_window.setWindowTitle(fromBook(line(L::title)));
}

void SettingsApplier::applyCaption()
{
    GradientCaption* caption = m_window.m_caption;
    // The start colour is set before the font, so a failing font still leaves the colour applied.
    caption->setStartColor(toQColor(palomith::colourFromName(line(L::gradient_start_color)), m_window.palette()));
    applyCaptionFont();
    // When the caption is off, the title is not passed to it and it is only made inactive.
    if (boolLine(L::gradient_caption_on)) {
        caption->setFormCaption(fromBook(line(L::title)));
        caption->setActive(true);
    } else {
        caption->setActive(false);
    }
}

void SettingsApplier::applyCaptionFont()
{
    CaptionFontTarget target(m_window.m_caption);
    palomith::applyCaptionFont(line(L::caption_font), target);
}

void SettingsApplier::applyWindowSize()
{
    // Width and height are the outer size, frame included, each on their
    // own: a failing height keeps the width. The window is centred and kept
    // whole on the screen.
    OuterGeometry* outer = m_window.m_outerGeometry;
    const int width = intLine(L::window_width);
    // The width goes in with the current height first, so it stays applied when reading the height
    // fails.
    outer->setOuterGeometry(QSize(width, outer->outerSize().height()));
    const int height = intLine(L::window_height);
    outer->setOuterGeometry(QSize(width, height));
    const QSize screen = availableScreenSize();
    // A window as large as the screen starts maximised.
    if (palomith::coversScreen(line(L::window_width), line(L::window_height), screen.width(), screen.height()))
        m_settings.replaceLine(L::start_maximized, "1");
}

void SettingsApplier::applyWindowState()
{
    // Other state flags are kept; maximised, minimised and full-screen are cleared before the
    // setting is applied. Any text other than "0", such as "1", maximises.
    const Qt::WindowStates others =
        m_window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    m_window.setWindowState(others | (line(L::start_maximized) == "0" ? Qt::WindowNoState : Qt::WindowMaximized));
}

void SettingsApplier::applyBorder()
{
    GradientCaption* caption = m_window.m_caption;
    const std::string& mode = line(L::border_mode);
    // A mode other than "0", "1" or "2" leaves the border style as it was.
    if (mode == "0")
        caption->setBorderStyle(GradientCaption::BorderStyle::Single);
    else if (mode == "1")
        caption->setBorderStyle(GradientCaption::BorderStyle::None);
    else if (mode == "2")
        caption->setBorderStyle(GradientCaption::BorderStyle::Sizeable);
    const bool systemMenu = boolLine(L::system_menu_on);
    const bool minimize = boolLine(L::minimize_box_on);
    const bool maximize = boolLine(L::maximize_box_on);
    caption->setBorderIcons(systemMenu, minimize, maximize);
    // Only a window the reader may resize has a size grip.
    m_window.m_statusBar->setSizeGripEnabled(caption->borderStyle() == GradientCaption::BorderStyle::Sizeable);
}

void SettingsApplier::keepIndexPath()
{
    m_window.m_fields.indexPath = line(L::index_path);
}

void SettingsApplier::applyToolBar()
{
    BookToolBar* bar = m_window.m_toolBar;
    bar->setVisible(boolLine(L::toolbar_on));
    // Buttons whose visibility depends on a single line; those with a key follow below.
    const std::pair<Button, int> shown[] = {
        {Button::About, L::about_button_on}, {Button::Home, L::home_button_on},
        {Button::Refresh, L::refresh_button_on}, {Button::Stop, L::stop_button_on},
        {Button::Exit, L::exit_button_on}, {Button::Back, L::back_button_on},
        {Button::Forward, L::forward_button_on},
    };
    for (const auto& [button, shownLine] : shown)
        bar->setButtonShown(button, boolLine(shownLine));

    // A hidden button may also take its key away from the page.
    InputBlocks& blocked = m_window.m_fields.blocked;
    // A shown button clears its key block. A hidden button sets the block only when its blocked
    // line is true; otherwise the flag keeps its earlier value. For example, Copy hidden with
    // ctrl_c_blocked "1" makes blocked.ctrlC true.
    auto buttonWithKey = [&](Button button, int shownLine, int blockedLine, bool& block) {
        if (boolLine(shownLine)) {
            bar->setButtonShown(button, true);
            block = false;
        } else {
            bar->setButtonShown(button, false);
            if (boolLine(blockedLine))
                block = true;
        }
    };
    buttonWithKey(Button::SelectAll, L::select_all_button_on, L::ctrl_a_blocked, blocked.ctrlA);
    buttonWithKey(Button::Copy, L::copy_button_on, L::ctrl_c_blocked, blocked.ctrlC);
    buttonWithKey(Button::Print, L::print_button_on, L::ctrl_p_blocked, blocked.ctrlP);
}

void SettingsApplier::applyStatusBar()
{
    m_window.m_statusBar->setVisible(boolLine(L::status_bar_on));
}

void SettingsApplier::keepAboutTexts()
{
    BookWindow::Fields& f = m_window.m_fields;
    f.aboutTitle = line(L::about_title);
    f.aboutAppName = line(L::about_app_name);
    f.aboutVersion = line(L::about_version);
    f.aboutDescription = line(L::about_description);
    f.aboutLink = line(L::about_link);
    f.aboutEmail = line(L::about_email);
    f.aboutCopyright = line(L::about_copyright);
    f.aboutNameSize = line(L::about_name_size);
}

void SettingsApplier::keepScrollbarColours()
{
    PageStyle& style = m_window.m_fields.pageStyle;
    style.scrollbarColorsOn = boolLine(L::scrollbar_colors_on);
    // The seven colours are read from consecutive lines starting at scrollbar_face_color, in the
    // order of PageStyle::scrollbarColors.
    for (std::size_t i = 0; i < style.scrollbarColors.size(); ++i)
        style.scrollbarColors[i] = line(L::scrollbar_face_color + static_cast<int>(i));
}

void SettingsApplier::keepPrintMode()
{
    m_window.m_fields.printWithDialog = boolLine(L::print_with_dialog);
}

void SettingsApplier::keepBodyBorder()
{
    PageStyle& style = m_window.m_fields.pageStyle;
    style.bodyBorderOn = boolLine(L::body_border_on);
    style.bodyBorderStyle = line(L::body_border_style);
    style.bodyBorderColor = line(L::body_border_color);
}

void SettingsApplier::keepRightClickBlock()
{
    m_window.m_fields.blocked.rightClick = boolLine(L::block_right_click);
}

void SettingsApplier::applyHints()
{
    const std::pair<Button, int> hints[] = {
        {Button::Home, L::hint_home}, {Button::Back, L::hint_back}, {Button::Forward, L::hint_forward},
        {Button::Refresh, L::hint_refresh}, {Button::Stop, L::hint_stop}, {Button::SelectAll, L::hint_select_all},
        {Button::Copy, L::hint_copy}, {Button::Print, L::hint_print}, {Button::Exit, L::hint_exit},
        {Button::About, L::hint_about},
    };
    // A hint's text is converted from the book's encoding by fromBook.
    for (const auto& [button, hintLine] : hints)
        m_window.m_toolBar->setHint(button, fromBook(line(hintLine)));
}

void SettingsApplier::keepIndexMissingMessage()
{
    m_window.m_fields.indexMissingMessage = line(L::msg_index_missing);
}

void SettingsApplier::keepAlternateHome()
{
    m_window.m_fields.alternateHomePath = line(L::alt_home_path);
    m_window.m_fields.alternateHomeOn = line(L::alt_home_on);
}

void SettingsApplier::playOpeningEffect()
{
    // The effect number is read only when the effect is switched on.
    if (boolLine(L::open_effect_on))
        m_window.m_openingEffect->play(intLine(L::open_effect), &m_window); // other numbers play nothing
}

void SettingsApplier::applyMenuBar()
{
    // With the menu bar off, no menu file is written and no menu is built.
    if (!boolLine(L::menu_bar_on))
        return;
    // The file is written before build(), from m_settings, which may already carry the maximised
    // change made by applyWindowSize().
    m_window.m_menuBar->writeFile(m_settings);
    m_window.m_menuBar->build();
}

void SettingsApplier::runStartupActions()
{
    // Executes the actions text kept by keepStartupActions() against the window's action target.
    palomith::executeActions(m_window.m_fields.startupActions, m_window.actionTarget());
}
