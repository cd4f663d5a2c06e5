#pragma once

#include "breakpoint.h"

#include "common/config/saveable.h"
#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomElement;
class QXmlStreamWriter;
class VProcess;
class VProcessGroup;

// The pause question the model puts when a breakpoint is added while some of
// its ranks play. The model sits below the widgets and the session, so the
// main window installs one; without one nothing is asked and nothing paused.
class BreakpointPauseQuestion
{
public:
    virtual ~BreakpointPauseQuestion() = default;
    // The capitalised rank word and the compact list of the ranks, the list
    // cut after 80 characters ("Ranks 0-3,5").
    virtual QString rankText(const CompactSet<int> &ranks) const = 0;
    // A modal warning box on the main window with "Pause" (destructive role,
    // the pause image) and Ignore: true when the user pressed "Pause".
    virtual bool askToPause(const QString &title, const QString &text) = 0;
    // Pauses the ranks (VProcess::pause, logged as "Pause").
    virtual void pause(const CompactSet<int> &ranks) = 0;
};

// The one list of the breakpoints, watchpoints and tracepoints of the
// debugger. It owns them, relays their changes as its own signals, and files
// them: in session files under the key "Breakpoints" and in breakpoint files
// (".kbf"). The main window creates it; everyone else reaches it through
// getInstance().
class BreakpointModel : public QObject, public Saveable
{
    Q_OBJECT

public:
    // SESSION: every kind, each an element "breakpoint" with a "type".
    // FILE: one kind, each element named after it, without a "type".
    enum SaveMode { SESSION = 0, FILE = 1 };

    explicit BreakpointModel(QObject *parent = nullptr);
    // The breakpoints still held are deleted with the model.
    ~BreakpointModel() override;

    static bool hasInstance();
    // The model, or null before the main window has created it.
    static BreakpointModel *getInstance();

    // Not owned; the installer keeps it alive while installed.
    void setPauseQuestion(BreakpointPauseQuestion *question) { m_pauseQuestion = question; }

    // Each takes a new breakpoint that is in no model; the model owns it.
    // addNow: set it on the processes it applies to.
    virtual void addBreakpoint(Breakpoint *breakpoint, bool addNow);
    // An invalid breakpoint is deleted (false). One matching a breakpoint of
    // the model is deleted and the match enabled; any other is added.
    bool addValidBreakpoint(Breakpoint *breakpoint);
    // As addValidBreakpoint; the breakpoint in the model afterwards, or null.
    Breakpoint *addOrFindBreakpoint(Breakpoint *breakpoint);
    // The first breakpoint of the model, in list order, the candidate
    // matches; null when none does.
    Breakpoint *findMatchingBreakpoint(Breakpoint *candidate);

