// The compiler remarks pictures: the Compiler Remarks menu, the remarks
// beside the source and their tool tips, the build directories dialog, and
// the two worked examples (the matrix multiplication's hot line and the
// vectorization example's loops).
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/dockfit.h"
#include "screenshots/profiler/editorfocus.h"
#include "screenshots/profiler/sourcefit.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "profiler/analysis/gui/compilerremarkdelegate.h"
#include "profiler/analysis/gui/editbuilddirectoriesdialog.h"
#include "profiler/analysis/gui/optimisationremarktooltip.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/samples/optimisationremark.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumcodeeditor.h"

#include <QAction>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The passes a build of the examples reports, as the menu lists them.
const char *const optimisationPasses[] = {
        "TTI",         "asm-printer", "gvn",          "inline",     "licm",
        "loop-delete", "loop-idiom",  "loop-unroll",  "loop-vectorize",
        "prologepilog", "regalloc",   "select-optimize", "slp-vectorizer"};

// The menu's pictures before and after filling lie this far apart.
constexpr int menuPictureOffset = 250;
// The window shows this much around a tool tip cut to fit it: 21 pixels
// above and left of it, 5 below and right.
constexpr int tipMarginBefore = 21;
constexpr int tipMarginTotal = 26;

const QString workedExamplesDir = QStringLiteral("lum/frontend/screenshots/");

// The window of the remark pictures, whose source view shows their lines.
constexpr QSize remarksWindowSize(1280, 745);

// The source line across the editor, its margin included, in the window's
// coordinates; null where the view does not show the line whole.
QRect shownLine(CodeEditorBaseWidget *base, int line, QWidget *window)
{
    const QTextBlock block = base->document()->findBlockByNumber(line - 1);
    if (!block.isValid() || !base->isLineVisible(line))
        return QRect();
    QTextCursor cursor(block);
    QRect rows = base->cursorRect(cursor);
    cursor.movePosition(QTextCursor::EndOfBlock);
    rows |= base->cursorRect(cursor);
    QWidget *viewport = base->viewport();
    if (rows.top() < 0 || rows.bottom() >= viewport->height())
        return QRect();
    const QPoint left = base->extraArea()->mapTo(window, QPoint(0, 0));
    const QPoint right = viewport->mapTo(window, QPoint(viewport->width() - 1, 0));
    const int top = viewport->mapTo(window, QPoint(0, rows.top())).y();
    return QRect(QPoint(left.x(), top), QPoint(right.x(), top + rows.height() - 1));
}

// Where the remarks column starts in the window: a remark's tip opens at
// its mark.
int remarksColumnLeft(CodeEditorBaseWidget *base, QWidget *window)
{
    int left = 0;
    for (int column = 0; column < LUMCodeEditor::RemarksColumn; ++column)
        left += base->lineAnnotationWidth(column);
    return base->extraArea()->mapTo(window, QPoint(left, 0)).x();
}

} // namespace

void LUMScreenshots::enableCompilerRemarks()
{
    KIVConfig *config = KIVConfig::getInstance();
    LUMConfig *lum = config ? config->getLUMConfig() : nullptr;
    if (!lum)
        throw SceneFailure(tr("the profiler's configuration is not there"));
    lum->setCompilerRemarksEnabled(true);
}

void LUMScreenshots::resizeForRemarks()
{
    resizeWindow(remarksWindowSize);
}

// ---- The Compiler Remarks menu, the source view and its tool tip ----

