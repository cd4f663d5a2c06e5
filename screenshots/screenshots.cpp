#include "screenshots/screenshots.h"

#include "common/mainwindow/idlelabel.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "platform/kiv-util/coroutine.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStringList>
#include <QStyleOption>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeView>
#include <QVector>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QColor titleBarColour(85, 152, 215);
const QColor outerBorderColour(102, 100, 99);
const QColor titleBorderColour(49, 76, 102);
const QColor lightLineColour(94, 163, 231);
const QColor darkLineColour(54, 96, 138);
const QChar closeCross(0x2715);

// The picture scaled down to the guide's page width where it is wider, and
// how much it was scaled.
QPixmap toPageWidth(const QPixmap &picture, double *scale)
{
    *scale = 1.0;
    if (picture.width() <= Screenshots::pageWidth)
        return picture;
    *scale = double(Screenshots::pageWidth) / picture.width();
    return picture.scaledToWidth(Screenshots::pageWidth, Qt::SmoothTransformation);
}
// The title is drawn this many times larger and scaled down, for smooth
// outlined text.
constexpr int titleScale = 16;

int sWaitLimit = 60000;
std::function<bool()> &workInProgress()
{
    static std::function<bool()> running;
    return running;
}
Screenshots::PictureWatch &pictureWatch()
{
    static Screenshots::PictureWatch watch;
    return watch;
}

// A scene paints and lays out whole windows inside the coroutine.
constexpr std::size_t scriptStackSize = 16 * 1024 * 1024;

class ScriptRun : public Coroutine
{
public:
    ScriptRun(Screenshots *script, const QString &names, QObject *parent)
        : Coroutine(parent, scriptStackSize)
        , m_script(script)
        , m_names(names)
    {
        setReceiver(script);
    }
    ~ScriptRun() override { unwindStack(); }

protected:
    void run() override
    {
        if (m_script)
            m_script->start(m_names);
    }

private:
    QPointer<Screenshots> m_script;
    QString m_names;
};

QFont frameFont()
{
    QFont font(QStringLiteral("Sans"), 10, 75, false);
    return font;
}

// ---- The focus in pictures ----

int sFocusUnshown = 0;
int sTyping = 0;

bool focusUnshown()
{
    return sFocusUnshown > 0 && sTyping == 0;
}

// Whether the focused push button is drawn as the default only for its
// focus: an auto-default button is the default while it has the focus,
// where a message box's own default, or a button box's accepting button,
// is the default anyway.
bool defaultForItsFocus(const QWidget *widget)
{
    auto *button = qobject_cast<QPushButton *>(const_cast<QWidget *>(widget));
    if (!button || !button->autoDefault())
        return false;
    if (auto *box = qobject_cast<QMessageBox *>(button->window()))
        return box->defaultButton() != button;
    if (auto *buttons = qobject_cast<QDialogButtonBox *>(button->parentWidget())) {
        const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
        return role != QDialogButtonBox::AcceptRole && role != QDialogButtonBox::YesRole;
    }
    return true;
}

// Takes the signs of the focus out of a style option while it lives and
// gives the option back as it came. Widgets make their options afresh on
// their own stacks for each drawing.
class WithoutFocus
{
public:
    WithoutFocus(const QStyleOption *option, const QWidget *widget)
        : mOption(option && focusUnshown() ? const_cast<QStyleOption *>(option) : nullptr)
        , mState(mOption ? mOption->state : QStyle::State())
    {
        if (!mOption || !(mState & QStyle::State_HasFocus))
            return;
        mOption->state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
        auto *button = qstyleoption_cast<QStyleOptionButton *>(mOption);
        if (button && (button->features & QStyleOptionButton::DefaultButton)
            && defaultForItsFocus(widget)) {
            mButton = button;
            button->features &= ~QStyleOptionButton::DefaultButton;
        }
    }
    ~WithoutFocus()
    {
        if (mOption)
            mOption->state = mState;
        if (mButton)
            mButton->features |= QStyleOptionButton::DefaultButton;
    }
    WithoutFocus(const WithoutFocus &) = delete;
    WithoutFocus &operator=(const WithoutFocus &) = delete;

private:
    QStyleOption *mOption;
    QStyle::State mState;
    QStyleOptionButton *mButton = nullptr;
};

