// The stream through which the framework reads and writes a blob field of an
// engine table.
#pragma once

#include "udbBaseTable.h"

namespace udb {

// The stream the framework reads and writes a blob field's value through.
// A read or read-write stream starts with the field's value, a write stream
// empty. What is written is handed to the record buffer only by Commit (a
// stream dropped without it changes nothing); the value reaches the table
// at the next post.
class TBlobStream : public data::TFieldBlobStream {
public:
    TBlobStream(data::TField& Field, data::TBlobStreamMode Mode);
    // Writing or sizing a stream opened for writing marks it modified.
    int32_t Write(const void* Buffer, int32_t Count) override;
    void SetSize(int64_t Size) override;
    void Commit() override;

private:
    data::TField& field_;
    TUdbBaseTable& table_;
    data::TBlobStreamMode mode_;
    uint8_t* buffer_ = nullptr;
    bool opened_ = false;
    bool modified_ = false;
    bool cached_ = false;
};

} // namespace udb
