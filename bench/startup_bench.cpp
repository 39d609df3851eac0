// Start to first window: the desktop program (vornbuilder) against a bare Qt widget window, both offscreen
// and ended by VORN_QUIT_WHEN_SHOWN once their first window is up, run by run in pairs. Both get the same
// fresh settings, runtime and temporary folders. Reported: the desktop program's wall time per start
// (manual time) and the median, lowest and highest of the pairs' ratios, by wall and by CPU time. The goal:
// at most 1.6 times the bare window.
#include "childrun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void StartToFirstWindow(benchmark::State &state)
{
    vorn::bench::PairedRatios wall, cpu;
    double floorTotal = 0;
    for (auto _ : state) {
        const vorn::bench::ChildRun ours = vorn::bench::runChild({VORNBUILDER_EXE});
        const vorn::bench::ChildRun floor = vorn::bench::runChild({VORN_BARE_WINDOW_EXE});
        if (!ours.ok || !floor.ok) {
            state.SkipWithError("a program did not start and end by itself");
            return;
        }
        state.SetIterationTime(ours.seconds);
        wall.add(ours.seconds, floor.seconds);
        cpu.add(ours.cpuSeconds, floor.cpuSeconds);
        floorTotal += floor.seconds;
    }
    wall.report(state, "wall_ratio");
    cpu.report(state, "cpu_ratio");
    state.counters["floor_ms"] = benchmark::Counter(floorTotal * 1e3, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

int main(int argc, char **argv)
{
    // One fresh home for both programs: no settings of the operator's, no running instance to hand off to.
    char home[] = "/tmp/vorn-startup-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    const std::string base = home;
    for (const char *sub : {"/config", "/runtime", "/tmp"})
        if (std::system(("mkdir -m 700 -p '" + base + sub + "'").c_str()) != 0)
            return 1;
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("TMPDIR", (base + "/tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VORN_QUIT_WHEN_SHOWN", "1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf '" + base + "'").c_str());
    return 0;
}
