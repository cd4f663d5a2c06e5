#pragma once

#include "profiler/samples/samplevalue.h"

#include <QList>
#include <QString>

// Chooses an SI or binary prefix for a metric value and its unit text, so that
// 5000 W is shown as 5 kW and 0.005 s as 5 ms: the caller divides the value by
// the factor and shows it next to the returned unit text.
//
// A unit text is a prefix and a unit, by symbol ("kW") or by name
// ("kilowatts"), optionally over a denominator after one "/" ("MB/s"). Texts
// that name no table unit are kept as free units ("M instructions").
class AutoDisplayFactor
{
public:
    struct Standard {
        enum Enum { None = 0, Decimal = 1, Binary = 2 };
    };
    struct Type {
        enum Enum { Null = 0, Table = 1, Free = 2 };
    };

    struct Prefix {
        QString symbol;
        QString name;
        int exponent = 0;
        Type::Enum type = Type::Null;
        Standard::Enum standard = Standard::None;

        bool isNull() const
        {
            return symbol.isEmpty() && name.isEmpty() && exponent == 0 && type == Type::Null
                && standard == Standard::None;
        }
    };

    struct Unit {
        QString symbol;
        QString singular;
        QString plural;
        int minExponent = 0;
        int maxExponent = 0;
        Type::Enum type = Type::Null;
        Standard::Enum standard = Standard::None;

        bool isNull() const
        {
            return symbol.isEmpty() && singular.isEmpty() && plural.isEmpty() && minExponent == 0
                && maxExponent == 0 && type == Type::Null && standard == Standard::None;
        }
    };

    struct PrefixedUnit {
        Prefix prefix;
        Unit unit;
        bool symbolic = true;
        Standard::Enum requestedStandard = Standard::None;

        PrefixedUnit() = default;
        PrefixedUnit(const QString &text, Standard::Enum requested);

        Standard::Enum getStandard() const;
        double getBase() const;
        int computeExponent(const SampleValue &value) const;
        double computeDisplayFactor(const SampleValue &value) const;
        void scalePrefix(const SampleValue &value);
        void removePrefix();
        void getDefaultPrefix();
        void addUnit(const QString &text);
        void parse(const QString &text);
        bool parsePrefixAndUnit(const QString &text);
        bool parsePrefix(const QString &text);
        QString toString(bool singular) const;
        bool isNull() const { return prefix.isNull() && unit.isNull(); }
    };

    AutoDisplayFactor(const QString &unitText, const SampleValue &value,
                      Standard::Enum requested);

    // The unit text for the value as scaled by the factor.
    QString getUnit() const;
    double getFactor() const { return factor; }

    // The one entry point: unitsOut and factorOut for showing value in
    // unitText. decimal asks for SI prefixes where the text names no standard.
    static void getUnitsAndDisplayFactor(const QString &unitText, const SampleValue &value,
                                         QString &unitsOut, double &factorOut, bool decimal);

    static const QList<Prefix> &prefixes();
    static const QList<Unit> &units();
    // First prefix row of that exponent and standard; a null prefix if none.
    static Prefix findPrefix(int exponent, Standard::Enum standard);

private:
    SampleValue value;
    double factor = 1;
    PrefixedUnit numerator;
    PrefixedUnit denominator;
};
