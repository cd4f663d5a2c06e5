#pragma once

#include <QString>

// The source languages the debugger knows. The values are stored and sent,
// so they only grow at the end.
enum LanguageTag : int {
    LanguageAuto = 0,
    LanguageC = 1,
    LanguageCxx = 2,
    LanguageFortran = 3,
    LanguagePython = 4,
    LanguageUnknown = 5,
};

// Names of the languages: the internal form written to XML and back-end
// commands ("auto", "c", "c++", "fortran", "python", "unknown") and the
// translated form shown to the user.
class Language
{
public:
    // Empty for a value outside the enumeration.
    static QString languageToInternalString(LanguageTag language);
    // Compared in lower case; an empty text is "auto", anything unknown
    // LanguageUnknown.
    static LanguageTag internalStringToLanguage(const QString &name);
    // Empty for a value outside the enumeration.
    static QString languageToDisplayText(LanguageTag language);
    // Compared exactly with the display names; anything else LanguageUnknown.
    static LanguageTag displayTextToLanguage(const QString &text);

    Language() = delete;
};
