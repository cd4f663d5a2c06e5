#pragma once

#include "common/widgets/fixedheightdialog.h"
#include "debugger/session/actorbase.h"
#include "debugger/values/pointerlocation.h"

#include <QList>
#include <QString>
#include <QStringList>

class Command;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QModelIndex;
class Response;

// The "Pointer Details" window: where one pointer points (by the kind of
// location the memory debugger reports), the size of its allocation and the
// stacks that allocated and freed it. A click on a stack line shows that
// frame in the code view; each stack can be copied; two links hand the
// pointer to the cross-process or cross-thread comparison. The request
// belongs to the dialog, so a late answer never reaches a deleted one.
class PointerDetailsDialog : public FixedHeightDialog, public ActorBase
{
    Q_OBJECT

public:
    enum StackType { AllocatedStack = 0, DeallocatedStack = 1 };
    Q_ENUM(StackType)

    explicit PointerDetailsDialog(QWidget *parent);
    ~PointerDetailsDialog() override;

    // Asks the back-end debugger of the rank's process (-6: the current
    // process) about the pointer; without such a process nothing is sent.
    void getPointerDetails(const QString &pointer, int rank);
    void init();

    PointerLocation::Enum location() const { return mLocation; }
    QString getMemkindName() const { return mMemkindName; }
    QString getSizeLabelText() const;
    bool isDeallocatedStackHidden() const;
    void copyStackToClipboard(QListWidget *list);

    // The location kind's sentence; %1 of the memory-kind sentence is the
    // memory kind's name.
    static QString messageForLocation(PointerLocation::Enum location, const QString &memkind);

signals:
    void frameClicked(int frame, PointerDetailsDialog::StackType stack);
    void dataReceived();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    virtual void clear();
    virtual void setData(const QString &pointer, const QString &message, quint64 size,
                         const QStringList &allocatedStack, const QStringList &deallocatedStack,
                         quint64 address);
    virtual void jumpToFrame(int index, PointerDetailsDialog::StackType stack);
    virtual bool canJumpToFrame(int index);
    virtual void responseReceived(Command *command, Response *response);
    void copyAllocatedStackToClipboard();
    void copyDeallocatedStackToClipboard();
    void on_mAllocatedStackListWidget_clicked(const QModelIndex &index);
    void on_mDeallocatedStackListWidget_clicked(const QModelIndex &index);
    void on_mAllocatedStackListWidget_customContextMenuRequested(const QPoint &pos);
    void on_mDeallocatedStackListWidget_customContextMenuRequested(const QPoint &pos);
    void on_buttonBox_helpRequested();

private slots:
    void linkActivated(const QString &link);

private:
    void setupUi();
    void fillStack(QListWidget *list, QWidget *part, const QStringList &lines);

    QString mPointer;
    QMenu *mAllocatedMenu = nullptr;
    QMenu *mDeallocatedMenu = nullptr;
    // The source position of each frame of the last answer's two stacks.
    struct FramePosition
    {
        QString file;
        int line = -1;
    };
    QList<FramePosition> mAllocatedPositions;
    QList<FramePosition> mDeallocatedPositions;
    PointerLocation::Enum mLocation = PointerLocation::Invalid;
    QString mMemkindName;

    QLabel *mVariableLabel = nullptr;
    QLabel *mPointerLabel = nullptr;
    QLabel *mTypeLabel = nullptr;
    QLabel *mSizeTextLabel = nullptr;
    QLabel *mSizeLabel = nullptr;
    QLabel *mBytesLabel = nullptr;
    QWidget *mAllocatedStackWidget = nullptr;
    QWidget *mDeallocatedStackWidget = nullptr;
    QListWidget *mAllocatedStackListWidget = nullptr;
    QListWidget *mDeallocatedStackListWidget = nullptr;
    QLabel *clickAdvice = nullptr;
    QLabel *mCompareProcessesAdvice = nullptr;
    QLabel *mCompareThreadsAdvice = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
