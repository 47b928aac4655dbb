#pragma once
// Shapes a book window from the settings text and keeps in its fields what
// the window needs later. The parts run in a fixed order; an error stops
// the rest and leaves what was applied before it in place.

#include "core/settings.h"

#include <string>

class BookWindow;

class SettingsApplier {
public:
    // `settings` may change on the way (a window that covers the screen
    // starts maximised) and is what the menu file receives.
    SettingsApplier(BookWindow& window, palomith::SettingsText& settings);

    // Everything below, in this order, ending with the start-up actions.
    void applyAll();

    void applyApplicationTitle();
    void keepStartupActions();
    void drawMenuFileStem();
    void applyWindowTitle();
    void applyCaption();
    void applyCaptionFont();
    void applyWindowSize();
    void applyBorder();
    void keepIndexPath();
    void applyToolBar();
    void applyStatusBar();
    void keepAboutTexts();
    void keepScrollbarColours();
    void keepPrintMode();
    void keepBodyBorder();
    void keepRightClickBlock();
    void applyHints();
    void keepIndexMissingMessage();
    void keepAlternateHome();
    void playOpeningEffect();
    void applyMenuBar();
    void runStartupActions();

private:
    const std::string& line(int n) const;
    bool boolLine(int n) const;
    int intLine(int n) const;
    // Normal or maximised, as the settings say; minimised and full-screen
    // states are dropped.
    void applyWindowState();

    BookWindow& m_window;
    palomith::SettingsText& m_settings;
};
