#pragma once
// Keeps chosen keys and right clicks from the page, as the book asks.
// Installed on the application while it lives.

#include <QObject>

class WebView;

// What the book takes away from the reader on its pages.
struct InputBlocks {
    bool rightClick = false; // right clicks and right double-clicks on the page
    bool ctrlC = false;
    bool ctrlP = false;
    bool ctrlA = false;
};

class InputFilter : public QObject {
    Q_OBJECT
public:
    // `blocks` is read at every event, so changes to it take effect at once;
    // it must outlive the filter.
    InputFilter(WebView* view, const InputBlocks& blocks, QObject* parent = nullptr);
    ~InputFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Ctrl+P was pressed in the page and the book lets it through (the key
    // goes on to the page). The engine binds nothing to the key, so the
    // window prints as its Print button does. Handle it queued.
    void printRequested();

private:
    bool insidePage(QObject* target) const;
    WebView* m_view;
    const InputBlocks& m_blocks;
};