// Put between the application's proxy style and that style's base while
// the focus is unshown: the proxy's own answers stay, and the base draws
// as if no widget had the focus, text fields without their cursor.
class UnfocusedStyle : public QProxyStyle
{
public:
    explicit UnfocusedStyle(QStyle *base)
        : QProxyStyle(base)
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth && focusUnshown())
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect && focusUnshown())
            return;
        const WithoutFocus plain(option, widget);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const WithoutFocus plain(option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const WithoutFocus plain(option, widget);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

struct InsertedStyle
{
    QPointer<QProxyStyle> application;
    QPointer<QStyle> base;
    QPointer<QStyle> unfocused;
};

InsertedStyle &insertedStyle()
{
    static InsertedStyle inserted;
    return inserted;
}

void insertUnfocusedStyle()
{
    auto *application = qobject_cast<QProxyStyle *>(QApplication::style());
    if (!application)
        return;
    QStyle *base = application->baseStyle();
    // A proxy deletes the base it owns when it is given another; the new
    // style takes it over instead.
    base->setParent(nullptr);
    auto *unfocused = new UnfocusedStyle(base);
    application->setBaseStyle(unfocused);
    insertedStyle() = {application, base, unfocused};
}

void removeUnfocusedStyle()
{
    const InsertedStyle inserted = std::exchange(insertedStyle(), InsertedStyle());
    if (!inserted.application || !inserted.base || !inserted.unfocused
        || inserted.application->baseStyle() != inserted.unfocused)
        return;
    inserted.base->setParent(nullptr);
    // The proxy owns its base again, and deletes the style between them.
    inserted.application->setBaseStyle(inserted.base);
}

// For one grab: the text fields' selections taken away and given back as
// they were, the cursor at the same end; the text view that has the focus,
// which draws its cursor as wide as its own setting, not the style's, with
// no width, and its own back. Nothing runs between the two, so a scene
// never sees the change.
class PlainFields
{
public:
    explicit PlainFields(QWidget *widget)
    {
        if (!focusUnshown())
            return;
        QList<QLineEdit *> fields = widget->findChildren<QLineEdit *>();
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            fields.prepend(field);
        for (QLineEdit *field : qAsConst(fields)) {
            if (!field->hasSelectedText())
                continue;
            const int start = field->selectionStart();
            mSelected.push_back({field, start, field->selectionLength(),
                                 field->cursorPosition() == start});
            field->deselect();
        }
        QWidget *focus = QApplication::focusWidget();
        if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)) {
            mView = focus;
            mCursorWidth = focus->property("cursorWidth").toInt();
            focus->setProperty("cursorWidth", 0);
        }
    }
    ~PlainFields()
    {
        if (mView)
            mView->setProperty("cursorWidth", mCursorWidth);
        for (const Selected &selected : mSelected) {
            if (!selected.field)
                continue;
            if (selected.backwards)
                selected.field->setSelection(selected.start + selected.length, -selected.length);
            else
                selected.field->setSelection(selected.start, selected.length);
        }
    }
    PlainFields(const PlainFields &) = delete;
    PlainFields &operator=(const PlainFields &) = delete;

private:
    struct Selected
    {
        QPointer<QLineEdit> field;
        int start;
        int length;
        bool backwards;
    };
    std::vector<Selected> mSelected;
    QPointer<QWidget> mView;
    int mCursorWidth = 1;
};

// The windows of a run for pictures as every platform shows them. Each
// window shown becomes the active one, as a desktop's window manager (and
// the offscreen platform) makes it: an X server without one leaves it
// inactive, with another look of its default button and selection. And
// the screen's pointer reaches no window: resting where a window opens, it
// would mark what lies under it (a welcome tile, a button) as under the
// mouse, and the pictures would show where it stood on the screen that
// made them. No scene points at anything.
class WindowsAsShown : public QObject
{
public:
    explicit WindowsAsShown(QObject *application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!object->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::Show: {
            auto *window = static_cast<QWindow *>(object);
            const Qt::WindowType type = window->type();
            if (type != Qt::ToolTip && type != Qt::Popup
                && !(window->flags() & Qt::WindowDoesNotAcceptFocus))
                window->requestActivate();
            return false;
        }
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

// The platform's fixed family is a name that the font database resolves
// rather than a font it holds: the name stands for the pictures' fixed
// family. As the application is made, before any text is laid out in it (a
// font once matched stays cached), or at once when it exists.
void fixPictureFixedFont()
{
    static bool fixed = false;
    if (std::exchange(fixed, true))
        return;
    qAddPreRoutine([] {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QFont::insertSubstitution(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                      Screenshots::pictureFixedFamily());
    });
}

// From the application's start, before its first window, to its end.
void showWindowsAlike()
{
    static bool kept = false;
    if (std::exchange(kept, true))
        return;
    // Called as the application is made when there is none yet.
    qAddPreRoutine([] { new WindowsAsShown(QCoreApplication::instance()); });
}

} // namespace

Screenshots::SceneFailure::SceneFailure(const QString &message, int status)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

namespace {

// Follows, for each window, the last size asked of the window system
// (the widget's own resize, sent to it at once) and the last size the
// window system gave (the resize its window receives from it).
class WindowSizeWatch : public QObject
{
public:
    using QObject::QObject;

