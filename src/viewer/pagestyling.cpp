#include "viewer/pagestyling.h"

#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/webview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariant>

namespace {

QString jsString(const QString& text)
{
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// One property of the body's style; without a document or a body nothing
// happens.
void setBodyStyle(WebView& view, const char* property, const std::string& value)
{
    view.runScript(QStringLiteral("(function(){var b=document.body;if(!b)return;b.style.%1=%2;})();")
                       .arg(QLatin1String(property), jsString(fromBook(value))));
}

} // namespace

namespace PageStyling {

void apply(WebView& view, const PageStyle& style)
{
    if (style.bodyBorderOn) {
        resetBodyBorder(view);
        setBodyBorderStyle(view, style.bodyBorderStyle);
        setBodyBorderColor(view, style.bodyBorderColor);
    }
    if (style.scrollbarColorsOn)
        setScrollbarColors(view, style.scrollbarColors);
}

void resetBodyBorder(WebView& view)
{
    setBodyStyle(view, "borderStyle", std::string());
}

void setBodyBorderStyle(WebView& view, const std::string& style)
{
    setBodyStyle(view, "borderStyle", style);
}

void setBodyBorderColor(WebView& view, const std::string& colour)
{
    setBodyStyle(view, "borderColor", colour);
}

void setScrollbarColors(WebView& view, const std::array<std::string, 7>& colours)
{
    // The scroll-bar style properties by name and in this order, for pages
    // that read them; then scroll-bar styling the engine really draws, from
    // the same colours.
    static const std::pair<const char*, int> order[] = {
        {"scrollbarArrowColor", 5}, {"scrollbar3DLIGHTCOLOR", 2}, {"scrollbarDarkShadowColor", 3},
        {"scrollbarFaceColor", 0}, {"scrollbarHighlightColor", 1}, {"scrollbarShadowColor", 4},
        {"scrollbarTrackColor", 6},
    };
    QString puts;
    for (const auto& [name, index] : order)
        puts += QStringLiteral("s[%1]=%2;").arg(jsString(QLatin1String(name)), jsString(fromBook(colours[static_cast<std::size_t>(index)])));

    auto c = [&](int index) { return fromBook(colours[static_cast<std::size_t>(index)]); };
    const QString css = QStringLiteral(
        "::-webkit-scrollbar{width:16px;height:16px;background-color:%1;}"
        "::-webkit-scrollbar-track{background-color:%1;}"
        "::-webkit-scrollbar-thumb{background-color:%2;border-style:solid;border-width:1px;"
        "border-color:%3 %4 %4 %3;box-shadow:inset 1px 1px 0 %5,inset -1px -1px 0 %6;}"
        "::-webkit-scrollbar-button{display:block;height:16px;width:16px;background-color:%2;"
        "border-style:solid;border-width:1px;border-color:%3 %4 %4 %3;}"
        "::-webkit-scrollbar-button:vertical:decrement{background-image:linear-gradient(to top,transparent 55%,%7 55%,%7 70%,transparent 70%);}"
        "::-webkit-scrollbar-button:vertical:increment{background-image:linear-gradient(to bottom,transparent 55%,%7 55%,%7 70%,transparent 70%);}"
        "::-webkit-scrollbar-button:horizontal:decrement{background-image:linear-gradient(to left,transparent 55%,%7 55%,%7 70%,transparent 70%);}"
        "::-webkit-scrollbar-button:horizontal:increment{background-image:linear-gradient(to right,transparent 55%,%7 55%,%7 70%,transparent 70%);}"
        "::-webkit-scrollbar-corner{background-color:%1;}")
        .arg(c(6), c(0), c(1), c(3), c(2), c(4), c(5));

    const QString script = QStringLiteral(
        "(function(){try{var b=document.body;if(!b)return 'The page has no body to colour its scroll bars.';"
        "var s=b.style;%1"
        "var id='palomith-scrollbar-colours';var e=document.getElementById(id);"
        "if(!e){e=document.createElement('style');e.id=id;(document.head||document.documentElement).appendChild(e);}"
        "e.textContent=%2;return '';}catch(x){return String(x);}})();")
        .arg(puts, jsString(css));
    QPointer<WebView> guard(&view);
    view.runScript(script, [guard](const QVariant& result) {
        const QString error = result.toString();
        if (guard && !error.isEmpty())
            Dialogs::error(guard->window(), error);
    });
}

} // namespace PageStyling
