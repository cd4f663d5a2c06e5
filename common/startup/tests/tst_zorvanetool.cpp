#include "common/startup/cachedicon.h"
#include "common/startup/pngpixmap.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "testing/guiapplicationtestmain.h"
#include "testing/zorvaneglobalsfixture.h"

#include <zlib.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A tool that answers to its canonical name and to a list of other names.
class NamedTool : public ZorvaneTool
{
public:
    NamedTool(const QString &canonical, const QStringList &names)
        : m_canonical(canonical)
        , m_names(names)
    {
    }

    bool isNamed(const QString &name) const override
    {
        // Replaces the base class's test, which knows the canonical name alone; the further names
        // are what the lookup and equality tests need.
        return name == m_canonical || m_names.contains(name);
    }
    QString getCanonicalName() const override { return m_canonical; }
    QString getFriendlyName() const override { return QStringLiteral("Friendly ") + m_canonical; }

private:
    QString m_canonical;
    QStringList m_names;
};

// Makes a square icon of one solid colour where the icon lookup expects it: size 32 and name
// "only32" give "32x32/only32.png" below the directory. The single colour lets a test tell from
// one pixel which file was drawn. False means the folder or the file could not be written.
bool writeIcon(const QString &dir, int size, const QString &name, const QColor &colour = Qt::red)
{
    const QString sub = QStringLiteral("%1x%1").arg(size);
    if (!QDir(dir).mkpath(sub))
        return false;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(QDir(dir).filePath(sub + QLatin1Char('/') + name + QStringLiteral(".png")));
}

bool writeBrokenIcon(const QString &dir, int size, const QString &name)
{
    const QString sub = QStringLiteral("%1x%1").arg(size);
    QFile file(QDir(dir).filePath(sub + QLatin1Char('/') + name + QStringLiteral(".png")));
    // The order counts: the folder has to exist before the file in it can be opened. The bytes
    // start like a PNG's signature but no picture follows, so the file is found by its name and
    // fails only when it is decoded.
    return QDir(dir).mkpath(sub) && file.open(QIODevice::WriteOnly)
        && file.write("\x89PNG truncated") > 0;
}

} // namespace

// The tools are members, so they outlive the slots that look them up through raw pointers. When
// the test object goes, each one takes itself out of the registry in its base destructor.
class TestZorvaneTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void forName_data();
    void forName();
    void canonicalNamesInRegistrationOrder();
    void equality_data();
    void equality();
    void currentToolSetters();
    void cmdLineHeader_data();
    void cmdLineHeader();

    void iconFromOneSize();
    void iconFoundOnLaterCall();
    void iconWithoutName();
    void iconPixmapFromBestFile_data();
    void iconPixmapFromBestFile();
    void iconPassesOverBrokenFile();
    void pngPixmapReads();
    void plainPngReadsAsQtDoes_data();
    void plainPngReadsAsQtDoes();
    void plainPngLeavesOtherKindsToQt_data();
    void plainPngLeavesOtherKindsToQt();
    void plainPngRefusesDamagedBytes();

private:
    // Registered first and second, as start-up registers the debugger and
    // then the profiler; the third shares a name with the first.
    NamedTool m_debugger {QStringLiteral("kiv"),
                          {QStringLiteral("debugger"), QStringLiteral("debug")}};
    NamedTool m_profiler {QStringLiteral("lum"),
                          {QStringLiteral("profiler"), QStringLiteral("shared")}};
    // Shares the name "shared" with "lum", which is registered before it; this is the pair that
    // shows which tool wins.
    NamedTool m_late {QStringLiteral("late"), {QStringLiteral("shared")}};
};

void TestZorvaneTool::initTestCase()
{
    // This order is what the tests check: it decides the list of canonical names and the winner of
    // a shared name.
    ZorvaneTool::registerTool(&m_debugger);
    ZorvaneTool::registerTool(&m_profiler);
    ZorvaneTool::registerTool(&m_late);
}

