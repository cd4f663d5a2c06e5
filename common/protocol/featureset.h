#pragma once

#include <QString>
#include <QStringList>

// Optional features of a back-end debugger, as it lists them in its
// start-up answer: comma-separated names, kept exactly as they come.
inline const QString FEATURE_WATCHES = QStringLiteral("watches");
inline const QString FEATURE_SCHEDULER_LOCKING = QStringLiteral("scheduler locking");
inline const QString FEATURE_PENDING_BREAKPOINTS = QStringLiteral("pending breakpoints");
inline const QString FEATURE_CATCH_FORK_EXEC = QStringLiteral("catch fork/exec");
inline const QString FEATURE_CHECKPOINTING = QStringLiteral("checkpointing");
inline const QString FEATURE_STARTED_ANNOTATION = QStringLiteral("started annotation");
inline const QString FEATURE_CUDA = QStringLiteral("cuda");
inline const QString FEATURE_SIGNAL_DISPOSITION = QStringLiteral("signal disposition");

// A sorted set of feature names without duplicates.
class FeatureSet
{
public:
    FeatureSet() = default;
    // Every item of the text split at each comma, empty items included.
    explicit FeatureSet(const QString &text);

    void add(const QString &name);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    void clear() { m_names.clear(); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // The names in ascending order joined by ",".
    QString toString() const { return m_names.join(QLatin1Char(',')); }

    bool operator==(const FeatureSet &other) const { return m_names == other.m_names; }
    bool operator!=(const FeatureSet &other) const { return m_names != other.m_names; }

private:
    QStringList m_names; // sorted
};
