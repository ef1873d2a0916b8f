#include "platform/SecretStore.h"

// The path-level search (locked and unlocked matches apart) is part of
// libsecret's "unstable" API, stable in practice since 0.18.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

namespace SecretStore {

namespace {

const SecretSchema *schema()
{
    // Items are matched on their attributes alone, not on the schema name, so
    // an item written by another client under the same attributes is found.
    static const SecretSchema value = {"com.quorvela.APIKey",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {nullptr, SecretSchemaAttributeType(0)}},
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

Status fromError(GError *error)
{
    Status status;
    if (error) {
        status.ok = false;
        // Never 0, so a failure always reads as one.
        status.code = error->code != 0 ? error->code : -1;
        status.message = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return status;
}

} // namespace

Status store(const QString &service, const QString &account, const QString &label, const QByteArray &secret)
{
    GError *error = nullptr;
    SecretValue *value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(), value, nullptr,
                                      &error, "service", service.toUtf8().constData(), "account",
                                      account.toUtf8().constData(), nullptr);
    secret_value_unref(value);
    return fromError(error);
}

Status lookup(const QString &service, const QString &account, std::optional<QByteArray> &secret)
{
    GError *error = nullptr;
    secret.reset();
    SecretValue *value =
        secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", service.toUtf8().constData(),
                                           "account", account.toUtf8().constData(), nullptr);
    if (value) {
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        secret = QByteArray(bytes, qsizetype(length));
        secret_value_unref(value);
    }
    return fromError(error);
}

Status clear(const QString &service, const QString &account)
{
    GError *error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.toUtf8().constData(), "account",
                               account.toUtf8().constData(), nullptr);
    return fromError(error);
}

bool existsUnlocked(const QString &service, const QString &account)
{
    GError *error = nullptr;
    SecretService *secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!secretService) {
        fromError(error);
        return false;
    }
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    g_hash_table_insert(attributes, const_cast<char *>("service"), const_cast<char *>(serviceText.constData()));
    g_hash_table_insert(attributes, const_cast<char *>("account"), const_cast<char *>(accountText.constData()));
    // The service's own search answers with the unlocked and the locked
    // matches apart; nothing is unlocked or loaded, so nothing prompts, and
    // no cached item property can be stale.
    gchar **unlocked = nullptr;
    gchar **locked = nullptr;
    const bool searched = secret_service_search_for_dbus_paths_sync(secretService, schema(), attributes, nullptr,
                                                                    &unlocked, &locked, &error);
    const bool found = searched && unlocked && unlocked[0];
    g_strfreev(unlocked);
    g_strfreev(locked);
    g_hash_table_unref(attributes);
    g_object_unref(secretService);
    fromError(error);
    return found;
}

} // namespace SecretStore