    static WindowSizeWatch *instance()
    {
        static QPointer<WindowSizeWatch> watch;
        if (!watch && QCoreApplication::instance()) {
            watch = new WindowSizeWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return watch;
    }

    // Whether the shown window has been given the last size it asked for
    // (a hidden one waits for nothing).
    bool answered(QWindow *window) const
    {
        const auto asked = m_asked.constFind(window);
        return !window->isVisible() || asked == m_asked.constEnd()
                || m_given.value(window) == asked.value();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            if (event->spontaneous()) {
                if (auto *window = qobject_cast<QWindow *>(object))
                    m_given.insert(window, static_cast<QResizeEvent *>(event)->size());
            } else if (object->isWidgetType()) {
                // Also as it is about to show: a window made at one size and
                // laid out to another before it shows may first be given
                // the size it was made at.
                auto *widget = static_cast<QWidget *>(object);
                if (widget->isWindow() && widget->windowHandle())
                    m_asked.insert(widget->windowHandle(),
                                   static_cast<QResizeEvent *>(event)->size());
            }
            break;
        // A hidden window's sizes are the window system's own once it shows
        // again, and a closed one's handle may go.
        case QEvent::Hide:
            if (object->isWidgetType() && static_cast<QWidget *>(object)->isWindow())
                forget(static_cast<QWidget *>(object)->windowHandle());
            break;
        case QEvent::Destroy:
            if (auto *window = qobject_cast<QWindow *>(object))
                forget(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void forget(QWindow *window)
    {
        m_asked.remove(window);
        m_given.remove(window);
    }

    QHash<QWindow *, QSize> m_asked;
    QHash<QWindow *, QSize> m_given;
};

} // namespace

Screenshots::Screenshots(MainWindow *mainWindow, MainGUI *gui, QObject *parent)
    : QObject(parent)
    , mMainWindow(mainWindow)
    , mVerbose(true)
    , mGui(gui)
{
    WindowSizeWatch::instance();
    QPalette palette = QToolTip::palette();
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(255, 249, 221)));
    QToolTip::setPalette(palette);
}

Screenshots::~Screenshots() = default;

Screenshots::FocusUnshown::FocusUnshown()
{
    if (sFocusUnshown++ == 0)
        insertUnfocusedStyle();
}

Screenshots::FocusUnshown::~FocusUnshown()
{
    if (--sFocusUnshown == 0)
        removeUnfocusedStyle();
}

bool Screenshots::FocusUnshown::active()
{
    return focusUnshown();
}

Screenshots::Typing::Typing()
    : mFlashTime(QApplication::cursorFlashTime())
{
    ++sTyping;
    QApplication::setCursorFlashTime(0);
}

Screenshots::Typing::~Typing()
{
    --sTyping;
    QApplication::setCursorFlashTime(mFlashTime);
}

Coroutine *Screenshots::createRun(Screenshots *script, const QString &names, QObject *parent)
{
    return new ScriptRun(script, names, parent);
}

void Screenshots::prepareEnvironment()
{
    // The first prefix that is set decides: the others' forms go.
    for (const char *setting : {"DISABLE_AUTO_SESSIONS", "IGNORE_VERSION_MISMATCH"}) {
        for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_"})
            qunsetenv(QByteArray(prefix).append(setting).constData());
        qputenv(QByteArray("STRIX_").append(setting).constData(), "1");
    }
    qputenv("QT_FONT_DPI", QByteArray::number(pictureDpi));
    for (const char *factor : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                               "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(factor);
    discardEnvCache();
}

void Screenshots::prepareLook()
{
    // Qt reads these only as the application is made.
    if (!QCoreApplication::instance()) {
        QGuiApplication::setDesktopSettingsAware(false);
        QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    }
    // The application's font for every class of widget: the platform's
    // theme gives menus, tips and headers fonts of their own.
    QApplication::setFont(pictureFont());
    fixPictureFixedFont();
    showWindowsAlike();
}

QFont Screenshots::pictureFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 12);
}

QString Screenshots::pictureFixedFamily()
{
    return QStringLiteral("Noto Sans Mono");
}

int Screenshots::waitLimit()
{
    return sWaitLimit;
}

void Screenshots::setWaitLimit(int milliseconds)
{
    sWaitLimit = milliseconds;
}

void Screenshots::setWorkInProgress(std::function<bool()> running)
{
    workInProgress() = std::move(running);
}

void Screenshots::start(const QString &names)
{
    QSet<QString> wanted;
    for (const QString &name : names.split(QLatin1Char(',')))
        wanted.insert(name.trimmed());
    const bool all = wanted.contains(QStringLiteral("all"));
    // Every picture of the run, whichever way its scene grabs it.
    const FocusUnshown unshown;
    // A platform that does not take the pictures' resolution from the
    // environment, or a machine without their font, draws every text of
    // the pictures otherwise than the guide shows it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && qRound(screen->logicalDotsPerInchY()) != pictureDpi)
        qWarning("%s", qPrintable(tr("The pictures are taken at %1 dpi, not at %2 dpi: their "
                                     "texts are not of the guide's size.")
                                          .arg(qRound(screen->logicalDotsPerInchY()))
                                          .arg(pictureDpi)));
    // The pointer where the offscreen platform keeps it: the time graphs
    // follow where it stands, whatever window it is over.
    QCursor::setPos(QPoint(10, 10));
    QFont fixed = QApplication::font();
    fixed.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    for (const auto &[font, wanted] : {std::pair(QApplication::font(), pictureFont().family()),
                                       std::pair(fixed, pictureFixedFamily())}) {
        const QString family = QFontInfo(font).family();
        if (family != wanted)
            qWarning("%s", qPrintable(tr("The pictures' font \"%1\" is not installed: they show "
                                         "\"%2\" instead.")
                                              .arg(wanted, family)));
    }

    // The status of the first scene that failed; the others still run.
    int failure = 0;
    // Only the script class's own methods, in declaration order: the base
    // classes' methods (start among them) are never scenes.
    const QMetaObject *meta = metaObject();
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        const QByteArray signature = method.methodSignature();
        const QString name = QString::fromLatin1(signature.left(signature.indexOf('(')));
        if (name == QLatin1String("start") || (!all && !wanted.contains(name)))
            continue;
        if (mVerbose)
            qDebug("Taking screenshots for %s", qPrintable(name));
        QString failed;
        int status = 1;
        // A scene that takes arguments cannot be run by name: invoke refuses
        // it without a word.
        try {
            method.invoke(this, Qt::AutoConnection);
        } catch (const SceneFailure &error) {
            failed = QString::fromStdString(error.what());
            status = error.status();
        } catch (Exception *error) {
            failed = error->getMessages().join(QLatin1Char(' '));
            delete error;
        } catch (const std::exception &error) {
            failed = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failed = tr("unknown error");
        }
        if (!failed.isNull()) {
            qWarning("%s", qPrintable(tr("Screenshot scene %1 failed: %2").arg(name, failed)));
            if (failure == 0)
                failure = status;
        }
        wanted.remove(name);
    }
    wanted.remove(QStringLiteral("all"));
    if (!wanted.isEmpty() && mVerbose) {
        QStringList left = wanted.values();
        std::sort(left.begin(), left.end());
        qDebug("Unrecognised methods: %s", qPrintable(left.join(QLatin1String(", "))));
    }
    if (failure != 0) {
        // The program's status is the shutdown group's, not the event
        // loop's: the loop's alone would end the run with 0.
        QShutdownGroup::globalInstance()->setExitCode(failure);
        QCoreApplication::exit(failure);
    } else {
        QCoreApplication::quit();
    }
}

