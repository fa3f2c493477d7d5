/*
 * Tests a list of UTF-16 strings, each paired with an object that holds an integer or a string,
 * covering binary search, the three duplicate modes, ASCII and full-width case folding, insertion
 * and index checks, capacity growth and the list's in-place quicksort. The helpers set the
 * duplicate and case mode first, append while the list is unsorted, then turn sorting on, so every
 * sorted list here has been through the list's own sort. The last test repeats that sort over
 * (string, index) pairs and checks that equal strings land in exactly the same slots, which pins
 * the pivot choice and the partition steps, not only the final order.
 */
#include "core/cstring_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "support/du_error.h"

namespace du21r {
namespace {

// Runs `op` and checks it fails with the list's error number, source and description.
void ExpectObjectError(const std::function<void()>& op, const std::string& source,
                       const std::u16string& description) {
    try {
        op();
        // Reached only when op returns normally; an exception of any other type escapes this
        // catch, and gtest reports it as an unexpected exception.
        ADD_FAILURE() << "no error raised, expected " << source;
    } catch (const DuError& e) {
        // Every list error carries this one number, so only Source and Description tell the errors
        // apart.
        EXPECT_EQ(e.Number(), static_cast<int32_t>(0x80040001u));
        EXPECT_EQ(e.Source(), source);
        EXPECT_EQ(e.Description(), description);
    }
}

std::vector<std::u16string> Contents(const CStringList& list) {
    std::vector<std::u16string> out;
    // Strings(i) with one argument reads an entry; the two-argument form used in later tests
    // writes one.
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

// Items are added while the list is still unsorted, so they are appended in the given order and
// the single Sorted(true) at the end does all the ordering. The case mode is set first because it
// decides the comparison that sort uses, and Duplicates is set first so later Adds on the sorted
// list follow it.
CStringList SortedList(std::initializer_list<std::u16string> items, int32_t duplicates, bool caseSensitive) {
    CStringList list;
    list.Duplicates(duplicates);
    list.CaseSensitive(caseSensitive);
    for (const auto& s : items) list.Add(s);
    list.Sorted(true);
    return list;
}

// On an empty list Find writes the insertion position 0 over the 42, while IndexOf signals absence
// with -1.
TEST(CStringList, FindOnEmptyListGivesFalseAndIndexZero) {
    CStringList list;
    int32_t index = 42;
    EXPECT_FALSE(list.Find(u"a", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.IndexOf(u"a"), -1);
}

// Duplicates mode 0 accepts repeats, and after sorting a,b,b,c the search reports the first of the
// equal entries.
TEST(CStringList, FindWithDuplicatesAcceptedReturnsFirstEqualEntry) {
    CStringList list = SortedList({u"c", u"b", u"a", u"b"}, 0, true);
    ASSERT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"b", u"b", u"c"}));
    int32_t index = -1;
    EXPECT_TRUE(list.Find(u"b", index));
    EXPECT_EQ(index, 1);
    // The new b goes in at the index Find reports, ahead of the two older b entries, so index 1
    // now holds object "new".
    EXPECT_EQ(list.AddObject(u"b", u"new"), 1);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.ObjectString(1), u"new");
    // A string not present: the position that keeps the order.
    EXPECT_FALSE(list.Find(u"bb", index));
    // The list is now a,b,b,b,c, so "bb" sorts after every b and before c at 4, and "z" belongs
    // past the end, at Count, 5.
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(list.Find(u"z", index));
    EXPECT_EQ(index, 5);
}

