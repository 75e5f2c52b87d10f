#include "collection/CruiseStore.h"

#include "collection/QELCruiseInfo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {
// An empty label that is not null needs a place to point at.
constexpr char16_t emptyLabel[1] = {0};
constexpr size_t smallestTable = 16;
} // namespace

namespace {
// Records of one block are made in place as cruises come; the block is never zeroed first.
constexpr size_t smallBlockRecords = 128;
static_assert(alignof(QELCruiseInfo) <= alignof(std::max_align_t), "records lie on the heap's alignment");
} // namespace

CruiseStore::CruiseStore() = default;

CruiseStore::~CruiseStore()
{
    clear();
}

QStringList CruiseStore::keys() const
{
    QStringList names;
    names.reserve(size());
    for (const Entry& e : *this)
        names.append(e.label.toString());
    return names;
}

CruiseStore::Entry CruiseStore::entryAt(int32_t i) const
{
    const Slot& slot = entries[static_cast<size_t>(i)];
    return {labelOf(slot), slot.info};
}

QStringView CruiseStore::labelOf(const Slot& slot) const
{
    if (slot.nullLabel)
        return QStringView();
    if (slot.length == 0)
        return QStringView(emptyLabel, 0);
    return QStringView(labels.data() + slot.offset, static_cast<qsizetype>(slot.length));
}

uint32_t CruiseStore::hashOf(QStringView label)
{
    // FNV-1a over the code units: labels are short, and a null and an empty label are one key.
    uint32_t h = 2166136261u;
    const QChar* units = label.data();
    for (qsizetype i = 0; i < label.size(); ++i) {
        h ^= units[i].unicode();
        h *= 16777619u;
    }
    return h;
}

int32_t CruiseStore::find(QStringView label, uint32_t hash) const
{
    if (table.empty())
        return -1;
    const size_t mask = table.size() - 1;
    const size_t length = static_cast<size_t>(label.size());
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int32_t entry = table[at];
        if (entry == 0)
            return -1;
        const Slot& slot = entries[static_cast<size_t>(entry - 1)];
        if (slot.hash == hash && slot.length == length
            && (length == 0 || std::memcmp(labels.data() + slot.offset, label.data(), 2 * length) == 0))
            return entry - 1;
    }
}

QELCruiseInfo* CruiseStore::value(QStringView label) const
{
    const int32_t i = find(label, hashOf(label));
    return i < 0 ? nullptr : entries[static_cast<size_t>(i)].info;
}

void CruiseStore::growTable(size_t wanted)
{
    size_t size = smallestTable;
    while (size < 2 * wanted)
        size *= 2;
    if (size <= table.size())
        return;
    table.assign(size, 0);
    rebuildTable();
}

void CruiseStore::rebuildTable()
{
    std::fill(table.begin(), table.end(), 0);
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t at = entries[i].hash & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = static_cast<int32_t>(i + 1);
    }
}

void CruiseStore::reserve(int cruises, int64_t labelUnits)
{
    if (cruises <= 0)
        return;
    const size_t n = static_cast<size_t>(cruises);
    const size_t room = blocks.empty() ? 0 : blocks.back().size() / sizeof(QELCruiseInfo) - blockUsed;
    const size_t wanted = n > entries.size() ? n - entries.size() : 0;
    if (wanted > room + freePlaces.size())
        nextBlockRecords = std::max(nextBlockRecords, wanted - room - freePlaces.size());
    entries.reserve(n);
    order.reserve(n);
    if (labelUnits > 0)
        labels.reserve(static_cast<size_t>(labelUnits));
    growTable(n);
}

int32_t CruiseStore::addSlot(QStringView label, uint32_t hash)
{
    if (2 * (entries.size() + 1) > table.size())
        growTable(entries.size() + 1);
    const size_t length = static_cast<size_t>(label.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(label.data());
    // A label taken from this store would move with the pool as it grows.
    std::u16string copy;
    if (length > 0 && units >= labels.data() && units < labels.data() + labels.size()) {
        copy.assign(units, length);
        units = copy.data();
    }
    const size_t offset = labels.size();
    labels.insert(labels.end(), units, units + length);
    entries.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(length), hash, false, label.isNull(),
                     nullptr});
    const int32_t i = static_cast<int32_t>(entries.size() - 1);
    const size_t mask = table.size() - 1;
    size_t at = hash & mask;
    while (table[at] != 0)
        at = (at + 1) & mask;
    table[at] = i + 1;
    return i;
}

bool CruiseStore::isBefore(int32_t a, int32_t b) const
{
    // As QString compares: code unit by code unit, then the shorter first. Labels are short and mostly differ
    // early, so the units are compared here rather than through a call.
    const Slot& x = entries[static_cast<size_t>(a)];
    const Slot& y = entries[static_cast<size_t>(b)];
    const char16_t* p = labels.data() + x.offset;
    const char16_t* q = labels.data() + y.offset;
    const uint32_t n = std::min(x.length, y.length);
    for (uint32_t k = 0; k < n; ++k)
        if (p[k] != q[k])
            return p[k] < q[k];
    return x.length < y.length;
}

