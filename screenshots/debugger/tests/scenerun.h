#pragma once

// Runs named scenes in-process as start-up does, in the script's coroutine,
// and watches a model while they run.

#include "platform/kiv-util/coroutine.h"
#include "screenshots/screenshots.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QSize>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QTreeWidget>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace scenerun {

// The view scenes in the order a whole run of them takes them.
inline const QStringList &viewScenes()
{
    static const QStringList scenes {"twoDArrayC",
                                     "twoDArrayFortran",
                                     "addBreakpoint",
                                     "watchpointsTable",
                                     "breakpointsTable",
                                     "breakpointsTableFortran",
                                     "complexNumbersFortran",
                                     "editType",
                                     "editValue",
                                     "viewAsVector",
                                     "expressions",
                                     "findInFiles",
                                     "findFilesOrFunctions",
                                     "focusToolbar",
                                     "localsTab",
                                     "cuda_psv",
                                     "rocm_psv",
                                     "registersView",
                                     "intel_psv",
                                     "psv",
                                     "psvTooltip",
                                     "psvHighlight",
                                     "kpv",
                                     "kpv_multi_kernel",
                                     "stackTab",
                                     "disassembly",
                                     "fileEditedBanner",
                                     "rawCommand",
                                     "assemblyModeButton",
                                     "find",
                                     "codeViewerToolTipGroup",
                                     "codeViewerToolTipProcess",
                                     "codeViewerToolTipThread"};
    return scenes;
}

// The dialog scenes in the order a whole run of them takes them.
inline const QStringList &dialogScenes()
{
    static const QStringList scenes {"attachDialog",
                                     "gpuAttachDialog",
                                     "hostsWindow",
                                     "mpiAttachDialog",
                                     "gpuThreadSelector",
                                     "gpuRocmDevicesTab",
                                     "gpuCudaDevicesTab",
                                     "invalidPointerDetails",
                                     "manualLaunch1",
                                     "manualLaunchProgress",
                                     "memoryDebuggerOptions",
                                     "messageQueues",
                                     "mpiRankWarning",
                                     "queueParameters",
                                     "runDialogMultiproc",
                                     "kivBriskLaunch",
                                     "runDialogMPIDetails",
                                     "runDialogSingleProc",
                                     "validPointerDetails",
                                     "welcomeDialog",
                                     "signalDispositionsDialog",
                                     "logbook",
                                     "mdaData",
                                     "optionsQueue",
                                     "optionsMpi",
                                     "optionsEditor",
                                     "optionsAppearance",
                                     "optionsTemplateFile",
                                     "optionsSubmitCommand",
                                     "remoteConnectionsDialog",
                                     "remoteLaunchOptions",
                                     "remoteLaunchCombo",
                                     "reverseConnectRequest",
                                     "kivCoreDialog",
                                     "workedExample_mmult_kiv_run"};
    return scenes;
}

inline QStringList *&capturedMessages()
{
    static QStringList *messages = nullptr;
    return messages;
}

// Called with each scene's name as the run begins it (the runner notes it on
// the debug channel).
using SceneStart = std::function<void(const QString &scene)>;

inline SceneStart &sceneStartWatch()
{
    static SceneStart watch;
    return watch;
}

inline void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    static const QString taking = QStringLiteral("Taking screenshots for ");
    if (sceneStartWatch() && text.startsWith(taking))
        sceneStartWatch()(text.mid(taking.size()));
    if ((type == QtDebugMsg || type == QtWarningMsg) && capturedMessages())
        capturedMessages()->append(text);
}

// Calls the watch whenever a widget is shown or painted (a scene that
// processes no events may still show a tool tip or grab a widget).
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<void()> watch)
        : mWatch(std::move(watch))
    {
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Paint) && mWatch)
            mWatch();
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> mWatch;
};

