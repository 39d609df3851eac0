/*
 * Encodes and decodes the tagged values of a component stream, where each value is a type byte
 * followed by a little-endian payload. ValueWriter appends to m_out, choosing the smallest integer
 * tag and a text tag suited to the characters. ValueReader walks a byte buffer through take, which
 * checks every read against the bytes left; that check and every other one report trouble by
 * throwing Error with the current byte position. The two free functions convert between double and
 * the 80-bit extended format, and skipPayload steps over whole nested values without building
 * them.
 */
#include "framework/valuecodec.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {
// A fixed-size value in its little-endian bytes.
template <typename T> void appendLittleEndian(QByteArray &out, T v)
{
    // qToLittleEndian writes through a byte buffer, so the value's bytes land in stream order
    // whatever the host's byte order.
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, qsizetype(sizeof(T)));
}
} // namespace

// Builds the 10-byte extended layout: a 64-bit mantissa with an explicit integer bit, then a
// 15-bit exponent biased by 16383 with the sign in the top bit.
void doubleToExtended(double v, char out[10])
{
    std::memset(out, 0, 10);
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const bool neg = bits >> 63;
    const int exp = int((bits >> 52) & 0x7FF);
    std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint16_t e80 = 0;
    std::uint64_t mant = 0;
    if (exp == 0x7FF) { // infinity or NaN
        e80 = 0x7FFF;
        // Keeps the fraction bits so that a NaN stays a NaN; infinity has frac 0 and becomes
        // mantissa 1<<63.
        mant = (std::uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        // Shifts until bit 52 is set, counting one shift per lost exponent step. The smallest
        // subnormal (frac 1) needs 52 shifts, giving e80 15309 and mant 1<<63, which reads back as
        // 2^-1074.
        if (frac != 0) { // subnormal double: normalise
            int shift = 0;
            while (!(frac & (std::uint64_t(1) << 52))) {
                frac <<= 1;
                ++shift;
            }
            e80 = std::uint16_t(1 - 1023 - shift + 16383);
            mant = frac << 11;
        }
    } else {
        // Re-biases the exponent and adds the explicit integer bit; frac moves up 11 places so
        // that its top bit lands on bit 62. For 1.0, exp 1023 gives e80 16383 and mant 1<<63.
        e80 = std::uint16_t(exp - 1023 + 16383);
        mant = (std::uint64_t(1) << 63) | (frac << 11);
    }
    if (neg)
        e80 |= 0x8000;
    qToLittleEndian<quint64>(mant, out);
    qToLittleEndian<quint16>(e80, out + 8);
}

double extendedToDouble(const char in[10])
{
    const std::uint64_t mant = qFromLittleEndian<quint64>(in);
    const std::uint16_t se = qFromLittleEndian<quint16>(in + 8);
    const bool neg = se & 0x8000;
    const int exp = se & 0x7FFF;
    double r;
    // Shifting out the integer bit leaves only the fraction bits, which are nonzero for NaN and
    // zero for infinity.
    if (exp == 0x7FFF)
        r = (mant << 1) ? std::nan("") : INFINITY;
    else if (mant == 0)
        r = 0.0;
    else
        r = std::ldexp(double(mant), exp - 16383 - 63);
    return neg ? -r : r;
}

void ValueWriter::writeShortString(const QByteArray &utf8)
{
    // Short strings carry a one-byte length, so anything longer than 255 bytes is cut to 255.
    const QByteArray s = utf8.left(255);
    m_out.append(char(s.size()));
    m_out.append(s);
}

void ValueWriter::writeUInt32(quint32 v)
{
    appendLittleEndian(m_out, v);
}

void ValueWriter::writeInteger(std::int64_t v)
{
    // Uses the narrowest tag that holds the value: 100 goes as Int8, 200 and -129 as Int16, and
    // 40000 as Int32.
    if (v >= INT8_MIN && v <= INT8_MAX) {
        writeType(ValueType::Int8);
        m_out.append(char(std::int8_t(v)));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        writeType(ValueType::Int16);
        appendLittleEndian(m_out, qint16(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        writeType(ValueType::Int32);
        writeUInt32(quint32(qint32(v)));
    } else {
        writeType(ValueType::Int64);
        appendLittleEndian<qint64>(m_out, v);
    }
}

void ValueWriter::writeText(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // UTF-8 with fewer than two bytes per UTF-16 unit is kept as UTF-8, and anything else goes as
    // WString. "aé" is 3 bytes against 4, so it stays UTF-8, while a lone "é" is 2 bytes against 2
    // and goes as WString.
    if (utf8.size() < 2 * s.size()) {
        // Any byte of 0x80 or more needs the Utf8String tag; pure ASCII uses String, or LString
        // when it is longer than 255 bytes.
        const bool high = std::any_of(utf8.begin(), utf8.end(), [](char c) { return quint8(c) >= 0x80; });
        if (high) {
            writeType(ValueType::Utf8String);
            writeUInt32(quint32(utf8.size()));
            m_out.append(utf8);
        } else if (utf8.size() > 255) {
            writeType(ValueType::LString);
            writeUInt32(quint32(utf8.size()));
            m_out.append(utf8);
        } else {
            writeType(ValueType::String);
            writeShortString(utf8);
        }
        return;
    }
    writeType(ValueType::WString);
    // The WString count is in UTF-16 units, not bytes; each unit follows as two little-endian
    // bytes.
    writeUInt32(quint32(s.size()));
    for (QChar c : s)
        appendLittleEndian<quint16>(m_out, c.unicode());
}

void ValueWriter::writeIdent(const QString &name)
{
    writeType(ValueType::Ident);
    writeShortString(name.toUtf8());
}

void ValueWriter::writeBinary(const QByteArray &bytes)
{
    writeType(ValueType::Binary);
    writeUInt32(quint32(bytes.size()));
    m_out.append(bytes);
}

void ValueWriter::writeExtended(double v)
{
    writeType(ValueType::Extended);
    char b[10];
    doubleToExtended(v, b);
    m_out.append(b, 10);
}

void ValueWriter::writeSingle(float v)
{
    writeType(ValueType::Single);
    appendLittleEndian<float>(m_out, v);
}

void ValueWriter::writeDouble(double v)
{
    writeType(ValueType::Double);
    appendLittleEndian<double>(m_out, v);
}

void ValueWriter::writeCurrency(std::int64_t scaled)
{
    writeType(ValueType::Currency);
    appendLittleEndian<qint64>(m_out, scaled);
}

void ValueWriter::writeDate(double v)
{
    writeType(ValueType::Date);
    appendLittleEndian<double>(m_out, v);
}

// ---- reader ----

void ValueReader::fail(const QString &what) const
{
    // Every reader check ends here, so a failed check never returns; m_pos gives the byte where
    // reading stopped.
    throw Error(QStringLiteral("damaged component stream at byte %1: %2").arg(m_pos).arg(what));
}

const char *ValueReader::take(qsizetype n)
{
    // Also rejects negative counts. m_pos advances only after the check passes, and the returned
    // pointer points into the reader's data rather than at a copy.
    if (n < 0 || n > left())
        fail(QStringLiteral("%1 bytes needed, %2 left").arg(n).arg(left()));
    const char *p = m_data + m_pos;
    m_pos += n;
    return p;
}

quint8 ValueReader::readByte()
{
    return quint8(*take(1));
}

quint8 ValueReader::peekByte() const
{
    if (atEnd())
        fail(QStringLiteral("unexpected end of data"));
    return quint8(m_data[m_pos]);
}

ValueType ValueReader::readType()
{
    const quint8 b = readByte();
    if (b > kLastValueType) {
        // Steps back so the error gives the position of the bad type byte rather than the byte
        // after it.
        --m_pos;
        fail(QStringLiteral("unknown value type %1").arg(b));
    }
    return ValueType(b);
}

ValueType ValueReader::peekType() const
{
    const quint8 b = peekByte();
    if (b > kLastValueType)
        fail(QStringLiteral("unknown value type %1").arg(b));
    return ValueType(b);
}

QByteArray ValueReader::readShortString()
{
    // A length byte of 0..255, followed by that many bytes.
    const quint8 n = readByte();
    const char *p = take(n);
    return QByteArray(p, n);
}

quint32 ValueReader::readUInt32()
{
    return qFromLittleEndian<quint32>(take(4));
}

bool ValueReader::isIntType(ValueType t)
{
    return t == ValueType::Int8 || t == ValueType::Int16 || t == ValueType::Int32 || t == ValueType::Int64;
}

bool ValueReader::isFloatType(ValueType t)
{
    return t == ValueType::Extended || t == ValueType::Single || t == ValueType::Currency || t == ValueType::Date ||
           t == ValueType::Double;
}

bool ValueReader::isTextType(ValueType t)
{
    return t == ValueType::String || t == ValueType::LString || t == ValueType::WString || t == ValueType::Utf8String;
}

std::int64_t ValueReader::readIntPayload(ValueType t)
{
    switch (t) {
    case ValueType::Int8:
        return std::int8_t(readByte());
    case ValueType::Int16:
        return qFromLittleEndian<qint16>(take(2));
    case ValueType::Int32:
        return qFromLittleEndian<qint32>(take(4));
    case ValueType::Int64:
        return qFromLittleEndian<qint64>(take(8));
    default:
        fail(QStringLiteral("integer expected"));
    }
}

double ValueReader::readFloatPayload(ValueType t)
{
    switch (t) {
    case ValueType::Extended:
        return extendedToDouble(take(10));
    case ValueType::Single:
        return qFromLittleEndian<float>(take(4));
    case ValueType::Currency:
        // Currency is an integer scaled by 10000, so 12345 reads as 1.2345.
        return double(qFromLittleEndian<qint64>(take(8))) / 10000.0;
    case ValueType::Date:
    case ValueType::Double:
        return qFromLittleEndian<double>(take(8));
    default:
        fail(QStringLiteral("float expected"));
    }
}

QString ValueReader::readTextPayload(ValueType t)
{
    switch (t) {
    case ValueType::String: {
        const quint8 n = readByte();
        return QString::fromUtf8(take(n), n);
    }
    case ValueType::LString:
    case ValueType::Utf8String: {
        const quint32 n = readUInt32();
        // Checked against left() before take so that the message can describe the text; the
        // comparison is done in 64 bits.
        if (n > quint64(left()))
            fail(QStringLiteral("text of %1 bytes, %2 left").arg(n).arg(left()));
        return QString::fromUtf8(take(qsizetype(n)), qsizetype(n));
    }
    case ValueType::WString: {
        const quint32 units = readUInt32();
        // The byte count is computed in 64 bits because units * 2 can exceed 32 bits.
        if (quint64(units) * 2 > quint64(left()))
            fail(QStringLiteral("text of %1 characters, %2 bytes left").arg(units).arg(left()));
        const char *p = take(qsizetype(units) * 2);
        QString s(qsizetype(units), Qt::Uninitialized);
        for (quint32 i = 0; i < units; ++i)
            s[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
        return s;
    }
    default:
        fail(QStringLiteral("text expected"));
    }
}

QByteArray ValueReader::readBinaryPayload()
{
    return readBinaryView().toByteArray();
}

QByteArrayView ValueReader::readBinaryView()
{
    const quint32 n = readUInt32();
    if (n > quint64(left()))
        fail(QStringLiteral("binary value of %1 bytes, %2 left").arg(n).arg(left()));
    // The view points into the reader's data without copying; readBinaryPayload copies it out.
    return QByteArrayView(take(qsizetype(n)), qsizetype(n));
}

void ValueReader::skipPayload(ValueType t, int depth)
{
    // depth grows by one for each nested list or collection value, so deeply nested input fails
    // here instead of recursing without limit.
    if (depth > kMaxDepth)
        fail(QStringLiteral("values nested too deeply"));
    switch (t) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil:
        return;
    case ValueType::List:
        // Values are skipped until a Null type byte, which readByte then consumes as the end of
        // the list.
        while (peekType() != ValueType::Null)
            skipValue(depth + 1);
        readByte();
        return;
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        readIntPayload(t);
        return;
    case ValueType::Extended:
        take(10);
        return;
    case ValueType::Single:
        take(4);
        return;
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Double:
        take(8);
        return;
    case ValueType::String:
    case ValueType::Ident:
        take(readByte());
        return;
    case ValueType::LString:
    case ValueType::Utf8String:
    case ValueType::Binary:
        take(qsizetype(readUInt32()));
        return;
    case ValueType::WString: {
        const quint64 units = readUInt32();
        if (units * 2 > quint64(left()))
            fail(QStringLiteral("text longer than the data"));
        take(qsizetype(units * 2));
        return;
    }
    case ValueType::Set:
        // A set is a run of short-string element names ended by an empty one.
        while (!readShortString().isEmpty()) {
        }
        return;
    case ValueType::Collection:
        // Each item may start with an integer value and must then have a List marker, followed by
        // name and value pairs up to a zero byte; the collection ends at a Null type byte.
        while (peekType() != ValueType::Null) {
            if (isIntType(peekType()))
                skipValue(depth + 1);
            if (readType() != ValueType::List)
                fail(QStringLiteral("collection item expected"));
            while (peekByte() != 0) {
                readShortString(); // property name
                skipValue(depth + 1);
            }
            readByte();
        }
        readByte();
        return;
    }
}

} // namespace vorn
