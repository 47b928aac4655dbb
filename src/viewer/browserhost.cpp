// What the viewer does on the web engine's events: command links, the last
// address, page styling, title, progress and the back/forward state.

#include "viewer/mainwindow.h"

#include "core/action_address.h"
#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/shell.h"
#include "viewer/webbrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

// Schemes the engine shows by itself. Anything else would be handed to the
// operating system, which book pages must not be able to do.
bool engineShows(const QString& scheme)
{
    static const QStringList shown = {
        QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("data"),
        QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("qrc"),
    };
    return shown.contains(scheme.toLower());
}

QString jsString(const QString& text)
{
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

bool Tform_apresentacao::showsBookPage() const
{
    const QUrl current = Web->url();
    if (!current.isLocalFile())
        return false;
    const QString page = QFileInfo(current.toLocalFile()).canonicalFilePath();
    const QString book = QDir(bookFolder()).canonicalPath();
    return !page.isEmpty() && !book.isEmpty() && page.startsWith(book + QLatin1Char('/'));
}

void Tform_apresentacao::WebBeforeNavigate2(const QUrl& url, bool, bool* cancel)
{
    const std::string text = bookAddress(url);
    if (!palomith::isActionAddress(text)) {
        if (engineShows(url.scheme())) {
            m_fields.last_url = text;
            return;
        }
        // Never shown, so not remembered either: Refresh reopens last_url,
        // and must not start the mail program again.
        *cancel = true;
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 && showsBookPage())
            Shell::current().openUrl(url);
        return;
    }
    *cancel = true;
    // Only the book's own pages steer the viewer.
    if (!showsBookPage())
        return;
    // WORKAROUND: the engine asks for this decision from inside its own
    // navigation code; commands that open modal boxes or close the window
    // must not run there, so they run as soon as the engine has returned.
    const std::string actions = palomith::decodeActionAddress(text);
    QTimer::singleShot(0, this, [this, actions] {
        Dialogs::guarded(this, [&] { palomith::executeActions(actions, *this); });
    });
}

void Tform_apresentacao::WebDocumentComplete(const QUrl& url)
{
    const std::string text = bookAddress(url);
    if (!palomith::isActionAddress(text))
        m_fields.last_url = text;

    if (m_fields.body_border_on) {
        ResetBodyBorder(Web);
        SetBodyBorderStyle(Web, m_fields.body_border_style);
        SetBodyBorderColor(Web, m_fields.body_border_color);
    }
    if (m_fields.scrollbar_colors_on)
        SetScrollbarColors(Web, m_fields.scrollbar_colors);
}

namespace {

// The body's border, set by a script on the top-level document. Without a
// document or a body nothing happens.
void setBodyStyle(WebBrowser* web, const char* property, const std::string& value)
{
    web->runScript(QStringLiteral("(function(){var b=document.body;if(!b)return;b.style.%1=%2;})();")
                       .arg(QLatin1String(property), jsString(fromBook(value))));
}

} // namespace

void ResetBodyBorder(WebBrowser* web)
{
    setBodyStyle(web, "borderStyle", std::string());
}

void SetBodyBorderStyle(WebBrowser* web, const std::string& style)
{
    setBodyStyle(web, "borderStyle", style);
}

void SetBodyBorderColor(WebBrowser* web, const std::string& colour)
{
    setBodyStyle(web, "borderColor", colour);
}

void SetScrollbarColors(WebBrowser* web, const std::array<std::string, 7>& colours)
{
    // The old scroll-bar properties, by name and in their order, for pages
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
    web->runScript(script, [web](const QVariant& result) {
        const QString error = result.toString();
        if (!error.isEmpty())
            Dialogs::error(web->window(), error);
    });
}
