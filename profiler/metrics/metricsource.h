#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// A sampler library of the metric catalogue that produces metric values:
// its id, the library itself and the libraries that must be preloaded into
// the program for it. Only the fields the preloads of a run need are held
// for now.
class MetricSource
{
public:
    explicit MetricSource(const QString &id = QString(), const QString &sharedLibrary = QString())
        : m_id(id)
        , m_sharedLibrary(sharedLibrary)
    {
    }
    virtual ~MetricSource() = default;
    MetricSource(const MetricSource &) = default;
    MetricSource &operator=(const MetricSource &) = default;

    QString getId() const { return m_id; }
    QString getSharedLibrary() const { return m_sharedLibrary; }
    void setSharedLibrary(const QString &library) { m_sharedLibrary = library; }
    QStringList getPreloads() const { return m_preloads; }
    void setPreloads(const QStringList &preloads) { m_preloads = preloads; }

    // Inline, as the catalogue's header is used without this library where
    // catalogues only cross the portal. A key that is absent or of another
    // kind reads as empty.
    static MetricSource fromQVariantMap(const QVariantMap &map)
    {
        MetricSource source(map.value(QStringLiteral("id")).toString(),
                            map.value(QStringLiteral("sharedLibrary")).toString());
        source.m_preloads = map.value(QStringLiteral("preload")).toStringList();
        return source;
    }

    bool operator==(const MetricSource &other) const
    {
        return m_id == other.m_id && m_sharedLibrary == other.m_sharedLibrary
            && m_preloads == other.m_preloads;
    }
    bool operator!=(const MetricSource &other) const { return !(*this == other); }

private:
    QString m_id;
    QString m_sharedLibrary;
    QStringList m_preloads;
};
