/*
 * Maps language values to their internal and display names and back, through one table indexed by
 * the enum value. Internal names are matched regardless of case, display names exactly and in the
 * current translation.
 */
#include "language.h"

#include <QCoreApplication>

namespace {

struct LanguageName
{
    const char *internal;
    const char *display;
};

// The row order must follow LanguageTag, since the value is used as the index: LanguageFortran, 3,
// picks the fourth row. The display names are only marked here and translated at each call.
const LanguageName languageNames[] = {
    {"auto", QT_TRANSLATE_NOOP("QCoreApplication", "Auto")},
    {"c", QT_TRANSLATE_NOOP("QCoreApplication", "C")},
    {"c++", QT_TRANSLATE_NOOP("QCoreApplication", "C++")},
    {"fortran", QT_TRANSLATE_NOOP("QCoreApplication", "Fortran")},
    {"python", QT_TRANSLATE_NOOP("QCoreApplication", "Python")},
    {"unknown", QT_TRANSLATE_NOOP("QCoreApplication", "Unknown")},
};

constexpr int languageCount = int(sizeof languageNames / sizeof languageNames[0]);

bool isKnown(LanguageTag language)
{
    return int(language) >= 0 && int(language) < languageCount;
}

} // namespace

QString Language::languageToInternalString(LanguageTag language)
{
    return isKnown(language) ? QLatin1String(languageNames[language].internal) : QString();
}

LanguageTag Language::internalStringToLanguage(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.isEmpty())
        return LanguageAuto;
    // The search ends before the "unknown" row; that name falls through to the same result.
    for (int i = 0; i < LanguageUnknown; ++i) {
        if (lower == QLatin1String(languageNames[i].internal))
            return LanguageTag(i);
    }
    return LanguageUnknown;
}

QString Language::languageToDisplayText(LanguageTag language)
{
    if (!isKnown(language))
        return QString();
    return QCoreApplication::translate("QCoreApplication", languageNames[language].display);
}

LanguageTag Language::displayTextToLanguage(const QString &text)
{
    // An empty text matches no row and gives LanguageUnknown, unlike the internal form, where it
    // means auto.
    for (int i = 0; i < LanguageUnknown; ++i) {
        if (text == languageToDisplayText(LanguageTag(i)))
            return LanguageTag(i);
    }
    return LanguageUnknown;
}
