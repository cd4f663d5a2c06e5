#include "profiler/responses/mpicommmatrixtype.h"

#include <QStringList>

namespace {

struct Name
{
    MpiCommMatrixType::value_type type;
    const char *text;
};

// In the order of the text form.
constexpr Name names[] = {
    {MpiCommMatrixType::Auto, "auto"},
    {MpiCommMatrixType::Calls, "calls"},
    {MpiCommMatrixType::Bytes, "bytes"},
    {MpiCommMatrixType::Time, "time"},
};

} // namespace

bool MpiCommMatrixType::isEnabled(value_type type) const
{
    if (type == None)
        return isEmpty();
    return (mFlags & type) == type;
}

void MpiCommMatrixType::setEnabled(value_type type, bool on)
{
    mFlags.setFlag(type, on);
}

QString MpiCommMatrixType::toString() const
{
    QStringList parts;
    for (const Name &name : names) {
        if (mFlags.testFlag(name.type))
            parts.append(QLatin1String(name.text));
    }
    return parts.join(QLatin1Char(','));
}

MpiCommMatrixType MpiCommMatrixType::fromString(const QString &text)
{
    MpiCommMatrixType result;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool known = false;
        for (const Name &name : names) {
            if (part == QLatin1String(name.text)) {
                result.mFlags |= name.type;
                known = true;
                break;
            }
        }
        if (!known)
            return MpiCommMatrixType();
    }
    return result;
}
