#pragma once

#include <QDialog>

// A dialog whose height follows its layout while its width stays free. A
// subclass switches the constraint off while it shows an area the user may
// enlarge (an output pane, say) and on again when that area is hidden.
class FixedHeightDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FixedHeightDialog(QWidget *parent = nullptr);

    bool isFixedSizeConstraint() const { return mFixedSizeConstraint; }

public slots:
    void setFixedHeightConstraint(bool on);

protected:
    bool event(QEvent *event) override;

private:
    int fittedHeight() const;

    bool mFixedSizeConstraint = true;
};
