/*
 * Turns a list of section ids into the numbers 1..N, one per id and in the order of the ids. A
 * list beyond the limit is refused first. Ids from the section field are then checked for repeats
 * and read as integers, and if all of them can be read, their ranks become the numbers. Otherwise
 * each id gets its position in the list.
 */
#include "prepare/section_numbering.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "gis/gis_error.h"

namespace trelvane::prepare {

using gis::GisError;

bool integerId(const std::string& id, int& value) {
    const char* first = id.data();
    const char* last = first + id.size();
    // from_chars reads a leading minus but no plus, so the plus is stepped over: "+7" gives 7, and
    // a lone "+" is refused by the next test.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [end, error] = std::from_chars(first, last, value);
    // "12a" fails because reading stops at the a, and a number beyond int fails by its error code.
    // In the first case value already holds 12, so it counts only when the result is true.
    return error == std::errc() && end == last;
}

namespace {

void checkUnique(const std::vector<std::string>& ids, const std::string& where) {
    std::map<std::string, std::size_t> firstSeen;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // try_emplace keeps the index stored first, so ids A, B, A are reported as features 1 and
        // 3.
        auto [entry, added] = firstSeen.try_emplace(ids[i], i);
        if (!added) {
            throw GisError(where + ": section id " + ids[i] + " repeats (features " +
                           std::to_string(entry->second + 1) + " and " + std::to_string(i + 1) +
                           ")");
        }
    }
}

bool allIntegers(const std::vector<std::string>& ids, std::vector<int>& values) {
    values.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!integerId(ids[i], values[i])) return false;
    }
    return true;
}

// Numbers 1..N in the order of the values; distinct texts can still be one
// integer ("7" and "07").
std::vector<int> ranksOf(const std::vector<int>& values, const std::string& where) {
    // Holds indices into values, sorted by the value they point to: 30, 10, 25 gives the order 1,
    // 2, 0 and so the ranks 3, 1, 2.
    std::vector<std::size_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<int> ranks(values.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        // Sorting puts equal values side by side, so comparing with the one before finds every
        // pair.
        if (rank > 0 && values[order[rank]] == values[order[rank - 1]]) {
            throw GisError(where + ": section number " + std::to_string(values[order[rank]]) +
                           " is given by two different ids");
        }
        ranks[order[rank]] = static_cast<int>(rank) + 1;
    }
    return ranks;
}

}  // namespace

SectionNumbering numberSections(const std::vector<std::string>& ids, bool idsFromSectionField,
                                const std::string& where) {
    if (ids.size() > MaxSections) {
        throw GisError(where + ": " + std::to_string(ids.size()) + " sections; at most " +
                       std::to_string(MaxSections) + " are taken");
    }
    SectionNumbering numbering;
    if (idsFromSectionField) {
        checkUnique(ids, where);
        std::vector<int> values;
        if (allIntegers(ids, values)) {
            numbering.numbers = ranksOf(values, where);
            // Ranks equal the values only if these are 1..N in some order: 3, 1, 2 stays as it is,
            // while 2, 4 becomes 1, 2.
            numbering.rule = numbering.numbers == values ? NumberingRule::idsAsNumbers
                                                         : NumberingRule::orderOfIds;
            return numbering;
        }
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        numbering.numbers.push_back(static_cast<int>(i) + 1);
    return numbering;
}

}  // namespace trelvane::prepare
