/*
 * Builds the built-in catalogue of metadata categories on first call, inside a function-local
 * static that an immediately invoked lambda fills, and returns a reference to that one list on
 * every later call. Two local helpers do the work: one turns three UTF-8 literals into a
 * MetadataField, and the other wraps a name and its fields into a MetadataFieldCategory with a
 * fresh id from makeUuid. Callers get the categories, and the fields inside each, in the order of
 * the list literal.
 */
#include "models/MetadataFieldCategory.h"

#include "utilities/Uuid.h"

const QList<MetadataFieldCategory> &MetadataFieldCategory::defaultCategories()
{
    // A function-local static is initialised once, even when several threads call in at the same
    // time, so makeUuid runs only on the first call.
    static const QList<MetadataFieldCategory> categories = [] {
        auto f = [](const char *key, const char *label, const char *placeholder) {
            // The literals are decoded as UTF-8 because one placeholder holds a non-ASCII
            // character.
            return MetadataField{QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(placeholder)};
        };
        auto category = [](const char *name, QList<MetadataField> fields) {
            // The field list is moved into the category, so each category owns its fields.
            return MetadataFieldCategory{makeUuid(), QString::fromUtf8(name), std::move(fields)};
        };
        // The three Date/Time keys, like every other key containing "date" in any case, satisfy
        // isDateFieldKey, so their editors get a date picker.
        return QList<MetadataFieldCategory>{
            category("Description",
                     {f("IPTC:Caption-Abstract", "Caption/Description", "Enter description..."),
                      f("IPTC:ObjectName", "Title", "Enter title..."), f("XMP:Title", "XMP Title", "Enter title..."),
                      f("XMP:Description", "XMP Description", "Enter description..."),
                      f("EXIF:ImageDescription", "EXIF Description", "Enter description...")}),
            category("Keywords & Tags", {f("IPTC:Keywords", "Keywords", "keyword1, keyword2, ..."),
                                         f("XMP:Subject", "XMP Subject/Tags", "tag1, tag2, ...")}),
            category("Author & Copyright",
                     {f("IPTC:By-line", "Author/Creator", "Photographer name"),
                      f("IPTC:CopyrightNotice", "Copyright Notice", "\u00A9 2024 Name"),
                      f("IPTC:Credit", "Credit", "Credit line..."), f("XMP:Creator", "XMP Creator", "Creator name"),
                      f("XMP:Rights", "XMP Rights", "Rights statement..."),
                      f("EXIF:Artist", "EXIF Artist", "Artist name"),
                      f("EXIF:Copyright", "EXIF Copyright", "Copyright...")}),
            category("Location",
                     {f("IPTC:City", "City", "City name"),
                      f("IPTC:Province-State", "State/Province", "State or province"),
                      f("IPTC:Country-PrimaryLocationName", "Country", "Country name"),
                      f("IPTC:Sub-location", "Sub-location", "Specific location"),
                      f("XMP:City", "XMP City", "City name"), f("XMP:Country", "XMP Country", "Country name")}),
            category("Date/Time", {f("EXIF:DateTimeOriginal", "Date Taken", "YYYY:MM:DD HH:MM:SS"),
                                   f("EXIF:CreateDate", "Create Date", "YYYY:MM:DD HH:MM:SS"),
                                   f("EXIF:ModifyDate", "Modify Date", "YYYY:MM:DD HH:MM:SS")}),
            category("Other",
                     {f("EXIF:UserComment", "User Comment", "Enter comment..."),
                      f("IPTC:Writer-Editor", "Caption Writer", "Writer name"), f("IPTC:Source", "Source", "Source..."),
                      f("IPTC:SpecialInstructions", "Instructions", "Special instructions...")}),
        };
    }();
    // The reference stays valid until the program ends, since it points at the static.
    return categories;
}
