// The debugger's dialog scenes: each opens one of the debugger's real
// dialogs over made-up data and captures it.
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/debugger/windowback.h"

#include "screenshots/fieldroom.h"

#include "common/config/kivconfig.h"
#include "common/config/remotelaunchsettings.h"
#include "common/dialogs/attachdialog.h"
#include "common/dialogs/coredialog.h"
#include "common/dialogs/hostsdialog.h"
#include "common/dialogs/optionsdialog.h"
#include "common/tasks/nodeprocesslisting.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/startupprogressdialog.h"
#include "common/mainwindow/welcomepage.h"
#include "common/protocol/arrayexpression.h"
#include "common/protocol/exception.h"
#include "common/remote/connection/remoteconnectionsdialog.h"
#include "common/remote/connection/remotelaunchoptions.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/run/kivrun.h"
#include "common/widgets/customspinbox.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/run/templatedialog.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/messagequeuetable.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/kivwelcomepage.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logstop.h"
#include "debugger/memory/memorydebuggeroptions.h"
#include "debugger/memory/pointerdetailsdialog.h"
#include "debugger/responses/message.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "gui-util/detailswidget.h"
#include "gui-util/mdatable.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSplitter>
#include <QListWidget>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace {

// The communicators the made-up receives are spread over: their size and
// the global rank of their local rank 0.
struct DerivedCommunicator
{
    int size;
    int firstGlobalRank;
};

const DerivedCommunicator derivedCommunicators[] = {{128, 0}, {256, 0}, {256, 256}};

void setExtraText(mqs_pending_operation &operation, int line, const QByteArray &text)
{
    char *target = operation.extra_text[line];
    const size_t room = sizeof(operation.extra_text[line]) - 1;
    std::strncpy(target, text.constData(), room);
    target[room] = '\0';
}

// A made-up example logbook: the entries the scene expands or removes, and
// a "Locals" snapshot under the entries that have one.
struct ExampleEntry
{
    bool stop;
    const char *text;
    bool locals;
};

QVariant exampleLocals()
{
    QMap<QString, QVariant> values;
    const auto value = [](const char *text) {
        return QVariant(QList<QVariant> {QString(), QPixmap(), QString::fromLatin1(text)});
    };
    values.insert(QStringLiteral("i"), value("3"));
    values.insert(QStringLiteral("n"), value("512"));
    values.insert(QStringLiteral("buffer"), value("0x7ffd5a3c1e40"));
    return values;
}

bool writeExampleLogbook(const QString &file, const QList<ExampleEntry> &entries)
{
    CompactSet<int> ranks;
    ranks.fromString(QStringLiteral("0-3"));
    LogbookView writer(CompareLeft, nullptr, nullptr);
    for (const ExampleEntry &entry : entries) {
        if (entry.stop) {
            const LogStop stop(QString::fromLatin1(entry.text), ranks);
            writer.log(&stop);
        } else {
            const LogMessage message(QString::fromLatin1(entry.text), ranks);
            writer.log(&message);
        }
        if (entry.locals) {
            const LogData locals = LogData::create(LogData::Locals, exampleLocals(), ranks);
            writer.log(&locals);
        }
    }
    return writer.exportHtml(file, false) && QFileInfo::exists(file);
}

QList<ExampleEntry> madeUpEntries(const QString &name)
{
    if (name == QLatin1String("logbook-example.html"))
        return {{false, "Session started with 4 processes", false},
                {false, "Tracepoints set at wave.c:57 and wave.c:102", false},
                {false, "Output from processes 0-3: step 1 of 100", false},
                {true, "Process paused at wave.c:57 (breakpoint 1)", true}};
    // The comparison sets two of them side by side in a window 1000 pixels
    // wide: their messages are short enough for a pane's half of it, so
    // that the picture keeps to the guide's width with its text readable.
    if (name == QLatin1String("logbook-compare-example-left.html"))
        return {{false, "Session started: 4 processes", false},
                {true, "Memory error at wave.c:88", true}};
    return {{false, "Session started: 4 processes", false},
            {true, "Memory error at wave.c:88", true},
            {true, "Process paused at wave.c:102", true}};
}

// The example logbooks the scene pictures: the guide's own in "examples" of
// the working directory where one is there, else a made-up one, saved by the
// logbook's own HTML export into a temporary directory that goes with the
// scene. The working directory gets the pictures alone.
class ExampleLogbooks
{
public:
    QString path(const QString &name)
    {
        const QString own = QStringLiteral("examples/") + name;
        if (QFileInfo::exists(own))
            return own;
        if (!mMadeUp) {
            mMadeUp = std::make_unique<QTemporaryDir>();
            if (!mMadeUp->isValid())
                throw Screenshots::SceneFailure(
                    QStringLiteral("the logbook %1 is missing and no temporary directory for a "
                                   "made-up one can be made: %2")
                        .arg(own, mMadeUp->errorString()));
        }
        const QString madeUp = mMadeUp->filePath(name);
        if (!QFileInfo::exists(madeUp) && !writeExampleLogbook(madeUp, madeUpEntries(name)))
            throw Screenshots::SceneFailure(
                QStringLiteral("the logbook %1 is missing and a made-up one cannot be saved as %2")
                    .arg(own, madeUp));
        return madeUp;
    }

private:
    std::unique_ptr<QTemporaryDir> mMadeUp;
};

// An example the view cannot show would be pictured as an empty logbook:
// the scene fails instead, naming the file.
// A made-up one is shown under the guide's name, so that the picture does
// not depend on where it was saved.
void openExampleLogbook(LogbookView *view, const QString &file, const QString &shownAs)
{
    if (!QFileInfo::exists(file))
        throw Screenshots::SceneFailure(QStringLiteral("the logbook %1 is missing").arg(file));
    if (!view || !view->openHtml(file))
        throw Screenshots::SceneFailure(
            QStringLiteral("the logbook %1 cannot be read as a logbook").arg(file));
    if (LogbookWidget *widget = view->getLogbookWidget())
        widget->setFilename(shownAs);
}

// The view's warning about a file that is no logbook waits for its Ok: while
// this lives, such a box is logged and answered, so the scene goes on to
// fail by name rather than wait for the watchdog.
class WarningAnswerer
{
public:
    WarningAnswerer()
    {
        mTimer.setInterval(50);
        QObject::connect(&mTimer, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            qDebug("KIVScreenshots::logbook: %s", qPrintable(box->text()));
            box->done(QMessageBox::Ok);
        });
        mTimer.start();
    }

private:
    QTimer mTimer;
};

} // namespace

QString KIVScreenshots::exampleTemplateFile()
{
    return QStringLiteral("/home/user/tavrel/strix/templates/mytemplate.qtf");
}

std::unique_ptr<PointerDetailsResponse> KIVScreenshots::makePointerDetails(bool valid)
{
    auto response = std::make_unique<PointerDetailsResponse>();
    const auto stack = [](std::initializer_list<std::pair<int, const char *>> frames) {
        auto frameList = std::make_unique<StackResponse>();
        for (const auto &frame : frames) {
            auto *position = new PositionResponse(QStringLiteral("main.c"), frame.first,
                                                  QLatin1String(frame.second));
            frameList->addFrame(position->toFriendlyString(), position);
        }
        return frameList;
    };
    if (valid)
        response->setContent(QStringLiteral("global_string"), PointerLocation::Heap, 10,
                             stack({{59, "func2"}, {70, "func1"}, {152, "main"}}),
                             stack({{29, "func3"}, {86, "func1"}, {152, "main"}}), 0, QString());
    else
        response->setContent(QStringLiteral("ptrToLocal"), PointerLocation::Invalid, 0, nullptr,
                             nullptr, 0, QString());
    response->setCommandName(CMD_GET_POINTER_DETAILS);
    return response;
}