QPixmap Screenshots::capture(QWidget *widget, bool shrink, bool limitWidth, const QRect &area,
                             bool decorate, double *scale,
                             const std::function<void()> &beforeGrab)
{
    if (!widget)
        throw SceneFailure(tr("there is no widget to capture"));
    const FocusUnshown unshown;
    // A change lays its widgets out over several passes of events, one
    // level of layouts a pass (a scroll area's range follows its contents'
    // layout): one pass could picture a scroll bar of the layout before.
    settleWindowSize(widget);
    const QSize size = widget->size();
    if (shrink) {
        const QSize smallest = widget->minimumSizeHint();
        widget->resize((size.width() + smallest.width()) / 2, smallest.height());
        settleWindowSize(widget);
    }
    // A main window's status message is pictured whole or the scene fails:
    // the bar cuts it mid-word where its permanent widgets begin.
    if (auto *window = qobject_cast<QMainWindow *>(widget)) {
        const QStatusBar *bar = window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (bar && bar->isVisible() && !bar->currentMessage().isEmpty()
            && (area.isNull() || area.intersects(QRect(bar->mapTo(window, QPoint()), bar->size())))
            && IdleLabel::messageStart + bar->fontMetrics().horizontalAdvance(bar->currentMessage())
                   > IdleLabel::messageEnd(bar))
            throw SceneFailure(QStringLiteral("the status bar cuts its message \"%1\" at %2 px")
                                   .arg(bar->currentMessage())
                                   .arg(IdleLabel::messageEnd(bar)));
    }
    QPixmap picture;
    if (beforeGrab)
        beforeGrab();
    {
        const PlainFields plain(widget);
        picture = area.isNull() ? widget->grab() : widget->grab(area);
    }
    if (decorate && widget->isWindow() && widget->windowType() != Qt::ToolTip)
        picture = decoratePixmap(picture, widget->windowTitle());
    double scaled = 1.0;
    if (limitWidth)
        picture = toPageWidth(picture, &scaled);
    if (scale)
        *scale = scaled;
    widget->resize(size);
    return picture;
}

namespace {

// Counts the events the application delivers while it is installed.
class DeliveredEvents : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

} // namespace

bool Screenshots::settleEvents(int passes)
{
    DeliveredEvents delivered;
    QCoreApplication::instance()->installEventFilter(&delivered);
    bool settled = false;
    for (int pass = 0; pass < passes && !settled; ++pass) {
        delivered.count = 0;
        QCoreApplication::processEvents();
        settled = delivered.count == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&delivered);
    return settled;
}

