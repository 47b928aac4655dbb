#pragma once
// Links written on Windows: a file:// address inside the book folder whose
// exact file name does not exist leads to the file whose name differs only
// in letter case, with backslashes taken as separators.

#include <QString>
#include <QUrl>

#include <optional>

// The address to load instead of `requested`: the book's file that it names
// in another letter case. Nothing when `requested` is no local file inside
// `bookFolder`, when the named file exists as written, or when no file
// matches; never an address outside the folder.
std::optional<QUrl> bookLinkRedirect(const QUrl& requested, const QString& bookFolder);
