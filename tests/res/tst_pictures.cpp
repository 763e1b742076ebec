// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures: the animation strip's format, cells and motion, glyphs and icons.
#include "res/ChatAni.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <QtTest>

namespace {
// The three colours the strip may hold. Silver is its background: copyStripArea gives it for any
// pixel outside the strip, and listenGlyph turns it transparent. Black draws the arcs that the
// wave tests look for.
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb Silver = qRgb(192, 192, 192);
// Column offset of an arc's pixel from its middle column, for cell rows 7 to 17.
constexpr int ArcTop = 7;
// Entry i is the arc's column offset in row ArcTop + i, eleven rows in all. Row 7 lies two columns
// right of the middle, rows 10 to 14 lie on it and row 17 lies two right again, so both ends of
// each arc stand right of its middle.
constexpr int ArcShape[] = {2, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2};
// The ear ends at column 8; the waves lie right of it.
constexpr int WavesLeft = 9;

// Holds the strip loaded for the length of one test.
struct StripInUse
{
    // ChatAniStart loads the strip and the destructor's ChatAniEnd releases it, so each start
    // keeps its end even when a failing QCOMPARE returns from the test early.
    StripInUse() { ChatAniStart(); }
    ~StripInUse() { ChatAniEnd(); }
};

// Cells lie side by side along the strip and all start at row 0. With the cell size of 24 that the
// strip's 96 by 24 header implies, cell 3 at x 5 reads strip column 77.
QRgb cellPixel(int cell, int x, int y)
{
    return AniStrip().pixel(AniCellSize * cell + x, y);
}
} // namespace

// Each slot is one test case. A slot ending in _data fills the rows that QFETCH reads in the slot
// of the same name without the suffix, and that slot then runs once per row.
class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void stripResourceIsA16ColourDib_data();
    void stripResourceIsA16ColourDib();
    void stripPaletteIsTheStandardOne();
    void stripUsesOnlySilverBlackAndGrey();
    void arcsStandAtTheirColumns_data();
    void arcsStandAtTheirColumns();
    void nextFrameMovesEveryArcOnePixelLeft_data();
    void nextFrameMovesEveryArcOnePixelLeft();
    void copyReadsOnlyTheStrip_data();
    void copyReadsOnlyTheStrip();
    void listenGlyphIsCellTwoOnePixelUpAndLeft();
    void picturesAreTransparentAtTheirBackground_data();
    void picturesAreTransparentAtTheirBackground();
    void onlyTheLastEndReleasesTheStrip();
    void desktopIconsOfSize32AreTheWindowIcons_data();
    void desktopIconsOfSize32AreTheWindowIcons();
};

// Each row names a little-endian field by its byte offset and width. Offsets below 14 fall in the
// file header, and offsets 14 to 53 fall in the 40-byte info header after it.
void PicturesTest::stripResourceIsA16ColourDib_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("value");
    QTest::newRow("file signature") << 0 << 2 << qint64(0x4D42);
    QTest::newRow("file size") << 2 << 4 << qint64(14 + 1256);
    QTest::newRow("pixels offset") << 10 << 4 << qint64(14 + 40 + 64);
    QTest::newRow("header size") << 14 << 4 << qint64(40);
    QTest::newRow("width") << 18 << 4 << qint64(96);
    QTest::newRow("height, rows bottom-up") << 22 << 4 << qint64(24);
    QTest::newRow("planes") << 26 << 2 << qint64(1);
    QTest::newRow("bits per pixel") << 28 << 2 << qint64(4);
    QTest::newRow("no compression") << 30 << 4 << qint64(0);
    // 96 pixels at 4 bits make 48 bytes a row, already a multiple of four, so 24 rows take 1152
    // bytes. Adding the 40-byte header and the 64-byte palette of 16 four-byte entries gives the
    // 1256 bytes after the file header.
    QTest::newRow("image size") << 34 << 4 << qint64(1152);
    QTest::newRow("horizontal resolution") << 38 << 4 << qint64(0);
    QTest::newRow("vertical resolution") << 42 << 4 << qint64(0);
    // A count of zero colours means the palette holds all 16 entries a 4-bit image can index,
    // which the 64 bytes before the pixels fit.
    QTest::newRow("colours used") << 46 << 4 << qint64(0);
    QTest::newRow("important colours") << 50 << 4 << qint64(0);
}

