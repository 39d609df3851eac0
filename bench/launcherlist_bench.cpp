// Saving and loading a big launcher list: 10,000 servers, 10,000 update items and 1,000 data-file passwords.
// Besides the whole operations, each layer is timed on its own bytes (XML, zlib, cipher, base64, the marker
// search), and at the end the program prints each layer's share and its cost relative to zlib on the same
// operation (CPU time: the figures hold on a busy machine too).
#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "launcherlist/serverinfo.h"
#include "launcherlist/serverlistfile.h"
#include "listfixture.h"
#include "platform/zlibcodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace vorn;

namespace {

// Fills the list that every save and load benchmark works on: the URLs and folder first, then
// 10,000 servers from bench::addServers, then 10,000 update items and 1,000 data-file passwords.
void fill(TServerInfo &info)
{
    info.setLoginURL(QStringLiteral("http://www.example.com/launcher/news.html"));
    info.setPayURL(QStringLiteral("http://pay.example.com/"));
    info.setHomeURL(QStringLiteral("http://www.example.com/"));
    info.setMiniURL(QStringLiteral("http://res1.example.com/\r\nhttp://res2.example.com/"));
    info.setResFolder(QStringLiteral("OstraResource\\"));
    bench::addServers(info, 10000);
    for (int i = 0; i < 10000; ++i) {
        TUpdateItem *u = info.updateItems()->add();
        u->setName(QStringLiteral("patch%1").arg(i));
        u->setUrl(QStringLiteral("http://cdn.example.com/patch/%1/data%2.rar").arg(i / 100).arg(i));
        // The 64-bit product wraps around and is printed as 16 zero-padded upper-case hex digits,
        // followed by a fixed 16-character tail. Each code is 32 characters and differs from item
        // to item; for i = 0 it is sixteen zeros followed by the tail.
        u->setCode(QStringLiteral("%1").arg(quint64(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0')).toUpper() +
                   QStringLiteral("0123456789ABCDEF"));
        u->setZip(i % 2 == 0);
        u->setPath(QStringLiteral("Data\\"));
        u->setFileName(QStringLiteral("data%1.wil").arg(i));
        // The kinds cycle through 0..4 and the types through 0..2, so every value of each appears
        // in the list.
        u->setDownKind(TupDownKind(i % 5));
        u->setDownType(TutDownType(i % 3));
    }
    for (int i = 0; i < 1000; ++i) {
        TSecurityFile *f = info.securityFiles()->add();
        f->setFileName(QStringLiteral("Data\\Objects%1.wil").arg(i));
        f->setPassword(QStringLiteral("pw%1").arg(i * 31337));
    }
}

// The list and its layers, made once before timing starts.
struct Fixture {
    TServerInfo info;
    QByteArray xml, compressed, enciphered, base64;
    QString text;
    // Each layer is made from the one before it, in the same order as a save. The Save benchmarks
    // time the making of one layer from its predecessor, and the Load benchmarks start from these
    // stored layers.
    Fixture()
    {
        fill(info);
        xml = info.toXml();
        compressed = zlibCompress(xml, -1);
        enciphered = blowfishEncrypt(compressed, keys::listSaveKeyText());
        base64 = base64Encode(enciphered);
        // The base64 layer plus a line break is the text that LoadWhole and LoadFind read.
        text = QString::fromLatin1(base64) + QStringLiteral("\r\n");
    }
};

Fixture &fixture()
{
    // The static is built on the first call. main makes that call before timing, so the build is
    // not charged to whichever benchmark runs first.
    static Fixture f;
    return f;
}

void SaveWhole(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().info.SaveToText());
}

void SaveXml(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().info.toXml());
}

void SaveZlib(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibCompress(fixture().xml, -1));
}

void SaveCipher(benchmark::State &state) // the key is revealed at each use, so that is part of the cost
{
    for (auto _ : state)
        benchmark::DoNotOptimize(blowfishEncrypt(fixture().compressed, keys::listSaveKeyText()));
}

void SaveBase64(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(base64Encode(fixture().enciphered));
}

void LoadWhole(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh object each iteration means every load starts from an empty list; its
        // construction and destruction are part of the time.
        TServerInfo info;
        info.LoadFromText(fixture().text);
        // Reading the server count keeps the load's result in use.
        benchmark::DoNotOptimize(info.serverList()->count());
    }
}

void LoadFind(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(findListText(fixture().text));
}

