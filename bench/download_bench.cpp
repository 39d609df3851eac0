// Downloading a 1 GB file from loopback HTTP and FTP servers through the update tool (`vorn list fetch`,
// which runs it exactly as the editor's test window does) and through the curl command-line tool, in the
// same run, on the same file. Each download runs in a process of its own, so that its peak resident
// memory (from wait4) is its own.
//
// Reported: wall time per download; after the runs, the tool's throughput as a ratio to curl's (goal
// >= 0.9) and the tool's peak memory (goal < 50 MB: the body is streamed to disk, never held). The tool
// also computes the file's MD5 while it arrives (to print it and check it against the item), which curl
// does not; so the same ratio is also given against curl followed by md5sum, which yields what the tool
// yields.
//
// VORN_BENCH_DOWNLOAD_MB sets the file size in MB (default 1024). Needs python3 with pyftpdlib and curl.
#include "childrun.h"
#include "launcherlist/serverlistfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace vorn;

namespace {

qint64 fileBytes()
{
    const qint64 mb = qEnvironmentVariableIntValue("VORN_BENCH_DOWNLOAD_MB");
    return (mb > 0 ? mb : 1024) << 20;
}

class Server {
public:
    Server(const char *kind, const QString &folder)
    {
        m_process.start(QStringLiteral(VORN_PYTHON),
                        {QStringLiteral(VORN_LOOPBACK_SERVER), QString::fromLatin1(kind), folder});
        m_process.waitForStarted(10000);
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(10000);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            port = line.mid(5).toInt();
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port = 0;

private:
    QProcess m_process;
};

// The file, the servers and a list with one HTTP and one FTP item, made once for all runs.
class Setup {
public:
    static Setup &get()
    {
        static Setup s;
        return s;
    }
    QString list() const { return m_dir.filePath(QStringLiteral("list.txt")); }
    QString output() const { return m_dir.filePath(QStringLiteral("out.bin")); }
    QString url(bool ftp) const
    {
        return ftp ? QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(m_ftp->port)
                   : QStringLiteral("http://127.0.0.1:%1/big.bin").arg(m_http->port);
    }
    bool ready() const { return m_http->port > 0 && m_ftp->port > 0; }

private:
    Setup()
    {
        qputenv("no_proxy", "127.0.0.1");
        QFile file(m_dir.filePath(QStringLiteral("big.bin")));
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray block(1 << 20, Qt::Uninitialized);
            quint32 x = 12345;
            for (char &c : block) {
                x = x * 1103515245u + 12345u;
                c = char(x >> 24);
            }
            for (qint64 written = 0; written < fileBytes(); written += block.size())
                file.write(block);
        }
        file.close();
        m_http = std::make_unique<Server>("http", m_dir.path());
        m_ftp = std::make_unique<Server>("ftp", m_dir.path());
        TServerInfo info;
        for (bool ftp : {false, true}) {
            TUpdateItem *item = info.updateItems()->add();
            item->setUrl(url(ftp));
            item->setDownKind(ftp ? TupDownKind::dkFtp : TupDownKind::dkHttp);
            item->setFileName(QStringLiteral("big.bin"));
        }
        saveListFile(info, list());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Server> m_http, m_ftp;
};

using Measure = vorn::bench::ChildRun;

std::map<std::string, Measure> &best()
{
    static std::map<std::string, Measure> b;
    return b;
}

enum class Runner { Curl, CurlMd5sum, Tool };

void download(benchmark::State &state, bool ftp, Runner runner)
{
    Setup &s = Setup::get();
    if (!s.ready()) {
        state.SkipWithError("loopback servers did not start (python3, pyftpdlib)");
        return;
    }
    const std::string out = s.output().toStdString();
    const std::string url = s.url(ftp).toStdString();
    const std::vector<std::string> args =
        runner == Runner::Tool   ? std::vector<std::string>{VORN_EXE, "list",          "fetch", s.list().toStdString(),
                                                            "--item", ftp ? "2" : "1", "-o",    out}
        : runner == Runner::Curl ? std::vector<std::string>{VORN_CURL, "-s", "-f", "-o", out, url}
                                 : std::vector<std::string>{"/bin/sh", "-c",
                                                            std::string(VORN_CURL) + " -s -f -o '" + out + "' '" + url +
                                                                "' && md5sum '" + out + "'"};
    static const char *const names[] = {"/curl", "/curl+md5sum", "/tool"};
    const std::string key = std::string(ftp ? "ftp" : "http") + names[int(runner)];
    for (auto _ : state) {
        QFile::remove(s.output());
        const Measure m = vorn::bench::runChild(args);
        if (!m.ok || QFileInfo(s.output()).size() != fileBytes()) {
            state.SkipWithError("download failed");
            return;
        }
        state.SetIterationTime(m.seconds);
        Measure &b = best()[key];
        if (!b.ok || m.seconds < b.seconds)
            b = m;
        b.peakKb = std::max(b.peakKb, m.peakKb);
        state.counters["peak_MB"] = double(b.peakKb) / 1024;
    }
    state.SetBytesProcessed(state.iterations() * fileBytes());
    QFile::remove(s.output());
}

// The tool against `curl -o` run by run: each tool download paired with a curl download of the same file
// just before it. Manual time: the tool's wall time; counters: the pairs' wall-time ratios (median, lowest,
// highest) and the tool's peak memory.
void pairedWithCurl(benchmark::State &state, bool ftp)
{
    Setup &s = Setup::get();
    if (!s.ready()) {
        state.SkipWithError("loopback servers did not start (python3, pyftpdlib)");
        return;
    }
    const std::string out = s.output().toStdString();
    const std::vector<std::string> tool = {VORN_EXE, "list",          "fetch", s.list().toStdString(),
                                           "--item", ftp ? "2" : "1", "-o",    out};
    const std::vector<std::string> curl = {VORN_CURL, "-s", "-f", "-o", out, s.url(ftp).toStdString()};
    vorn::bench::PairedRatios ratios;
    long peakKb = 0;
    for (auto _ : state) {
        QFile::remove(s.output());
        const Measure c = vorn::bench::runChild(curl);
        QFile::remove(s.output());
        const Measure t = vorn::bench::runChild(tool);
        if (!c.ok || !t.ok || QFileInfo(s.output()).size() != fileBytes()) {
            state.SkipWithError("download failed");
            return;
        }
        state.SetIterationTime(t.seconds);
        ratios.add(t.seconds, c.seconds);
        peakKb = std::max(peakKb, t.peakKb);
    }
    ratios.report(state);
    state.counters["peak_MB"] = double(peakKb) / 1024;
    state.SetBytesProcessed(state.iterations() * fileBytes());
    QFile::remove(s.output());
}

} // namespace

BENCHMARK_CAPTURE(pairedWithCurl, http, false)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pairedWithCurl, ftp, true)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, http_curl, false, Runner::Curl)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, http_curl_md5sum, false, Runner::CurlMd5sum)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, http_tool, false, Runner::Tool)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, ftp_curl, true, Runner::Curl)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, ftp_curl_md5sum, true, Runner::CurlMd5sum)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(download, ftp_tool, true, Runner::Tool)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nbest of each, %lld MB file:\n", static_cast<long long>(fileBytes() >> 20));
    for (const char *proto : {"http", "ftp"}) {
        const Measure &t = best()[std::string(proto) + "/tool"];
        const Measure &c = best()[std::string(proto) + "/curl"];
        const Measure &m = best()[std::string(proto) + "/curl+md5sum"];
        if (!t.ok || !c.ok || !m.ok)
            continue;
        const double mb = double(fileBytes()) / (1 << 20);
        std::printf(
            "  %-4s tool %5.0f MB/s  curl %5.0f MB/s  ratio %.2f (goal >= 0.90)  curl+md5sum %5.0f MB/s  ratio %.2f"
            "  tool peak %.1f MB (goal < 50)\n",
            proto, mb / t.seconds, mb / c.seconds, c.seconds / t.seconds, mb / m.seconds, m.seconds / t.seconds,
            double(t.peakKb) / 1024);
    }
    return 0;
}