// The texts a window of the class shows at its last paint (a picture is a
// grab, which paints it): each label's, line edit's, combo box's current,
// and list or tree item's text, in the order of the widgets' creation.
class WindowTexts : public QObject
{
public:
    explicit WindowTexts(const char *className)
        : mClassName(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WindowTexts() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList texts;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && object->inherits(mClassName)) {
            auto *window = static_cast<QWidget *>(object);
            texts.clear();
            const auto note = [this](const QString &text) {
                if (!text.isEmpty())
                    texts << text;
            };
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                if (auto *label = qobject_cast<QLabel *>(widget))
                    note(label->text());
                else if (auto *edit = qobject_cast<QLineEdit *>(widget))
                    note(edit->text());
                else if (auto *combo = qobject_cast<QComboBox *>(widget))
                    note(combo->currentText());
                else if (auto *list = qobject_cast<QListWidget *>(widget))
                    for (int i = 0; i < list->count(); ++i)
                        note(list->item(i)->text());
                else if (auto *tree = qobject_cast<QTreeWidget *>(widget))
                    for (int i = 0; i < tree->topLevelItemCount(); ++i)
                        note(tree->topLevelItem(i)->text(0));
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    const char *mClassName;
};

// A watch for runScenes that calls note each time until the picture is in
// the working directory. A grab paints, and each paint calls the watch, so
// the last call sees the window as its picture shows it, before the scene
// gives its state back.
inline std::function<void()> untilWritten(const QString &picture, std::function<void()> note)
{
    return [picture, note = std::move(note)] {
        if (!QFileInfo::exists(picture))
            note();
    };
}

// The exit status of the run, or -1 when it did not end within the bound.
// While it runs, whenever events are processed or a widget is shown, watch
// is called (it may look at the views as the scene has filled them), and
// sceneStart as each scene begins.
inline int runScenes(Screenshots &script, const QString &names, QStringList *messages = nullptr,
                     const std::function<void()> &watch = {}, int boundMs = 60000,
                     const SceneStart &sceneStart = {})
{
    Coroutine *run = Screenshots::createRun(&script, names);
    run->setAutoDelete(true);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(boundMs);
    QTimer watcher;
    ShowWatcher shows(watch);
    if (watch) {
        QObject::connect(&watcher, &QTimer::timeout, watch);
        watcher.start(0);
        QCoreApplication::instance()->installEventFilter(&shows);
    }
    QTimer::singleShot(0, run, &Coroutine::cont);
    capturedMessages() = messages;
    sceneStartWatch() = sceneStart;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const int status = QCoreApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&shows);
    qInstallMessageHandler(previous);
    capturedMessages() = nullptr;
    sceneStartWatch() = nullptr;
    return status;
}

// What is wrong with a picture a whole run wrote: that it cannot be read,
// is not of the size its scene gives it, or is one flat colour (a grab of a
// widget that drew nothing); empty when it is none of these.
inline QString pictureFault(const QString &path, const QSize &size)
{
    const QImage picture(path);
    const QString name = QFileInfo(path).fileName();
    if (picture.isNull())
        return name + QStringLiteral(" cannot be read");
    if (picture.size() != size)
        return QStringLiteral("%1 is %2x%3, not %4x%5")
            .arg(name)
            .arg(picture.width())
            .arg(picture.height())
            .arg(size.width())
            .arg(size.height());
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first)
                return QString();
        }
    }
    return name + QStringLiteral(" is of one colour");
}

// The faults of the pictures in the directory: each picture of the table
// written at its size, and nothing else written.
inline QStringList pictureFaults(const QString &directory, const QMap<QString, QSize> &sizes)
{
    QStringList faults;
    const QDir dir(directory);
    const QStringList written = dir.entryList({QStringLiteral("*.png")}, QDir::Files);
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (!written.contains(it.key()))
            faults << it.key() + QStringLiteral(" was not written");
        else
            faults << pictureFault(dir.filePath(it.key()), it.value());
    }
    for (const QString &name : written) {
        if (!sizes.contains(name))
            faults << name + QStringLiteral(" was written by no scene");
    }
    faults.removeAll(QString());
    return faults;
}

// Whether a picture of that size is a grab at one of the sizes, scaled
// down to the page's width a picture keeps when wider.
inline bool takenAtOneOf(const QSize &picture, const QList<QSize> &sizes)
{
    for (const QSize &size : sizes) {
        if (size == picture)
            return true;
        if (size.width() > Screenshots::pageWidth && picture.width() == Screenshots::pageWidth
            && qAbs(size.height() * Screenshots::pageWidth / size.width() - picture.height()) <= 1)
            return true;
    }
    return false;
}

// The rows below the parent as "name=value", children after their row,
// indented by two blanks per level.
inline void listRows(const QAbstractItemModel *model, const QModelIndex &parent, int depth,
                     QStringList *rows)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex name = model->index(row, 0, parent);
        rows->append(QString(depth * 2, QLatin1Char(' ')) + name.data().toString()
                     + QLatin1Char('=') + model->index(row, 1, parent).data().toString());
        listRows(model, name, depth + 1, rows);
    }
}

// Every row's text of the model's first column, depth first.
inline void collectTexts(const QAbstractItemModel *model, const QModelIndex &parent,
                         QStringList *texts)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts->append(index.data().toString());
        collectTexts(model, index, texts);
    }
}

