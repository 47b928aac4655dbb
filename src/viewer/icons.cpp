#include "viewer/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

// The resources live in a static library, so nothing would pull their
// registration into the program unless it is asked for by name. The macro
// must be used outside any namespace.
static void registerViewerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr std::array<const char*, toolbarIconCount> kNames = {
    "0-home", "1-back", "2-forward", "3-refresh", "4-stop",
    "5-about", "6-exit", "7-print", "8-select-all", "9-copy",
};

void ensureResources()
{
    static const bool registered = [] {
        registerViewerResources();
        return true;
    }();
    (void)registered;
}

} // namespace

QString toolbarIconPath(int index)
{
    if (index < 0 || index >= toolbarIconCount)
        return {};
    ensureResources();
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kNames[index]));
}

QIcon toolbarIcon(int index)
{
    const QString path = toolbarIconPath(index);
    if (path.isEmpty())
        return {};
    // Drawn here with the SVG renderer rather than through the icon-engine
    // plug-in: loading and scanning the plug-ins costs start-up time.
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int side : {24, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
