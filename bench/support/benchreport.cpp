/*
 * Runs the registered benchmarks and turns their times into BENCH lines on stdout, while the usual
 * table goes to stderr. The reporter gathers milliseconds by benchmark name during the run;
 * runAndReport then looks up each figure's names, compares the times with a peer or a limit, and
 * hands all of them to the caller's own function, if given. A BenchLine only collects text until
 * print is called. printScaling judges times taken at several row counts by their growth exponent.
 */
#include "benchreport.h"

#include <benchmark/benchmark.h>
#include <cmath>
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
            // With repetitions, the median comes after the single runs and overwrites their time
            // under the same name; the other aggregates are passed over.
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median")
                continue;
            // Times come in the run's unit; the multiplier is that unit's count per second.
            const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            // Built from the function name and arguments alone, so a benchmark with a fixed
            // iteration count is found as "BM_JournalRowsAdded/1", without the "/iterations:5" of
            // the printed table.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            millisecondsByName[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// "1k" for 1,000 rows, "1m" for 1,000,000.
std::string rowsLabel(int rows)
{
    // Only whole multiples are shortened: 10000 becomes "10k", 2500000 becomes "2500k" and 1500
    // stays "1500".
    if (rows >= 1000000 && rows % 1000000 == 0)
        return std::to_string(rows / 1000000) + "m";
    if (rows >= 1000 && rows % 1000 == 0)
        return std::to_string(rows / 1000) + "k";
    return std::to_string(rows);
}

} // namespace

BenchLine::BenchLine(const std::string &name) : m_text("BENCH " + name) {}

BenchLine &BenchLine::field(const char *key, double value)
{
    // Key and value share these 64 bytes, and a longer text is cut. Four significant digits are
    // kept: 0.123456 prints as 0.1235.
    char text[64];
    std::snprintf(text, sizeof text, " %s=%.4g", key, value);
    m_text += text;
    return *this;
}

BenchLine &BenchLine::met(bool within)
{
    m_text += within ? " met=yes" : " met=no";
    return *this;
}

void BenchLine::print() const
{
    std::printf("%s\n", m_text.c_str());
    std::fflush(stdout);
}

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
        // An empty peer means the figure stands alone, so its lookup result must not be read.
        if (ours == reporter.millisecondsByName.end() ||
            (!f.peer.empty() && peer == reporter.millisecondsByName.end())) {
            std::fprintf(stderr, "figure %s: benchmark not run\n", f.name.c_str());
            ++missing;
            continue;
        }
        BenchLine line(f.name);
        line.field("ours_ms", ours->second);
        bool within = true;
        if (!f.peer.empty()) {
            const double ratio = ours->second / peer->second;
            line.field("peer_ms", peer->second).field("ratio", ratio);
            if (f.targetRatio > 0) {
                line.field("target_ratio", f.targetRatio);
                within = within && ratio <= f.targetRatio;
            }
        }
        if (f.targetMs > 0) {
            line.field("target_ms", f.targetMs);
            within = within && ours->second <= f.targetMs;
        }
        // A figure without a limit gets no verdict; one with both limits has to keep both.
        if (f.targetMs > 0 || (!f.peer.empty() && f.targetRatio > 0))
            line.met(within);
        line.print();
    }
    if (more)
        more(reporter.millisecondsByName);
    std::fflush(stdout);
    // A missed target shows only as met=no; the result is 1 just when a figure's benchmark did not
    // run.
    return missing == 0 ? 0 : 1;
}

double growthExponent(const Growth &growth)
{
    if (growth.size() < 2)
        return 0;
    // Only the last two points count, so they must come in rising order of rows. From 100000 to
    // 1000000 rows, 10 ms growing to 100 ms gives 1, and growing to 200 ms gives about 1.3.
    const auto &[fewerRows, fewerMs] = growth[growth.size() - 2];
    const auto &[moreRows, moreMs] = growth.back();
    return std::log(moreMs / fewerMs) / std::log(double(moreRows) / fewerRows);
}

void printScaling(const std::string &step, const Growth &growth, double targetExponent)
{
    for (const auto &[rows, ms] : growth) {
        // The logarithm needs positive times, so one bad point withholds the whole line.
        if (ms <= 0) {
            std::fprintf(stderr, "scaling_%s: no time at %d rows\n", step.c_str(), rows);
            return;
        }
    }
    const double exponent = growthExponent(growth);
    BenchLine line("scaling_" + step);
    line.field("exponent", exponent).field("target_exponent", targetExponent).met(exponent <= targetExponent);
    for (const auto &[rows, ms] : growth)
        line.field(("ms_" + rowsLabel(rows)).c_str(), ms);
    line.print();
}

} // namespace pelu::bench
