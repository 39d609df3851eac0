// Building a launcher that embeds 1 GB of files: half already compressed (random bytes), half compressible
// text. The files are made at run time in a temporary folder and removed afterwards.
//
// Reported per run: wall time, peak resident memory of the process during the run (VmHWM, reset before
// each run), and the ratio of the build's time to "zlib level 9 alone": one single-threaded deflate stream
// over the same flagged bytes, read from the same files. The build should beat that floor (ratio < 1) by
// compressing blocks on all cores, and stay under 100 MB.
//
// VORN_BENCH_LAUNCHER_MB sets the total size in MB (default 1024).
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"
#include "skin/skinfile.h"

#include "childrun.h"

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

using namespace vorn;

namespace {

constexpr int kFiles = 8; // even indexes random, odd indexes text

qint64 totalBytes()
{
    const qint64 mb = qEnvironmentVariableIntValue("VORN_BENCH_LAUNCHER_MB");
    return (mb > 0 ? mb : 1024) << 20;
}

bool isText(int index)
{
    return index % 2 == 1;
}

// The files, made once for all runs.
class Data {
public:
    static Data &get()
    {
        static Data data;
        return data;
    }
    QString file(int i) const { return m_dir.filePath(QStringLiteral("file%1.bin").arg(i)); }
    QString output() const { return m_dir.filePath(QStringLiteral("out.exe")); }

private:
    Data()
    {
        const qint64 each = totalBytes() / kFiles;
        std::mt19937_64 random(1);
        static const char *words[] = {"server", "patch", "map",    "channel", "launcher", "data",   "monster",
                                      "item",   "guild", "castle", "sword",   "armour",   "potion", "quest"};
        for (int i = 0; i < kFiles; ++i) {
            QFile f(file(i));
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
            QByteArray chunk;
            qint64 written = 0;
            while (written < each) {
                chunk.clear();
                if (isText(i)) {
                    while (chunk.size() < (1 << 20)) {
                        const quint64 r = random();
                        chunk += words[r % 14];
                        chunk += ' ';
                        chunk += QByteArray::number(quint32(r >> 8) % 100000);
                        chunk += (r >> 40) % 8 == 0 ? "\r\n" : " ";
                    }
                } else {
                    chunk.resize(1 << 20);
                    for (qsizetype k = 0; k < chunk.size(); k += 8) {
                        const quint64 r = random();
                        std::memcpy(chunk.data() + k, &r, 8);
                    }
                }
                chunk.truncate(qsizetype(std::min<qint64>(chunk.size(), each - written)));
                f.write(chunk);
                written += chunk.size();
            }
        }
    }
    QTemporaryDir m_dir;
};

// CPU seconds of the whole process (all threads), to tell the work done from the time a loaded machine
// takes to do it.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// The floor: one deflate stream at level 9 on one core over the flagged files, output counted and dropped.
double zlibFloorSeconds(bool textOnly, qint64 *outBytes)
{
    const auto start = std::chrono::steady_clock::now();
    z_stream zs{};
    deflateInit(&zs, 9);
    QByteArray in(1 << 20, Qt::Uninitialized), out(1 << 20, Qt::Uninitialized);
    qint64 produced = 0;
    for (int i = 0; i < kFiles; ++i) {
        if (textOnly && !isText(i))
            continue;
        QFile f(Data::get().file(i));
        f.open(QIODevice::ReadOnly);
        deflateReset(&zs);
        for (;;) {
            const qint64 n = f.read(in.data(), in.size());
            zs.next_in = reinterpret_cast<Bytef *>(in.data());
            zs.avail_in = uInt(std::max<qint64>(n, 0));
            const int flush = n <= 0 ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out.data());
                zs.avail_out = uInt(out.size());
                rc = deflate(&zs, flush);
                produced += out.size() - zs.avail_out;
            } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            if (n <= 0)
                break;
        }
    }
    deflateEnd(&zs);
    *outBytes = produced;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<bool, double> g_floor; // by "text only"

void BM_ZlibLevel9Floor(benchmark::State &state)
{
    const bool textOnly = state.range(0) != 0;
    Data::get();
    double seconds = 0;
    qint64 out = 0;
    resetPeakMemory();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        seconds = zlibFloorSeconds(textOnly, &out);
        state.SetIterationTime(seconds);
    }
    state.counters["process_cpu_s"] = processCpuSeconds() - cpuBefore;
    g_floor[textOnly] = seconds;
    state.counters["peak_MB"] = peakMemoryMb();
    state.counters["out_MB"] = double(out) / (1 << 20);
    state.counters["in_MB"] = double(totalBytes() / (textOnly ? 2 : 1)) / (1 << 20);
}