// These results follow the half() rounding in ReferenceQuickSort below: when an odd sum gives an
// odd quotient, the quotient is rounded up, so a sum of 3 gives 2 and a sum of 1 gives 0.
TEST(CStringList, FindHitsTheEntryTheRoundedMidpointProbes) {
    // With duplicates not accepted the search stops at the first equal probe.
    // Over five equal entries the midpoint of 0..4 is 2, so 2 is the answer; over
    // four it is (0 + 3) / 2 = 1.5, which rounds to the even 2.
    CStringList five = SortedList({u"x", u"x", u"x", u"x", u"x"}, 1, true);
    CStringList four = SortedList({u"x", u"x", u"x", u"x"}, 1, true);
    CStringList two = SortedList({u"x", u"x"}, 1, true);  // (0 + 1) / 2 = 0.5 rounds to 0
    int32_t index = -1;
    EXPECT_TRUE(five.Find(u"x", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(four.Find(u"x", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(two.Find(u"x", index));
    EXPECT_EQ(index, 0);
}

// Mode 1 ignores a repeat: Add returns the index of the string already there and the count stays
// 3.
TEST(CStringList, DuplicatesIgnoreAndError) {
    CStringList ignore = SortedList({u"a", u"b", u"c"}, 1, true);
    EXPECT_EQ(ignore.Add(u"b"), 1);
    EXPECT_EQ(ignore.Count(), 3);

    // Mode 2 raises the list error and leaves the list as it was; the source names AddObject even
    // though Add was called, so Add reaches the check through AddObject.
    CStringList error = SortedList({u"a", u"b", u"c"}, 2, true);
    ExpectObjectError([&] { error.Add(u"c"); }, "CStringList.AddObject", u"duplicates error");
    EXPECT_EQ(error.Count(), 3);
    EXPECT_EQ(error.Add(u"bb"), 2);  // a new string still goes in, in order
    EXPECT_EQ(Contents(error), (std::vector<std::u16string>{u"a", u"b", u"bb", u"c"}));
}

// On an unsorted list Add appends and returns the new entry's index; the entry a plain Add made at
// index 1 holds the integer 1, which ObjectString renders as the text "1".
TEST(CStringList, AddOnUnsortedListAppendsWithObjectOne) {
    CStringList list;
    EXPECT_EQ(list.Add(u"z"), 0);
    EXPECT_EQ(list.Add(u"a"), 1);
    EXPECT_EQ(list.AddObject(u"m", u"obj"), 2);
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"z", u"a", u"m"}));
    EXPECT_EQ(std::get<int32_t>(list.GetObject(1)), 1);
    EXPECT_EQ(list.ObjectString(1), u"1");
    EXPECT_EQ(list.ObjectString(2), u"obj");
    // PutObject replaces the object with a negative integer, and ObjectString keeps its sign.
    list.PutObject(0, int32_t{-7});
    EXPECT_EQ(list.ObjectString(0), u"-7");
}

TEST(CStringList, CaseInsensitiveFoldsAsciiAndFullWidthLettersOnly) {
    // Each case gives the expected CompareStrings result for a against b, first in the default
    // case-insensitive mode and then after CaseSensitive(true); results are exactly -1, 0 or 1.
    struct Case {
        std::u16string a, b;
        int32_t insensitive, sensitive;
    } cases[] = {
        {u"ABC", u"abc", 0, -1},
        {u"ＡＢＣ", u"ａｂｃ", 0, -1},
        {u"abc", u"ABD", -1, 1},
        {u"ａ", u"a", 1, 1},          // width is not folded
        {u"ア", u"ｱ", -1, -1},        // nor is kana
        {u"ab", u"AB\u3000", -1, 1},  // a longer text sorts after its prefix
        {u"", u"", 0, 0},
        {u"[", u"a", -1, -1},  // '[' sorts before the folded letters
    };
    // A default-constructed list compares without case, which is what the first loop checks.
    CStringList list;
    for (const auto& c : cases) {
        EXPECT_EQ(list.CompareStrings(c.a, c.b), c.insensitive) << std::string(c.a.begin(), c.a.end());
        // Swapping the arguments must flip the sign in every case.
        EXPECT_EQ(list.CompareStrings(c.b, c.a), -c.insensitive);
    }
    list.CaseSensitive(true);
    // The getter under this name reports the mode just set.
    EXPECT_TRUE(list.CaseSecsitive());
    for (const auto& c : cases) EXPECT_EQ(list.CompareStrings(c.a, c.b), c.sensitive);

    // IndexOf on an unsorted list still follows the case mode, so a path that differs only in case
    // is found until the list turns case-sensitive.
    CStringList paths;
    paths.Add(u"C:\\DATA\\Site.INI");
    EXPECT_EQ(paths.IndexOf(u"c:\\data\\site.ini"), 0);
    paths.CaseSensitive(true);
    EXPECT_EQ(paths.IndexOf(u"c:\\data\\site.ini"), -1);
}

TEST(CStringList, ChangingCaseModeResortsASortedList) {
    CStringList list = SortedList({u"b", u"B", u"a", u"C"}, 0, true);
    // In case-sensitive order the upper-case letters come first because their code units are
    // lower.
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"B", u"C", u"a", u"b"}));
    // Turning case sensitivity off on a sorted list re-sorts it. b and B now compare equal and may
    // land in either order, so slots 1 and 2 are checked with CompareStrings rather than by exact
    // text.
    list.CaseSensitive(false);
    EXPECT_EQ(list.CompareStrings(list.Strings(0), u"a"), 0);
    EXPECT_EQ(list.CompareStrings(list.Strings(1), u"b"), 0);
    EXPECT_EQ(list.CompareStrings(list.Strings(2), u"b"), 0);
    EXPECT_EQ(list.Strings(3), u"C");
}

