#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QDialog;
class QScreen;
class QWidget;

// Stateless helpers that many windows share.
namespace GuiUtil {
// The modal widget that blocks input to the main window: the active modal
// widget, else the last visible top-level window that is modal in any way;
// null when nothing blocks.
QWidget *getBlockingWidget();
bool isWindowBlocked();

// The font of output, disassembly and legend views: the system's typewriter
// family when it is fixed-pitch, else "Courier New" when that is.
QFont getFixedWidthFont();
// The family asked for when it is fixed-pitch, else the default fixed-width
// font when that is fixed-pitch, else the family all the same.
QFont getFixedWidthFont(const QString &family);

// Launch dialogs (run, attach, core file, job submitted) are sheets of their
// parent window.
void applyLaunchDialogAttributes(QDialog *dialog);

// True when a program started in place of the MPI launcher's target may
// start the real MPI program itself (numactl, a python interpreter), so that
// "not an MPI program" warnings would be wrong.
bool maybeHidesMpi(const QString &name);

// The screen a message box without a parent opens on and fits itself to:
// the one under the mouse, else the box's own, else the primary screen.
QScreen *messageBoxScreen(const QWidget &box);
// The widest a message box makes itself on that screen: the whole of a
// small screen, else the screen less 480 pixels but no more than 1000.
int messageBoxWidthLimit(const QWidget &box);
} // namespace GuiUtil

// Text colours that stay readable on a given background.
namespace ColorUtils {
// ITU-R BT.601 luma, 0 to 255.
int lumaY601(const QColor &color);
QColor getTextColor(const QColor &background);
QColor getCommentTextColor(const QColor &background);
QColor getFadedCommentTextColor(const QColor &background);
} // namespace ColorUtils

// The singular when n is 1, else the plural.
QString pluralWord(int n, const QString &singular, const QString &plural);
// As pluralWord, with %1 replaced by n.
QString plural(int n, const QString &singular, const QString &plural);
// For fractional counts: the plural only above 1 (so 0 and 0.5 are singular);
// %1 is replaced by the number written with the format and precision.
QString plural(double x, const QString &singular, const QString &plural, char format = 'g',
               int precision = 6);

namespace OsUtils {
// The variable's value in the local 8-bit encoding; a null string when unset.
QString getenv(const QString &name);
} // namespace OsUtils