void PicturesTest::stripResourceIsA16ColourDib()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(qint64, value);
    StripInUse inUse;
    QFile file(QStringLiteral(":/pictures/AniStrip.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The length is checked first, so every offset in the table lies inside the bytes read before
    // any field is taken.
    QCOMPARE(bytes.size(), 14 + 1256);
    const auto *field = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    // Two-byte fields are read unsigned and four-byte fields signed, so a negative, top-down
    // height would show as such instead of as a huge number.
    const qint64 actual =
        size == 2 ? qint64(qFromLittleEndian<quint16>(field)) : qFromLittleEndian<qint32>(field);
    QCOMPARE(actual, value);
}

void PicturesTest::stripPaletteIsTheStandardOne()
{
    const QRgb standard[16] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    StripInUse inUse;
    QFile file(QStringLiteral(":/pictures/AniStrip.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The palette follows the 14-byte file header and the 40-byte info header: 16 entries of four
    // bytes each.
    const QByteArray palette = file.readAll().mid(14 + 40, 64);
    QCOMPARE(palette.size(), 64);
    for (int i = 0; i < 16; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(palette.constData()) + 4 * i;
        // Entries are stored blue, green, red and a reserved byte, so the colour is built from the
        // first three in reverse order, and the fourth byte must be zero.
        QCOMPARE(qRgb(entry[2], entry[1], entry[0]), standard[i]);
        QCOMPARE(entry[3], uchar(0));
    }
}

void PicturesTest::stripUsesOnlySilverBlackAndGrey()
{
    StripInUse inUse;
    QCOMPARE(AniStrip().size(), QSize(AniCellSize * AniCellCount, AniCellSize));
    // QSet equality needs both sides alike, so every pixel must be one of the three colours and
    // each of the three must appear somewhere.
    QSet<QRgb> used;
    for (int y = 0; y < AniStrip().height(); ++y)
        for (int x = 0; x < AniStrip().width(); ++x)
            used.insert(AniStrip().pixel(x, y));
    QCOMPARE(used, (QSet<QRgb>{Silver, Black, Grey}));
}

void PicturesTest::arcsStandAtTheirColumns_data()
{
    // Arcs stand four columns apart and move one column left per cell. Cell 1's middles are cell
    // 0's minus one, with the arc at 9 gone into the ear, and cell 3 gains one at 22 from the
    // right.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QList<int>>("middles");
    QTest::newRow("cell 0, one arc touching the ear") << 0 << QList<int>{9, 13, 17, 21};
    QTest::newRow("cell 1") << 1 << QList<int>{12, 16, 20};
    QTest::newRow("cell 2") << 2 << QList<int>{11, 15, 19};
    QTest::newRow("cell 3, four whole arcs") << 3 << QList<int>{10, 14, 18, 22};
}

void PicturesTest::arcsStandAtTheirColumns()
{
    QFETCH(int, cell);
    QFETCH(QList<int>, middles);
    StripInUse inUse;
    for (int y = 0; y < AniCellSize; ++y) {
        QList<int> expected;
        // Only rows ArcTop to ArcTop + 10 hold arc pixels, so every other row of the waves area
        // must have no black at all. Arc pixels at or past the cell's right edge are not expected,
        // since they would lie in the next cell.
        if (y >= ArcTop && y < ArcTop + int(std::size(ArcShape)))
            for (int middle : middles)
                if (middle + ArcShape[y - ArcTop] < AniCellSize)
                    expected << middle + ArcShape[y - ArcTop];
        QList<int> black;
        // Scanning starts at WavesLeft, so the ear's black is never counted. Columns come out
        // ascending, the same order as the expected list, because the middles ascend and all share
        // one offset per row.
        for (int x = WavesLeft; x < AniCellSize; ++x)
            if (cellPixel(cell, x, y) == Black)
                black << x;
        // The message names the row, so a failure shows where the shapes differ.
        QVERIFY2(black == expected, qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

void PicturesTest::nextFrameMovesEveryArcOnePixelLeft_data()
{
    QTest::addColumn<int>("cell");
    for (int cell = 0; cell < AniCellCount; ++cell)
        QTest::addRow("cell %d to %d", cell, (cell + 1) % AniCellCount) << cell;
}

void PicturesTest::nextFrameMovesEveryArcOnePixelLeft()
{
    QFETCH(int, cell);
    // The modulo makes the last cell's next one cell 0, so the motion is also checked across the
    // wrap.
    const int next = (cell + 1) % AniCellCount;
    StripInUse inUse;
    // For each x from 11 to 21, the next cell's column x must equal this cell's column x + 1. For
    // example, cell 0's arc at middle 13 must stand at middle 12 in cell 1.
    for (int y = 0; y < AniCellSize; ++y) {
        // Left of the waves, the ear and the rest must be the same in every frame.
        for (int x = 0; x < WavesLeft; ++x)
            QCOMPARE(cellPixel(next, x, y), cellPixel(cell, x, y));
        // Between the arc that vanishes into the ear and the one that enters at the right edge.
        for (int x = 11; x <= 21; ++x)
            QCOMPARE(cellPixel(next, x, y), cellPixel(cell, x + 1, y));
    }
}

void PicturesTest::copyReadsOnlyTheStrip_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("cell 0") << QPoint(0, 0);
    // Cell 3 begins at column 72, three cells of 24 in.
    QTest::newRow("cell 3") << QPoint(72, 0);
    // From (25, 1), the area's last row reads strip row 24, one past the bottom.
    QTest::newRow("Listen button stopping, last row below the strip") << QPoint(25, 1);
    // In the 96 by 24 strip, this area's columns 16 to 23 lie past the right edge and its rows 0
    // to 4 lie above the top.
    QTest::newRow("past the right and upper edges") << QPoint(80, -5);
}

void PicturesTest::copyReadsOnlyTheStrip()
{
    QFETCH(QPoint, topLeft);
    StripInUse inUse;
    // Whatever the corner, the copy is one cell in size, and each pixel whose source lies outside
    // the strip must come out Silver.
    const QImage area = copyStripArea(topLeft.x(), topLeft.y());
    QCOMPARE(area.size(), QSize(AniCellSize, AniCellSize));
    for (int y = 0; y < AniCellSize; ++y)
        for (int x = 0; x < AniCellSize; ++x) {
            const QPoint source = topLeft + QPoint(x, y);
            const QRgb expected =
                AniStrip().rect().contains(source) ? AniStrip().pixel(source) : Silver;
            QCOMPARE(area.pixel(x, y), expected);
        }
}

void PicturesTest::listenGlyphIsCellTwoOnePixelUpAndLeft()
{
    StripInUse inUse;
    const QImage glyph = listenGlyph().toImage();
    QCOMPARE(glyph.size(), QSize(AniCellSize, AniCellSize));
    // The about picture must be the very same image as the glyph.
    QCOMPARE(aboutPicture().toImage(), glyph);
    // The last row and column are left out, since their source would lie one past cell 2's right
    // or bottom edge.
    for (int y = 0; y + 1 < AniCellSize; ++y)
        for (int x = 0; x + 1 < AniCellSize; ++x) {
            const QRgb strip = cellPixel(2, x + 1, y + 1);
            // Silver becomes fully transparent black, so the glyph's transparent pixels must also
            // carry zero colour bits.
            const QRgb expected = strip == Silver ? qRgba(0, 0, 0, 0) : strip;
            QCOMPARE(glyph.pixel(x, y), expected);
        }
}

void PicturesTest::picturesAreTransparentAtTheirBackground_data()
{
    // Each row gives a picture and its expected pixel size. The program icons are taken at 32 by
    // 32, one for each ProgramKind.
    QTest::addColumn<QPixmap>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Listen glyph") << listenGlyph() << QSize(24, 24);
    QTest::newRow("Connect glyph") << connectGlyph() << QSize(96, 24);
    QTest::newRow("Ombrelin icon")
        << programIcon(ProgramKind::ClientOnly).pixmap(32, 32) << QSize(32, 32);
    QTest::newRow("server-only icon")
        << programIcon(ProgramKind::ServerOnly).pixmap(32, 32) << QSize(32, 32);
    QTest::newRow("Fendrake icon")
        << programIcon(ProgramKind::Switchable).pixmap(32, 32) << QSize(32, 32);
}

void PicturesTest::picturesAreTransparentAtTheirBackground()
{
    QFETCH(QPixmap, picture);
    QFETCH(QSize, size);
    const QImage image = picture.toImage();
    QCOMPARE(image.size(), size);
    // The bottom-left pixel stands for the background and must be fully transparent.
    QCOMPARE(qAlpha(image.pixel(0, size.height() - 1)), 0);
    int opaque = 0;
    // Only alpha 255 counts, so a picture whose pixels are all translucent fails just as an empty
    // one does.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    QVERIFY(opaque > size.width()); // more than a stray line of the picture shows
}

void PicturesTest::onlyTheLastEndReleasesTheStrip()
{
    // No StripInUse is alive here, so the strip must start unloaded. That holds only if every
    // earlier test ended each start it made.
    QVERIFY(!AniStripLoaded());
    ChatAniStart();
    ChatAniStart();
    // Starts are counted. The first end after two starts leaves the strip loaded and whole, and
    // only the second end releases it.
    ChatAniEnd();
    QVERIFY(AniStripLoaded());
    QCOMPARE(AniStrip().size(), QSize(AniCellSize * AniCellCount, AniCellSize));
    ChatAniEnd();
    QVERIFY(!AniStripLoaded());
}

void PicturesTest::desktopIconsOfSize32AreTheWindowIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ProgramKind>("kind");
    QTest::newRow("Fendrake") << "Fendrake" << ProgramKind::Switchable;
    QTest::newRow("Ombrelin") << "Ombrelin" << ProgramKind::ClientOnly;
}

void PicturesTest::desktopIconsOfSize32AreTheWindowIcons()
{
    // The menu's icons are drawn from the same shapes as the window's, at several sizes.
    QFETCH(QString, name);
    QFETCH(ProgramKind, kind);
    // DESKTOP_ICONS is a string literal joined with the rest of the path at compile time, and %1
    // takes the program name. Both images are converted to ARGB32, so pixel() yields
    // unpremultiplied values of the same layout on both sides.
    const QImage desktop = QImage(QStringLiteral(DESKTOP_ICONS "/32x32/%1.png").arg(name))
                               .convertToFormat(QImage::Format_ARGB32);
    const QImage window =
        programIcon(kind).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(desktop.size(), QSize(32, 32));
    QCOMPARE(window.size(), QSize(32, 32));
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = desktop.pixel(x, y);
            const QRgb b = window.pixel(x, y);
            // Alpha must match at every pixel. Colour is compared only where alpha is not zero,
            // since a fully transparent pixel's colour bits never show.
            QCOMPARE(qAlpha(a), qAlpha(b));
            if (qAlpha(a) != 0) {
                QCOMPARE(qRgb(qRed(a), qGreen(a), qBlue(a)), qRgb(qRed(b), qGreen(b), qBlue(b)));
                ++opaque;
            }
        }
    }
    // More than half of the 1024 pixels must be visible, so two empty icons, equal in every alpha,
    // cannot pass.
    QVERIFY(opaque > 32 * 32 / 2);
}

// QTEST_MAIN builds a GUI application object when the test links Qt GUI, which QPixmap and QIcon
// need.
QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
