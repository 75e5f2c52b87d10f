#include "util/RMemArea.h"

#include "util/QEL.h"

static_assert(RMemArea::noRequest == QEL::missINT32, "no request index is the missing int32");

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

RMemArea::RMemArea() : lastRequest(QEL::missINT32) { }

RMemArea::RMemArea(int byteSize, int directCount) : lastRequest(QEL::missINT32)
{
    newSlots(directCount);
    if (byteSize > 0) {
        block = static_cast<char*>(std::malloc(static_cast<size_t>(byteSize)));
        blockSize = block ? byteSize : 0;
    }
}

RMemArea::RMemArea(const RMemArea& other) : lastRequest(QEL::missINT32)
{
    *this = other;
}

RMemArea& RMemArea::operator=(const RMemArea& other)
{
    if (this == &other)
        return *this;
    newSlots(other.directCount);
    if (directCount > 0) {
        std::memcpy(directRegions, other.directRegions, sizeof(int64_t) * static_cast<size_t>(directCount));
        slotsStamp = 0;
    }
    std::fill(std::begin(negativeSlots), std::end(negativeSlots), -1);
    regionMap.clear();
    usedSize = 0;
    lastRequest = QEL::missINT32;

    char* grown = nullptr;
    if (other.blockSize > 0)
        grown = static_cast<char*>(std::realloc(block, static_cast<size_t>(other.blockSize)));
    if (!grown) {
        std::free(block);
        block = nullptr;
        blockSize = 0;
        for (int i = 0; i < directCount; ++i)
            directRegions[i] = -1;
        return *this;
    }
    block = grown;
    blockSize = other.blockSize;
    usedSize = other.usedSize;
    lastRequest = other.lastRequest;
    regionMap = other.regionMap;
    std::copy(std::begin(other.negativeSlots), std::end(other.negativeSlots), std::begin(negativeSlots));
    recorded = other.recorded;

    // Placed regions may lie beyond the used part; their bytes travel too.
    int64_t end = usedSize;
    auto extend = [&end](int64_t rec) {
        if (rec >= 0)
            end = std::max(end, static_cast<int64_t>(static_cast<uint32_t>(rec)) + (rec >> 32));
    };
    for (int i = 0; i < directCount; ++i)
        extend(directRegions[i]);
    for (const int64_t rec : negativeSlots)
        extend(rec);
    for (const auto& entry : regionMap)
        extend(entry.second);
    end = std::min<int64_t>(end, blockSize);
    if (end > 0 && other.block)
        std::memcpy(block, other.block, static_cast<size_t>(end));
    return *this;
}

RMemArea::~RMemArea()
{
    std::free(block);
    delete[] directRegions;
}

void RMemArea::newSlots(int count)
{
    delete[] directRegions;
    directRegions = nullptr;
    directCount = 0;
    slotsStamp = 0;
    if (count > 0) {
        directRegions = new int64_t[count];
        directCount = count;
        for (int i = 0; i < count; ++i)
            directRegions[i] = -1;
    }
}

void RMemArea::forgetRecordedRegions()
{
    recorded = false;
    // A station's double areas are forgotten for every station read: the usual few slots in two stores of
    // fixed size each, without a call.
    static const int64_t none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    if (directCount >= 4 && directCount <= 8) {
        std::memcpy(directRegions, none, 32);
        std::memcpy(directRegions + directCount - 4, none, 32);
    } else if (directCount > 8 && directCount <= 16) {
        std::memcpy(directRegions, none, 64);
        std::memcpy(directRegions + directCount - 8, none, 64);
    } else {
        for (int i = 0; i < directCount; ++i)
            directRegions[i] = -1;
    }
    slotsStamp = 0;
    std::fill(std::begin(negativeSlots), std::end(negativeSlots), -1);
    // Entries are emptied, not erased, so that reuse after clear() allocates nothing.
    for (auto& entry : regionMap)
        entry.second = -1;
}

char* RMemArea::resize(int byteSize, int count)
{
    newSlots(count);
    std::free(block);
    block = nullptr;
    blockSize = 0;
    regionMap.clear();
    std::fill(std::begin(negativeSlots), std::end(negativeSlots), -1);
    usedSize = 0;
    lastRequest = QEL::missINT32;
    if (byteSize > 0) {
        block = static_cast<char*>(std::malloc(static_cast<size_t>(byteSize)));
        blockSize = block ? byteSize : 0;
    }
    return block;
}

void RMemArea::resizeBlockArray(int count)
{
    newSlots(count);
}

