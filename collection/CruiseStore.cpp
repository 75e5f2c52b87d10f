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
constexpr size_t smallestPool = 256;

// As QString compares: code unit by code unit, then the shorter first. Labels are short and mostly differ early,
// so the units are compared here rather than through a call.
bool unitsBefore(const char16_t* p, size_t np, const char16_t* q, size_t nq)
{
    const size_t n = std::min(np, nq);
    size_t k = 0;
    // Labels read in order share long prefixes with the one before: those go four units at a time.
    for (; k + 4 <= n; k += 4) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, p + k, sizeof a);
        std::memcpy(&b, q + k, sizeof b);
        if (a != b)
            break;
    }
    for (; k < n; ++k)
        if (p[k] != q[k])
            return p[k] < q[k];
    return np < nq;
}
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

int32_t CruiseStore::find(QStringView label) const
{
    return entries.empty() ? -1 : find(label, hashOf(label));
}

int32_t CruiseStore::find(QStringView label, uint32_t hash) const
{
    if (entries.empty())
        return -1;
    if (table.empty())
        makeTable();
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

bool CruiseStore::isPastLast(QStringView label) const
{
    if (unordered)
        return false;
    if (order.empty())
        return true;
    const Slot& last = entries[static_cast<size_t>(order.back())];
    return unitsBefore(labels.data() + last.offset, last.length, reinterpret_cast<const char16_t*>(label.data()),
                       static_cast<size_t>(label.size()));
}

QELCruiseInfo* CruiseStore::value(QStringView label) const
{
    const int32_t i = find(label);
    return i < 0 ? nullptr : entries[static_cast<size_t>(i)].info;
}

void CruiseStore::makeTable() const
{
    // A table made before holds every slot's hash already.
    const bool hashed = !table.empty();
    size_t size = smallestTable;
    while (size < 2 * std::max(entries.size(), tableRoom))
        size *= 2;
    table.assign(size, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!hashed)
            entries[i].hash = hashOf(labelOf(entries[i]));
        putInTable(static_cast<int32_t>(i));
    }
}

void CruiseStore::putInTable(int32_t i) const
{
    const size_t mask = table.size() - 1;
    size_t at = entries[static_cast<size_t>(i)].hash & mask;
    while (table[at] != 0)
        at = (at + 1) & mask;
    table[at] = i + 1;
}

void CruiseStore::dropTable()
{
    // The capacity stays for the next one.
    table.clear();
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
    if (labelUnits > 0 && labels.size() < static_cast<size_t>(labelUnits))
        labels.resize(static_cast<size_t>(labelUnits));
    tableRoom = std::max(tableRoom, n);
    if (!table.empty() && 2 * n > table.size())
        makeTable();
}

int32_t CruiseStore::addSlot(QStringView label)
{
    return addSlot(label, table.empty() ? 0 : hashOf(label));
}

