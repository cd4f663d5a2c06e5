#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>

class Coroutine;
class QAbstractItemView;
class QFont;
class MainGUI;
class QAbstractScrollArea;
class QDockWidget;
class QImage;
class MainWindow;
class QPainter;
class QPixmap;
class QPoint;
class QTreeView;
class QWidget;

// The base of the tools' documentation-screenshot scripts. Each public slot
// that a script class declares is one scene, named on the command line by
// the slot's name; start() runs the named scenes in declaration order and
// then quits the application. A script runs inside a coroutine, so a scene
// may wait for a signal without blocking the event loop.
class Screenshots : public QObject
{
    Q_OBJECT

public:
    // What ends one scene: a picture that could not be saved, a wait that
    // outlasted its limit, a state the scene cannot go on from. The run
    // goes on with the next scene and ends with the status of its first
    // failure.
    class SceneFailure : public std::runtime_error
    {
    public:
        explicit SceneFailure(const QString &message, int status = 1);
        int status() const { return m_status; }

    private:
        int m_status;
    };

    // Installs the pale yellow tool-tip background that every picture of the
    // run shows; it stays for the rest of the process.
    Screenshots(MainWindow *mainWindow, MainGUI *gui, QObject *parent = nullptr);
    ~Screenshots() override;

    // The coroutine a script runs in: its first cont() calls start with the
    // names. Its stack is large enough for a scene that paints the whole
    // main window or runs a dialog.
    static Coroutine *createRun(Screenshots *script, const QString &names,
                                QObject *parent = nullptr);

    // The environment of a screenshot run, before the application exists:
    // no automatic sessions and no stop at a version mismatch, under the
    // prefix that no other form of the settings overrides; the pictures'
    // resolution whatever the screen says (which the X platform takes from
    // the environment), and no scaling of the windows by the user's own
    // factors.
    static void prepareEnvironment();
    // The look of a screenshot run, the same on every platform and desktop:
    // no desktop settings, the pictures' font for every widget and their
    // fixed-pitch family for the platform's fixed font, one pixel
    // of the screen a pixel of the window, and no window under the screen's
    // pointer (which no scene uses). Before the application exists, as the
    // program and the scene tests call it; called later, it leaves the
    // desktop settings and the scaling as they are.
    static void prepareLook();
    // The resolution and the font that every picture is taken at: those
    // that the offscreen platform pictures at, which the guide's pictures
    // and the tests' measures were made with. A platform's own (an X
    // display's 96 dpi and 9-point "Sans Serif") would draw every text
    // narrower.
    static constexpr int pictureDpi = 100;
    static QFont pictureFont();
    // The family the platform's fixed font is drawn in, which rich text's
    // typewriter text takes: a platform names its own (an X display's theme
    // "monospace", the offscreen platform its proportional default).
    static QString pictureFixedFamily();

    // The child of a window by object name; one that is not there fails the
    // scene, naming it.
    template<typename Field> static Field *childField(QWidget *window, const char *name)
    {
        auto *field = window->findChild<Field *>(QLatin1String(name));
        if (!field)
            throw SceneFailure(
                QStringLiteral("the field %1 is not there").arg(QLatin1String(name)));
        return field;
    }

    // How long any one wait of a scene may last before the scene fails.
    static int waitLimit();
    static void setWaitLimit(int milliseconds);
    // The work the waits wait on (a worker building what a picture shows),
    // asked when a wait reaches the limit: while it runs the wait goes on,
    // for at most workRoundsBound limits in all, so that a slow build ends
    // its wait and a hung one still fails the scene. Empty: no such work.
    static void setWorkInProgress(std::function<bool()> running);
    static constexpr int workRoundsBound = 6;

    // While one lives, the windows show nothing of where the keyboard
    // focus is: no text field's cursor (wherever its blink stands), no
    // focus frame and no focused field's outline. A picture then shows a
    // window as the user reads it, not as the focus and the moment of the
    // grab left it. The run of the scenes holds one, so that a scene's own
    // grabs show no focus either, and so does each capture; the
    // application's style is as before once the last one ends. It works
    // through the application's style, a proxy style in the program; any
    // other style is left alone.
    class FocusUnshown
    {
    public:
        FocusUnshown();
        ~FocusUnshown();
        FocusUnshown(const FocusUnshown &) = delete;
        FocusUnshown &operator=(const FocusUnshown &) = delete;
        // Whether the focus is unshown now.
        static bool active();
    };
    // Held by a scene about typing: while it lives the focus shows again,
    // the text cursor steady (not blinking), so that its picture shows
    // where the typed text goes. The blink comes back afterwards.
    class Typing
    {
    public:
        Typing();
        ~Typing();
        Typing(const Typing &) = delete;
        Typing &operator=(const Typing &) = delete;

    private:
        int mFlashTime;
    };

