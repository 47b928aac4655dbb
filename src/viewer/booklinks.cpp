#include "viewer/booklinks.h"

#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

std::optional<QUrl> bookLinkRedirect(const QUrl& requested, const QString& bookFolder)
{
    if (bookFolder.isEmpty() || !requested.isLocalFile())
        return std::nullopt;
    // A backslash in a link arrives percent-encoded or as it was written,
    // depending on where it stands; either way it separates folders.
    QString local = requested.toLocalFile();
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QDir::cleanPath(QFileInfo(bookFolder).absoluteFilePath());
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!local.startsWith(prefix))
        return std::nullopt;
    if (QFileInfo(requested.toLocalFile()).isFile())
        return std::nullopt; // the name is right as it is
    const QByteArray relative = local.mid(prefix.size()).toUtf8();
    const std::optional<std::filesystem::path> found =
        palomith::findBookFile(palomith::pathFromUtf8(folder.toStdString()),
                               std::string_view(relative.constData(), static_cast<std::size_t>(relative.size())));
    if (!found)
        return std::nullopt;
    const std::u8string u8 = found->u8string();
    QUrl target = QUrl::fromLocalFile(QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size())));
    target.setQuery(requested.query());
    target.setFragment(requested.fragment());
    return target;
}
