#pragma once

#include <QDialog>
#include <QTableWidgetItem>

class QShowEvent;
class QTableWidget;

// A table cell that sorts by the number it shows, so rank 10 sorts after 9.
class RankNumberItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override;
};

// The debugger's "Process Details" window: every process of the session
// with its rank, host, process id and main thread. The owner only marks the
// table stale; the rows are built when the window is next shown.
class KIVProcessDetails : public QDialog
{
    Q_OBJECT

public:
    KIVProcessDetails(QWidget *parent = nullptr, const char *name = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());

    QTableWidget *table() const { return mTable; }
    bool needsFill() const { return mNeedsFill; }

signals:
    void launchAssistant(QString page);

public slots:
    void fill();
    void clear();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void realFill();
    void helpPushButton_clicked();

private:
    void markStale();

    QTableWidget *mTable;
    bool mNeedsFill = true;
};
