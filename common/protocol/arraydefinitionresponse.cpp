#include "arraydefinitionresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {

// Indexed by the ArrayType value, so the order must follow that enum.
const char *const arrayTypeWords[] = {"C", "Fortran", "C Pointer", "STL Vector", "Python"};
const QString dimensionsWord = QStringLiteral("dimensions");

QString unboundedText(int upper)
{
    return upper == ArrayDefinition::unbounded ? QStringLiteral("*") : QString::number(upper);
}

} // namespace

ArrayDefinitionResponse::ArrayDefinitionResponse()
    : Response(ARRAYDEF)
{
}

QDomDocument *ArrayDefinitionResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(ARRAYDEF);
    QDomElement root = doc->documentElement();
    root.setAttribute(dimensionsWord, QString::number(m_definition.dimensionCount()));
    root.setAttribute(QStringLiteral("depth"), QString::number(m_definition.depth()));
    QString baseType = m_definition.baseType();
    baseType.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    root.setAttribute(QStringLiteral("base_type"), baseType);
    // A value outside the table goes out as "C" instead of reading past the array.
    const int type = int(m_definition.arrayType());
    root.setAttribute(QStringLiteral("array_type"),
                      type >= 0 && type <= 4 ? QLatin1String(arrayTypeWords[type]) : QLatin1String("C"));
    root.setAttribute(QStringLiteral("valid"), m_definition.isValid() ? 1 : 0);

    QDomElement dimensions = doc->createElement(dimensionsWord);
    // setDimensionCount() takes any count, so the loop is limited to the entries that exist.
    const int count = qMin<int>(int(m_definition.dimensionCount()), ArrayDefinition::maxDimensions);
    for (int i = 0; i < count; ++i) {
        const ArrayDefinition::Dimension &dim = m_definition.dimension(i);
        QDomElement e = doc->createElement(QStringLiteral("dimension"));
        e.setAttribute(QStringLiteral("lb"), QString::number(dim.lowerBound));
        e.setAttribute(QStringLiteral("ub"), unboundedText(dim.upperBound));
        // Written only when set; a missing attribute reads back as not distributed.
        if (dim.distributed)
            e.setAttribute(QStringLiteral("distributed"), YES);
        dimensions.appendChild(e);
    }
    root.appendChild(dimensions);
    return doc;
}

bool ArrayDefinitionResponse::readData(const QDomElement &element)
{
    ArrayDefinition &d = m_definition;
    // A missing or unreadable count becomes 0.
    const int count = element.attribute(dimensionsWord).toInt();
    // The table has a fixed size: a count it cannot hold is no definition.
    if (count < 0 || count > ArrayDefinition::maxDimensions)
        return false;
    d.setDimensionCount(unsigned(count));
    d.setDepth(element.attribute(QStringLiteral("depth")).toUInt());
    d.setBaseType(element.attribute(QStringLiteral("base_type")));
    const QString typeWord = element.attribute(QStringLiteral("array_type"));
    // An unknown word matches nothing and leaves the array type as it was, which is C in a fresh
    // definition.
    for (int i = 0; i < 5; ++i) {
        if (typeWord == QLatin1String(arrayTypeWords[i]))
            d.setArrayType(ArrayDefinition::ArrayType(i));
    }
    d.setValid(element.attribute(QStringLiteral("valid")).toInt() != 0);

    const QDomElement dimensions = element.firstChildElement(dimensionsWord);
    int i = 0;
    // Child elements are taken in order whatever their tag name, and their number is not compared
    // with the count above. A 31st makes the read fail.
    for (QDomElement e = dimensions.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (i >= ArrayDefinition::maxDimensions)
            return false;
        ArrayDefinition::Dimension &dim = d.dimension(i++);
        dim.lowerBound = e.attribute(QStringLiteral("lb")).toInt();
        const QString ub = e.attribute(QStringLiteral("ub"));
        dim.upperBound = ub == QLatin1String("*") ? ArrayDefinition::unbounded : ub.toInt();
        dim.distributed = e.attribute(QStringLiteral("distributed")) == YES;
    }
    return true;
}
