#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "platform/physics/PairTable.h"

namespace tide {
namespace {

TEST(PhysicsPairTableTest, KeyIgnoresTheOrderOfThePair) {
    EXPECT_EQ(PairTable::Key(3, 9), PairTable::Key(9, 3));
    EXPECT_NE(PairTable::Key(3, 9), PairTable::Key(3, 10));
}

// Random inserts and erases against a standard map, with ids crowded enough that probe runs collide
// and wrap: erasing from the middle of a run must keep every later key findable.
TEST(PhysicsPairTableTest, AgreesWithAStandardMapThroughGrowthAndErasure) {
    PairTable table;
    std::unordered_map<uint64_t, uint32_t> model;
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> id(1, 60);
    for (uint32_t i = 0; i < 20000; ++i) {
        const uint64_t key = PairTable::Key(id(random), id(random));
        if (random() % 3 == 0) {
            table.Erase(key);
            model.erase(key);
        } else {
            table.Insert(key, i);
            model[key] = i;
        }
        if (i % 97 == 0)
            for (uint32_t a = 1; a <= 60; ++a)
                for (uint32_t b = a; b <= 60; ++b) {
                    const uint64_t k = PairTable::Key(a, b);
                    const auto it = model.find(k);
                    ASSERT_EQ(table.Find(k), it == model.end() ? PairTable::kNone : it->second) << "step " << i;
                }
        ASSERT_EQ(table.size(), model.size());
    }
}

}  // namespace
}  // namespace tide
