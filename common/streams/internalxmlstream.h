#pragma once

#include "common/streams/abstractxmlstream.h"

// One of a pair of streams inside one process: what one side sends, the other
// receives at once, with no framing and no bytes. Both sides must live on the
// same thread. Destroying one side closes the pair.
class InternalXmlStream : public AbstractXmlStream
{
    Q_OBJECT

public:
    explicit InternalXmlStream(const QString &name, QObject *parent = nullptr);
    ~InternalXmlStream() override;

    // Pairs this stream with peer; only this side emits connected().
    bool open(InternalXmlStream *peer);
    bool isOpen() const override;

public slots:
    void close() override;
    void replenishQuota(int quota) override;
    void replenishQuota() { replenishQuota(0); }

protected:
    void sendMessageImpl(const QString &message) override;

private:
    void unpair();

    InternalXmlStream *m_peer = nullptr;
};
