#include "pathstring.h"

QString PathString::fileName() const
{
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_path : m_path.mid(slash + 1);
}
