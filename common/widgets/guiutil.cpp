/*
 * Gathers free functions for windows: which modal window blocks input, which fixed-pitch font to
 * use, how wide a message box may get, which text colour reads on a background and how a count is
 * worded. Apart from one static pattern they keep no state; they ask Qt's application, screen and
 * font objects at each call, so answers can change while the program runs.
 */
#include "common/widgets/guiutil.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace GuiUtil {

QWidget *getBlockingWidget()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *blocking = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowModality() != Qt::NonModal)
            blocking = window;
    }
    return blocking;
}

bool isWindowBlocked()
{
    return getBlockingWidget() != nullptr;
}

namespace {
bool isFixedPitch(const QString &family)
{
    return QFontDatabase().isFixedPitch(family);
}
} // namespace

QFont getFixedWidthFont()
{
    QFont typewriter;
    typewriter.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    // defaultFamily answers for the style hint set above, not for the application's font.
    const QString family = typewriter.defaultFamily();
    if (isFixedPitch(family))
        return QFont(family);
    const QString courier = QStringLiteral("Courier New");
    if (isFixedPitch(courier))
        return QFont(courier);
    return QFont(family);
}

QFont getFixedWidthFont(const QString &family)
{
    if (isFixedPitch(family))
        return QFont(family);
    const QFont fallback = getFixedWidthFont();
    if (isFixedPitch(fallback.family()))
        return fallback;
    return QFont(family);
}

void applyLaunchDialogAttributes(QDialog *dialog)
{
    if (dialog)
        dialog->setWindowFlags(Qt::Sheet);
}

bool maybeHidesMpi(const QString &name)
{
    // Static, so the pattern is built once. The anchors demand the bare program name: python3.11
    // and python3-dbg match, /usr/bin/python3 does not.
    static const QRegularExpression launcher(QStringLiteral("^(numactl|python([2-3])?(")
                                             + QRegularExpression::escape(QStringLiteral("."))
                                             + QStringLiteral("[1-9]+)?(-dbg)?)$"));
    return launcher.match(name).hasMatch();
}

QScreen *messageBoxScreen(const QWidget &box)
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return box.screen() ? box.screen() : QGuiApplication::primaryScreen();
}

int messageBoxWidthLimit(const QWidget &box)
{
    const QScreen *screen = messageBoxScreen(box);
    if (!screen)
        return 0;
    const int width = screen->availableGeometry().width();
    // A width of 1024 stays 1024, 1366 gives 886, and 1920 gives 1000 because 1440 is over the
    // cap.
    return width <= 1024 ? width : qMin(width - 480, 1000);
}

} // namespace GuiUtil

namespace ColorUtils {

int lumaY601(const QColor &color)
{
    const double luma = 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue();
    // Adding 0.5 before the floor rounds to the nearest integer: pure blue has 29.07 and gives 29.
    return int(std::floor(luma + 0.5));
}

QColor getTextColor(const QColor &background)
{
    return lumaY601(background) <= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

namespace {
bool isStrongBlue(int hue, int saturation)
{
    // Pure blue, with hue 240 and saturation 255, is inside; a grey has hue -1 and is not.
    return hue >= 231 && hue <= 249 && saturation >= 201;
}
} // namespace

QColor getCommentTextColor(const QColor &background)
{
    int h, s, v;
    background.getHsv(&h, &s, &v);
    if (isStrongBlue(h, s))
        return QColor(Qt::lightGray);
    // The value moves by about half its range and so stays within 0 to 255: black (0) and white
    // (255) both give 127. A grey's hue of -1 is valid for fromHsv.
    return QColor::fromHsv(h, s, v <= 127 ? v + 127 : v - 128, 255);
}

QColor getFadedCommentTextColor(const QColor &background)
{
    int h, s, v;
    background.getHsv(&h, &s, &v);
    if (isStrongBlue(h, s))
        return QColor(216, 216, 216);
    // Saturation stops at 0, while a dark value jumps to the light end: 0 gives 191, 63 gives 254
    // and 255 gives 191.
    return QColor::fromHsv(h, s < 64 ? 0 : s - 64, v < 64 ? v + 191 : v - 64, 255);
}

} // namespace ColorUtils

QString pluralWord(int n, const QString &singular, const QString &plural)
{
    return n == 1 ? singular : plural;
}

QString plural(int n, const QString &singular, const QString &plural)
{
    return pluralWord(n, singular, plural).arg(n);
}

QString plural(double x, const QString &singular, const QString &plural, char format, int precision)
{
    return (x > 1 ? plural : singular).arg(QString::number(x, format, precision));
}

namespace OsUtils {

QString getenv(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    // Tells an unset variable from one that is set but empty, which goes on to the conversion.
    if (!qEnvironmentVariableIsSet(key.constData()))
        return QString();
    return QString::fromLocal8Bit(qgetenv(key.constData()));
}

} // namespace OsUtils
