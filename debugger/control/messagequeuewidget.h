#pragma once

#include "common/utils/compactset.h"
#include "debugger/responses/message.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>

class QHelpEvent;
class QPainter;
class QPainterPath;
class VProcessGroup;

// The MPI message queues drawn as a graph: the processes (or, in the groups
// mode, every rank on an inner circle with the process groups as segments of
// rings around it) and every pending queue entry as a curved arrow between
// the two processes it concerns. Clicks select processes or groups, which
// the signals report. All drawing happens in a logical square of 1000 by
// 1000 units centred on (500, 500).
class MessageQueueWidget : public QWidget
{
    Q_OBJECT

public:
    enum DisplayMode { ProcsMode = 0, GroupsMode = 1 };

    // One run of consecutive member ranks of a group, on one ring level.
    struct DisplayRange
    {
        Range<int> ranks;
        QColor colour;
        int level = 1;
        int groupId = 0;
    };

    explicit MessageQueueWidget(QWidget *parent);
    ~MessageQueueWidget() override;

    // Not owned; the owner sets it before any message arrives.
    void setMessageTypeVisibility(QMap<Message::MessageType, bool> *flags) { mVisibility = flags; }
    void setMessages(const QList<Message> &messages);
    void clearMessages();
    void setCommRanks(const QMap<QString, CompactSet<int>> &commRanks);
    void setGroup(VProcessGroup *group);
    void setDisplayMode(DisplayMode mode);
    DisplayMode getDisplayMode() const { return mDisplayMode; }
    void setShowOnlyRanksWithMessages(bool on);
    void setCircleDiameter(int diameter);
    void showMessage(Message::MessageType type, bool shown);

    // Queues one recomputation for any number of changes.
    void delayedUpdate();
    bool isUpdatePending() const { return mUpdatePending; }

    QImage getKeyImage() const;
    QPoint rankToPoint(int rank) const;
    QPoint getPosition(int index, float scale) const;
    static float pointLength(const QPointF &p);
    void drawPolygonAtEndOfPath(QPainter &painter, const QPainterPath &path, const QPointF &point,
                                const QPolygon &polygon) const;
    // True when the message is not to be drawn.
    bool preFilterMessage(const Message &message) const;
    bool filterMessage(const Message &message) const;
    // Where the arrow of a message starts and ends, in logical units, before
    // its head is set back from a process circle.
    QLineF arrowEnds(const Message &message) const;

    const CompactSet<int> &displayedRanks() const { return mDisplayedRanks; }
    int displayedCount() const { return mDisplayedCount; }
    const QList<QPoint> &displayPoints() const { return mDisplayPoints; }
    const QSet<int> &selectedRanks() const { return mSelectedRanks; }
    const QSet<int> &selectedGroups() const { return mSelectedGroups; }
    bool localRanks() const { return mLocalRanks; }
    const QTransform &worldTransform() const { return mTransform; }

    // Groups mode.
    const QList<int> &axisLabels() const { return mAxisLabels; }
    const QList<DisplayRange> &displayRanges() const { return mDisplayRanges; }
    int numberOfLevels() const { return mNumLevels; }
    int innerRadius() const { return mInnerRadius; }
    int ringWidth() const { return mRingWidth; }
    int labelSize() const { return mLabelSize; }
    int getGroupAtPosition(const QPoint &widgetPoint) const;
    // The ring levels of ranges in order: each lies one level outside the
    // highest earlier range it shares a rank with; gives the highest level.
    static int layOutLevels(QList<DisplayRange> &ranges);
    // The ranks labelled around the ring of n ranks, ascending.
    static QList<int> chooseAxisLabels(int n, const QList<int> &startCandidates,
                                       const QList<int> &endCandidates);
    // Paints everything into the painter, as the paint event does.
    void paintContents(QPainter &painter, const QRect &contents);

signals:
    void procSelectionChanged(const QSet<int> &ranks, bool localRanks);
    void groupSelectionChanged(const QSet<int> &groupIds);

public slots:
    void setCommunicator(const QString &communicator);
    void setLocalRanks(bool on);
    void doUpdate();
    void clear();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int ownerRank(const Message &message) const;
    int partnerRank(const Message &message) const;
    void computeDisplayPoints();
    void drawMessages(QPainter &painter, float curvature, bool groupsMode);
    void drawProcesses(QPainter &painter);
    void procsModeMousePressEvent(QMouseEvent *event);

    // Groups mode.
    void generateDisplayRanges();
    void groupsModeRecalculateDrawingSizes();
    void drawGroups(QPainter &painter);
    void drawGroupSegment(QPainter &painter, const DisplayRange &range, int levelWidth,
                          float halfStep, bool highlighted);
    void groupsModeMousePressEvent(QMouseEvent *event);
    bool groupsModeToolTipEvent(QHelpEvent *event);
    QPointF ontoInnerCircle(const QPointF &point) const;

    QList<Message> mMessages;
    int mCircleDiameter = 50;
    QTransform mTransform;
    QMap<Message::MessageType, bool> *mVisibility = nullptr;
    QMap<Message::MessageType, QPair<QPen, QPen>> mPens;
    QPolygon mRectangle;
    QPolygon mTriangle;
    DisplayMode mDisplayMode = ProcsMode;
    CompactSet<int> mGroupRanks;
    CompactSet<int> mDisplayedRanks;
    QColor mGroupColour;
    bool mUpdatePending = false;
    QString mCommunicator;
    QMap<QString, CompactSet<int>> mCommRanks;
    bool mLocalRanks = false;
    int mDisplayedCount = -1;
    bool mOnlyRanksWithMessages = false;
    QList<QPoint> mDisplayPoints;
    // Displayed rank to its index, for the processes mode.
    QHash<int, int> mIndexOfRank;
    QVector<int> mRankOfIndex;
    QSet<int> mSelectedRanks;

    QList<int> mAxisLabels;
    QList<DisplayRange> mDisplayRanges;
    int mNumLevels = 1;
    int mInnerRadius = 400;
    int mRingWidth = 70;
    int mLabelSize = 0;
    float mSquareSide = 1000.0f;
    QSet<int> mSelectedGroups;
};

Q_DECLARE_TYPEINFO(MessageQueueWidget::DisplayRange, Q_MOVABLE_TYPE);
