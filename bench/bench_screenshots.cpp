// The screenshot scripts' costly steps: framing a whole-window picture with
// its title (drawn large and scaled down) beside a peer that draws the
// whole title area large, as the plain method does; and giving the debugger
// window a made-up session of 512 processes in 5 groups and taking it away,
// beside a peer that only makes 512 objects and 5 sets of ranks.
//
// Usage: screenshots [repeats]
// Links: strix-screenshots-debugger strix-testing

#include "bench/benchutil.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/screenshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The plain method: the whole title area at sixteen times its size.
QPixmap plainTitle(const QPixmap &picture, const QString &title)
{
    // Every distance below comes from this font's line height h and from c, the width of its
    // U+2715 glyph, so changing the font moves the whole layout.
    const QFont font(QStringLiteral("Sans"), 10, 75, false);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const int c = metrics.horizontalAdvance(QChar(0x2715));
    const int width = picture.width() + 2;
    // One extra column on each side, h + 6 rows above the picture and one below: a 1280-pixel
    // picture gives a 1282-pixel frame.
    QPixmap framed(width, picture.height() + h + 7);
    QPainter painter(&framed);
    painter.drawPixmap(1, h + 6, picture);
    // The image leaves 2 * c + 3 pixels free at either end of the title row. At four bytes a
    // pixel, each final pixel costs 16 * 16 * 4 = 1024 bytes here, so memory grows with the width
    // of the picture.
    QImage text(16 * (width - 4 * c - 6), 16 * (h + 4), QImage::Format_RGB32);
    text.fill(QColor(85, 152, 215));
    QPainter textPainter(&text);
    QFont large = font;
    // Sixteen times the 10 points of the small font, to match the scale of the image.
    large.setPointSizeF(160);
    const QFontMetrics largeMetrics(large);
    QPainterPath path;
    // addText() takes the baseline, not the top of the text, hence the ascent added to the centred
    // top edge.
    path.addText((text.width() - largeMetrics.horizontalAdvance(title)) / 2,
                 largeMetrics.ascent() + (text.height() - largeMetrics.height()) / 2, large, title);
    QPainterPathStroker stroker;
    // The stroke lies half outside the glyph outline: 16 of its 32 pixels, which scale down to a
    // one-pixel rim. The white fill has to be drawn after it to cover the inner half.
    stroker.setWidth(32);
    textPainter.setBrush(QColor(54, 96, 138));
    textPainter.drawPath(stroker.createStroke(path));
    textPainter.setBrush(Qt::white);
    textPainter.drawPath(path);
    textPainter.end();
    painter.drawImage(2 * c + 3, 1,
                      text.scaled(text.width() / 16, text.height() / 16, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation));
    return framed;
}

class BenchTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    bool isDebugger() const override { return true; }
};

// Parses a command line of just the program name, within the constructor, so the object is ready
// for use once made.
class BenchParser : public InteractiveToolArgParser
{
public:
    BenchParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi() and is raised to 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QString title = QStringLiteral("Debugger - Tavrel Strix 26.1");

    QPixmap window(1280, 960);
    window.fill(Qt::gray);
    // VmHWM is a high-water mark that never falls, so each growth is the difference of two
    // successive readings. The plain method runs second, and its figure counts only what it adds
    // above the peak already reached.
    const qint64 peakBefore = statusKb("VmHWM:");
    const double frame = medianMs(repeats, [&] { Screenshots::decoratePixmap(window, title); });
    const qint64 peakFrame = statusKb("VmHWM:");
    const double plain = medianMs(repeats, [&] { plainTitle(window, title); });
    const qint64 peakPlain = statusKb("VmHWM:");
    std::printf("frame of a 1282-pixel picture: %.1f ms, peak growth %lld kB (goal: under "
                "100 ms and 32 MB); whole title area drawn large: %.1f ms, peak growth %lld kB; "
                "ratio %.2f\n",
                frame, peakFrame - peakBefore, plain, peakPlain - peakFrame,
                plain > 0 ? frame / plain : 0.0);
    QPixmap wide(3840, 100);
    wide.fill(Qt::gray);
    const double wideFrame = medianMs(repeats, [&] { Screenshots::decoratePixmap(wide, title); });
    std::printf("frame of a 3842-pixel picture: %.1f ms\n", wideFrame);

    // Declared before the configuration, so the directory is removed only after that object is
    // gone.
    QTemporaryDir dir;
    BenchTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    MainGUI::setDebuggerToolInstance(&tool);
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    BenchParser parser;
    auto logic = std::make_unique<KIVMainGUI>(*MainWindow::getWindow(), &parser);
    logic->init();
    logic->initMenuBar();
    logic->initWindowLayout();
    logic->buildDockContents();
    KIVScreenshots::HelloCProgram program(512);
    // The groups object lives for one call of the lambda, so each repeat times both its
    // construction and its destruction. The program is made once, outside the clock.
    const double session = medianMs(repeats, [&] {
        KIVScreenshots::EnsureProcessGroups groups(logic.get(), &program, 5);
    });
    const double peer = medianMs(repeats, [&] {
        std::vector<std::unique_ptr<QObject>> objects;
        std::vector<QSet<int>> sets(5);
        for (int rank = 0; rank < 512; ++rank) {
            auto object = std::make_unique<QObject>();
            object->setObjectName(QStringLiteral("/%1").arg(rank));
            objects.push_back(std::move(object));
            for (int k = 0; k < 5; ++k) {
                // Set k receives the multiples of k + 1: 512, 256, 171, 128 and 103 ranks.
                if (rank % (k + 1) == 0)
                    sets[k].insert(rank);
            }
        }
    });
    std::printf("made-up session of 512 processes in 5 groups, made and taken away: %.1f ms "
                "(goal: under 200 ms); 512 objects and 5 rank sets: %.2f ms; ratio %.1f\n",
                session, peer, peer > 0 ? session / peer : 0.0);
    // The logic was given a reference to the main window, so it goes first. The tool pointers are
    // cleared last, before the local tool they point to goes out of scope.
    logic.reset();
    MainWindow::destroyWindow();
    MainGUI::setDebuggerToolInstance(nullptr);
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    // The goals are only printed; a slow run still exits with 0.
    return 0;
}
