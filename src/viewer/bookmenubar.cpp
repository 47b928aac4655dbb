/*
 * Shows a menu model as a Qt menu bar. writeFile stores the settings in a temporary file, and
 * build loads that file into the model. build also maps item names to positions and makes a View
 * for every menu and item, either all at once or each sub-menu on its first opening. Edits by
 * position or name change the model first, then any View already made. Chosen items emit
 * itemChosen with their name, and actionsOf reads their action text from the file again.
 */
#include "viewer/bookmenubar.h"

#include "core/access_keys.h"
#include "core/errors.h"
#include "core/profile.h"
#include "core/window_rules.h"
#include "viewer/booktext.h"
#include "viewer/objectnames.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// One level's captions go to withAccessKeys together. Callers index the result by child position,
// one caption per child in order.
QStringList captionsOf(const std::vector<palomith::MenuNode>& nodes)
{
    std::vector<std::string> captions;
    for (const auto& node : nodes)
        captions.push_back(node.caption);
    QStringList shown;
    for (const std::string& caption : palomith::withAccessKeys(captions))
        shown.append(fromBook(caption));
    return shown;
}

// Counts every descendant but not the node itself: a root with two menus of three items each gives
// 8.
std::size_t countNodes(const palomith::MenuNode& node)
{
    std::size_t n = node.children.size();
    for (const auto& child : node.children)
        n += countNodes(child);
    return n;
}

} // namespace

BookMenuBar::BookMenuBar(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QLatin1String(objectname::menuBar));
    // Keeps the bar inside the window, even on platforms that have a global menu bar.
    setNativeMenuBar(false);
    hide(); // a menu bar without menus takes no room
}

BookMenuBar::~BookMenuBar()
{
    removeFile();
}

QString BookMenuBar::filePath() const
{
    const QString name = fromBook(m_stem) + QStringLiteral(".dmt");
    // An unusable temporary folder gives an empty path: the bare name then
    // stands in the current folder, not in the root of the file system.
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return name;
    // A slash is added only when the temporary folder has none, so "/tmp" gives "/tmp/<stem>.dmt".
    if (!temp.endsWith(QLatin1Char('/')))
        temp += QLatin1Char('/');
    return temp + name;
}

void BookMenuBar::writeFile(const palomith::SettingsText& settings)
{
    // The file holds a copy of the book's settings: create it afresh (never
    // through a file or link that is already there), for the user alone.
    const QByteArray bytes = QByteArray::fromStdString(settings.toBytes());
    QString lastError;
    // Each failed open retries with a new random stem, up to eight tries in all. NewOnly never
    // reuses an existing file or link.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            m_stem = palomith::randomStem();
        QFile file(filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            lastError = file.errorString();
            continue;
        }
        // A failed write or flush removes the partial file and stops without trying another name.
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
    throw palomith::InOutError("Cannot create file \"" + filePath().toStdString() + "\". " + lastError.toStdString());
}

void BookMenuBar::removeFile()
{
    if (m_stem.empty())
        return; // no stem was drawn, so no file was written
    const QFileInfo info(filePath());
    // Only a regular file is deleted; a symbolic link placed at that name is left in place.
    if (info.exists() && info.isFile() && !info.isSymLink())
        QFile::remove(info.filePath()); // a failed deletion is ignored
}

void BookMenuBar::build()
{
    // Loads the file that writeFile made, so writeFile must have run first.
    const palomith::Profile profile = palomith::Profile::load(filePath().toStdString());
    m_model = std::make_unique<palomith::MenuBar>(palomith::buildMenuModel(profile));
    m_positions.clear();
    const std::size_t nodes = countNodes(m_model->root());
    // The node count is an upper bound, since only named items of depth three or less are indexed.
    m_positions.reserve(nodes);
    std::vector<int> position;
    indexNames(m_model->root(), position);
    // Bars with at most kEagerItemLimit nodes are built whole; larger ones make each sub-menu's
    // items when it first opens.
    makeBar(nodes <= kEagerItemLimit);
}

