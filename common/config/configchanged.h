#pragma once

#include <QObject>
#include <QString>

// The notifier of one key word of the settings store: listeners of the key
// connect to changed(QString); the store queues notify() at most once per
// burst of changes to the key.
class ConfigChanged : public QObject
{
    Q_OBJECT

public:
    ConfigChanged(const QString &key, QObject *parent);

    QString key() const { return mKey; }
    bool isPending() const { return mPending; }
    // Queues one delivery unless one is already queued.
    void schedule();

signals:
    void changed(const QString &key);

private slots:
    void notify();

private:
    QString mKey;
    bool mPending = false;
};