void KIVScreenshots::pointerDetails(bool valid, const QString &fileName)
{
    // The pointers are the C program's (its stacks are in main.c): the
    // dialog names them as after a stop in C code, whatever language an
    // earlier scene's frames left.
    const SubscriptBack subscript(LanguageC);
    auto dialog = std::make_unique<PointerDetailsDialog>(mMainWindow);
    const std::unique_ptr<PointerDetailsResponse> response = makePointerDetails(valid);
    dialog->responseReceived(nullptr, response.get());
    dialog->show();
    takeScreenshot(dialog.get(), fileName, false, true, QRect(), true);
}

void KIVScreenshots::validPointerDetails()
{
    pointerDetails(true, QStringLiteral("kiv_evaluate_pointer_details.png"));
}

void KIVScreenshots::invalidPointerDetails()
{
    pointerDetails(false, QStringLiteral("kiv_evaluate_invalid_pointer_details.png"));
}

namespace {

// Grows a dialog whose settings scroll (its "scrollArea") until they need
// no scroll bar: it keeps to the screen's height, and a low screen would
// picture it scrolled, its lower settings cut.
void unscrolled(QWidget *run)
{
    auto *area = Screenshots::childField<QScrollArea>(run, "scrollArea");
    for (int round = 0; round < 4; ++round) {
        // Measured before the window system gives it the size it asked for,
        // the dialog would grow by the same again.
        Screenshots::settleWindowSize(run);
        QWidget *contents = area->widget();
        if (!contents)
            return;
        const QSize missing
            = (contents->sizeHint() - area->viewport()->size()).expandedTo(QSize(0, 0));
        if (missing.isNull() && !area->verticalScrollBar()->isVisible()
            && !area->horizontalScrollBar()->isVisible())
            return;
        run->resize(run->size() + missing.expandedTo(QSize(0, 1)));
    }
}

} // namespace

void KIVScreenshots::memoryDebuggerOptions()
{
    auto options = std::make_unique<MemoryDebuggerOptions>(VProcess::getAllRanks(), mMainWindow,
                                                           false, true);
    options->show();
    unscrolled(options.get());
    takeScreenshot(options.get(), QStringLiteral("kiv_memory_debugging_options.png"), false, true,
                   QRect(), true);
}

namespace {

// The controller makes its options dialog on first use for its own menu
// entry; the scenes reach it the way a derived class may name it.
struct OptionsDialogOf : MainGUI
{
    static OptionsDialog *get(MainGUI *gui)
    {
        return gui ? (gui->*(&OptionsDialogOf::getOptionsDialog))() : nullptr;
    }
};

// The options dialog as an options scene found it, shown or not and at its
// size, when the scene ends: the next picture of it starts from there.
class OptionsBack
{
public:
    explicit OptionsBack(MainGUI *gui)
        : mDialog(OptionsDialogOf::get(gui))
        , mShown(mDialog && mDialog->isVisible())
        , mSize(mDialog ? mDialog->size() : QSize())
    {
    }
    ~OptionsBack()
    {
        if (!mDialog)
            return;
        mDialog->resize(mSize);
        if (!mShown)
            mDialog->hide();
    }
    OptionsBack(const OptionsBack &) = delete;
    OptionsBack &operator=(const OptionsBack &) = delete;

private:
    QPointer<OptionsDialog> mDialog;
    bool mShown;
    QSize mSize;
};

// Makes the window the active one, or fails the scene.
void activate(QWidget *window)
{
    if (!Screenshots::makeActive(window))
        throw Screenshots::SceneFailure(
                QStringLiteral("the window %1 cannot be made active").arg(window->windowTitle()));
}

// Grows the window until the tree shows every row and every column whole,
// with no scroll bar: the picture is of the rows.
void showAllRows(QWidget *window, QTreeWidget *tree)
{
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        int height = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (!(*it)->parent() || (*it)->parent()->isExpanded())
                height += tree->visualItemRect(*it).height();
        }
        const QSize missing = (QSize(tree->header()->length(), height)
                               - tree->viewport()->size())
                                  .expandedTo(QSize(0, 0));
        if (missing.width() == 0 && missing.height() == 0)
            return;
        window->resize(window->size() + missing);
    }
}

// Each column of the tree as wide as its header and the texts of the rows
// in view ask, the branches that indent them included.
void fitColumnsToShownRows(QTreeView *tree)
{
    QHeaderView *header = tree->header();
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    const QRect shown = tree->viewport()->rect();
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSizeHint(column);
    for (QModelIndex row = tree->indexAt(QPoint(0, 0));
         row.isValid() && tree->visualRect(row).top() <= shown.bottom();
         row = tree->indexBelow(row)) {
        for (int column = 0; column < header->count(); ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            const int indent
                = tree->visualRect(cell).left() - header->sectionViewportPosition(column);
            widths[column] = qMax(widths[column],
                                  indent + tree->itemDelegate(cell)->sizeHint(option, cell).width());
        }
    }
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            tree->setColumnWidth(column, widths.at(column));
    }
}

// Grows the window until each tree shows every column whole, the columns
// as wide as the tree gives them: the trees share what the window gains.
void showAllColumns(QWidget *window, const QList<QTreeView *> &trees)
{
    for (int round = 0; round < 4; ++round) {
        Screenshots::settleWindowSize(window);
        // A window not shown lays its widgets out only when it is painted.
        if (!window->isVisible())
            window->grab(QRect(0, 0, 1, 1));
        int missing = 0;
        for (QTreeView *tree : trees) {
            QHeaderView *header = tree->header();
            int needed = 0;
            for (int column = 0; column < header->count(); ++column) {
                if (!header->isSectionHidden(column))
                    needed += qMax(header->sectionSize(column),
                                   header->stretchLastSection() && column == header->count() - 1
                                       ? static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(column)
                                       : 0);
            }
            missing = qMax(missing, needed - tree->viewport()->width());
        }
        if (missing <= 0)
            return;
        window->resize(window->width() + missing * int(trees.size()), window->height());
    }
}

// What the view lacks to show all its rows and columns without scrolling.
QSize missingForAllRows(QAbstractItemView *view)
{
    QSize needed;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        needed = QSize(table->horizontalHeader()->length(), table->verticalHeader()->length());
    } else {
        int height = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            height += view->sizeHintForRow(row);
        needed = QSize(view->sizeHintForColumn(0), height);
    }
    return (needed - view->viewport()->size()).expandedTo(QSize(0, 0));
}

// The job the attach pictures show on each scanned host, as the host's
// process listing ("pid ppid command line") would print it: an Open MPI
// starter and its four processes.
const char scriptedJobListing[] = "10407 10204 /openmpi/mpirun -n 4 /home/user/hello_c\n"
                                  "10409 10407 /home/user/hello_c\n"
                                  "10410 10407 /home/user/hello_c\n"
                                  "10411 10407 /home/user/hello_c\n"
                                  "10412 10407 /home/user/hello_c\n";

// The attach dialog of the pictures: its scan runs as the user's does, but
// each host it reads is taken to list the scripted job alone, so that the
// pictures show neither the processes of the machine that makes them nor
// ones that differ from run to run.
class ScriptedJobAttachDialog : public AttachDialog
{
public:
    explicit ScriptedJobAttachDialog(QWidget *parent)
        : AttachDialog(parent, nullptr, false, Qt::WindowFlags())
    {
    }

    void nodeComplete(const QVariant &result) override
    {
        const AttachList read = result.canConvert<AttachList>() ? result.value<AttachList>()
                                                                 : AttachList();
        QString host = QStringLiteral("localhost");
        if (!read.isEmpty() && !read.first().getHost().isEmpty())
            host = read.first().getHost();
        if (mListed.contains(host))
            return;
        mListed.insert(host);
        AttachDialog::nodeComplete(
            QVariant::fromValue(NodeProcessListing::read(QByteArray(scriptedJobListing), host)));
    }

private:
    QSet<QString> mListed;
};

} // namespace

