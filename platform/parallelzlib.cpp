#include "platform/parallelzlib.h"

#include "framework/error.h"

#include <QByteArray>

#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

namespace {

constexpr qsizetype kWindow = 32 * 1024;
constexpr int kMaxThreads = 8;
constexpr qsizetype kLastBlockPieces = 4;

struct Job {
    QByteArray input;
    QByteArray dictionary; // up to 32 KiB of input before this block
    bool last = false;
    QByteArray output;
    std::exception_ptr error;
    bool done = false;
};

// Block buffers are handed back and reused instead of being allocated per block: a buffer of a megabyte is
// a memory mapping of its own, and mapping, faulting in and unmapping one per block cost more system time
// than reading the file. A buffer keeps its allocation across uses (resizing within it moves no bytes).
class BufferPool {
public:
    QByteArray take(qsizetype size)
    {
        QByteArray buffer;
        {
            std::lock_guard lock(m_mutex);
            if (!m_spare.empty()) {
                buffer = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        buffer.resize(size);
        return buffer;
    }

    void give(QByteArray &&buffer)
    {
        if (buffer.capacity() == 0)
            return;
        std::lock_guard lock(m_mutex);
        if (m_spare.size() < kMaxSpare)
            m_spare.push_back(std::move(buffer));
        buffer = QByteArray();
    }

private:
    static constexpr size_t kMaxSpare = 4 * kMaxThreads + 4; // more than are ever in flight at once
    std::mutex m_mutex;
    std::vector<QByteArray> m_spare;
};

// A raw deflate stream, reset for every block.
class Deflater {
public:
    Deflater(int level, BufferPool &pool) : m_pool(pool)
    {
        if (deflateInit2(&m_zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(QStringLiteral("zlib: cannot start compression"));
    }
    ~Deflater() { deflateEnd(&m_zs); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    void compress(Job &job)
    {
        if (deflateReset(&m_zs) != Z_OK)
            throw Error(QStringLiteral("zlib: cannot reset compression"));
        if (!job.dictionary.isEmpty() &&
            deflateSetDictionary(&m_zs, reinterpret_cast<const Bytef *>(job.dictionary.constData()),
                                 uInt(job.dictionary.size())) != Z_OK)
            throw Error(QStringLiteral("zlib: cannot prime the compression window"));
        // A sync flush ends every block but the last on a byte boundary without ending the stream.
        const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
        job.output = m_pool.take(qsizetype(deflateBound(&m_zs, uLong(job.input.size()))) + 64);
        m_zs.next_in = reinterpret_cast<Bytef *>(job.input.data());
        m_zs.avail_in = uInt(job.input.size());
        qsizetype produced = 0;
        for (;;) {
            m_zs.next_out = reinterpret_cast<Bytef *>(job.output.data() + produced);
            m_zs.avail_out = uInt(job.output.size() - produced);
            const int rc = deflate(&m_zs, flush);
            produced = job.output.size() - qsizetype(m_zs.avail_out);
            if (rc == Z_STREAM_END || (flush == Z_SYNC_FLUSH && rc == Z_OK && m_zs.avail_out > 0))
                break;
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                throw Error(QStringLiteral("zlib: compression failed (%1)").arg(rc));
            job.output.resize(job.output.size() * 2);
        }
        job.output.resize(produced);
        m_pool.give(std::move(job.input));
        job.dictionary = QByteArray();
    }

private:
    BufferPool &m_pool;
    z_stream m_zs{};
};

class WorkerPool {
public:
    WorkerPool(int threads, int level, BufferPool &buffers) : m_level(level), m_buffers(buffers)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~WorkerPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    void submit(std::shared_ptr<Job> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_work.notify_one();
    }

    void wait(const Job &job)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return job.done; });
    }

private:
    void run()
    {
        std::unique_ptr<Deflater> deflater;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            try {
                if (!deflater)
                    deflater = std::make_unique<Deflater>(m_level, m_buffers);
                deflater->compress(*job);
            } catch (...) {
                job->error = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                job->done = true;
            }
            m_done.notify_all();
        }
    }

    int m_level;
    BufferPool &m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

QByteArray readBlock(const StreamReader &read, qsizetype size, BufferPool &pool)
{
    QByteArray block = pool.take(size);
    qsizetype got = 0;
    while (got < size) {
        const qint64 n = read(block.data() + got, size - got);
        if (n <= 0)
            break;
        got += qsizetype(std::min<qint64>(n, size - got));
    }
    block.resize(got);
    return block;
}

} // namespace

int zlibStreamThreads(int threads)
{
    if (threads > 0)
        return std::min(threads, kMaxThreads);
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp<unsigned>(cores, 1, kMaxThreads));
}

struct ZlibCompressor::Workers {
    Workers(int level, int threads) : level(level), threads(threads)
    {
        if (threads > 1)
            pool = std::make_unique<WorkerPool>(threads, level, buffers);
        else
            inline_ = std::make_unique<Deflater>(level, buffers);
    }
    int level;
    int threads;
    BufferPool buffers; // outlives the workers that hand buffers back to it
    std::unique_ptr<WorkerPool> pool;
    std::unique_ptr<Deflater> inline_;
};

ZlibCompressor::ZlibCompressor(const ZlibStreamOptions &options)
    : m_level(options.level < 0 ? 6 : std::min(options.level, 9)),
      m_blockSize(std::max<qsizetype>(options.blockSize, 1)), m_threads(zlibStreamThreads(options.threads))
{
}

ZlibCompressor::~ZlibCompressor() = default;

qint64 ZlibCompressor::compress(const StreamReader &read, const StreamWriter &write)
{
    // The threads and buffers are made on first use and kept for the next stream; a stream that fails
    // leaves blocks behind in the workers, so they go with it.
    if (!m_workers)
        m_workers = std::make_unique<Workers>(m_level, m_threads);
    try {
        return compressWith(*m_workers, read, write);
    } catch (...) {
        m_workers.reset();
        throw;
    }
}

qint64 ZlibCompressor::compressWith(Workers &workers, const StreamReader &read, const StreamWriter &write)
{
    // The zlib header for a 32 KiB window and the level's FLEVEL; the check bits make it divisible by 31.
    const int flevel = m_level < 2 ? 0 : m_level < 6 ? 1 : m_level == 6 ? 2 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = unsigned(flevel) << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    const char header[2] = {char(cmf), char(flg)};
    write(header, 2);

    BufferPool &buffers = workers.buffers;
    WorkerPool *pool = workers.pool.get();
    const size_t maxInFlight = size_t(m_threads) * 2;
    std::deque<std::shared_ptr<Job>> inFlight;
    auto finishOldest = [&] {
        std::shared_ptr<Job> job = std::move(inFlight.front());
        inFlight.pop_front();
        pool->wait(*job);
        if (job->error)
            std::rethrow_exception(job->error);
        write(job->output.constData(), job->output.size());
        buffers.give(std::move(job->output));
    };

    uLong adler = adler32(0, nullptr, 0);
    qint64 total = 0;
    QByteArray previousTail;
    auto submit = [&](QByteArray input, bool last) {
        auto job = std::make_shared<Job>();
        job->last = last;
        job->dictionary = previousTail;
        adler = adler32_z(adler, reinterpret_cast<const Bytef *>(input.constData()), size_t(input.size()));
        total += input.size();
        previousTail = input.right(kWindow);
        job->input = std::move(input);
        if (pool) {
            pool->submit(job);
            inFlight.push_back(std::move(job));
            while (inFlight.size() >= maxInFlight)
                finishOldest();
        } else {
            workers.inline_->compress(*job);
            write(job->output.constData(), job->output.size());
            buffers.give(std::move(job->output));
        }
    };

    QByteArray current = readBlock(read, m_blockSize, buffers);
    for (;;) {
        // A block is the last one when nothing follows it; only a full block can have a successor.
        QByteArray next = current.size() == m_blockSize ? readBlock(read, m_blockSize, buffers) : QByteArray();
        if (!next.isEmpty()) {
            submit(std::move(current), false);
            current = std::move(next);
            continue;
        }
        // The last block goes in quarters, so that every thread has work until the stream ends instead of
        // one compressing the last block alone while the others wait (a build compresses one entry after
        // the other). The cut depends on the size only, so the bytes stay the same for every thread count.
        const qsizetype piece = std::max<qsizetype>(m_blockSize / kLastBlockPieces, 1024);
        qsizetype at = 0;
        for (; current.size() - at > piece; at += piece) {
            QByteArray part = buffers.take(piece);
            std::memcpy(part.data(), current.constData() + at, size_t(piece));
            submit(std::move(part), false);
        }
        current.remove(0, at);
        submit(std::move(current), true);
        break;
    }
    while (!inFlight.empty())
        finishOldest();

    const char trailer[4] = {char((adler >> 24) & 0xFF), char((adler >> 16) & 0xFF), char((adler >> 8) & 0xFF),
                             char(adler & 0xFF)};
    write(trailer, 4);
    return total;
}

qint64 zlibCompressStream(const StreamReader &read, const StreamWriter &write, const ZlibStreamOptions &options)
{
    return ZlibCompressor(options).compress(read, write);
}

} // namespace vorn