    void removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt);
    // Every breakpoint of the kind, in list order (ALL: every breakpoint).
    void clear(bool removeFromProcesses, bool deleteThem, SimpleBreakpoint::Type type);

    // Lookups; lists are in list order, files compared as paths.
    Breakpoint *getBreakpoint(int id) const;
    QList<Breakpoint *> getBreakpoints() const { return breakpoints; }
    QList<Breakpoint *> getBreakpointsFor(const VProcessGroup *group) const;
    QList<Breakpoint *> getProcessSpecificBreakpointsFor(const VProcess *process) const;
    QList<Breakpoint *> getBreakpointsApplyingTo(const VProcess *process) const;
    QList<Breakpoint *> getThreadSpecificBreakpointsFor(const VProcess *process,
                                                        TypesafeIndex<ThreadDisplayIdTag> thread) const;
    // A line below 0 stands for every line.
    QList<Breakpoint *> getEnabledBreakpointsIn(const QString &file, int line) const;
    QList<Breakpoint *> getAllBreakpointsIn(const QString &file, int line,
                                            SimpleBreakpoint::Type type) const;
    QList<Breakpoint *> getAllBreakpointsInFile(const QString &file) const;
    // Those of exactly this kind (ALL matches nothing).
    static QList<Breakpoint *> filterByType(const QList<Breakpoint *> &breakpoints,
                                            SimpleBreakpoint::Type type);
    QList<Breakpoint *> getBreakpointsForAndIn(const VProcessGroup *group, const QString &file,
                                               int line, SimpleBreakpoint::Type type) const;
    QList<Breakpoint *> getBreakpointsForAndIn(const VProcess *process, const QString &file,
                                               int line, SimpleBreakpoint::Type type) const;
    QList<Breakpoint *> getBreakpointsForAndIn(const VProcess *process,
                                               TypesafeIndex<ThreadDisplayIdTag> thread,
                                               const QString &file, int line,
                                               SimpleBreakpoint::Type type) const;
    QList<Breakpoint *> getCurrentBreakpointsIn(const QString &file, int line,
                                                SimpleBreakpoint::Type type);

    // The display text of the live description with this id, whether the
    // model holds it or not; the id in decimal when there is none.
    QString getDisplayText(int id) const;

    // A tracepoint's variables: the text split at the commas outside
    // parentheses; blanks before an expression are dropped.
    static QStringList extractVariablesList(const QString &text);
    // The words of the files: "read", "acc" (write only), "hw" (read and
    // write); an unknown word reads as read and write, an unknown type
    // writes as an empty word.
    SimpleBreakpoint::WatchpointType stringToWatchpointType(const QString &word) const;
    QString watchpointTypeToString(SimpleBreakpoint::WatchpointType type) const;

    // The whole breakpoint document of the form and kind.
    QString save(SaveMode mode, SimpleBreakpoint::Type type);
    // Reads a breakpoint document of the form and kind, replacing the
    // breakpoints of that kind. A text that is no XML is refused (false)
    // before anything is cleared.
    bool loadWithoutCheckingKey(const QString &text, SaveMode mode, SimpleBreakpoint::Type type);
    // fromLastSession: restoring the automatically saved session; refused
    // (false, nothing changed) when the configuration or the command line
    // brings its own breakpoints.
    bool loadFromXml(const QDomElement &parent, bool fromLastSession) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;

    // Asks whether to pause the playing ranks a new breakpoint was sent to.
    void showSomePlayingDialog(const Breakpoint *breakpoint, const CompactSet<int> &playing);

    // Elements read by loads, per kind; shown in the summary of a run's
    // configuration.
    int numBreakpointsAddedFromSessionFile() const { return breakpointsFromSession; }
    int numTracepointsAddedFromSessionFile() const { return tracepointsFromSession; }
    int numWatchpointsAddedFromSessionFile() const { return watchpointsFromSession; }

    // The editor saved the file: its breakpoints keep their edited lines.
    void onFileSaved(const QString &path) const;
    void dump() const;

signals:
    void breakpointAdded(Breakpoint *breakpoint);
    // The breakpoint is still alive; its deletion follows.
    void breakpointRemoved(Breakpoint *breakpoint);
    void breakpointConditionChanged(Breakpoint *breakpoint);
    void breakpointScopeChanged(Breakpoint *breakpoint);
    void breakpointLocationChanged(Breakpoint *breakpoint);
    void breakpointToggled(Breakpoint *breakpoint, bool enabled);
    void breakpointChanged(Breakpoint *breakpoint);
    void breakpointVariablesChanged(Breakpoint *breakpoint);

public slots:
    // Processes joined a session (oldCount 0: the session has just started).
    void numProcsChanged(int oldCount, int newCount);

    void notifyConditionChanged();
    void notifyScopeChanged();
    void notifyLocationChanged();
    void notifyToggled(bool enabled);
    void notifyChanged();
    void notifyVariablesChanged();

private:
    // What every breakpoint a candidate matches shares with it: its kind,
    // its condition (a watchpoint's expression) and, but for watchpoints,
    // its line. Matching compares within one bucket only.
    struct MatchKey
    {
        int type;
        int line;
        QString condition;
        bool operator==(const MatchKey &other) const
        {
            return type == other.type && line == other.line && condition == other.condition;
        }
    };
    friend uint qHash(const MatchKey &key, uint seed);
    static MatchKey matchKey(const Breakpoint *breakpoint);
    void indexForMatching(Breakpoint *breakpoint);
    void unindexForMatching(Breakpoint *breakpoint);
    void takeOut(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt);
    Breakpoint *readElement(const QDomElement &element);
    void writeElement(QXmlStreamWriter &writer, const Breakpoint *breakpoint) const;

    QHash<int, Breakpoint *> breakpointsById;
    QList<Breakpoint *> breakpoints;
    SaveMode saveMode = SESSION;
    SimpleBreakpoint::Type saveType = SimpleBreakpoint::BREAKPOINT;
    int breakpointsFromSession = 0;
    int tracepointsFromSession = 0;
    int watchpointsFromSession = 0;

    BreakpointPauseQuestion *m_pauseQuestion = nullptr;
    // Kept in step on adding and removing; rebuilt when a breakpoint's
    // condition or location changes.
    QHash<MatchKey, QList<Breakpoint *>> m_matchIndex;
    QHash<const Breakpoint *, MatchKey> m_indexedUnder;
    bool m_matchIndexStale = false;
};
