#include "core/cstring_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/du_error.h"

namespace du21r {
namespace {

// num / den of non-negative numbers rounded to the nearest integer, an exact
// half going to the even neighbour. It is the midpoint rule of the binary
// search and the sort (which fixes the probe order and so which equal entry a
// search hits) and the growth rule of large lists.
int32_t DivRoundedEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0)) ++q;
    return static_cast<int32_t>(q);
}

int32_t HalfRoundedEven(int64_t sum) { return DivRoundedEven(sum, 2); }

// Case folding of the case-insensitive mode. It is deliberately small and the
// same on every machine (no locale): the ASCII letters A-Z and the full-width
// Latin letters Ａ-Ｚ (U+FF21-U+FF3A) fold to their lower-case forms; every other
// character, half-width and full-width forms and kana included, stands for
// itself. Folded texts are then compared code unit by code unit.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + (u'a' - u'A'));
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
    return c;
}

// Binary comparison of two texts, code unit by code unit. Four units are
// compared at a time until two differ, which matters for long lists of texts
// sharing long beginnings (telephone numbers).
int32_t CompareExact(const std::u16string& S1, const std::u16string& S2) {
    const size_t n = std::min(S1.size(), S2.size());
    const char16_t* a = S1.data();
    const char16_t* b = S2.data();
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        uint64_t x, y;
        std::memcpy(&x, a + k, sizeof x);
        std::memcpy(&y, b + k, sizeof y);
        if (x != y) break;
    }
    for (; k < n; ++k)
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    if (S1.size() == S2.size()) return 0;
    return S1.size() < S2.size() ? -1 : 1;
}

}  // namespace

std::u16string ObjectText(const ListObject& object) {
    if (const auto* text = std::get_if<std::u16string>(&object)) return *text;
    std::string digits = std::to_string(std::get<int32_t>(object));
    return std::u16string(digits.begin(), digits.end());
}

void CStringList::Sorted(bool value) {
    if (value == sorted_) return;
    if (value) SortUnlessSorted();
    sorted_ = value;
}

int32_t CStringList::Add(const std::u16string& S) { return AddObject(S, int32_t{1}); }

int32_t CStringList::Add(std::u16string&& S) { return AddObject(std::move(S), int32_t{1}); }

int32_t CStringList::AddObject(std::u16string&& S, ListObject&& AObject) {
    if (sorted_) return AddObject(static_cast<const std::u16string&>(S), static_cast<const ListObject&>(AObject));
    const int32_t i = count_;
    InsertAt(i, Item{std::move(S), std::move(AObject)});
    return i;
}

int32_t CStringList::AddObject(const std::u16string& S, const ListObject& AObject) {
    int32_t i;
    if (sorted_) {
        if (Find(S, i)) {
            if (duplicates_ == 1) return i;
            if (duplicates_ == 2) RaiseObjectError("CStringList.AddObject", u"duplicates error");
        }
    } else {
        i = count_;
    }
    InsertAt(i, S, AObject);
    return i;
}

void CStringList::Clear() {
    if (count_ == 0) return;
    items_.clear();
    items_.shrink_to_fit();
    count_ = 0;
    capacity_ = 0;
}

void CStringList::Delete(int32_t Index) {
    if (Index < 0 || Index >= count_) RaiseObjectError("CStringList.Delete", u"Index Error");
    std::move(items_.begin() + Index + 1, items_.begin() + count_, items_.begin() + Index);
    --count_;
    items_[count_] = Item{};
}

void CStringList::Exchange(int32_t Index1, int32_t Index2) {
    if (Index1 < 0 || Index1 >= count_) RaiseObjectError("CStringList.Exchange", u"Index1 Error");
    if (Index2 < 0 || Index2 >= count_) RaiseObjectError("CStringList.Exchange", u"Index2 Error");
    SwapItems(Index1, Index2);
}

bool CStringList::Find(const std::u16string& S, int32_t& Index) const {
    int32_t L = 0;
    int32_t H = count_ - 1;
    bool found = false;
    while (L <= H) {
        int32_t M = HalfRoundedEven(int64_t{L} + H);
        int32_t c = CompareStrings(items_[M].s, S);
        if (c < 0) {
            L = M + 1;
        } else {
            H = M - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != 0) L = M;
            }
        }
    }
    Index = L;
    return found;
}

