// The child list answers as a plain array does, whatever order its children are added,
// taken and moved in: checked against std::vector over seeded random sequences.
#include "controls/ChildList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pv::graphics {
namespace {

void ExpectSame(const ChildList<int>& list, const std::vector<int>& model, const std::string& where) {
  ASSERT_EQ(list.size(), model.size()) << where;
  ASSERT_EQ(list.empty(), model.empty()) << where;
  size_t i = 0;
  for (int value : list) {
    ASSERT_LT(i, model.size()) << where;
    ASSERT_EQ(value, model[i]) << where << ", walk at " << i;
    ++i;
  }
  ASSERT_EQ(i, model.size()) << where;
  for (size_t j = 0; j < model.size(); ++j) ASSERT_EQ(list[j], model[j]) << where << ", index " << j;
  if (!model.empty()) {
    ASSERT_EQ(list.front(), model.front()) << where;
    ASSERT_EQ(list.back(), model.back()) << where;
  }
}

// How each sequence picks the place of its next change: the patterns of whole-document
// edits (through the list one way or the other) and anywhere at all.
enum class Places { Anywhere, Forwards, Backwards, NearTheEnd };

TEST(ChildList, AnswersAsAnArrayDoesThroughRandomSequences) {
  for (Places places : {Places::Anywhere, Places::Forwards, Places::Backwards, Places::NearTheEnd}) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      std::mt19937 random(seed * 7919 + static_cast<uint32_t>(places));
      ChildList<int> list;
      std::vector<int> model;
      size_t cursor = 0;
      int next = 1;
      const std::string where = "places " + std::to_string(static_cast<int>(places)) + ", seed " + std::to_string(seed);
      for (int step = 0; step < 400; ++step) {
        const auto pick = [&](size_t count) -> size_t {  // a place in [0, count)
          if (count == 0) return 0;
          switch (places) {
            case Places::Anywhere: return random() % count;
            case Places::Forwards:
              cursor += random() % 3;
              if (cursor >= count) cursor = 0;
              return cursor;
            case Places::Backwards: {
              const size_t back = 1 + random() % 2;
              cursor = cursor >= count || cursor < back ? count - 1 : cursor - back;
              return cursor;
            }
            case Places::NearTheEnd: return count - 1 - std::min<size_t>(count - 1, random() % 3);
          }
          return 0;
        };
        const std::string at = where + ", step " + std::to_string(step);
        switch (random() % 7) {
          case 0:
          case 1: {
            const size_t index = pick(model.size() + 1);
            list.insert(index, next);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(index), next);
            ++next;
            break;
          }
          case 2:
            list.push_back(next);
            model.push_back(next++);
            break;
          case 3:
          case 4:
            if (!model.empty()) {
              const size_t index = pick(model.size());
              list.erase(index);
              model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
            }
            break;
          case 5:
            if (!model.empty()) {
              list.pop_back();
              model.pop_back();
            }
            break;
          case 6:
            if (!model.empty()) {  // a move, as a change of order makes it
              const size_t from = pick(model.size());
              const size_t to = random() % model.size();
              const int value = list[from];
              list.erase(from);
              list.insert(to, value);
              model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
              model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), value);
            }
            break;
        }
        ExpectSame(list, model, at);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ChildList, ASlotWrittenByIndexIsReadBackByIndexAndWalk) {
  ChildList<int> list;
  std::vector<int> model;
  for (int i = 0; i < 50; ++i) {
    list.push_back(i);
    model.push_back(i);
  }
  // Put the gap in the middle, so that writes land on both sides of it.
  list.erase(20);
  model.erase(model.begin() + 20);
  for (size_t i = 0; i < model.size(); i += 3) {
    list[i] = -static_cast<int>(i);
    model[i] = -static_cast<int>(i);
  }
  ExpectSame(list, model, "after writes");
}

}  // namespace
}  // namespace pv::graphics
