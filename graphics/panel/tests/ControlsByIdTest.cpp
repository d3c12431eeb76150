// The table of controls by ID answers as a plain map does, whatever mix of IDs comes: the
// small ones given out in order, freed ones taken again, and large ones a file may name.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>

#include "panel/ControlsById.h"

namespace pv::graphics {
namespace {

TEST(ControlsById, AnswersAsAMapThroughRandomSetsAndErases) {
  std::array<int, 16> items{};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    TById<int> table;
    std::map<uint32_t, int*> reference;
    uint32_t next = 1;
    const auto pickId = [&]() -> uint32_t {
      switch (random() % 4) {
        case 0: return next++;  // the next in order
        case 1: return random() % (next + 8);  // near what is in use, 0 included
        case 2: return reference.empty() ? 0 : std::next(reference.begin(), random() % reference.size())->first;
        default: return random() % 2 ? UINT32_MAX - random() % 4 : 1000 + random() % 100000;  // far away
      }
    };
    for (int step = 0; step < 4000; ++step) {
      const uint32_t id = pickId();
      if (random() % 3 == 0) {
        table.Erase(id);
        reference.erase(id);
      } else {
        int* item = random() % 10 == 0 ? nullptr : &items[random() % items.size()];
        table.Set(id, item);
        if (item) {
          reference[id] = item;
        } else {
          reference.erase(id);
        }
      }
      ASSERT_EQ(table.Size(), reference.size()) << "seed " << seed << " step " << step;
      const uint32_t probe = pickId();
      const auto found = reference.find(probe);
      ASSERT_EQ(table.Find(probe), found == reference.end() ? nullptr : found->second)
          << "seed " << seed << " step " << step << " id " << probe;
    }
    for (const auto& [id, item] : reference) ASSERT_EQ(table.Find(id), item) << "seed " << seed << " id " << id;
    // Emptied, it starts again from nothing.
    for (const auto& [id, item] : reference) table.Erase(id);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(1), nullptr);
    table.Set(3, &items[0]);
    EXPECT_EQ(table.Find(3), &items[0]);
  }
}

}  // namespace
}  // namespace pv::graphics