const std::u16string& CStringList::Strings(int32_t Index) const {
    if (Index < 0 || Index >= count_) RaiseObjectError("CStringList.Get", u"Index Error");
    return items_[Index].s;
}

void CStringList::Strings(int32_t Index, const std::u16string& S) {
    if (sorted_) RaiseObjectError("CStringList.Put", u"Can't Put In Sorted List");
    if (Index < 0 || Index >= count_) RaiseObjectError("CStringList.Put", u"Index Error");
    items_[Index].s = S;
}

void CStringList::Capacity(int32_t NewCapacity) {
    // Callers never shrink below the entries in use; should one try, the
    // entries are kept rather than cut off.
    int32_t n = std::max(NewCapacity, count_);
    items_.resize(static_cast<size_t>(n));
    capacity_ = n;
}

const ListObject& CStringList::GetObject(int32_t Index) const {
    if (Index < 0 || Index >= count_) RaiseObjectError("CStringList.GetObject", u"Index Error");
    return items_[Index].object;
}

int32_t CStringList::IndexOf(const std::u16string& S) const {
    if (sorted_) {
        int32_t i;
        return Find(S, i) ? i : -1;
    }
    for (int32_t i = 0; i < count_; ++i)
        if (CompareStrings(items_[i].s, S) == 0) return i;
    return -1;
}

void CStringList::Insert(int32_t Index, const std::u16string& S) { InsertObject(Index, S, int32_t{1}); }

void CStringList::InsertObject(int32_t Index, const std::u16string& S, const ListObject& AObject) {
    if (sorted_) RaiseObjectError("CStringList.InsertObject", u"Can't Insert Object In Sorted List");
    if (Index < 0 || Index > count_) RaiseObjectError("CStringList.InsertObject", u"Index Error");
    InsertAt(Index, S, AObject);
}

void CStringList::PutObject(int32_t Index, const ListObject& AObject) {
    if (Index < 0 || Index >= count_) RaiseObjectError("CStringList.PutObject", u"Index Error");
    items_[Index].object = AObject;
}

