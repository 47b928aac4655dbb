/*
 * Converts Windows-1252 book text to and from QString by way of UTF-8, the core converters' other
 * side.
 */
#include "viewer/booktext.h"

#include "core/action_address.h"
#include "core/cp1252.h"

QString fromBook(std::string_view text)
{
    return fromUtf8(palomith::cp1252ToUtf8(text));
}

std::string toBook(const QString& text)
{
    return palomith::utf8ToCp1252(text.toStdString());
}

std::string bookAddress(const QUrl& url)
{
    return palomith::utf8ToCp1252(palomith::recoverWrittenAddress(url.toEncoded().toStdString()));
}
