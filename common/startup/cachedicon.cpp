#include "common/startup/cachedicon.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>
#include <QFileInfo>

CachedIcon::CachedIcon(const QString &name)
    : m_name(name)
{
}

QIcon CachedIcon::icon() const
{
    if (m_icon.isNull() && !m_name.isNull()) {
        const QDir icons(Singleton<ZorvaneGlobals>::instance()->iconsPath());
        static const int sizes[] = {256, 192, 128, 64, 48, 32, 24, 22, 16};
        for (const int size : sizes) {
            const QString file
                = icons.filePath(QStringLiteral("%1x%1/%2.png").arg(size).arg(m_name));
            if (QFileInfo::exists(file))
                m_icon.addFile(file, QSize(size, size), QIcon::Normal, QIcon::Off);
        }
    }
    return m_icon;
}
