#pragma once

#include <QMap>
#include <QPointer>
#include <QTabWidget>

class CodeEditor;
class EditorHost;

// The tabs of one code view: each page is an open editor (or the page shown
// when no source could be found), labelled with its file name, " [read-only]"
// or "*". Every close goes through the save prompt. The editors are also kept
// by debug path, so that the view can be asked for the editor of a file.
// The tab widget owns its pages; a removed page is deleted later by the
// event loop, so that running signal handlers may still use it.
class CodeViewContainer : public QTabWidget
{
    Q_OBJECT

public:
    explicit CodeViewContainer(QWidget *parent = nullptr);

    // Adds a page for the editor without making it current. The editor
    // named "Disassembly" is always the first tab and cannot be closed by
    // its tab's button.
    void addEditor(CodeEditor *editor);
    // Asks about an editor's unsaved changes: true when the caller may close
    // its page (nothing to save, saved, or discarded). A save that fails
    // keeps the page.
    bool savePromptCanContinue(CodeEditor *editor);
    // Takes over the documents of the other view (copies of those this view
    // lacks, registered with the controller), then empties the other view.
    // Each unsaved page of the other view is put through the save prompt
    // first; false, with both views left as they were, when one is
    // cancelled or fails to save.
    bool stealDocsFrom(CodeViewContainer *other, EditorHost *gui);
    CodeEditor *find(const QString &debugPath) const;
    // Sorted by debug path, not in tab order.
    QList<CodeEditor *> allCodeDocs() const;
    void showFindingFiles(const QString &text, const QString &title);

signals:
    void activated(CodeViewContainer *container);
    void lastDocClosed(CodeViewContainer *container);
    void launchAssistant(const QString &page);

public slots:
    void closeWindow(bool force = false);
    void closeWindow(int index);
    virtual void removePage(QWidget *page);
    void selectAdjacentEditor(int delta);
    void localPathChanged();
    void debugPathChanged(QString from, QString to);
    void editorModificationChanged(bool modified);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void closePage(QWidget *page, bool force);

    QMap<QString, QPointer<CodeEditor>> m_editors;
};
