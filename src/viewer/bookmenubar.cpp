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

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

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

} // namespace

BookMenuBar::BookMenuBar(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QLatin1String(objectname::menuBar));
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
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            m_stem = palomith::randomStem();
        QFile file(filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            lastError = file.errorString();
            continue;
        }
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
    if (info.exists() && info.isFile() && !info.isSymLink())
        QFile::remove(info.filePath()); // a failed deletion is ignored
}

void BookMenuBar::build()
{
    const palomith::Profile profile = palomith::Profile::load(filePath().toStdString());
    m_model = std::make_unique<palomith::MenuBar>(palomith::buildMenuModel(profile));
    sync();
}

std::string BookMenuBar::actionsOf(const QString& itemName) const
{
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
    std::function<bool(palomith::MenuNode&)> visit = [&](palomith::MenuNode& node) {
        if (node.name == name) {
            node.enabled = false;
            return true;
        }
        for (auto& child : node.children) {
            if (visit(child))
                return true;
        }
        return false;
    };
    if (visit(m_model->root()))
        sync();
}

void BookMenuBar::setItemEnabled(const std::vector<int>& position, bool enabled)
{
    model().at(position).enabled = enabled;
    sync();
}

void BookMenuBar::renameItem(const std::vector<int>& position, const std::string& caption)
{
    model().at(position).caption = caption;
    sync();
}

void BookMenuBar::deleteItem(const std::vector<int>& position)
{
    model().remove(position);
    sync();
}

void BookMenuBar::sync()
{
    // Rebuilt from the model; the old actions may be running a handler right
    // now (an item that deletes itself), so they go later.
    for (QAction* old : actions()) {
        removeAction(old);
        if (QMenu* menu = old->menu())
            menu->deleteLater();
        old->deleteLater();
    }
    if (!m_model) {
        hide();
        return;
    }

    std::function<void(QMenu*, const std::vector<palomith::MenuNode>&)> fill =
        [&](QMenu* parent, const std::vector<palomith::MenuNode>& nodes) {
            const QStringList captions = captionsOf(nodes);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const palomith::MenuNode& node = nodes[i];
                const QString caption = captions[static_cast<qsizetype>(i)];
                const QString name = QString::fromStdString(node.name);
                QAction* action = nullptr;
                if (!node.children.empty()) {
                    QMenu* sub = parent->addMenu(caption);
                    action = sub->menuAction();
                    fill(sub, node.children);
                    if (node.hasAction) {
                        connect(sub, &QMenu::aboutToShow, this, [this, name, action] {
                            if (action->isEnabled())
                                emit itemChosen(name);
                        });
                    }
                } else if (node.caption == "-") {
                    action = parent->addSeparator();
                } else {
                    action = parent->addAction(caption);
                    if (node.hasAction)
                        connect(action, &QAction::triggered, this, [this, name] { emit itemChosen(name); });
                }
                action->setObjectName(name);
                action->setEnabled(node.enabled);
            }
        };

    const auto& menus = m_model->menus();
    const QStringList captions = captionsOf(menus);
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = addMenu(captions[static_cast<qsizetype>(i)]);
        menu->setSeparatorsCollapsible(true);
        menu->menuAction()->setEnabled(menus[i].enabled);
        fill(menu, menus[i].children);
    }
    setVisible(!menus.empty());
}
