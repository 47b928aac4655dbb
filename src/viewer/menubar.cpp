// The book's own menu bar, built from the menu file and mirrored from the
// menu model whenever a command changes it.

#include "viewer/mainwindow.h"

#include "core/menu.h"
#include "core/profile.h"
#include "viewer/booktext.h"
#include "viewer/dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Gives each caption of one menu level an access key: captions without one,
// and captions whose key an earlier caption already took, get the first free
// letter or digit of their text. "&&" is a literal ampersand; separators and
// empty captions are left alone.
QStringList withAccessKeys(const QStringList& captions)
{
    // keyOf returns the upper-cased character after the first single ampersand and skips each "&&"
    // pair, so "Save && &Quit" gives 'Q'; a caption without a key, or with a lone trailing
    // ampersand, gives a null character.
    auto keyOf = [](const QString& caption) -> QChar {
        for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
            if (caption[i] != QLatin1Char('&'))
                continue;
            if (caption[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return caption[i + 1].toUpper();
        }
        return {};
    };
    // strip gives the text as displayed: single ampersands are dropped and each "&&" becomes one
    // "&", so "R&&&D" becomes "R&D".
    auto strip = [](const QString& caption) {
        QString plain;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == QLatin1Char('&')) {
                if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                    plain += QLatin1Char('&');
                    ++i;
                }
                continue;
            }
            plain += caption[i];
        }
        return plain;
    };

    QStringList out = captions;
    // Keys are claimed first-come in caption order, so of "&File" and "&Find" the first keeps F
    // and only the second goes to needKey.
    QSet<QChar> taken;
    QList<qsizetype> needKey;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QString& c = captions[i];
        if (c.isEmpty() || c == QLatin1String("-"))
            continue;
        const QChar key = keyOf(c);
        if (!key.isNull() && !taken.contains(key))
            taken.insert(key);
        else
            needKey.append(i);
    }
    for (qsizetype i : needKey) {
        const QString plain = strip(captions[i]);
        for (qsizetype k = 0; k < plain.size(); ++k) {
            const QChar ch = plain[k].toUpper();
            // Upper-casing makes 'f' and 'F' one key. With "&File" taken, "&Find" skips F and
            // becomes "F&ind". If no character is free, the loop ends without a match and the
            // caption keeps its original text.
            if (!ch.isLetterOrNumber() || taken.contains(ch))
                continue;
            taken.insert(ch);
            QString marked = plain;
            // plain is the displayed text, so its ampersands are doubled again before the key mark
            // goes in.
            marked.replace(QLatin1String("&"), QLatin1String("&&"));
            // Ampersands doubled before position k shift it.
            qsizetype pos = 0;
            // For plain "R&D" with key 'D' at k = 2, pos = 1 + 2 = 3, and "R&&D" becomes "R&&&D".
            for (qsizetype j = 0; j < k; ++j)
                pos += plain[j] == QLatin1Char('&') ? 2 : 1;
            marked.insert(pos, QLatin1Char('&'));
            out[i] = marked;
            break;
        }
    }
    return out;
}

// Keys are chosen per call, so they are unique only among the siblings of one level.
QStringList captionsOf(const std::vector<palomith::MenuNode>& nodes)
{
    QStringList captions;
    for (const auto& node : nodes)
        captions.append(fromBook(node.caption));
    return withAccessKeys(captions);
}

} // namespace

void Tform_apresentacao::BuildMenu()
{
    // The model is rebuilt from the file, so any changes that commands made to the previous model
    // are lost.
    const palomith::Profile profile = palomith::Profile::load(menuFilePath().toStdString());
    m_menuModel = std::make_unique<palomith::MenuBar>(palomith::buildMenuModel(profile));
    syncMenuBar();
}

void Tform_apresentacao::MenuItemClick(const QString& itemName)
{
    const palomith::Profile profile = palomith::Profile::load(menuFilePath().toStdString());
    // The file is read again on each click, so the action comes from the file, not from the model;
    // the window itself is the target of the actions.
    palomith::executeActions(palomith::menuAction(profile, itemName.toStdString()), *this);
}

void Tform_apresentacao::syncMenuBar()
{
    // Rebuilt from the model; the old actions may be running a handler right
    // now (an item that deletes itself), so they go later.
    for (QAction* old : Menu_Normal->actions()) {
        Menu_Normal->removeAction(old);
        if (QMenu* menu = old->menu())
            menu->deleteLater();
        old->deleteLater();
    }
    // With no model, the bar is emptied and hidden.
    if (!m_menuModel) {
        Menu_Normal->hide();
        return;
    }

    // fill is held in a std::function so that the lambda can call itself for submenus.
    std::function<void(QMenu*, const std::vector<palomith::MenuNode>&)> fill =
        [&](QMenu* parent, const std::vector<palomith::MenuNode>& nodes) {
            const QStringList captions = captionsOf(nodes);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const palomith::MenuNode& node = nodes[i];
                const QString caption = captions[static_cast<qsizetype>(i)];
                const QString name = QString::fromStdString(node.name);
                QAction* action = nullptr;
                // A node with children becomes a submenu. If it also has an action, that action
                // runs when the submenu is about to open.
                if (!node.children.empty()) {
                    QMenu* sub = parent->addMenu(caption);
                    action = sub->menuAction();
                    fill(sub, node.children);
                    if (node.hasAction) {
                        connect(sub, &QMenu::aboutToShow, this, [this, name, action] {
                            // The enabled state is read when the submenu opens, not when the
                            // connection is made.
                            if (action->isEnabled())
                                Dialogs::guarded(this, [&] { MenuItemClick(name); });
                        });
                    }
                } else if (node.caption == "-") {
                    action = parent->addSeparator();
                } else {
                    action = parent->addAction(caption);
                    if (node.hasAction) {
                        connect(action, &QAction::triggered, this, [this, name] {
                            Dialogs::guarded(this, [&] { MenuItemClick(name); });
                        });
                    }
                }
                // The object name is the node's name, the same name the click handlers pass to
                // MenuItemClick.
                action->setObjectName(name);
                action->setEnabled(node.enabled);
            }
        };

    const auto& menus = m_menuModel->menus();
    const QStringList captions = captionsOf(menus);
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = Menu_Normal->addMenu(captions[static_cast<qsizetype>(i)]);
        // Collapsible separators are not drawn twice in a row, nor at either end of a menu.
        menu->setSeparatorsCollapsible(true);
        menu->menuAction()->setEnabled(menus[i].enabled);
        fill(menu, menus[i].children);
    }
    // The bar is shown only when the model has at least one top-level menu.
    Menu_Normal->setVisible(!menus.empty());
}
