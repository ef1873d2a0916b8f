/*
 * A single hub, built on first use, relays every post through its one posted signal. observe
 * connects one filter per observer that passes on only posts of its name, and ties that connection
 * to the context object.
 */
#include "platform/NotificationHub.h"

NotificationHub &NotificationHub::instance()
{
    static NotificationHub hub;
    return hub;
}

void NotificationHub::post(const QString &name, const QVariant &object)
{
    Q_EMIT posted(name, object);
}

QMetaObject::Connection NotificationHub::observe(const QString &name, QObject *context,
                                                 std::function<void(const QVariant &)> handler)
{
    return connect(this, &NotificationHub::posted, context,
                   [name, handler = std::move(handler)](const QString &posted, const QVariant &object) {
                       if (posted == name)
                           handler(object);
                   });
}