void Screenshots::settleWindowSize(QWidget *window)
{
    WindowSizeWatch *watch = WindowSizeWatch::instance();
    if (!window || !watch)
        return;
    window = window->window();
    QDeadlineTimer limit(waitLimit());
    const auto answered = [&] {
        QWindow *handle = window->windowHandle();
        return !handle || watch->answered(handle);
    };
    // What the events lay out may ask for a size again, and an answer may
    // come while they are delivered.
    for (;;) {
        settleEvents();
        if (answered())
            return;
        // A window manager may keep a window from the size it asked for: the
        // picture then shows what it gave.
        if (limit.hasExpired()) {
            qWarning("the window system did not give %s the size it asked for within %d ms; "
                     "pictured at %dx%d",
                     qPrintable(window->windowTitle().isEmpty() ? window->objectName()
                                                                : window->windowTitle()),
                     waitLimit(), window->width(), window->height());
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void Screenshots::takeScreenshot(QWidget *widget, const QString &fileName, bool shrink,
                                 bool limitWidth, const QRect &area, bool decorate)
{
    if (mVerbose)
        qDebug("  %s", qPrintable(fileName));
    double scale = 1.0;
    const QPixmap picture = capture(widget, shrink, limitWidth, area, decorate, &scale);
    savePicture(picture, fileName, scale);
}

void Screenshots::savePicture(const QPixmap &picture, const QString &fileName, double scale)
{
    if (picture.isNull() || !picture.save(fileName))
        throw SceneFailure(tr("Couldn't save %1").arg(fileName));
    if (pictureWatch())
        pictureWatch()(fileName, picture.size(), scale);
}

void Screenshots::savePictureAtPageWidth(const QPixmap &picture, const QString &fileName)
{
    double scale = 1.0;
    const QPixmap saved = toPageWidth(picture, &scale);
    savePicture(saved, fileName, scale);
}

void Screenshots::setPictureWatch(PictureWatch watch)
{
    pictureWatch() = std::move(watch);
}

namespace {

// The logical index of the header's last shown section, in the order the
// header shows them; -1 when none is shown.
int lastShownSection(const QHeaderView *head)
{
    for (int visual = head->count() - 1; visual >= 0; --visual)
        if (!head->isSectionHidden(head->logicalIndex(visual)))
            return head->logicalIndex(visual);
    return -1;
}

} // namespace

QSize Screenshots::wholeContentsSize(QAbstractScrollArea *view)
{
    // The views measure their contents for a hint only while they adjust to
    // them.
    const QAbstractScrollArea::SizeAdjustPolicy policy = view->sizeAdjustPolicy();
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    QSize whole = view->sizeHint();
    view->setSizeAdjustPolicy(policy);
    // A tree's hint holds its header, whose last column stretches to the
    // view: as wide as its cells' texts as well.
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        whole.setWidth(std::max(whole.width(),
                                whole.width() - tree->header()->length() + wholeColumnsWidth(tree)));
    } else if (auto *table = qobject_cast<QTableView *>(view)) {
        // A table's hint holds its columns as they stand: a last column that
        // stretches is as wide as the view happened to be, its text perhaps
        // elided or followed by room an earlier layout left. It gets its
        // text's width.
        const QHeaderView *head = table->horizontalHeader();
        const QAbstractItemView *base = table;
        const int last = lastShownSection(head);
        if (last >= 0 && head->stretchLastSection()) {
            const int needed
                    = std::max(base->sizeHintForColumn(last), head->sectionSizeHint(last));
            whole.setWidth(whole.width() + needed - head->sectionSize(last));
        }
    }
    return whole;
}

int Screenshots::wholeColumnsWidth(const QTreeView *tree, bool keepWider)
{
    const QHeaderView *head = tree->header();
    const QAbstractItemView *base = tree;
    const int last = lastShownSection(head);
    int columns = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        int needed = std::max(base->sizeHintForColumn(column), head->sectionSizeHint(column));
        // A stretched last column gives up no more than the width it
        // started from, the header's default, however short its texts:
        // narrower, the header overflows the view and a scroll bar shows.
        if (column == last && head->stretchLastSection())
            needed = std::max(needed, head->defaultSectionSize());
        else if (keepWider)
            needed = std::max(needed, head->sectionSize(column));
        columns += needed;
    }
    return columns;
}

bool Screenshots::endViewsOnWholeRow(const QList<QAbstractItemView *> &views, WholeRowBy way,
                                     const std::function<void(int by)> &heighten)
{
    // What the view's height must change by to end on a whole row: nothing
    // where its bottom edge cuts no row (it ends at a row's end, or below
    // its last row); nullopt where it cannot by giving up.
    const auto change = [way](const QAbstractItemView *view) -> std::optional<int> {
        const int shown = view->viewport()->height();
        const QModelIndex last = view->indexAt(QPoint(1, shown - 1));
        if (!last.isValid())
            return 0;
        const QRect row = view->visualRect(last);
        if (row.bottom() < shown)
            return 0;
        if (way == WholeRowBy::Growing)
            return row.bottom() + 1 - shown;
        if (row.top() <= 0)
            return std::nullopt;
        return row.top() - shown;
    };
    for (int round = 0;; ++round) {
        for (QAbstractItemView *view : views)
            settleWindowSize(view);
        // Growing, by what the most cut view lacks; giving up, by the most
        // any view shows of its cut row.
        int by = 0;
        for (const QAbstractItemView *view : views) {
            const std::optional<int> needed = change(view);
            if (!needed)
                return false;
            by = way == WholeRowBy::Growing ? std::max(by, *needed) : std::min(by, *needed);
        }
        if (by == 0)
            return true;
        if (round == 4)
            return false;
        heighten(by);
    }
}

void Screenshots::fitDockToContents(QDockWidget *dock, QAbstractScrollArea *view)
{
    if (!dock || !view)
        return;
    QWidget *window = dock->window();
    // The hint counts the scroll bars shown before the fit, which go once
    // the view is large enough: a few passes, each to what is still missing
    // or too much.
    for (int pass = 0; pass < 4; ++pass) {
        const QSize change = wholeContentsSize(view) - view->size();
        if (change.isNull())
            break;
        dock->setFixedSize(dock->size() + change);
        if (QLayout *layout = window->layout())
            layout->activate();
        QCoreApplication::processEvents();
        // A dock the window does not show is laid out only as it is
        // painted: its contents are laid out now, from the dock down to the
        // view, so that the next pass measures the view at its new size.
        QList<QWidget *> around;
        for (QWidget *widget = view->parentWidget(); widget && widget != window;
             widget = widget->parentWidget()) {
            around.prepend(widget);
            if (widget == dock)
                break;
        }
        for (QWidget *widget : qAsConst(around))
            if (QLayout *layout = widget->layout())
                layout->setGeometry(widget->rect());
    }
}

QString Screenshots::removeInstallPath(const QString &path)
{
    if (path.endsWith(QLatin1String("install")))
        return path + QStringLiteral("/..");
    return path;
}

bool Screenshots::makeActive(QWidget *window)
{
    window->raise();
    window->activateWindow();
    for (int round = 0; round < 10 && QApplication::activeWindow() != window; ++round)
        QCoreApplication::processEvents();
    // A platform that still counts the window as its focus window from
    // before it was hidden sends no activation for it again.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}

QPixmap Screenshots::decoratePixmap(const QPixmap &picture, const QString &title)
{
    const QFont font = frameFont();
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const int c = metrics.horizontalAdvance(closeCross);
    const int width = picture.width() + 2;
    const int height = picture.height() + h + 7;

    QPixmap framed(width, height);
    QPainter painter(&framed);
    painter.drawPixmap(1, height - picture.height() - 1, picture);
    painter.fillRect(1, 1, width - 2, h + 4, titleBarColour);
    painter.setPen(QPen(outerBorderColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.setPen(QPen(titleBorderColour, 1));
    painter.drawRect(0, 0, width - 1, h + 5);
    painter.setPen(QPen(lightLineColour, 1));
    painter.drawLine(1, 1, width - 2, 1);
    painter.setPen(QPen(darkLineColour, 1));
    painter.drawLine(1, h + 5, width - 2, h + 5);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(width - c - 3, 1, c, h + 4), Qt::AlignCenter, QString(closeCross));

    // The title area at sixteen times its size would be large for a wide
    // window; only the box round the text is drawn that large, at a place
    // on the same 16-pixel grid, so that scaling it down gives the pixels
    // that scaling the whole area would.
    const int areaWidth = titleScale * (width - 4 * c - 6);
    const int areaHeight = titleScale * (h + 4);
    QFont large = font;
    large.setPointSizeF(font.pointSizeF() * titleScale);
    const QFontMetrics largeMetrics(large);
    const int advance = largeMetrics.horizontalAdvance(title);
    const int textX = (areaWidth - advance) / 2;
    const int textY = largeMetrics.ascent() + (areaHeight - largeMetrics.height()) / 2;
    const int margin = 2 * titleScale;
    const auto floorToGrid = [](int x) {
        return x >= 0 ? x / titleScale * titleScale : -((-x + titleScale - 1) / titleScale) * titleScale;
    };
    const int boxStart = std::max(0, floorToGrid(textX - margin));
    const int boxEnd = std::min(std::max(0, areaWidth) / titleScale * titleScale,
                                floorToGrid(textX + advance + margin + titleScale - 1));
    if (!title.isEmpty() && boxEnd > boxStart && areaHeight > 0) {
        QImage text(boxEnd - boxStart, areaHeight, QImage::Format_RGB32);
        text.fill(titleBarColour);
        QPainter textPainter(&text);
        QPainterPath path;
        path.addText(textX - boxStart, textY, large, title);
        QPainterPathStroker stroker;
        stroker.setWidth(32);
        const QPainterPath outline = stroker.createStroke(path);
        textPainter.setPen(darkLineColour);
        textPainter.setBrush(darkLineColour);
        textPainter.drawPath(outline);
        textPainter.setPen(Qt::white);
        textPainter.setBrush(Qt::white);
        textPainter.drawPath(path);
        textPainter.end();
        const QImage small = text.scaled(text.width() / titleScale, text.height() / titleScale,
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(2 * c + 3 + boxStart / titleScale, 1, small);
    }
    painter.end();
    return framed;
}

void Screenshots::drawLabel(QPainter *painter, const QPoint &centre, int number)
{
    const int r = (2 * painter->fontMetrics().height()) / 3;
    const QRect square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::gray);
    painter->setBrush(Qt::black);
    painter->drawEllipse(square);
    painter->setPen(Qt::white);
    painter->setBrush(Qt::white);
    painter->drawText(square, Qt::AlignCenter, QString::number(number));
    painter->restore();
}

QString Screenshots::productWindowTitle()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return QStringLiteral("%1 - %2 %3")
            .arg(tool ? tool->getFriendlyName() : QString(), QLatin1String(Branding::SuiteName),
                 sc_version());
}

QFont Screenshots::overviewFont()
{
    return QFont(QStringLiteral("Sans"), 14, QFont::Bold, false);
}

int Screenshots::overviewLabelRadius()
{
    return (2 * QFontMetrics(overviewFont()).height()) / 3;
}

QPoint Screenshots::overviewPoint(const QWidget *window, const QPoint &inWindow)
{
    // decoratePixmap's frame: one pixel each side, the title bar above.
    const int titleBar = QFontMetrics(frameFont()).height() + 6;
    const double scale = overviewScale(window);
    return QPoint(qRound((inWindow.x() + 1) * scale), qRound((inWindow.y() + titleBar) * scale));
}

double Screenshots::overviewScale(const QWidget *window)
{
    // decoratePixmap's frame: one pixel each side.
    return double(overviewWidth) / (window->width() + 2);
}

QPixmap Screenshots::numberedOverview(QWidget *window, const QList<QPoint> &labels)
{
    return numberedOverview(window, labels, {});
}

std::optional<QPoint> Screenshots::clearLabelPlace(const QImage &picture, const QRect &area,
                                                   const QPoint &wanted, int radius)
{
    const QRect inside = area.intersected(picture.rect())
                             .adjusted(radius, radius, -radius, -radius);
    if (!inside.isValid())
        return std::nullopt;
    // Nearest first: the disc keeps as close to its point as the text
    // beside it lets it.
    QVector<QPoint> centres;
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2)
            centres << QPoint(x, y);
    }
    const auto distance = [&wanted](const QPoint &centre) {
        const QPoint d = centre - wanted;
        return d.x() * d.x() + d.y() * d.y();
    };
    std::stable_sort(centres.begin(), centres.end(),
                     [&](const QPoint &a, const QPoint &b) { return distance(a) < distance(b); });
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    for (const QPoint &centre : qAsConst(centres)) {
        const QRgb first = pixels.pixel(centre.x() - radius, centre.y() - radius);
        bool clear = true;
        for (int y = centre.y() - radius; clear && y < centre.y() + radius; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
            for (int x = centre.x() - radius; x < centre.x() + radius; ++x) {
                if (line[x] != first) {
                    clear = false;
                    break;
                }
            }
        }
        if (clear)
            return centre;
    }
    return std::nullopt;
}