std::string BookMenuBar::actionsOf(const QString& itemName) const
{
    // The file is read anew on each call, so item actions come from the file as written; edits to
    // the model do not reach them.
    const palomith::Profile profile = palomith::Profile::load(filePath().toStdString());
    return palomith::menuAction(profile, itemName.toStdString());
}

palomith::MenuBar& BookMenuBar::model()
{
    if (!m_model)
        m_model = std::make_unique<palomith::MenuBar>();
    return *m_model;
}

void BookMenuBar::disableByName(const std::string& name)
{
    // The menu item is named by the book; nothing else ever chooses it.
    if (!m_model || name.empty())
        return;
    // The name index holds only positions of up to three indices, so deeper items cannot be
    // disabled by name.
    const auto found = m_positions.find(name);
    if (found == m_positions.end())
        return;
    const std::vector<int> position = found->second.position();
    m_model->at(position).enabled = false;
    // A View exists only where its parent was populated; items made later take their state from
    // node.enabled in makeView.
    if (View* view = viewAt(position); view && view->action)
        view->action->setEnabled(false);
}

void BookMenuBar::setItemEnabled(const std::vector<int>& position, bool enabled)
{
    model().at(position).enabled = enabled;
    if (View* view = viewAt(position); view && view->action)
        view->action->setEnabled(enabled);
}

void BookMenuBar::renameItem(const std::vector<int>& position, const std::string& caption)
{
    palomith::MenuNode& node = model().at(position);
    node.caption = caption;
    if (View* view = viewAt(position)) {
        // A new caption may turn an item into a separator or back.
        refreshKind(*view, node);
    }
    if (position.empty())
        return;
    const std::vector<int> parentPosition(position.begin(), position.end() - 1);
    View* parent = viewAt(parentPosition);
    // The whole level is relabelled, because access keys depend on all the captions of a level
    // together.
    if (parent && parent->populated)
        relabel(*parent, m_model->at(parentPosition));
}

void BookMenuBar::deleteItem(const std::vector<int>& position)
{
    palomith::MenuBar& bar = model();
    if (position.empty()) {
        // An empty position is handed to the model, which refuses it.
        bar.remove(position); // throws
        return;
    }
    // The parent is looked up, and a wrong position refused, as the model does.
    const std::vector<int> parentPosition(position.begin(), position.end() - 1);
    palomith::MenuNode& parentNode = bar.at(parentPosition);
    const int index = position.back();
    const bool inRange = index >= 0 && static_cast<std::size_t>(index) < parentNode.children.size();
    // Names are dropped only for a valid index; for any other index bar.remove refuses the
    // position.
    if (inRange)
        forgetNames(parentNode.children[static_cast<std::size_t>(index)]);
    bar.remove(position);
    // Later siblings move up one place and keep their names.
    const std::size_t depth = position.size() - 1;
    // From `index` on are the siblings that followed the removed one. Deleting [1,2] turns [1,3]
    // into [1,2] and its child [1,3,0] into [1,2,0].
    for (std::size_t i = static_cast<std::size_t>(index); i < parentNode.children.size(); ++i)
        shiftNames(parentNode.children[i], depth);

    View* parent = viewAt(parentPosition);
    if (!parent || !parent->populated)
        return;
    // A populated parent's children mirror the model's in order, so this index is the one the
    // model just accepted.
    const auto slot = parent->children.begin() + index;
    std::unique_ptr<View> gone = std::move(*slot);
    parent->children.erase(slot);
    detach(*gone);
    // The removed action may be running its own handler right now (an item
    // that deletes itself), so it goes once control is back in the event loop.
    holder(*gone)->removeAction(gone->action);
    if (gone->menu)
        gone->menu->deleteLater();
    else
        gone->action->deleteLater();
    relabel(*parent, parentNode);
    // The bar hides once its last menu goes; a sub-menu left empty may turn back into an item or a
    // separator.
    if (parent == &m_root)
        setVisible(!parentNode.children.empty());
    else
        refreshKind(*parent, parentNode); // its last sub-item may have gone
}