void KIVScreenshots::scanHosts(AttachDialog *dialog)
{
    bool cancelled = false;
    Waiter waiter(tr("the scan of the hosts"));
    connect(dialog, &AttachDialog::scanCompleted, &waiter, &Waiter::arrived, Qt::QueuedConnection);
    // A cancelled scan sends no completion: the scene resumes and fails.
    connect(dialog, &AttachDialog::scanCancelled, &waiter, [&cancelled] { cancelled = true; });
    connect(dialog, &AttachDialog::scanCancelled, &waiter, &Waiter::arrived, Qt::QueuedConnection);
    // Hiding the dialog cancels its scan, but a host that never answers
    // holds the cancelled scan's end back: resume on the hiding itself.
    connect(dialog, &AttachDialog::hiding, &waiter, [&cancelled] { cancelled = true; });
    connect(dialog, &AttachDialog::hiding, &waiter, &Waiter::arrived, Qt::QueuedConnection);
    bool completed = false;
    connect(dialog, &AttachDialog::scanCompleted, &waiter, [&completed] { completed = true; });
    waiter.wait([dialog, &cancelled, &completed] {
        dialog->startScan();
        // A scan that could not start (no launcher to check the hosts file,
        // a hosts file refused) sends nothing: fail now rather than at the
        // wait's limit.
        if (!dialog->isScanning() && !completed && !cancelled)
            throw SceneFailure(tr("the scan of the hosts could not start"));
    });
    if (cancelled)
        throw SceneFailure(tr("the scan of the hosts was cancelled"));
}

std::unique_ptr<AttachDialog> KIVScreenshots::scannedAttachDialog()
{
    std::unique_ptr<AttachDialog> dialog = std::make_unique<ScriptedJobAttachDialog>(mMainWindow);
    dialog->show();
    dialog->form().mTabWidget->setCurrentIndex(0);
    scanHosts(dialog.get());
    dialog->form().mTabWidget->setCurrentIndex(1);
    // Every column whole, the executables' too, for the processes in view:
    // the dialog grows wider for them; the rows below still scroll. A
    // wider dialog may have room for another row without its scroll bar.
    QTreeWidget *tree = dialog->form().mTreeWidget;
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::processEvents();
        fitColumnsToShownRows(tree);
        showAllColumns(dialog.get(), {tree});
    }
    return dialog;
}

