#pragma once

#include "models/LLMModel.h"
#include "utilities/CancellationToken.h"

#include <QFuture>
#include <QList>
#include <QString>

// One vision model service behind one interface: analyse one image file with a
// named model and a prompt, list the service's models, tell whether it can be
// used now. Callers get providers from LLMProviderFactory and speak only to
// this interface. Every operation answers through a future; failures are the
// provider's errors (LLMProviderError, OllamaError), the image encoder's
// ImageEncoderError and the network's TransportError, each with its own type.
// Implementations may be called from any thread and keep several requests in
// flight at once.
class LLMProvider
{
public:
    virtual ~LLMProvider() = default;

    virtual QString name() const = 0;
    virtual bool requiresAPIKey() const = 0;
    virtual bool supportsLocalModels() const = 0;

    // The model's answer as free text. Cancelling `cancellation` abandons the
    // request: not sent when it has not been yet, aborted (its connection
    // closed, so the server stops generating) when it is in flight.
    virtual QFuture<QString> analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                          const CancellationToken::Ptr &cancellation = {}) = 0;
    // The selectable models, in the provider's own order.
    virtual QFuture<QList<LLMModel>> listModels() = 0;
    // Never fails.
    virtual QFuture<bool> isAvailable() = 0;
    // Used by the factory right after it read the key from the keyring.
    virtual QFuture<void> setAPIKey(const QString &key) = 0;
};