void BookMenuBar::clearViews()
{
    // Only the top level is walked here; detach recurses into the nested Views.
    for (auto& child : m_root.children) {
        detach(*child);
        removeAction(child->action);
        if (child->menu)
            child->menu->deleteLater();
    }
    m_root.children.clear();
    m_root.populated = false;
    m_opening.clear();
}

void BookMenuBar::makeBar(bool whole)
{
    clearViews();
    if (!m_model) {
        hide();
        return;
    }
    populate(m_root, m_model->root(), whole);
    // The bar is shown only while the model has menus.
    setVisible(!m_model->menus().empty());
}

QWidget* BookMenuBar::holder(const View& view)
{
    if (view.parent == nullptr)
        return nullptr;
    // The root View has no holder; the bar holds top-level menus, and deeper items are held by
    // their parent's QMenu.
    if (view.parent->parent == nullptr)
        return this;
    return view.parent->menu;
}

void BookMenuBar::populate(View& view, const palomith::MenuNode& node, bool whole)
{
    const QStringList captions = captionsOf(node.children);
    view.children.reserve(node.children.size());
    for (std::size_t i = 0; i < node.children.size(); ++i)
        view.children.push_back(makeView(view, node.children[i], captions[static_cast<qsizetype>(i)], nullptr, whole));
    view.populated = true;
}

std::unique_ptr<BookMenuBar::View> BookMenuBar::makeView(View& parent, const palomith::MenuNode& node,
                                                          const QString& caption, QAction* before, bool whole)
{
    auto view = std::make_unique<View>();
    view->parent = &parent;
    const bool onBar = parent.parent == nullptr;
    QWidget* owner = onBar ? static_cast<QWidget*>(this) : static_cast<QWidget*>(parent.menu.data());
    // Every top-level node is a menu even without children; deeper nodes are menus only while they
    // have children.
    if (onBar || !node.children.empty()) {
        view->kind = Kind::Menu;
        auto* menu = new QMenu(caption, owner);
        menu->setSeparatorsCollapsible(true);
        view->menu = menu;
        view->action = menu->menuAction();
        View* raw = view.get();
        // The raw View pointer is captured; detach disconnects the menu before its View goes.
        connect(menu, &QMenu::aboutToShow, this, [this, raw] { opening(raw); });
    } else if (node.caption == "-") {
        view->kind = Kind::Separator;
        view->action = new QAction(owner);
        view->action->setSeparator(true);
    } else {
        view->kind = Kind::Item;
        view->action = new QAction(caption, owner);
        if (node.hasAction) {
            const QString name = QString::fromStdString(node.name);
            // Only items that have an action emit. The name is copied into the lambda, so it
            // outlives the node.
            connect(view->action, &QAction::triggered, this, [this, name] { emit itemChosen(name); });
        }
    }
    if (!onBar)
        view->action->setObjectName(QString::fromStdString(node.name));
    view->action->setEnabled(node.enabled);
    // With a null `before` the action is appended; refreshKind passes the old action so the
    // replacement takes its place.
    owner->insertAction(before, view->action);
    // Without `whole`, a sub-menu's items wait for its first opening.
    if (whole && view->kind == Kind::Menu)
        populate(*view, node, true);
    return view;
}

void BookMenuBar::opening(View* view)
{
    // The position is worked out at opening time from the View tree, since deletions shift
    // indices.
    const std::vector<int> position = positionOf(view);
    const palomith::MenuNode& node = model().at(position);
    if (!view->populated)
        populate(*view, node, false);
    // Only an enabled sub-menu with an action of its own runs it.
    if (!node.hasAction || !view->action->isEnabled())
        return;
    // The action runs while the sub-menu opens, so what it changes shows in
    // the menu as it appears. The commands it holds change single actions;
    // what they delete goes only once the opening is over. An action that
    // opens its own sub-menu again does not run a second time.
    const std::string name = node.name;
    // A name already in m_opening is running, so a nested opening returns here.
    if (!m_opening.insert(name).second)
        return;
    emit itemChosen(QString::fromStdString(name)); // may delete `view`
    // Only the copied name is used after the emit.
    m_opening.erase(name);
}

