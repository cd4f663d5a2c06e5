#pragma once

// A pane for the tests of the variable views and menus: a view over a
// model whose actor answers from fixtures, and a pane interface that
// records each request it gets as "<operation> <row name>".

#include "debugger/variables/variableui.h"
#include "debugger/variables/variableview.h"
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include <QStringList>

#include <functional>

class RecordingUi : public LocalsUi
{
public:
    void editExpression(const QModelIndex &index) override { record("editExpression", index); }
    void editValue(const QModelIndex &index) override { record("editValue", index); }
    void editType(const QModelIndex &index) override { record("editType", index); }
    void viewAsVector(const QModelIndex &index) override
    {
        record("viewAsVector", index);
        if (onViewAsVector)
            onViewAsVector(index);
    }

    QStringList calls;
    std::function<void(const QModelIndex &)> onViewAsVector;

private:
    void record(const char *operation, const QModelIndex &index)
    {
        calls << QStringLiteral("%1 %2").arg(QLatin1String(operation),
                                             index.sibling(index.row(), 0).data().toString());
    }
};

class TestVariableView : public VariableView
{
public:
    using VariableView::VariableView;

    VariableUi *ui() const override { return &m_ui; }
    RecordingUi &recordingUi() const { return m_ui; }
    bool isEditing() const { return state() == EditingState; }

private:
    mutable RecordingUi m_ui;
};

namespace variableviewtesting {

// Fills the model as a pane's actor does with an answer in the compact
// form of variablesfixture (or, starting with "<", in full).
inline void populate(VariableModel &model, const QString &answer,
                     LanguageTag language = LanguageAuto,
                     const QString &type = QStringLiteral("int"))
{
    const QString text = answer.startsWith(QLatin1Char('<'))
        ? answer
        : variablesfixture::answer(answer, Language::languageToInternalString(language), type);
    auto response = RecordingVariableActor::read<VariablesResponse>(text);
    QVERIFY(response);
    model.setDefaultLanguage(language);
    model.populate(response.data());
}

} // namespace variableviewtesting