int32_t CruiseStore::addSlot(QStringView label, uint32_t hash)
{
    const size_t length = static_cast<size_t>(label.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(label.data());
    // A label taken from this store would move with the pool as it grows.
    std::u16string copy;
    if (length > 0 && units >= labels.data() && units < labels.data() + labelsUsed) {
        copy.assign(units, length);
        units = copy.data();
    }
    const size_t offset = labelsUsed;
    if (offset + length > labels.size())
        labels.resize(std::max({offset + length, 2 * labels.size(), smallestPool}));
    if (length > 0)
        std::memcpy(labels.data() + offset, units, 2 * length);
    labelsUsed += length;
    // Set field by field where it lies: a slot put together aside and copied in whole would wait for its parts.
    entries.emplace_back();
    Slot& slot = entries.back();
    slot.offset = static_cast<uint32_t>(offset);
    slot.length = static_cast<uint32_t>(length);
    slot.hash = 0;
    slot.inBlock = false;
    slot.nullLabel = label.isNull();
    slot.info = nullptr;
    const int32_t i = static_cast<int32_t>(entries.size() - 1);
    if (!table.empty()) {
        slot.hash = hash;
        if (2 * entries.size() > table.size())
            makeTable();
        else
            putInTable(i);
    }
    return i;
}

bool CruiseStore::isBefore(int32_t a, int32_t b) const
{
    const Slot& x = entries[static_cast<size_t>(a)];
    const Slot& y = entries[static_cast<size_t>(b)];
    return unitsBefore(labels.data() + x.offset, x.length, labels.data() + y.offset, y.length);
}

void CruiseStore::placeInOrder(int32_t i, bool pastLast)
{
    // Records read from a file come in ascending order and go behind the last one.
    if (pastLast || unordered || order.empty() || isBefore(order.back(), i)) {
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
    const bool pastLast = isPastLast(label);
    if (!pastLast && find(label) >= 0)
        return nullptr;
    void* place = newRecordPlace();
    QELCruiseInfo* info = new (place) QELCruiseInfo(inventory);
    const int32_t i = addSlot(label);
    Slot& slot = entries[static_cast<size_t>(i)];
    slot.info = info;
    slot.inBlock = true;
    placeInOrder(i, pastLast);
    return info;
}

QELCruiseInfo* CruiseStore::findOrEmplace(QStringView label, QELCollectionInventory* inventory, bool& made)
{
    made = false;
    const bool pastLast = isPastLast(label);
    const uint32_t hash = hashOf(label);
    if (!pastLast) {
        const int32_t found = find(label, hash);
        if (found >= 0)
            return entries[static_cast<size_t>(found)].info;
    }
    void* place = newRecordPlace();
    QELCruiseInfo* info = new (place) QELCruiseInfo(inventory);
    const int32_t i = addSlot(label, hash);
    Slot& slot = entries[static_cast<size_t>(i)];
    slot.info = info;
    slot.inBlock = true;
    placeInOrder(i, pastLast);
    made = true;
    return info;
}

void CruiseStore::insert(QStringView label, QELCruiseInfo* info)
{
    if (!info)
        return;
    const bool pastLast = isPastLast(label);
    int32_t i = pastLast ? -1 : find(label);
    if (i >= 0) {
        // The label stays as first given, the record is replaced.
        destroy(entries[static_cast<size_t>(i)]);
    } else {
        i = addSlot(label);
        placeInOrder(i, pastLast);
    }
    Slot& slot = entries[static_cast<size_t>(i)];
    slot.info = info;
    slot.inBlock = false;
}

void CruiseStore::dispose(Slot& slot)
{
    if (!slot.info)
        return;
    if (slot.inBlock)
        slot.info->~QELCruiseInfo();
    else
        delete slot.info;
}

void CruiseStore::destroy(Slot& slot)
{
    dispose(slot);
    if (slot.info && slot.inBlock)
        freePlaces.push_back(slot.info);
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
    if (2 * unusedLabelUnits > labelsUsed) {
        BulkVector<char16_t> kept(labelsUsed - unusedLabelUnits);
        size_t offset = 0;
        for (Slot& slot : entries) {
            std::copy_n(labels.data() + slot.offset, slot.length, kept.data() + offset);
            slot.offset = static_cast<uint32_t>(offset);
            offset += slot.length;
        }
        labels.swap(kept);
        labelsUsed = offset;
        unusedLabelUnits = 0;
    }
    // Every later slot moved down by one.
    dropTable();
}

bool CruiseStore::erase(QStringView label)
{
    const int32_t i = find(label);
    if (i < 0)
        return false;
    destroy(entries[static_cast<size_t>(i)]);
    removeSlot(i);
    return true;
}

bool CruiseStore::rename(QStringView from, QStringView to)
{
    const int32_t i = find(from);
    if (i < 0 || find(to) >= 0)
        return false;
    const Slot moved = entries[static_cast<size_t>(i)];
    // The new label may be a view of the old one in the pool, which the removal can compact.
    const QString target = to.toString();
    removeSlot(i);
    const int32_t j = addSlot(QStringView(target));
    entries[static_cast<size_t>(j)].info = moved.info;
    entries[static_cast<size_t>(j)].inBlock = moved.inBlock;
    placeInOrder(j, false);
    return true;
}

void CruiseStore::clear()
{
    // Nothing is kept for reuse: every place goes with its block.
    for (Slot& slot : entries)
        dispose(slot);
    decltype(entries)().swap(entries);
    decltype(order)().swap(order);
    decltype(table)().swap(table);
    tableRoom = 0;
    decltype(labels)().swap(labels);
    labelsUsed = 0;
    unusedLabelUnits = 0;
    std::vector<void*>().swap(freePlaces);
    std::vector<BulkVector<unsigned char>>().swap(blocks);
    blockUsed = 0;
    nextBlockRecords = 0;
    unordered = false;
    readNext = 0;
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
    // Sorted by the first four units taken as one number (a zero past the end, so that a shorter label comes
    // first), the labels themselves compared only where those agree: a rebuild sorts its ten thousand cruises after
    // its pass has pushed every slot and label out of the cache, and the numbers lie side by side.
    struct Keyed
    {
        uint64_t key;
        int32_t slot;
    };
    std::vector<Keyed> keyed(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const Slot& slot = entries[static_cast<size_t>(order[k])];
        const char16_t* units = labels.data() + slot.offset;
        uint64_t key = 0;
        for (size_t j = 0; j < 4; ++j)
            key = key << 16 | (j < slot.length ? units[j] : 0u);
        keyed[k] = {key, order[k]};
    }
    std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : isBefore(a.slot, b.slot);
    });
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = keyed[k].slot;
}

char16_t* CruiseStore::beginRead(int cruises, size_t labelUnits)
{
    clear();
    if (cruises <= 0)
        return nullptr;
    const size_t n = static_cast<size_t>(cruises);
    entries.reserve(n);
    order.reserve(n);
    tableRoom = n;
    labels.resize(std::max<size_t>(labelUnits, 1));
    labelsUsed = labelUnits;
    nextBlockRecords = n;
    return labels.data();
}

void* CruiseStore::appendRead(uint32_t length, bool null)
{
    // The labels tile the pool in order: each removal's count of unused units then stays true.
    if (length > labelsUsed - readNext || (null && length != 0))
        return nullptr;
    const size_t offset = readNext;
    if (!order.empty()) {
        const Slot& last = entries[static_cast<size_t>(order.back())];
        if (!unitsBefore(labels.data() + last.offset, last.length, labels.data() + offset, length))
            return nullptr;
    }
    readNext += length;
    entries.emplace_back();
    Slot& slot = entries.back();
    slot.offset = static_cast<uint32_t>(offset);
    slot.length = length;
    slot.hash = 0;
    slot.inBlock = true;
    slot.nullLabel = null;
    // Until the record is handed in, the slot has none to dispose of.
    slot.info = nullptr;
    order.push_back(static_cast<int32_t>(entries.size() - 1));
    return newRecordPlace();
}
