#pragma once
// The value layer of the binary component stream: type bytes and their payloads, read with a bound
// check on every length and written by the writer's rules (smallest integer, text encoding rule).
#include "framework/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace vorn {

enum class ValueType : quint8 {
    Null = 0, // end of list
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
    Double = 21,
};
constexpr int kLastValueType = 21;

inline const char kStreamSignature[4] = {'T', 'P', 'F', '0'};

// 80-bit x87 extended precision, little-endian, to and from double (rounded to nearest).
void doubleToExtended(double v, char out[10]);
double extendedToDouble(const char in[10]);

class ValueWriter {
public:
    explicit ValueWriter(QByteArray &out) : m_out(out) {}

    void writeType(ValueType t) { m_out.append(char(t)); }
    void writeRaw(const void *data, qsizetype n) { m_out.append(static_cast<const char *>(data), n); }
    void writeShortString(const QByteArray &utf8); // length byte + bytes, cut at 255
    void writeInteger(std::int64_t v);             // smallest of 2, 3, 4, else 19
    void writeText(const QString &s);              // 6, 12, 20 or 18 by the text rule
    void writeIdent(const QString &name);          // 7
    void writeBool(bool v) { writeType(v ? ValueType::True : ValueType::False); }
    void writeBinary(const QByteArray &bytes); // 10
    void writeExtended(double v);
    void writeSingle(float v);
    void writeDouble(double v);
    void writeCurrency(std::int64_t scaled); // value * 10000
    void writeDate(double v);
    void writeListEnd() { writeType(ValueType::Null); }
    void writeUInt32(quint32 v);

private:
    QByteArray &m_out;
};

// Reads values from a byte range it does not own. Every read checks the bytes left and throws Error with
// the position when the stream is short or a value is malformed.
class ValueReader {
public:
    ValueReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}
    explicit ValueReader(const QByteArray &bytes) : ValueReader(bytes.constData(), bytes.size()) {}

    qsizetype pos() const { return m_pos; }
    qsizetype left() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    quint8 readByte();
    quint8 peekByte() const;
    ValueType readType();
    ValueType peekType() const;
    const char *take(qsizetype n); // pointer to n bytes, advancing
    QByteArray readShortString();  // raw bytes
    quint32 readUInt32();
    std::int64_t readIntPayload(ValueType t); // for types 2, 3, 4, 19
    double readFloatPayload(ValueType t);     // for types 5, 15, 16, 17, 21
    QString readTextPayload(ValueType t);     // for types 6, 12, 18, 20
    QByteArray readBinaryPayload();           // for type 10
    QByteArrayView readBinaryView();          // the same without a copy; valid while the bytes are
    // Skips the payload of a value whose type byte was read; lists and collections to their end.
    void skipPayload(ValueType t, int depth = 0);
    void skipValue(int depth = 0) { skipPayload(readType(), depth); }

    static bool isIntType(ValueType t);
    static bool isFloatType(ValueType t);
    static bool isTextType(ValueType t);

    [[noreturn]] void fail(const QString &what) const;

    static constexpr int kMaxDepth = 64;

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace vorn
