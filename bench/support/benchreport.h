#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pelu::bench {

// One printed figure: our benchmark beside a peer benchmark measured in the same run on the same
// data, or against a fixed goal, or both.
struct Figure
{
    std::string name;
    std::string ours;
    std::string peer;       // a benchmark of this run; empty for none
    double targetMs = 0;    // a fixed goal in milliseconds; 0 for none
    double targetRatio = 0; // the most ours may be as a share of the peer; 0 for none
};

// Milliseconds per iteration of each benchmark run, by its name (with "/<args>" where it has some).
using Timings = std::map<std::string, double>;

// One "BENCH <name> key=value ..." line on standard output, its fields in the order they were added.
class BenchLine
{
public:
    explicit BenchLine(const std::string &name);
    BenchLine &field(const char *key, double value);
    // "met=yes" or "met=no": whether the figure is within its target.
    BenchLine &met(bool within);
    void print() const;

private:
    std::string m_text;
};

// Runs every registered benchmark (the usual console table goes to stderr), then prints for each
// figure one line "BENCH <name> ours_ms=<n>", followed by "peer_ms=<n> ratio=<ours/peer>" for a
// peer, "target_ms=<n>" or "target_ratio=<n>" for a goal and "met=yes|no" beside a goal; then lets
// more print the figures made of several timings.
int runAndReport(int argc, char **argv, const std::vector<Figure> &figures,
                 const std::function<void(const Timings &)> &more = {});

// A step's times at growing numbers of rows (rows, milliseconds), smallest first.
using Growth = std::vector<std::pair<int, double>>;
// The growth exponent of the step from its next-to-largest to its largest number of rows
// (1 when the time grows as the rows do).
double growthExponent(const Growth &growth);
// Prints "BENCH scaling_<step> exponent=<n> target_exponent=<n> met=yes|no ms_<rows>=<n> ...".
void printScaling(const std::string &step, const Growth &growth, double targetExponent);

} // namespace pelu::bench
