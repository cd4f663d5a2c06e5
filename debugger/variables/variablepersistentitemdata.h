#pragma once

#include "common/utils/language.h"
#include "debugger/variables/viewmode.h"

#include <QString>

// The settings the user chose for one row of a variable model, kept under
// the row's key across every refresh: a type and a language to show it in,
// a print format and the number of elements of a pointer shown as a vector.
class VariablePersistentItemData
{
public:
    VariablePersistentItemData() = default;

    QString overrideType() const { return m_overrideType; }
    void setOverrideType(const QString &type) { m_overrideType = type; }
    LanguageTag overrideLanguage() const { return m_overrideLanguage; }
    void setOverrideLanguage(LanguageTag language) { m_overrideLanguage = language; }
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode) { m_viewMode = mode; }
    int vectorElementCount() const { return m_vectorElementCount; }
    void setVectorElementCount(int count) { m_vectorElementCount = count; }

    // Default: no language, an empty type, no vector and the default mode.
    bool containsOnlyDefaultData() const;
    bool containsNonDefaultData() const { return !containsOnlyDefaultData(); }

private:
    QString m_overrideType;
    LanguageTag m_overrideLanguage = LanguageAuto;
    ViewMode m_viewMode = ViewModeDefault;
    int m_vectorElementCount = 0;
};
