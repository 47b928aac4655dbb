#pragma once
// The one place where 8-bit book texts (Windows-1252) meet Qt's strings.

#include <QString>

#include <string>
#include <string_view>

QString fromBook(std::string_view text);
std::string toBook(const QString& text);

// A UTF-8 message of the core (error texts) as a QString.
inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