TEST(CStringList, InsertRules) {
    CStringList list;
    list.Add(u"a");
    list.Insert(1, u"c");  // at Count: appends
    // InsertObject shifts the later entries up, so b goes between a and c and carries its object.
    list.InsertObject(1, u"b", u"o");
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(list.ObjectString(1), u"o");
    // Valid insert indices run from 0 to Count, which is 3 here, so both 4 and -1 are out of
    // range.
    ExpectObjectError([&] { list.Insert(4, u"x"); }, "CStringList.InsertObject", u"Index Error");
    ExpectObjectError([&] { list.Insert(-1, u"x"); }, "CStringList.InsertObject", u"Index Error");
    list.Sorted(true);
    // On a sorted list the sort check comes first, whatever the index.
    ExpectObjectError([&] { list.Insert(0, u"x"); }, "CStringList.InsertObject",
                      u"Can't Insert Object In Sorted List");
    ExpectObjectError([&] { list.Insert(99, u"x"); }, "CStringList.InsertObject",
                      u"Can't Insert Object In Sorted List");
    // Writing a string into a sorted list is refused before the index is checked, so 99 gives the
    // sorted-list message, not an index error.
    ExpectObjectError([&] { list.Strings(99, u"x"); }, "CStringList.Put", u"Can't Put In Sorted List");
    // None of the refused calls changed the list.
    EXPECT_EQ(list.Count(), 3);
}

TEST(CStringList, IndexErrorsNameTheOperation) {
    CStringList list;
    list.Add(u"a");
    list.Add(u"b");
    // Each operation names itself as the source, and Get, Put and their object forms are told
    // apart by name.
    ExpectObjectError([&] { list.Delete(2); }, "CStringList.Delete", u"Index Error");
    ExpectObjectError([&] { list.Delete(-1); }, "CStringList.Delete", u"Index Error");
    // Exchange checks its first index before its second, so (2, 5) reports Index1 and only (0, 2)
    // reaches the Index2 check.
    ExpectObjectError([&] { list.Exchange(2, 5); }, "CStringList.Exchange", u"Index1 Error");
    ExpectObjectError([&] { list.Exchange(0, 2); }, "CStringList.Exchange", u"Index2 Error");
    ExpectObjectError([&] { list.Strings(2); }, "CStringList.Get", u"Index Error");
    ExpectObjectError([&] { list.GetObject(-1); }, "CStringList.GetObject", u"Index Error");
    ExpectObjectError([&] { list.Strings(2, u"x"); }, "CStringList.Put", u"Index Error");
    ExpectObjectError([&] { list.PutObject(2, int32_t{0}); }, "CStringList.PutObject", u"Index Error");
    // The failed calls left the contents untouched.
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(CStringList, DeleteExchangeAndPut) {
    CStringList list;
    // Each object is its string plus "!", so later checks can tell whether objects moved with
    // their strings.
    for (auto s : {u"a", u"b", u"c", u"d"}) list.AddObject(s, std::u16string(s) + u"!");
    // Delete removes index 1 and closes the gap, so c and d move down one place.
    list.Delete(1);
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"c", u"d"}));
    list.Exchange(0, 2);
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"d", u"c", u"a"}));
    EXPECT_EQ(list.ObjectString(0), u"d!");  // the object travels with its string
    // Replacing the string at index 1 keeps that entry's object.
    list.Strings(1, u"C");
    EXPECT_EQ(list.Strings(1), u"C");
    EXPECT_EQ(list.ObjectString(1), u"c!");
}

