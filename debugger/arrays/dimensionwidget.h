#pragma once

#include "debugger/arrays/dimension.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

class DimensionWidget;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The widget of one row of the dimension list. Pointer input goes on to the
// list, so that the row is selected and dragged from any point of it.
class DraggableWidget : public QWidget
{
    Q_OBJECT

public:
    DraggableWidget(DimensionWidget *dimension, QWidget *parent);
    DimensionWidget *dimension() const { return mDimension; }

protected:
    bool event(QEvent *event) override;

private:
    QPointer<DimensionWidget> mDimension;
};

// The titled box of a row; passes pointer input on like its row.
class DraggableGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit DraggableGroupBox(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

// One dimension of the array expression editor: the record, and the row of
// the dimension list that shows and edits it, built on demand.
class DimensionWidget : public QObject
{
    Q_OBJECT

public:
    DimensionWidget(QObject *parent, const QString &name, bool distributed, qint64 minimum,
                    qint64 maximum);
    ~DimensionWidget() override;

    Dimension &dimension() { return mDimension; }
    const Dimension &dimension() const { return mDimension; }

    // Builds the row and inserts it into the list at the row index.
    void addTo(QListWidget *list, int row);
    bool hasWidget() const;
    // -1 without a row or while the row is hidden.
    int getDisplayMode() const;
    void setDisplayMode(Dimension::DisplayMode mode);
    // The spin boxes show the values clamped to their range; the record
    // keeps them in full.
    void setBounds(qint64 minimum, qint64 maximum);
    // A distributed row cannot be dragged.
    void setDistributed(bool distributed);
    void hide();
    void show();
    bool isVisible() const;
    // Chains previous, From, To and Display; returns the last.
    QWidget *setTabOrder(QWidget *previous);
    static DimensionWidget *lookup(QWidget *rowWidget);

    void switchToFixedBounds();
    void switchToIndependentVariableBounds();
    bool isUsingExpressionBounds() const { return mBoundsMode == 1; }

    // The row's controls, for the editor and for tests; null before addTo.
    QWidget *rowWidget() const { return mRow; }
    QSpinBox *minimumSpinBox() const { return mFromSpinBox; }
    QSpinBox *maximumSpinBox() const { return mToSpinBox; }
    QLineEdit *minimumExpressionEdit() const { return mFromExpressionEdit; }
    QLineEdit *maximumExpressionEdit() const { return mToExpressionEdit; }
    QComboBox *displayComboBox() const { return mDisplayComboBox; }
    // The row's item while it is in its list; null once the list dropped it.
    QListWidgetItem *listItem() const;

signals:
    void changed();

public slots:
    void minSpinBoxChanged(int value);
    void maxSpinBoxChanged(int value);
    void displayComboBoxChanged(int index);
    void minExprEditChanged(const QString &text);
    void maxExprEditChanged(const QString &text);
    void setEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintBoundsState();
    void connectSpinBoxes();
    void disconnectSpinBoxes();

    Dimension mDimension;
    // The list owns the row and deletes it when it is cleared; the pointers
    // notice that.
    QPointer<DraggableWidget> mRow;
    QPointer<QListWidget> mList;
    QGridLayout *mGrid = nullptr;
    QLabel *mFromLabel = nullptr;
    QPointer<QSpinBox> mFromSpinBox;
    QPointer<QLineEdit> mFromExpressionEdit;
    QLabel *mToLabel = nullptr;
    QPointer<QSpinBox> mToSpinBox;
    QPointer<QLineEdit> mToExpressionEdit;
    QLabel *mDisplayLabel = nullptr;
    QPointer<QComboBox> mDisplayComboBox;
    int mBoundsMode = 0;
};
