#include "util/RandomSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The private sequence must give the C library's numbers, so that results drawn from it stay
// reproducible, without touching the process-wide generator.
TEST(RandomSequence, SameNumbersAsTheLibraryGenerator)
{
    for (unsigned seed : {1u, 2u, 4711u}) {
        std::srand(seed);
        RandomSequence sequence(seed);
        int differences = 0;
        for (int i = 0; i < 5000; ++i)
            differences += std::rand() != sequence.next();
        EXPECT_EQ(differences, 0) << seed;
    }
    std::srand(99);
    const int expected = std::rand();
    std::srand(99);
    RandomSequence other(1);
    for (int i = 0; i < 10; ++i)
        other.next();
    EXPECT_EQ(std::rand(), expected);
}
