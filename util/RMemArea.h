#pragma once

#include <cstdint>
#include <cstring>
#include <map>

// One growable memory block holding byte regions under integer indexes. Requests hand
// out regions from the start of the block upwards; place() records a region the caller
// lays out itself. Addresses stay valid only until the block is grown, resized,
// reassigned or destroyed. Regions may overlap; the arena does not check.
class RMemArea
{
public:
    RMemArea();
    // A block of byteSize bytes (none when the allocation fails) and directCount fast index slots.
    RMemArea(int byteSize, int directCount);
    RMemArea(const RMemArea& other);
    RMemArea& operator=(const RMemArea& other);
    ~RMemArea();

    // Forgets every region; the block stays. A station clears most of its areas without having used them.
    void clear()
    {
        usedSize = 0;
        lastRequest = noRequest;
        if (recorded)
            forgetRecordedRegions();
    }
    // Discards everything and allocates a fresh block; null when byteSize is 0 or memory runs out.
    char* resize(int byteSize, int directCount);
    // New direct slots, all empty; regions of the old slots are forgotten, the map stays.
    void resizeBlockArray(int directCount);

    // Resets the arena to one region of n bytes at offset 0 under index -1.
    char* request(int n)
    {
        // A station's read asks for this every time: inline while the block is big enough.
        if (n < 0 || n > blockSize || !block)
            return requestGrowing(n);
        clear();
        setRecord(-1, makeRecord(0, n));
        usedSize = n;
        lastRequest = -1;
        return block;
    }
    // n bytes for the index at the end of the used part; null (nothing recorded) when memory runs out.
    char* request(int index, int n)
    {
        if (n < 0 || !block || static_cast<int64_t>(usedSize) + n > blockSize)
            return requestGrowing(index, n);
        const int offset = usedSize;
        setRecord(index, makeRecord(offset, n));
        usedSize += n;
        lastRequest = index;
        return block + offset;
    }
    // request(index, n) for every index from first to last inclusive.
    void requestMulti(int first, int last, int n);
    // Records (offset, n) under the index; null when it does not fit in the block.
    char* place(int index, int offset, int n)
    {
        if (!block || offset < 0 || n < 0 || static_cast<int64_t>(offset) + n > blockSize)
            return nullptr;
        setRecord(index, makeRecord(offset, n));
        return block + offset;
    }
    // Records regions 0 .. count - 1 one after another from offset, lengths[i] bytes each, none where
    // lengths[i] is negative; the offset after the last, or -1 (then none of them has a region) when
    // they pass the block.
    int64_t placeSeries(const int* lengths, int count, int offset);
    // The records of regions 0 .. count - 1 into out, for restoreRegions; the end of the last byte they
    // cover, or -1 when count passes the direct slots.
    int64_t saveRegions(int64_t* out, int count) const;
    // Whether the records of regions 0 .. count - 1 are those saveRegions gave into saved (false when count passes
    // the direct slots).
    bool sameRegions(const int64_t* saved, int count) const
    {
        return count >= 0 && count <= directCount && block
            && (count == 0 || std::memcmp(directRegions, saved, sizeof(int64_t) * static_cast<size_t>(count)) == 0);
    }
    // Regions 0 .. count - 1 as saveRegions took them from an area of the same layout, with the end it
    // gave; false, nothing changed, when count passes the direct slots or the end the block.
    bool restoreRegions(const int64_t* saved, int count, int64_t end)
    {
        // One look at the end: the records are the ones saveRegions gave with it.
        if (!block || count < 0 || count > directCount || (count > 0 && !saved) || end < 0 || end > blockSize)
            return false;
        copySlots(saved, count);
        recorded = true;
        return true;
    }
    // request(n) and restoreRegions(saved, count, end) in one step, as a station's read takes each area anew:
    // the regions of the other indexes are forgotten as request(n) forgets them. Null, with the regions
    // forgotten, where either would fail. A stamp other than 0 names the saved records' contents: the caller
    // never gives it to other contents. When this area's slots were set from records of the same stamp and
    // not changed since, they are not copied again.
    [[gnu::always_inline]] char* requestWithRegions(int n, const int64_t* saved, int count, int64_t end,
                                                    uint64_t stamp = 0)
    {
        // Inline for the station's read; anything unusual takes the two steps.
        if (n < 0 || n > blockSize || !block || count <= 0 || count != directCount || !saved || end < 0
            || end > blockSize || !regionMap.empty())
            return requestWithRegionsStepwise(n, saved, count, end);
        if (stamp == 0 || stamp != slotsStamp) {
            copySlots(saved, count);
            slotsStamp = stamp;
        }
        negativeSlots[0] = makeRecord(0, n);
        negativeSlots[1] = -1;
        usedSize = n;
        lastRequest = -1;
        recorded = true;
        return block;
    }
    // Forgets the index's region; its bytes are not given back.
    void releaseRequest(int index);
    // Gives back the most recent request(index, n).
    void releaseLastRequest();

