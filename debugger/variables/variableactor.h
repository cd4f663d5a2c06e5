#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

// What a variable model asks of its pane: it never talks to the back end
// itself. Every request comes back through the model's population calls
// (populate, populateFromTags, takeValue, addStatistics, setType); each
// fetchMore must be answered by exactly one VariableModel::endFetchMore, or
// the model's refresh never ends. GUI thread only.
class VariableActor
{
public:
    VariableActor() = default;
    virtual ~VariableActor();

    VariableActor(const VariableActor &) = delete;
    VariableActor &operator=(const VariableActor &) = delete;

    // Evaluates the pane again; ends with VariableModel::endModelRefresh.
    virtual void refresh() = 0;
    // Evaluates the expression, cuts stripDepth outer levels off the answer
    // and hands its first variable to VariableModel::takeValue for the
    // index. An actor that cannot ask ends the fetch at once, as this one
    // does.
    virtual void fetchMore(const QModelIndex &index, const QString &expression, int stripDepth);
    // Sets a variable of the program; the model never calls it. This one
    // has no program to set it in and asks nothing.
    virtual void setValue(const QString &expression, const QString &value);
    // Asks for the spread of the expressions across processes or threads;
    // the answer goes to VariableModel::addStatistics. An actor may decline
    // (this one does): the sparklines then stay empty.
    virtual void requestSparklines(const QStringList &expressions, const QStringList &values,
                                   const QList<int> &tags);
    // Asks for the type of the expression; a non-empty answer goes to
    // VariableModel::setType. This one asks nothing, so no type arrives.
    virtual void requestType(const QModelIndex &index, const QString &expression);
};
