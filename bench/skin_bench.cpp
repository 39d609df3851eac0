// Writing and reading the skin of a big launcher form: 200 components carrying 20 MB of pictures, half of
// them already compressed (random bytes behind a JPEG signature), half compressible (BMP-like gradients).
// The floor is zlib and OpenSSL's Blowfish CBC alone on the same component stream bytes; at the end the
// program prints how much slower our whole path is than that floor. DumpSkin and PackSkin are the paths of
// `vorn skin dump` and `vorn skin pack` without the file reads and writes; DumpCommand and PackCommand run
// the vorn program itself on the same skin (files in a temporary folder, output to /dev/null) and time the
// CPU it spends, start-up and file input and output included; each run is paired with one pass of the
// floor just before it, and the median of those pairs' ratios is the figure to quote ("paired").
//
// `bench_skin --write-skin FILE [MB]` writes the benchmark's skin to FILE instead, or with MB a skin whose
// one picture holds MB mebibytes of zeros (a small file that inflates to a huge property), for measuring
// the peak memory of the vorn commands with /usr/bin/time -v.
#include "childrun.h"
#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/componentstream.h"
#include "framework/textform.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

// The low-level Blowfish API is deprecated in OpenSSL 3 but is exactly the bare primitive a floor needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>

#include <QDir>
#include <QTemporaryDir>

using namespace vorn;

namespace {

constexpr qsizetype kPictureBytes = 20'000'000;
constexpr int kComponents = 200;

// Random bytes behind a JPEG signature: data that zlib cannot shrink.
QByteArray jpegLike(std::mt19937_64 &rng, qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(b.data() + i, &v, size_t(std::min<qsizetype>(8, size - i)));
    }
    std::memcpy(b.data(), "\xFF\xD8\xFF\xE0", 4);
    return b;
}

// A 24-bit bitmap as skin art tends to be: flat panels and vertical gradients with scattered detail.
// zlib shrinks it about tenfold.
QByteArray bmpLike(std::mt19937_64 &rng, qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    std::memset(b.data(), 0, size_t(std::min<qsizetype>(54, size)));
    std::memcpy(b.data(), "BM", 2);
    constexpr qsizetype kWidth = 320;
    for (qsizetype i = 54; i < size; i += 3) {
        const qsizetype pixel = (i - 54) / 3, x = pixel % kWidth, y = pixel / kWidth;
        const int panel = int((x / 80 + y / 60) % 4);
        std::uint8_t rgb[3] = {std::uint8_t(40 * panel + y / 4), std::uint8_t(90 + 30 * panel), std::uint8_t(y / 2)};
        if (rng() % 24 == 0) // detail: text, edges, icons
            for (std::uint8_t &c : rgb)
                c = std::uint8_t(rng());
        for (int k = 0; k < 3 && i + k < size; ++k)
            b[i + k] = char(rgb[k]);
    }
    return b;
}

template <class T> T *place(TuForm &form, int index)
{
    auto *c = new T(&form);
    c->setName(QStringLiteral("C%1").arg(index));
    c->setParent(&form);
    c->setBounds(10 + index % 20 * 38, 10 + index / 20 * 52, 36, 50);
    return c;
}

// The form and its component stream, made once for all benchmarks.
struct Fixture {
    std::unique_ptr<TuForm> form;
    QByteArray stream;     // the component stream of `form`
    QByteArray skin;       // its enciphered skin bytes
    QByteArray compressed; // the zlib layer of `skin`
    qsizetype pictureBytes = 0;

