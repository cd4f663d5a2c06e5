/*
 * Converts view modes to their saved and displayed names and back through one table. The modes
 * start at -1, so a mode's row is its value plus one: ViewModeHexadecimal, 1, is row 2. Both
 * conversions to text share the range check in nameOf.
 */
#include "viewmode.h"

#include <QObject>
#include <QtGlobal>

namespace {

struct ViewModeName
{
    const char *internal;
    // Only marked for translation in the table; the lookup happens in viewModeToDisplayString,
    // under the same "QObject" context.
    const char *display;
};

// Indexed by mode + 1.
const ViewModeName viewModeNames[] = {
    {"default", QT_TRANSLATE_NOOP("QObject", "Default")},
    {"integer", QT_TRANSLATE_NOOP("QObject", "Integer")},
    {"hexadecimal", QT_TRANSLATE_NOOP("QObject", "Hexadecimal")},
    {"binary", QT_TRANSLATE_NOOP("QObject", "Binary")},
    {"octal", QT_TRANSLATE_NOOP("QObject", "Octal")},
    {"float", QT_TRANSLATE_NOOP("QObject", "Float")},
    {"raw", QT_TRANSLATE_NOOP("QObject", "Raw")},
    {"address", QT_TRANSLATE_NOOP("QObject", "Address")},
};

// ViewModeAddress is 6, so 8 rows are required. This checks the number of rows, not their order,
// and a mode added at the end must also replace ViewModeAddress here and in nameOf.
static_assert(sizeof viewModeNames / sizeof viewModeNames[0] == ViewModeAddress + 2,
              "one name per view mode");
constexpr int viewModeCount = int(sizeof viewModeNames / sizeof viewModeNames[0]);

const ViewModeName *nameOf(ViewMode mode)
{
    if (int(mode) < ViewModeDefault || int(mode) > ViewModeAddress) {
        qWarning("View mode '%d'' not recognised.", int(mode));
        return nullptr;
    }
    return &viewModeNames[int(mode) + 1];
}

} // namespace

QString viewModeToString(ViewMode mode)
{
    const ViewModeName *name = nameOf(mode);
    return name ? QLatin1String(name->internal) : QString();
}

QString viewModeToDisplayString(ViewMode mode)
{
    const ViewModeName *name = nameOf(mode);
    return name ? QObject::tr(name->display) : QString();
}

ViewMode stringToViewMode(const QString &text)
{
    for (int at = 0; at < viewModeCount; ++at) {
        // Undoes the row offset: "binary" is found at row 3 and gives mode 2.
        if (text == QLatin1String(viewModeNames[at].internal))
            return ViewMode(at - 1);
    }
    qWarning("View mode '%s'' not recognised.", qPrintable(text));
    return ViewModeDefault;
}