void BM_BuildLauncher(benchmark::State &state)
{
    const bool textOnly = state.range(0) != 0;
    const Data &data = Data::get();
    registerLauncherClasses();
    auto form = newLauncherForm();
    auto *tree = new TuTreeView(form.get());
    tree->setName(QStringLiteral("Servers"));
    tree->setParent(form.get());
    auto *start = new TuStartBtton(form.get());
    start->setName(QStringLiteral("Start"));
    start->setParent(form.get());
    for (int i = 0; i < kFiles; ++i) {
        TEmbeddedFileItem *item = form->embeddedFiles()->add();
        item->setPath(QStringLiteral("data\\file%1.bin").arg(i));
        item->setFileName(data.file(i));
        item->setZLib(isText(i) || !textOnly);
    }
    BuildRequest request;
    request.outputPath = data.output();
    request.options.channel = 1;
    request.options.gamelsturl = QStringLiteral("http://list.example/%s.txt");
    request.game = fillGameRecord(request.options);
    request.templateImage = carriedLauncherTemplate();
    request.iconPath.clear();

    BuildResult result;
    double seconds = 0;
    resetPeakMemory();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        result = buildLauncher(*form, request);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
    }
    state.counters["process_cpu_s"] = processCpuSeconds() - cpuBefore;
    QFile::remove(data.output());
    state.counters["peak_MB"] = peakMemoryMb();
    state.counters["out_MB"] = double(result.size) / (1 << 20);
    if (g_floor.count(textOnly))
        state.counters["ratio_to_zlib9"] = seconds / g_floor[textOnly];
}

// `vorn build` as a user runs it, against `pigz -9 -p 2` over the same files, run by run (one pigz run just
// before each build). The same files, all flagged for compression: half random, half text. Manual time:
// the build's wall time; counters: the pairs' ratios of wall time and of system time (median, lowest,
// highest). VORN_BENCH_LAUNCHER_MB sets the size as above (300 is the size the goals are stated for).
void BM_BuildCommand(benchmark::State &state)
{
    const Data &data = Data::get();
    registerLauncherClasses();
    auto form = newLauncherForm();
    auto *tree = new TuTreeView(form.get());
    tree->setName(QStringLiteral("Servers"));
    tree->setParent(form.get());
    auto *start = new TuStartBtton(form.get());
    start->setName(QStringLiteral("Start"));
    start->setParent(form.get());
    std::vector<std::string> pigz = {VORN_PIGZ, "-9", "-p", "2", "-c"};
    for (int i = 0; i < kFiles; ++i) {
        TEmbeddedFileItem *item = form->embeddedFiles()->add();
        item->setPath(QStringLiteral("data\\file%1.bin").arg(i));
        item->setFileName(data.file(i));
        item->setZLib(true);
        pigz.push_back(data.file(i).toStdString());
    }
    const QString skin = data.output() + QStringLiteral(".vornskin"), opt = data.output() + QStringLiteral(".opt");
    TOptInfoRec options;
    options.channel = 1;
    options.gamelsturl = QStringLiteral("http://list.example/%s.txt");
    QFile skinFile(skin), optFile(opt);
    if (!skinFile.open(QIODevice::WriteOnly) || skinFile.write(skinBytes(*form)) < 0 ||
        !optFile.open(QIODevice::WriteOnly) || optFile.write(encodeChannelOptions(options)) < 0) {
        state.SkipWithError("cannot write the skin");
        return;
    }
    skinFile.close();
    optFile.close();
    const std::vector<std::string> build = {
        VORN_EXE, "build", skin.toStdString(), "-o", data.output().toStdString(), "--opt", opt.toStdString()};
    vorn::bench::PairedRatios wall, system;
    for (auto _ : state) {
        const vorn::bench::ChildRun p = vorn::bench::runChild(pigz);
        const vorn::bench::ChildRun b = vorn::bench::runChild(build);
        if (!p.ok || !b.ok) {
            state.SkipWithError(!b.ok ? "vorn build failed" : "pigz failed");
            break;
        }
        state.SetIterationTime(b.seconds);
        wall.add(b.seconds, p.seconds);
        system.add(b.systemSeconds, p.systemSeconds);
    }
    wall.report(state, "wall_ratio");
    system.report(state, "sys_ratio");
    QFile::remove(data.output());
    QFile::remove(skin);
    QFile::remove(opt);
}

} // namespace

BENCHMARK(BM_BuildCommand)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);
// Argument 0: every file flagged for compression; 1: only the text files (the random ones are stored).
BENCHMARK(BM_ZlibLevel9Floor)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BuildLauncher)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