QPoint Screenshots::clearLabelCentre(const QImage &picture, const QRect &area, const QPoint &wanted,
                                     int radius)
{
    if (const std::optional<QPoint> place = clearLabelPlace(picture, area, wanted, radius))
        return *place;
    throw SceneFailure(tr("a disc of radius %1 has no room clear of text in %2x%3+%4+%5")
                               .arg(radius)
                               .arg(area.width())
                               .arg(area.height())
                               .arg(area.x())
                               .arg(area.y()));
}

QPixmap Screenshots::numberedOverview(QWidget *window, const QList<QPoint> &labels,
                                      const QList<QRect> &areas)
{
    const QPixmap framed = decoratePixmap(window->grab(), window->windowTitle());
    QPixmap picture = framed.scaledToWidth(overviewWidth, Qt::SmoothTransformation);
    const QImage plain = picture.toImage();
    QPainter painter(&picture);
    painter.setFont(overviewFont());
    const int r = overviewLabelRadius();
    for (int label = 0; label < labels.size(); ++label) {
        QPoint centre = labels.at(label);
        const QRect area = label < areas.size() ? areas.at(label) : QRect();
        if (area.isValid()) {
            const QRect inPicture(overviewPoint(window, area.topLeft()),
                                  overviewPoint(window, area.bottomRight()));
            // With room round the disc where the area has it, so that the
            // disc does not touch the text beside it.
            std::optional<QPoint> clear = clearLabelPlace(plain, inPicture, centre, r + r / 2);
            if (!clear)
                clear = clearLabelPlace(plain, inPicture, centre, r);
            if (!clear)
                throw SceneFailure(tr("disc %1 of the overview has no room clear of text in "
                                      "%2x%3+%4+%5")
                                           .arg(label + 1)
                                           .arg(inPicture.width())
                                           .arg(inPicture.height())
                                           .arg(inPicture.x())
                                           .arg(inPicture.y()));
            centre = *clear;
        }
        drawLabel(&painter, centre, label + 1);
    }
    return picture;
}

