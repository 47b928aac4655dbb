#pragma once
// The book's own menu bar. Its definition is read from the menu file, a
// private copy of the settings in the temporary folder, which lives as long
// as the window; commands of the action language change the menus through
// the menu model, which the bar mirrors. Each command changes the one
// action it addresses; nothing else is made again. Big bars make a menu's
// actions when it first opens.

#include "core/menu.h"
#include "core/settings.h"

#include <QMenuBar>
#include <QPointer>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class QMenu;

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

    // Builds the menus from the menu file. A definition of up to
    // kEagerItemLimit items is made whole at once; a bigger one makes the
    // menus of the bar only, and the items of a menu when it first opens.
    void build();
    static constexpr std::size_t kEagerItemLimit = 1000;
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
    enum class Kind { Menu, Separator, Item };
    // The widgets of one model node, made once the menu holding it is made.
    // Children follow the model's order, and exist once `populated` is set.
    struct View {
        View* parent = nullptr;
        Kind kind = Kind::Item;
        QPointer<QAction> action; // for a menu, its menuAction()
        QPointer<QMenu> menu;
        bool populated = false;
        std::vector<std::unique_ptr<View>> children;
    };

    palomith::MenuBar& model();
    void clearViews();
    void makeBar(bool whole);
    void populate(View& view, const palomith::MenuNode& node, bool whole);
    std::unique_ptr<View> makeView(View& parent, const palomith::MenuNode& node, const QString& caption,
                                   QAction* before, bool whole);
    void opening(View* view);
    void relabel(View& view, const palomith::MenuNode& node);
    void refreshKind(View& view, const palomith::MenuNode& node);
    void detach(View& view);
    View* viewAt(const std::vector<int>& position);
    std::vector<int> positionOf(const View* view) const;
    QWidget* holder(const View& view);

    void indexNames(const palomith::MenuNode& node, std::vector<int>& position);
    void forgetNames(const palomith::MenuNode& node);
    void shiftNames(const palomith::MenuNode& node, std::size_t depth);

    std::string m_stem;
    std::unique_ptr<palomith::MenuBar> m_model;
    View m_root;
    // Positions of the named nodes (three levels at most: menu, item,
    // sub-item), kept up to date on deletion.
    struct Place {
        std::array<int, 3> index{};
        std::size_t depth = 0;
        std::vector<int> position() const { return {index.begin(), index.begin() + static_cast<std::ptrdiff_t>(depth)}; }
    };
    std::unordered_map<std::string, Place> m_positions;
    // Items whose sub-menu is running their action as it opens.
    std::unordered_set<std::string> m_opening;
};
