#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

class MetricDefinitions;

namespace EnergyUnit {
enum Enum { Percent = 0, Joules = 1, WattHours = 2 };
}

// The value of one energy cell of a call tree: an amount with the total it is
// a share of, the unit to show it in and the colours of its bar. It travels
// in a QVariant from the model to the painter, the tooltips and the export.
class EnergyDataModel
{
public:
    EnergyDataModel() = default;
    EnergyDataModel(const EnergyDataModel &) = default;
    EnergyDataModel &operator=(const EnergyDataModel &) = default;
    virtual ~EnergyDataModel();

    // The value a cell without one has.
    static constexpr double NoValue = -1.0;

    double getValue(EnergyUnit::Enum unit) const;
    // A percentage is of the total, which must be set first.
    void setValue(double amount, EnergyUnit::Enum unit);
    void setTotal(double amount, EnergyUnit::Enum unit);
    double total() const { return mTotal; }
    bool hasValue() const { return mValue != NoValue; }

    void setBarColours(const QColor &barColour, const QColor &selectedBarColour);
    // The graph colour of a metric of the definitions: a style of the
    // editor's colour scheme, or else a colour name. Invalid for an unknown
    // metric.
    void setBarColours(const QString &metricId, const MetricDefinitions &definitions);
    QColor getBarColour(bool selected) const;

    QString toString(EnergyUnit::Enum unit) const;
    // The share of the total the bar shows, from 0; 0 without a total.
    double share() const;

    static QString unitSymbol(EnergyUnit::Enum unit);

    QString name;
    EnergyUnit::Enum unit = EnergyUnit::Percent;

private:
    double mValue = NoValue;
    double mTotal = 0;
    QColor mBarColour;
    QColor mSelectedBarColour;
};

Q_DECLARE_METATYPE(EnergyDataModel)