    char* blockAddress() const { return block; }
    int allocatedBytes() const { return blockSize; }
    int usedBytes() const { return usedSize; }
    // QEL::missINT32 when there is none, -1 after request(n).
    int lastRequestIndex() const { return lastRequest; }
    static constexpr int noRequest = -2147483646;
    int directSlotCount() const { return directCount; }
    // False when no index has a region (none recorded since the regions were last forgotten); true when some may.
    bool mayHoldRegions() const { return recorded; }
    // Null when the index has no region.
    char* regionAddress(int index) const
    {
        const int64_t rec = record(index);
        return rec < 0 || !block ? nullptr : block + static_cast<uint32_t>(rec);
    }
    // Byte length of the index's region, -1 when it has none.
    int regionLength(int index) const
    {
        const int64_t rec = record(index);
        return rec < 0 ? -1 : static_cast<int>(rec >> 32);
    }

    // Growth leaves room for further requests: k - 1 more of the same size (k is 3 when the block is
    // smaller than the request, else 5), at least a quarter more block; the room beyond the need is at
    // most a quarter of the need or this many bytes, whichever is larger.
    static constexpr int64_t maxPlainHeadroom = 1 << 20;

private:
    // A region record: offset in the low 32 bits, length in the high 32 bits; negative is none.
    static int64_t makeRecord(int offset, int n)
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32)
                                    | static_cast<uint32_t>(offset));
    }
    int64_t record(int index) const
    {
        if (index >= 0 && index < directCount)
            return directRegions[index];
        return index < 0 && index >= -negativeSlotCount ? negativeSlots[-1 - index] : mappedRecord(index);
    }
    int64_t mappedRecord(int index) const;
    void setRecord(int index, int64_t value)
    {
        recorded = true;
        if (index >= 0 && index < directCount) {
            directRegions[index] = value;
            slotsStamp = 0;
        } else if (index < 0 && index >= -negativeSlotCount)
            negativeSlots[-1 - index] = value;
        else
            regionMap[index] = value;
    }
    // Slots 0 .. count - 1 from saved, count within the direct slots.
    void copySlots(const int64_t* saved, int count)
    {
        if (count <= 0)
            return;
        std::memcpy(directRegions, saved, sizeof(int64_t) * static_cast<size_t>(count));
        slotsStamp = 0;
    }
    char* requestWithRegionsStepwise(int n, const int64_t* saved, int count, int64_t end);
    bool growFor(int n);
    char* requestGrowing(int n);
    char* requestGrowing(int index, int n);
    void newSlots(int count);
    void forgetRegions() { clear(); }
    void forgetRecordedRegions();

    char* block = nullptr;
    int blockSize = 0;
    int usedSize = 0;
    int lastRequest;
    int directCount = 0;
    int64_t* directRegions = nullptr;
    // Indexes -1 (the whole block of request(n)) and -2 (a station's sample flags) are asked for every
    // station: they have slots of their own instead of map entries.
    static constexpr int negativeSlotCount = 2;
    int64_t negativeSlots[negativeSlotCount] = {-1, -1};
    std::map<int, int64_t> regionMap;
    // Whether a region may be recorded since the regions were last forgotten.
    bool recorded = false;
    // The stamp of the saved records the direct slots were last set from, 0 when they changed since.
    uint64_t slotsStamp = 0;
};
