/*
 * Ties an annotation model to one column of an editor. The controller owns the model, and apply
 * puts it into the column or takes it out as the enabled flag says; a new local path empties the
 * model but leaves it in place. Manager hands the same commit message cache to each controller it
 * makes.
 */
#include "common/vcs/annotationcontroller.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "platform/texteditor/plaintexteditorwidget.h"

namespace version_control {

AnnotationController::AnnotationController(TextEditor::PlainTextEditorWidget *editor,
                                           QSharedPointer<CommitMessageCache> commitMessages,
                                           QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_model(new ItemModel(std::move(commitMessages), this))
{
    apply();
}

AnnotationController::~AnnotationController()
{
    // The model is a child and dies with the controller, so the column must let go of it; another
    // model set there meanwhile is left alone.
    if (m_editor && m_editor->lineAnnotationModel(AnnotationColumn) == m_model)
        m_editor->setLineAnnotationModel(AnnotationColumn, nullptr);
}

void AnnotationController::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    apply();
}

void AnnotationController::setLocalPath(const QString &localPath)
{
    if (m_localPath == localPath)
        return;
    m_localPath = localPath;
    // The annotation described the previous file's lines.
    m_model->setInfo(Info());
}

void AnnotationController::apply()
{
    if (!m_editor)
        return;
    m_editor->setLineAnnotationModel(AnnotationColumn, m_enabled ? m_model : nullptr);
}

Manager::Manager(QObject *parent)
    : QObject(parent)
    , m_commitMessages(QSharedPointer<CommitMessageCache>::create())
{
}

Manager::~Manager() = default;

AnnotationController *Manager::createAnnotationController(CodeEditor *editor,
                                                          CodeEditorBaseWidget *baseEditor)
{
    return new AnnotationController(baseEditor, m_commitMessages, editor);
}

} // namespace version_control
