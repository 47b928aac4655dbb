#include "viewer/viewerstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <functional>

namespace {

// An icon whose pictures are asked for only when it is first drawn or
// measured.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_make(std::move(make))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("palomith-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(m_make); }

private:
    const QIcon& icon()
    {
        if (!m_made) {
            m_icon = m_make();
            m_made = true;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

ViewerStyle::ViewerStyle() = default;

QIcon ViewerStyle::standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const
{
    if (picture != SP_ToolBarHorizontalExtensionButton && picture != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(picture, option, widget);
    // The arrow points the way the widget's text runs; the widget may be
    // gone by the time the button is drawn.
    QPointer<const QWidget> from(widget);
    const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    QPointer<QStyle> base(baseStyle());
    return QIcon(new DeferredIconEngine([base, picture, from, direction] {
        if (!base)
            return QIcon();
        QStyleOption shape;
        shape.direction = direction;
        return base->standardIcon(picture, &shape, from.data());
    }));
}

void useViewerStyle()
{
#ifndef Q_OS_MACOS
    // The macOS style is recognised by its class in places; it is left
    // on its own.
    QApplication::setStyle(new ViewerStyle);
#endif
}
