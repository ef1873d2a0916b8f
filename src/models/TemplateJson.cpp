// The stored form of the template list ("savedTemplatesV2").
#include "models/Template.h"

#include "models/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Stored dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateOffsetSeconds = 978307200;

double dateValue(const QDateTime &date)
{
    // Converts to seconds since the reference moment, with milliseconds as a fraction: the
    // reference moment itself gives 0.0, and 1.5 s later gives 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(kReferenceDateOffsetSeconds);
}

bool isFinite(double value)
{
    return std::isfinite(value);
}

// The objects are written key by key in the order of the fields, as the
// platform's JSON encoder does at its defaults (QJsonObject would sort them).
std::optional<QByteArray> encodeResize(const ResizeSettings &settings)
{
    using namespace OrderedJson;
    // NaN and infinity have no JSON form, so the check runs before anything is written and the
    // caller can fail the whole list.
    if (!isFinite(settings.quality))
        return std::nullopt;
    QByteArray out = "{";
    member(out, "enabled", boolean(settings.enabled));
    if (settings.maxWidth)
        member(out, "maxWidth", integer(*settings.maxWidth));
    if (settings.maxHeight)
        member(out, "maxHeight", integer(*settings.maxHeight));
    // Qt's writer writes the quality as a JSON number, 0.85 as 0.85.
    member(out, "quality", value(settings.quality));
    member(out, "format", string(imageFormatName(settings.format)));
    member(out, "excludeRawFiles", boolean(settings.excludeRawFiles));
    out += '}';
    return out;
}

QByteArray encodeMetadata(const MetadataAdjustmentSettings &settings)
{
    using namespace OrderedJson;
    // QMap and QJsonObject both keep their keys sorted, so going through QJsonObject leaves the
    // order of the edits unchanged.
    QJsonObject edits;
    for (auto it = settings.fieldEdits.cbegin(); it != settings.fieldEdits.cend(); ++it)
        edits.insert(it.key(), it.value());
    QByteArray out = "{";
    member(out, "enabled", boolean(settings.enabled));
    member(out, "fieldEdits", value(edits));
    member(out, "adjustTime", boolean(settings.adjustTime));
    member(out, "timeAdjustmentHours", integer(settings.timeAdjustmentHours));
    member(out, "timeAdjustmentMinutes", integer(settings.timeAdjustmentMinutes));
    member(out, "timeAdjustmentSeconds", integer(settings.timeAdjustmentSeconds));
    member(out, "timeAdjustmentDirection", string(timeAdjustmentDirectionName(settings.timeAdjustmentDirection)));
    member(out, "setSpecificDateTime", boolean(settings.setSpecificDateTime));
    // An invalid date is left out, and decoding turns a missing key back into an invalid
    // QDateTime.
    if (settings.specificDateTime.isValid())
        member(out, "specificDateTime", value(dateValue(settings.specificDateTime)));
    member(out, "setDateOnly", boolean(settings.setDateOnly));
    if (settings.specificDate.isValid())
        member(out, "specificDate", value(dateValue(settings.specificDate)));
    out += '}';
    return out;
}

// Reads the members of one JSON object; any failure marks the reader bad.
class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}
    bool ok() const { return m_ok; }

    // An explicit null counts as absent, just like a missing key.
    bool present(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    }
    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }

    // Each reader hands back Qt's default value on a type mismatch and only clears m_ok, so the
    // decoders can read every key in turn and check ok() once at the end.
    bool flag(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isBool())
            m_ok = false;
        return v.toBool();
    }
    QString text(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isString())
            m_ok = false;
        return v.toString();
    }
    // A missing or null key gives absent; a present value that is not a string fails the reader.
    std::optional<QString> optionalText(const char *key)
    {
        if (!present(key))
            return std::nullopt;
        return text(key);
    }
    double number(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isDouble())
            m_ok = false;
        return v.toDouble();
    }
    // A whole number that fits 64 bits, read exactly (Qt keeps a written
    // integer as one; going through a double would round it above 2^53).
    // Anything else (a fraction, a text, a number out of range) gives back
    // whichever default it is handed.
    qint64 integer(const char *key)
    {
        const QJsonValue v = value(key);
        const qint64 whole = v.toInteger(0);
        // toInteger returns its argument whenever the value is not an exact 64-bit integer, so
        // asking twice with different defaults exposes that case: 7 gives 7 both times, while 2.5
        // gives 0 and then 1 and fails.
        if (whole != v.toInteger(1)) {
            m_ok = false;
            return 0;
        }
        return whole;
    }
    std::optional<qint64> optionalInteger(const char *key)
    {
        if (!present(key))
            return std::nullopt;
        // Absent or null gives absent; anything present must pass the integer check.
        return integer(key);
    }
    QDateTime optionalDate(const char *key)
    {
        if (!present(key))
            return {};
        const double seconds = number(key);
        // The bound of 1e13 seconds keeps the millisecond product, at most about 1e16, well inside
        // qint64. A failed number read, or any earlier failure, also ends up here and gives an
        // invalid date.
        if (!m_ok || !std::isfinite(seconds) || std::abs(seconds) > 1e13) {
            m_ok = false;
            return {};
        }
        // This is the inverse of dateValue: 1.5 becomes the reference offset plus 1.5 s, in
        // milliseconds rounded to the nearest one.
        return QDateTime::fromMSecsSinceEpoch(qRound64((seconds + double(kReferenceDateOffsetSeconds)) * 1000.0));
    }
    // On a type mismatch this gives an empty object, and the caller's later reads then fail on the
    // missing keys.
    QJsonObject object(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isObject())
            m_ok = false;
        return v.toObject();
    }
    void fail() { m_ok = false; }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

