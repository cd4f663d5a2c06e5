#pragma once

// The guide's icon pictures: each is 64 x 64, the icon's own picture scaled
// up smoothly when it is smaller.

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace iconpictures {

// Empty when the picture is the resource's image at 64 x 64, else what
// differs. Compared premultiplied, with a little room for the rounding of
// scaling in another pixel format.
inline QString differenceFromResource(const QImage &picture, const QString &resource)
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    if (picture.size() != QSize(64, 64))
        return QStringLiteral("picture of %1 x %2").arg(picture.width()).arg(picture.height());
    const QImage source(resource);
    if (source.isNull())
        return QStringLiteral("no resource %1").arg(resource);
    const QImage expected = source.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const int most = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                       std::abs(qBlue(a) - qBlue(e)),
                                       std::abs(qAlpha(a) - qAlpha(e))});
            if (most > 2)
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                        .arg(x)
                        .arg(y)
                        .arg(a, 8, 16, QLatin1Char('0'))
                        .arg(e, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace iconpictures
