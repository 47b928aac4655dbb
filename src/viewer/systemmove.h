#pragma once
// Handing a window move to the window manager from where the drag began.

#include <QPoint>

class QWindow;

namespace systemmove {

// Asks the window manager to move `window` with the pointer, as if the drag
// had started at `pressGlobal` (global, logical pixels) with the left
// button: the window then follows the pointer's whole travel since the
// press, not only the part after this call. False where this cannot be
// asked (no X11, or a window manager without _NET_WM_MOVERESIZE); the
// caller then moves the window itself or uses QWindow::startSystemMove().
bool startFrom(QWindow* window, QPoint pressGlobal);

// Withdraws a move asked for by startFrom() that the window manager has not
// taken up: the button came up in our window first, so the window manager
// never saw it, and would go on moving the window after the button is up.
void cancel(QWindow* window);

} // namespace systemmove
