#pragma once
// Internal: marks the reads of a read-only open (Recordset::Open), which a driver connection
// may stream on a second session of its account where its own session allows it (see
// Connection::fetchQuery).
namespace telvar::ado {

class ReadOnlyOpen {
public:
    ReadOnlyOpen();
    ~ReadOnlyOpen();
    ReadOnlyOpen(const ReadOnlyOpen&) = delete;
    ReadOnlyOpen& operator=(const ReadOnlyOpen&) = delete;
    static bool active();
};

}  // namespace telvar::ado
