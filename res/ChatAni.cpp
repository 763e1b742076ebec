// SPDX-License-Identifier: GPL-3.0-or-later
// The activity animation strip and the program's other pictures.
#include "res/ChatAni.h"

#include <cstring>

// The pictures are compiled into the static library, which links them only when asked to.
// The macro declares the resource's init function and so must stand outside any namespace.
static void initPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
constexpr QRgb Silver = qRgb(192, 192, 192);
// The program icons' background; none of them draws with it.
constexpr QRgb IconTransparent = qRgb(255, 0, 255);

int startCount = 0;
QImage strip;

QImage loadPicture(const QString &name)
{
    initPictures();
    QImage image(QStringLiteral(":/pictures/") + name);
    Q_ASSERT_X(!image.isNull(), "loadPicture", qPrintable(name));
    return image;
}

QPixmap transparentWhere(const QImage &image, QRgb key)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(argb);
}

QPixmap glyph(const QString &name)
{
    const QImage image = loadPicture(name);
    return transparentWhere(image, image.pixel(0, image.height() - 1));
}
} // namespace

void ChatAniStart()
{
    if (startCount++ > 0)
        return;
    strip = loadPicture(QStringLiteral("AniStrip.bmp"));
    // Copies move whole bytes of pixels; a 16-colour picture loads as 8 bits a pixel.
    Q_ASSERT(strip.depth() >= 8);
}

void ChatAniEnd()
{
    Q_ASSERT(startCount > 0);
    if (startCount == 0 || --startCount > 0)
        return;
    strip = QImage();
}

bool AniStripLoaded()
{
    return startCount > 0;
}

const QImage &AniStrip()
{
    Q_ASSERT_X(startCount > 0, "AniStrip", "used outside ChatAniStart/ChatAniEnd");
    return strip;
}

QImage copyStripArea(int x, int y)
{
    const QImage &source = AniStrip();
    QImage area(AniCellSize, AniCellSize, source.format());
    area.setColorTable(source.colorTable());
    area.fill(QColor(Silver));
    const QRect inside = QRect(x, y, AniCellSize, AniCellSize).intersected(source.rect());
    const int bytesPerPixel = source.depth() / 8;
    for (int row = inside.top(); row <= inside.bottom(); ++row)
        std::memcpy(area.scanLine(row - y) + (inside.left() - x) * bytesPerPixel,
                    source.constScanLine(row) + inside.left() * bytesPerPixel,
                    static_cast<size_t>(inside.width() * bytesPerPixel));
    return area;
}

QPixmap listenGlyph()
{
    return glyph(QStringLiteral("ListenGlyph.bmp"));
}

QPixmap aboutPicture()
{
    return glyph(QStringLiteral("AboutPicture.bmp"));
}

QPixmap connectGlyph()
{
    return glyph(QStringLiteral("ConnectGlyph.bmp"));
}

QIcon programIcon(ProgramKind kind)
{
    const QString name = kind == ProgramKind::ClientOnly ? QStringLiteral("OmbrelinIcon.bmp")
                                                         : QStringLiteral("FendrakeIcon.bmp");
    return QIcon(transparentWhere(loadPicture(name), IconTransparent));
}
