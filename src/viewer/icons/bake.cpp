// Build step: draws each tool-bar picture once, at 24 and 48 pixels, into
// PNG files that the viewer carries as resources, so that the viewer needs
// no SVG renderer and spends no start-up time drawing its pictures.
//
//   palomith_iconbake OUTDIR PICTURE.svg...   writes OUTDIR/NAME-24.png and
//                                             OUTDIR/NAME-48.png for each

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: palomith_iconbake OUTDIR PICTURE.svg...\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "palomith_iconbake: cannot make %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "palomith_iconbake: %s is not a picture it can draw\n", argv[i]);
            return 1;
        }
        for (const int side : {24, 48}) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            const QString target = out.filePath(QStringLiteral("%1-%2.png").arg(QFileInfo(source).completeBaseName()).arg(side));
            if (!image.save(target, "PNG")) {
                std::fprintf(stderr, "palomith_iconbake: cannot write %s\n", qPrintable(target));
                return 1;
            }
        }
    }
    return 0;
}