void TestZorvaneTool::cleanupTestCase()
{
    // Leaves no pointer to a member of this object as the current tool.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void TestZorvaneTool::forName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // canonical name, empty for none

    QTest::newRow("canonical") << "kiv"
                               << "kiv";
    QTest::newRow("alias") << "debug"
                           << "kiv";
    QTest::newRow("second tool") << "profiler"
                                 << "lum";
    QTest::newRow("case matters") << "Debugger"
                                  << "";
    QTest::newRow("unknown") << "editor"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // The search passes "kiv", which does not have the name, and stops at "lum" before it reaches
    // "late".
    QTest::newRow("first registered wins a shared name") << "shared"
                                                         << "lum";
}

void TestZorvaneTool::forName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const ZorvaneTool *tool = ZorvaneTool::forName(name);
    if (expected.isEmpty())
        QCOMPARE(tool, nullptr);
    else
        QVERIFY(tool && tool->getCanonicalName() == expected);
}

void TestZorvaneTool::canonicalNamesInRegistrationOrder()
{
    QCOMPARE(ZorvaneTool::getRegisteredCanonicalNames(),
             (QStringList {QStringLiteral("kiv"), QStringLiteral("lum"), QStringLiteral("late")}));
    QCOMPARE(ZorvaneTool::registeredTools().size(), 3);
    QCOMPARE(ZorvaneTool::registeredTools().first(), &m_debugger);
}

void TestZorvaneTool::equality_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("rightNames");
    QTest::addColumn<bool>("equal");

    // The comparison runs one way. Here a is "kiv" and b is "other" with the alias "kiv", so a ==
    // b holds, while b == a would ask a for "other" and fail.
    QTest::newRow("other answers to the canonical name") << "kiv" << QStringList {"kiv"} << true;
    QTest::newRow("other answers only to aliases") << "kiv" << QStringList {"debug"} << false;
}

void TestZorvaneTool::equality()
{
    QFETCH(QString, left);
    QFETCH(QStringList, rightNames);
    QFETCH(bool, equal);

    // Neither tool is registered: equality needs the two objects and not the registry.
    const NamedTool a(left, {});
    const NamedTool b(QStringLiteral("other"), rightNames);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestZorvaneTool::currentToolSetters()
{
    ZorvaneTool::setInitialTool(&m_debugger);
    QCOMPARE(ZorvaneTool::currentTool(), &m_debugger);
    ZorvaneTool::setToolFromDelayedSwitch(&m_profiler);
    QCOMPARE(ZorvaneTool::currentTool(), &m_profiler);
    // Back to null, so that the following slots start with no current tool.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    QCOMPARE(ZorvaneTool::currentTool(), nullptr);
}

void TestZorvaneTool::cmdLineHeader_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("expected");

    QTest::newRow("version setting")
        << QByteArray("9.8.7") << "Tavrel Strix 9.8.7 - Friendly kiv\n";
    QTest::newRow("empty version setting") << QByteArray("") << "Tavrel Strix  - Friendly kiv\n";
}

void TestZorvaneTool::cmdLineHeader()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, expected);

    // The header takes its version from a cached environment, so the cache is dropped after the
    // variable is set, or the old value would be used. It is dropped again after the variable is
    // removed, or this version would stay for later tests. The comparison comes last because a
    // failing QCOMPARE returns at once and would skip the clean-up.
    qputenv("STRIX_VERSION", version);
    discardEnvCache();
    const QString header = m_debugger.getCmdLineHeader();
    qunsetenv("STRIX_VERSION");
    discardEnvCache();
    QCOMPARE(header, expected);
}

void TestZorvaneTool::iconFromOneSize()
{
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    const QString icons = fixture.globals()->iconsPath();
    QVERIFY(writeIcon(icons, 32, QStringLiteral("only32")));

    const QIcon icon = CachedIcon(QStringLiteral("only32")).icon();
    QVERIFY(!icon.isNull());
    // Exactly one size is listed: folders without the file add nothing.
    QCOMPARE(icon.availableSizes(), (QList<QSize> {QSize(32, 32)}));
}