    // Grabs the widget (the area of it, or all of it for a null area):
    // shrink first halves the way to its smallest size, decorate frames a
    // top-level window other than a tool tip with its title, limitWidth
    // scales a picture wider than the page down to its width. The widget gets
    // its size back afterwards. Unless a scene about typing holds Typing,
    // the grab shows no sign of the focus (see FocusUnshown), no text
    // selected in a text field and no text view's cursor; the fields and
    // the view are given back as they were. scale, when given, receives how
    // much the picture was scaled (1 when it was not).
    // beforeGrab, when given, runs after the events have settled and just
    // before the grab, with no event delivered in between (for a look that
    // a timer changes).
    static QPixmap capture(QWidget *widget, bool shrink, bool limitWidth, const QRect &area,
                           bool decorate, double *scale = nullptr,
                           const std::function<void()> &beforeGrab = {});
    // Delivers the events posted so far and those they post in turn, pass
    // after pass, until a pass delivers none, at most `passes` passes; false
    // when events still came at the bound.
    static bool settleEvents(int passes = 100);
    // Waits until the window system has answered every size the shown
    // window asked of it (at most the wait limit, then warns and goes on).
    // On X the answers come later and in order, and an answer to an earlier
    // size sets the window back to it for a while: measured or pictured
    // then, the window is at a size it only passes through.
    static void settleWindowSize(QWidget *window);
    // The capture, saved under the file name (format from its suffix).
    void takeScreenshot(QWidget *widget, const QString &fileName, bool shrink = false,
                        bool limitWidth = true, const QRect &area = QRect(),
                        bool decorate = true);
    // Every scripted picture is saved here: a picture that cannot be saved
    // fails the scene with "Couldn't save <name>". scale: how much the
    // picture was scaled from its grab to the size it is saved at (1 when
    // it was not), handed on by the scene that scaled it.
    static void savePicture(const QPixmap &picture, const QString &fileName, double scale = 1.0);
    // The width of the guide's page, which no picture exceeds: a wider one
    // is scaled down to it.
    static constexpr int pageWidth = 805;
    // Saves a picture the scene grabbed itself as a capture with limitWidth
    // saves it: scaled down to the guide's page width where it is wider.
    static void savePictureAtPageWidth(const QPixmap &picture, const QString &fileName);
    // Learns of every picture savePicture saves: its file name, its size as
    // saved and its scale. For tests that read the guide's pictures as a
    // reader meets them; an empty watch watches nothing.
    using PictureWatch =
        std::function<void(const QString &fileName, const QSize &saved, double scale)>;
    static void setPictureWatch(PictureWatch watch);

    // The size the view needs to show all of its contents without
    // scrolling: every column and every open row, with its headers and
    // frame.
    static QSize wholeContentsSize(QAbstractScrollArea *view);
    // The width a tree's shown columns take for their texts and headers,
    // whatever widths they stand at; a stretched last column at least the
    // header's default section size, below which it does not shrink. With
    // `keepWider`, every other column at least as wide as it stands: a
    // section sized by hand or by the view does not shrink to its texts.
    static int wholeColumnsWidth(const QTreeView *tree, bool keepWider = false);
    // Gives the dock of the view the fixed size at which the view shows all
    // of its contents; the window grows where it is too small for that.
    // The caller gives back the dock's size limits and the window's size.
    static void fitDockToContents(QDockWidget *dock, QAbstractScrollArea *view);
    // How a list ends on a whole row where the bottom edge of its viewport
    // cuts across one: by giving up the part of that row it shows, or by
    // growing by the part it does not.
    enum class WholeRowBy { GivingUp, Growing };
    // Ends the views (side by side, growing and shrinking together) on a
    // whole row: `heighten` makes them higher by its argument, lower for a
    // negative one (a window's or a dock's resize), and the window lays
    // itself out before each measure, a few rounds at most (a scroll bar
    // that comes or goes moves the rows). False when a view still ends on a
    // cut row: one whose only row in view is cut has none to end on by
    // giving up.
    static bool endViewsOnWholeRow(const QList<QAbstractItemView *> &views, WholeRowBy way,
                                   const std::function<void(int by)> &heighten);

    // The path with "/.." added when it ends in "install".
    static QString removeInstallPath(const QString &path);

