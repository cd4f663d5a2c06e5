#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "common/vcs/itemmodel.h"

class CodeEditor;
class CodeEditorBaseWidget;

namespace TextEditor {
class PlainTextEditorWidget;
}

namespace version_control {

// The version-control annotation column of one editor: the per-line
// annotation model of the editor's local file in the component's
// annotation column, shown while enabled. A change of local file drops the
// annotation of the previous one.
class AnnotationController : public QObject
{
    Q_OBJECT

public:
    // The component's annotation column used for version control.
    static constexpr int AnnotationColumn = 0;

    AnnotationController(TextEditor::PlainTextEditorWidget *editor,
                         QSharedPointer<CommitMessageCache> commitMessages,
                         QObject *parent = nullptr);
    ~AnnotationController() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setLocalPath(const QString &localPath);
    QString localPath() const { return m_localPath; }
    ItemModel *model() const { return m_model; }

private:
    void apply();

    QPointer<TextEditor::PlainTextEditorWidget> m_editor;
    ItemModel *m_model; // child
    QString m_localPath;
    bool m_enabled = true;
};

// The front end's version-control manager: makes the annotation controller
// of each editor. Tools derive from it for their own bookkeeping.
class Manager : public QObject
{
    Q_OBJECT

public:
    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    // The controller of the editor's annotation column, a child of the
    // editor.
    virtual AnnotationController *createAnnotationController(CodeEditor *editor,
                                                             CodeEditorBaseWidget *baseEditor);

protected:
    QSharedPointer<CommitMessageCache> m_commitMessages;
};

} // namespace version_control
