#include "models/FileOrdering.h"

#include "utilities/ParallelRuns.h"

#include <QCollator>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
QCollator makeCollator()
{
    return [] {
        // Qt's collator for the C locale compares code points, case-sensitively
        // and without numeric runs; C and POSIX sessions (LANG=C.UTF-8) get the
        // language-neutral order instead, which English collation is.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c{locale};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
}

// QCollator is not safe to share between threads; each thread keeps its own.
const QCollator &collator()
{
    thread_local QCollator instance = makeCollator();
    return instance;
}

// Keys for names of printable ASCII that order exactly as the collator does:
// each character becomes the rank of its weight among the printable ASCII
// characters (letters of either case share one, as the collator ignores
// case), and each run of digits the digits' rank, the number of its digits
// without leading zeros and those digits (so runs compare by value, as the
// collator's numeric mode does). The ranks are read from the collator itself,
// and the keys are checked against it on every two-character name and a few
// numeric ones; a locale whose collation these keys cannot follow
// (contractions such as Danish "aa", case ordered apart) is left to the
// collator.
class AsciiNameKeys
{
public:
    // The longest digit run a key takes (the collator reads longer ones in
    // pieces).
    static constexpr int maxDigits = 40;

    AsciiNameKeys()
    {
        std::vector<char> characters;
        for (char c = firstPrintable; c <= lastPrintable; ++c)
            characters.push_back(c);
        const QCollator &order = collator();
        const auto text = [](char c) { return QString(QChar(c)); };
        std::stable_sort(characters.begin(), characters.end(),
                         [&](char a, char b) { return order.compare(text(a), text(b)) < 0; });
        uchar rank = 1;
        for (size_t i = 0; i < characters.size(); ++i) {
            if (i > 0 && order.compare(text(characters[i - 1]), text(characters[i])) != 0)
                ++rank;
            m_rank[uchar(characters[i])] = rank;
        }
        // Every digit run takes the rank of "0"; no other character may fall
        // between the digits.
        for (char c = '1'; c <= '9'; ++c)
            if (m_rank[uchar(c)] != m_rank[uchar('0')] + (c - '0'))
                return;
        m_usable = agreesWithCollator();
    }

    bool usable() const { return m_usable; }

    // Appends the key of `name` to `keys`; false when `name` is not printable
    // ASCII or has a digit run too long for a key.
    bool append(QStringView name, std::string &keys) const
    {
        const qsizetype size = name.size();
        for (qsizetype i = 0; i < size;) {
            const char16_t c = name[i].unicode();
            if (c < firstPrintable || c > lastPrintable)
                return false;
            if (c < '0' || c > '9') {
                keys.push_back(char(m_rank[c]));
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < size && name[end].unicode() >= '0' && name[end].unicode() <= '9')
                ++end;
            if (end - i > maxDigits)
                return false;
            qsizetype first = i;
            while (first + 1 < end && name[first].unicode() == '0')
                ++first;
            keys.push_back(char(m_rank[uchar('0')]));
            keys.push_back(char(end - first));
            for (qsizetype d = first; d < end; ++d)
                keys.push_back(char(name[d].unicode()));
            i = end;
        }
        return true;
    }

private:
    static constexpr char firstPrintable = ' ';
    static constexpr char lastPrintable = '~';

    static int compareKeys(std::string_view a, std::string_view b) { return a.compare(b); }

    // Every name of two printable characters and some numeric ones, ordered
    // by the collator: the keys must give each neighbouring two the same
    // answer (before, equal), which, as the keys order transitively, makes
    // the two orders one on all of them.
    bool agreesWithCollator() const
    {
        QStringList probes;
        for (char a = firstPrintable; a <= lastPrintable; ++a)
            for (char b = firstPrintable; b <= lastPrintable; ++b)
                probes.append(QString(QChar(a)) + QChar(b));
        for (const char *extra : {"a1", "a01", "a001", "a10", "a9", "a-1", "a 1", "a1b", "a01b", "a1.5", "a1,5",
                                  "IMG_0001.JPG", "IMG_1.jpg", "IMG_1-2.jpg", "img_0010", "img_9", "0", "00", "000"})
            probes.append(QString::fromLatin1(extra));
        std::vector<std::pair<QCollatorSortKey, std::string>> keyed;
        keyed.reserve(size_t(probes.size()));
        for (const QString &probe : probes) {
            std::string key;
            if (!append(probe, key))
                return false;
            keyed.emplace_back(collator().sortKey(probe), std::move(key));
        }
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto &x, const auto &y) { return x.first.compare(y.first) < 0; });
        for (size_t i = 1; i < keyed.size(); ++i) {
            const int collated = keyed[i - 1].first.compare(keyed[i].first);
            const int ours = compareKeys(keyed[i - 1].second, keyed[i].second);
            if ((collated < 0) != (ours < 0) || (collated == 0) != (ours == 0))
                return false;
        }
        return true;
    }

    uchar m_rank[128] = {};
    bool m_usable = false;
};