TEST(CStringList, CapacityGrowsInTheFixedSteps) {
    CStringList list;
    // Capacity is recorded each time it changes over 96 Adds. The expected steps grow by 4 while
    // capacity is at most 8, by 16 from 12 up to 76, and then by a quarter of the current capacity
    // using integer division: 76 + 19 = 95 and 95 + 23 = 119.
    std::vector<int32_t> seen{list.Capacity()};
    for (int i = 0; i < 96; ++i) {
        list.Add(u"s");
        if (list.Capacity() != seen.back()) seen.push_back(list.Capacity());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 4, 8, 12, 28, 44, 60, 76, 95, 119}));
    // Clearing a list that holds entries also drops its slots, back to capacity 0.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    // Capacity can be reserved before any Add.
    list.Capacity(10);
    list.Clear();  // nothing to clear: the reserved slots stay
    EXPECT_EQ(list.Capacity(), 10);
    list.Add(u"a");
    list.Add(u"b");
    list.Capacity(1);  // never below the entries in use
    EXPECT_EQ(list.Capacity(), 2);
    // Shrinking the capacity toward the count keeps the stored strings.
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(CStringList, SortedFlagSortsOnceAndOnlyWhenTurnedOn) {
    CStringList list;
    list.CaseSensitive(true);
    for (auto s : {u"d", u"b", u"c", u"a"}) list.Add(s);
    // Turning sorting on reorders the existing entries once.
    list.Sorted(true);
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    // Turning sorting off keeps the current order, and Exchange and Add then work by position,
    // with Add appending "0" at the end.
    list.Sorted(false);
    list.Exchange(0, 3);
    list.Add(u"0");
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"d", u"b", u"c", u"a", u"0"}));
    // Switching sorting back on sorts again, and '0' (0x30) comes before the letters in code-unit
    // order.
    list.Sorted(true);
    EXPECT_EQ(Contents(list), (std::vector<std::u16string>{u"0", u"a", u"b", u"c", u"d"}));
    // IndexOf on the sorted list finds c at its new place and reports -1 for a string that is
    // absent.
    EXPECT_EQ(list.IndexOf(u"c"), 3);
    EXPECT_EQ(list.IndexOf(u"e"), -1);
}

TEST(CStringList, QuickSortOrdersLargeRandomLists) {
    // A fixed seed makes every run draw the same lists.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        CStringList list;
        list.CaseSensitive(true);
        const int n = 1 + static_cast<int>(rng() % 300);
        std::vector<std::u16string> expected;
        for (int i = 0; i < n; ++i) {
            std::u16string s;
            // Strings of one to three letters from a to d repeat often, which exercises partitions
            // with many equal keys.
            for (int k = 0, len = 1 + static_cast<int>(rng() % 3); k < len; ++k)
                s.push_back(static_cast<char16_t>(u'a' + rng() % 4));
            expected.push_back(s);
            list.AddObject(s, s + u"#");
        }
        list.Sorted(true);
        // Equal strings here are identical text, so std::sort gives a valid expected order even if
        // it places equal items differently.
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(Contents(list), expected);
        // Each object is its string plus "#", so this checks that every object followed its own
        // string through the sort.
        for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(list.ObjectString(i), list.Strings(i) + u"#");
    }
}

