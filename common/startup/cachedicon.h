#pragma once

#include <QIcon>
#include <QString>

// A named icon from the installed icon directories ("<size>x<size>/<name>.png"
// below the icons path), loaded on first use. While no file is found the
// icon stays null and the next call looks again.
class CachedIcon
{
public:
    explicit CachedIcon(const QString &name);

    QIcon icon() const;

private:
    QString m_name;
    mutable QIcon m_icon;
};
