#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ArgParser;
class CodeEditor;
class EditorManager;
class KIVConfig;
class MainWindow;
class ProjectFilesIndex;
class QStackedWidget;
class ZorvaneTool;

// The main-window logic of a tool, shared by both tools: what the window
// does around a session. So far what start-up asks of it: it is made for
// the main window and the command-line parser, initialised, told to show
// its welcome page, and told to end the run when an offline run is over.
class MainGUI : public QObject
{
    Q_OBJECT

public:
    MainGUI(MainWindow &window, const ArgParser *parser, QObject *parent = nullptr);
    ~MainGUI() override;

    MainWindow &mainWindow() const { return m_window; }
    const ArgParser *argParser() const { return m_parser; }

    virtual void init();
    virtual void initMenuBar();
    virtual void initWindowLayout();
    // The action chosen on the command line (automatic start, script).
    virtual void registerDefaultStartupAction();
    virtual void connectToRemoteSystemFromCmdLine();
    // The number of nodes the whole running job spans; 0 while no session
    // knows it, so summaries fall back on the configured count.
    virtual int getEntireJobNodeCount() const { return 0; }

    // The session's project files index (not owned); null while none.
    ProjectFilesIndex *getFileIndex() const { return m_fileIndex; }
    // The editors showing missing files try again when the index changes.
    void setFileIndex(ProjectFilesIndex *index);

    // While true, starting a session processes pending events; shutdown
    // clears it.
    bool isEventProcessingEnabled() const { return m_eventProcessing; }
    void setEventProcessingEnabled(bool on) { m_eventProcessing = on; }

    // The code view: the editor manager, a child of this controller, made
    // once over the stacked widget that shows it.
    void initCodeView(QStackedWidget *stack);
    EditorManager *getEditorManager() const { return m_editorManager; }
    QStringList missingFiles() const { return m_missingFiles; }
    // Whether source files may be edited now; each tool says when not.
    virtual bool isEditingAllowed() const { return true; }
    // Takes a newly made editor (clones too) into the editor manager's
    // bookkeeping; tools add their own connections after it.
    virtual void registerEditor(CodeEditor *editor);

    // True from the end of a session's start-up until the session is killed.
    bool canKillSession() const { return mSessionStarted; }

    static void setDebuggerToolInstance(ZorvaneTool *tool);
    static void setProfilerToolInstance(ZorvaneTool *tool);
    static ZorvaneTool *debuggerToolInstance();
    static ZorvaneTool *profilerToolInstance();

    // The program's about text: suite, version and build. The session, when
    // given, adds nothing yet.
    static QString getAboutText(bool plainText, const QObject *session = nullptr);
    // The question asked when the configured implementation cannot stop
    // the job at main: whether to go on without it (offline runs are only
    // told).
    static QString createStopLocationWarning(KIVConfig &config);

signals:
    void editingAllowed(bool allowed);
    void setVariablesOnLine();
    void docsChanged(CodeEditor *current);
    void fileDisplayed(const QString &debugPath);

public slots:
    // Shows the editor of the file in the active view; the tool makes one
    // (createCodeEditor) when none is open there.
    virtual void displayFile(const QString &debugPath, const QString &localPath, bool isSource);
    // Shows the file (unless DISABLE_AUTO_FILE_LOADING), moves to the line
    // and character when the line is above 0, and records the jump in the
    // navigation history.
    void jumpTo(const QString &debugPath, int line, int character, bool force);
    void jumpTo(const QString &debugPath);
    void jumpTo(const QString &debugPath, int line);
    // Records a file that was not found locally, each once.
    virtual void addMissingFile(QString debugPath);
    // The tools' windows show the options, search, help and document
    // views; the shared controller has none of them.
    virtual void showEditorOptions();
    // Shows the vi command line in the status bar.
    virtual void updateFakeVimCommandBuffer(QString contents, int cursorPosition);
    virtual void findInFiles(QString text);
    virtual void launchAssistant(QString page);
    virtual void updateDocs();
    virtual void onFileSaved(const QString &fileName);
    virtual void showWelcomePage();
    // Ends the run: an offline run calls this when it is over.
    virtual void killSession();
    // A session has finished starting.
    virtual void finishStartup();
    // Opens the help viewer at its start page.
    virtual void assistantUserGuide();
    // Attaching to the job's processes on the host failed.
    virtual void reportAttachFailed(const QString &host);

protected:
    // The tool's editor for a file, not yet added to a view; null when the
    // tool cannot show it.
    virtual CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath,
                                         bool isSource);

private:
    MainWindow &m_window;
    const ArgParser *m_parser;
    bool m_eventProcessing = true;
    bool mSessionStarted = false;
    ProjectFilesIndex *m_fileIndex = nullptr;
    EditorManager *m_editorManager = nullptr;
    QStringList m_missingFiles;
};
