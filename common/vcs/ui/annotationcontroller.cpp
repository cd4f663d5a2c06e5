/*
 * Switches one editor's annotation column on and off as the file path, the manager's setting and
 * the model's data change. setLocalPath() records the path, subscribes to the manager and applies
 * its present state through setEnabled(). enable() gets the model from the manager and requests
 * its data; the column is attached at once if the data is there, otherwise when the model emits
 * infoSet. m_attached records whether the column is shown, which keeps the editor connections
 * paired between setDelegateAndModel() and detachColumn(). A right click on the column adds a menu
 * entry whose helper object copies the commit message.
 */
#include "common/vcs/ui/annotationcontroller.h"

#include "common/editor/breakpointresource.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>

namespace version_control {

// The key under which enable() pushes the banner and disable() removes it, so both must use this
// same constant.
const QString AnnotationController::CantShowUncommittedChangesBanner =
    QStringLiteral("cant-show-uncommitted-changes");

AnnotationController::AnnotationController(CodeEditor *editor, CodeEditorBaseWidget *baseEditor,
                                           Manager *manager)
    : QObject(baseEditor)
    , m_manager(manager)
    , m_editor(editor)
    , m_baseEditor(baseEditor)
{
}

// The editor widget holds the delegate and the model through guarded
// pointers; it is being destroyed when we are, so it is left alone.
AnnotationController::~AnnotationController() = default;

CodeEditor *AnnotationController::editor() const
{
    return m_editor;
}

// An empty path or a null manager leaves the column off; the path is stored in both cases.
void AnnotationController::setLocalPath(const QString &localPath)
{
    // Detach while the old path is still set, then drop the old model, so that enable() has to ask
    // the manager for the new file's one.
    if (m_localPath != localPath && m_attached)
        disable();
    if (m_localPath != localPath)
        m_model = nullptr;
    m_localPath = localPath;
    if (!m_manager)
        return;
    // Connect once only: with a second connection from a later path change, each manager signal
    // would run setEnabled() twice.
    if (!m_followsManager) {
        connect(m_manager, &Manager::enableAnnotation, this, &AnnotationController::setEnabled);
        m_followsManager = true;
    }
    // The signal reports only later changes, so the manager's present state is applied here.
    setEnabled(m_manager->isEnabled());
}

// Returns whether the request was carried out. Switching on is refused, before enable() is
// reached, when the editor's text differs from its session start.
bool AnnotationController::setEnabled(bool enabled)
{
    if (!enabled)
        return disable();
    if (m_editor && m_editor->differsFromSessionStart())
        return false;
    return enable();
}

// True means the data is present or has been requested, not that the column is already visible;
// isEnabled() tells that.
bool AnnotationController::enable()
{
    if (m_localPath.isEmpty() || !m_manager)
        return false;
    if (!m_model) {
        ItemModel *model = m_manager->addItemModel(m_localPath);
        if (!model)
            return false;
        m_model = model;
        m_delegate.setItemModel(model);
        connect(model, &ItemModel::infoSet, this, &AnnotationController::setDelegateAndModel);
        // The manager deletes the model when it clears its caches: the
        // column must not go on showing it.
        connect(model, &QObject::destroyed, this, [this] {
            if (m_attached)
                disable();
        });
    }
    if (m_model->hasInfo() || m_manager->canGatherInfoForFile(m_localPath)) {
        m_manager->requestInfoAndCommitMessages(m_localPath);
        // The pointer is tested again because it turns null if the model is deleted during the
        // request. Without data yet, infoSet attaches the column later.
        if (m_model && m_model->hasInfo())
            setDelegateAndModel();
        return true;
    }
    if (m_editor) {
        const QString name =
            SystemRegistry::getName(m_manager->getSystemType(m_localPath));
        m_editor->pushBanner(
            CantShowUncommittedChangesBanner,
            tr("Version control information cannot be displayed for files with uncommitted "
               "changes using %1.")
                .arg(name),
            QString(), QString(), QIcon(BreakpointResource::instance(16)->m_noncurrent_pixmap),
            false);
    }
    return false;
}

bool AnnotationController::disable()
{
    if (m_editor)
        m_editor->removeBanner(CantShowUncommittedChangesBanner);
    detachColumn();
    return true;
}

// Clears the flag first, so a later setDelegateAndModel() connects the editor's signals again. The
// editor must let go of the delegate and the model here, as it would otherwise go on painting with
// them.
void AnnotationController::detachColumn()
{
    m_attached = false;
    if (!m_baseEditor)
        return;
    disconnect(m_baseEditor, &TextEditor::BaseTextEditorWidget::requestFontZoom, this,
               &AnnotationController::setAnnotationWidth);
    disconnect(m_baseEditor, &TextEditor::BaseTextEditorWidget::annotationContextMenuRequested,
               this, &AnnotationController::contextMenuRequested);
    m_baseEditor->setLineAnnotationDelegate(AnnotationColumn, nullptr, 0);
    m_baseEditor->setLineAnnotationModel(AnnotationColumn, nullptr, -1);
}

void AnnotationController::setDelegateAndModel()
{
    if (!m_baseEditor || !m_model)
        return;
    // infoSet can arrive while the column is already shown. The flag prevents duplicate
    // connections, which would add the menu entry twice; the delegate and model are simply set
    // again.
    if (!m_attached) {
        // Queued, so the width is measured from the event loop, after the slots called directly by
        // the zoom request have run.
        connect(m_baseEditor, &TextEditor::BaseTextEditorWidget::requestFontZoom, this,
                &AnnotationController::setAnnotationWidth, Qt::QueuedConnection);
        connect(m_baseEditor,
                &TextEditor::BaseTextEditorWidget::annotationContextMenuRequested, this,
                &AnnotationController::contextMenuRequested);
    }
    m_attached = true;
    m_baseEditor->setLineAnnotationDelegate(AnnotationColumn, &m_delegate, annotationWidth());
    m_baseEditor->setLineAnnotationModel(AnnotationColumn, m_model, -1);
}

int AnnotationController::annotationWidth() const
{
    if (!m_baseEditor)
        return 0;
    // The delegate asks for 13 characters, the length of "11 months ago", and one more is spare:
    // 14 zeros, or 112 pixels in a font whose digits are 8 wide.
    const QString zeros(m_delegate.numberOfCharactersWide() + 1, QLatin1Char('0'));
    return QFontMetrics(m_baseEditor->font()).horizontalAdvance(zeros);
}

void AnnotationController::setAnnotationWidth()
{
    if (m_baseEditor && m_attached)
        m_baseEditor->setLineAnnotationWidth(AnnotationColumn, annotationWidth());
}

void AnnotationController::contextMenuRequested(int annotationId, int, const QModelIndex &index,
                                                QMenu *menu)
{
    // The index must come from the model now held, since its row is used to query that model.
    if (annotationId != AnnotationColumn || !menu || !m_model || !index.isValid()
        || index.row() < 0 || index.column() < 0 || index.model() != m_model.data())
        return;
    // Uncommitted lines have no message to copy, and a message not loaded yet gives no menu entry.
    if (m_model->isRowNotCommitted(index.row()) || !m_model->hasCommitMessageForLine(index.row()))
        return;
    contextMenuRequestedImpl(index, menu);
}

// Called only after contextMenuRequested() has checked the index and the menu, so overrides can
// rely on both.
void AnnotationController::contextMenuRequestedImpl(const QModelIndex &index, QMenu *menu)
{
    // The menu owns the helper, which therefore lives as long as the action that triggers it.
    auto *actions = new AnnotationContextActions(index, m_model, menu);
    QAction *copy = menu->addAction(tr("Copy commit message"));
    copy->setShortcut(QKeySequence());
    connect(copy, &QAction::triggered, actions, &AnnotationContextActions::copy);
}

// Keeps plain numbers instead of the QModelIndex, which is not meant to be stored beyond immediate
// use.
AnnotationContextActions::AnnotationContextActions(const QModelIndex &index, ItemModel *model,
                                                   QObject *parent)
    : QObject(parent)
    , m_row(index.row())
    , m_column(index.column())
    , m_internalId(index.internalId())
    , m_model(model)
{
}

void AnnotationContextActions::copy()
{
    // The model may be deleted while the menu is open; the guarded pointer is then null and the
    // clipboard stays as it was.
    if (!m_model)
        return;
    QApplication::clipboard()->setText(m_model->getCommitMessageForRow(m_row));
}

} // namespace version_control
