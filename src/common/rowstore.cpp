#include "common/rowstore.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <new>
#include <utility>
#include <sys/mman.h>

// A row, at an 8-byte boundary of a block:
//   quint64 mask[m_maskWords]   bit c set: column c holds a value (not null)
//   quint32 slot[k]             for the k values in column order: the value's offset from the row's start
//                               (a multiple of 8) with its kind in the low three bits
//   the values, each at an 8-byte boundary.

namespace talvora {

namespace {

enum Kind : quint32 { Copy = 0, Text = 1, Int = 2, LongLong = 3, Double = 4, Date = 5 };

constexpr std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t(7); }

constexpr std::size_t FirstBlock = 4096;
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t LargestBlock = std::size_t(32) << 20;

Kind kindOf(const QVariant &v)
{
    // A typed null (a null of a whole number, a fraction or a date, as a field that knows its column's type
    // gives it) has no bytes to keep: the copy keeps it a null of its type instead of a 0 or an invalid date.
    if (v.isNull())
        return Copy;
    switch (v.typeId()) {
    case QMetaType::QString:
        // A null text (not an empty one) is rare; the copy keeps it apart.
        return static_cast<const QString *>(v.constData())->isNull() ? Copy : Text;
    case QMetaType::Int: return Int;
    case QMetaType::LongLong: return LongLong;
    case QMetaType::Double: return Double;
    case QMetaType::QDate: return Date;
    default: return Copy;
    }
}

// A text kept one byte per character: the high bit of its length says so.
constexpr quint32 OneByteText = quint32(1) << 31;

// The bytes a value other than a text takes.
std::size_t sizeOf(Kind kind)
{
    return kind == Copy ? align8(sizeof(QVariant)) : 8;
}

// A value other than a text.
void write(char *at, Kind kind, const QVariant &v)
{
    switch (kind) {
    case Text: break;
    case Int: {
        const qint64 n = *static_cast<const int *>(v.constData());
        std::memcpy(at, &n, 8);
        break;
    }
    case LongLong: std::memcpy(at, v.constData(), 8); break;
    case Double: std::memcpy(at, v.constData(), 8); break;
    case Date: {
        const qint64 jd = static_cast<const QDate *>(v.constData())->toJulianDay();
        std::memcpy(at, &jd, 8);
        break;
    }
    case Copy: new (at) QVariant(v); break;
    }
}

// `borrow`: a text refers to the bytes where they lie, for as long as the row stays.
QVariant read(const char *at, Kind kind, bool borrow = false)
{
    switch (kind) {
    case Text: {
        quint32 n;
        std::memcpy(&n, at, sizeof n);
        if (n & OneByteText)
            return QString::fromLatin1(at + sizeof n, qsizetype(n & ~OneByteText));
        const auto *chars = reinterpret_cast<const QChar *>(at + sizeof n);
        return borrow && n > 0 ? QString::fromRawData(chars, qsizetype(n)) : QString(chars, qsizetype(n));
    }
    case Int: {
        qint64 n;
        std::memcpy(&n, at, 8);
        return int(n);
    }
    case LongLong: {
        qlonglong n;
        std::memcpy(&n, at, 8);
        return n;
    }
    case Double: {
        double d;
        std::memcpy(&d, at, 8);
        return d;
    }
    case Date: {
        qint64 jd;
        std::memcpy(&jd, at, 8);
        return QDate::fromJulianDay(jd);
    }
    case Copy: return *reinterpret_cast<const QVariant *>(at);
    }
    return QVariant();
}

// A block of at least `bytes`: a large one mapped on its own, at a huge page's boundary and advised to use
// huge pages, so that filling it takes a few faults instead of one for every 4 KB; a small one from the heap.
char *mapBlock(std::size_t bytes, bool &mapped)
{
    mapped = false;
    if (bytes >= HugePage) {
        const std::size_t length = bytes + HugePage;
        void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            char *base = static_cast<char *>(p);
            char *aligned = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(base) + HugePage - 1) & ~(HugePage - 1));
            if (aligned > base)
                munmap(base, std::size_t(aligned - base));
            const std::size_t tail = std::size_t(base + length - (aligned + bytes));
            if (tail > 0)
                munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
            madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
            mapped = true;
            return aligned;
        }
    }
    return static_cast<char *>(::operator new(bytes));
}

void unmapBlock(char *data, std::size_t size, bool mapped)
{
    if (mapped)
        munmap(data, size);
    else
        ::operator delete(data);
}

} // namespace

RowStore::RowStore(int columns) : m_columns(std::max(columns, 0)), m_maskWords((m_columns + 63) / 64), m_nextBlock(FirstBlock) {}

