#pragma once
// The frame a window manager will put around a window, asked for before the
// window is first shown.

#include <QMargins>

#include <optional>

class QWindow;

namespace frameextents {

// How long request() waits at most for the window manager's answer.
constexpr int kAnswerTimeoutMs = 1000;

// Asks the window manager which frame it will give `window` (a top level
// whose native window exists but is not yet shown) and waits for its answer,
// at most `timeoutMs`. The frame in logical pixels. Nothing where this
// cannot be asked (no X11, no window manager, or one that does not answer
// _NET_REQUEST_FRAME_EXTENTS) or no answer came in time.
std::optional<QMargins> request(QWindow* window, int timeoutMs = kAnswerTimeoutMs);

} // namespace frameextents
