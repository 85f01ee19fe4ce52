#pragma once

namespace telvar {

// Subtypes of a Variant, numbered as the VarType function reports them.
enum class VarType {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Error = 10,
    Boolean = 11,
    Decimal = 14,
    Byte = 17,
    LongLong = 20,
    ByteArray = 8209
};

} // namespace telvar
