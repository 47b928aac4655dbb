/*
 * Each command override funnels into note(), which counts the call and adds the length of its
 * string arguments, or the number of indices in a menu position, to a running byte total. The
 * query overrides count nothing: they return fixed folder and index paths and report every button
 * enabled. The only state the commands read back is one visibility flag shared by every bar.
 */
#pragma once
// A target for the action language that only counts what it is asked, so a
// benchmark's figure is the interpreter's own cost. Benchmarks that need a
// command to do real work override it.

#include "core/actions.h"

#include <string>
#include <vector>

namespace palomith::bench {

class CountingTarget : public ActionTarget {
public:
    // Commands carried out; queries such as isButtonEnabled or indexPath add nothing.
    long long calls = 0;
    std::size_t bytes = 0;

    void showMessage(const std::string& title, const std::string& text) override { note(title.size() + text.size()); }
    void setApplicationTitle(const std::string& title) override { note(title.size()); }
    void closeMainWindow() override { note(0); }
    void maximizeWindow() override { note(0); }
    void minimizeApplication() override { note(0); }
    void navigate(const std::string& path) override { note(path.size()); }
    std::string indexPath() const override { return "C:\\Books\\Site\\data\\index.htm"; }
    void disableMenuByName(const std::string& name) override { note(name.size()); }
    void clickButton(Button) override { note(0); }
    // Always true, so WEBBACK() and WEBNEXT() always reach clickButton.
    bool isButtonEnabled(Button) const override { return true; }
    void setButtonEnabled(Button, bool) override { note(0); }
    // Both bars share this flag, so toggling the tool bar also changes what the status bar
    // reports.
    bool isBarVisible(Bar) const override { return m_visible; }
    void setBarVisible(Bar, bool visible) override
    {
        m_visible = visible;
        note(0);
    }
    void webStop() override { note(0); }
    void webPrintPreview() override { note(0); }
    void webPageSetup() override { note(0); }
    void setMenuItemEnabled(const std::vector<int>& position, bool) override { note(position.size()); }
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override
    {
        note(position.size() + caption.size());
    }
    void deleteMenuItem(const std::vector<int>& position) override { note(position.size()); }
    void openWebLink(const std::string& address) override { note(address.size()); }
    void sendEmail(const std::string& address) override { note(address.size()); }
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override
    {
        note(file.size() + parameters.size());
    }
    std::string executableFolder() const override { return "C:\\Books\\Site\\"; }
    std::string windowsFolder() const override { return "C:\\WINDOWS"; }
    std::string systemFolder() const override { return "C:\\WINDOWS\\system32"; }

private:
    // Every command passes zero or a size, so bytes grows only by argument lengths.
    void note(std::size_t n)
    {
        ++calls;
        bytes += n;
    }
    bool m_visible = true;
};

} // namespace palomith::bench
