#pragma once

// The pictures the scenes save while a watch lives, each with its saved
// size and how much its capture scaled it, as the script reports them.

#include "screenshots/screenshots.h"

#include <QFileInfo>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace savedpictures {

struct Saved
{
    QSize size;
    double scale = 1.0;
};

// Every picture saved while it lives, by its file name without the folder.
class Watch
{
public:
    // atEach, when given, is called with each picture's file name as it is
    // saved, while the windows are still as its grab shows them.
    explicit Watch(std::function<void(const QString &fileName)> atEach = {})
    {
        Screenshots::setPictureWatch([this, atEach = std::move(atEach)](
                                             const QString &fileName, const QSize &size,
                                             double scale) {
            saved.insert(QFileInfo(fileName).fileName(), {size, scale});
            if (atEach)
                atEach(QFileInfo(fileName).fileName());
        });
    }
    ~Watch() { Screenshots::setPictureWatch({}); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // The picture's scale, or 0 when it was not saved.
    double scale(const QString &fileName) const
    {
        return saved.contains(fileName) ? saved.value(fileName).scale : 0.0;
    }

    // Each picture scaled below the least scale or saved wider than the
    // guide's page, with its scale and size; empty when there is none.
    QString unreadable() const;

    QMap<QString, Saved> saved;
};

// The least scale at which a picture's text still reads as the program's
// own at the guide's width.
constexpr double leastScale = 0.75;

inline QString Watch::unreadable() const
{
    QStringList faults;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        if (it->scale < leastScale || it->size.width() > Screenshots::pageWidth)
            faults << QStringLiteral("%1 scaled by %2 to %3 x %4")
                              .arg(it.key())
                              .arg(it->scale, 0, 'f', 3)
                              .arg(it->size.width())
                              .arg(it->size.height());
    return faults.join(QLatin1Char('\n'));
}

} // namespace savedpictures
