#pragma once

#include <QString>
#include <QUrl>

// The one rule for what is spoken to in clear text: this machine's loopback
// interface, named by its literal address, 127.0.0.1 or ::1 (in any spelling
// the URL parser reduces to those). A host name such as "localhost" is never
// taken for it, so no name is resolved for a clear-text request, and the rest
// of 127/8 is not the local server either.
namespace LoopbackAddress {

// Whether `host`, as QUrl::host() gives it, is the loopback address.
bool matches(const QString &host);

// Whether a URL may be spoken to at all: https anywhere, or plain http to
// the loopback address.
bool isAllowed(const QUrl &url);

} // namespace LoopbackAddress
