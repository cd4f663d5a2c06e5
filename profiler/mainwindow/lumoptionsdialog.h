#pragma once

#include "common/dialogs/optionsdialog.h"

// The profiler's options dialog: the shared dialog without the rows that
// only concern debugging (automatic Root and Workers groups, the default
// groups file and the attach hosts file).
class LUMOptionsDialog : public OptionsDialog
{
    Q_OBJECT

public:
    explicit LUMOptionsDialog(QWidget *parent = nullptr);
    ~LUMOptionsDialog() override;
};
