#pragma once

#include <QTableView>

// A table that never scrolls: it asks its layout for exactly the size of
// its rows and columns, and asks again whenever a section or the model's
// shape changes.
class NoScrollTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    using QTableView::sizeHintForColumn;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

public slots:
    void geometryChanged();
};