void KIVScreenshots::attachDialog()
{
    TempNodesListFile nodes;
    std::unique_ptr<AttachDialog> dialog = scannedAttachDialog();
    takeScreenshot(dialog.get(), QStringLiteral("kiv_attach_dialog.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::gpuAttachDialog()
{
    TempNodesListFile nodes;
    std::unique_ptr<AttachDialog> dialog = scannedAttachDialog();
    QWidget *group = dialog->form().mGpuAttachGroup;
    settleWindowSize(dialog.get());
    QPixmap picture = dialog->grab();
    QPainter painter(&picture);
    painter.setPen(QPen(QBrush(Qt::red, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    // Around the whole group, its title and every choice, wherever the
    // layout puts it: the two-pixel pen lies just outside the box.
    const QRect box(group->mapTo(dialog.get(), QPoint(0, 0)), group->size());
    painter.drawRect(QRectF(box).adjusted(-2, -2, 2, 2));
    painter.end();
    savePicture(picture, QStringLiteral("kiv_gpu_attach_dialog.png"));
}

void KIVScreenshots::mpiAttachDialog()
{
    // The scan looks at this machine only, whatever hosts the configuration
    // names: hosts that do not answer would hold the picture back.
    TempNodesListFile nodes;
    std::unique_ptr<AttachDialog> dialog = std::make_unique<ScriptedJobAttachDialog>(mMainWindow);
    dialog->show();
    dialog->resize(700, 500);
    scanHosts(dialog.get());
    dialog->form().mTabWidget->setCurrentIndex(1);
    QTreeWidget *tree = dialog->form().mTreeWidget;
    tree->clear();
    const QString host = QStringLiteral("login1");
    auto top = std::make_unique<QTreeWidgetItem>(
        QStringList {QStringLiteral("mpirun"), host, QStringLiteral("10407"),
                     QStringLiteral("10204"), QStringLiteral("No"), QStringLiteral("/openmpi/mpirun")});
    for (int k = 1; k <= 10; ++k)
        new QTreeWidgetItem(top.get(), QStringList {QStringLiteral("hello_c"), host,
                                                    QString::number(10408 + k),
                                                    QStringLiteral("10407"), QStringLiteral("No"),
                                                    QStringLiteral("/home/user/hello_c")});
    tree->addTopLevelItem(top.get());
    top->setExpanded(true);
    showAllRows(dialog.get(), tree);
    takeScreenshot(tree, QStringLiteral("kiv_attaching_with_open_mpi.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::gpuThreadSelector()
{
    // The docks' size limits the wider window sets come back.
    const WindowBack windowBack(mMainWindow);
    GpuThreadWidget *selector = mKivGui ? mKivGui->getGpuThreadWidget() : nullptr;
    QDockWidget *dock = mMainWindow ? mMainWindow->findChild<QDockWidget *>(
                            QStringLiteral("GPU Thread DockWindow"))
                                    : nullptr;
    if (!selector || !dock)
        throw SceneFailure(QStringLiteral("the GPU thread selector is not there"));
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler selectorEnabler(selector, true);
    const auto spin = [selector](const char *name) {
        return Screenshots::childField<CustomSpinBox>(selector, name);
    };
    // The kernel's grid of blocks and block of threads, which the
    // information label gives. Each index is bounded by them, as the
    // selector bounds them for a kernel: the boxes are as wide as their
    // largest index, not as Qt's default bound of 99.
    const int grid[3] = {8, 1, 1};
    const int block[3] = {64, 1, 1};
    const char *const blockNames[3] = {"BlockX", "BlockY", "BlockZ"};
    const char *const threadNames[3] = {"ThreadX", "ThreadY", "ThreadZ"};
    const GpuThreadSelectorBack selectorBack(selector);
    for (int axis = 0; axis < 3; ++axis) {
        spin(blockNames[axis])->setMaximum(grid[axis] - 1);
        spin(threadNames[axis])->setMaximum(block[axis] - 1);
    }
    CustomSpinBox *threadX = spin("ThreadX");
    threadX->setValue(15);
    threadX->setEnabled(true);
    threadX->setChanged(false);
    for (const char *name : {"ThreadY", "ThreadZ"}) {
        spin(name)->setValue(0);
        spin(name)->setEnabled(false);
    }
    CustomSpinBox *blockX = spin("BlockX");
    blockX->setValue(0);
    blockX->setChanged(false);
    blockX->setEnabled(true);
    for (const char *name : {"BlockY", "BlockZ"}) {
        spin(name)->setValue(0);
        spin(name)->setEnabled(false);
    }
    Screenshots::childField<QLabel>(selector, "gpuThreadsLabel")->setText(QStringLiteral("GPU Threads (zarro)"));
    Screenshots::childField<QLabel>(selector, "InfoLabel")
        ->setText(QStringLiteral("Grid size: %1x%2x%3 Block size: %4x%5x%6")
                          .arg(grid[0])
                          .arg(grid[1])
                          .arg(grid[2])
                          .arg(block[0])
                          .arg(block[1])
                          .arg(block[2]));
    Screenshots::childField<QPushButton>(selector, "ChangeThreadButton")->setEnabled(false);
    // The dock is shown only while a kernel runs: it is shown for the
    // picture, in a window wide enough for the selector's size hint, and
    // both come back as they were.
    struct DockBack
    {
        QWidget *window;
        QDockWidget *dock;
        QSize size = window->size();
        bool hidden = dock->isHidden();
        ~DockBack()
        {
            dock->setHidden(hidden);
            window->resize(size);
        }
    } dockBack {dock->window(), dock};
    dock->show();
    Screenshots::settleWindowSize(dock);
    const int needed = selector->mapTo(dock, QPoint(0, 0)).x() + selector->sizeHint().width();
    if (dock->width() < needed) {
        QWidget *window = dock->window();
        window->resize(window->width() + needed - dock->width(), window->height());
        Screenshots::settleWindowSize(window);
    }
    if (dock->width() < needed)
        throw SceneFailure(QStringLiteral("the GPU thread selector's dock is too narrow"));
    // The selector's own width: what the layout gives beyond it is empty.
    takeScreenshot(dock, QStringLiteral("kiv_gpu_thread_selector.png"), false, true,
                   QRect(0, 0, needed, dock->height()), true);
}

namespace {

// The rectangle a red outline of the widgets is drawn on, in the window's
// coordinates, or in its picture's at the scale: the widgets' rectangle
// scaled, its left and top edges rounded down, its right and bottom edges
// rounded up.
QRect outlineOf(QWidget *window, std::initializer_list<QWidget *> marked, double scale = 1.0)
{
    QRect covered;
    for (QWidget *widget : marked)
        covered |= QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (scale != 1.0) {
        covered = QRect(QPoint(int(std::floor(covered.left() * scale)),
                               int(std::floor(covered.top() * scale))),
                        QPoint(int(std::ceil((covered.right() + 1) * scale)) - 1,
                               int(std::ceil((covered.bottom() + 1) * scale)) - 1));
    }
    // Three pixels clear of the widgets on every side: a one-pixel pen
    // draws the right and bottom edges one pixel outside the rectangle.
    return covered.adjusted(-3, -3, 2, 2);
}

} // namespace

std::unique_ptr<KIVRun> KIVScreenshots::runDialog()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's controller is not there"));
    return std::make_unique<KIVRun>(mKivGui, mMainWindow);
}

static void setProcesses(KIVRun *run, int processes)
{
    Screenshots::childField<QSpinBox>(Screenshots::childField<MPIConfigurationWidget>(run, "mpiDetailsWidgetContents"),
                        "numProc")
        ->setValue(processes);
}

static void enableCuda(KIVRun *run)
{
    Screenshots::childField<QWidget>(run, "cudaDetailsWidget")->setEnabled(true);
}

void KIVScreenshots::runDialogSingleProc()
{
    // The docks the modes show or hide, and the limits they set, come back
    // after the modes: the process-control dock keeps its threads.
    const WindowBack windowBack(mMainWindow);
    struct ModesBack
    {
        bool group = Morphable::isGroupMode();
        bool singleProcess = Morphable::isSingleProcessMode();
        ~ModesBack()
        {
            Morphable::setGroupMode(group);
            Morphable::setSingleProcessMode(singleProcess);
            // Shown by the views before the window gets its docks back.
            Morphable::updateNow();
        }
    } modesBack;
    Morphable::setSingleProcessMode(true);
    Morphable::setGroupMode(false);
    std::unique_ptr<KIVRun> run = runDialog();
    run->show();
    run->setAppName(QStringLiteral("/home/user/kiv/examples/simple"));
    enableCuda(run.get());
    unscrolled(run.get());
    takeScreenshot(run.get(), QStringLiteral("kiv_run_dialog_single_process.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::runDialogMultiproc()
{
    std::unique_ptr<KIVRun> run = runDialog();
    run->show();
    run->setAppName(QStringLiteral("/home/user/kiv/examples/hello"));
    Screenshots::childField<QComboBox>(run.get(), "arguments")->setEditText(QStringLiteral("sleepy"));
    auto *mpi = Screenshots::childField<DetailsWidget>(run.get(), "mpiDetailsWidget");
    mpi->setChecked(true);
    mpi->setState(DetailsWidget::Collapsed);
    setProcesses(run.get(), 512);
    enableCuda(run.get());
    unscrolled(run.get());
    takeScreenshot(run.get(), QStringLiteral("kiv_run_dialog_multi_process.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::runDialogMPIDetails()
{
    std::unique_ptr<KIVRun> run = runDialog();
    run->show();
    run->setAppName(QStringLiteral("/home/user/strix/examples/hello_c"));
    auto *mpi = Screenshots::childField<DetailsWidget>(run.get(), "mpiDetailsWidget");
    mpi->setChecked(true);
    mpi->setState(DetailsWidget::Expanded);
    setProcesses(run.get(), 4);
    auto *contents = Screenshots::childField<MPIConfigurationWidget>(run.get(), "mpiDetailsWidgetContents");
    QWidget *row = Screenshots::childField<QWidget>(contents, "mpiImplWidget");

    unscrolled(run.get());
    // Laid out as shown, at the size the window system gave, so the row is
    // where the picture has it.
    settleWindowSize(run.get());
    if (!row->isVisible())
        throw SceneFailure(QStringLiteral("the MPI implementation row is not shown"));
    QPixmap picture = run->grab();
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(255, 0, 0)));
    painter.drawRect(outlineOf(run.get(), {row}));
    painter.end();
    savePicture(picture, QStringLiteral("apx_set_mpi_run.png"));
}

void KIVScreenshots::briskLaunchRun(const QStringList &arguments, const QString &fileName)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        throw SceneFailure(QStringLiteral("the configuration is not there"));
    // The run dialogs pictured after this one are in the mode the user left,
    // not in Brisk Launch mode.
    struct BriskLaunchBack
    {
        KIVConfig *config;
        bool briskLaunchMode = config->briskLaunchMode;
        bool mpiEnabled = config->isMPIEnabled();
        QString mpiRun = config->getMpiRun(LaunchConfig::FromBriskLaunch);
        QStringList mpiArguments = config->getMpiArguments(LaunchConfig::FromBriskLaunch);
        ~BriskLaunchBack()
        {
            config->setMpiArguments(mpiArguments, LaunchConfig::FromBriskLaunch);
            config->setMpiRun(mpiRun, LaunchConfig::FromBriskLaunch);
            config->setMPIEnabled(mpiEnabled);
            config->briskLaunchMode = briskLaunchMode;
        }
    } briskLaunchBack {config};
    config->setBriskLaunchMode();
    config->setMPIEnabled(true);
    config->setMpiRun(QStringLiteral("mpirun"), LaunchConfig::FromBriskLaunch);
    config->setMpiArguments(arguments, LaunchConfig::FromBriskLaunch);
    std::unique_ptr<KIVRun> run = runDialog();
    Screenshots::childField<DetailsWidget>(run.get(), "mpiDetailsWidget")->setState(DetailsWidget::Expanded);
    run->show();
    unscrolled(run.get());
    takeScreenshot(run.get(), fileName, false, true, QRect(), true);
}

void KIVScreenshots::kivBriskLaunch()
{
    briskLaunchRun({QStringLiteral("-np"), QStringLiteral("4"), QStringLiteral("examples/wave_c")},
                   QStringLiteral("kiv_brisk_launch_run_dialog.png"));
}

void KIVScreenshots::workedExample_mmult_kiv_run()
{
    briskLaunchRun({QStringLiteral("-n"), QStringLiteral("8"), QStringLiteral("./mmult_c")},
                   QStringLiteral("mmult_kiv_run.png"));
}

void KIVScreenshots::manualLaunch1()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        throw SceneFailure(QStringLiteral("the configuration is not there"));
    struct ManualBack
    {
        KIVConfig *config;
        bool enabled = config->manualLaunchModeEnabled;
        ~ManualBack() { config->setManualLaunchModeEnabled(enabled); }
    } manualBack {config};
    config->setManualLaunchModeEnabled(true);
    std::unique_ptr<KIVRun> run = runDialog();
    run->show();
    setProcesses(run.get(), 2);
    enableCuda(run.get());
    unscrolled(run.get());
    takeScreenshot(run.get(), QStringLiteral("kiv_manual_launch_window.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::manualLaunchProgress()
{
    StartupProgressDialog progress(mMainWindow, QString(), 2);
    progress.setManualLaunch(true);
    progress.show();
    takeScreenshot(&progress, QStringLiteral("kiv_manual_launch_progress.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::kivCoreDialog()
{
    CoreDialog dialog(mMainWindow);
    dialog.setAppName(QStringLiteral("/home/user/examples/a.out"));
    dialog.setCoreNames({QStringLiteral("/home/user/core.1234"), QStringLiteral("/home/user/core.2345"),
                         QStringLiteral("/home/user/core.3456"),
                         QStringLiteral("/home/user/core.4567")});
    dialog.show();
    takeScreenshot(&dialog, QStringLiteral("kiv_open_core_files_window.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::mpiRankWarning()
{
    Exception report(5020, QString(), nullptr, nullptr, 0);
    // The handler stays with the main window, as the session's does.
    auto *handler = new GuiExceptionHandler(true, mMainWindow);
    handler->handleException(&report);
    ParallelMessageBox *box = nullptr;
    for (const QString &key : handler->dialogKeys()) {
        box = handler->dialog(key);
        if (box)
            break;
    }
    if (!box)
        throw SceneFailure(QStringLiteral("the handler opened no warning for the ranks"));
    const std::unique_ptr<ParallelMessageBox> shown(box);
    takeScreenshot(box, QStringLiteral("kiv_mpi_rank_error.png"), false, true, QRect(), true);
}

namespace {
const char openingSizeProperty[] = "sceneOpeningSize";
const char openingSplitProperty[] = "sceneOpeningSplit";

} // namespace

OptionsDialog *KIVScreenshots::optionsAtPage(int page)
{
    OptionsDialog *options = OptionsDialogOf::get(mGui);
    if (!options)
        throw SceneFailure(QStringLiteral("the options dialog is not there"));
    // Each picture starts at the size the dialog first had, whatever room a
    // made-up value of an earlier picture made it take.
    if (!options->property(openingSizeProperty).isValid())
        options->setProperty(openingSizeProperty, options->size());
    options->setCurrentValues();
    mGui->showOptions(page);
    // The configuration may hide the page from the list.
    options->setPageVisible(OptionsDialog::Page(page), true);
    options->showPage(OptionsDialog::Page(page));
    // Shown, its pages catch up with the room their fields need now; then
    // it is at that first size, or at least at its size hint, which holds
    // every page, where the fonts of this platform outgrow that size.
    QCoreApplication::processEvents();
    if (QLayout *layout = options->layout())
        layout->activate();
    options->resize(
        options->property(openingSizeProperty).toSize().expandedTo(options->sizeHint()));
    // And the page list as wide as it first was.
    if (auto *pages = options->findChild<QListWidget *>(QStringLiteral("PageChooser")))
        pages->setMinimumWidth(0);
    if (auto *splitter = options->findChild<QSplitter *>()) {
        QCoreApplication::processEvents();
        const QVariant split = options->property(openingSplitProperty);
        if (!split.isValid())
            options->setProperty(openingSplitProperty, QVariant::fromValue(splitter->sizes()));
        else
            splitter->setSizes(split.value<QList<int>>());
    }
    activate(options);
    return options;
}

void KIVScreenshots::optionsMpi()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::SystemPage);
    auto *implementation = Screenshots::childField<QComboBox>(options, "MPIImplementation");
    const QString wanted = QStringLiteral("Open MPI (Compatibility)");
    // The list holds the launch system's implementations and takes no text
    // of its own: one that lacks the entry cannot show it.
    const int entry = implementation->findText(wanted);
    if (entry < 0)
        throw SceneFailure(
            QStringLiteral("the MPI implementations do not list \"%1\"").arg(wanted));
    implementation->setCurrentIndex(entry);
    QWidget *label = Screenshots::childField<QWidget>(options, "MPILbl");
    QCoreApplication::processEvents();
    // No wider than the guide's page, as every picture of the dialog; the
    // outline is drawn on the scaled picture, so that it stays one crisp
    // pixel wide.
    double scale = 1.0;
    QPixmap picture = capture(options, false, true, QRect(), false, &scale);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(255, 0, 0)));
    // The whole row, its label with it.
    painter.drawRect(outlineOf(options, {label, implementation}, scale));
    painter.end();
    savePicture(picture, QStringLiteral("apx_set_mpi_options.png"), scale);
}

void KIVScreenshots::optionsQueue()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::JobSubmissionPage);
    Screenshots::childField<QLineEdit>(options, "templateFile")->setText(exampleTemplateFile());
    Screenshots::childField<QLineEdit>(options, "submitCommand")->setText(QStringLiteral("llsubmit"));
    Screenshots::childField<QLineEdit>(options, "jobRegExp")
        ->setText(QStringLiteral("\"([^\"]+)\" .*has been submitted"));
    Screenshots::childField<QLineEdit>(options, "cancelCommand")->setText(QStringLiteral("llcancel JOB_ID_TAG"));
    Screenshots::childField<QLineEdit>(options, "displayCommand")->setText(QStringLiteral("llq"));
    fieldroom::roomFor(options, Screenshots::childField<QLineEdit>(options, "templateFile"));
    takeScreenshot(options, QStringLiteral("apx_options_queue.png"), false, true, QRect(), true);
}

void KIVScreenshots::optionsTemplateFile()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::JobSubmissionPage);
    QLineEdit *templateFile = Screenshots::childField<QLineEdit>(options, "templateFile");
    templateFile->setText(exampleTemplateFile());
    // Emptied however the capture ends.
    struct Emptied
    {
        QLineEdit *field;
        ~Emptied() { field->setText(QString()); }
    } emptied {templateFile};
    fieldroom::roomFor(options, templateFile);
    takeScreenshot(options, QStringLiteral("kiv_options_submit_template_file.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::optionsSubmitCommand()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::JobSubmissionPage);
    QLineEdit *submit = Screenshots::childField<QLineEdit>(options, "submitCommand");
    submit->setText(QStringLiteral("mpirun AUTO_MPI_ARGUMENTS_TAG KIV_DEBUGGER_TAG "
                                   "KIV_DEBUGGER_ARGUMENTS PROGRAM_ARGUMENTS_TAG"));
    submit->cursorBackward(false, 50);
    struct Emptied
    {
        QLineEdit *field;
        ~Emptied() { field->setText(QString()); }
    } emptied {submit};
    // Laid out as the other two pictures of the page are, the page list as
    // narrow as their template path makes it, the template field empty.
    QLineEdit *templateFile = Screenshots::childField<QLineEdit>(options, "templateFile");
    templateFile->setText(exampleTemplateFile());
    fieldroom::roomFor(options, templateFile);
    templateFile->setText(QString());
    takeScreenshot(options, QStringLiteral("kiv_options_submit_custom_mpi.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::optionsEditor()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::CodeViewerPage);
    options->resize(options->minimumSize());
    takeScreenshot(options, QStringLiteral("OptionsEditor.png"), false, true, QRect(), true);
}

void KIVScreenshots::optionsAppearance()
{
    const OptionsBack back(mGui);
    OptionsDialog *options = optionsAtPage(OptionsDialog::AppearancePage);
    options->resize(options->minimumSize());
    options->show();
    takeScreenshot(options, QStringLiteral("OptionsAppearance.png"), false, true, QRect(), true);
}

void KIVScreenshots::queueParameters()
{
    TemplateDialog dialog(nullptr, nullptr, false, Qt::WindowFlags());
    const QString path = installedExample(QStringLiteral("templates/loadleveler.qtf"));
    // The dialog would show its error where the parameters belong.
    if (!dialog.load(path))
        throw SceneFailure(QStringLiteral("the queue template %1 cannot be read").arg(path));
    dialog.setValues({{QStringLiteral("ACCOUNT_TAG"), QStringLiteral("user")},
                      {QStringLiteral("JOB_CLASS_TAG"), QStringLiteral("general")}});
    dialog.show();
    takeScreenshot(&dialog, QStringLiteral("apx_queue_parameters_template_variables.png"), false,
                   true, QRect(), true);
}

void KIVScreenshots::hostsWindow()
{
    const HostInfoMap hosts {{QStringLiteral("host1"), true},
                             {QStringLiteral("host2"), true},
                             {QStringLiteral("host3"), true},
                             {QStringLiteral("host4"), false}};
    // A nodes file the user may edit, so the list is shown as the user
    // works with it, not greyed for want of one; then pictured as the
    // program's own list (none named), whose hosts are added and removed in
    // the dialog, unlike those of a file the user named, and whose name does
    // not differ from run to run.
    TempNodesListFile nodes;
    KIVConfig::getInstance()->setNodeListFile(QString());
    HostsDialog dialog(nullptr);
    dialog.setModal(true);
    dialog.setHosts(hosts);
    dialog.show();
    takeScreenshot(&dialog, QStringLiteral("kiv_hosts_window.png"), false, true, QRect(), true);
}

void KIVScreenshots::devicesTab(const QMap<QString, QString> &device, int maximumHeight,
                                int minimumWidth, const QString &fileName)
{
    QDockWidget *dock = mMainWindow ? mMainWindow->findChild<QDockWidget *>(
                            QStringLiteral("mGpuDeviceDock"))
                                    : nullptr;
    GpuDeviceView *view = mKivGui ? mKivGui->getGpuDeviceView() : nullptr;
    if (!dock || !view || !view->getActor())
        throw SceneFailure(QStringLiteral("the GPU devices dock is not there"));
    // The dock's own limits, which its widget's fixed height sets, come
    // back: a later scene lays out the window's docks around it.
    DockContentBack dockBack(dock);
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    // The devices the view listed come back in place of the made-up one.
    struct DevicesBack
    {
        GpuDeviceView *view;
        QList<QTreeWidgetItem *> listed;
        ~DevicesBack() { view->setTopLevelItems(listed); }
    } devicesBack {view, {}};
    for (int row = 0; QTreeWidgetItem *item = view->getTopLevelItem(row); ++row)
        devicesBack.listed.append(item->clone());
    GpuDeviceResponse response;
    response.addDeviceRecord(device, false);
    view->getActor()->populate(&response);
    QWidget *content = dock->widget();
    if (!content)
        throw SceneFailure(QStringLiteral("the GPU devices dock is empty"));
    // The dock's own limits come back for the pictures after this one.
    struct LimitsBack
    {
        QWidget *content;
        int maximumHeight = content->maximumHeight();
        int minimumHeight = content->minimumHeight();
        int minimumWidth = content->minimumWidth();
        int maximumWidth = content->maximumWidth();
        ~LimitsBack()
        {
            content->setMinimumHeight(minimumHeight);
            content->setMaximumHeight(maximumHeight);
            content->setMinimumWidth(minimumWidth);
            content->setMaximumWidth(maximumWidth);
        }
    } limitsBack {content};
    activate(dock->window());
    // No row looks current: the picture is of the device, not of where the
    // focus landed when the window was last made active.
    for (QAbstractItemView *list : dock->findChildren<QAbstractItemView *>()) {
        if (list->hasFocus())
            list->clearFocus();
        list->setCurrentIndex(QModelIndex());
    }
    // The height given, whatever an earlier picture left the dock at.
    if (maximumHeight > 0)
        content->setFixedHeight(maximumHeight);
    if (minimumWidth > 0)
        content->setMinimumWidth(minimumWidth);
    // As wide as the device's table asks, whatever width the window's
    // layout gives the hidden dock: the layout of a window whose docks
    // have been shown once gives it another than that of one whose docks
    // never were. A tree's own hint is a fixed size, not its columns' texts:
    // the dock takes what each tree misses of its columns' whole width, and
    // no less.
    int wanted = content->sizeHint().width();
    for (QTreeView *tree : content->findChildren<QTreeView *>())
        wanted = qMax(wanted, content->sizeHint().width() - tree->sizeHint().width()
                                      + 2 * tree->frameWidth() + wholeColumnsWidth(tree));
    if (wanted > minimumWidth)
        content->setMinimumWidth(wanted);
    content->setMaximumWidth(qMax(minimumWidth, wanted));
    takeScreenshot(dock, fileName, false, true, QRect(), true);
}

void KIVScreenshots::gpuCudaDevicesTab()
{
    const QMap<QString, QString> device {{GpuDeviceResponse::ATTR_RANKS, QStringLiteral("0")},
                                         {GpuDeviceResponse::ATTR_NAME, QStringLiteral("GV100GL-A")},
                                         {GpuDeviceResponse::ATTR_IDS, QStringLiteral("0-1")},
                                         {GpuDeviceResponse::ATTR_SM_TYPE, QStringLiteral("sm_70")},
                                         {GpuDeviceResponse::ATTR_SMS, QStringLiteral("80")},
                                         {GpuDeviceResponse::ATTR_WPS, QStringLiteral("64")},
                                         {GpuDeviceResponse::ATTR_LNS, QStringLiteral("32")},
                                         {GpuDeviceResponse::ATTR_REGS, QStringLiteral("256")}};
    devicesTab(device, 300, 350, QStringLiteral("kiv_cuda_gpu_devices_tab.png"));
}

void KIVScreenshots::gpuRocmDevicesTab()
{
    const QMap<QString, QString> device {{GpuDeviceResponse::ATTR_RANKS, QStringLiteral("0")},
                                         {GpuDeviceResponse::ATTR_NAME, QStringLiteral("vega20")},
                                         {GpuDeviceResponse::ATTR_IDS, QStringLiteral("0-1")},
                                         {GpuDeviceResponse::ATTR_CORES, QStringLiteral("240")},
                                         {GpuDeviceResponse::ATTR_THREADS, QStringLiteral("2400")}};
    devicesTab(device, 200, 0, QStringLiteral("kiv_rocm_gpu_devices_tab.png"));
}

QStringList KIVScreenshots::messageQueueCommunicators()
{
    return {QStringLiteral("MPI_COMM_WORLD"),
            QStringLiteral("MPI_COMM_SELF"),
            QStringLiteral("MPI_COMM_NULL"),
            QStringLiteral("MPI COMMUNICATOR 3 CREATE FROM 0"),
            QStringLiteral("MPI COMMUNICATOR 4 CREATE FROM 0"),
            QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0")};
}

QMap<QString, CompactSet<int>> KIVScreenshots::messageQueueCommunicatorRanks()
{
    const QStringList names = messageQueueCommunicators();
    const char *const ranks[] = {"0-511", "0", nullptr, "0-127", "0-255", "256-511"};
    QMap<QString, CompactSet<int>> table;
    for (int i = 0; i < names.size(); ++i) {
        CompactSet<int> set;
        if (ranks[i])
            set.fromString(QLatin1String(ranks[i]));
        table.insert(names.at(i), set);
    }
    return table;
}

QList<Message> KIVScreenshots::messageQueueMessages()
{
    QList<Message> messages;
    // The same numbers on every platform, as the engine is defined exactly.
    std::minstd_rand random(123);
    for (quint64 address = 8437504, count = 0; count < 12; address += 100, ++count) {
        mqs_pending_operation operation;
        std::memset(&operation, 0, sizeof operation);
        const int r = int(random() % 100);
        const int c = r < 25 ? 0 : (r < 50 ? 1 : 2);
        const DerivedCommunicator &communicator = derivedCommunicators[c];
        const QString name = QStringLiteral("MPI COMMUNICATOR %1 CREATE FROM 0").arg(c + 3);
        const int a = int(random() % unsigned(communicator.size));
        const int b = int(random() % unsigned(communicator.size));
        operation.status = 0;
        operation.desired_local_rank = b;
        operation.desired_global_rank = b + communicator.firstGlobalRank;
        operation.desired_tag = 5;
        operation.desired_length = 100;
        setExtraText(operation, 0, "Receive: 0x" + QByteArray::number(address, 16));
        setExtraText(operation, 1, "Data: 1 * MPI_CHAR");
        messages.append(Message(Message::Receive, name, a + communicator.firstGlobalRank, a,
                                operation));
    }
    return messages;
}

void KIVScreenshots::messageQueues()
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 1);

    KIVGroupDockWindow *dock = mKivGui->getGroupDockWindow();
    KIVProcessGroupWidget *panel = dock ? dock->getViewer() : nullptr;
    if (!panel)
        throw SceneFailure(QStringLiteral("the process groups panel is not there"));
    const std::pair<const char *, const char *> extraGroups[] = {
        {"Group 1", "0-127"}, {"Group 2", "0-255"}, {"Group 3", "256-511"}};
    for (const auto &group : extraGroups) {
        CompactSet<int> ranks;
        ranks.fromString(QLatin1String(group.second));
        panel->addGroup(QLatin1String(group.first), true, false);
        panel->addProcesses(QLatin1String(group.first), ranks);
    }

    std::unique_ptr<MessageQueueDialog> dialog = std::make_unique<MessageQueueDialog>(mMainWindow);
    dialog->show();
    QCoreApplication::processEvents();

    dialog->updateView(messageQueueCommunicators(), messageQueueCommunicatorRanks(),
                       messageQueueMessages());
    // As a real gather ends: process control is free again for the scenes
    // after this one.
    dialog->finishedUpdate();
    QCoreApplication::processEvents();

    // Every communicator and every pending receive in view: the window grows
    // and the table's pane takes the rows the table needs. The table's many
    // columns keep their scroll bar: all of them would shrink the picture
    // past reading.
    auto *communicators = Screenshots::childField<QListWidget>(dialog.get(), "mCommListBox");
    auto *table = Screenshots::childField<QTableWidget>(dialog.get(), "mTable");
    auto *splitter = Screenshots::childField<QSplitter>(dialog.get(), "splitter");
    for (int round = 0; round < 8; ++round) {
        Screenshots::settleWindowSize(dialog.get());
        const QSize list = missingForAllRows(communicators);
        const QSize rows(0, missingForAllRows(table).height());
        if (list.isNull() && rows.isNull())
            break;
        const QList<int> before = splitter->sizes();
        dialog->resize(dialog->size()
                       + QSize(qMax(list.width(), rows.width()), list.height() + rows.height()));
        Screenshots::settleWindowSize(dialog.get());
        const QList<int> after = splitter->sizes();
        if (before.size() == 2 && after.size() == 2) {
            const int lower = before.at(1) + rows.height();
            splitter->setSizes({after.at(0) + after.at(1) - lower, lower});
        }
    }
    // The columns the receives fill in from their queue to their length
    // whole in view, the table scrolled to its queue column: all sixteen
    // columns, or the long text and communicator columns with these, would
    // shrink the picture past reading. The communicators are named in the
    // list above, and the text repeats the queue and the address.
    QHeaderView *columns = table->horizontalHeader();
    const int first = columns->visualIndex(MessageQueueTable::QueueColumn);
    const int last = columns->visualIndex(MessageQueueTable::LengthColumn);
    const auto shownWidth = [columns, first, last] {
        return columns->sectionPosition(columns->logicalIndex(last))
               + columns->sectionSize(columns->logicalIndex(last))
               - columns->sectionPosition(columns->logicalIndex(first));
    };
    for (int round = 0; round < 4; ++round) {
        Screenshots::settleWindowSize(dialog.get());
        const int missing = shownWidth() - table->viewport()->width();
        if (missing <= 0)
            break;
        dialog->resize(dialog->width() + missing, dialog->height());
    }
    Screenshots::settleWindowSize(dialog.get());
    table->horizontalScrollBar()->setValue(
        table->horizontalScrollMode() == QAbstractItemView::ScrollPerItem
            ? first
            : columns->sectionPosition(columns->logicalIndex(first)));
    takeScreenshot(dialog.get(), QStringLiteral("kiv_message_queues.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::logbook()
{
    const WarningAnswerer answerer;
    ExampleLogbooks examples;
    {
        auto view = std::make_unique<LogbookView>(LogbookRole(0), nullptr,
                                                  mGui ? mGui->getFileIndex() : nullptr);
        LogbookWidget *tree = view->getLogbookWidget();
        if (!tree)
            throw SceneFailure(QStringLiteral("the logbook view has no tree"));
        openExampleLogbook(view.get(), examples.path(QStringLiteral("logbook-example.html")),
                           QStringLiteral("examples/logbook-example.html"));
        tree->expandItem(QStringLiteral("Tracepoints"));
        tree->expandItem(QStringLiteral("Output"));
        tree->expandItem(QStringLiteral("Process paused"));
        tree->expandSecondLevelItem(QStringLiteral("Process paused"), QStringLiteral("Locals"));
        tree->resize(900, 700);
        // Its frame titled as the logbook window titles one logbook.
        tree->setWindowTitle(QStringLiteral("Logbook View"));
        takeScreenshot(tree, QStringLiteral("kiv_logbook_example_debug_session.png"), false, true,
                       QRect(), true);
    }

    auto window = std::make_unique<LogbookCompareWindow>(MainWindow::getWindow(),
                                                         "logbook files comparison window");
    window->setModal(false);
    window->setGeometry(400, 400, 1000, 400);
    window->setWindowTitle(QStringLiteral("Logbook Files Comparison"));
    openExampleLogbook(window->leftView(),
                       examples.path(QStringLiteral("logbook-compare-example-left.html")),
                       QStringLiteral("examples/logbook-compare-example-left.html"));
    const QString rightFile = examples.path(QStringLiteral("logbook-compare-example-right.html"));
    openExampleLogbook(window->rightView(), rightFile,
                       QStringLiteral("examples/logbook-compare-example-right.html"));
    if (LogbookView *left = window->leftView()) {
        if (LogbookWidget *tree = left->getLogbookWidget()) {
            tree->expandItem(QStringLiteral("Memory error"));
            tree->expandSecondLevelItem(QStringLiteral("Memory error"), QStringLiteral("Locals"));
        }
    }
    // The picture shows the right pane without the entry: one it cannot
    // remove would be pictured there.
    LogbookView *right = window->rightView();
    if (!right || !right->removeItem(QStringLiteral("Memory error"))) {
        qDebug("ERROR: KIVScreenshots::logbook could not remove 'Memory error' item");
        throw SceneFailure(QStringLiteral("the logbook %1 has no 'Memory error' entry to remove")
                               .arg(rightFile));
    }
    window->resize(1000, 400);
    // Wider where a pane's columns, sized to their texts, would not show
    // its messages whole.
    QList<QTreeView *> trees;
    for (LogbookView *pane : {window->leftView(), window->rightView()}) {
        if (LogbookWidget *tree = pane ? pane->getLogbookWidget() : nullptr)
            trees << tree->tree();
    }
    showAllColumns(window.get(), trees);
    // And where a pane's field would not show its file's name whole: the
    // two panes share what the window gains.
    for (int round = 0; round < 4; ++round) {
        Screenshots::settleWindowSize(window.get());
        if (!window->isVisible())
            window->grab(QRect(0, 0, 1, 1));
        int missing = 0;
        for (QLineEdit *name : window->findChildren<QLineEdit *>()) {
            const int frame = name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, name);
            missing = qMax(missing, name->fontMetrics().horizontalAdvance(name->text()) + 2 * frame
                                        + 8 - name->width());
        }
        if (missing <= 0)
            break;
        window->resize(window->width() + 2 * missing, window->height());
    }
    takeScreenshot(window.get(), QStringLiteral("kiv_logbook_compare.png"), false, true, QRect(),
                   true);
}

std::unique_ptr<MDArrayViewer> KIVScreenshots::makeArrayDataViewer()
{
    const ArrayExpression expression(QStringLiteral("tables[$i][$j]"),
                                     {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0},
                                     {11, 11}, QStringList(), QStringList(), QString(), QString(),
                                     {0, 1}, false);
    auto viewer = std::make_unique<MDArrayViewer>(nullptr, nullptr);
    if (viewer->mArrayExpression)
        viewer->mArrayExpression->setArrayExpression(expression);

    // As after a finished evaluation.
    const auto enable = [](QWidget *widget, bool on) {
        if (widget)
            widget->setEnabled(on);
    };
    if (QAction *visualize = viewer->visualizeAction())
        visualize->setEnabled(true);
    enable(viewer->evaluateButton, true);
    enable(viewer->cancelButton, false);
    enable(viewer->mArrayExpression, true);
    if (QAction *exportData = viewer->exportAction())
        exportData->setEnabled(true);
    if (QAction *gotoElement = viewer->gotoAction())
        gotoElement->setEnabled(true);
    enable(viewer->autoUpdateCheckBox, true);
    enable(viewer->filterCheckBox, true);
    enable(viewer->filterLineEdit, false);
    if (QTabWidget *tabs = viewer->tabWidget) {
        if (viewer->tab2)
            tabs->setTabEnabled(tabs->indexOf(viewer->tab2), true);
        if (viewer->dataTab)
            tabs->setCurrentWidget(viewer->dataTab);
    }

    if (MDATable *table = viewer->getDataTable()) {
        const int size = 12;
        table->clear();
        table->setSparse(true);
        table->setLeftHeaderLines(1);
        table->setTopHeaderLines(1);
        table->setNumCols(size);
        table->setNumRows(size);
        table->setShowGrid(true);
        table->setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, size - 1);
        table->setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, size - 1);
        table->showColumns(0, size - 1);
        table->showRows(0, size - 1);
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column)
                table->setText(row, column, QString::number((row + 1) * (column + 1)));
        }
    }
    return viewer;
}

void KIVScreenshots::mdaData()
{
    std::unique_ptr<MDArrayViewer> viewer = makeArrayDataViewer();
    // The whole table, every row and column, with no scroll bar: the viewer
    // grows by what its table lacks. It is laid out as its picture lays it
    // out, by a grab, never shown, so no field takes the focus and shows a
    // cursor; twice, for the bars that go once the table has its room.
    if (MDATable *table = viewer->getDataTable()) {
        for (int pass = 0; pass < 2; ++pass) {
            viewer->grab();
            const QSize lacking = (table->tableSize() - table->viewport()->size())
                                      .expandedTo(QSize(0, 0));
            viewer->resize(viewer->size() + lacking);
        }
        // Sized, the table makes its first cell current and selects it: the
        // picture shows the table as filled, with no cell chosen.
        table->clearSelection(true);
        table->setCurrentCell(-1, -1, false, false);
    }
    takeScreenshot(viewer.get(), QStringLiteral("kiv_mda_data.png"), false, true, QRect(), true);
}

RemoteLaunchSettings KIVScreenshots::exampleRemoteLaunchSettings()
{
    RemoteLaunchSettings setting;
    setting.id = ++RemoteLaunchSettings::ID;
    setting.name = QStringLiteral("login via gateway");
    setting.host = QStringLiteral("gateway.example.org:2022 login.example.org");
    setting.path = QStringLiteral("/opt/tavrel/strix");
    setting.privateKeyPath.clear();
    setting.script = QStringLiteral("/home/user/.zorvane/remote-script");
    setting.config.clear();
    setting.localSourceFiles = false;
    setting.proxyThroughLogin = false;
    setting.keepAliveInterval = -30;
    return setting;
}

void KIVScreenshots::welcomeDialog()
{
    if (!mGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the main window is not there"));
    // The docks' size limits the larger window sets come back.
    const WindowBack windowBack(mMainWindow);
    // The window's size comes back for the pictures after this one.
    struct SizeBack
    {
        QWidget *window;
        QSize size = window->size();
        ~SizeBack() { window->resize(size); }
    } sizeBack {mMainWindow};
    // As wide as the guide's page, framed: the page's entries stand in its
    // left part, and a wider window would only be scaled down to it.
    mMainWindow->resize(803, 890);
    if (WelcomePage *page = mGui->welcomePage()) {
        page->disableShowPreviousOutputButton();
        page->enableButtonsForKIVScreenshot();
    }
    mGui->showWelcomePage();
    settleWindowSize(mMainWindow);
    savePicture(decoratePixmap(mMainWindow->grab(), mMainWindow->windowTitle()),
                QStringLiteral("kiv_welcome.png"));
}

void KIVScreenshots::signalDispositionsDialog()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        throw SceneFailure(QStringLiteral("the configuration is not there"));
    SignalDispositionDialog dialog(nullptr);
    dialog.setDispositions(config->getSignalDispositions());
    dialog.show();
    // The signals scroll: the list ends with its last whole row in view,
    // not with a row cut across by its bottom edge.
    auto *signalList = Screenshots::childField<QTreeView>(&dialog, "treeView");
    if (!endViewsOnWholeRow({signalList}, WholeRowBy::GivingUp, [&dialog](int by) {
            dialog.resize(dialog.width(), dialog.height() + by);
        }))
        throw SceneFailure(QStringLiteral("the signal list ends on a row cut across"));
    takeScreenshot(&dialog, QStringLiteral("kiv_signal_dispositions_dialog.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::remoteLaunchCombo()
{
    if (!mGui)
        throw SceneFailure(QStringLiteral("the main window is not there"));
    // The docks' size limits the page's showing sets come back.
    const WindowBack windowBack(mMainWindow);
    auto page = std::make_unique<KIVWelcomePage>(mGui, mMainWindow);
    page->disableShowPreviousOutputButton();
    page->resize(1230, 890);
    page->enableButtonsForKIVScreenshot();
    auto *box = page->findChild<QComboBox *>(QStringLiteral("connectedTo"));
    if (!box)
        throw SceneFailure(QStringLiteral("the remote launch box is not there"));
    while (box->count() >= 4)
        box->removeItem(3);
    page->show();
    QCoreApplication::processEvents();

    box->showPopup();
    QAbstractItemView *list = box->view();
    if (list->model()->rowCount() > 1)
        list->setCurrentIndex(list->model()->index(1, 0));

    QWidget *popup = list->window();
    const QPoint pageOrigin = page->mapToGlobal(QPoint(0, 0));
    const QRect boxRect = box->geometry().translated(box->parentWidget()->mapTo(page.get(), QPoint(0, 0)));
    const QRect popupRect(popup->mapToGlobal(QPoint(0, 0)) - pageOrigin, popup->size());
    const QRect cut = (boxRect | popupRect).adjusted(-50, -70, 50, 30);
    // What of the page lies under the open list would peek out below it,
    // cut by the list's edge: it keeps its place in the layout, unpainted.
    for (QWidget *child : page->findChildren<QWidget *>()) {
        if (!child->isVisible() || child->isWindow() || child == box || child->isAncestorOf(box)
            || box->isAncestorOf(child))
            continue;
        if (!QRect(child->mapTo(page.get(), QPoint(0, 0)), child->size()).intersects(popupRect))
            continue;
        QSizePolicy policy = child->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        child->setSizePolicy(policy);
        child->hide();
    }

    QPixmap picture = page->grab(cut);
    const QPixmap popupPicture = popup->grab();
    QPainter painter(&picture);
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - page->mapToGlobal(cut.topLeft()),
                       popupPicture);
    painter.end();
    box->hidePopup();
    savePicture(picture, QStringLiteral("strix_remote_launch_configure.png"));
}

void KIVScreenshots::reverseConnectRequest()
{
    QMessageBox box;
    ReverseConnectRequest request;
    request.commandLine = QStringLiteral("--connect mpirun -n 512 ./examples/wave_f");
    request.tcp.hostnames << QStringLiteral("node042");
    request.tool = QStringLiteral("kiv");
    RemoteLaunchUiLogic logic;
    logic.configureMsgBox(box, request);
    // A message box sizes itself to its text only when it is shown.
    struct Closing
    {
        QMessageBox *box;
        ~Closing() { box->close(); }
    } closing {&box};
    box.show();
    QCoreApplication::processEvents();
    takeScreenshot(&box, QStringLiteral("strix_reverse_connect_request.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::remoteConnectionsDialog()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        throw SceneFailure(QStringLiteral("the configuration is not there"));
    // The user's own connections come back after the picture.
    struct SettingsBack
    {
        KIVConfig *config;
        QList<RemoteLaunchSettings> settings = config->getRemoteLaunchSettings();
        ~SettingsBack() { config->setRemoteLaunchSettings(settings); }
    } settingsBack {config};
    config->setRemoteLaunchSettings({exampleRemoteLaunchSettings()});
    RemoteConnectionsDialog dialog(nullptr);
    takeScreenshot(&dialog, QStringLiteral("strix_remote_connections_dialog.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::remoteLaunchOptions()
{
    RemoteLaunchOptions dialog(nullptr, exampleRemoteLaunchSettings());
    takeScreenshot(&dialog, QStringLiteral("strix_remote_launch_settings.png"), false, true,
                   QRect(), true);
}
