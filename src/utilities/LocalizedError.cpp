/*
 * Rethrows the failure to match its type and returns its user-facing text.
 */
#include "utilities/LocalizedError.h"

QString describeError(const std::exception_ptr &error)
{
    try {
        // Null falls through to the generic text.
        if (error)
            std::rethrow_exception(error);
    } catch (const LocalizedError &localized) {
        return localized.errorDescription();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}