void Screenshots::hightlightRect(QPixmap &picture, int x, int y, int width, int height)
{
    QPainter painter(&picture);
    painter.setPen(QPen(QBrush(Qt::red), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x, y, width, height);
    painter.end();
}

void Screenshots::applyBlur(QPixmap &picture, int x, int y, int width, int height)
{
    const QRect rect = QRect(x, y, width, height).intersected(picture.rect());
    if (rect.isEmpty())
        return;
    // Qt's blur, through a scene of the rectangle's own pixels, so that
    // nothing outside it is read; painting is clipped to it.
    QGraphicsScene scene;
    auto *item = scene.addPixmap(picture.copy(rect));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(10);
    item->setGraphicsEffect(blur);
    QPainter painter(&picture);
    painter.setClipRect(rect);
    scene.render(&painter, QRectF(rect), QRectF(0, 0, rect.width(), rect.height()));
    painter.end();
}

QPixmap Screenshots::tooltipPicture(const QString &text)
{
    // A picture without its tip would show something the guide does not
    // describe.
    if (!mMainWindow)
        throw SceneFailure(tr("the tool tip \"%1\" has no main window to be shown over").arg(text));
    QToolTip::showText(QPoint(0, 0), text, mMainWindow);
    // Qt keeps one tip: shown already, over whatever widget it was, it only
    // takes the new text.
    QLabel *label = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *tip = qobject_cast<QLabel *>(window);
        if (tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()
            && tip->text() == text)
            label = tip;
    }
    if (!label)
        throw SceneFailure(tr("the tool tip \"%1\" could not be shown").arg(text));
    return label->grab();
}

