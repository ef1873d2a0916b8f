#pragma once

#include "services/ExifToolError.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

#include <exception>
#include <functional>
#include <type_traits>

// Hands a future's outcome to the UI thread: `ok(result)` (or `ok()` for a
// void future) on success, `failed(errorText)` when it ended with an
// exception or without a result. Both are dropped when `context` is gone by
// then, so a late answer for a closed sheet changes nothing.
//
// Unlike continueOn, the failure is delivered: the editors have to say why a
// write failed.
namespace FutureReply {

// The user-facing text of the exception a future failed with.
inline QString errorText(const QFuture<void> &failedFuture)
{
    try {
        QFuture<void>(failedFuture).waitForFinished();
    } catch (const ExifToolError &error) {
        return error.errorDescription();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

template <typename T, typename Ok, typename Failed>
void handle(QFuture<T> future, QObject *context, Ok ok, Failed failed)
{
    future.then(QtFuture::Launch::Sync, [guard = QPointer<QObject>(context), ok = std::move(ok),
                                         failed = std::move(failed)](QFuture<T> done) mutable {
        std::function<void()> call;
        bool succeeded = false;
        if constexpr (std::is_void_v<T>) {
            try {
                done.waitForFinished();
                succeeded = !done.isCanceled();
            } catch (...) {
            }
            if (succeeded)
                call = [ok]() mutable { ok(); };
        } else {
            try {
                if (!done.isCanceled() && done.resultCount() > 0) {
                    T value = done.result();
                    call = [ok, value = std::move(value)]() mutable { ok(value); };
                    succeeded = true;
                }
            } catch (...) {
            }
        }
        if (!succeeded) {
            const QString text = errorText(QFuture<void>(done));
            call = [failed, text]() mutable { failed(text); };
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, call = std::move(call)] {
                if (guard)
                    call();
            },
            Qt::QueuedConnection);
    });
}

} // namespace FutureReply
