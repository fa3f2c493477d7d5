// CStringList: the program's ordered list of strings, each with an attached
// object (a text or a 32-bit integer), kept sorted and searched by binary
// search when asked. Code tables, mail-centre lists and the recent-file list
// live in it. Positions are 0-based. Failures raise DuError 0x80040001.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace du21r {

using ListObject = std::variant<int32_t, std::u16string>;

// The text of an object: the text itself, or the decimal form of an integer.
std::u16string ObjectText(const ListObject& object);

class CStringList {
public:
    bool Sorted() const { return sorted_; }
    void Sorted(bool value);

    int32_t Add(const std::u16string& S);
    int32_t AddObject(const std::u16string& S, const ListObject& AObject);
    // The same, taking over texts the caller no longer needs.
    int32_t Add(std::u16string&& S);
    int32_t AddObject(std::u16string&& S, ListObject&& AObject);
    void Clear();
    void Delete(int32_t Index);
    void Exchange(int32_t Index1, int32_t Index2);
    bool Find(const std::u16string& S, int32_t& Index) const;
    const std::u16string& Strings(int32_t Index) const;
    void Strings(int32_t Index, const std::u16string& S);
    int32_t Capacity() const { return capacity_; }
    void Capacity(int32_t NewCapacity);
    int32_t Count() const { return count_; }
    const ListObject& GetObject(int32_t Index) const;
    int32_t IndexOf(const std::u16string& S) const;
    void Insert(int32_t Index, const std::u16string& S);
    void InsertObject(int32_t Index, const std::u16string& S, const ListObject& AObject);
    void PutObject(int32_t Index, const ListObject& AObject);
    int32_t CompareStrings(const std::u16string& S1, const std::u16string& S2) const;
    void CaseSensitive(bool value);
    // The reading half of the case flag carries this name in the system.
    bool CaseSecsitive() const { return caseSensitive_; }
    int32_t Duplicates() const { return duplicates_; }
    void Duplicates(int32_t value) { duplicates_ = value; }

    // Convenience for callers that store texts: the object as text.
    std::u16string ObjectString(int32_t Index) const { return ObjectText(GetObject(Index)); }

private:
    struct Item {
        std::u16string s;
        ListObject object;
    };

    void SwapItems(int32_t i, int32_t j);
    void GrowCapacity();
    void InsertAt(int32_t i, const std::u16string& S, const ListObject& AObject);
    void InsertAt(int32_t i, Item&& item);
    void QuickSortRange(int32_t L, int32_t R);
    // The sort itself over order[L..R], positions of entries.
    void QuickSortOrder(int32_t* order, int32_t L, int32_t R) const;
    void SortList();
    void SortUnlessSorted();
    bool SortDistinct();

    std::vector<Item> items_;  // slots 0..capacity_-1; 0..count_-1 in use
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    bool sorted_ = false;
    int32_t duplicates_ = 0;
    bool caseSensitive_ = false;
};

}  // namespace du21r
