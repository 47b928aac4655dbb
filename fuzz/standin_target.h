#pragma once
// A target for the action language that starts, opens and deletes nothing:
// it keeps the state the commands read back, runs the menu-item commands on
// a real menu model, and hands paths and parameters to the same core rules
// the viewer hands them to.

#include "core/actions.h"
#include "core/cmdline.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/menu.h"
#include "core/paths.h"
#include "core/profile.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace palomith::fuzz {

class StandInTarget : public ActionTarget {
public:
    StandInTarget(std::filesystem::path bookFolder, std::string indexPath, MenuBar menus)
        : m_bookFolder(std::move(bookFolder))
        , m_indexPath(std::move(indexPath))
        , m_menus(std::move(menus))
    {
    }

    std::size_t calls = 0;

    void showMessage(const std::string& title, const std::string& text) override { note(title.size() + text.size()); }
    void setApplicationTitle(const std::string& title) override { note(cp1252ToUtf8(title).size()); }
    void closeMainWindow() override { note(0); }
    void maximizeWindow() override { note(0); }
    void minimizeApplication() override { note(0); }
    void navigate(const std::string& bookRelativePath) override
    {
        // As the viewer does: a book text turned into a path below the book.
        note(resolveBookPath(m_bookFolder, cp1252ToUtf8(bookRelativePath)).native().size());
    }
    std::string indexPath() const override { return m_indexPath; }
    void disableMenuByName(const std::string& name) override { note(name.size()); }
    void clickButton(Button button) override
    {
        if (button == Button::Home)
            navigate(indexRelativePath(m_indexPath));
        note(0);
    }
    bool isButtonEnabled(Button button) const override { return !m_disabled.contains(button); }
    void setButtonEnabled(Button button, bool enabled) override
    {
        if (enabled)
            m_disabled.erase(button);
        else
            m_disabled.insert(button);
    }
    bool isBarVisible(Bar bar) const override { return !m_hidden.contains(bar); }
    void setBarVisible(Bar bar, bool visible) override
    {
        if (visible)
            m_hidden.erase(bar);
        else
            m_hidden.insert(bar);
    }
    void webStop() override { note(0); }
    void webPrintPreview() override { note(0); }
    void webPageSetup() override { note(0); }
    void setMenuItemEnabled(const std::vector<int>& position, bool enabled) override
    {
        m_menus.at(position).enabled = enabled;
    }
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override
    {
        m_menus.at(position).caption = caption;
    }
    void deleteMenuItem(const std::vector<int>& position) override { m_menus.remove(position); }
    void openWebLink(const std::string& address) override { note(address.size()); }
    void sendEmail(const std::string& address) override { note(address.size()); }
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override
    {
        // The parameters reach a started program as these arguments.
        note(file.size() + splitCommandLine(parameters).size());
    }
    std::string executableFolder() const override { return "C:\\Books\\Site\\"; }
    std::string windowsFolder() const override { return "C:\\WINDOWS"; }
    std::string systemFolder() const override { return ""; }

private:
    void note(std::size_t n) { calls += 1 + (n & 1); }

    std::filesystem::path m_bookFolder;
    std::string m_indexPath;
    MenuBar m_menus;
    std::set<Button> m_disabled;
    std::set<Bar> m_hidden;
};

} // namespace palomith::fuzz