void TestZorvaneTool::iconFoundOnLaterCall()
{
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    // The same object is asked before and after the files appear. An empty result must therefore
    // not be remembered, or an icon asked for too early would stay empty.
    const CachedIcon cached(QStringLiteral("later"));
    QVERIFY(cached.icon().isNull());

    QVERIFY(writeIcon(fixture.globals()->iconsPath(), 16, QStringLiteral("later")));
    QVERIFY(writeIcon(fixture.globals()->iconsPath(), 48, QStringLiteral("later")));
    const QIcon icon = cached.icon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes().size(), 2);
}

void TestZorvaneTool::iconWithoutName()
{
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(CachedIcon(QString()).icon().isNull());
}

void TestZorvaneTool::iconPixmapFromBestFile_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QColor>("colour");

    // Files of 16 (red), 48 (green) and 128 (blue).
    QTest::newRow("exact small") << 16 << 16 << QColor(Qt::red);
    // No file has 32 pixels. The smallest one that is not too small is 48, so the green picture is
    // drawn and shrunk to 32; red would mean that the 16 file had been stretched.
    QTest::newRow("between: next bigger, scaled down") << 32 << 32 << QColor(Qt::green);
    QTest::newRow("exact middle") << 48 << 48 << QColor(Qt::green);
    QTest::newRow("below the smallest") << 8 << 8 << QColor(Qt::red);
    QTest::newRow("above the biggest: never scaled up") << 300 << 128 << QColor(Qt::blue);
}

void TestZorvaneTool::iconPixmapFromBestFile()
{
    QFETCH(int, asked);
    QFETCH(int, shown);
    QFETCH(QColor, colour);

    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    const QString icons = fixture.globals()->iconsPath();
    QVERIFY(writeIcon(icons, 16, QStringLiteral("three"), Qt::red));
    QVERIFY(writeIcon(icons, 48, QStringLiteral("three"), Qt::green));
    QVERIFY(writeIcon(icons, 128, QStringLiteral("three"), Qt::blue));

    const QIcon icon = CachedIcon(QStringLiteral("three")).icon();
    // Sizes are listed from the biggest to the smallest, whatever the order in which the files
    // were written.
    QCOMPARE(icon.availableSizes(), (QList<QSize> {QSize(128, 128), QSize(48, 48), QSize(16, 16)}));
    // The size announced beforehand must agree with the pixmap delivered below: a request for 300
    // announces 128 and gets 128.
    QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(shown, shown));
    const QImage image = icon.pixmap(QSize(asked, asked)).toImage();
    QCOMPARE(image.size(), QSize(shown, shown));
    // The middle pixel is enough, since shrinking a picture of one colour does not change it.
    QCOMPARE(image.pixelColor(shown / 2, shown / 2), colour);

    // Another mode is drawn from the same file as an icon of that file
    // alone draws it.
    const int file = colour == QColor(Qt::red) ? 16 : colour == QColor(Qt::green) ? 48 : 128;
    // An icon made by Qt from the chosen file alone, as the reference. For a request of 32 that is
    // "48x48/three.png", so both icons have to shrink the same picture before the disabled look is
    // compared.
    const QIcon alone(QStringLiteral("%1/%2x%2/three.png").arg(icons).arg(file));
    QCOMPARE(icon.pixmap(QSize(asked, asked), QIcon::Disabled).toImage(),
             alone.pixmap(QSize(asked, asked), QIcon::Disabled).toImage());
}

void TestZorvaneTool::iconPassesOverBrokenFile()
{
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    const QString icons = fixture.globals()->iconsPath();
    // The broken file is the exact match for the request below, so it is the first choice and has
    // to be given up for the 48 one.
    QVERIFY(writeBrokenIcon(icons, 32, QStringLiteral("broken")));
    QVERIFY(writeIcon(icons, 48, QStringLiteral("broken"), Qt::green));
    QVERIFY(writeBrokenIcon(icons, 16, QStringLiteral("allbroken")));

    const QIcon icon = CachedIcon(QStringLiteral("broken")).icon();
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.pixelColor(16, 16), QColor(Qt::green));
    // Read after the pixmap was drawn: by then the file that could not be decoded is no longer
    // listed as a size.
    QCOMPARE(icon.availableSizes(), (QList<QSize> {QSize(48, 48)}));

    const QIcon none = CachedIcon(QStringLiteral("allbroken")).icon();
    QVERIFY(none.pixmap(QSize(16, 16)).isNull());
    // The pixmap is asked for first, so this looks at an icon whose one file has already been
    // tried and found unreadable.
    QVERIFY(none.isNull());
}

