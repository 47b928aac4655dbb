/*
 * Builds the tool bar from a fixed table: one icon-only action per command, with its hint as
 * tooltip and status tip, kept in an array indexed by the command's enum value, plus two
 * separators whose visibility follows the Home and About buttons. Every click is forwarded as
 * commandTriggered with its button.
 */
#include "viewer/booktoolbar.h"

#include "viewer/icons.h"
#include "viewer/objectnames.h"

#include <QAction>
#include <QToolButton>

namespace {

struct ButtonEntry {
    palomith::ActionTarget::Button button;
    int picture; // index into the tool-bar pictures
    const char* hint;
};

using B = palomith::ActionTarget::Button;

// In the order they stand on the bar; a separator follows Home and precedes
// About.
constexpr ButtonEntry kButtons[] = {
    {B::Home, 0, "Página Principal"}, {B::Back, 1, "Voltar"},
    {B::Forward, 2, "Avançar"},       {B::Refresh, 3, "Atualizar"},
    {B::Stop, 4, "Parar"},            {B::SelectAll, 8, "Selecionar Tudo"},
    {B::Copy, 9, "Copiar Texto Selecionado"}, {B::Print, 7, "Imprimir"},
    {B::Exit, 6, "Sair"},             {B::About, 5, "Sobre"},
};

// Actions are looked up by the enum's numeric value, so every Button value has to be below
// kButtonCount to fit in m_actions.
std::size_t indexOf(B button)
{
    return static_cast<std::size_t>(button);
}

} // namespace

BookToolBar::BookToolBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QLatin1String(objectname::toolBar));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setFixedHeight(36);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setStyleSheet(QStringLiteral("QToolBar { border: none; border-bottom: 1px solid palette(mid); spacing: 0px; padding: 0px; }"));

    for (const ButtonEntry& entry : kButtons) {
        // Added before About's action, so the separator stands to its left; Home's separator is
        // added after Home's action, below.
        if (entry.button == B::About) {
            m_aboutSeparator = addSeparator();
            m_aboutSeparator->setObjectName(QLatin1String(objectname::aboutSeparator));
        }
        const QString name = QLatin1String(objectname::button(entry.button));
        const QString hint = QString::fromUtf8(entry.hint);
        auto* action = new QAction(toolbarIcon(entry.picture), QString(), this);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        addAction(action);
        // widgetForAction gives the tool button made for the action just added; naming and sizing
        // it here gives every button the same 36 by 30 box.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setObjectName(name);
            button->setCursor(Qt::PointingHandCursor);
            button->setFixedSize(36, 30);
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        const B which = entry.button;
        // which is a copy, so each connection emits its own button rather than the loop's last
        // entry.
        connect(action, &QAction::triggered, this, [this, which] { emit commandTriggered(which); });
        m_actions[indexOf(entry.button)] = action;
        if (entry.button == B::Home) {
            m_homeSeparator = addSeparator();
            m_homeSeparator->setObjectName(QLatin1String(objectname::homeSeparator));
        }
    }
}

QAction* BookToolBar::action(Button button) const
{
    return m_actions[indexOf(button)];
}

void BookToolBar::setButtonShown(Button button, bool shown)
{
    // Only Home and About own a separator; hiding the button alone would leave a stray line on the
    // bar.
    action(button)->setVisible(shown);
    if (button == B::Home)
        m_homeSeparator->setVisible(shown);
    else if (button == B::About)
        m_aboutSeparator->setVisible(shown);
}

void BookToolBar::setHint(Button button, const QString& hint)
{
    action(button)->setToolTip(hint);
    action(button)->setStatusTip(hint);
}
