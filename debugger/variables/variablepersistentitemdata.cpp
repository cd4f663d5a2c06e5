/*
 * Tells whether a row's settings are all still at their defaults.
 */
#include "variablepersistentitemdata.h"

bool VariablePersistentItemData::containsOnlyDefaultData() const
{
    return m_overrideLanguage == LanguageAuto && m_overrideType.isEmpty()
        && m_vectorElementCount == 0 && m_viewMode == ViewModeDefault;
}
