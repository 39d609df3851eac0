// Mapped input files: a file cut short, grown or rewritten while it is mapped is told apart from one left
// alone, and reading the cut-off pages reads zeros instead of killing the process.
#include "platform/mappedfile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace vorn;

namespace {

constexpr qsizetype kSize = 5 * 65536 + 123; // several pages, not a whole number of them

QString makeFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(kSize, 'a'));
    return path;
}

// Every byte, as a reader going from front to back touches them.
qint64 sum(QByteArrayView bytes)
{
    qint64 total = 0;
    for (char c : bytes)
        total += c;
    return total;
}

} // namespace

TEST(MappedFile, AFileChangedWhileMappedIsToldApartAndNeverKillsTheReader)
{
    const struct {
        const char *what;
        std::function<void(const QString &)> change;
        qint64 expectedSum; // of what the mapping reads afterwards; -1: not checked
    } cases[] = {
        {"left alone", [](const QString &) {}, qint64(kSize) * 'a'},
        {"cut short", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, 1000)); }, 1000 * 'a'},
        {"emptied", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, 0)); }, 0},
        {"grown", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, kSize * 2)); }, qint64(kSize) * 'a'},
        {"rewritten in place",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(kSize, 'b'));
             // A rewrite within the clock's resolution still moves the time: make sure of it.
             ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1), QFileDevice::FileModificationTime));
             f.close();
         },
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = makeFile(dir);
        MappedFile file;
        QString error;
        ASSERT_TRUE(file.open(path, &error, -1)) << error.toStdString();
        ASSERT_EQ(file.bytes().size(), kSize);
        file.release(65536); // given-back pages are read again from the file
        c.change(path);
        const qint64 total = sum(file.bytes());
        if (c.expectedSum >= 0) {
            EXPECT_EQ(total, c.expectedSum);
        }
        EXPECT_EQ(file.intact(), std::string(c.what) == "left alone");
        file.close();
        // A new mapping of the same file afterwards reads what is there now.
        ASSERT_TRUE(file.open(path, &error, -1));
        EXPECT_TRUE(file.intact());
    }
}

TEST(MappedFileDeathTest, ABusErrorElsewhereStillEndsTheProcess)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    EXPECT_DEATH(
        {
            MappedFile file;
            file.open(path, nullptr, -1);
            std::raise(SIGBUS);
            std::fprintf(stderr, "survived\n");
            std::exit(0);
        },
        "");
}
