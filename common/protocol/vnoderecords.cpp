#include "vnoderecords.h"

#include "common/utils/cstrings.h"

#include <cstdlib>

void v_free_variables(VNodeVariables *record)
{
    if (!record)
        return;
    m_strfreev(record->names);
    if (record->children) {
        for (int i = 0; i < record->variableCount; ++i)
            v_free_variables(record->children[i]);
    }
    free(record->children);
    m_strfreev(record->values);
    m_strfreev(record->types);
    m_strfreev(record->rttiTypes);
    free(record->languages);
    free(record->tags);
    free(record->pointerLocations);
    free(record);
}

VNodeStatus *v_new_status()
{
    auto *record = static_cast<VNodeStatus *>(calloc(1, sizeof(VNodeStatus)));
    record->breakpoints = new QVector<int>;
    return record;
}

void v_free_status(VNodeStatus *record)
{
    if (!record)
        return;
    free(record->signal);
    free(record->signalDescription);
    free(record->oldValue);
    free(record->newValue);
    free(record->newTarget);
    free(record->cudaKernelName);
    delete record->breakpoints;
    free(record);
}

void v_free_stop(VNodeStop *record)
{
    if (!record)
        return;
    v_free_status(record->status);
    free(record->deletedWatches);
    free(record);
}