void TestZorvaneTool::pngPixmapReads()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    // The first picture is 6 by 4 and blue, the second 3 by 3 and green, so both size and colour
    // tell which one was returned.
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(png, "PNG"));
    QPixmap pixmap = pngPixmap(png);
    QCOMPARE(pixmap.size(), QSize(6, 4));
    QCOMPARE(pixmap.toImage().pixelColor(1, 1), QColor(Qt::blue));

    // Rewritten, the file is read again.
    image = QImage(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QFile::remove(png);
    QVERIFY(image.save(png, "PNG"));
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Both saves can fall within one step of the file system's clock. Moving the time a minute
    // ahead makes sure that the new file differs from the old one in its modification time. Qt
    // sets the time through an open file, hence the open() before it.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                             QFileDevice::FileModificationTime));
    file.close();
    pixmap = pngPixmap(png);
    QCOMPARE(pixmap.size(), QSize(3, 3));
    QCOMPARE(pixmap.toImage().pixelColor(1, 1), QColor(Qt::green));

    // Another format under a PNG's name still reads.
    const QString bmp = dir.filePath(QStringLiteral("really-a-bitmap.png"));
    QVERIFY(image.save(bmp, "BMP"));
    QCOMPARE(pngPixmap(bmp).size(), QSize(3, 3));

    // Neither a missing file nor one of no picture gives one.
    QVERIFY(pngPixmap(dir.filePath(QStringLiteral("missing.png"))).isNull());
    QFile text(dir.filePath(QStringLiteral("text.png")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
    text.close();
    QVERIFY(pngPixmap(text.fileName()).isNull());

    // Converted where it was read, a picture with every alpha and colour
    // step gives the pixels of the plain conversion of a copy.
    QImage steps(256, 3, QImage::Format_ARGB32);
    // The width of 256 gives each value from 0 to 255 its own column. In the first row alpha rises
    // with the colours, in the second it falls while green rises, and the third is opaque grey. At
    // x = 100 the first row holds red 100, green 155, blue 50 and alpha 100.
    for (int x = 0; x < 256; ++x) {
        steps.setPixel(x, 0, qRgba(x, 255 - x, x / 2, x));
        steps.setPixel(x, 1, qRgba(255, x, 0, 255 - x));
        steps.setPixel(x, 2, qRgba(x, x, x, 255));
    }
    const QString stepsPng = dir.filePath(QStringLiteral("steps.png"));
    QVERIFY(steps.save(stepsPng, "PNG"));
    // A named constant, so fromImage() below has to copy it and cannot convert it in place.
    const QImage read(stepsPng);
    QCOMPARE(pngPixmap(stepsPng).toImage(), QPixmap::fromImage(read).toImage());
}

namespace {

// The image as Qt's PNG writer writes it, at the compression level.
QByteArray pngBytes(const QImage &image, int compression = 50)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(compression);
    // A failed write gives an empty array, which the tests catch before they use the bytes.
    return writer.write(image) ? bytes : QByteArray();
}

// The PNG without its chunks of that type (Qt's writer adds "pHYs", the
// resolution, to every picture).
QByteArray withoutChunk(const QByteArray &png, const QByteArray &type)
{
    // Copies the eight signature bytes, then walks chunk by chunk. A chunk is a four-byte length,
    // a four-byte type, the data and a four-byte checksum, so it takes up its length plus 12;
    // "pHYs" with 9 data bytes removes 21. Kept chunks are copied whole and their checksums still
    // match. The input has to be a well-formed PNG, since the lengths are taken as they stand.
    QByteArray kept = png.left(8);
    for (int at = 8; at + 12 <= png.size();) {
        const auto *bytes = reinterpret_cast<const uchar *>(png.constData()) + at;
        // PNG stores numbers with the highest byte first. The bytes are widened to unsigned before
        // the shift so that a high bit does not run into a sign.
        const int length = int(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16
                               | quint32(bytes[2]) << 8 | bytes[3]);
        if (png.mid(at + 4, 4) != type)
            kept += png.mid(at, length + 12);
        at += length + 12;
    }
    return kept;
}

// What Qt's own PNG reader makes of the bytes.
QImage qtPng(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Naming the format keeps Qt from trying its other readers on the bytes. A failed read comes
    // back as a null image.
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// Noise, or rows that repeat and run, so that the writer picks every
// filter PNG has.
QImage randomImage(QImage::Format format, QSize size, quint32 seed, bool smooth)
{
    // A fixed seed gives the same pixels in each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The mask wraps the ramp at 256: in the smooth case x = 100, y = 0 gives 300 & 255 =
            // 44.
            const int r = smooth ? (x * 3 + y) & 255 : random.bounded(256);
            const int g = smooth ? (y * 5) & 255 : random.bounded(256);
            // Even a smooth image gets random blue in rows 0, 3, 6 and so on, which puts noisy
            // rows between the regular ones.
            const int b = smooth && y % 3 ? (x + y) & 255 : random.bounded(256);
            const int a = smooth ? (x * 7) & 255 : random.bounded(256);
            // A format without alpha gets 255 whatever was computed above.
            image.setPixel(x, y, qRgba(r, g, b, format == QImage::Format_RGB32 ? 255 : a));
        }
    }
    return image;
}

} // namespace

