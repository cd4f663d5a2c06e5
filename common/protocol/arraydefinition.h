#pragma once

#include <QString>

// The shape of an array type as a debugger describes it ("type = int [10][20]",
// "type = real(kind=8) (10,0:3)", "type = double **"): the element type, the
// kind of array and up to 30 dimensions with inclusive bounds.
class ArrayDefinition
{
public:
    enum ArrayType { C = 0, Fortran = 1, CPointer = 2, STLVector = 3, Python = 4 };

    static constexpr int maxDimensions = 30;
    // An upper bound that is unknown or unbounded; written "*".
    static constexpr int unbounded = 2147483647;

    struct Dimension
    {
        int lowerBound = 0;
        int upperBound = -1;
        bool distributed = false;
    };

    ArrayDefinition() = default;
    // Parses a type description; "type = " is put in front when missing.
    explicit ArrayDefinition(const QString &description);

    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    ArrayType arrayType() const { return m_arrayType; }
    void setArrayType(ArrayType type) { m_arrayType = type; }
    unsigned depth() const { return m_depth; }
    void setDepth(unsigned depth) { m_depth = depth; }
    const QString &baseType() const { return m_baseType; }
    void setBaseType(const QString &type) { m_baseType = type; }
    unsigned dimensionCount() const { return m_dimensionCount; }
    void setDimensionCount(unsigned count) { m_dimensionCount = count; }
    // Entry i of the fixed table; i below maxDimensions.
    const Dimension &dimension(int i) const { return m_dimensions[i]; }
    Dimension &dimension(int i) { return m_dimensions[i]; }

    // The lower bound of table entry (dimension count + depth - k); 0 when
    // that entry lies outside the table.
    int lowerBoundForDepth(int k) const;

private:
    friend bool parseArrayDefinition(ArrayDefinition &definition, const char *description);

    Dimension m_dimensions[maxDimensions];
    ArrayType m_arrayType = C;
    unsigned m_depth = 0;
    QString m_baseType;
    unsigned m_dimensionCount = 0;
    bool m_valid = false;
};

// Parses a type description into a (normally fresh) definition.
bool parseArrayDefinition(ArrayDefinition &definition, const char *description);
// A new definition that the caller owns, or null when the text does not parse.
ArrayDefinition *parseArrayDefinition(const char *description);
