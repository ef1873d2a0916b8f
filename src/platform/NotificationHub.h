#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The process-wide notification centre. Menus, services and panes post named
// notifications; observers registered with a context object are called
// synchronously on the posting (UI) thread, before post() returns, and are
// dropped automatically when their context is destroyed.
class NotificationHub : public QObject
{
    Q_OBJECT
public:
    static NotificationHub &instance();

    void post(const QString &name, const QVariant &object = {});

    // Calls handler(object) for every post of `name` while `context` lives.
    QMetaObject::Connection observe(const QString &name, QObject *context,
                                    std::function<void(const QVariant &)> handler);

Q_SIGNALS:
    void posted(const QString &name, const QVariant &object);

private:
    NotificationHub() = default;
};
