#pragma once
// The folders whose files are a book's own pages. Each folder counts both as
// it was given (through whatever symbolic links it was reached) and as its
// canonical path, and so does each page, so a book reached through links,
// or whose page folder is a link, is recognised either way.

#include <QString>
#include <QStringList>
#include <QUrl>

class BookFolder {
public:
    BookFolder() = default;
    explicit BookFolder(const QStringList& folders);

    // Whether `url` is a local file inside one of the folders.
    bool contains(const QUrl& url) const;
    bool containsPath(const QString& path) const;
    bool isEmpty() const { return m_roots.isEmpty(); }

private:
    QStringList m_roots; // absolute and cleaned, without a trailing slash
};
