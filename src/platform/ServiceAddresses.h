#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Every address the application speaks to is a setting in the user defaults
// store whose default is the public address (or the pinned release). The
// paths of the requests stay fixed in code; these are the bases.
//
// An address that is not https is refused (an invalid URL is returned) unless
// its host is the loopback address 127.0.0.1 or ::1, so a changed setting can
// never send a key or fetch a program in clear over the network.
namespace ServiceAddresses {

inline constexpr const char *anthropicKey = "anthropicBaseURL";
inline constexpr const char *openAIKey = "openAIBaseURL";
inline constexpr const char *geminiKey = "geminiBaseURL";
inline constexpr const char *ollamaKey = "ollamaBaseURL";
inline constexpr const char *ollamaArchiveKey = "ollamaArchiveURL";
inline constexpr const char *ollamaChecksumKey = "ollamaChecksumURL";

// The pinned release of the local model server that "Install Ollama" fetches.
inline constexpr const char *pinnedOllamaVersion = "v0.5.7";

// Every address key, in the order above.
QStringList keys();

// The default of a key: the public address of the service.
QString defaultAddress(const char *key);

// The address for `key` with any trailing "/" removed; invalid when the
// setting holds no usable address or one that is refused (see above).
QUrl address(const char *key);

// The local server's "host:port", for the child's OLLAMA_HOST.
QString ollamaHostPort();

// Whether a URL may be spoken to: https, or http to a loopback address.
bool isAllowed(const QUrl &url);

// Stores an address (tests point the services at local peers).
void setAddress(const char *key, const QString &address);

} // namespace ServiceAddresses
