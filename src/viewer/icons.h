#pragma once
// The ten tool-bar pictures, 24x24, by the index the tool bar's image list
// gives them: 0 home, 1 back, 2 forward, 3 refresh, 4 stop, 5 about, 6 exit,
// 7 print, 8 select all, 9 copy.

#include <QIcon>
#include <QString>

inline constexpr int toolbarIconCount = 10;

// Resource path of picture `index` drawn `side` pixels square
// (":/icons/0-home-24.png" ...); the pictures come in 24 and 48 pixels.
// Empty for an index outside 0..9 or another size.
QString toolbarIconPath(int index, int side = 24);

// Picture `index` as an icon; a null icon when the index is outside 0..9.
QIcon toolbarIcon(int index);
