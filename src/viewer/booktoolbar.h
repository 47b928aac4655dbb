#pragma once
// The tool bar: one button per viewer command, in a fixed order, with the
// home and about buttons each followed or preceded by a separator that
// shows and hides with them.

#include "core/actions.h"

#include <QToolBar>

#include <array>

class BookToolBar : public QToolBar {
    Q_OBJECT
public:
    using Button = palomith::ActionTarget::Button;
    static constexpr int kButtonCount = 10;

    explicit BookToolBar(QWidget* parent = nullptr);

    QAction* action(Button button) const;
    // Shows or hides a button, and with it the separator that belongs to it.
    void setButtonShown(Button button, bool shown);
    void setHint(Button button, const QString& hint);

signals:
    // A button was clicked (or its action triggered).
    void commandTriggered(palomith::ActionTarget::Button button);

private:
    std::array<QAction*, kButtonCount> m_actions{};
    QAction* m_homeSeparator = nullptr;
    QAction* m_aboutSeparator = nullptr;
};
