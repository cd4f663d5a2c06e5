#pragma once

#include "common/utils/compactset.h"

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
// Also the level table, by the stored level key ("none", "runtime",
// "low", "medium", "high" or "custom:<options>").
class MemoryDebugger : public QObject
{
    Q_OBJECT

public:
    // The parent widget becomes the object's parent; the windows it opens
    // go over it.
    explicit MemoryDebugger(QWidget *parent);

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

signals:
    void saveSessionRequested();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    // The configuration's memory-debugging settings changed: every rank.
    void settingsChanged();
    // The session's processes changed: the ranks not told yet.
    void numProcsChanged();

private:
    CompactSet<int> mSentRanks;
    QPointer<QWidget> mParentWidget;
};