void LoadBase64(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(base64DecodeGroups(fixture().base64));
}

void LoadCipher(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(blowfishDecrypt(fixture().enciphered, keys::listLoadKeyText()));
}

void LoadZlib(benchmark::State &state)
{
    // The inflate is capped at kMaxListXmlSize, the same bound a load applies.
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibInflate(fixture().compressed, kMaxListXmlSize));
}

void LoadXml(benchmark::State &state)
{
    for (auto _ : state) {
        TServerInfo info;
        info.loadXml(fixture().xml);
        benchmark::DoNotOptimize(info.serverList()->count());
    }
}

// One element carrying N attributes, read as a list (the attributes are checked and dropped): the time
// should grow with N, not with its square. The reporter prints the 40k / 20k ratio (goal <= 2.2).
void Attributes(benchmark::State &state)
{
    // The XML is built once, outside the loop, with attributes a0='v', a1='v', and so on up to N-1
    // on one element. Only the load is timed.
    QByteArray xml = "<TServerInfo><LoginURL";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        xml += " a" + QByteArray::number(i) + "='v'";
    xml += ">x</LoginURL></TServerInfo>";
    for (auto _ : state) {
        TServerInfo info;
        info.loadXml(xml);
        benchmark::DoNotOptimize(info.loginURL());
    }
}

// The arguments make the run names "Attributes/20000" and "Attributes/40000", the keys that
// Finalize looks up.
BENCHMARK(Attributes)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveXml)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCipher)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFind)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCipher)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadXml)->Unit(benchmark::kMillisecond);

class SharesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Only iteration runs that completed are kept: the mean CPU seconds per iteration, keyed
        // by function name plus "/args" when arguments exist. With repetitions, each repetition
        // adds one entry.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                m_seconds[run.run_name.function_name +
                          (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args)]
                    .push_back(run.cpu_accumulated_time / double(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const Fixture &f = fixture();
        std::printf("\nlist: XML %.2f MB, compressed %.2f MB, file line %.2f MB\n", double(f.xml.size()) / 1e6,
                    double(f.compressed.size()) / 1e6, double(f.base64.size()) / 1e6);
        // The ratio is printed only when both sizes ran; median gives 0 for a run that was
        // filtered out.
        if (const double a20 = median("Attributes/20000"), a40 = median("Attributes/40000"); a20 > 0 && a40 > 0)
            std::printf("attributes: 40k / 20k = %.2f (goal <= 2.2)\n", a40 / a20);
        // Stage names are appended to the way, so "Save" and "Xml" give "SaveXml", the benchmark's
        // function name. Only loading has the Find stage.
        report("Save", {"Xml", "Zlib", "Cipher", "Base64"});
        report("Load", {"Find", "Base64", "Cipher", "Zlib", "Xml"});
    }

private:
    void report(const std::string &way, const std::vector<const char *> &stages)
    {
        const double whole = median(way + "Whole"), zlib = median(way + "Zlib");
        // Without a Whole or Zlib figure, there is nothing to compare against, and the section is
        // skipped.
        if (whole <= 0 || zlib <= 0)
            return;
        double sum = 0;
        for (const char *stage : stages)
            sum += median(way + stage);
        std::printf("%s: whole %.1f ms (stages add up to %.1f ms)\n", way.c_str(), whole * 1e3, sum * 1e3);
        for (const char *stage : stages) {
            const double t = median(way + stage);
            // For example, a 30 ms stage out of 120 ms of stages with zlib at 20 ms prints 25.0 %
            // and 1.50 x zlib.
            std::printf("  %-7s %7.1f ms  %5.1f %% of the stages  %.2f x zlib\n", stage, t * 1e3, 100 * t / sum,
                        t / zlib);
        }
    }

    double median(const std::string &name)
    {
        // operator[] inserts an empty vector for an unknown name, and 0 then stands for "no data".
        std::vector<double> &v = m_seconds[name];
        if (v.empty())
            return 0;
        // The vector is sorted in place. For an even count this returns the upper middle value:
        // with 4 entries, index 2, the third smallest.
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    // Per-iteration CPU seconds for each run name, one entry per run or repetition.
    std::map<std::string, std::vector<double>> m_seconds;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture(); // build the list before any timing starts
    SharesReporter reporter;
    // The custom reporter gathers the times as runs finish and prints the shares after the console
    // report.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
