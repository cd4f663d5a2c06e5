/*
 * Keeps an energy amount and the total it belongs to in joules, and converts on the way in and out
 * at 3600 J to the watt-hour. The setters write mValue and mTotal; getValue, share and toString
 * work out percentages from that pair on request, so no converted number is cached. A percentage
 * passed to setValue is turned into joules at once, which is why the total has to be there first.
 */
#include "profiler/views/energydatamodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QCoreApplication>

namespace {
// Registers the type by name during static initialisation; the constant only gives the call a
// place to run.
const int registered = qRegisterMetaType<EnergyDataModel>("EnergyDataModel");
}

EnergyDataModel::~EnergyDataModel() = default;

// The marker for a missing value is converted like any other amount, so test hasValue first.
double EnergyDataModel::getValue(EnergyUnit::Enum unit) const
{
    switch (unit) {
    case EnergyUnit::WattHours:
        return mValue / 3600;
    case EnergyUnit::Joules:
        return mValue;
    case EnergyUnit::Percent:
        return mTotal > 0 ? mValue / mTotal * 100 : 0;
    }
    return 0;
}

void EnergyDataModel::setValue(double amount, EnergyUnit::Enum unit)
{
    switch (unit) {
    case EnergyUnit::WattHours:
        mValue = amount * 3600;
        break;
    case EnergyUnit::Joules:
        mValue = amount;
        break;
    case EnergyUnit::Percent:
        // 25 percent of a 200 J total stores 50 J. A later setTotal leaves those joules alone:
        // with a total of 400 J the share becomes 12.5.
        mValue = amount * mTotal / 100;
        break;
    }
}

void EnergyDataModel::setTotal(double amount, EnergyUnit::Enum unit)
{
    switch (unit) {
    case EnergyUnit::Joules:
        mTotal = amount;
        break;
    case EnergyUnit::WattHours:
        mTotal = amount * 3600;
        break;
    // A percentage carries no absolute amount, so the old total stays.
    case EnergyUnit::Percent:
        break;
    }
}

void EnergyDataModel::setBarColours(const QColor &barColour, const QColor &selectedBarColour)
{
    mBarColour = barColour;
    mSelectedBarColour = selectedBarColour;
}

void EnergyDataModel::setBarColours(const QString &metricId, const MetricDefinitions &definitions)
{
    QColor colour;
    if (const Metric *metric = definitions.getMetricById(metricId)) {
        const QString colourName = metric->getGraphColour();
        const TextEditor::TextStyle style =
            TextEditor::Constants::styleFromName(colourName.toLatin1());
        // Each link of this chain may be null; the metric's colour name is then parsed directly.
        const KIVConfig *config = KIVConfig::getInstance();
        const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
        const TextEditor::ColorScheme *scheme = editor ? editor->getColorScheme() : nullptr;
        if (style != TextEditor::TextStyle(0) && scheme && scheme->contains(style))
            colour = scheme->formatFor(style).foreground();
        else
            colour.setNamedColor(colourName);
    }
    mBarColour = colour;
    mSelectedBarColour = colour;
}

QColor EnergyDataModel::getBarColour(bool selected) const
{
    return selected ? mSelectedBarColour : mBarColour;
}

QString EnergyDataModel::unitSymbol(EnergyUnit::Enum unit)
{
    switch (unit) {
    case EnergyUnit::Percent:
        return QStringLiteral("%");
    case EnergyUnit::Joules:
        return QStringLiteral("J");
    case EnergyUnit::WattHours:
        return QStringLiteral("Wh");
    }
    return QStringLiteral("??");
}

QString EnergyDataModel::toString(EnergyUnit::Enum unit) const
{
    // Zero counts as a value and goes on to the floor text below; the marker alone gives an empty
    // string.
    if (mValue == NoValue)
        return QString();
    const QString floor = QCoreApplication::translate("EnergyDataModel", "<0.1 %1");
    double x = 0;
    switch (unit) {
    case EnergyUnit::WattHours:
        x = mValue / 3600;
        break;
    case EnergyUnit::Joules:
        x = mValue;
        break;
    case EnergyUnit::Percent:
        if (mTotal <= 0)
            return floor.arg(unitSymbol(EnergyUnit::Percent));
        x = mValue / mTotal * 100;
        break;
    default:
        return floor.arg(unitSymbol(unit));
    }
    // Compared before rounding: 180 J is 0.05 Wh and prints "<0.1 Wh", while 5400 J prints "1.5
    // Wh".
    if (x < 0.1)
        return floor.arg(unitSymbol(unit));
    return QCoreApplication::translate("EnergyDataModel", "%1 %2")
        .arg(x, 0, 'f', 1, QLatin1Char(' '))
        .arg(unitSymbol(unit));
}

double EnergyDataModel::share() const
{
    return mTotal > 0 ? mValue / mTotal * 100 : 0;
}