const AsciiNameKeys &asciiNameKeys()
{
    thread_local const AsciiNameKeys keys;
    return keys;
}

// Below this many names the collator's keys cost less than checking the
// ASCII keys once.
constexpr qsizetype asciiKeysFrom = 64;

template <typename Less> std::vector<qsizetype> stableOrder(const std::vector<bool> &isFolder, Less less)
{
    std::vector<qsizetype> order(isFolder.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        if (isFolder[size_t(x)] != isFolder[size_t(y)])
            return bool(isFolder[size_t(x)]);
        return less(x, y);
    });
    return order;
}

// One name's ASCII key with its first eight bytes as one number, which
// settles most comparisons of a sort with a single compare.
struct AsciiKeyed
{
    quint64 head;
    std::string_view key;
    qsizetype index;
    bool isFolder;

    bool operator<(const AsciiKeyed &other) const
    {
        if (isFolder != other.isFolder)
            return isFolder;
        if (head != other.head)
            return head < other.head;
        if (const int order = key.compare(other.key))
            return order < 0;
        // Equal names keep their order: the sort is stable without the
        // buffer a stable sort needs.
        return index < other.index;
    }
};

// The names of one run with their keys, sorted; the keys are views into
// `buffer`.
struct KeyedRun
{
    std::string buffer;
    std::vector<AsciiKeyed> keyed;
};

// Keys and sorts names [begin, end) with `keys` (read by the caller's thread
// from its collator, so every run orders by one locale); false when one of
// the names has no key.
template <typename Name>
bool keyAndSort(const AsciiNameKeys &keys, const std::vector<bool> &isFolder, const QList<Name> &names, qsizetype begin,
                qsizetype end, KeyedRun &run)
{
    run.buffer.reserve(size_t(end - begin) * 16);
    std::vector<size_t> ends;
    ends.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        if (!keys.append(names[i], run.buffer))
            return false;
        ends.push_back(run.buffer.size());
    }
    run.keyed.reserve(ends.size());
    size_t start = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        const std::string_view key(run.buffer.data() + start, ends[i] - start);
        // Big-endian, zero-padded: numbers order as the bytes do (no key
        // byte is zero, so a shorter key's padding orders it first).
        quint64 head = 0;
        for (size_t b = 0; b < 8; ++b)
            head = (head << 8) | (b < key.size() ? uchar(key[b]) : 0);
        const qsizetype index = begin + qsizetype(i);
        run.keyed.push_back({head, key, index, isFolder[size_t(index)]});
        start = ends[i];
    }
    std::sort(run.keyed.begin(), run.keyed.end());
    return true;
}

// Below this many names one thread keys and sorts them all.
constexpr qsizetype parallelKeysFrom = 8192;

