/*
 * Builds a zip archive in memory. Each entry is written twice: header, name and raw data into one
 * buffer, and a directory record pointing back to that header into another. Joining the two and a
 * closing record gives the file. Names are not compared, so duplicates go through as given.
 */
#include "support/handzip.h"

namespace talvora::test::HandZip {

namespace {

// Works bit by bit: 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is mixed in only for a set bit.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // Without quint8, a signed char from 0x80 up would also flip the upper 24 bits.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void u16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

// Low half first: 0x04034b50 is stored as 50 4b 03 04.
void u32(QByteArray &b, quint32 v)
{
    u16(b, quint16(v & 0xffff));
    u16(b, quint16(v >> 16));
}

} // namespace

QByteArray stored(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QByteArray local;
    QByteArray central;
    for (const auto &[name, data] : entries) {
        // Taken before the header is appended, so it is where this entry starts.
        const quint32 offset = quint32(local.size());
        const quint32 crc = crc32(data);
        u32(local, 0x04034b50);
        u16(local, 20);  // version needed
        u16(local, 0x0800);  // names in UTF-8
        u16(local, 0);   // stored
        u16(local, 0);   // time
        u16(local, 0x21);  // date: 1980-01-01
        u32(local, crc);
        u32(local, quint32(data.size()));
        u32(local, quint32(data.size()));
        u16(local, quint16(name.size()));
        u16(local, 0);
        local += name + data;

        u32(central, 0x02014b50);
        u16(central, (3 << 8) | 20);  // made on Unix
        u16(central, 20);
        u16(central, 0x0800);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, quint32(data.size()));
        u32(central, quint32(data.size()));
        u16(central, quint16(name.size()));
        u16(central, 0);  // extra
        u16(central, 0);  // comment
        u16(central, 0);  // disk
        u16(central, 0);  // internal attributes
        u32(central, quint32(0100644) << 16);  // a regular file
        u32(central, offset);
        central += name;
    }
    QByteArray end;
    u32(end, 0x06054b50);
    u16(end, 0);
    u16(end, 0);
    u16(end, quint16(entries.size()));
    u16(end, quint16(entries.size()));
    u32(end, quint32(central.size()));
    // The directory follows the entries directly, so their total size is its offset.
    u32(end, quint32(local.size()));
    u16(end, 0);
    return local + central + end;
}

} // namespace talvora::test::HandZip
