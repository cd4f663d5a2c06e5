#pragma once

#include "common/editor/codeeditor.h"
#include "debugger/session/morphable.h"
#include "debugger/breakpoints/simplebreakpoint.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class Breakpoint;
class BreakpointModel;
class BreakpointPreviewTextMark;
class BreakpointTextMark;
class Portal;
class ProjectFilesIndex;
class QTextStream;
class SourceFileChecker;

// The debugger's source editor. Breakpoints and tracepoints of its file show
// in the margin; clicks and menus turn into request signals (naming the file
// by its debug path) that the debugger's main window carries out: the editor
// never changes breakpoints or processes itself. It also offers "Run to
// here" and the identifier actions, warns when the source is newer than the
// executable, shows who stands on each line in tool tips, shades the lines
// of stack frames, and knows the variable names and enclosing statements of
// each line from the scanner programs (and the static checker's warnings).
// GUI thread only.
class KIVCodeEditor : public CodeEditor, public Morphable
{
    Q_OBJECT

public:
    // The variable names of each line as a list model, so that the editor
    // widget keeps them beside its lines (annotation column 2). Row R holds
    // the names of line R; row 0 stays empty. The table is shared by every
    // editor of the file and not owned.
    class VariablesOnLineModel : public QAbstractListModel
    {
    public:
        VariablesOnLineModel(QVector<QStringList> *variables, QObject *parent);

        int rowCount(const QModelIndex &parent = QModelIndex()) const override;
        QVariant data(const QModelIndex &index, int role) const override;
        bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
        bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
        void reset();

    private:
        QVector<QStringList> *m_variables;
    };

    static inline const QString FILE_NEWER_THAN_BINARY_KEY =
            QStringLiteral("file-newer-than-binary");
    static inline const QColor fadeColour = QColor(192, 192, 192);
    static inline const QColor nonCurrentGroupColour = QColor(240, 240, 240);
    // The last entry of the delete submenu; compared with the triggering
    // entry's text.
    static QString allOfTheAbove();

    KIVCodeEditor(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                  const QString &localPath, bool isSource, const QString &pairedFile,
                  QWidget *parent, bool savedSinceSessionStart,
                  version_control::Manager *versionControl, QVector<QStringList> &variables,
                  const SourceFileChecker &checker, bool runStaticCheck);
    ~KIVCodeEditor() override;

    CodeEditor *clone(QWidget *parent) override;
    bool open(const QString &path, QString debugPath) override;

    // Menu builders.
    void insertContextMenuBreakpointItems(int line, QMenu *menu);
    void insertContextMenuAddBreakpoint(int line, QMenu *menu, SimpleBreakpoint::Type type,
                                        const QObject *receiver, const char *member,
                                        const QString &variables);
    static void getBreakpointTextAndIcon(SimpleBreakpoint::Type type, bool conditional,
                                         QString &text, const QIcon **icon);
    // The variables text of an add-entry: cut to about 50 characters after
    // a comma, in parentheses; empty for no variables.
    static QString variablesText(const QString &variables);

    // The first mark of the line, or null.
    BreakpointTextMark *getBreakpointTextMark(int line) const;

    // The line's HTML for the tool tips (line from 1).
    void addLineToolTipToStream(QTextStream &stream, int line);
    static QColor onionSkinColour(QColor colour, QColor fade, int depth);

    // Variables of lines first to last (from 1; a negative last: first
    // alone), with those of the enclosing control statements on request.
    QStringList getVariablesOnLines(bool withControlFlow, int first, int last) const;
    QStringList getVariablesOnCurrentLines(bool withControlFlow) const;
    const QVector<QList<int>> &controlFlow() const { return m_controlFlow; }
    QString staticCheckerName() const { return m_staticCheckerName; }
    VariablesOnLineModel *variablesOnLineModel() const { return m_variablesModel; }

