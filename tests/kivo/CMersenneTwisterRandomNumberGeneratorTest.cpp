#include "kivo/CMersenneTwisterRandomNumberGenerator.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/ITimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace kivo;

namespace {

class CMersenneTwisterRandomNumberGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { CGlobalObjFactory::getFactory().cleanup(); }
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    static uint32_t clockSeed() {
        return static_cast<uint32_t>(getGlobalInstance<ITimeManager>()->getTimeMillis());
    }
};

// The first outputs of the standard library's own MT19937, which follows the
// reference generator word for word.
std::vector<uint32_t> referenceOutputs(uint32_t seed, size_t count) {
    std::mt19937 reference(seed);
    std::vector<uint32_t> outputs(count);
    for (uint32_t& output : outputs)
        output = static_cast<uint32_t>(reference());
    return outputs;
}

std::vector<uint32_t> outputs(CMersenneTwisterRandomNumberGenerator& generator, size_t count) {
    std::vector<uint32_t> drawn(count);
    for (uint32_t& output : drawn)
        output = generator.nextUInt32();
    return drawn;
}

} // namespace

TEST_F(CMersenneTwisterRandomNumberGeneratorTest, DefaultSeedGivesTheReferenceSequence) {
    P<CMersenneTwisterRandomNumberGenerator> generator = CMersenneTwisterRandomNumberGenerator::create();
    generator->seed(5489);
    std::vector<uint32_t> drawn = outputs(*generator, 10000);
    EXPECT_EQ(drawn[0], 3499211612u);
    EXPECT_EQ(drawn[1], 581869302u);
    // The published check value: the 10000th output of the default seed.
    EXPECT_EQ(drawn[9999], 4123659995u);
    EXPECT_EQ(drawn, referenceOutputs(5489, 10000));
}

// Spans several regenerations of the state, including seeds whose words
// exercise both halves of the twist.
TEST_F(CMersenneTwisterRandomNumberGeneratorTest, EverySeedMatchesTheReference) {
    const uint32_t seeds[] = {0u, 1u, 19650218u, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    P<CMersenneTwisterRandomNumberGenerator> generator = CMersenneTwisterRandomNumberGenerator::create();
    for (uint32_t seed : seeds) {
        generator->seed(seed);
        EXPECT_EQ(outputs(*generator, 2000), referenceOutputs(seed, 2000)) << "seed " << seed;
    }
}

// A clock-seeded generator drawn part-way through its state starts over
// completely when seeded again.
TEST_F(CMersenneTwisterRandomNumberGeneratorTest, SeedingAgainRestartsTheSequence) {
    P<CMersenneTwisterRandomNumberGenerator> generator = CMersenneTwisterRandomNumberGenerator::create();
    outputs(*generator, 1000);
    generator->seed(5489);
    std::vector<uint32_t> first = outputs(*generator, 700);
    generator->seed(5489);
    EXPECT_EQ(outputs(*generator, 700), first);
    EXPECT_EQ(first, referenceOutputs(5489, 700));
}

// The clock is read around each construction: the generator's sequence must
// be that of a millisecond in between, so two generators built within one
// millisecond give one sequence.
TEST_F(CMersenneTwisterRandomNumberGeneratorTest, ConstructionSeedsFromTheClockInMilliseconds) {
    for (int round = 0; round < 20; ++round) {
        uint32_t before = clockSeed();
        P<CMersenneTwisterRandomNumberGenerator> generator = CMersenneTwisterRandomNumberGenerator::create();
        uint32_t after = clockSeed();
        ASSERT_LE(after - before, 1000u);
        std::vector<uint32_t> drawn = outputs(*generator, 3);
        bool matched = false;
        for (uint32_t seed = before; !matched; ++seed) {
            matched = drawn == referenceOutputs(seed, 3);
            if (seed == after)
                break;
        }
        EXPECT_TRUE(matched) << "no seed in [" << before << ", " << after << "]";
    }
}

// Hub operations on several host threads share the global instance: together
// they must hand out exactly the reference words, each once.
TEST_F(CMersenneTwisterRandomNumberGeneratorTest, ConcurrentCallersShareOneUntornSequence) {
    const int kThreads = 4;
    const size_t kEach = 100000;
    P<CMersenneTwisterRandomNumberGenerator> generator = CMersenneTwisterRandomNumberGenerator::create();
    generator->seed(5489);
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // All start drawing at once, so that the calls overlap.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            drawn[t] = outputs(*generator, kEach);
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& part : drawn)
        all.insert(all.end(), part.begin(), part.end());
    std::vector<uint32_t> expected = referenceOutputs(5489, kThreads * kEach);
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST_F(CMersenneTwisterRandomNumberGeneratorTest, GlobalInstanceIsTheSameUntilCleanup) {
    P<CMersenneTwisterRandomNumberGenerator> first =
        getGlobalInstance<CMersenneTwisterRandomNumberGenerator>();
    ASSERT_TRUE(first);
    EXPECT_EQ(getGlobalInstance<CMersenneTwisterRandomNumberGenerator>().get(), first.get());

    CGlobalObjFactory::getFactory().cleanup();
    P<CMersenneTwisterRandomNumberGenerator> second =
        getGlobalInstance<CMersenneTwisterRandomNumberGenerator>();
    EXPECT_NE(second.get(), first.get());
    // The kept instance still works after cleanup dropped the registry's reference.
    first->seed(5489);
    EXPECT_EQ(first->nextUInt32(), 3499211612u);
}
