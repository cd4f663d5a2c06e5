#pragma once

#include "common/config/saveable.h"
#include "common/plist/plistrow.h"
#include "common/plist/plistview.h"
#include "common/protocol/typesafeindex.h"

#include <QPointer>
#include <QString>

class QMenu;

// The threads of the current process as one row of small buttons coloured
// by state (paused, playing, finished), the current thread selected, and a
// tool tip that tells what kind of thread each one is. Its view mode goes
// into the session file under "threads".
class ThreadGroupWidget : public PListView, public Saveable
{
    Q_OBJECT

public:
    enum State { Paused = 0, Playing = 1, Finished = 2 };

    explicit ThreadGroupWidget(QWidget *parent = nullptr);
    ~ThreadGroupWidget() override;

    QString getStateName(int state) override;
    void setCurrentView(GroupDisplayView view) override;
    using PListView::setCurrentView;
    // The kind of the thread shown under that displayed id, as HTML; null
    // when the current process has no such thread.
    QString getExtraInfoText(int item) const override;

    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;

    PListRow *mainRow() const { return m_row; }
    // The menu of the last right-click; null before the first.
    QMenu *contextMenu() const { return m_menu; }

signals:
    void threadClicked(TypesafeIndex<ThreadIndexTag> thread);
    // The highest the view can use changed; sent after the current event.
    void sizesChanged();

public slots:
    void populateWithCurrentThreads();
    void relabelMainRow();
    void useProcessRankInLabel(bool use);
    void setFocusOnThreadView(bool on);
    void singleItemSelected(const QString &row, int item);
    void processStopped();
    void processFinished();
    void processPlayed();
    void setSizes(bool repaint = false) override;
    void clearThreads();
    void reset();
    void showAllThreads();
    void hideOpenMpControlThreads();
    void hideSystemThreads();
    void nomenclatureChanged();
    // The hiding choices and the view modes, at the position.
    void displayMenu(PListRow *row, int item, QPoint position) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<PListRow> m_row;
    QMenu *m_menu = nullptr;
    bool m_useRankInLabel = false;
    int m_lastMaximumHeight = -1;
};
