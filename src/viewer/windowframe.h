#pragma once
// The frame of a top-level window: border style, caption boxes, whether the
// system draws the caption, and what a fixed border means for the size.

#include <QObject>
#include <QPointer>
#include <QWidget>

class SizeLock;

// Owns the frame of one top-level window (its parent): the border style,
// which caption boxes the system caption has, and whether the window draws
// a caption of its own (setOwnCaption). While it does, and the border is
// not None, the window is frameless; a Single border then gets a one-pixel
// border of our own (the palette's Shadow colour) round the content while
// the window is normal. A None border is frameless, with no caption at all.
//
// A Single or None border is not resizable by the user: the lock is kept in
// the window's own minimum and maximum size (see SizeLock), which is what
// the window manager is told; it is released while maximised.
class WindowFrame : public QObject {
    Q_OBJECT

public:
    enum class BorderStyle { Single, None, Sizeable };
    Q_ENUM(BorderStyle)

    explicit WindowFrame(QWidget* window);
    ~WindowFrame() override;

    QWidget* window() const { return m_window; }

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_borderStyle; }

    // Without the system menu there are no caption boxes at all, close
    // included, as on Windows.
    void setBorderIcons(bool systemMenu, bool minimize, bool maximize);
    bool hasSystemMenu() const { return m_systemMenu; }
    bool hasMinimizeBox() const { return m_systemMenu && m_minimize; }
    bool hasMaximizeBox() const { return m_systemMenu && m_maximize; }

    void setOwnCaption(bool own);
    bool hasOwnCaption() const { return m_ownCaption; }

    // True while the window's own caption stands in for the system's.
    bool drawsCaption() const { return m_ownCaption && m_borderStyle != BorderStyle::None; }

    // True while the window has the thin border of its own.
    bool drawsThinFrame() const;
    static constexpr int kThinFrameWidth = 1;

    // The size lock of a Single or None border; the program's own resizes
    // of the window go through it.
    SizeLock* sizeLock() const;
    // Locks or frees the size as the border style wants.
    void syncSizeLock();

    // True while new window flags are being put on the window.
    bool isApplying() const { return m_applying; }

    // Maximises (freeing a fixed size first, or the window manager would
    // refuse) or restores.
    void toggleMaximized();

signals:
    // The border style, the boxes or the own caption changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void syncThinFrame();
    void paintThinFrame();

    QPointer<QWidget> m_window;
    QPointer<SizeLock> m_sizeLock;

    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    bool m_systemMenu = true;
    bool m_minimize = true;
    bool m_maximize = true;
    bool m_ownCaption = false;

    bool m_applying = false;
    bool m_thinFrame = false;
};
