// The library's random number generator: MT19937 exactly as its reference
// implementation defines it (32-bit words, 624 words of state, shift 397,
// seeding from one 32-bit value, tempered 32-bit output). One instance is a
// registry entry keyed by the class itself, drawn on by the system hub for
// the random parts of unique file and folder names.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
    // Seeded with the low 32 bits of the global time manager's clock in
    // milliseconds: generators built within one millisecond give one sequence.
    CMersenneTwisterRandomNumberGenerator();
    static P<CMersenneTwisterRandomNumberGenerator> create();

    void seed(uint32_t seed);
    // A generator that was never seeded is first seeded with 5489.
    uint32_t nextUInt32();

private:
    static const int kStateSize = 624;
    static const int kShift = 397;
    static const int kNeverSeeded = kStateSize + 1;

    void seedUnlocked(uint32_t seed);
    void regenerate();

    uint32_t m_state[kStateSize];
    // The next word to hand out; kStateSize when the words are used up.
    int m_index;
    // The global instance serves the hub's unique-name operations on any host
    // thread; a lock per call keeps the shared state from being torn.
    CMutexHolder m_mutex;
};

template <class I> P<I> createGlobalInstance();
template <>
P<CMersenneTwisterRandomNumberGenerator> createGlobalInstance<CMersenneTwisterRandomNumberGenerator>();

} // namespace kivo
