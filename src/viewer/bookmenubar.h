#pragma once
// The book's own menu bar. Its definition is read from the menu file, a
// private copy of the settings in the temporary folder, which lives as long
// as the window; commands of the action language change the menus through
// the menu model, which the bar mirrors.

#include "core/menu.h"
#include "core/settings.h"

#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

class BookMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit BookMenuBar(QWidget* parent = nullptr);
    // Removes the menu file.
    ~BookMenuBar() override;

    // The menu file's name is the stem and ".dmt", in the temporary folder.
    void setFileStem(const std::string& stem) { m_stem = stem; }
    const std::string& fileStem() const { return m_stem; }
    QString filePath() const;

    // Writes `settings` to a new menu file, never through a file or link that
    // is already there (a fresh stem is drawn then). Throws
    // palomith::InOutError when no file can be made.
    void writeFile(const palomith::SettingsText& settings);
    // Deletes the menu file, if one was written; failures are ignored.
    void removeFile();

    // Builds the menus from the menu file.
    void build();
    // The actions of the named item, read afresh from the menu file.
    std::string actionsOf(const QString& itemName) const;

    // Commands on the menus. Menu positions count from the bar; commands on
    // a bar that was never built act on an empty one.
    void disableByName(const std::string& name);
    void setItemEnabled(const std::vector<int>& position, bool enabled);
    void renameItem(const std::vector<int>& position, const std::string& caption);
    void deleteItem(const std::vector<int>& position);

signals:
    // The reader chose a menu item that has actions.
    void itemChosen(const QString& itemName);

private:
    palomith::MenuBar& model();
    void sync();

    std::string m_stem;
    std::unique_ptr<palomith::MenuBar> m_model;
};
