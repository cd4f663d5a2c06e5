#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ProgressObject;

// Prints the progress of one long step on standard output, so that a run on
// a terminal shows what the window would: the step's title once, then its
// status texts over each other on one line, then "...done". A printer made
// disabled prints nothing and follows nothing.
class ConsoleProgressBar : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleProgressBar(bool enabled);

    // Follows the object's status texts, start and end; the object stays
    // its owner's.
    void setProgressObject(ProgressObject *progress);

    // Blanks the line the cursor is on (50 columns) and returns to its start.
    void clearLine();

public slots:
    void setStatusText(const QString &text);
    void started();
    void finished();

private:
    const bool mEnabled;
    QPointer<ProgressObject> mProgress;
    bool mStarted = false;
};
