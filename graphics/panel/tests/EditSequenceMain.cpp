// Runs random edit sequences with new seeds for as long as asked and prints every failing
// one, shrunk, as a test to paste:
//   panel_edit_sequences [SECONDS] [FIRST_SEED] [--no-shrink] [--print] [--steps=N] [--count=N]
// --no-shrink: each failure as one line, for counting them; --print: each sequence before it runs; --steps: every sequence N edits
// long; --count: N sequences, however long they take.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "panel/tests/EditSequence.h"

int main(int argc, char** argv) {
  using namespace pv::graphics::test;
  std::vector<std::string_view> positional;
  bool shrink = true;
  bool print = false;
  int steps = 0;
  long count = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--print") {
      print = true;
    } else if (arg == "--no-shrink") {
      shrink = false;
    } else if (arg.starts_with("--steps=")) {
      steps = std::atoi(argv[i] + 8);
    } else if (arg.starts_with("--count=")) {
      count = std::atol(argv[i] + 8);
    } else {
      positional.push_back(arg);
    }
  }
  const double seconds = positional.size() > 0 ? std::atof(positional[0].data()) : 60;
  uint64_t seed = positional.size() > 1 ? std::strtoull(positional[1].data(), nullptr, 10)
                                        : std::random_device{}() * 1000003ull;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int runs = 0;
  std::map<std::string, int> failures;
  for (; count >= 0 ? runs < count : std::chrono::steady_clock::now() < end; ++seed, ++runs) {
    const TEditSequence sequence = RandomEditSequence(seed, steps);
    // A sequence that crashes can't be shrunk: printed first, it can be pasted as a test.
    if (print) {
      std::printf("== seed %llu\n%s", static_cast<unsigned long long>(seed), FormatEditSequence(sequence, "").c_str());
      std::fflush(stdout);
    }
    const std::string failure = RunEditSequence(sequence);
    if (failure.empty()) continue;
    if (!shrink) {
      ++failures[failure.substr(0, failure.find(':'))];
      std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), failure.c_str());
      // Out at once: a later sequence that crashes must not take the earlier failures with it.
      std::fflush(stdout);
      continue;
    }
    const TEditSequence shrunk = ShrinkEditSequence(sequence, failure);
    const std::string again = RunEditSequence(shrunk);
    ++failures[again.substr(0, again.find(':'))];
    std::printf("== seed %llu\n%s\n", static_cast<unsigned long long>(seed), FormatEditSequence(shrunk, again).c_str());
    std::fflush(stdout);
  }
  int failed = 0;
  for (const auto& [kind, count] : failures) {
    std::printf("%s: %d\n", kind.c_str(), count);
    failed += count;
  }
  std::printf("sequences: %d run, %d failed\n", runs, failed);
  return failed == 0 ? 0 : 1;
}
