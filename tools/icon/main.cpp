// halvane-icon: writes the program's own icon (Images::Program, the picture the frame and every
// window show) as PNG files for the desktop's icon theme. The build runs it so that the
// installed icons are always those the program draws.
//
//   halvane-icon DIR SIZE...
//
// writes DIR/<SIZE>x<SIZE>/apps/halvane.png for every SIZE, the layout of an icon theme
// ("hicolor"). Needs no screen: it draws on the offscreen platform unless another is set.

#include "images.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "halvane-icon: %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: halvane-icon DIR SIZE...\n", stderr);
        return 2;
    }
    const QDir root(args.first());
    for (const QString &text : args.mid(1)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            printError(QStringLiteral("a size is a number of pixels from 8 to 1024, not \"%1\"").arg(text));
            return 2;
        }
        const QString subdir = QStringLiteral("%1x%1/apps").arg(size);
        if (!root.mkpath(subdir)) {
            printError(QStringLiteral("%1 cannot be made").arg(root.filePath(subdir)));
            return 1;
        }
        // Painted on an image, not a pixmap: the same pixels whatever the platform.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Images::paintIcon(painter, Images::Program, QRectF(0, 0, size, size));
        }
        const QString file = root.filePath(subdir + QStringLiteral("/halvane.png"));
        if (!image.save(file, "PNG")) {
            printError(QStringLiteral("%1 cannot be written").arg(file));
            return 1;
        }
    }
    return 0;
}