void TestZorvaneTool::plainPngReadsAsQtDoes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("compression");
    // From a single pixel to wide and tall shapes, with odd widths among them. Two formats, six
    // sizes, two patterns and three compression levels make 72 rows, each with its own seed, and
    // the clear picture below is one more.
    const QSize sizes[] = {{1, 1}, {2, 3}, {17, 5}, {64, 64}, {300, 7}, {5, 200}};
    quint32 seed = 1;
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        for (const QSize &size : sizes) {
            for (bool smooth : {false, true}) {
                for (int compression : {0, 50, 100}) {
                    QTest::addRow("%s %dx%d %s level %d",
                                  format == QImage::Format_ARGB32 ? "RGBA" : "RGB",
                                  size.width(), size.height(), smooth ? "smooth" : "noise",
                                  compression)
                        << randomImage(format, size, seed++, smooth) << compression;
                }
            }
        }
    }
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("all clear") << clear << 50;
}

void TestZorvaneTool::plainPngReadsAsQtDoes()
{
    QFETCH(QImage, image);
    QFETCH(int, compression);
    const QByteArray written = pngBytes(image, compression);
    QVERIFY(!written.isEmpty());
    const QByteArray bytes = withoutChunk(written, "pHYs");
    // Shows that the chunk was there and is gone. With it left in, plainPngImage() would decline
    // the picture and the comparison would have nothing to compare.
    QVERIFY(bytes.size() < written.size());
    const QImage expected = qtPng(bytes);
    QVERIFY(!expected.isNull());
    const QImage read = plainPngImage(bytes);
    QVERIFY(!read.isNull());
    // Format and size come first, so that a mismatch is reported as such before the pixels are
    // compared.
    QCOMPARE(read.format(), expected.format());
    QCOMPARE(read.size(), expected.size());
    QCOMPARE(read, expected);
    QCOMPARE(QPixmap::fromImage(read).toImage(), QPixmap::fromImage(expected).toImage());
}

void TestZorvaneTool::plainPngLeavesOtherKindsToQt_data()
{
    QTest::addColumn<QImage>("image");
    // Whether the writer's resolution chunk stays.
    QTest::addColumn<bool>("resolution");
    QImage argb = randomImage(QImage::Format_ARGB32, QSize(9, 4), 77, false);
    QTest::newRow("palette") << argb.convertToFormat(QImage::Format_Indexed8) << false;
    QTest::newRow("grey") << argb.convertToFormat(QImage::Format_Grayscale8) << false;
    QTest::newRow("16 bits a sample") << argb.convertToFormat(QImage::Format_RGBA64) << false;
    // Works on a copy, so the text does not get into the last row, whose one peculiarity must be
    // the resolution chunk.
    QImage withText = argb;
    withText.setText(QStringLiteral("Title"), QStringLiteral("words"));
    QTest::newRow("text") << withText << false;
    QTest::newRow("resolution") << argb << true;
}

