// One build for 20 channels against one build of one channel, with embedded files of 100 MB (half random
// bytes, half compressible text; VORN_BENCH_CHANNEL_MB to change). The batch makes the template, the skin
// and the compressed entries once and writes them into every launcher, so it should cost at most 1.5 times
// one build plus writing the other 19 files.
//
// Each run is a pair taken one right after the other on the same files: one build, 19 plain copies of its
// output (the floor for writing the other files), then the batch of 20. Counters: the median, lowest and
// highest ratio of batch time to (one build + 19 copies), and of batch time to one build, over the pairs.
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

using namespace vorn;

namespace {

constexpr int kChannels = 20;
constexpr int kFiles = 4;

qint64 totalBytes()
{
    const qint64 mb = qEnvironmentVariableIntValue("VORN_BENCH_CHANNEL_MB");
    return (mb > 0 ? mb : 100) << 20;
}

double seconds(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void makeFiles(const QTemporaryDir &dir)
{
    std::mt19937_64 random(1);
    const qint64 each = totalBytes() / kFiles;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(dir.filePath(QStringLiteral("file%1.bin").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < each; written += chunk.size()) {
            for (qsizetype k = 0; k < chunk.size(); k += 8) {
                quint64 r = random();
                if (i % 2) // text: digits and spaces, which compress
                    r = 0x2030303030303030ULL + (r & 0x0007070707070707ULL);
                std::memcpy(chunk.data() + k, &r, 8);
            }
            f.write(chunk);
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_TwentyChannelsAgainstOneBuild(benchmark::State &state)
{
    QTemporaryDir dir;
    makeFiles(dir);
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
        item->setFileName(dir.filePath(QStringLiteral("file%1.bin").arg(i)));
        item->setZLib(true);
    }
    const QByteArray templateImage = carriedLauncherTemplate();
    std::vector<BuildRequest> requests(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        BuildRequest &r = requests[size_t(c)];
        r.options.channel = 100 + c;
        r.options.gamename = QStringLiteral("channel%1").arg(c);
        r.options.gamelsturl = QStringLiteral("http://list.example/%s.txt");
        r.game = fillGameRecord(r.options);
        r.outputPath = dir.filePath(QStringLiteral("batch%1.exe").arg(c));
        r.templateImage = templateImage;
        r.iconPath.clear();
    }
    BuildRequest single = requests[0];
    single.outputPath = dir.filePath(QStringLiteral("single.exe"));

    std::vector<double> toFloor, toOne;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        buildLauncher(*form, single);
        const double one = seconds(t);
        t = std::chrono::steady_clock::now();
        for (int c = 1; c < kChannels; ++c) {
            const QString copy = dir.filePath(QStringLiteral("copy%1.exe").arg(c));
            QFile::remove(copy);
            if (!QFile::copy(single.outputPath, copy))
                std::abort();
        }
        const double copies = seconds(t);
        t = std::chrono::steady_clock::now();
        buildLaunchers(*form, requests);
        const double batch = seconds(t);
        state.SetIterationTime(batch);
        toFloor.push_back(batch / (one + copies));
        toOne.push_back(batch / one);
        state.counters["one_build_s"] = one;
        state.counters["19_copies_s"] = copies;
    }
    state.counters["ratio_to_floor_median"] = median(toFloor);
    state.counters["ratio_to_floor_min"] = *std::min_element(toFloor.begin(), toFloor.end());
    state.counters["ratio_to_floor_max"] = *std::max_element(toFloor.begin(), toFloor.end());
    state.counters["ratio_to_one_build_median"] = median(toOne);
    state.counters["embedded_MB"] = double(totalBytes() >> 20);
}

} // namespace

BENCHMARK(BM_TwentyChannelsAgainstOneBuild)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
