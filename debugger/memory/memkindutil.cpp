/*
 * Chooses between two fixed, translated label texts, with or without a trailing comma, and keeps
 * no state.
 */
#include "debugger/memory/memkindutil.h"

#include <QCoreApplication>

QString MemkindUtil::buildFilterText(bool memkindFilterShown)
{
    return memkindFilterShown ? QCoreApplication::translate("MemkindUtil", "processes,")
                              : QCoreApplication::translate("MemkindUtil", "processes");
}
