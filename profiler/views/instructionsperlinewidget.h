#pragma once

#include <QList>
#include <QWidget>

class InstructionsPerLineDataModel;
class NoScrollTableView;
class QLabel;

// A bar table: the model's title in bold above its rows (label, value and
// bar), and below them the rows' footnotes, or the reason there are no
// rows. The model is not owned.
class InstructionsPerLineWidget : public QWidget
{
    Q_OBJECT

public:
    InstructionsPerLineWidget(InstructionsPerLineDataModel *model, QWidget *parent = nullptr);

    // The widths the table wants for every column but the stretched last;
    // empty without a model.
    QList<int> sizeHintForColumns() const;
    void setColumnWidths(const QList<int> &widths);

    QLabel *titleLabel() const { return mTitleText; }
    NoScrollTableView *table() const { return mTable; }
    QLabel *helpLabel() const { return mHelpText; }

public slots:
    void updateHelpText();
    void updateTitleText();

private:
    QLabel *mTitleText = nullptr;
    NoScrollTableView *mTable = nullptr;
    QLabel *mHelpText = nullptr;
    InstructionsPerLineDataModel *mModel;
};
