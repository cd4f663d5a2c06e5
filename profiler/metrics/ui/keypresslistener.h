#pragma once

#include <QObject>
#include <QSet>

#include <initializer_list>

// An event filter that takes the key presses of a set of keys from the
// object it is installed on and announces them instead.
class KeyPressListener : public QObject
{
    Q_OBJECT

public:
    KeyPressListener(std::initializer_list<int> keys, QObject *parent);
    // Also connects keyPressed() to the receiver's member (a SLOT() text).
    KeyPressListener(const QObject *receiver, const char *member, std::initializer_list<int> keys,
                     QObject *parent);

    QSet<int> keyCodes() const { return m_keys; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void keyPressed();
    void keyPressed(int key);

private:
    QSet<int> m_keys;
};
