// The scenes of the variable dialogs and of the variable panels.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/edittypedialog.h"
#include "debugger/variables/editvaluedialog.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/viewasvectordialog.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMetaObject>
#include <QSpinBox>

#include <memory>

namespace {

// The main window's dock of that object name; a missing one ends the scene.
QDockWidget *requireDock(const QString &objectName)
{
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = window ? window->findChild<QDockWidget *>(objectName) : nullptr;
    if (!dock)
        throw Screenshots::SceneFailure(QStringLiteral("no dock %1").arg(objectName));
    return dock;
}

template<typename View>
View *requireView(View *view, const char *name)
{
    if (!view)
        throw Screenshots::SceneFailure(QStringLiteral("no %1").arg(QLatin1String(name)));
    return view;
}

// A plain made-up value as the views get them from a back end.
void addPlain(VariablesResponse *response, const QString &name, const VariablesResponse *nested,
              const QString &value)
{
    response->addVariable(name, nested, value, QString(), QString(), LanguageTag(0), 0,
                          PointerLocation::NotPointer);
}

// One top-level array whose rows hold elements valued by the product of
// the indices as the language counts them (from 0 plus one, or from 1).
QExplicitlySharedDataPointer<VariablesResponse> madeUpArray(const QString &name, int rows,
                                                            int elements, int first)
{
    VariablesResponse rowsResponse;
    for (int r = first; r < first + rows; ++r) {
        VariablesResponse row;
        for (int e = first; e < first + elements; ++e) {
            const int product = first == 0 ? (r + 1) * (e + 1) : r * e;
            addPlain(&row, QStringLiteral("[%1]").arg(e), nullptr, QString::number(product));
        }
        addPlain(&rowsResponse, QStringLiteral("[%1]").arg(r), &row, QString());
    }
    QExplicitlySharedDataPointer<VariablesResponse> top(new VariablesResponse);
    addPlain(top.data(), name, &rowsResponse, QString());
    return top;
}

// Tells the panel of a dock that a session started, and that it ended when
// the scene ends.
class PanelSession
{
public:
    explicit PanelSession(QDockWidget *dock)
        : mPanel(dock->widget())
    {
        if (mPanel)
            QMetaObject::invokeMethod(mPanel, "sessionStartupComplete");
    }
    ~PanelSession()
    {
        if (mPanel)
            QMetaObject::invokeMethod(mPanel, "sessionTerminating");
    }
    PanelSession(const PanelSession &) = delete;
    PanelSession &operator=(const PanelSession &) = delete;

private:
    QPointer<QWidget> mPanel;
};

// Empties the model however the scene ends.
class ClearModel
{
public:
    explicit ClearModel(VariableModel *model)
        : mModel(model)
    {
    }
    ~ClearModel()
    {
        if (mModel)
            mModel->clear();
    }
    ClearModel(const ClearModel &) = delete;
    ClearModel &operator=(const ClearModel &) = delete;

private:
    QPointer<VariableModel> mModel;
};

} // namespace

// ---- Variable dialogs ----

void KIVScreenshots::editType()
{
    auto dialog = std::make_unique<EditTypeDialog>(nullptr, nullptr);
    dialog->setVariableName(QStringLiteral("arr"));
    dialog->setOldTypeName(QStringLiteral("integer arr(kind=4)(10,*)"));
    dialog->setNewTypeName(QStringLiteral("integer arr(kind=4)(10,10)"));
    dialog->setLanguage(LanguageTag(3));
    dialog->setFortranMode(true);
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dialog->show();
    if (dialog->newTypeLineEdit)
        dialog->newTypeLineEdit->deselect();
    takeScreenshot(dialog.get(), QStringLiteral("kiv_edit_type_window.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::editValue()
{
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 5);
    auto dialog = std::make_unique<EditValueDialog>(nullptr);
    QLineEdit *newValue = dialog->findChild<QLineEdit *>(QStringLiteral("newValue"));
    if (!newValue)
        throw SceneFailure(QStringLiteral("the edit-value dialog has no new-value field"));
    newValue->setText(QStringLiteral("Hello world"));
    takeScreenshot(dialog.get(), QStringLiteral("kiv_edit_variables.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::viewAsVector()
{
    auto dialog = std::make_unique<ViewAsVectorDialog>(nullptr);
    dialog->setElementCount(1000);
    dialog->show();
    if (auto *spinBox = dialog->findChild<QSpinBox *>()) {
        if (auto *edit = spinBox->findChild<QLineEdit *>())
            edit->deselect();
    }
    takeScreenshot(dialog.get(), QStringLiteral("kiv_view_as_vector.png"), false, true, QRect(),
                   true);
}

// ---- Variable panels ----

void KIVScreenshots::twoDArrayC()
{
    shootCurrentLineArray(QStringLiteral("array"), 5, 3, 0, QStringLiteral("kiv_2d_array_c.png"));
}

void KIVScreenshots::twoDArrayFortran()
{
    shootCurrentLineArray(QStringLiteral("twodee"), 3, 5, 1,
                          QStringLiteral("kiv_2d_array_fortran.png"));
}

void KIVScreenshots::shootCurrentLineArray(const QString &name, int rows, int elements, int first,
                                           const QString &fileName)
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    QDockWidget *dock = requireDock(QStringLiteral("CurrentLineDockWidget"));
    KIVCurrentLineView *view = requireView(mKivGui->getCurrentLineView(), "current-line view");
    WidgetEnabler dockEnabler(dock, true);
    PanelSession session(dock);
    WidgetEnabler viewEnabler(view, true);
    // Shown at last, the view has a refresh queued that would empty it (no
    // session runs) before the capture: it runs now, before the rows go in.
    if (view->isVisible())
        view->refresh();
    QExplicitlySharedDataPointer<VariablesResponse> top = madeUpArray(name, rows, elements, first);
    ClearModel clear(view->model());
    view->model()->populate(top.data(), QModelIndex());
    view->expandAll();
    std::unique_ptr<VariablesResponse> statistics(makeFakeStatistics(view->model()));
    view->model()->addStatistics(statistics.get());
    mMainWindow->resize(500, 400);
    takeScreenshot(dock, fileName, false, true, QRect(), true);
}

void KIVScreenshots::complexNumbersFortran()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    QDockWidget *dock = requireDock(QStringLiteral("mEvaluateDock"));
    KIVEvaluateView *view = requireView(mKivGui->getEvaluateView(), "evaluate view");
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    addPlain(response.data(), QStringLiteral("c"), nullptr, QStringLiteral("(3,4)"));
    addPlain(response.data(), QStringLiteral("c(1)"), nullptr, QStringLiteral("3"));
    addPlain(response.data(), QStringLiteral("c(2)"), nullptr, QStringLiteral("4"));
    ClearModel clear(view->model());
    view->model()->populate(response.data(), QModelIndex());
    std::unique_ptr<VariablesResponse> statistics(makeFakeStatistics(view->model()));
    view->model()->addStatistics(statistics.get());
    if (QWidget *content = dock->widget())
        content->setMaximumSize(343, 323);
    takeScreenshot(dock, QStringLiteral("kiv_complex_numbers_fortran.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::expressions()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    QDockWidget *dock = requireDock(QStringLiteral("mEvaluateDock"));
    KIVEvaluateView *view = requireView(mKivGui->getEvaluateView(), "evaluate view");
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 3);
    EnsureEvaluateExpressions evaluated(mKivGui);
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    if (QWidget *content = dock->widget())
        content->setMaximumSize(343, 353);
    takeScreenshot(dock, QStringLiteral("kiv_evaluate_expressions.png"), false, true, QRect(),
                   true);
}