// The list's sort written out plainly over (string, object) pairs, as a
// reference for where equal strings end up.
void ReferenceQuickSort(std::vector<std::pair<std::u16string, int32_t>>& v, int32_t L, int32_t R,
                        const CStringList& cmp) {
    // Halves a sum, rounding ties to the even neighbour: 5 gives 2, 1 gives 0, 3 gives 2 and 7
    // gives 4. The sum is 64-bit so L + R cannot overflow.
    auto half = [](int64_t sum) {
        int64_t q = sum / 2;
        if (sum % 2 != 0 && q % 2 != 0) ++q;
        return static_cast<int32_t>(q);
    };
    int32_t I;
    do {
        I = L;
        int32_t J = R;
        // The pivot is held as an index into v rather than as a copied string.
        int32_t P = half(int64_t{L} + R);
        do {
            while (cmp.CompareStrings(v[I].first, v[P].first) < 0) ++I;
            while (cmp.CompareStrings(v[J].first, v[P].first) > 0) --J;
            // Once the scans have crossed nothing is swapped; otherwise the out-of-place pair is
            // exchanged and both scans step past it.
            if (I <= J) {
                std::swap(v[I], v[J]);
                // Comparisons read the pivot through P, so when a swap moves the pivot entry, P
                // follows it to its new slot; otherwise later scans would compare against a
                // different string.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        // Recurse only when the left part holds at least two entries.
        if (L < J) ReferenceQuickSort(v, L, J, cmp);
        L = I;
    } while (I < R);
}

// Lists of distinct strings (in order, in a few ascending runs, shuffled) and
// lists with equal strings carrying different objects, in both comparison
// modes: the sorted list holds exactly what the plain sort gives, objects
// included, so equal strings keep the sort's own order.
TEST(CStringList, SortKeepsTheQuickSortsOrderOfEqualStrings) {
    struct Case {
        const char* name;
        bool caseSensitive;
        std::function<std::vector<std::u16string>(std::mt19937&)> make;
    };
    // Builds count distinct strings of equal length, "090" followed by eight digits, so code-unit
    // order matches numeric order.
    auto numbers = [](int from, int count) {
        std::vector<std::u16string> v;
        for (int i = 0; i < count; ++i) {
            const std::string s = "090" + std::to_string(10000000 + from + i);
            v.emplace_back(s.begin(), s.end());
        }
        return v;
    };
    const std::vector<Case> cases = {
        {"in order", true, [&](std::mt19937&) { return numbers(0, 500); }},
        {"three runs", true,
         [&](std::mt19937&) {
             // Three ascending runs: 300..499, then 0..299, then seven values far above both.
             auto v = numbers(300, 200);
             for (auto part : {numbers(0, 300), numbers(100000, 7)}) v.insert(v.end(), part.begin(), part.end());
             return v;
         }},
        {"shuffled", true,
         [&](std::mt19937& rng) {
             auto v = numbers(0, 700);
             std::shuffle(v.begin(), v.end(), rng);
             return v;
         }},
        {"equal strings", true,
         [](std::mt19937& rng) {
             std::vector<std::u16string> v;
             // 400 strings, each one letter from a to c repeated one to three times, so there are
             // only nine distinct values.
             for (int i = 0; i < 400; ++i) v.push_back(std::u16string(1 + rng() % 3, static_cast<char16_t>(u'a' + rng() % 3)));
             return v;
         }},
        {"runs with one repeat", true,
         [&](std::mt19937&) {
             // Numbers 150..199 appear in both runs, which gives fifty pairs of equal strings with
             // different objects.
             auto v = numbers(0, 200);
             auto w = numbers(150, 100);
             v.insert(v.end(), w.begin(), w.end());
             return v;
         }},
        {"equal when folded", false,
         [](std::mt19937& rng) {
             std::vector<std::u16string> v;
             for (int i = 0; i < 300; ++i) {
                 std::u16string s;
                 // Each letter is a or b in either case, and the comparison ignores case, so many
                 // entries compare equal while their text differs.
                 for (int k = 0; k < 3; ++k) s.push_back(rng() % 2 ? u'A' + rng() % 2 : u'a' + rng() % 2);
                 v.push_back(s);
             }
             return v;
         }},
        {"distinct when folded", false,
         [](std::mt19937& rng) {
             std::vector<std::u16string> v;
             // One of each letter from a to z, upper-cased at random by subtracting 32, so the
             // entries stay distinct once case is folded.
             for (char16_t c = u'a'; c <= u'z'; ++c) v.push_back(std::u16string(1, rng() % 2 ? c : static_cast<char16_t>(c - 32)));
             std::shuffle(v.begin(), v.end(), rng);
             return v;
         }},
    };
    // One generator feeds all the cases in turn, so each case's data depends on the draws made by
    // the cases before it.
    std::mt19937 rng(777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::u16string> strings = c.make(rng);
        CStringList list;
        list.CaseSensitive(c.caseSensitive);
        std::vector<std::pair<std::u16string, int32_t>> expected;
        for (size_t i = 0; i < strings.size(); ++i) {
            // The object is the string's original position, which shows where each of several
            // equal strings ended up.
            list.AddObject(strings[i], static_cast<int32_t>(i));
            expected.emplace_back(strings[i], static_cast<int32_t>(i));
        }
        list.Sorted(true);
        // The list itself is passed as the comparator, so the reference compares in the same case
        // mode.
        ReferenceQuickSort(expected, 0, static_cast<int32_t>(expected.size()) - 1, list);
        ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
        for (int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Strings(i), expected[static_cast<size_t>(i)].first) << i;
            // Matching objects prove that equal strings occupy the same slots as in the reference
            // sort.
            ASSERT_EQ(std::get<int32_t>(list.GetObject(i)), expected[static_cast<size_t>(i)].second) << i;
        }
    }
}

}  // namespace
}  // namespace du21r