void LUMScreenshots::compilerRemarksMenu()
{
    QMenu *menu = controller()->compilerRemarksMenu();
    if (!menu)
        throw SceneFailure(tr("the window has no Compiler Remarks menu"));
    const StateBack back(this);
    // The entries added for the picture go, and the menu's own get their
    // checks back: the menu is the window's own.
    struct MenuBack
    {
        QPointer<QMenu> menu;
        QList<QAction *> own;
        QList<bool> checked;
        QSize size;
        ~MenuBack()
        {
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                const int index = own.indexOf(action);
                if (index < 0)
                    delete action;
                else
                    action->setChecked(checked.at(index));
            }
            menu->resize(size);
        }
    } menuBack {menu, menu->actions(), {}, menu->size()};
    for (QAction *action : qAsConst(menuBack.own))
        menuBack.checked << action->isChecked();
    const QPixmap before = menu->grab();
    menu->addSeparator();
    for (const RemarkKind kind : OptimisationRemark::remarkTypes())
        menu->addAction(OptimisationRemark::remarkKindToString(kind))->setCheckable(true);
    menu->addSeparator();
    for (const char *pass : optimisationPasses)
        menu->addAction(QLatin1String(pass))->setCheckable(true);
    // Checked, not triggered: the configuration stays as it is.
    for (QAction *action : menu->actions())
        if (action->isCheckable())
            action->setChecked(true);
    // Its size hint, which a window's adjustSize would cut to the screen.
    menu->resize(menu->sizeHint());
    const QPixmap after = menu->grab();
    QPixmap composite(after.width() + menuPictureOffset, after.height());
    composite.fill(Qt::transparent);
    QPainter painter(&composite);
    painter.drawPixmap(0, 0, before);
    painter.drawPixmap(menuPictureOffset, 0, after);
    painter.end();
    savePicture(composite, QStringLiteral("lum_compiler_remarks_menu.png"));
}

void LUMScreenshots::showWaveOpenMpRemarks(int line)
{
    resizeForRemarks();
    loadWaveOpenMp(true);
    static_cast<MainGUI *>(controller())->jumpTo(line);
    enableCompilerRemarks();
}