    // Makes the window the active one, as the window the user has just
    // opened or is working in is: shown again after another window had the
    // focus, it would be pictured with the inactive look of its selection
    // and focus. False when the platform would not make it active.
    static bool makeActive(QWidget *window);
    // A made-up window frame with the title bar around the picture.
    static QPixmap decoratePixmap(const QPixmap &picture, const QString &title);
    // A numbered disc centred on the point, in the painter's font.
    static void drawLabel(QPainter *painter, const QPoint &centre, int number);
    // The title the guide's pictures give the main window: the current
    // tool's name, the suite's and the version.
    static QString productWindowTitle();
    // The whole window framed with its title and scaled to 800 pixels wide,
    // with discs numbered from 1 centred at the points, in bold 14-point
    // "Sans".
    static QPixmap numberedOverview(QWidget *window, const QList<QPoint> &labels);
    // As above, each disc moved from its point to the nearest place inside
    // its area of the window (none for a null rectangle) where it covers
    // nothing drawn: the text of what it marks stays readable. An area
    // without such room fails the scene, naming the disc, rather than have
    // the disc stand on the text.
    static QPixmap numberedOverview(QWidget *window, const QList<QPoint> &labels,
                                    const QList<QRect> &areas);
    // The centre nearest the wanted one whose disc of the radius lies inside
    // the area and covers pixels of one colour only; none when the area has
    // no such room.
    static std::optional<QPoint> clearLabelPlace(const QImage &picture, const QRect &area,
                                                 const QPoint &wanted, int radius);
    // As clearLabelPlace; an area without such room fails the scene.
    static QPoint clearLabelCentre(const QImage &picture, const QRect &area, const QPoint &wanted,
                                   int radius);
    // Where a point of the window lands in its numbered overview.
    static QPoint overviewPoint(const QWidget *window, const QPoint &inWindow);
    // How much the numbered overview scales the window's framed grab.
    static double overviewScale(const QWidget *window);
    // The overview's width and its discs' font.
    static constexpr int overviewWidth = 800;
    // The widest window whose framed overview shows it at three quarters
    // of its size or more: the frame takes a pixel each side.
    static constexpr int overviewReadableWidth = overviewWidth * 4 / 3 - 2;
    static QFont overviewFont();
    // The radius of the overview's discs.
    static int overviewLabelRadius();
    // A red outline of the rectangle.
    static void hightlightRect(QPixmap &picture, int x, int y, int width, int height);
    // Blurs the rectangle, reading from inside it only.
    static void applyBlur(QPixmap &picture, int x, int y, int width, int height);
    // Shows a real tool tip over the main window and paints it whole into
    // the picture with its top left corner at the point, moved left where
    // the picture ends first; a picture too small for it grows below and
    // to the right. The tip stays shown. A tip that cannot be shown fails
    // the scene, naming it.
    void drawTooltip(QPixmap &picture, const QString &text, const QPoint &topLeft);
    // The real tool tip of the text as drawTooltip paints it. The tip stays
    // shown; one that cannot be shown fails the scene, naming it.
    QPixmap tooltipPicture(const QString &text);
    // Where a tip of the size stands beside the rectangle it describes,
    // clear of it and inside the picture: below it, or above it where the
    // picture ends first; its left edge at the point, moved in where the
    // picture ends first. A picture too short for it on both sides gets it
    // below, reaching past the picture's end.
    static QRect tooltipPlace(const QSize &tip, const QRect &described, int left,
                              const QSize &picture);
    // Paints the real tool tip of the text into the picture where
    // tooltipPlace puts it; the place, or a null rectangle when no tip
    // could be shown. The tip stays shown.
    QRect drawTooltipBeside(QPixmap &picture, const QString &text, const QRect &described,
                            int left);
    // The room between a tip and what it describes, and between a tip and
    // the picture's edges.
    static constexpr int tooltipGap = 3;
    static constexpr int tooltipMargin = 2;

    // Waits, inside the script's coroutine, until the sender emits the
    // signal; started() runs once the wait is in place (the work that will
    // emit it). A wait that outlasts the limit rejects a modal dialog left
    // open and fails the scene; so does a wait outside a coroutine.
    template<typename Sender, typename Signal, typename Start>
    static void waitFor(Sender *sender, Signal signal, Start started, const QString &what)
    {
        Waiter waiter(what);
        QObject::connect(sender, signal, &waiter, &Waiter::arrived, Qt::QueuedConnection);
        waiter.wait(started);
    }

    // Waits, inside the script's coroutine, until the condition holds,
    // asking it again as events go by; one that does not come true within
    // the limit fails the scene naming `what`, as a wait for a signal does.
    static void waitUntil(const std::function<bool()> &holds, const QString &what);

public slots:
    // names: scene names separated by ',' (blanks around them ignored), or
    // "all" for every scene. Unknown names are listed on the debug channel.
    void start(const QString &names);

protected:
    // A helper of the waits: resumed by the awaited signal or by the limit.
    class Waiter : public QObject
    {
    public:
        explicit Waiter(const QString &what);
        void arrived();
        template<typename Start>
        void wait(Start started)
        {
            prepare();
            started();
            finish();
        }

    private:
        void prepare();
        void finish();
        void timedOut();

        QString m_what;
        QPointer<QObject> m_coroutine;
        bool m_arrived = false;
        bool m_timedOut = false;
        int m_rounds = 0;
        QTimer m_limit;
    };

    MainWindow *mMainWindow;
    // Whether the runner reports each scene on the debug channel.
    bool mVerbose;
    MainGUI *mGui;
};
