#pragma once

#include <QObject>
#include <QString>

class ArgParser;
class KIVConfig;
class MainWindow;
class ProjectFilesIndex;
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
    void setFileIndex(ProjectFilesIndex *index) { m_fileIndex = index; }

    // While true, starting a session processes pending events; shutdown
    // clears it.
    bool isEventProcessingEnabled() const { return m_eventProcessing; }
    void setEventProcessingEnabled(bool on) { m_eventProcessing = on; }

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

public slots:
    virtual void showWelcomePage();
    // Ends the run: an offline run calls this when it is over.
    virtual void killSession();

private:
    MainWindow &m_window;
    const ArgParser *m_parser;
    bool m_eventProcessing = true;
    ProjectFilesIndex *m_fileIndex = nullptr;
};
