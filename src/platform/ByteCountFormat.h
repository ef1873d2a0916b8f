#pragma once

#include <QString>

// Byte counts as the user reads them, in decimal multiples (1 KB = 1000
// bytes), the way file managers show file sizes:
//   below 1000       "0 bytes", "1 byte", "999 bytes"
//   KB               whole numbers: "1 KB", "532 KB"
//   MB               one decimal at most: "1 MB", "24.3 MB"
//   GB and above     two decimals at most: "2.37 GB", "1.5 TB"
// Trailing zeros after the decimal separator are dropped, the separator is the
// user's locale's, and a value that rounds up to 1000 of a unit is written in
// the next unit ("1 MB", never "1000 KB").
namespace ByteCountFormat {
enum class LargestUnit
{
    terabytes, // the status bar, totals of several files
    exabytes   // one file's size
};

QString format(qint64 bytes, LargestUnit largest = LargestUnit::exabytes);
} // namespace ByteCountFormat