    Fixture()
    {
        registerLauncherClasses();
        form = newLauncherForm();
        form->setCaption(QStringLiteral("传奇登录器"));
        form->setClientWidth(800);
        form->setClientHeight(600);
        std::mt19937_64 rng(2024);

        // Every picture slot first, then sizes that add up to kPictureBytes; even slots get random bytes,
        // odd ones bitmaps, with equal sizes per pair so that each kind carries half the bytes.
        std::vector<std::function<void(const QByteArray &, bool jpeg)>> slots;
        for (int i = 0; i < kComponents; ++i) {
            switch (i % 10) {
            case 0:
            case 1:
            case 2: {
                TuImageButton *b = i % 3 == 0   ? static_cast<TuImageButton *>(place<TuStartBtton>(*form, i))
                                   : i % 3 == 1 ? static_cast<TuImageButton *>(place<TuURLButton>(*form, i))
                                                : static_cast<TuImageButton *>(place<TuCloseButton>(*form, i));
                for (ButtonPicture *p : {b->picture(), b->pictureHot(), b->pictureDown()})
                    slots.push_back([p](const QByteArray &bytes, bool) { p->setData(bytes); });
                b->setProperty(QStringLiteral("Hint"), QStringLiteral("按钮 %1").arg(i));
                break;
            }
            case 3:
            case 4: {
                Picture *p = place<TuImage>(*form, i)->picture();
                slots.push_back([p](const QByteArray &bytes, bool jpeg) {
                    p->setGraphic(jpeg ? QStringLiteral("TJPEGImage") : QStringLiteral("TBitmap"), bytes);
                });
                break;
            }
            case 5:
                place<TuLable>(*form, i)->setCaption(QStringLiteral("欢迎来到传奇世界 %1").arg(i));
                break;
            case 6:
                place<TuInfLable>(*form, i)->setCaption(QStringLiteral("Checking for updates ..."));
                break;
            case 7:
                if (i % 20 == 7)
                    place<TuIDEdit>(*form, i)->setText(QStringLiteral("player%1").arg(i));
                else
                    place<TuPWEdit>(*form, i);
                break;
            case 8: {
                auto *rc = place<TuResolutionCombobox>(*form, i);
                rc->items()->setStrings({QStringLiteral("800x600"), QStringLiteral("1024x768")});
                Picture *p = rc->buttonPicture();
                slots.push_back(
                    [p](const QByteArray &bytes, bool) { p->setGraphic(QStringLiteral("TBitmap"), bytes); });
                break;
            }
            default:
                if (i % 30 == 9)
                    place<TuTreeView>(*form, i);
                else if (i % 30 == 19)
                    place<TuCurProgressBar>(*form, i);
                else
                    place<TuServerCombobox>(*form, i);
            }
        }
        const qsizetype pairs = qsizetype(slots.size()) / 2;
        const qsizetype perPair = kPictureBytes / pairs;
        qsizetype swing = 0;
        for (qsizetype k = 0; k < pairs; ++k) {
            // Sizes vary around half a pair's share, one pair up and the next as much down; the last pair
            // takes what is left.
            swing = k % 2 == 0 ? qsizetype(rng() % quint64(perPair / 4)) : -swing;
            qsizetype size = perPair / 2 + swing;
            if (k == pairs - 1)
                size = (kPictureBytes - pictureBytes) / 2;
            slots[size_t(2 * k)](jpegLike(rng, size), true);
            slots[size_t(2 * k + 1)](bmpLike(rng, size), false);
            pictureBytes += 2 * size;
        }
        // A saved skin carries Position = poDesktopCenter; the form gets it too, so that the stream below is
        // the very stream inside the skin.
        form->setPosition(CustomForm::poDesktopCenter);
        skin = skinBytes(*form);
        stream = writeComponentStream(*form);
        compressed = blowfishDecrypt(skin, keys::skinPassword());
    }
};

const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * fixture().stream.size());
}

// ---- our path

void WriteSkin(benchmark::State &state)
{
    TuForm &form = *fixture().form;
    for (auto _ : state)
        benchmark::DoNotOptimize(skinBytes(form));
    setBytes(state);
}

void ReadSkin(benchmark::State &state)
{
    const QByteArray &skin = fixture().skin;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSkin(skin));
    setBytes(state);
}

// The component stream alone, without zlib and cipher: what our framework adds.
void WriteStream(benchmark::State &state)
{
    const TuForm &form = *fixture().form;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeComponentStream(form));
    setBytes(state);
}

void ReadStream(benchmark::State &state)
{
    const QByteArray &stream = fixture().stream;
    for (auto _ : state) {
        auto form = newLauncherForm();
        readComponentStream(stream, *form);
        benchmark::DoNotOptimize(form);
    }
    setBytes(state);
}

// The cipher and zlib layers alone, as our code does them: the part of ReadSkin and DumpSkin that the
// floor stands for.
void DecodeLayers(benchmark::State &state)
{
    const QByteArray &skin = fixture().skin;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeSkinLayers(skin));
    setBytes(state);
}

void DecipherLayer(benchmark::State &state)
{
    const QByteArray &skin = fixture().skin;
    for (auto _ : state)
        benchmark::DoNotOptimize(blowfishDecrypt(skin, keys::skinPassword()));
    setBytes(state);
}

// Skin bytes to text, the text passed on in pieces as `vorn skin dump` writes it.
void DumpSkin(benchmark::State &state)
{
    const QByteArray &skin = fixture().skin;
    for (auto _ : state) {
        qsizetype textBytes = 0;
        writeStreamText(decodeSkinLayers(skin), [&](QByteArrayView piece) { textBytes += piece.size(); });
        benchmark::DoNotOptimize(textBytes);
    }
    setBytes(state);
}

