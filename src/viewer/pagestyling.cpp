#include "viewer/pagestyling.h"

#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/webview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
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

// A colour of the book as CSS text. The text ends up inside a style sheet,
// so only what a colour can be written with passes: names, hex, and the
// functional forms with balanced brackets. Anything else (a ';', a brace, a
// quote, a comment) could end the declaration or the rule and is replaced
// by 'transparent'.
QString cssColour(const QString& text)
{
    int depth = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '#'
            || u == ',' || u == '.' || u == '%' || u == '+' || u == '-' || u == ' ';
        if (u == '(')
            ++depth;
        else if (u == ')' && --depth < 0)
            break;
        else if (!plain && u != ')')
            return QStringLiteral("transparent");
    }
    return depth == 0 ? text : QStringLiteral("transparent");
}

QString c(const std::array<std::string, 7>& colours, int index)
{
    return cssColour(fromBook(colours[static_cast<std::size_t>(index)]));
}

} // namespace

QString PageStyling::scrollbarStyleSheet(const std::array<QString, 7>& colours)
{
    const QString& face = colours[0];
    const QString& highlight = colours[1];
    const QString& light = colours[2];
    const QString& dark = colours[3];
    const QString& shadow = colours[4];
    const QString& track = colours[6];
    // The arrow glyph: an SVG triangle in the arrow colour. The colour is
    // percent-encoded, so none of its text can end the address or the
    // SVG's attribute.
    const QString fill = QString::fromLatin1(QUrl::toPercentEncoding(colours[5]));
    auto glyph = [&](const char* points) {
        return QStringLiteral("url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='7' height='7'%3E"
                              "%3Cpolygon points='%1' fill='%2'/%3E%3C/svg%3E\")")
            .arg(QLatin1String(points), fill);
    };
    // A raised part: 3D light then highlight on the top-left, dark shadow
    // then shadow on the bottom-right.
    const QString raised = QStringLiteral(
        "background-color:%1;border-style:solid;border-width:1px;border-color:%2 %3 %3 %2;"
        "box-shadow:inset 1px 1px 0 %4,inset -1px -1px 0 %5;box-sizing:border-box;")
        .arg(face, light, dark, highlight, shadow);
    // One button at each end of a bar; the engine would otherwise draw both
    // buttons at both ends.
    return QStringLiteral(
        "::-webkit-scrollbar{width:16px;height:16px;background-color:%1;}"
        "::-webkit-scrollbar-track{background-color:%1;}"
        "::-webkit-scrollbar-corner{background-color:%2;}"
        "::-webkit-scrollbar-thumb{%3}"
        "::-webkit-scrollbar-button{display:none;}"
        "::-webkit-scrollbar-button:single-button:vertical:decrement:start,"
        "::-webkit-scrollbar-button:single-button:vertical:increment:end,"
        "::-webkit-scrollbar-button:single-button:horizontal:decrement:start,"
        "::-webkit-scrollbar-button:single-button:horizontal:increment:end"
        "{display:block;width:16px;height:16px;%3background-repeat:no-repeat;background-position:center;}"
        "::-webkit-scrollbar-button:single-button:vertical:decrement:start{background-image:%4;}"
        "::-webkit-scrollbar-button:single-button:vertical:increment:end{background-image:%5;}"
        "::-webkit-scrollbar-button:single-button:horizontal:decrement:start{background-image:%6;}"
        "::-webkit-scrollbar-button:single-button:horizontal:increment:end{background-image:%7;}"
        "::-webkit-scrollbar-button:single-button:active{box-shadow:inset 1px 1px 0 %8;border-color:%8;}")
        .arg(track, face, raised, glyph("3.5,1 0,5 7,5"), glyph("0,2 7,2 3.5,6"), glyph("1,3.5 5,0 5,7"),
             glyph("2,0 6,3.5 2,7"), shadow);
}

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

    const QString css = scrollbarStyleSheet({c(colours, 0), c(colours, 1), c(colours, 2), c(colours, 3),
                                             c(colours, 4), c(colours, 5), c(colours, 6)});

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
