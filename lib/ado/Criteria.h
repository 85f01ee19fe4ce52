#pragma once
// Internal: criteria of Find and Filter.
//   criterion := term { OR term }      term := factor { AND factor }
//   factor    := "(" criterion ")" | field op literal | field LIKE literal | field IS [NOT] NULL
//   op        := = | <> | != | < | > | <= | >=
//   literal   := 'text' ('' inside for a quote) | "text" | #date# | number | NULL | TRUE | FALSE
// Fields are names (without regard to case), [bracketed] or `quoted`. LIKE takes * or % for
// any run of characters. Text compares without regard to case. A criterion that does not
// parse, or a literal the field cannot take, is error 3001; an unknown field is 3265.
#include <QString>
#include <memory>

#include "RecordStore.h"

namespace telvar::ado {

class Criteria {
public:
    static std::shared_ptr<Criteria> parse(const QString& text, const RecordStore& store);
    virtual ~Criteria() = default;
    virtual bool matches(const RecordStore& store, std::uint32_t row) const = 0;
};

}  // namespace telvar::ado