// Text to skin bytes as `vorn skin pack` does it: parse, check as a launcher form, compress, encipher.
void PackSkin(benchmark::State &state)
{
    static const QByteArray text = [] {
        QByteArray t;
        writeStreamText(fixture().stream, [&](QByteArrayView piece) { t += piece; });
        return t;
    }();
    for (auto _ : state) {
        const QByteArray stream = utf8TextToStream(text);
        {
            auto form = newLauncherForm();
            checkComponentStream(stream, *form);
        }
        benchmark::DoNotOptimize(encodeSkinLayers(stream));
    }
    setBytes(state);
}

// ---- the floor: zlib one-shot calls and OpenSSL's own Blowfish CBC over the same stream bytes

struct BlowfishKey {
    BF_KEY key;
    BlowfishKey()
    {
        const QByteArray bytes = detail::blowfishKey(keys::skinPassword());
        BF_set_key(&key, int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()));
    }
};

// One pass of the floor of writing: deflate the stream, encipher it with plain Blowfish CBC.
void writeFloorOnce(const BlowfishKey &bf)
{
    const QByteArray &stream = fixture().stream;
    uLongf size = compressBound(uLong(stream.size()));
    QByteArray z(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(stream.constData()),
              uLong(stream.size()), Z_DEFAULT_COMPRESSION);
    const qsizetype whole = qsizetype(size) / 8 * 8;
    QByteArray out(8 + qsizetype(size), Qt::Uninitialized);
    unsigned char iv[8] = {};
    BF_cbc_encrypt(reinterpret_cast<const unsigned char *>(z.constData()),
                   reinterpret_cast<unsigned char *>(out.data()) + 8, long(whole), &bf.key, iv, BF_ENCRYPT);
    benchmark::DoNotOptimize(out);
}

// One pass of the floor of reading: decipher the skin, inflate the stream. False when inflating failed.
bool readFloorOnce(const BlowfishKey &bf)
{
    const Fixture &f = fixture();
    const qsizetype whole = (f.skin.size() - 8) / 8 * 8;
    QByteArray z(f.skin.size() - 8, Qt::Uninitialized);
    unsigned char iv[8];
    std::memcpy(iv, f.skin.constData(), 8);
    BF_cbc_encrypt(reinterpret_cast<const unsigned char *>(f.skin.constData()) + 8,
                   reinterpret_cast<unsigned char *>(z.data()), long(whole), &bf.key, iv, BF_DECRYPT);
    benchmark::DoNotOptimize(z);
    // Plain CBC gets the skin's folded last block wrong, so inflate what our cipher deciphered
    // beforehand: the same amount of work on bytes that inflate.
    QByteArray out(f.stream.size(), Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    const bool ok =
        uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(f.compressed.constData()), uLong(f.compressed.size())) == Z_OK;
    benchmark::DoNotOptimize(out);
    return ok;
}

void WriteFloor(benchmark::State &state)
{
    const BlowfishKey bf;
    for (auto _ : state)
        writeFloorOnce(bf);
    setBytes(state);
}

void ReadFloor(benchmark::State &state)
{
    const BlowfishKey bf;
    for (auto _ : state)
        if (!readFloorOnce(bf))
            state.SkipWithError("inflate failed");
    setBytes(state);
}

// The skin and its text in a temporary folder, for the whole-command runs.
struct CommandFiles {
    QTemporaryDir dir;
    std::string skin = QDir(dir.path()).filePath(QStringLiteral("big.vornskin")).toStdString();
    std::string text = QDir(dir.path()).filePath(QStringLiteral("big.txt")).toStdString();
    std::string packed = QDir(dir.path()).filePath(QStringLiteral("packed.vornskin")).toStdString();
    CommandFiles()
    {
        const Fixture &f = fixture();
        QByteArray textBytes;
        writeStreamText(f.stream, [&](QByteArrayView piece) { textBytes += piece; });
        const std::pair<const std::string *, const QByteArray *> files[] = {{&skin, &f.skin}, {&text, &textBytes}};
        for (const auto &[path, bytes] : files) {
            FILE *out = std::fopen(path->c_str(), "wb");
            if (out) {
                std::fwrite(bytes->constData(), 1, size_t(bytes->size()), out);
                std::fclose(out);
            }
        }
    }
};

const CommandFiles &commandFiles()
{
    static const CommandFiles files;
    return files;
}

