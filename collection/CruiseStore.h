#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "util/BulkAllocator.h"

#include <cstdint>
#include <memory>
#include <vector>

class QELCollectionInventory;
class QELCruiseInfo;

// The cruise records of an inventory by label, iterated in ascending label order (as QString compares).
// An inventory holds tens of thousands of cruises and reads them all at every open, so nothing here is made
// per cruise: the records lie side by side in blocks, the labels in one pool of UTF-16 units, and a hash
// table and a sorted index of entry numbers find them. Records keep their address while they are in the store.
// The large parts are bulk arrays, so that an inventory read again reuses the memory of the last one.
// A label past every label held cannot be held already: such labels (a file read in order) are appended without
// hashing, and the table is made at the first look-up that needs it. Look-ups therefore change hidden state and,
// like any other use, must not run on several threads at once.
class CruiseStore
{
public:
    struct Entry
    {
        // Valid until the store next changes.
        QStringView label;
        QELCruiseInfo* info;
    };

    class const_iterator
    {
    public:
        const_iterator(const CruiseStore* store, const int32_t* at) : store(store), at(at) { }
        Entry operator*() const { return store->entryAt(*at); }
        QStringView key() const { return store->entryAt(*at).label; }
        QELCruiseInfo* value() const { return store->entryAt(*at).info; }
        const_iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at == other.at; }
        bool operator!=(const const_iterator& other) const { return at != other.at; }

    private:
        const CruiseStore* store;
        const int32_t* at;
    };

    CruiseStore();
    CruiseStore(const CruiseStore&) = delete;
    CruiseStore& operator=(const CruiseStore&) = delete;
    ~CruiseStore();

    int size() const { return static_cast<int>(order.size()); }
    bool isEmpty() const { return order.empty(); }
    const_iterator begin() const { return const_iterator(this, order.data()); }
    const_iterator end() const { return const_iterator(this, order.data() + order.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // Ascending.
    QStringList keys() const;
    // Null for an unknown label.
    QELCruiseInfo* value(QStringView label) const;
    bool contains(QStringView label) const { return value(label) != nullptr; }

    // Room for so many cruises and label units in all, so that reading a file grows nothing (the table included).
    void reserve(int cruises, int64_t labelUnits);
    // A new empty record of the inventory under the label, made in the store's blocks; null when the label is taken.
    QELCruiseInfo* emplace(QStringView label, QELCollectionInventory* inventory);
    // The record under the label, or (made set) a new empty one made as emplace makes it; the label is hashed once.
    QELCruiseInfo* findOrEmplace(QStringView label, QELCollectionInventory* inventory, bool& made);
    // Takes over a record made elsewhere (a derived one); a record under the same label is destroyed first.
    void insert(QStringView label, QELCruiseInfo* info);
    // The record under the label is destroyed; false when there is none.
    bool erase(QStringView label);
    // The record moves to the new label; false when from is unknown or to is taken.
    bool rename(QStringView from, QStringView to);
    void clear();

    // Between these, new labels are not yet placed in order and the store is not iterated: a rebuild that finds
    // its cruises in any order then pays one sort instead of a shift of the index per cruise.
    void beginUnordered();
    void endUnordered();

    // A reload of a file that holds the labels in label order. The store is emptied; the pool of labelUnits units
    // is returned, to be filled label by label as the cruises come.
    char16_t* beginRead(int cruises, size_t labelUnits);
    // The next cruise of such a read: the next length units of the pool (none, a null label, for null). Returns
    // where its record is to be made (in the store's blocks) and handed in by tookRead; null (nothing taken) when
    // the label runs past the pool or does not sort after the one before. endRead tells whether every unit was taken.
    void* appendRead(uint32_t length, bool null);
    void tookRead(QELCruiseInfo* info) { entries.back().info = info; }
    bool endRead() const { return readNext == labelsUsed; }

private:
    struct Slot
    {
        uint32_t offset;
        uint32_t length;
        // Set while the table is made.
        mutable uint32_t hash;
        // Whether the record lies in the blocks or was handed over.
        bool inBlock;
        // A null label is stored apart from an empty one: the file tells them apart.
        bool nullLabel;
        QELCruiseInfo* info;
    };

    Entry entryAt(int32_t i) const;
    QStringView labelOf(const Slot& slot) const;
    static uint32_t hashOf(QStringView label);
    // The slot of the label, or -1; makes the table first when there is none.
    int32_t find(QStringView label) const;
    // The same with the label's hash given.
    int32_t find(QStringView label, uint32_t hash) const;
    // Whether the label cannot be held because it sorts after every label held.
    bool isPastLast(QStringView label) const;
    // Appends the slot for a label not held; its record is set by the caller.
    int32_t addSlot(QStringView label);
    // The same with the label's hash known, so that it is not hashed again for the table.
    int32_t addSlot(QStringView label, uint32_t hash);
    // Whether the label of entry a comes before that of entry b.
    bool isBefore(int32_t a, int32_t b) const;
    // pastLast: the label is known to sort after every other.
    void placeInOrder(int32_t i, bool pastLast);
    // The table of every slot, sized for the entries or the room reserved, whichever is more.
    void makeTable() const;
    void putInTable(int32_t i) const;
    void dropTable();
    // The record goes; destroy also keeps its place for the next one and empties the slot.
    static void dispose(Slot& slot);
    void destroy(Slot& slot);
    // Removes slot i from every index; its record is the caller's.
    void removeSlot(int32_t i);
    void* newRecordPlace();

    BulkVector<Slot> entries;
    // Slot numbers in ascending label order.
    BulkVector<int32_t> order;
    // Open addressing, slot number + 1, 0 empty; a power of two, at most half full. Empty until a look-up needs it.
    mutable BulkVector<int32_t> table;
    // Cruises the table is made for at least, as reserved.
    size_t tableRoom = 0;
    // Sized as the room there is, so that a label is only copied in; the first labelsUsed units are taken.
    BulkVector<char16_t> labels;
    size_t labelsUsed = 0;
    size_t unusedLabelUnits = 0;
    // Room for records, each block made whole at once and never grown; records of the last one in use.
    std::vector<BulkVector<unsigned char>> blocks;
    size_t blockUsed = 0;
    // Records the next block makes room for: what a reserve asked beyond the room there is, else a small block.
    size_t nextBlockRecords = 0;
    std::vector<void*> freePlaces;
    bool unordered = false;
    // The next label unit of a read.
    size_t readNext = 0;
};
