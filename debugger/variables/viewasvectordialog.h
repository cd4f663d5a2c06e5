#pragma once

#include "common/widgets/fixedheightdialog.h"

class QSpinBox;

// Asks for the number of elements with which a pointer is shown as a vector;
// 0 ("Off") shows it as a plain pointer again.
class ViewAsVectorDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    static constexpr int MaximumElementCount = 1000000000;

    explicit ViewAsVectorDialog(QWidget *parent = nullptr);

    // Counts outside 0 to MaximumElementCount are brought to the nearer end.
    void setElementCount(int count);
    int elementCount() const;

private:
    QSpinBox *mElementCountSpinBox;
};
