#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pelu::bench {

// One printed figure: our benchmark against a peer benchmark of the same run, or against a fixed
// limit in milliseconds when peer is empty.
struct Figure
{
    std::string name;
    std::string ours;
    std::string peer;
    double limitMs = 0;
};

// Milliseconds per iteration of each benchmark run, by its name (with "/<args>" where it has some).
using Timings = std::map<std::string, double>;

// Runs every registered benchmark (the usual console table goes to stderr), then prints for each
// figure one line "BENCH <name> ratio=<ours/peer> ours_ms=<n> peer_ms=<n>" to stdout, then lets
// more print the figures made of several timings.
int runAndReport(int argc, char **argv, const std::vector<Figure> &figures,
                 const std::function<void(const Timings &)> &more = {});

// Prints a line "BENCH <name> ratio=<ratio> <details>" for a figure that is not a time.
void printFigure(const std::string &name, double ratio, const std::string &details);

} // namespace pelu::bench
