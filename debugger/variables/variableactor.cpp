#include "variableactor.h"

#include "variablemodel.h"

VariableActor::~VariableActor() = default;

void VariableActor::fetchMore(const QModelIndex &index, const QString &, int)
{
    // The model hands out its indexes as const; ending the fetch is the one
    // change it expects of its actor here.
    if (auto *model = qobject_cast<const VariableModel *>(index.model()))
        const_cast<VariableModel *>(model)->endFetchMore(index);
}

void VariableActor::setValue(const QString &, const QString &) { }

void VariableActor::requestSparklines(const QStringList &, const QStringList &, const QList<int> &)
{
}

void VariableActor::requestType(const QModelIndex &, const QString &) { }
