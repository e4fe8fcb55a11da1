#include "prepare/section_numbering.h"

#include <charconv>
#include <map>

#include "gis/gis_error.h"

namespace trelvane::prepare {

using gis::GisError;

bool integerId(const std::string& id, int& value) {
    const char* first = id.data();
    const char* last = first + id.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

namespace {

void checkUnique(const std::vector<std::string>& ids, const std::string& where) {
    std::map<std::string, std::size_t> firstSeen;
    for (std::size_t i = 0; i < ids.size(); ++i) {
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

// N distinct integers are exactly 1..N when every one lies in 1..N. Distinct
// texts can still be one integer ("7" and "07").
void checkOneToN(const std::vector<int>& values, const std::string& where) {
    const long long count = static_cast<long long>(values.size());
    std::vector<bool> present(values.size() + 1, false);
    for (int value : values) {
        if (value < 1 || value > count) {
            throw GisError(where +
                           ": the integer section ids are taken as the section numbers "
                           "and must be exactly 1.." +
                           std::to_string(count) + ", but " + std::to_string(value) +
                           " is among them");
        }
        if (present[static_cast<std::size_t>(value)]) {
            throw GisError(where + ": section number " + std::to_string(value) +
                           " is given by two different ids");
        }
        present[static_cast<std::size_t>(value)] = true;
    }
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
            checkOneToN(values, where);
            numbering.numbers = values;
            numbering.idsAreNumbers = true;
            return numbering;
        }
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        numbering.numbers.push_back(static_cast<int>(i) + 1);
    return numbering;
}

}  // namespace trelvane::prepare
