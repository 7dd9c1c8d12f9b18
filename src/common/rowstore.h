#pragma once

#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <cstddef>
#include <memory>
#include <vector>

namespace talvora {

// The rows of a recordset, held compactly. A row keeps only its non-null values; texts, whole numbers,
// fractions and dates are kept as their bare bytes, anything else (a typed null among them) as a copy of
// the value; and the rows lie one after another in blocks that grow with the set (the large ones on huge
// pages where the system gives them). A wide table read whole, most of its columns empty, then costs little
// more memory, and little more time, than the query that reads it. Every value comes back as it went in:
// the same type, the same value, an invalid QVariant for a null, a null of its type for a typed null.
class RowStore
{
public:
    explicit RowStore(int columns = 0);
    ~RowStore();
    RowStore(RowStore &&other) noexcept;
    RowStore &operator=(RowStore &&other) noexcept;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Texts whose every character fits in one byte kept at one byte a character: half the memory of a list
    // of names, for a copy made at each read (look() then copies too). Off by default; set before adding.
    void setOneByteTexts(bool on) { m_oneByteTexts = on; }

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // `row` and `column` must be in range.
    QVariant value(qsizetype row, int column) const;
    QVariantList row(qsizetype row) const;
    // The same value, a text looking straight at the store's bytes instead of being copied: for a test made
    // while nothing is added or removed, never to be kept.
    QVariant look(qsizetype row, int column) const;

    // One value per column: missing ones are null, extra ones are not kept.
    void append(const QVariantList &values);
    void replace(qsizetype row, const QVariantList &values);
    // The same, value by value as a query gives them: beginRow(), add() for each column in order, endRow().
    void beginRow();
    void add(const QVariant &value);
    // A text, as add() keeps a QString holding it, without one; a null, as add() keeps an invalid QVariant.
    void addText(QStringView text);
    void addNull() { ++m_column; }
    void endRow();
    void removeAt(qsizetype row);
    // The last `count` rows moved before the first, in reverse order: rows read upwards from a place,
    // nearest first, become the rows above it.
    void moveLastToFront(qsizetype count);
    void clear();

    // The memory the rows' blocks take, used or not.
    std::size_t blockBytes() const;

private:
    struct Block
    {
        char *data;
        std::size_t size;
        bool mapped;
    };

    QVariant valueOf(qsizetype row, int column, bool borrow) const;
    char *encode(const QVariantList &values);
    char *finishRow();
    void discardRow();
    char *allocate(std::size_t bytes);
    char *room(std::size_t size);  // where the row being built's next `size` bytes go
    void destroyRow(char *row);
    void release();
    void swap(RowStore &other) noexcept;

    int m_columns = 0;
    int m_maskWords = 0;
    std::vector<char *> m_rows;
    std::vector<Block> m_blocks;
    char *m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_nextBlock = 0;
    qsizetype m_variants = 0;  // values kept as QVariant copies in live rows, which need destroying
    bool m_oneByteTexts = false;

    // The row being built: its mask, where each value lies in `m_scratch` with its kind, and the values.
    std::vector<quint64> m_mask;
    std::vector<quint32> m_places;
    std::unique_ptr<char[]> m_scratch;
    std::size_t m_scratchSize = 0;
    std::size_t m_used = 0;
    int m_column = 0;
};

} // namespace talvora
