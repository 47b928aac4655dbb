#pragma once
// The ten tool-bar pictures, 24x24, by the index the tool bar's image list
// gives them: 0 home, 1 back, 2 forward, 3 refresh, 4 stop, 5 about, 6 exit,
// 7 print, 8 select all, 9 copy.

#include <QIcon>
#include <QString>

inline constexpr int toolbarIconCount = 10;

// Resource path of picture `index` (":/icons/0-home.svg" ...); empty when
// the index is outside 0..9.
QString toolbarIconPath(int index);

// Picture `index` as an icon; a null icon when the index is outside 0..9.
QIcon toolbarIcon(int index);
