// The size the main window opens at.
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"

#include "common/config/kivconfig.h"
#include "common/startup/argparser.h"
#include "common/utils/suiteenv.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace {

// Kept free around the window for its frame.
constexpr int kDecorationMargin = 40;

} // namespace

// Works from its arguments alone. The environment's text goes before the configured one, and that
// before the size hint. An empty fatalMessage means the size can be used.
MainGUI::WindowSize MainGUI::computeWindowSize(const QSize &available, bool interactive,
                                               const QString &environmentText,
                                               const QString &configuredText,
                                               const QSize &sizeHint, const QSize &minimumSize)
{
    WindowSize result;
    // A run without a user takes the whole available area, whatever the environment or the
    // configuration asks for.
    if (!interactive) {
        result.size = available;
        return result;
    }
    // "1200x800" or "1200,800"; fields past the second are ignored and a
    // field that is no number counts as 0.
    static const QRegularExpression separator(QStringLiteral("(,|x)"));
    const QString text = environmentText.isEmpty() ? configuredText : environmentText;
    int width = sizeHint.width();
    int height = sizeHint.height();
    if (!text.isEmpty()) {
        const QStringList fields = text.split(separator);
        // A single number sets only the width: "1200" keeps the hint's height.
        width = fields.value(0).toInt();
        if (fields.size() > 1)
            height = fields.at(1).toInt();
    }
    // On an available area of 1024x768, a wish for 1200x800 is cut to 984x728. The minimum is
    // applied afterwards, so it wins even where it is larger than the screen allows.
    QSize size(qMin(width, available.width() - kDecorationMargin),
               qMin(height, available.height() - kDecorationMargin));
    size = size.expandedTo(minimumSize);
    result.size = size;
    // Only a size demanded through the environment can fail; a configured one is adjusted
    // silently. In the example above 984x728 differs from 1200x800, so the message is filled in.
    // Negative numbers skip this test.
    if (!environmentText.isEmpty() && width >= 0 && height >= 0
        && size != QSize(width, height)) {
        result.fatalMessage
            = QString::asprintf("Unable to set main window size to %ix%i as required by "
                                "WINDOW_GEOMETRY=%s\n\tmin window size (minimumSizeHint): "
                                "%ix%i\n\tdesktop size: %ix%i (but leaving %i for window "
                                "decorations)\n\tproposed size: %ix%i\n",
                                width, height, qPrintable(environmentText),
                                minimumSize.width(), minimumSize.height(), available.width(),
                                available.height(), kDecorationMargin, size.width(),
                                size.height());
    }
    return result;
}

void MainGUI::initWindowLayout()
{
    Morphable::init();
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to measure against, and the window keeps its size.
    if (!screen)
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    // No parser at all counts as interactive.
    const WindowSize wanted = computeWindowSize(
        screen->availableGeometry().size(), !mArgParser || mArgParser->isInteractive(),
        suiteEnvText("WINDOW_GEOMETRY"), config ? config->getWindowSize() : QString(),
        mWindow.sizeHint(), mWindow.minimumSizeHint());
    if (!wanted.fatalMessage.isEmpty()) {
        // A size the user demanded cannot be honoured: say why and end the
        // program through its orderly shutdown, never with a half-sized
        // window.
        qCritical("%s", qPrintable(wanted.fatalMessage));
        quitWithExitCode(1);
        return;
    }
    mWindow.resize(wanted.size);
}

void MainGUI::resetWindowLayout() { }
