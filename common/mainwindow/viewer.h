#pragma once

#include "common/mainwindow/toggleaction.h"
#include "common/mainwindow/viewerdata.h"

#include <QColor>

struct OutputLine;
class OutputResponse;
class QMenu;

// The read-only view of program output (output dock, start-up progress
// dialog, simple output window). Pieces are coloured by channel and source;
// the view follows new output only while the user is at the end.
class Viewer : public NoMinSizeTextEdit
{
    Q_OBJECT

public:
    static const QColor sStandardOutputColour;
    static const QColor sStandardInputColour;
    static const QColor sStandardErrorColour;
    static const QColor sTraceColour;

    explicit Viewer(QWidget *parent = nullptr);
    // A viewer without parent showing the same document; each keeps its own
    // block list.
    Viewer(const Viewer &other);

    void updateFont();
    int lines() const { return mAllData.lines(); }
    // No complete line yet.
    bool isEmpty() const;
    const ViewerAllData &allData() const { return mAllData; }

    // Writes the whole text through a temporary file renamed into place;
    // false with a reason when the file cannot be written.
    bool saveToFile(const QString &fileName, QString *error) const;
    // The context menu's entries after the standard ones; the caller owns it.
    QMenu *createContextMenu();

signals:
    void showFindWidget();

public slots:
    void appendData(const QString &text, const QColor &colour = QColor());
    void appendData(const QString &source, const OutputLine &line, const QColor &colour = QColor());
    void appendData(OutputResponse *outputResponse);
    // Asks for a file name and saves; tells the user when saving fails.
    void saveToFile();
    void clear();
    void removeFirstLines(int n);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void toggleFixedWidthFont();

private:
    void setUp();
    void appendBlock(const CompactSet<int> &ranks, const QString &text, const QColor &colour,
                     QTextCursor &cursor);
    template<typename Change>
    void followingEnd(Change change);

    ViewerAllData mAllData;
};
