#pragma once
// Sees every input event of the application before its target does, and
// swallows right-button presses inside the page and Ctrl+P, Ctrl+C and
// Ctrl+A as the book asks.

#include <QObject>

class Tform_apresentacao;

class InputFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application for the life of `window`.
    explicit InputFilter(Tform_apresentacao* window);
    ~InputFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool insidePage(QObject* target) const;
    Tform_apresentacao* m_window;
};
