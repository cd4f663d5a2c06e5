#pragma once

// Scripted answers of the variable panes' requests, in the real XML of the
// answer classes: variables written compactly (variablesfixture.h) or a
// type, addressed to the command's uid and ranks.

#include "debugger/responses/whatisresponse.h"
#include "debugger/session/tests/sessionfixture.h"
#include "testing/scriptedbackend.h"
#include "testing/variablesfixture.h"

#include <QStringList>

namespace paneanswers {

inline QString variablesText(const ScriptedBackend::Sent &sent, const QString &compact,
                             const QString &language = QStringLiteral("c"),
                             const QString &type = QStringLiteral("int"))
{
    QExplicitlySharedDataPointer<Response> answer
        = parse(variablesfixture::answer(compact, language, type));
    if (!answer)
        return QString();
    answer->setCommandUid(sent.uid);
    answer->setNodeIds(sent.nodes);
    return answer->toString();
}

// Every command of its name is answered with these variables.
inline ScriptedBackend::Answer variables(const QString &compact,
                                         const QString &language = QStringLiteral("c"),
                                         const QString &type = QStringLiteral("int"))
{
    return [compact, language, type](const ScriptedBackend::Sent &sent) {
        return QStringList {variablesText(sent, compact, language, type)};
    };
}

inline ScriptedBackend::Answer type(const QString &text)
{
    return [text](const ScriptedBackend::Sent &sent) {
        WhatisResponse answer;
        answer.setContent(text);
        answer.setCommandUid(sent.uid);
        answer.setNodeIds(sent.nodes);
        return QStringList {answer.toString()};
    };
}

} // namespace paneanswers
