// `vorn list decode` and `vorn list encode` on a list of 50,000 servers against gzip on the same XML: the
// floor a user compares with is unpacking the XML (`gzip -d`, writing it out) and packing it (`gzip -6`).
// Each command run is paired with one run of its floor just before it, both as processes of their own with
// their output to /dev/null, and the ratio of their CPU times (user + system, from wait4) is taken per pair.
// Reported: our CPU time per run (manual time) and the median, lowest and highest of the pairs' ratios.
#include "childrun.h"
#include "launcherlist/serverinfo.h"
#include "launcherlist/serverlistfile.h"
#include "listfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>

using namespace vorn;

namespace {

constexpr int kServers = 50000;

void fill(TServerInfo &info)
{
    info.setLoginURL(QStringLiteral("http://www.example.com/launcher/news.html"));
    info.setHomeURL(QStringLiteral("http://www.example.com/"));
    bench::addServers(info, kServers);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The list file, its XML and the XML gzipped, made once for all runs.
struct Files {
    QTemporaryDir dir;
    std::string list = QDir(dir.path()).filePath(QStringLiteral("list.txt")).toStdString();
    std::string xml = QDir(dir.path()).filePath(QStringLiteral("list.xml")).toStdString();
    std::string gz = xml + ".gz";
    std::string out = QDir(dir.path()).filePath(QStringLiteral("out.txt")).toStdString();
    qsizetype xmlBytes = 0;
    bool ok = false;
    Files()
    {
        TServerInfo info;
        fill(info);
        const QByteArray xmlText = info.toXml();
        xmlBytes = xmlText.size();
        ok = writeFile(QString::fromStdString(list), listFileBytes(info)) &&
             writeFile(QString::fromStdString(xml), xmlText);
        gzFile g = gzopen(gz.c_str(), "wb6");
        ok = ok && g && gzwrite(g, xmlText.constData(), unsigned(xmlText.size())) == int(xmlText.size());
        ok = g && gzclose(g) == Z_OK && ok;
    }
};

const Files &files()
{
    static const Files f;
    return f;
}

void runPaired(benchmark::State &state, const std::vector<std::string> &ours, const std::vector<std::string> &floor)
{
    vorn::bench::PairedRatios ratios;
    double floorTotal = 0;
    for (auto _ : state) {
        const vorn::bench::ChildRun f = vorn::bench::runChild(floor);
        const vorn::bench::ChildRun o = vorn::bench::runChild(ours);
        if (!f.ok || !o.ok) {
            state.SkipWithError(!o.ok ? "vorn failed" : "the floor failed");
            break;
        }
        state.SetIterationTime(o.cpuSeconds);
        floorTotal += f.cpuSeconds;
        ratios.add(o.cpuSeconds, f.cpuSeconds);
    }
    ratios.report(state);
    state.counters["floor_ms"] = benchmark::Counter(floorTotal * 1e3, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * files().xmlBytes);
}

void DecodeCommand(benchmark::State &state)
{
    runPaired(state, {VORN_EXE, "list", "decode", files().list}, {VORN_GZIP, "-d", "-c", files().gz});
}

void EncodeCommand(benchmark::State &state)
{
    runPaired(state, {VORN_EXE, "list", "encode", files().xml, "-o", files().out},
              {VORN_GZIP, "-6", "-c", files().xml});
}

BENCHMARK(DecodeCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(EncodeCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!files().ok) {
        std::fprintf(stderr, "cannot write the list files\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
