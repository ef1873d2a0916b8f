/*
 * Writes a model as JSON with its keys in a fixed order through OrderedJson and reads it back with
 * strict type checks. It also hashes a model over the seven fields that equality compares, and
 * sorts model lists for the pickers. fromJson gives none at the first missing or mistyped required
 * key instead of filling in defaults.
 */
#include "models/LLMModel.h"

#include "models/OrderedJson.h"
#include "utilities/CodePointOrder.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

QByteArray LLMModel::toJson() const
{
    // The object is built by hand so the keys always come in the order id, name, displayName,
    // provider, isVisionCapable, then the optional keys.
    QByteArray out = "{";
    OrderedJson::member(out, "id", OrderedJson::string(id));
    OrderedJson::member(out, "name", OrderedJson::string(name));
    OrderedJson::member(out, "displayName", OrderedJson::string(displayName));
    // The provider is stored as its shown text ("Ollama (Local)"), which providerFromText
    // reverses.
    OrderedJson::member(out, "provider", OrderedJson::string(providerText(provider)));
    OrderedJson::member(out, "isVisionCapable", OrderedJson::boolean(isVisionCapable));
    if (contextWindow)
        OrderedJson::member(out, "contextWindow", OrderedJson::integer(*contextWindow));
    if (costTier)
        OrderedJson::member(out, "costTier", OrderedJson::string(costTierText(*costTier)));
    out += '}';
    return out;
}

std::optional<LLMModel> LLMModel::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LLMModel model;
    // Each of the three keys must be present and hold a JSON string; a number or an absent key
    // ends the parse with none.
    for (const auto &[key, target] :
         {std::pair{"id", &model.id}, std::pair{"name", &model.name}, std::pair{"displayName", &model.displayName}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *target = value.toString();
    }
    const QJsonValue provider = object.value(QStringLiteral("provider"));
    // A non-string value converts to the empty text, which matches no provider, so both tests
    // reject it.
    const std::optional<LLMProviderType> type = providerFromText(provider.toString());
    if (!provider.isString() || !type)
        return std::nullopt;
    model.provider = *type;
    const QJsonValue vision = object.value(QStringLiteral("isVisionCapable"));
    if (!vision.isBool())
        return std::nullopt;
    model.isVisionCapable = vision.toBool();
    const QJsonValue context = object.value(QStringLiteral("contextWindow"));
    // Absent and null both mean no context window. Any other value must be a whole number within
    // ±2147483647: 4096 passes, while 4096.5, "4096" and 3e9 give none. The 0.5 default also makes
    // a non-number fail the whole-number test.
    if (!context.isUndefined() && !context.isNull()) {
        const double number = context.toDouble(0.5);
        if (!context.isDouble() || std::trunc(number) != number || std::fabs(number) > 2147483647.0)
            return std::nullopt;
        model.contextWindow = int(number);
    }
    const QJsonValue tier = object.value(QStringLiteral("costTier"));
    if (!tier.isUndefined() && !tier.isNull()) {
        const std::optional<CostTier> cost = costTierFromText(tier.toString());
        if (!tier.isString() || !cost)
            return std::nullopt;
        model.costTier = cost;
    }
    return model;
}

size_t qHash(const LLMModel &model, size_t seed)
{
    // has_value is hashed next to value_or, so an absent window and a window of 0 hash apart, just
    // as the defaulted operator== tells them apart.
    return qHashMulti(seed, model.id, model.name, model.displayName, int(model.provider), model.isVisionCapable,
                      model.contextWindow.has_value(), model.contextWindow.value_or(0), model.costTier.has_value(),
                      int(model.costTier.value_or(CostTier::free)));
}

void sortModelsVisionFirst(QList<LLMModel> &models)
{
    // stable_sort keeps the incoming order of models whose vision flag and display name are both
    // equal.
    std::stable_sort(models.begin(), models.end(), [](const LLMModel &a, const LLMModel &b) {
        if (a.isVisionCapable != b.isVisionCapable)
            return a.isVisionCapable;
        return CodePointOrder::less(a.displayName, b.displayName);
    });
}
