#pragma once

// A double of a variable pane's actor: every request of the model is
// recorded as one line of text, and answered from fixtures of the back
// end's real answers through the event loop, as a session would:
//   "refresh"
//   "fetchMore <expression> <strip depth>"
//   "type <expression>"
//   "sparklines <expression>|<expression>... values <v>|<v>... tags <t>,<t>..."
// Refreshes are answered from a "variables" answer (populate or, for
// tagged expression lists, populateFromTags; untagged variables of such an
// answer get the top-level tags in row order, as the back end echoes
// them); fetches from a "variables" answer per expression; types from a
// "whatis" answer per expression; sparklines from a "variables" answer with
// statistics and ranges (untagged variables get the request's tags in
// order). Whatever has no fixture is answered as an actor without a ready
// process answers: a refresh clears and ends, a fetch ends at once, a type
// or sparkline request goes unanswered. Header only: link the test with
// strix-debugger-variables and strix-debugger-responses.

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableactor.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class RecordingVariableActor : public VariableActor
{
public:
    enum RefreshMode { Populate, PopulateFromTags };

    explicit RecordingVariableActor(VariableModel *model)
        : m_model(model)
    {
        registerDebuggerResponses();
        model->setActor(this);
    }
    ~RecordingVariableActor() override
    {
        if (m_model && m_model->actor() == this)
            m_model->setActor(nullptr);
    }

    // Fixtures: answer texts as the back end writes them.
    void setRefreshAnswer(const QString &text, RefreshMode mode = Populate)
    {
        m_refreshAnswer = text;
        m_refreshMode = mode;
    }
    void setFetchAnswer(const QString &expression, const QString &text)
    {
        m_fetchAnswers.insert(expression, text);
    }
    void setTypeAnswer(const QString &expression, const QString &text)
    {
        m_typeAnswers.insert(expression, text);
    }
    void setSparklinesAnswer(const QString &text) { m_sparklinesAnswer = text; }
    // Answers wait in the event loop until released: for tests that look
    // at the model between request and answer.
    void setHoldAnswers(bool hold) { m_hold = hold; }
    void releaseAnswers()
    {
        const auto held = std::move(m_held);
        m_held.clear();
        for (const auto &answer : held)
            QTimer::singleShot(0, &m_context, answer);
    }

    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &request : m_requests)
            n += request.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // An answer read as the session reads it; null for a text that is no
    // answer of that kind.
    template<typename T> static QExplicitlySharedDataPointer<T> read(const QString &text)
    {
        registerDebuggerResponses();
        Response *response = ResponseFactory::getFactory()->createResponse(text);
        T *typed = dynamic_cast<T *>(response);
        if (!typed)
            delete response;
        return QExplicitlySharedDataPointer<T>(typed);
    }

    void refresh() override
    {
        m_requests << QStringLiteral("refresh");
        const QString text = m_refreshAnswer;
        const RefreshMode mode = m_refreshMode;
        post([this, text, mode] {
            auto answer = text.isEmpty() ? QExplicitlySharedDataPointer<VariablesResponse>()
                                         : read<VariablesResponse>(text);
            if (!answer) {
                m_model->clear();
                m_model->endModelRefresh();
                return;
            }
            m_model->setDefaultLanguage(answer->getLanguage());
            if (mode == Populate) {
                m_model->populate(answer.data());
            } else {
                int row = 0;
                for (const auto &v : answer->getVariables()) {
                    if (v->tag() == 0 && row < m_model->rowCount())
                        v->setTag(m_model->variableItem(m_model->index(row, 0)).tag());
                    ++row;
                }
                m_model->populateFromTags(answer.data());
            }
            m_model->endModelRefresh();
        });
    }

    void fetchMore(const QModelIndex &index, const QString &expression, int stripDepth) override
    {
        m_requests << QStringLiteral("fetchMore %1 %2").arg(expression).arg(stripDepth);
        auto found = m_fetchAnswers.constFind(expression);
        if (found == m_fetchAnswers.constEnd()) {
            m_model->endFetchMore(index);
            return;
        }
        const QString text = *found;
        const QPersistentModelIndex target(index);
        post([this, text, target, stripDepth] {
            auto answer = read<VariablesResponse>(text);
            VariablesResponse *stripped = answer ? answer->strip(stripDepth) : nullptr;
            if (stripped && target.isValid() && stripped->getSize() > 0) {
                Variable *first = stripped->getVariables().front().get();
                giveLanguage(*first, answer->getLanguage());
                m_model->takeValue(target, first);
            }
            m_model->endFetchMore(target);
        });
    }

    void requestSparklines(const QStringList &expressions, const QStringList &values,
                           const QList<int> &tags) override
    {
        QStringList tagTexts;
        for (int tag : tags)
            tagTexts << QString::number(tag);
        m_requests << QStringLiteral("sparklines %1 values %2 tags %3")
                          .arg(expressions.join(QLatin1Char('|')), values.join(QLatin1Char('|')),
                               tagTexts.join(QLatin1Char(',')));
        if (m_sparklinesAnswer.isNull())
            return;
        const QString text = m_sparklinesAnswer;
        post([this, text, tags] {
            auto answer = read<VariablesResponse>(text);
            if (!answer)
                return;
            int i = 0;
            for (const auto &v : answer->getVariables()) {
                if (v->tag() == 0 && i < tags.size())
                    v->setTag(tags.at(i));
                ++i;
            }
            m_model->addStatistics(answer.data());
        });
    }

    void requestType(const QModelIndex &index, const QString &expression) override
    {
        m_requests << QStringLiteral("type %1").arg(expression);
        auto found = m_typeAnswers.constFind(expression);
        if (found == m_typeAnswers.constEnd())
            return;
        const QString text = *found;
        const QPersistentModelIndex target(index);
        post([this, text, target] {
            std::unique_ptr<Response> answer(ResponseFactory::getFactory()->createResponse(text));
            auto *whatis = dynamic_cast<WhatisResponse *>(answer.get());
            if (whatis && !whatis->getType().isEmpty() && target.isValid())
                m_model->setType(target, whatis->getType());
        });
    }

private:
    // Values without a language take the answer's.
    static void giveLanguage(Variable &variable, LanguageTag language)
    {
        for (const auto &entry : variable.scalarValues()) {
            if (entry.second->language() == LanguageAuto)
                entry.second->setLanguage(language);
        }
        for (const auto &value : variable.aggregateValues()) {
            if (value->language() == LanguageAuto)
                value->setLanguage(language);
        }
    }

    void post(std::function<void()> answer)
    {
        auto guarded = [this, answer = std::move(answer)] {
            if (m_model)
                answer();
        };
        if (m_hold)
            m_held.push_back(std::move(guarded));
        else
            QTimer::singleShot(0, &m_context, std::move(guarded));
    }

    // The model may go first; its answers then go nowhere.
    QPointer<VariableModel> m_model;
    // Pending answers die with the double.
    QObject m_context;
    QString m_refreshAnswer;
    RefreshMode m_refreshMode = Populate;
    QHash<QString, QString> m_fetchAnswers;
    QHash<QString, QString> m_typeAnswers;
    QString m_sparklinesAnswer;
    QStringList m_requests;
    bool m_hold = false;
    std::vector<std::function<void()>> m_held;
};
