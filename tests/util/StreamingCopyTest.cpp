#include "util/StreamingCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(StreamingCopy, CopiesEveryByteAtAnyPlaceAndLengthAndNothingBeside)
{
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 127, 1000, 100003};
    std::vector<char> source(100003 + 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 31 + 7);
    for (size_t n : lengths)
        for (size_t to = 0; to < 18; ++to)
            for (size_t from : {size_t(0), size_t(3)}) {
                std::vector<char> dest(n + 64, '\x55');
                copyPastCache(dest.data() + to, source.data() + from, n);
                ASSERT_EQ(std::memcmp(dest.data() + to, source.data() + from, n), 0) << n << " to " << to;
                for (size_t i = 0; i < dest.size(); ++i) {
                    if (i < to || i >= to + n) {
                        ASSERT_EQ(dest[i], '\x55') << n << " to " << to << ", byte " << i;
                    }
                }
            }
}
