#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads a fuzzer's input from the front: little-endian numbers and byte strings. Past the end
// every number reads as 0 and every string as empty, so any input decodes to something.
class FuzzReader
{
public:
    FuzzReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const { return m_at >= m_size; }
    size_t left() const { return m_size - m_at; }

    quint8 u8() { return quint8(bits(1)); }
    quint16 u16() { return quint16(bits(2)); }
    qint16 i16() { return qint16(quint16(bits(2))); }
    quint32 u32() { return quint32(bits(4)); }
    qint32 i32() { return qint32(quint32(bits(4))); }
    qint64 i64() { return qint64(bits(8)); }

    // The next `count` bytes (fewer at the end).
    QByteArray bytes(size_t count)
    {
        const size_t n = count < left() ? count : left();
        QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(n));
        m_at += n;
        return out;
    }
    QByteArray rest() { return bytes(left()); }

private:
    quint64 bits(size_t count)
    {
        quint64 value = 0;
        for (size_t i = 0; i < count; ++i) {
            const quint64 byte = m_at < m_size ? m_data[m_at++] : 0;
            value |= byte << (8 * i);
        }
        return value;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A broken rule ends the run as a crash, with the input kept by libFuzzer as the reproducer.
[[noreturn]] inline void fuzzFailed(const char *rule, const QString &detail)
{
    std::fprintf(stderr, "fuzz rule broken: %s\n  %s\n", rule, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailed(#condition, (detail));                                                      \
    } while (false)
