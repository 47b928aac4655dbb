#pragma once
// The one place where 8-bit book texts (Windows-1252) meet Qt's strings.

#include <QString>
#include <QUrl>

#include <string>
#include <string_view>

QString fromBook(std::string_view text);
std::string toBook(const QString& text);

// An address from the web engine as the page wrote it, in the 8-bit form in
// which the navigation handlers compare and keep addresses.
std::string bookAddress(const QUrl& url);

// A UTF-8 message of the core (error texts) as a QString.
inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
