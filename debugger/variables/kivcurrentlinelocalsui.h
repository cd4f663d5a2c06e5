#pragma once

#include "debugger/variables/kivvariableui.h"

// The Locals and Current Line(s) panes also hand an expression to the
// Evaluate pane.
class KIVCurrentLineLocalsUi : public KIVVariableUi
{
    Q_OBJECT

public:
    using KIVVariableUi::KIVVariableUi;

signals:
    void addToEvaluate(const QString &expression);

public slots:
    void addToEvaluations(const QString &expression);
};

class KIVLocalsUi : public KIVCurrentLineLocalsUi, public LocalsUi
{
    Q_OBJECT

public:
    using KIVCurrentLineLocalsUi::KIVCurrentLineLocalsUi;
};

class KIVCurrentLineUi : public KIVCurrentLineLocalsUi, public CurrentLineUi
{
    Q_OBJECT

public:
    using KIVCurrentLineLocalsUi::KIVCurrentLineLocalsUi;
};