// The order by ASCII keys; nothing when one of the names has none. A long
// list is keyed and sorted in runs at once and the runs merged.
template <typename Name>
std::optional<std::vector<qsizetype>> asciiOrder(const std::vector<bool> &isFolder, const QList<Name> &names)
{
    const AsciiNameKeys &keys = asciiNameKeys();
    if (names.size() < asciiKeysFrom || !keys.usable())
        return std::nullopt;
    const int runs = names.size() < parallelKeysFrom ? 1 : ParallelRuns::runsFor(names.size(), parallelKeysFrom / 2);
    std::vector<KeyedRun> sorted(static_cast<size_t>(runs));
    std::vector<char> keyed(static_cast<size_t>(runs), 0);
    ParallelRuns::forEachRun(names.size(), runs, [&](int run, qsizetype begin, qsizetype end) {
        keyed[size_t(run)] = keyAndSort(keys, isFolder, names, begin, end, sorted[size_t(run)]);
    });
    if (std::find(keyed.begin(), keyed.end(), 0) != keyed.end())
        return std::nullopt;
    std::vector<qsizetype> order;
    order.reserve(size_t(names.size()));
    if (runs == 1) {
        for (const AsciiKeyed &entry : sorted[0].keyed)
            order.push_back(entry.index);
        return order;
    }
    // A merge of a few runs: the smallest head of the runs goes next. Ties
    // go by index, so the order is stable across runs too.
    std::vector<size_t> next(sorted.size(), 0);
    for (;;) {
        const AsciiKeyed *least = nullptr;
        size_t leastRun = 0;
        for (size_t run = 0; run < sorted.size(); ++run) {
            if (next[run] == sorted[run].keyed.size())
                continue;
            const AsciiKeyed &candidate = sorted[run].keyed[next[run]];
            if (!least || candidate < *least) {
                least = &candidate;
                leastRun = run;
            }
        }
        if (!least)
            break;
        order.push_back(least->index);
        ++next[leastRun];
    }
    return order;
}
} // namespace

namespace {
template <typename Name>
std::vector<qsizetype> folderFirstOrderOf(const std::vector<bool> &isFolder, const QList<Name> &names)
{
    if (std::optional<std::vector<qsizetype>> order = asciiOrder(isFolder, names))
        return std::move(*order);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(names.size()));
    for (const Name &name : names) {
        if constexpr (std::is_same_v<Name, QString>)
            keys.push_back(nameSortKey(name));
        else
            keys.push_back(nameSortKey(name.toString()));
    }
    return stableOrder(isFolder,
                       [&](qsizetype x, qsizetype y) { return keys[size_t(x)].compare(keys[size_t(y)]) < 0; });
}
} // namespace

std::vector<qsizetype> folderFirstNameOrder(const std::vector<bool> &isFolder, const QList<QString> &names)
{
    return folderFirstOrderOf(isFolder, names);
}

std::vector<qsizetype> folderFirstNameOrder(const std::vector<bool> &isFolder, const QList<QStringView> &names)
{
    return folderFirstOrderOf(isFolder, names);
}

int compareNames(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

QCollatorSortKey nameSortKey(const QString &name)
{
    return collator().sortKey(name);
}

void sortByName(QList<FileItem> &items)
{
    // Sort keys turn each comparison into a byte compare; large folders sort
    // an order of magnitude faster than comparing through ICU each time.
    sortFoldersFirstBy(
        items, [](const FileItem &) { return false; },
        [](const FileItem &item) -> const QString & { return item.name; });
}

QList<FileItem> sortFoldersFirst(const QList<FileItem> &items)
{
    return sortFoldersFirst(QList<FileItem>(items));
}

QList<FileItem> sortFoldersFirst(QList<FileItem> &&items)
{
    // One stable sort on (folder first, name key) orders exactly like sorting
    // the folders and the files apart, and moves each item only once.
    sortFoldersFirstBy(
        items, [](const FileItem &item) { return item.isDirectory; },
        [](const FileItem &item) -> const QString & { return item.name; });
    return std::move(items);
}

bool isModifiedLater(const FileItem &a, const FileItem &b)
{
    // No date orders as the distant past.
    return a.modificationDate > b.modificationDate;
}
