#include "viewer/icons.h"

#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr std::array<const char*, toolbarIconCount> kNames = {
    "0-home", "1-back", "2-forward", "3-refresh", "4-stop",
    "5-about", "6-exit", "7-print", "8-select-all", "9-copy",
};

// The sizes the pictures are drawn at while building (icons/bake.cpp).
constexpr int kSides[] = {24, 48};

} // namespace

QString toolbarIconPath(int index, int side)
{
    if (index < 0 || index >= toolbarIconCount || std::find(std::begin(kSides), std::end(kSides), side) == std::end(kSides))
        return {};
    return QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(kNames[index])).arg(side);
}

QIcon toolbarIcon(int index)
{
    if (index < 0 || index >= toolbarIconCount)
        return {};
    QIcon icon;
    for (const int side : kSides) {
        // Read as the PNG it is: a reader left to find the format itself
        // loads and asks every image-format plug-in first.
        QImageReader reader(toolbarIconPath(index, side), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}