void LUMScreenshots::compilerRemarkAnnotations()
{
    LUMMainGUI *gui = controller();
    const StateBack back(this);
    constexpr int line = 214;
    showWaveOpenMpRemarks(line);
    // The jump waits for the file when the editor has it not yet, and the
    // remarks load in the background: the picture shows the line and its
    // remarks, so the fit below measures the lines around it.
    waitUntil(
            [gui] {
                auto *shown = qobject_cast<LUMCodeEditor *>(gui->getActiveCodeEditor());
                CodeEditorBaseWidget *base = shown ? shown->getBaseEditor() : nullptr;
                if (!base || shown->isMissingLocal())
                    return false;
                const OptimisationRemarksModel *remarks = shown->remarksModel();
                return base->textCursor().blockNumber() == line - 1 && lineInView(base, line)
                        && remarks && !remarks->isLoading()
                        && base->lineAnnotationModel(LUMCodeEditor::RemarksColumn) == remarks
                        && base->lineAnnotationWidth(LUMCodeEditor::RemarksColumn) > 0;
            },
            tr("lum_compiler_remark_annotations.png: line %1 and its compiler remarks").arg(line));
    CodeEditor *editor = gui->getActiveCodeEditor();
    QWidget *view = editor ? editor->parentWidget() : nullptr;
    if (!view)
        throw SceneFailure(tr("lum_compiler_remark_annotations.png: there is no source view"));
    CodeEditorBaseWidget *text = editor->getBaseEditor();
    // The text cursor shown steadily at the line, whichever window an
    // earlier scene left active; focused before the fit, so that what the
    // focus changes is measured too.
    const EditorFocus focus(text);
    // The load fits the metrics dock and takes its room from the docks
    // below in queued steps, which a busy machine may deliver only after
    // the remarks came: fitted again at the remarks' size and settled, the
    // source view has its height before its lines are measured.
    resizeForRemarks();
    // The text's width, and so its horizontal scroll bar, follows only the
    // lines laid out since the view last changed width, those it happened
    // to paint: laid out whole, the bar is there however the paints fell.
    const auto settle = [this] {
        layOutNow(mMainWindow);
        settleWindowSize(mMainWindow);
        layOutWholeSource();
    };
    settle();
    if (!lineInView(text, line))
        throw SceneFailure(
                tr("lum_compiler_remark_annotations.png: line %1 left the view as the window "
                   "settled")
                        .arg(line));
    // The lines in view end inside the picture, the last one whole.
    fitWindowToSourceLines(mMainWindow, text, 1, settle);
    takeScreenshot(view, QStringLiteral("lum_compiler_remark_annotations.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::compilerRemarkTooltip()
{
    const StateBack back(this);
    showWaveOpenMpRemarks(122);
    waitFor(0);
    takeCompilerRemarkTooltipScreenshot(125, QStringLiteral("lum_compiler_remark_tooltip.png"),
                                        QSize(-1, -1));
}

void LUMScreenshots::editBuildDirectories()
{
    const StateBack back(this);
    // Never shown: the capture renders it off screen. Only closing it
    // stores its list, so the configuration keeps its own.
    EditBuildDirectoriesDialog dialog(nullptr);
    auto *list = Screenshots::childField<QListWidget>(&dialog, "buildDirectoriesListWidget");
    list->insertItem(list->count(), QStringLiteral("/path/to/program/build/directory"));
    takeScreenshot(&dialog, QStringLiteral("lum_edit_build_directories.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::takeCompilerRemarkTooltipScreenshot(int row, const QString &fileName,
                                                         const QSize &size)
{
    LUMMainGUI *gui = controller();
    if (!mMainWindow)
        throw SceneFailure(tr("%1: the main window is not there").arg(fileName));
    const QPixmap screen = mMainWindow->grab();
    auto *editor = qobject_cast<LUMCodeEditor *>(gui->getActiveCodeEditor());
    if (!editor)
        throw SceneFailure(tr("%1: there is no active profiler source view").arg(fileName));
    // The profile holds the model; held here, it stays for the capture
    // whatever the view does meanwhile.
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    const QSharedPointer<OptimisationRemarksModel> model =
            editor->remarksModel() && selection
                    ? selection->optimisationRemarksModel(editor->getDebugPath())
                    : QSharedPointer<OptimisationRemarksModel>();
    if (!model || model.data() != editor->remarksModel())
        throw SceneFailure(tr("%1: the source view of %2 has no compiler remarks")
                                   .arg(fileName, editor->getDebugPath()));
    if (row < 0 || row >= model->rowCount())
        throw SceneFailure(tr("%1: the compiler remarks of %2 have no row %3")
                                   .arg(fileName, editor->getDebugPath())
                                   .arg(row));
    const QModelIndex index = model->index(row, 0, QModelIndex());
    const QString text = editor->remarkDelegate().multipleIndexTooltipText({index});
    if (text.isEmpty())
        throw SceneFailure(tr("%1: row %2 of the compiler remarks of %3 shows no remark")
                                   .arg(fileName)
                                   .arg(row)
                                   .arg(editor->getDebugPath()));

    // Row r of the model is source line r.
    const int line = index.row();
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    const QRect described = base ? shownLine(base, line, mMainWindow) : QRect();
    if (described.isNull())
        throw SceneFailure(tr("%1: the source view of %2 does not show line %3")
                                   .arg(fileName, editor->getDebugPath())
                                   .arg(line));

    // Rendered off screen at the size it would open at; never shown.
    OptimisationRemarkToolTip tip(text, QSet<QString>(), QString(), nullptr, Qt::WindowFlags());
    tip.adjustSize();
    // Unshown, nothing lays it out: the label must fill the tip.
    if (QLayout *layout = tip.layout())
        layout->activate();
    // Beside the line it describes, as clicking the line's mark opens it;
    // moved there, so that its geometry is where the picture shows it.
    const QRect place = tooltipPlace(tip.size(), described,
                                     remarksColumnLeft(base, mMainWindow), mMainWindow->size());
    tip.move(mMainWindow->mapToGlobal(place.topLeft()));
    const QPixmap tipPicture = tip.grab();

    const QSize cut = size.width() >= 0 && size.height() >= 0
                              ? size
                              : tipPicture.size() + QSize(tipMarginTotal, tipMarginTotal);
    // Exactly the size asked, also where it reaches past the window; the
    // tip goes on after the window's part, so that a tip reaching past a
    // small window is shown whole.
    const QPoint origin = place.topLeft() - QPoint(tipMarginBefore, tipMarginBefore);
    QPixmap picture(cut);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(QPoint(0, 0), screen, QRect(origin, cut));
    painter.drawPixmap(place.topLeft() - origin, tipPicture);
    painter.end();
    savePicture(picture, fileName);
}

// ---- The worked examples ----

void LUMScreenshots::loadWorkedExample(const QString &profile)
{
    loadProfile(examplePath(workedExamplesDir + profile), examplesPath());
}

void LUMScreenshots::saveLineBreakdown(const QString &profile, const QString &source, int line,
                                       int height, const QString &fileName)
{
    LUMMainGUI *gui = controller();
    const StateBack back(this);
    loadWorkedExample(profile);
    ProjectFiles *files = gui->getProjectFiles();
    LineInformationWidget *lines = gui->lineInformationWidget();
    if (!mMainWindow || !files || !lines)
        throw SceneFailure(tr("%1: the window has no project files or line dock").arg(fileName));
    boundWindow(QSize(1200, 800));
    emit files->requestJumpTo(source, line);
    // The window opens the source once its index has found it: at once
    // where an earlier scene had it found, later otherwise. The editor takes
    // its room from the docks, so the collapse and the resize follow it.
    const QString sourceName = QFileInfo(source).fileName();
    waitUntil(
        [lines, line, sourceName] {
            const LineInformationPanel *panel = lines->panel();
            return panel->firstLine() == line
                && QFileInfo(panel->fileName()).fileName() == sourceName;
        },
        tr("%1: the line dock showing line %2 of %3").arg(fileName).arg(line).arg(sourceName));
    collapseMetricsTimeline();
    mMainWindow->resize(1280, height);
    // The docks take their new sizes in the layout's next pass.
    waitFor(0);
    takeScreenshot(lines, fileName, false, true, QRect(), true);
}

void LUMScreenshots::workedExample_mmult_lum_line_breakdown_without_opt()
{
    saveLineBreakdown(QStringLiteral("mmult_c_analysis_Ofast.lum"),
                      examplePath(QStringLiteral("examples/mmult.c")), 75, 926,
                      QStringLiteral("mmult_lum_line_breakdown_without_opt.png"));
}

void LUMScreenshots::workedExample_mmult_lum_line_breakdown_with_opt()
{
    // Relative: the window finds it below the manual source directory.
    saveLineBreakdown(QStringLiteral("mmult_c_optimize_Ofast.lum"),
                      QStringLiteral("examples/mmult.c"), 73, 745,
                      QStringLiteral("mmult_lum_line_breakdown_with_opt.png"));
}

void LUMScreenshots::saveVectorizationRemarks(const QString &profile, int line, int row,
                                              const QSize &size, const QString &fileName)
{
    const StateBack back(this);
    resizeForRemarks();
    loadWorkedExample(profile);
    static_cast<MainGUI *>(controller())->jumpTo(line);
    enableCompilerRemarks();
    waitFor(0);
    takeCompilerRemarkTooltipScreenshot(row, fileName, size);
}

void LUMScreenshots::workedExample_vectorization_without_opt1()
{
    saveVectorizationRemarks(QStringLiteral("vectorization.lum"), 15, 15, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_without_opt1.png"));
}

void LUMScreenshots::workedExample_vectorization_without_opt2()
{
    saveVectorizationRemarks(QStringLiteral("vectorization.lum"), 37, 37, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_without_opt2.png"));
}

void LUMScreenshots::workedExample_vectorization_without_opt3()
{
    saveVectorizationRemarks(QStringLiteral("vectorization.lum"), 44, 44, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_without_opt3.png"));
}

void LUMScreenshots::workedExample_vectorization_with_opt1()
{
    saveVectorizationRemarks(QStringLiteral("vectorization_fixed1.lum"), 15, 15, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_with_opt1.png"));
}

// The second and third fixes add a line above their loop: the remarks
// stand one row below the line moved to.
void LUMScreenshots::workedExample_vectorization_with_opt2()
{
    saveVectorizationRemarks(QStringLiteral("vectorization_fixed2.lum"), 37, 38, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_with_opt2.png"));
}

void LUMScreenshots::workedExample_vectorization_with_opt3()
{
    // Fitted as the others: a fixed cut would end the remark mid-word.
    saveVectorizationRemarks(QStringLiteral("vectorization_fixed3.lum"), 44, 45, QSize(-1, -1),
                             QStringLiteral("lum_vectorization_with_opt3.png"));
}