int32_t CStringList::CompareStrings(const std::u16string& S1, const std::u16string& S2) const {
    if (caseSensitive_) return CompareExact(S1, S2);
    size_t n = std::min(S1.size(), S2.size());
    for (size_t k = 0; k < n; ++k) {
        char16_t a = FoldCase(S1[k]);
        char16_t b = FoldCase(S2[k]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (S1.size() == S2.size()) return 0;
    return S1.size() < S2.size() ? -1 : 1;
}

void CStringList::CaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    if (sorted_ && count_ > 1) QuickSortRange(0, count_ - 1);
}

void CStringList::SwapItems(int32_t i, int32_t j) { std::swap(items_[i], items_[j]); }

void CStringList::GrowCapacity() {
    int32_t delta;
    if (capacity_ < 9)
        delta = 4;
    else if (capacity_ <= 64)
        delta = 16;
    else
        delta = DivRoundedEven(capacity_, 4);
    Capacity(capacity_ + delta);
}

void CStringList::InsertAt(int32_t i, const std::u16string& S, const ListObject& AObject) {
    InsertAt(i, Item{S, AObject});
}

void CStringList::InsertAt(int32_t i, Item&& item) {
    if (count_ == capacity_) GrowCapacity();
    std::move_backward(items_.begin() + i, items_.begin() + count_, items_.begin() + count_ + 1);
    items_[static_cast<size_t>(i)] = std::move(item);
    ++count_;
}

// The sort works on the positions of the entries rather than on the entries
// themselves: it makes exactly the comparisons and exchanges of the in-place
// sort, so equal strings end in the same order, but an exchange moves two
// integers instead of two texts with their objects. The entries are moved
// once, into their final places, at the end.
void CStringList::QuickSortRange(int32_t L, int32_t R) {
    if (R <= L) return;
    std::vector<int32_t> order(static_cast<size_t>(R) + 1);
    for (int32_t k = 0; k <= R; ++k) order[static_cast<size_t>(k)] = k;
    QuickSortOrder(order.data(), L, R);
    std::vector<Item> sorted;
    sorted.reserve(static_cast<size_t>(R - L + 1));
    for (int32_t k = L; k <= R; ++k) sorted.push_back(std::move(items_[static_cast<size_t>(order[static_cast<size_t>(k)])]));
    std::move(sorted.begin(), sorted.end(), items_.begin() + L);
}

void CStringList::QuickSortOrder(int32_t* order, int32_t L, int32_t R) const {
    auto text = [this, order](int32_t k) -> const std::u16string& { return items_[static_cast<size_t>(order[k])].s; };
    int32_t I;
    do {
        I = L;
        int32_t J = R;
        int32_t P = HalfRoundedEven(int64_t{L} + R);
        do {
            while (CompareStrings(text(I), text(P)) < 0) ++I;
            while (CompareStrings(text(J), text(P)) > 0) --J;
            if (I <= J) {
                std::swap(order[I], order[J]);
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) QuickSortOrder(order, L, J);
        L = I;
    } while (I < R);
}

void CStringList::SortList() { SortUnlessSorted(); }

void CStringList::SortUnlessSorted() {
    if (sorted_) return;
    if (count_ > 1 && !SortDistinct()) QuickSortRange(0, count_ - 1);
}

// Strings that all differ have exactly one ascending order, whatever sort
// finds it; only equal strings depend on the sort's own steps. So a list of
// distinct strings may be put in order by a quicker way: ascending runs are
// found and merged (a list loaded in file order is mostly in order already),
// or, when the runs are many, sorted by the standard sort. Should two strings
// compare equal, the list is left as it was and false returned.
bool CStringList::SortDistinct() {
    const auto n = static_cast<size_t>(count_);
    auto less = [this](int32_t i, int32_t j) {
        return CompareStrings(items_[static_cast<size_t>(i)].s, items_[static_cast<size_t>(j)].s) < 0;
    };
    std::vector<int32_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<int32_t>(k);
    std::vector<size_t> bounds{0};  // where each ascending run starts
    for (size_t k = 1; k < n; ++k) {
        const int32_t c = CompareStrings(items_[k - 1].s, items_[k].s);
        if (c == 0) return false;
        if (c > 0) bounds.push_back(k);
    }
    if (bounds.size() == 1) return true;  // in order already
    if (bounds.size() <= 64) {
        bounds.push_back(n);
        std::vector<int32_t> merged(n);
        while (bounds.size() > 2) {
            std::vector<size_t> next{0};
            size_t r = 0;
            for (; r + 2 < bounds.size(); r += 2) {
                std::merge(order.begin() + static_cast<ptrdiff_t>(bounds[r]),
                           order.begin() + static_cast<ptrdiff_t>(bounds[r + 1]),
                           order.begin() + static_cast<ptrdiff_t>(bounds[r + 1]),
                           order.begin() + static_cast<ptrdiff_t>(bounds[r + 2]),
                           merged.begin() + static_cast<ptrdiff_t>(bounds[r]), less);
                next.push_back(bounds[r + 2]);
            }
            if (r + 1 < bounds.size()) {
                std::copy(order.begin() + static_cast<ptrdiff_t>(bounds[r]), order.end(),
                          merged.begin() + static_cast<ptrdiff_t>(bounds[r]));
                if (next.back() != n) next.push_back(n);
            }
            order.swap(merged);
            bounds.swap(next);
        }
    } else {
        std::sort(order.begin(), order.end(), less);
    }
    for (size_t k = 1; k < n; ++k)
        if (!less(order[k - 1], order[k])) return false;
    // Entry k takes the entry at order[k], cycle by cycle, in place: a second
    // array of entries would double the memory of a long list.
    for (size_t start = 0; start < n; ++start) {
        if (order[start] == static_cast<int32_t>(start)) continue;
        Item held = std::move(items_[start]);
        size_t k = start;
        for (auto from = static_cast<size_t>(order[k]); from != start; from = static_cast<size_t>(order[k])) {
            items_[k] = std::move(items_[from]);
            order[k] = static_cast<int32_t>(k);
            k = from;
        }
        items_[k] = std::move(held);
        order[k] = static_cast<int32_t>(k);
    }
    return true;
}

}  // namespace du21r
