/*
 * The class carries out the action language's commands on one BookWindow. It holds that window by
 * reference, and each palomith::ActionTarget override acts on it. The overrides cover messages,
 * the title, window state, navigation, buttons, bars, menu items, the web view, opening links,
 * files and mail, and folder paths.
 */
#pragma once
// What the commands of the action language do, on the book window.

#include "core/actions.h"

class BookWindow;
class QWidget;

class WindowActionTarget : public palomith::ActionTarget {
public:
    // Holds a reference, not a copy, so the BookWindow must outlive this target. Being explicit, a
    // BookWindow never turns into a target by implicit conversion.
    explicit WindowActionTarget(BookWindow& window);

    void showMessage(const std::string& title, const std::string& text) override;
    void setApplicationTitle(const std::string& title) override;
    void closeMainWindow() override;
    void maximizeWindow() override;
    void minimizeApplication() override;
    void navigate(const std::string& bookRelativePath) override;
    std::string indexPath() const override;
    void disableMenuByName(const std::string& name) override;
    void clickButton(Button button) override;
    bool isButtonEnabled(Button button) const override;
    void setButtonEnabled(Button button, bool enabled) override;
    bool isBarVisible(Bar bar) const override;
    void setBarVisible(Bar bar, bool visible) override;
    void webStop() override;
    void webPrintPreview() override;
    void webPageSetup() override;
    // These three calls find a menu item by a position given as a vector of ints.
    // disableMenuByName finds a menu by its name instead.
    void setMenuItemEnabled(const std::vector<int>& position, bool enabled) override;
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override;
    void deleteMenuItem(const std::vector<int>& position) override;
    void openWebLink(const std::string& address) override;
    void sendEmail(const std::string& address) override;
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override;
    std::string executableFolder() const override;
    std::string windowsFolder() const override;
    std::string systemFolder() const override;

private:
    QWidget* bar(Bar bar) const;
    BookWindow& m_window;
};