void BookMenuBar::relabel(View& view, const palomith::MenuNode& node)
{
    const QStringList captions = captionsOf(node.children);
    for (std::size_t i = 0; i < view.children.size(); ++i) {
        View& child = *view.children[i];
        const QString& caption = captions[static_cast<qsizetype>(i)];
        // Separators show no caption and are skipped.
        if (child.kind == Kind::Separator)
            continue;
        if (child.action->text() != caption)
            child.action->setText(caption);
    }
}

void BookMenuBar::refreshKind(View& view, const palomith::MenuNode& node)
{
    // Menus of the bar stay menus; an item is a menu while it has sub-items,
    // else a separator when captioned "-".
    if (view.parent == nullptr || view.parent->parent == nullptr)
        return;
    // Children decide first: a node captioned "-" that has children is a menu.
    const Kind kind = !node.children.empty() ? Kind::Menu : node.caption == "-" ? Kind::Separator : Kind::Item;
    if (kind == view.kind)
        return;
    View& parent = *view.parent;
    auto slot = std::find_if(parent.children.begin(), parent.children.end(),
                             [&](const std::unique_ptr<View>& c) { return c.get() == &view; });
    QWidget* owner = holder(view);
    QAction* old = view.action;
    std::unique_ptr<View> replaced = std::move(*slot);
    *slot = makeView(parent, node, fromBook(node.caption), old, false);
    detach(*replaced);
    owner->removeAction(old);
    if (replaced->menu)
        replaced->menu->deleteLater();
    else
        old->deleteLater();
}

void BookMenuBar::detach(View& view)
{
    for (auto& child : view.children)
        detach(*child);
    if (view.action)
        view.action->disconnect(this);
    if (view.menu) {
        view.menu->disconnect(this);
        view.menu->hide();
    }
}

BookMenuBar::View* BookMenuBar::viewAt(const std::vector<int>& position)
{
    View* view = &m_root;
    for (int index : position) {
        // nullptr when any level on the way is unpopulated or an index is out of range.
        if (!view->populated || index < 0 || static_cast<std::size_t>(index) >= view->children.size())
            return nullptr;
        view = view->children[static_cast<std::size_t>(index)].get();
    }
    return view;
}

std::vector<int> BookMenuBar::positionOf(const View* view) const
{
    std::vector<int> position;
    // Walks up to the root, collecting each View's index among its siblings, then reverses them
    // into top-down order.
    for (; view->parent; view = view->parent) {
        const auto& siblings = view->parent->children;
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [&](const std::unique_ptr<View>& c) { return c.get() == view; });
        position.push_back(static_cast<int>(it - siblings.begin()));
    }
    std::reverse(position.begin(), position.end());
    return position;
}

void BookMenuBar::indexNames(const palomith::MenuNode& node, std::vector<int>& position)
{
    // Only positions of up to three indices are indexed. emplace keeps the first of duplicate
    // names.
    if (!node.name.empty() && position.size() <= 3) {
        Place place;
        // The indices are copied into the Place's fixed array, and depth records how many of them
        // are used.
        std::copy(position.begin(), position.end(), place.index.begin());
        place.depth = position.size();
        m_positions.emplace(node.name, place);
    }
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        position.push_back(static_cast<int>(i));
        indexNames(node.children[i], position);
        position.pop_back();
    }
}

void BookMenuBar::forgetNames(const palomith::MenuNode& node)
{
    if (!node.name.empty())
        m_positions.erase(node.name);
    for (const auto& child : node.children)
        forgetNames(child);
}

void BookMenuBar::shiftNames(const palomith::MenuNode& node, std::size_t depth)
{
    if (!node.name.empty()) {
        const auto found = m_positions.find(node.name);
        // Only names at depth greater than `depth` have an index at that level, and it drops by
        // one.
        if (found != m_positions.end() && found->second.depth > depth)
            --found->second.index[depth];
    }
    for (const auto& child : node.children)
        shiftNames(child, depth);
}
