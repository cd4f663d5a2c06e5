#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QEvent;
class QTreeView;

// The columns of a tree view that take their widths from sample texts. A
// sample is for a view with room: where the view has none beside the rows of
// its stretched column, these columns give way down to their own rows, so
// that the stretched column shows its rows whole, and they take their sample
// widths back as room comes. Each is at least as wide as its header's text,
// whatever its sample. A column the user sized keeps the width the user gave
// it. It follows the view's model as set when it is made, and lives as the
// view's child. It has no meta-object of its own: every connection to it
// names a member function or a lambda, and a build tree made before it came
// needs no code generator run again for it.
class SampleWidthColumns : public QObject
{
public:
    // Column to sample width, in the view's font.
    SampleWidthColumns(QTreeView *view, const QHash<int, int> &sampleWidths);
    // The columns' sample widths asked for at each fit, so that they follow
    // what they are measured from, such as the view's font.
    SampleWidthColumns(QTreeView *view, const QList<int> &columns,
                       std::function<int(int column)> sampleWidth);

    // The width the column takes where there is room.
    int wantedWidth(int column) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Fits the columns to the room the view has now; a view not shown keeps
    // its columns' wanted widths until it is.
    void fit();
    // Once, after the rows in view change.
    void fitLater();

private:
    // What the column's rows in view and its header take.
    int neededWidth(int column) const;
    void record(int column, int width);

    QTreeView *mView;
    std::function<int(int column)> mSampleWidth;
    // The width this last gave each column; a column of another width was
    // sized by the user.
    QHash<int, int> mFittedWidths;
    bool mFitting = false;
    bool mFitPending = false;
};
