/*
 * Decides which URLs may be contacted: https to any host, or plain http only to a loopback address
 * written as an exact literal.
 */
#include "platform/LoopbackAddress.h"

namespace LoopbackAddress {

bool matches(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

bool isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && matches(url.host());
}

} // namespace LoopbackAddress
