#pragma once

#include "common/config/saveable.h"
#include "common/utils/compactset.h"
#include "debugger/values/suppression.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The session's memory-debugging object: it turns the configured settings
// into the heap checker's option string and sends it to every rank once
// when the rank first appears in the session and again whenever the
// settings change. One per session; the main window makes it as a session
// is about to start and deletes it when the session ends.
//
// It also keeps the session's suppressions: the installed defaults
// ("share/suppressions" below the suite's install directory), those of the
// session file and those the user adds, each once, and writes them into
// the session file.
//
// Also the level table, by the stored level key ("none", "runtime",
// "low", "medium", "high" or "custom:<options>").
class PointerDetailsDialog;

class MemoryDebugger : public QObject, public Saveable
{
    Q_OBJECT

public:
    // The parent widget becomes the object's parent; the windows it opens
    // go over it.
    explicit MemoryDebugger(QWidget *parent);
    ~MemoryDebugger() override;

    // The level's display name; null (and a debug message) for an unknown key.
    static QString nameForLevel(const QString &level);
    // The level's heap-checker options; everything after the first colon of
    // a custom level; null (and a debug message) for an unknown key.
    static QString optionsForLevel(const QString &level);
    // The option string of the current configuration: the level's options,
    // then interval, guard pages, backtraces, debug log and threshold.
    QString dmallocOptions() const;
    // The settings to the ranks of the configured subset among these; the
    // others are told no settings.
    void sendSettings(const CompactSet<int> &ranks);
    // The ranks that have had the settings once.
    CompactSet<int> sentRanks() const { return mSentRanks; }
    const SuppressionList &suppressions() const { return mSuppressions; }

    // The installed default suppressions of the portal's host. A missing
    // file is reported only while memory debugging is in effect; otherwise
    // it is read again, and reported, once a settings change turns it on.
    void loadDefaultSuppressions();
    // Reads a suppressions file through the portal; failures are logged.
    void loadSuppressions(const QString &path);

    // Session file content: one "suppression" element per suppression.
    //   <suppression>
    //     <frame>N</frame>
    //     <position><function>f</function><file>a.c</file><line>12</line></position>
    //   </suppression>
    // "function" is written when not empty, "file" and "line" when there is
    // a file. Reading merges into the list; false when any suppression was
    // invalid (the invalid ones that could be read are kept).
    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;

signals:
    void saveSessionRequested();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    // The allocation details of the expression in the current process, in
    // a window of their own; null while memory debugging is off.
    PointerDetailsDialog *showAllocationStack(const QString &expression);
    // Keeps a new suppression and asks for the session to be saved; the
    // whole list goes to every rank either way.
    void addSuppression(const Suppression &suppression);
    // The configuration's memory-debugging settings changed: every rank.
    void settingsChanged();
    // The session's processes changed: the ranks not told yet.
    void numProcsChanged();

private:
    static bool memoryDebuggingActive();
    // Reads the file into the list; false when it could not be opened and
    // that was not to be reported (the caller may try again later).
    bool readSuppressions(const QString &path, bool reportUnreadable);

    CompactSet<int> mSentRanks;
    SuppressionList mSuppressions;
    QPointer<QWidget> mParentWidget;
    // The defaults file could not be opened while memory debugging was off.
    bool mDefaultsUnread = false;
};
