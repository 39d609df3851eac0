#pragma once
// The decoded pixels one document may hold at once. A skin of a few hundred bytes can name pictures of
// thousands of pixels a side that compress to nothing; decoded, twenty of them take gigabytes. Every
// picture a document decodes for display is charged here while it is held, and one that does not fit is
// refused ("图片过大") instead of being allocated, or drawn as nothing without a word.
#include <QString>
#include <QtGlobal>

#include <utility>

namespace vorn {

// What a refused picture is called wherever it is reported.
inline const QString kPictureTooBig = QStringLiteral("图片过大");

class PictureBudget {
public:
    // The setting VORN_PICTURE_BUDGET_BYTES (a positive decimal number of bytes; others are ignored), read at
    // each call; 1 GB (10^9 bytes) without it.
    static qint64 configuredBytes();
    static constexpr qint64 kDefaultBytes = 1000000000;

    explicit PictureBudget(qint64 limit = configuredBytes()) : m_limit(limit) {}

    qint64 limit() const { return m_limit; }
    qint64 used() const { return m_used; }
    qint64 available() const { return m_limit - m_used; }
    // Charges `bytes` when they fit into what is left; false (and counted as refused) when not.
    bool take(qint64 bytes);
    // Gives back what a picture that is no longer held took.
    void give(qint64 bytes);
    // Counts a picture refused for want of memory.
    void refuse() { ++m_refused; }
    // How many pictures were refused since the document was opened; a render with any is a failed one.
    int refusedCount() const { return m_refused; }
    // True the first time it is asked only: the program tells of refused pictures once per document.
    bool reportOnce() { return !std::exchange(m_reported, true); }

private:
    qint64 m_limit;
    qint64 m_used = 0;
    int m_refused = 0;
    bool m_reported = false;
};

} // namespace vorn
