// The numbers 1..N that the point files give the survey's sections.
//
// Sections are numbered in the order in which they first appear in the layer,
// unless their ids come from the section field and every one of them is an
// integer: then they are numbered 1..N in the order of their ids, the
// smallest id as section 1. Surveys number their sections with gaps (1..16,
// 21..29) or as chainages, and the ids stay in the section index.
//
//   ids {"XS-A", "XS-C", "XS-B"}        gives numbers {1, 2, 3}
//   ids {"3", "1", "2"} from the field   gives numbers {3, 1, 2}
//   ids {"30", "10", "25"} from the field gives numbers {3, 1, 2}
//   ids {"3", "1", "2"}, feature names   gives numbers {1, 2, 3}
//   ids {"7", "07"} from the field       is an error: one number for two ids
//
// Ids from the section field must not repeat: two line features with one id
// are an error (points with one id form one section before this).
#pragma once

#include <string>
#include <vector>

#include "store/profile_store.h"

namespace trelvane::prepare {

// The most sections that the run takes.
constexpr auto MaxSections = static_cast<std::size_t>(trelvane::MaxSections);

enum class NumberingRule {
    firstAppearance,  // in the order of the layer
    idsAsNumbers,     // the integer ids, which are exactly 1..N
    orderOfIds,       // in the order of the integer ids, which are not 1..N
};

struct SectionNumbering {
    std::vector<int> numbers;  // one per id, in the order of the ids
    NumberingRule rule = NumberingRule::firstAppearance;
};

// Throws GisError, its message starting with `where` (the file and layer),
// when the ids repeat, two integer ids are one number, or there are more
// than MaxSections.
SectionNumbering numberSections(const std::vector<std::string>& ids, bool idsFromSectionField,
                                const std::string& where);

// The integer an id stands for: decimal digits with an optional sign, and
// nothing else; false when it is anything else or beyond the int range.
bool integerId(const std::string& id, int& value);

}  // namespace trelvane::prepare