// The CPU time of this process so far; the children it waits for are not counted.
double ownCpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Runs the command once per iteration, each run paired with one pass of `floor` just before it, and reports
// the median of the pairs' ratios as "paired_ratio": on a machine whose speed drifts (a shared virtual
// machine) a pair sees the same conditions, where two benchmarks seconds apart do not.
void runCommand(benchmark::State &state, const std::vector<std::string> &args, const std::function<void()> &floor)
{
    std::vector<double> ratios;
    for (auto _ : state) {
        const double start = ownCpuSeconds();
        floor();
        const double floorSeconds = ownCpuSeconds() - start;
        const vorn::bench::ChildRun run = vorn::bench::runChild(args);
        if (!run.ok) {
            state.SkipWithError("vorn failed");
            break;
        }
        state.SetIterationTime(run.cpuSeconds);
        if (floorSeconds > 0)
            ratios.push_back(run.cpuSeconds / floorSeconds);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["paired_ratio"] = ratios[ratios.size() / 2];
    }
    setBytes(state);
}

void DumpCommand(benchmark::State &state)
{
    const BlowfishKey bf;
    runCommand(state, {VORN_EXE, "skin", "dump", commandFiles().skin}, [&] { readFloorOnce(bf); });
}

void PackCommand(benchmark::State &state)
{
    const CommandFiles &files = commandFiles();
    const BlowfishKey bf;
    runCommand(state, {VORN_EXE, "skin", "pack", files.text, "-o", files.packed}, [&] { writeFloorOnce(bf); });
}

BENCHMARK(WriteSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteStream)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStream)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(DecipherLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(DumpSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(PackSkin)->Unit(benchmark::kMillisecond);
// Manual time: the CPU time of the vorn process, not of this one.
BENCHMARK(DumpCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(PackCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4);

// The console report, plus the ratios of our whole path to the floor once all runs are in (the median
// when --benchmark_repetitions asks for several). CPU time, not wall time, so that other work on the
// machine skews the ratios less.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                // The command runs (those with a paired ratio) carry the child's CPU time as their manual
                // (real) time.
                const std::string &name = run.run_name.function_name;
                const auto paired = run.counters.find("paired_ratio");
                const bool command = paired != run.counters.end();
                m_seconds[name].push_back((command ? run.real_accumulated_time : run.cpu_accumulated_time) /
                                          double(run.iterations));
                if (command)
                    m_paired[name].push_back(paired->second.value);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const Fixture &f = fixture();
        std::printf("\n%d components, %.1f MB of pictures, stream %.1f MB, skin %.1f MB\n", kComponents,
                    double(f.pictureBytes) / 1e6, double(f.stream.size()) / 1e6, double(f.skin.size()) / 1e6);
        const std::pair<const char *, const char *> pairs[] = {
            {"WriteSkin", "WriteFloor"}, {"ReadSkin", "ReadFloor"},     {"PackSkin", "WriteFloor"},
            {"DumpSkin", "ReadFloor"},   {"PackCommand", "WriteFloor"}, {"DumpCommand", "ReadFloor"}};
        for (const auto &[path, floorName] : pairs) {
            const double ours = median(path), floor = median(floorName);
            if (ours > 0 && floor > 0)
                std::printf("%-11s ours %.1f ms, floor %.1f ms, ratio %.2f", path, ours * 1e3, floor * 1e3,
                            ours / floor);
            if (const double paired = median(m_paired, path); paired > 0)
                std::printf(" (paired run by run: %.2f)", paired);
            std::printf("\n");
        }
    }

private:
    static double median(std::map<std::string, std::vector<double>> &values, const std::string &name)
    {
        std::vector<double> &v = values[name];
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    double median(const std::string &name) { return median(m_seconds, name); }

    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, std::vector<double>> m_paired; // the commands' run-by-run ratios to their floor
};

} // namespace

namespace {

int writeSkinFile(const char *path, const char *mebibytes)
{
    QByteArray skin;
    if (mebibytes) {
        registerLauncherClasses();
        auto form = newLauncherForm();
        place<TuImage>(*form, 0)->picture()->setGraphic(QStringLiteral("TBitmap"),
                                                        QByteArray(qsizetype(std::atoll(mebibytes)) << 20, '\0'));
        skin = skinBytes(*form);
    } else {
        skin = fixture().skin;
    }
    FILE *out = std::fopen(path, "wb");
    const bool written = out && std::fwrite(skin.constData(), 1, size_t(skin.size()), out) == size_t(skin.size());
    return out && std::fclose(out) == 0 && written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-skin") == 0)
        return writeSkinFile(argv[2], argc >= 4 ? argv[3] : nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture(); // build the form before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
