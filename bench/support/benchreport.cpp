/*
 * Runs the registered benchmarks, keeps one time in milliseconds under each name and turns those
 * times into ratio lines. ReportRuns fills the map while the benchmarks run, so the figures are
 * looked up only after RunSpecifiedBenchmarks has returned. The console tables go to stderr, which
 * keeps them apart from the BENCH lines on stdout.
 */
#include "benchreport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>

namespace pelu::bench {

namespace {

// Keeps the time of each benchmark run while the console reporter prints its usual table.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    Timings millisecondsByName;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median comes after the single runs and overwrites them under
            // the same name; mean and deviation are skipped.
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median")
                continue;
            // Times come in the run's unit; the multiplier is that unit's count per second.
            const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            // Put together from its parts because the full name also carries settings such as
            // /iterations:5, which the figures leave out.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            millisecondsByName[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int runAndReport(int argc, char **argv, const std::vector<Figure> &figures,
                 const std::function<void(const Timings &)> &more)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int missing = 0;
    for (const Figure &f : figures) {
        const auto ours = reporter.millisecondsByName.find(f.ours);
        const auto peer = reporter.millisecondsByName.find(f.peer);
        if (ours == reporter.millisecondsByName.end() ||
            (!f.peer.empty() && peer == reporter.millisecondsByName.end())) {
            std::fprintf(stderr, "figure %s: benchmark not run\n", f.name.c_str());
            ++missing;
            continue;
        }
        // Against a limit of 16 ms, a time of 8 ms gives the ratio 0.5.
        const double peerMs = f.peer.empty() ? f.limitMs : peer->second;
        std::printf("BENCH %s ratio=%.4g ours_ms=%.4g peer_ms=%.4g\n", f.name.c_str(), ours->second / peerMs,
                    ours->second, peerMs);
    }
    if (more)
        more(reporter.millisecondsByName);
    std::fflush(stdout);
    // A filter that leaves out a benchmark some figure needs ends in exit code 1.
    return missing == 0 ? 0 : 1;
}

void printFigure(const std::string &name, double ratio, const std::string &details)
{
    std::printf("BENCH %s ratio=%.3f %s\n", name.c_str(), ratio, details.c_str());
    std::fflush(stdout);
}

} // namespace pelu::bench