int64_t RMemArea::mappedRecord(int index) const
{
    const auto it = regionMap.find(index);
    return it == regionMap.end() ? -1 : it->second;
}

// Makes room for n more bytes after the used part. A failed growth keeps the old block
// and its contents, so the regions already handed out stay readable.
bool RMemArea::growFor(int n)
{
    if (n < 0)
        return false;
    const int64_t need = static_cast<int64_t>(usedSize) + n;
    if (need <= blockSize)
        return block != nullptr;
    if (need > INT_MAX)
        return false;
    // The room beyond the need is k - 1 further requests, but no more than a quarter of the need
    // (at least one MiB): tripling a big request would take three times the memory it asks for.
    const int64_t k = blockSize < n ? 3 : 5;
    const int64_t headroom = std::min((k - 1) * n, std::max(need / 4, maxPlainHeadroom));
    const int64_t byRatio = static_cast<int64_t>(blockSize * 1.25);
    int64_t newSize = std::min<int64_t>(std::max(need + headroom, byRatio), INT_MAX);
    char* grown = static_cast<char*>(std::realloc(block, static_cast<size_t>(newSize)));
    // Memory too short for the room may still hold the need itself.
    if (!grown && newSize > need) {
        newSize = need;
        grown = static_cast<char*>(std::realloc(block, static_cast<size_t>(newSize)));
    }
    if (!grown)
        return false;
    block = grown;
    blockSize = static_cast<int>(newSize);
    return true;
}

char* RMemArea::requestGrowing(int n)
{
    forgetRegions();
    if (!growFor(n))
        return nullptr;
    setRecord(-1, makeRecord(0, n));
    usedSize = n;
    lastRequest = -1;
    return block;
}

char* RMemArea::requestGrowing(int index, int n)
{
    if (!growFor(n))
        return nullptr;
    const int offset = usedSize;
    setRecord(index, makeRecord(offset, n));
    usedSize += n;
    lastRequest = index;
    return block + offset;
}

char* RMemArea::requestWithRegionsStepwise(int n, const int64_t* saved, int count, int64_t end)
{
    char* whole = request(n);
    if (whole && restoreRegions(saved, count, end))
        return whole;
    clear();
    return nullptr;
}

void RMemArea::requestMulti(int first, int last, int n)
{
    for (int64_t index = first; index <= last; ++index)
        request(static_cast<int>(index), n);
}

int64_t RMemArea::placeSeries(const int* lengths, int count, int offset)
{
    if (!block || offset < 0 || count < 0 || (count > 0 && !lengths))
        return -1;
    // One pass that records as it goes: a station's read lays out every region so, and a series past the
    // block is rare enough to be taken back afterwards.
    const int direct = std::min(count, directCount);
    int64_t at = offset;
    for (int i = 0; i < direct; ++i) {
        const int n = lengths[i];
        directRegions[i] = n < 0 ? -1 : makeRecord(static_cast<int>(at), n);
        at += std::max(n, 0);
    }
    if (direct > 0)
        slotsStamp = 0;
    for (int i = direct; i < count; ++i) {
        const int n = lengths[i];
        if (n >= 0)
            setRecord(i, makeRecord(static_cast<int>(at), n));
        else
            releaseRequest(i);
        at += std::max(n, 0);
    }
    recorded = true;
    if (at <= blockSize)
        return at;
    for (int i = 0; i < count; ++i)
        releaseRequest(i);
    return -1;
}

int64_t RMemArea::saveRegions(int64_t* out, int count) const
{
    if (count < 0 || count > directCount || (count > 0 && !out))
        return -1;
    int64_t end = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t rec = directRegions[i];
        out[i] = rec;
        if (rec >= 0)
            end = std::max(end, static_cast<int64_t>(static_cast<uint32_t>(rec)) + (rec >> 32));
    }
    return end;
}

void RMemArea::releaseRequest(int index)
{
    if (index >= 0 && index < directCount) {
        directRegions[index] = -1;
        slotsStamp = 0;
    } else if (index < 0 && index >= -negativeSlotCount) {
        negativeSlots[-1 - index] = -1;
    } else {
        const auto it = regionMap.find(index);
        if (it != regionMap.end())
            it->second = -1;
    }
}

void RMemArea::releaseLastRequest()
{
    if (lastRequest < 0)
        return;
    const int64_t rec = record(lastRequest);
    if (rec < 0)
        return;
    usedSize = static_cast<int>(static_cast<uint32_t>(rec));
    releaseRequest(lastRequest);
    lastRequest = QEL::missINT32;
}


