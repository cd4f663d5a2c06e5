#pragma once

#include "common/editor/editorannotationcolumn.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/ui/annotationdelegate.h"
#include "common/vcs/ui/manager.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class CodeEditor;
class CodeEditorBaseWidget;
class QMenu;

namespace version_control {

// The version-control annotation column of one editor: attaches the
// file's annotation model (kept by the manager) to the editor's column
// while annotations are on, asks the manager for what is missing, shows a
// banner when the file cannot be annotated and serves the column's menu.
// A child of the editor's base widget.
class AnnotationController : public QObject, public EditorAnnotationColumn
{
    Q_OBJECT

public:
    // The editor's annotation column used for version control.
    static constexpr int AnnotationColumn = 1;
    static const QString CantShowUncommittedChangesBanner;

    AnnotationController(CodeEditor *editor, CodeEditorBaseWidget *baseEditor, Manager *manager);
    ~AnnotationController() override;

    void setLocalPath(const QString &localPath) override;
    QString localPath() const { return m_localPath; }
    // The column shows the model.
    bool isEnabled() const { return m_attached; }
    ItemModel *model() const { return m_model; }
    AnnotationDelegate *delegate() { return &m_delegate; }
    Manager *manager() const { return m_manager; }
    CodeEditor *editor() const;
    AnnotationController *controller() override { return this; }

    bool enable();
    bool disable();
    int annotationWidth() const;

public slots:
    bool setEnabled(bool enabled) override;
    void setDelegateAndModel();
    void setAnnotationWidth();
    void contextMenuRequested(int annotationId, int line, const QModelIndex &index, QMenu *menu);

protected:
    virtual void contextMenuRequestedImpl(const QModelIndex &index, QMenu *menu);

private:
    void detachColumn();

    QString m_localPath;
    QPointer<Manager> m_manager;
    // The manager deletes models when it clears its caches.
    QPointer<ItemModel> m_model;
    QPointer<CodeEditor> m_editor;
    QPointer<CodeEditorBaseWidget> m_baseEditor;
    AnnotationDelegate m_delegate;
    bool m_attached = false;
    bool m_followsManager = false;
};

// "Copy commit message" of one context menu, a child of the menu.
class AnnotationContextActions : public QObject
{
    Q_OBJECT

public:
    AnnotationContextActions(const QModelIndex &index, ItemModel *model, QObject *parent);

    int row() const { return m_row; }
    ItemModel *model() const { return m_model; }

public slots:
    void copy();

private:
    int m_row;
    int m_column;
    quintptr m_internalId;
    QPointer<ItemModel> m_model;
};

} // namespace version_control