// Every key is read even after a failure; the single ok() check decides the result.
std::optional<ResizeSettings> decodeResize(const QJsonObject &object)
{
    Reader reader(object);
    ResizeSettings settings;
    settings.enabled = reader.flag("enabled");
    settings.maxWidth = reader.optionalInteger("maxWidth");
    settings.maxHeight = reader.optionalInteger("maxHeight");
    settings.quality = reader.number("quality");
    // An unknown format name fails the reader, while value_or keeps a defined value in the
    // meantime.
    const std::optional<ImageFormat> format = imageFormatFromName(reader.text("format"));
    if (!format)
        reader.fail();
    settings.format = format.value_or(ImageFormat::original);
    settings.excludeRawFiles = reader.flag("excludeRawFiles");
    if (!reader.ok())
        return std::nullopt;
    return settings;
}

std::optional<MetadataAdjustmentSettings> decodeMetadata(const QJsonObject &object)
{
    Reader reader(object);
    MetadataAdjustmentSettings settings;
    settings.enabled = reader.flag("enabled");
    const QJsonObject edits = reader.object("fieldEdits");
    // Every edit value must be a string; one that is not fails the whole settings object.
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        if (!it.value().isString())
            reader.fail();
        settings.fieldEdits.insert(it.key(), it.value().toString());
    }
    settings.adjustTime = reader.flag("adjustTime");
    settings.timeAdjustmentHours = reader.integer("timeAdjustmentHours");
    settings.timeAdjustmentMinutes = reader.integer("timeAdjustmentMinutes");
    settings.timeAdjustmentSeconds = reader.integer("timeAdjustmentSeconds");
    const std::optional<TimeAdjustmentDirection> direction =
        timeAdjustmentDirectionFromName(reader.text("timeAdjustmentDirection"));
    if (!direction)
        reader.fail();
    settings.timeAdjustmentDirection = direction.value_or(TimeAdjustmentDirection::add);
    settings.setSpecificDateTime = reader.flag("setSpecificDateTime");
    settings.specificDateTime = reader.optionalDate("specificDateTime");
    settings.setDateOnly = reader.flag("setDateOnly");
    settings.specificDate = reader.optionalDate("specificDate");
    if (!reader.ok())
        return std::nullopt;
    return settings;
}

std::optional<Template> decodeTemplate(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Reader reader(value.toObject());
    Template result;
    // Text that does not read as a uuid gives the null uuid, and that rejects the template.
    result.id = QUuid::fromString(reader.text("id"));
    if (result.id.isNull())
        reader.fail();
    result.name = reader.text("name");
    result.renamingPattern = reader.optionalText("renamingPattern");
    result.folderPattern = reader.optionalText("folderPattern");
    // A present value that is not an object fails through reader.object, and the empty object then
    // handed on also fails in the decoder.
    if (reader.present("resizeSettings")) {
        result.resizeSettings = decodeResize(reader.object("resizeSettings"));
        if (!result.resizeSettings)
            reader.fail();
    }
    if (reader.present("metadataAdjustmentSettings")) {
        result.metadataAdjustmentSettings = decodeMetadata(reader.object("metadataAdjustmentSettings"));
        if (!result.metadataAdjustmentSettings)
            reader.fail();
    }
    if (!reader.ok())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QByteArray> Template::encodeList(const QList<Template> &templates)
{
    using namespace OrderedJson;
    QByteArray out = "[";
    for (const Template &item : templates) {
        // The array starts as "[", so every element except the first gets a comma in front.
        if (out.size() > 1)
            out += ',';
        QByteArray object = "{";
        // The id is written upper-case and without braces.
        member(object, "id", string(item.id.toString(QUuid::WithoutBraces).toUpper()));
        member(object, "name", string(item.name));
        if (item.renamingPattern)
            member(object, "renamingPattern", string(*item.renamingPattern));
        if (item.folderPattern)
            member(object, "folderPattern", string(*item.folderPattern));
        if (item.resizeSettings) {
            const std::optional<QByteArray> resize = encodeResize(*item.resizeSettings);
            // One template that cannot be written makes the whole list fail; no partial output is
            // returned.
            if (!resize)
                return std::nullopt;
            member(object, "resizeSettings", *resize);
        }
        if (item.metadataAdjustmentSettings)
            member(object, "metadataAdjustmentSettings", encodeMetadata(*item.metadataAdjustmentSettings));
        object += '}';
        out += object;
    }
    out += ']';
    return out;
}

std::optional<QList<Template>> Template::decodeList(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error, or a document that is not an array, rejects the input.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Template> templates;
    for (const QJsonValue &value : document.array()) {
        std::optional<Template> item = decodeTemplate(value);
        // One bad template rejects the whole list rather than skipping it.
        if (!item)
            return std::nullopt;
        templates.append(std::move(*item));
    }
    return templates;
}