void CruiseStore::placeInOrder(int32_t i)
{
    // Records read from a file come in ascending order and go behind the last one.
    if (unordered || order.empty() || isBefore(order.back(), i)) {
        order.push_back(i);
        return;
    }
    order.insert(std::lower_bound(order.begin(), order.end(), i, [this](int32_t a, int32_t b) { return isBefore(a, b); }),
                 i);
}

void* CruiseStore::newRecordPlace()
{
    if (!freePlaces.empty()) {
        void* place = freePlaces.back();
        freePlaces.pop_back();
        return place;
    }
    if (blocks.empty() || blockUsed == blocks.back().size() / sizeof(QELCruiseInfo)) {
        const size_t records = std::max(smallBlockRecords, nextBlockRecords);
        blocks.emplace_back(records * sizeof(QELCruiseInfo));
        blockUsed = 0;
        nextBlockRecords = 0;
    }
    return blocks.back().data() + sizeof(QELCruiseInfo) * blockUsed++;
}

QELCruiseInfo* CruiseStore::emplace(QStringView label, QELCollectionInventory* inventory)
{
    const uint32_t hash = hashOf(label);
    if (find(label, hash) >= 0)
        return nullptr;
    void* place = newRecordPlace();
    QELCruiseInfo* info = new (place) QELCruiseInfo(inventory);
    const int32_t i = addSlot(label, hash);
    Slot& slot = entries[static_cast<size_t>(i)];
    slot.info = info;
    slot.inBlock = true;
    placeInOrder(i);
    return info;
}

void CruiseStore::insert(QStringView label, QELCruiseInfo* info)
{
    if (!info)
        return;
    const uint32_t hash = hashOf(label);
    int32_t i = find(label, hash);
    if (i >= 0) {
        // The label stays as first given, the record is replaced.
        destroy(entries[static_cast<size_t>(i)]);
    } else {
        i = addSlot(label, hash);
        placeInOrder(i);
    }
    Slot& slot = entries[static_cast<size_t>(i)];
    slot.info = info;
    slot.inBlock = false;
}

void CruiseStore::destroy(Slot& slot)
{
    if (!slot.info)
        return;
    if (slot.inBlock) {
        slot.info->~QELCruiseInfo();
        freePlaces.push_back(slot.info);
    } else {
        delete slot.info;
    }
    slot.info = nullptr;
}

void CruiseStore::removeSlot(int32_t i)
{
    order.erase(std::find(order.begin(), order.end(), i));
    for (int32_t& j : order)
        if (j > i)
            --j;
    unusedLabelUnits += entries[static_cast<size_t>(i)].length;
    entries.erase(entries.begin() + i);
    // Labels of removed cruises are dropped once they are the larger part of the pool.
    if (2 * unusedLabelUnits > labels.size()) {
        BulkVector<char16_t> kept;
        kept.reserve(labels.size() - unusedLabelUnits);
        for (Slot& slot : entries) {
            const size_t offset = kept.size();
            kept.insert(kept.end(), labels.begin() + slot.offset, labels.begin() + slot.offset + slot.length);
            slot.offset = static_cast<uint32_t>(offset);
        }
        labels.swap(kept);
        unusedLabelUnits = 0;
    }
    rebuildTable();
}

bool CruiseStore::erase(QStringView label)
{
    const int32_t i = find(label, hashOf(label));
    if (i < 0)
        return false;
    destroy(entries[static_cast<size_t>(i)]);
    removeSlot(i);
    return true;
}

bool CruiseStore::rename(QStringView from, QStringView to)
{
    const int32_t i = find(from, hashOf(from));
    const uint32_t toHash = hashOf(to);
    if (i < 0 || find(to, toHash) >= 0)
        return false;
    const Slot moved = entries[static_cast<size_t>(i)];
    // The new label may be a view of the old one in the pool, which the removal can compact.
    const QString target = to.toString();
    removeSlot(i);
    const int32_t j = addSlot(QStringView(target), toHash);
    entries[static_cast<size_t>(j)].info = moved.info;
    entries[static_cast<size_t>(j)].inBlock = moved.inBlock;
    placeInOrder(j);
    return true;
}

void CruiseStore::clear()
{
    for (Slot& slot : entries)
        destroy(slot);
    decltype(entries)().swap(entries);
    decltype(order)().swap(order);
    decltype(table)().swap(table);
    decltype(labels)().swap(labels);
    unusedLabelUnits = 0;
    std::vector<void*>().swap(freePlaces);
    std::vector<BulkVector<unsigned char>>().swap(blocks);
    blockUsed = 0;
    nextBlockRecords = 0;
    unordered = false;
}

void CruiseStore::beginUnordered()
{
    unordered = true;
}

void CruiseStore::endUnordered()
{
    if (!unordered)
        return;
    unordered = false;
    std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return isBefore(a, b); });
}