    void scanCode(const QString &path, bool runStaticCheck);
    // The scanner and checker commands for the file's kind; each stays null
    // when there is none. Paths are quoted for the command splitter where
    // needed, so that each stays one argument.
    static void detectStaticCheckerNames(const QString &path, bool lintEnabled,
                                         const QString &installPath, ProjectFilesIndex *index,
                                         QString &nameScanCommand, QString &blockScanCommand,
                                         QString &checkCommand, QString &checkerName);
    // The cppcheck (or else ftnchek) command for a file, with at most 100
    // include directories.
    static QString checkerCommand(bool cppcheck, const QString &installPath,
                                  const QStringList &includeDirectories, const QString &path);
    // Runs a name scanner through the portal and merges its output.
    static void applyGrabCommand(QVector<QStringList> &variables, const QString &command,
                                 Portal *portal, const QString &path, int lineCount);
    // Merges name-scanner output (a line number, then a name) into a table.
    static void mergeNameScan(QVector<QStringList> &variables, const QStringList &output,
                              int lineCount);
    // Merges block-scanner output ("L,S1,S2...") into a control-flow table.
    static void mergeBlockScan(QVector<QList<int>> &controlFlow, const QStringList &output);
    // One argument for QProcess::splitCommand, quoted only when it must be.
    static QString quoteArgument(const QString &argument);

    // While set, the editor keeps the line colours someone else gave its
    // text widget instead of painting the session's positions over them.
    bool mFreezeLineHighlighting = false;

signals:
    void requestBreakpoint(int line, QString file);
    void requestTracepoint(int line, QString file, QStringList variables);
    void editBreakpoint(int breakpointId);
    void toggleBreakpoint(int breakpointId);
    void deleteBreakpoint(int breakpointId);
    void runToLine(int line, QString file);
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void breakAtFunction(const QString &function, int line, const QString &file);

public slots:
    virtual void refresh();
    virtual void breakpointChanged(Breakpoint *breakpoint);
    virtual void updateBreakpointMarks();
    virtual void updateLineHighlighting();
    void refreshMarks() override;
    void updateNewerThanBinary() override;
    void reopenWithNewLocalPath(const QString &newLocalPath,
                                bool emitLocalPathChanged = true) override;
    void checkAndPushBanner(const QString &binaryToRebuild);
    void onModificationChanged(bool modified);

protected:
    // Takes every breakpoint off the marks; marks left with nothing to show
    // go.
    void clearBreakpointMarks();
    void jumpToIdentifier(const QString &identifier) override;
    // The words of the newer-than-binary banner: the start of its text and
    // what may not match the source; set before the banner first shows.
    void setNewerThanBinaryWords(const QString &prefix, const QString &subject)
    {
        m_newerThanBinaryPrefix = prefix;
        m_newerThanBinarySubject = subject;
    }

protected slots:
    void configChanged(const QString &key) override;
    void contextMenuRequested(int line, int pos, QMenu *contextMenu) override;
    void markRequested(int line, Qt::KeyboardModifiers modifiers,
                       Qt::MouseButton button) override;
    void markContextMenuRequested(int line, QMenu *contextMenu) override;
    void markToolTipRequested(const QPoint &point, int line) override;
    void toolTipRequested(const QPoint &point, int textPosition, int line, int charnum) override;

private slots:
    void addBreakpointActioned();
    void addTracepointActioned();
    void addTracepointWithControlFlowActioned();
    void deleteBreakpointActioned();
    void editBreakpointActioned();
    void toggleBreakpointActioned();
    void runToHereActioned();
    void maybeUpdateLineHighlighting();
    void staticCodeCheckProcessFinished(QStringList output, int exitCode, bool exitStatus);

private:
    bool triggeringLine(int &value) const;
    void installVariablesModel();

    BreakpointModel *m_breakpointModel;
    int m_lastToolTipLine = 0;
    QString m_lastToolTipIdentifier;
    QString m_newerThanBinaryPrefix;
    QString m_newerThanBinarySubject;
    bool m_highlightingPending = false;
    QVector<QStringList> *m_variables;
    QVector<QList<int>> m_controlFlow;
    QString m_staticCheckerName;
    VariablesOnLineModel *m_variablesModel = nullptr;
    bool m_runStaticCheck;
    const SourceFileChecker *m_checker;
    std::unique_ptr<BreakpointPreviewTextMark> m_previewMark;
};