// Keeps the first non-empty listing of the model seen during the run.
inline std::function<void()> recordFirstRows(QAbstractItemModel *model, QStringList *rows)
{
    QPointer<QAbstractItemModel> guarded(model);
    return [guarded, rows] {
        if (guarded && rows->isEmpty() && guarded->rowCount() > 0)
            listRows(guarded, QModelIndex(), 0, rows);
    };
}

// The header titles and cell texts of the tree that its columns or its
// width cut, and the rows it shows only in part.
inline QStringList cutTexts(QTreeView *view)
{
    QStringList cut;
    QHeaderView *header = view->header();
    int width = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        width += header->sectionSize(column);
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            cut << title;
    }
    // Each cell as wide as its delegate asks (the tree's indentation lies
    // outside the cell).
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    const QRect shown = view->viewport()->rect();
    for (QModelIndex row = view->model()->index(0, 0); row.isValid(); row = view->indexBelow(row)) {
        const QRect rowRect = view->visualRect(row);
        if (!rowRect.intersects(shown))
            continue;
        if (rowRect.top() < shown.top() || rowRect.bottom() > shown.bottom())
            cut << row.data().toString() + QStringLiteral(" (row in part)");
        for (int column = 0; column < header->count(); ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            if (header->isSectionHidden(column) || cell.data().toString().isEmpty())
                continue;
            if (view->visualRect(cell).width()
                < view->itemDelegate(cell)->sizeHint(option, cell).width())
                cut << cell.data().toString();
        }
    }
    if (width > view->viewport()->width())
        cut << QStringLiteral("%1 of %2 pixels of columns")
                   .arg(view->viewport()->width())
                   .arg(width);
    return cut;
}

// Whether a pixel is within a few levels of the made-up frame's title bar
// blue (also after a picture's scaling down to the page's width blended it).
inline bool titleBarBlue(const QImage &picture, int x, int y)
{
    const QColor colour = picture.pixelColor(x, y);
    return qAbs(colour.red() - 85) <= 8 && qAbs(colour.green() - 152) <= 8
        && qAbs(colour.blue() - 215) <= 8;
}

// The rows of the made-up window frame's title bar at the top of the
// picture (decoratePixmap's), down to its closing line; 0 for a picture
// without the frame. The bar's left end is clear of the title text.
inline int titleBarRows(const QImage &picture)
{
    if (picture.width() < 8 || picture.height() < 8 || !titleBarBlue(picture, 3, 4)
        || !titleBarBlue(picture, 4, 4) || !titleBarBlue(picture, 3, 5))
        return 0;
    int y = 5;
    while (y < picture.height() && titleBarBlue(picture, 3, y))
        ++y;
    return qMin(y + 1, picture.height());
}

// Calls the function with each pixel in which two pictures of one size
// differ. In the title bar of two framed pictures, within the top titleRows
// rows, a few levels are allowed: the title's glyph outlines, drawn large
// and scaled down, come out apart at the odd edge pixel from one window to
// the next. Its text differing, or a cursor or a cut anywhere, differs by
// far more. A picture without the frame has no such rows.
template<typename Differing>
void forDifferingPixels(const QImage &one, const QImage &other, int titleRows,
                        Differing differing)
{
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    const int allowedRows = qMin(titleRows, qMin(titleBarRows(a), titleBarRows(b)));
    const auto near = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) <= 64 && qAbs(qGreen(p) - qGreen(q)) <= 64
            && qAbs(qBlue(p) - qBlue(q)) <= 64 && qAlpha(p) == qAlpha(q);
    };
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p != q && (y >= allowedRows || !near(p, q)))
                differing(x, y);
        }
    }
}

// The smallest rectangle holding every pixel in which two pictures differ
// (the whole pictures when their sizes differ; empty when they are the
// same), with the title bar allowance above.
inline QRect differingArea(const QImage &one, const QImage &other, int titleRows = 0)
{
    if (one.size() != other.size())
        return one.rect().united(other.rect());
    QRect area;
    forDifferingPixels(one, other, titleRows,
                       [&area](int x, int y) { area |= QRect(x, y, 1, 1); });
    return area;
}

// How many pixels of two pictures of one size differ, with the title bar
// allowance above; every pixel of the larger when their sizes differ.
inline qint64 differingPixels(const QImage &one, const QImage &other, int titleRows = 0)
{
    if (one.size() != other.size()) {
        const QSize size = one.size().expandedTo(other.size());
        return qint64(size.width()) * size.height();
    }
    qint64 count = 0;
    forDifferingPixels(one, other, titleRows, [&count](int, int) { ++count; });
    return count;
}

} // namespace scenerun
