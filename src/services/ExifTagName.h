#pragma once

#include <QString>

// Tag names reach exiftool inside "-NAME=VALUE" arguments, so a name is
// accepted only in the plain form "Group:Name" (letters, digits, "-" and "_",
// each part starting with a letter, digit or "_"; any number of group
// prefixes). That keeps out "<" (which would copy another file's contents
// into the image), ">", "=", option-like names, and the pseudo-tags that move,
// rename or link the file (FileName, Directory, FilePath, HardLink, SymLink,
// TestName). exiftool's modifier forms are refused too: a trailing "-", "+"
// or "^" (delete, add, write-empty), "*" and "all" as a tag name (every tag,
// "XMP:all" every tag of the group). So are the names exiftool reads as
// options in that form ("TagsFromFile", "AllTagsFromFile", "AddTagsFromFile",
// "csv", "j", "json", any case: they copy or import another file's tags), the
// pseudo-tags that read a GPS track or set other tags (Geotag, Geosync,
// Geotime, Geolocate), and the file's owner and mode (FilePermissions,
// FileUserID, FileGroupID).
namespace ExifTagName {
bool isAllowed(const QString &name);
// True when the name's first group is IPTC (case-insensitive).
bool isIptc(const QString &name);
} // namespace ExifTagName
