/*
 * Produces 32-bit pseudo-random numbers from a table of 624 words. Seeding fills the table and
 * marks it used up, so the next draw regenerates all words before handing out the first. Each
 * later draw tempers one word and moves the index on. seed and nextUInt32 take the mutex, while
 * seedUnlocked and regenerate rely on the caller for exclusive access.
 */
#include "kivo/CMersenneTwisterRandomNumberGenerator.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/ITimeManager.h"

namespace kivo {

namespace {

const uint32_t kMatrixA = 0x9908b0dfu;
const uint32_t kUpperMask = 0x80000000u;
const uint32_t kLowerMask = 0x7fffffffu;
const uint32_t kDefaultSeed = 5489u;

// Joins the top bit of one word to the low 31 bits of its successor.
uint32_t twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
    uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

} // namespace

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator()
    : m_state(), m_index(kNeverSeeded) {
    seed(static_cast<uint32_t>(getGlobalInstance<ITimeManager>()->getTimeMillis()));
}

P<CMersenneTwisterRandomNumberGenerator> CMersenneTwisterRandomNumberGenerator::create() {
    return make<CMersenneTwisterRandomNumberGenerator>();
}

void CMersenneTwisterRandomNumberGenerator::seed(uint32_t seed) {
    CLock lock(m_mutex);
    seedUnlocked(seed);
}

void CMersenneTwisterRandomNumberGenerator::seedUnlocked(uint32_t seed) {
    m_state[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    m_index = kStateSize;
}

void CMersenneTwisterRandomNumberGenerator::regenerate() {
    int i = 0;
    // Covers i = 0 to 226, where i + 397 is still inside the table.
    for (; i < kStateSize - kShift; ++i)
        m_state[i] = twist(m_state[i], m_state[i + 1], m_state[i + kShift]);
    // From i = 227 the partner index wraps: 227 + 397 - 624 = 0, a word already renewed in this
    // pass, so the order matters.
    for (; i < kStateSize - 1; ++i)
        m_state[i] = twist(m_state[i], m_state[i + 1], m_state[i + kShift - kStateSize]);
    m_state[kStateSize - 1] = twist(m_state[kStateSize - 1], m_state[0], m_state[kShift - 1]);
    m_index = 0;
}

uint32_t CMersenneTwisterRandomNumberGenerator::nextUInt32() {
    CLock lock(m_mutex);
    if (m_index >= kStateSize) {
        // The lock is already held here, hence the unlocked variant.
        if (m_index == kNeverSeeded)
            seedUnlocked(kDefaultSeed);
        regenerate();
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

} // namespace kivo
