#pragma once

// Scripted answers of the comparison across processes.

#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "testing/scriptedbackend.h"

#include <QStringList>

// Answers "evaluate expression" from every asked rank on its own, rank r with
// values[r].
inline ScriptedBackend::Answer valuesPerRank(const QStringList &values)
{
    return [values](const ScriptedBackend::Sent &sent) {
        QStringList texts;
        for (const Range<int> &range : sent.nodes) {
            for (int rank = range.first; rank < range.end; ++rank) {
                // With "ranks" asked for, each value names the ranks that hold it.
                VariablesResponse answer;
                answer.addVariable(QStringLiteral("x"), nullptr, values.value(rank),
                                   QStringLiteral("int"), QString(), LanguageC);
                answer.getVariables().front()->firstValue()->addRank(rank, true);
                answer.setCommandUid(sent.uid);
                answer.setNodeIds(CompactSet<int>(rank));
                texts << answer.toString();
            }
        }
        return texts;
    };
}
