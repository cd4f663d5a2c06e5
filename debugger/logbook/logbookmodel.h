#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

class LogbookEvent;
class QXmlStreamReader;

// The events of one logbook in order of arrival, owned, with the names of
// the tracepoints its hits refer to. The stops, current stacks and resume
// that a snapshot causes are held in a list of their own, never saved,
// copied or searched. A plain class: no signals, no widgets.
//
// Its file:
//   <logbook>
//     <tracepoint-names><tracepoint id="3" name="a.c:12"/>...</tracepoint-names>
//     one element per event of the main list
//   </logbook>
class LogbookModel
{
public:
    static const QString kTracepointNamesTag;
    static const QString kTracepointTag;

    LogbookModel();
    ~LogbookModel();
    LogbookModel(const LogbookModel &) = delete;
    LogbookModel &operator=(const LogbookModel &) = delete;

    // Deletes the events of both lists; names and snapshot state stay.
    void clearEvents();
    // Takes the event over and files it by the snapshot rule.
    void addEvent(LogbookEvent *event);
    // Clones of the other model's main list in place of this one's events.
    void copyDataFromModel(const LogbookModel *other);
    // Deletes every main-list event of that element name; true when any.
    bool removeEvent(const QString &elementName);

    // The breakpoint model's text for an id not named yet; a name once
    // given stays.
    void addTracepointId(int id);
    QString getTracepointName(int id) const;
    const QMap<int, QString> &tracepointNames() const { return mTracepointNames; }

    const QList<LogbookEvent *> &events() const { return mEvents; }
    const QList<LogbookEvent *> &snapshotEvents() const { return mSnapshotEvents; }
    bool snapshotInProgress() const { return mSnapshotInProgress; }

    QString generateXML() const;
    // Empties the event lists and reads the document; false for text that
    // is empty, not well-formed or cut short, keeping what was read.
    bool readXML(const QString &xml);
    void readTracepointsMap(QXmlStreamReader &reader);
    // A logbook of at least leastSize characters is read on several threads
    // in pieces of about pieceSize; the result is the same. For tests.
    static void setPieceSizes(int leastSize, int pieceSize);

private:
    bool readElement(QXmlStreamReader &reader, std::vector<LogbookEvent *> *events);
    // A large logbook read on several threads, piece by piece: false, with
    // nothing kept, where the pieces cannot give what one reader would.
    bool readXmlInPieces(const QString &xml);

    static int sLeastPiecesSize;
    static int sPieceSize;

    QList<LogbookEvent *> mEvents;
    QList<LogbookEvent *> mSnapshotEvents;
    QMap<int, QString> mTracepointNames;
    bool mSnapshotInProgress = false;
};
