#pragma once
// Runs a program of the project (or a peer such as curl) as the benchmarks compare it: its standard output
// to /dev/null, waited for, with what the system counted for it.
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace vorn::bench {

struct ChildRun {
    bool ok = false;       // started and exited with code 0
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user + system time of the child
    double systemSeconds = 0;
    long peakKb = 0; // peak resident memory of the child
};

// `args[0]` is the program's path.
inline ChildRun runChild(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peakKb = usage.ru_maxrss;
            const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
            run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            run.systemSeconds = seconds(usage.ru_stime);
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Ratios of paired runs (ours / floor), one pair per iteration: on a shared machine whose speed drifts, a
// pair sees the same conditions where two benchmarks seconds apart do not. Reported as counters: the
// median and the spread (lowest and highest).
struct PairedRatios {
    std::vector<double> ratios;

    void add(double ours, double floor)
    {
        if (floor > 0)
            ratios.push_back(ours / floor);
    }

    template <class State> void report(State &state, const std::string &prefix = "ratio") const
    {
        if (ratios.empty())
            return;
        std::vector<double> v = ratios;
        std::sort(v.begin(), v.end());
        state.counters[prefix + "_median"] = v[v.size() / 2];
        state.counters[prefix + "_min"] = v.front();
        state.counters[prefix + "_max"] = v.back();
    }
};

} // namespace vorn::bench