void TestZorvaneTool::plainPngLeavesOtherKindsToQt()
{
    QFETCH(QImage, image);
    QFETCH(bool, resolution);
    const QByteArray written = pngBytes(image);
    QVERIFY(written.contains("pHYs"));
    const QByteArray bytes = resolution ? written : withoutChunk(written, "pHYs");
    // Qt can read the bytes, so the null image below means that the kind was declined and not that
    // the picture was bad.
    QVERIFY(!qtPng(bytes).isNull());
    QVERIFY(plainPngImage(bytes).isNull());
}

void TestZorvaneTool::plainPngRefusesDamagedBytes()
{
    const QByteArray bytes =
            withoutChunk(pngBytes(randomImage(QImage::Format_ARGB32, QSize(23, 11), 5, true)),
                         "pHYs");
    // The whole picture has to read first; otherwise the refusals below would prove nothing.
    QVERIFY(!plainPngImage(bytes).isNull());
    QVERIFY(plainPngImage(QByteArray()).isNull());
    QVERIFY(plainPngImage(QByteArrayLiteral("no picture")).isNull());
    // Cut anywhere, it gives nothing.
    for (int length = 0; length < bytes.size(); ++length)
        QVERIFY2(plainPngImage(bytes.left(length)).isNull(), qPrintable(QString::number(length)));
    // A changed byte anywhere after the signature breaks a chunk's checksum.
    QRandomGenerator random(11);
    for (int i = 0; i < 500; ++i) {
        QByteArray damaged = bytes;
        // Picks from byte 8 to the last one, leaving the signature alone. The mask in the next
        // step lies between 1 and 255, never 0, so the byte really changes.
        const int at = 8 + random.bounded(damaged.size() - 8);
        damaged[at] = char(damaged.at(at) ^ (1 + random.bounded(255)));
        QVERIFY2(plainPngImage(damaged).isNull(), qPrintable(QString::number(at)));
    }
    // Sizes of no room, or of more pixels than it reads, give nothing.
    const auto withHeader = [&](quint32 width, quint32 height) {
        // Rewrites the size in the header chunk and repairs its checksum. The width lies at bytes
        // 16 to 19, the height at 20 to 23, both highest byte first, so 23 is stored as 0, 0, 0,
        // 23.
        QByteArray changed = bytes;
        for (int i = 0; i < 4; ++i) {
            changed[16 + i] = char(width >> (24 - 8 * i));
            changed[20 + i] = char(height >> (24 - 8 * i));
        }
        // The checksum covers the chunk's type and its 13 data bytes, hence 17 bytes from offset
        // 12, and is stored right after them at offset 29. Without the repair, each changed header
        // would be refused for its checksum and the sizes would never be looked at.
        const quint32 crc = crc32(crc32(0, nullptr, 0),
                                  reinterpret_cast<const uchar *>(changed.constData()) + 12, 17);
        for (int i = 0; i < 4; ++i)
            changed[29 + i] = char(crc >> (24 - 8 * i));
        return changed;
    };
    // Writing the true size back must leave a readable picture, which shows that the helper itself
    // breaks nothing.
    QVERIFY(!plainPngImage(withHeader(23, 11)).isNull());
    QVERIFY(plainPngImage(withHeader(0, 11)).isNull());
    // The data holds 11 rows, so a header that promises 12 must be refused.
    QVERIFY(plainPngImage(withHeader(23, 12)).isNull());
    QVERIFY(plainPngImage(withHeader(0xffffffffu, 0xffffffffu)).isNull());
    // 8192 by 4096 is 33554432 pixels: over the limit, though neither side is extreme.
    QVERIFY(plainPngImage(withHeader(1u << 13, 1u << 12)).isNull());
}

// Pixmaps need a GUI application, so a core one would not do here.
GUI_APPLICATION_TEST_MAIN(TestZorvaneTool)
#include "tst_zorvanetool.moc"
