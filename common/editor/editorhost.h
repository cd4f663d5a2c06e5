#pragma once

#include <QObject>
#include <QString>

class CodeEditor;
class EditorManager;
class ProjectFilesIndex;

// What the code editors, their manager and the build manager ask of the
// main-window logic that stands above them; that logic (MainGUI) is one,
// and the debugger's is a DebuggerEditorHost besides.
// Editors made without one (a test of a single widget, a benchmark) go
// without what it gives: no index, no jumps, no registration.
class EditorHost : public QObject
{
    Q_OBJECT

public:
    explicit EditorHost(QObject *parent = nullptr);
    ~EditorHost() override;

    // The session's project files index; null before there is one.
    virtual ProjectFilesIndex *getFileIndex() const = 0;
    virtual EditorManager *getEditorManager() const = 0;
    // Whether source files may be edited now.
    virtual bool isEditingAllowed() const = 0;
    // Takes a newly made editor (clones too) into the window's bookkeeping.
    virtual void registerEditor(CodeEditor *editor) = 0;

signals:
    void editingAllowed(bool allowed);
    // The visible editor changed: its variable names are due.
    void setVariablesOnLine();

public slots:
    virtual void displayFile(const QString &debugPath, const QString &localPath,
                             bool isSource) = 0;
    virtual void jumpTo(const QString &debugPath, int line, int character, bool force) = 0;
    virtual void jumpTo(const QString &debugPath) = 0;
    virtual void jumpTo(const QString &debugPath, int line) = 0;
    virtual void addMissingFile(QString debugPath) = 0;
    virtual void showEditorOptions() = 0;
    virtual void updateFakeVimCommandBuffer(QString contents, int cursorPosition) = 0;
    virtual void findInFiles(QString text) = 0;
    virtual void launchAssistant(QString page) = 0;
    virtual void updateDocs() = 0;
};
