#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QGenericArgument>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One portal message: a map from text keys to variants. A message with the
// key "command name" is a command (or a message sent unasked); an answer is
// told by the message pipe's correlation keys, not by a name.
//
// Byte form (encode/decode): the map written with QDataStream version 19
// (Qt 5.15, big-endian) as an unsigned 32-bit entry count and the entries
// in ascending key order, each key a QString and each value a QVariant;
// the bytes in standard base64, taken as Latin-1 text.
//
// "invoke" packs (QDataStream of the same version):
//   argument pack: ten slots, each the type name as QString (null for an
//                  empty slot) and, when a type of that name is registered,
//                  the value saved with QMetaType::save;
//   return pack:   the type name as QString and the value.
class ClientMessage : public QVariantMap
{
public:
    // Arguments an "invoke" carries at most.
    static constexpr int maxArguments = 10;

    ClientMessage() = default;
    explicit ClientMessage(const QString &commandName);
    ClientMessage(const QVariantMap &map);

    bool isException() const;
    // The command word; empty for an answer.
    QString name() const;
    // The "param" value; invalid when absent.
    QVariant param() const;

    static ClientMessage command(const QString &name, const QVariant &param);
    static ClientMessage response(const QVariant &param);
    static ClientMessage exception(const QString &trace, const QStringList &messages);

    QString encode() const;
    // A text that is not a whole message decodes as an empty message. The
    // text comes from a peer: it is read with the bounded readers
    // (common/utils/boundedstreamreader.h), which take Qt's own value types
    // that messages carry and, of the user types, registeredValueTypes();
    // a message holding any other value is not a whole message.
    static ClientMessage decode(const QString &text);

    // The ids of the registered value types that cross a portal, in
    // messages and in packs: the portal's own and those the libraries built
    // on it add (addValueTypes), all registered on the first call
    // (portaltypes.cpp).
    static const QSet<int> &registeredValueTypes();
    // Adds a library's value types to those that cross a portal: the
    // registration registers them (registerValueType) and gives their ids.
    // A library adds its types as the program starts, before the first call
    // of registeredValueTypes; one added later is not taken.
    using ValueTypeRegistration = QSet<int> (*)();
    static void addValueTypes(ValueTypeRegistration registration);

    static QByteArray packArguments(const QGenericArgument &a0 = QGenericArgument(),
                                    const QGenericArgument &a1 = QGenericArgument(),
                                    const QGenericArgument &a2 = QGenericArgument(),
                                    const QGenericArgument &a3 = QGenericArgument(),
                                    const QGenericArgument &a4 = QGenericArgument(),
                                    const QGenericArgument &a5 = QGenericArgument(),
                                    const QGenericArgument &a6 = QGenericArgument(),
                                    const QGenericArgument &a7 = QGenericArgument(),
                                    const QGenericArgument &a8 = QGenericArgument(),
                                    const QGenericArgument &a9 = QGenericArgument());
    // The values of the slots whose type is registered here, in slot order;
    // typeNames (when given) receives the names of those slots. Reading
    // stops at a value of a type that messages do not carry.
    static QVariantList unpackArguments(const QByteArray &pack, QStringList *typeNames = nullptr);
    // False when the type of `ret` is not registered here.
    static bool packReturn(const QGenericReturnArgument &ret, QByteArray *pack);
    // Loads the value of a return pack into `ret`, by the type that `ret`
    // names (the caller knows what it asked for). False when that type is
    // not registered or the pack is short.
    static bool unpackReturn(const QByteArray &pack, QGenericReturnArgument ret);

    // One line for the message pipe's debug log; a "password" never shows.
    QString toDebugString() const;
    // The "rpc-timings" record of a sent command.
    QString toCsvTimingString(qint64 elapsedMs) const;

    static QString format(const QVariant &value);
    static QString format(const QString &key, const QVariant &value);
    static QString formatArgs(const QByteArray &pack);
    static QString formatRet(const QByteArray &pack);
};

Q_DECLARE_METATYPE(ClientMessage)