void Screenshots::drawTooltip(QPixmap &picture, const QString &text, const QPoint &topLeft)
{
    const QPixmap tip = tooltipPicture(text);
    // As a tool tip keeps to the screen: moved left where the picture ends
    // first, and where the picture is still too small for it, the picture
    // grows around it in the window colour.
    QRect place(topLeft, tip.size());
    if (place.right() >= picture.width())
        place.moveRight(picture.width() - 1);
    if (place.left() < 0)
        place.moveLeft(0);
    if (place.top() < 0)
        place.moveTop(0);
    const QRect whole = picture.rect().united(place);
    if (whole != picture.rect()) {
        QPixmap grown(whole.size());
        grown.setDevicePixelRatio(picture.devicePixelRatio());
        grown.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&grown);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        picture = grown;
    }
    QPainter painter(&picture);
    painter.drawPixmap(place.topLeft(), tip);
    painter.end();
}

QRect Screenshots::tooltipPlace(const QSize &tip, const QRect &described, int left,
                                const QSize &picture)
{
    // As the pointer's tip opens: just below what it describes, or just
    // above where the picture ends first; moved in from the picture's edges.
    QRect place(QPoint(left, described.bottom() + 1 + tooltipGap), tip);
    if (place.bottom() > picture.height() - 1 - tooltipMargin
        && described.top() - tooltipGap - tip.height() >= tooltipMargin)
        place.moveBottom(described.top() - 1 - tooltipGap);
    if (place.right() > picture.width() - 1 - tooltipMargin)
        place.moveRight(picture.width() - 1 - tooltipMargin);
    if (place.left() < tooltipMargin)
        place.moveLeft(std::min(tooltipMargin, std::max(0, picture.width() - tip.width())));
    return place;
}

QRect Screenshots::drawTooltipBeside(QPixmap &picture, const QString &text, const QRect &described,
                                     int left)
{
    const QPixmap tip = tooltipPicture(text);
    if (tip.isNull())
        return QRect();
    const QRect place = tooltipPlace(tip.size(), described, left, picture.size());
    QPainter painter(&picture);
    painter.drawPixmap(place.topLeft(), tip);
    painter.end();
    return place;
}

void Screenshots::waitUntil(const std::function<bool()> &holds, const QString &what)
{
    if (holds())
        return;
    Waiter waiter(what);
    QTimer check;
    // Asked again after each few passes of events, not at a fixed time: the
    // wait ends as soon as the condition holds.
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &waiter, [&] {
        if (holds()) {
            check.stop();
            waiter.arrived();
        }
    });
    waiter.wait([&check] { check.start(); });
}

Screenshots::Waiter::Waiter(const QString &what)
    : m_what(what)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &Waiter::timedOut);
}

void Screenshots::Waiter::prepare()
{
    Coroutine *coroutine = Coroutine::currentCoroutine();
    if (!coroutine)
        throw SceneFailure(tr("waiting for %1 outside the script's coroutine").arg(m_what));
    m_coroutine = coroutine;
    m_limit.start(waitLimit());
}

void Screenshots::Waiter::arrived()
{
    m_arrived = true;
    if (auto *coroutine = qobject_cast<Coroutine *>(m_coroutine.data()))
        coroutine->cont();
}

void Screenshots::Waiter::timedOut()
{
    // A loaded machine builds slowly: the limit counts from the end of the
    // work, not from the start of the wait.
    const std::function<bool()> &running = workInProgress();
    if (++m_rounds < workRoundsBound && running && running()) {
        m_limit.start(waitLimit());
        return;
    }
    m_timedOut = true;
    // A box left open would keep the scene's nested event loop, if any,
    // and the picture's window behind it.
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
    if (auto *coroutine = qobject_cast<Coroutine *>(m_coroutine.data()))
        coroutine->cont();
}

void Screenshots::Waiter::finish()
{
    while (!m_arrived && !m_timedOut)
        Coroutine::yield();
    m_limit.stop();
    if (!m_arrived)
        throw SceneFailure(tr("waited longer than %1 ms for %2").arg(waitLimit()).arg(m_what));
}
