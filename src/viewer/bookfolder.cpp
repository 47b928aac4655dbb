/*
 * Decides whether a path or a local file URL lies inside one of a book's folders. The constructor
 * stores each folder both as cleaned absolute text and in canonical form. containsPath puts the
 * queried path through the same two forms and matches either against each root, whole components
 * only. contains rejects any URL that is not a local file.
 */
#include "viewer/bookfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString cleanAbsolute(const QString& path)
{
    // Relative paths become absolute against the current folder; "." and ".." and any trailing
    // slash are removed, and links are not resolved.
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Compared by whole path components: "/a/book2" is not under "/a/book".
bool under(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    if (path == root)
        return true;
    // Root "/" is used as its own prefix. Any other root gets a slash, so "/a/book/x" matches
    // "/a/book/" while "/a/book2" does not.
    return path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

} // namespace

BookFolder::BookFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString given = cleanAbsolute(folder);
        // canonicalPath is empty for a folder that does not exist, and the check below skips it.
        const QString canonical = QDir(given).canonicalPath();
        for (const QString& p : {given, canonical}) {
            if (!p.isEmpty() && !m_roots.contains(p))
                m_roots.append(p);
        }
    }
}

bool BookFolder::containsPath(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString given = cleanAbsolute(path);
    // Empty for a path that does not exist; under() then rejects it, leaving only the given form
    // to match.
    const QString canonical = QFileInfo(given).canonicalFilePath();
    for (const QString& root : m_roots) {
        if (under(given, root) || under(canonical, root))
            return true;
    }
    return false;
}

bool BookFolder::contains(const QUrl& url) const
{
    return url.isLocalFile() && containsPath(url.toLocalFile());
}