RowStore::~RowStore()
{
    release();
}

RowStore::RowStore(RowStore &&other) noexcept : RowStore(0)
{
    swap(other);
}

RowStore &RowStore::operator=(RowStore &&other) noexcept
{
    if (this != &other) {
        RowStore taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void RowStore::swap(RowStore &other) noexcept
{
    std::swap(m_columns, other.m_columns);
    std::swap(m_maskWords, other.m_maskWords);
    m_rows.swap(other.m_rows);
    m_blocks.swap(other.m_blocks);
    std::swap(m_free, other.m_free);
    std::swap(m_left, other.m_left);
    std::swap(m_nextBlock, other.m_nextBlock);
    std::swap(m_variants, other.m_variants);
    std::swap(m_oneByteTexts, other.m_oneByteTexts);
    m_mask.swap(other.m_mask);
    m_places.swap(other.m_places);
    m_scratch.swap(other.m_scratch);
    std::swap(m_scratchSize, other.m_scratchSize);
    std::swap(m_used, other.m_used);
    std::swap(m_column, other.m_column);
}

char *RowStore::allocate(std::size_t bytes)
{
    if (bytes > m_left) {
        std::size_t size = std::max(m_nextBlock, bytes);
        if (size >= HugePage)
            size = (size + HugePage - 1) & ~(HugePage - 1);
        bool mapped = false;
        char *data = mapBlock(size, mapped);
        m_blocks.push_back({data, size, mapped});
        m_free = data;
        m_left = size;
        m_nextBlock = std::min(m_nextBlock * 2, LargestBlock);
    }
    char *p = m_free;
    m_free += bytes;
    m_left -= bytes;
    return p;
}

void RowStore::beginRow()
{
    discardRow();
    m_mask.assign(std::size_t(m_maskWords), 0);
    m_column = 0;
}

char *RowStore::room(std::size_t size)
{
    if (m_used + size > m_scratchSize) {
        // Copies of values are moved with their bytes: QVariant is relocatable.
        const std::size_t grown = std::max({std::size_t(1024), m_scratchSize * 2, m_used + size});
        std::unique_ptr<char[]> larger(new char[grown]);
        if (m_used > 0)
            std::memcpy(larger.get(), m_scratch.get(), m_used);
        m_scratch = std::move(larger);
        m_scratchSize = grown;
    }
    return m_scratch.get() + m_used;
}

void RowStore::add(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && !static_cast<const QString *>(value.constData())->isNull()) {
        addText(*static_cast<const QString *>(value.constData()));
        return;
    }
    const int c = m_column++;
    if (c >= m_columns || !value.isValid())
        return;
    m_mask[std::size_t(c >> 6)] |= quint64(1) << (c & 63);
    const Kind kind = kindOf(value);
    const std::size_t size = sizeOf(kind);
    write(room(size), kind, value);
    m_places.push_back(quint32(m_used) | kind);
    m_used += size;
}

void RowStore::addText(QStringView text)
{
    const int c = m_column++;
    if (c >= m_columns)
        return;
    m_mask[std::size_t(c >> 6)] |= quint64(1) << (c & 63);
    const auto n = quint32(text.size());
    // Room for the wide form; the narrow one is written first, in the same pass that finds whether it fits.
    char *at = room(align8(sizeof(quint32) + sizeof(char16_t) * n));
    const char16_t *chars = text.utf16();
    bool narrow = m_oneByteTexts;
    if (narrow) {
        auto *bytes = reinterpret_cast<uchar *>(at + sizeof(quint32));
        char16_t all = 0;
        for (quint32 i = 0; i < n; ++i) {
            all |= chars[i];
            bytes[i] = uchar(chars[i]);
        }
        narrow = all <= 0xFF;
    }
    std::size_t size;
    if (narrow) {
        const quint32 word = n | OneByteText;
        std::memcpy(at, &word, sizeof word);
        size = align8(sizeof word + n);
    } else {
        std::memcpy(at, &n, sizeof n);
        if (n > 0)
            std::memcpy(at + sizeof n, chars, sizeof(char16_t) * n);
        size = align8(sizeof n + sizeof(char16_t) * n);
    }
    m_places.push_back(quint32(m_used) | Text);
    m_used += size;
}

char *RowStore::finishRow()
{
    const std::size_t maskBytes = sizeof(quint64) * std::size_t(m_maskWords);
    const std::size_t head = align8(maskBytes + sizeof(quint32) * m_places.size());
    char *row = allocate(head + m_used);
    if (maskBytes > 0)
        std::memcpy(row, m_mask.data(), maskBytes);
    auto *places = reinterpret_cast<quint32 *>(row + maskBytes);
    for (std::size_t k = 0; k < m_places.size(); ++k) {
        places[k] = m_places[k] + quint32(head);
        if ((m_places[k] & 7) == Copy)
            ++m_variants;
    }
    if (m_used > 0)
        std::memcpy(row + head, m_scratch.get(), m_used);
    m_places.clear();
    m_used = 0;
    return row;
}

void RowStore::endRow()
{
    char *row = finishRow();
    m_rows.push_back(row);
}

// A row begun and never finished: the copies it made are destroyed.
void RowStore::discardRow()
{
    for (const quint32 place : m_places)
        if ((place & 7) == Copy)
            reinterpret_cast<QVariant *>(m_scratch.get() + (place & ~quint32(7)))->~QVariant();
    m_places.clear();
    m_used = 0;
}

void RowStore::destroyRow(char *row)
{
    if (m_variants == 0)
        return;
    const auto *mask = reinterpret_cast<const quint64 *>(row);
    int k = 0;
    for (int w = 0; w < m_maskWords; ++w)
        k += std::popcount(mask[w]);
    const auto *places = reinterpret_cast<const quint32 *>(row + sizeof(quint64) * std::size_t(m_maskWords));
    for (int i = 0; i < k; ++i) {
        if ((places[i] & 7) == Copy) {
            reinterpret_cast<QVariant *>(row + (places[i] & ~quint32(7)))->~QVariant();
            --m_variants;
        }
    }
}

void RowStore::release()
{
    discardRow();
    for (char *row : m_rows)
        destroyRow(row);
    m_rows.clear();
    for (const Block &b : m_blocks)
        unmapBlock(b.data, b.size, b.mapped);
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_nextBlock = FirstBlock;
    m_variants = 0;
}

QVariant RowStore::value(qsizetype row, int column) const
{
    return valueOf(row, column, false);
}

QVariant RowStore::look(qsizetype row, int column) const
{
    return valueOf(row, column, true);
}

QVariant RowStore::valueOf(qsizetype row, int column, bool borrow) const
{
    const char *p = m_rows[std::size_t(row)];
    const auto *mask = reinterpret_cast<const quint64 *>(p);
    const int word = column >> 6;
    const quint64 bit = quint64(1) << (column & 63);
    if (!(mask[word] & bit))
        return QVariant();
    int k = std::popcount(mask[word] & (bit - 1));
    for (int w = 0; w < word; ++w)
        k += std::popcount(mask[w]);
    const quint32 slot = reinterpret_cast<const quint32 *>(p + sizeof(quint64) * std::size_t(m_maskWords))[k];
    return read(p + (slot & ~quint32(7)), Kind(slot & 7), borrow);
}

QVariantList RowStore::row(qsizetype row) const
{
    const char *p = m_rows[std::size_t(row)];
    const auto *mask = reinterpret_cast<const quint64 *>(p);
    const auto *places = reinterpret_cast<const quint32 *>(p + sizeof(quint64) * std::size_t(m_maskWords));
    QVariantList values;
    values.reserve(m_columns);
    int k = 0;
    for (int c = 0; c < m_columns; ++c) {
        if (mask[c >> 6] & (quint64(1) << (c & 63))) {
            const quint32 slot = places[k++];
            values.append(read(p + (slot & ~quint32(7)), Kind(slot & 7)));
        } else {
            values.append(QVariant());
        }
    }
    return values;
}

char *RowStore::encode(const QVariantList &values)
{
    beginRow();
    for (const QVariant &v : values)
        add(v);
    return finishRow();
}

void RowStore::append(const QVariantList &values)
{
    char *row = encode(values);
    m_rows.push_back(row);
}

void RowStore::replace(qsizetype row, const QVariantList &values)
{
    char *encoded = encode(values);
    char *&at = m_rows[std::size_t(row)];
    destroyRow(at);
    at = encoded;
}

void RowStore::removeAt(qsizetype row)
{
    destroyRow(m_rows[std::size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
}

void RowStore::moveLastToFront(qsizetype count)
{
    count = std::clamp(count, qsizetype(0), size());
    if (count == 0)
        return;
    // Only the rows' places move: the rows themselves stay where they lie in their blocks.
    const auto tail = m_rows.end() - count;
    std::reverse(tail, m_rows.end());
    std::rotate(m_rows.begin(), tail, m_rows.end());
}

void RowStore::clear()
{
    release();
}

std::size_t RowStore::blockBytes() const
{
    std::size_t bytes = 0;
    for (const Block &b : m_blocks)
        bytes += b.size;
    return bytes;
}

} // namespace talvora
