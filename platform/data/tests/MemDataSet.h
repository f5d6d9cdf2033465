// A small in-memory data set for the framework's tests: it implements the
// record-buffer protocol the way a table does (rows in insertion order, new
// rows appended at the end, auto-increment fields numbered on post, blob
// values staged until the post), so that the framework's behaviours can be
// tested end to end.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace data::test {

// Describes one column; InternalInitFieldDefs turns it into a field definition. The position in
// the list matters, as the column at index 0 becomes field number 1.
struct TColumn {
    std::string Name;
    TFieldType DataType;
    int32_t Size = 0;
    bool Required = false;
};

// A record buffer holds the row's Id in bytes 0 to 3, the bookmark flag in byte 4, then the
// calculated fields, then for each data field a presence byte followed by its native value. Blob
// contents are not in the buffer: they live in Rows, or in pending_ until the post. Rows are
// tracked by Id rather than by index, since deleting shifts the indexes.
class TMemDataSet : public TDataSet {
public:
    explicit TMemDataSet(std::vector<TColumn> columns = {}) : columns_(std::move(columns)) {}
    // Closes while this class's overrides and members still exist; the base destructor could not
    // call them any more.
    ~TMemDataSet() override { Close(); }

    // A stored row: one native value per column, nullopt for null.
    struct TRow {
        // Given out from 1 upwards on insert and kept when the row is edited. Bookmarks consist of
        // this number.
        int32_t Id = 0;
        std::vector<std::optional<std::string>> Values;
    };
    std::vector<TRow> Rows;
    // Not owned; handed to the framework through GetDataSource.
    TDataSource* MasterSource = nullptr;
    bool ReadOnly = false;
    int32_t HandledExceptions = 0;
    // Fails the next post with this text when not empty.
    std::string FailNextPost;

    TDataSource* GetDataSource() const override { return MasterSource; }

    // Appends a stored row directly; values are texts set through a field.
    void AddRow(const std::vector<std::string>& texts) {
        bool wasActive = GetActive();
        if (!wasActive) Open();
        Append();
        // Texts go to the fields by position, so there must not be more texts than fields. An
        // empty text is skipped, which leaves the field null and not an empty string.
        for (size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].empty()) Fields()[static_cast<int32_t>(i)]->SetAsString(texts[i]);
        Post();
        if (!wasActive) Close();
    }

    bool Locate(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                TLocateOptions Options) override {
        CheckBrowseMode();
        int32_t row = FindRow(KeyFields, KeyValues, Options);
        if (row < 0) return false;
        // The scroll events and the move happen only once a row is found; a failed search returns
        // above with the position and the active record untouched.
        DoBeforeScroll();
        pos_ = row;
        // The framework still holds the old records in its buffers, so they are read again around
        // the new pos_.
        Resync({rmExact, rmCenter});
        DoAfterScroll();
        return true;
    }

    rtl::TVariant Lookup(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                         const std::string& ResultFields) override {
        CheckBrowseMode();
        int32_t row = FindRow(KeyFields, KeyValues, {});
        if (row < 0) return rtl::TVariant::Null();
        // In this state the fields read from filterBuffer_, so the row's values can be fetched
        // without moving pos_ or disturbing the active record.
        TDataSetState old = SetTempState(dsFilter);
        Fill(filterBuffer_.data(), Rows[static_cast<size_t>(row)]);
        rtl::TVariant result = GetFieldValues(ResultFields);
        RestoreState(old);
        return result;
    }

    int32_t GetRecordCount() override {
        CheckActive();
        int32_t count = 0;
        // Counts the rows that pass the filter, so with a filter on, the handler runs once for
        // each stored row on every call.
        for (int32_t i = 0; i < static_cast<int32_t>(Rows.size()); ++i)
            count += Accepted(i);
        return count;
    }

    int32_t GetRecNo() override {
        CheckActive();
        if (IsEmpty() || State() == dsInsert) return -1;
        // The number is the place in Rows, counted from 1, including rows the filter hides: if the
        // first and third rows pass, the second visible record has number 3.
        return IndexOfId(IdOf(ActiveBuffer())) + 1;
    }

    bool BookmarkValid(const TBookmark& Bookmark) override {
        // The size is checked first, because reading the Id takes four bytes.
        return Bookmark.size() == 4 && IndexOfId(IdFromBookmark(Bookmark.data())) >= 0;
    }

    bool GetFieldData(TField* Field, void* Buffer) override {
        const uint8_t* slot = Slot(Field, RecordBuffer());
        // No slot means there is no record to read from, as in an empty data set; that counts as
        // null, just like a presence byte of 0.
        if (slot == nullptr || slot[0] == 0) return false;
        // A blob's contents are fetched through CreateBlobStream; here it is enough to report that
        // there is a value. A null Buffer below asks the same question for the other types.
        if (Field->IsBlob()) return true;
        if (Buffer != nullptr)
            std::memcpy(Buffer, slot + 1, static_cast<size_t>(Field->GetDataSize()));
        return true;
    }

    void SetFieldData(TField* Field, const void* Buffer) override {
        // While calculated fields are being computed, those fields may be written but data fields
        // may not.
        if (!IsWriteMode(State()) || (Field->FieldKind == fkData && State() == dsCalcFields))
            DatabaseError(SNotEditing, this);
        uint8_t* slot = Slot(Field, RecordBuffer());
        if (Field->DataType() == ftString && Buffer != nullptr &&
            std::strlen(static_cast<const char*>(Buffer)) > static_cast<size_t>(Field->GetSize()))
            DatabaseError("Field data length is out of range", this);
        // Must come before the slot is changed: if a handler throws, the old value stays in the
        // buffer. Calculated fields are not validated.
        if (Field->FieldKind == fkData) Field->Validate(Buffer);
        slot[0] = Buffer != nullptr;
        // Clears what the previous value left, so a null field holds zeros after its presence
        // byte.
        std::memset(slot + 1, 0, static_cast<size_t>(Field->GetDataSize()));
        if (Buffer != nullptr)
            std::memcpy(slot + 1, Buffer, static_cast<size_t>(Field->GetDataSize()));
        if (State() != dsCalcFields) DataEvent(deFieldChange, Field);
    }

    std::unique_ptr<TFieldBlobStream> CreateBlobStream(TField* Field,
                                                       TBlobStreamMode Mode) override {
        if (Mode != bmRead && State() != dsEdit && State() != dsInsert)
            DatabaseError(SNotEditing, this);
        auto stream = std::make_unique<TBlob>(*this, *static_cast<TBlobField*>(Field), Mode);
        // Only a stream opened for reading is filled with the current value. Writing leaves the
        // position at the end, hence the reset to 0 that follows.
        if (Mode == bmRead && !IsEmpty()) stream->WriteString(BlobValue(Field));
        stream->SetPosition(0);
        return stream;
    }

protected:
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool /*DoCheck*/) override {
        const int32_t count = static_cast<int32_t>(Rows.size());
        // pos_ may rest at -1 or at count, one step outside the rows. From there a step inwards
        // lands on the last or first row: with three rows, InternalLast sets 3 and gmPrior reads
        // index 2. Rows the filter rejects are stepped over, while gmCurrent reports an error for
        // one.
        switch (GetMode) {
        case gmCurrent:
            if (pos_ < 0 || pos_ >= count || !Accepted(pos_)) return grError;
            break;
        case gmNext:
            do
                ++pos_;
            while (pos_ < count && !Accepted(pos_));
            if (pos_ >= count) {
                // Held at count so that repeated calls at the end do not move further away and
                // gmPrior still finds the last row.
                pos_ = count;
                return grEOF;
            }
            break;
        case gmPrior:
            do
                --pos_;
            while (pos_ >= 0 && !Accepted(pos_));
            if (pos_ < 0) {
                pos_ = -1;
                return grBOF;
            }
            break;
        }
        Fill(Buffer, Rows[static_cast<size_t>(pos_)]);
        Buffer[4] = bfCurrent;
        // Comes after Fill, because calculating needs the data fields of this record.
        GetCalcFields(Buffer);
        return grOK;
    }

    void InternalOpen() override {
        // The order is fixed: definitions first, since default fields are created from them and
        // binding matches fields against them; the offsets below then use the numbers and sizes of
        // the bound fields. Fields added before opening are kept.
        InternalInitFieldDefs();
        if (Fields().Count() == 0) CreateFields();
        BindFields(true);
        BookmarkSize = 4;
        // Five bytes for the Id and the bookmark flag. Without calculated fields, a smallint and a
        // string of size 5 get the offsets 5 and 5 + 1 + 2 = 8, and the record size is 8 + 1 + 6 =
        // 15.
        int32_t offset = 5 + CalcFieldsSize();
        offsets_.clear();
        for (int32_t i = 0; i < Fields().Count(); ++i) {
            TField* field = Fields()[i];
            if (field->FieldKind != fkData) continue;
            offsets_[field->FieldNo] = offset;
            offset += 1 + field->GetDataSize();
        }
        recordSize_ = offset;
        filterBuffer_.assign(static_cast<size_t>(recordSize_), 0);
        pos_ = -1;
        open_ = true;
    }

    void InternalClose() override {
        BindFields(false);
        // Fields supplied by the user survive closing; only those made by InternalOpen are
        // destroyed, after they are unbound.
        if (DefaultFields()) DestroyFields();
        pending_.clear();
        open_ = false;
    }

    void InternalInitFieldDefs() override {
        // Runs on each opening, so without clearing, the second one would fail on duplicate names.
        FieldDefs().Clear();
        for (const TColumn& c : columns_)
            FieldDefs().Add(c.Name, c.DataType, c.Size, c.Required);
    }

    // Swallows the exception and counts it, so a test can see that a handler failed.
    void InternalHandleException() override { ++HandledExceptions; }
    bool IsCursorOpen() const override { return open_; }
    int32_t GetRecordSize() override { return recordSize_; }

    void GetBookmarkData(TRecordBuffer Buffer, uint8_t* Data) override {
        // The bookmark is the Id at the start of the buffer, the four bytes announced as
        // BookmarkSize.
        std::memcpy(Data, Buffer, 4);
    }
    void SetBookmarkData(TRecordBuffer Buffer, const uint8_t* Data) override {
        std::memcpy(Buffer, Data, 4);
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override {
        return static_cast<TBookmarkFlag>(Buffer[4]);
    }
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override {
        Buffer[4] = static_cast<uint8_t>(Value);
    }

    // Stands before the first row rather than on it, so the next gmNext reads index 0 or the first
    // row that passes the filter.
    void InternalFirst() override { pos_ = -1; }
    void InternalLast() override { pos_ = static_cast<int32_t>(Rows.size()); }
    void InternalSetToRecord(TRecordBuffer Buffer) override {
        int32_t index = IndexOfId(IdOf(Buffer));
        // A row that no longer exists leaves the position alone, whereas InternalGotoBookmark
        // raises an error.
        if (index >= 0) pos_ = index;
    }
    void InternalGotoBookmark(const uint8_t* Bookmark) override {
        int32_t index = IndexOfId(IdFromBookmark(Bookmark));
        if (index < 0) DatabaseError("Bookmark not found", this);
        pos_ = index;
    }
    void InternalInitRecord(TRecordBuffer Buffer) override {
        // Zeros make all presence bytes 0, so a new record starts with null fields. The Id is 0
        // too, which InternalPost never gives to a row.
        std::memset(Buffer, 0, static_cast<size_t>(recordSize_));
        pending_.clear();
    }
    void ClearCalcFields(TRecordBuffer Buffer) override {
        std::memset(Buffer + 5, 0, static_cast<size_t>(CalcFieldsSize()));
    }
    bool GetCanModify() override { return !ReadOnly; }

    void InternalPost() override {
        // Runs before anything is stored: an error from here or from FailNextPost leaves Rows and
        // the staged blobs as they were.
        TDataSet::InternalPost();
        if (!FailNextPost.empty()) {
            std::string text;
            // The swap empties FailNextPost before the error is raised, so only one post fails and
            // a retry can succeed.
            text.swap(FailNextPost);
            DatabaseError(text, this);
        }
        TRecordBuffer buffer = ActiveBuffer();
        TRow row;
        row.Id = State() == dsEdit ? IdOf(buffer) : ++lastId_;
        row.Values.resize(columns_.size());
        for (int32_t i = 0; i < Fields().Count(); ++i) {
            TField* field = Fields()[i];
            if (field->FieldKind != fkData) continue;
            const uint8_t* slot = buffer + offsets_.at(field->FieldNo);
            std::optional<std::string> value;
            if (field->IsBlob()) {
                auto staged = pending_.find(field->FieldNo);
                // A blob that was not written in this edit keeps its stored value. On insert the
                // Id is new, so there is none and the result is null.
                value = staged != pending_.end() ? staged->second : StoredBlob(row.Id, field);
                if (value && value->empty()) value.reset();
            } else if (field->DataType() == ftAutoInc && State() == dsInsert) {
                // The number is assigned at insert and replaces whatever the buffer holds; an edit
                // takes the existing number from the buffer in the next branch.
                int32_t next = ++lastAutoInc_;
                value = std::string(reinterpret_cast<const char*>(&next), 4);
            } else if (slot[0] != 0) {
                value = std::string(reinterpret_cast<const char*>(slot + 1),
                                    static_cast<size_t>(field->GetDataSize()));
            }
            row.Values[static_cast<size_t>(field->FieldNo - 1)] = std::move(value);
        }
        pending_.clear();
        if (State() == dsEdit) {
            // Looks the row up by Id, because pos_ follows the framework's reading ahead and need
            // not be on the record being edited.
            pos_ = IndexOfId(row.Id);
            Rows[static_cast<size_t>(pos_)] = std::move(row);
        } else {
            Rows.push_back(std::move(row));
            pos_ = static_cast<int32_t>(Rows.size()) - 1;
        }
    }

    void InternalCancel() override { pending_.clear(); }

    void InternalDelete() override {
        int32_t index = IndexOfId(IdOf(ActiveBuffer()));
        Rows.erase(Rows.begin() + index);
        // The erased row's index now belongs to the one after it. Deleting index 1 of three rows
        // leaves pos_ on the former third; deleting the last leaves it just past the end.
        pos_ = index;
    }

private:
    // A blob value held in memory; committing stages it for the post.
    class TBlob : public TFieldBlobStream {
    public:
        TBlob(TMemDataSet& owner, TBlobField& field, TBlobStreamMode mode)
            : owner_(owner), field_(field), mode_(mode) {}
        void Commit() override {
            if (mode_ == bmRead) return;
            // The text goes to pending_, not to Rows, so cancelling can drop it. The presence byte
            // and the change event are handled here because blob values bypass SetFieldData.
            owner_.pending_[field_.FieldNo] = DataString();
            owner_.Slot(&field_, owner_.ActiveBuffer())[0] = GetSize() > 0;
            field_.Modified = true;
            owner_.DataEvent(deFieldChange, &field_);
        }

    private:
        // References only: the stream must not outlive the data set or the field.
        TMemDataSet& owner_;
        TBlobField& field_;
        TBlobStreamMode mode_;
    };

    // The buffer the fields read and write in the current state.
    TRecordBuffer RecordBuffer() {
        // States without a record give null, which Slot passes on and GetFieldData reports as a
        // null field.
        switch (State()) {
        case dsCalcFields:
            return CalcBuffer();
        case dsFilter:
            return filterBuffer_.data();
        case dsBrowse:
        case dsBlockRead:
            return IsEmpty() ? nullptr : ActiveBuffer();
        case dsEdit:
        case dsInsert:
            return ActiveBuffer();
        default:
            return nullptr;
        }
    }

    uint8_t* Slot(TField* Field, TRecordBuffer Buffer) {
        if (Buffer == nullptr) return nullptr;
        // Calculated fields lie right after the five header bytes at their own offset; the others
        // are found by field number, and an unknown number makes at() throw.
        if (Field->FieldKind == fkCalculated) return Buffer + 5 + Field->Offset;
        return Buffer + offsets_.at(Field->FieldNo);
    }

    void Fill(TRecordBuffer Buffer, const TRow& row) {
        std::memset(Buffer, 0, static_cast<size_t>(recordSize_));
        std::memcpy(Buffer, &row.Id, 4);
        for (int32_t i = 0; i < Fields().Count(); ++i) {
            TField* field = Fields()[i];
            if (field->FieldKind != fkData) continue;
            const auto& value = row.Values[static_cast<size_t>(field->FieldNo - 1)];
            uint8_t* slot = Buffer + offsets_.at(field->FieldNo);
            slot[0] = value.has_value();
            // The stored size is the field's data size, as InternalPost took it from a slot of
            // that length. For blobs just the presence byte is set.
            if (value && !field->IsBlob()) std::memcpy(slot + 1, value->data(), value->size());
        }
    }

    std::string BlobValue(TField* Field) {
        auto staged = pending_.find(Field->FieldNo);
        // Staged text is visible while the record is being edited or inserted; otherwise the
        // stored value counts, with null read as an empty text.
        if ((State() == dsEdit || State() == dsInsert) && staged != pending_.end())
            return staged->second;
        return StoredBlob(IdOf(ActiveBuffer()), Field).value_or("");
    }

    std::optional<std::string> StoredBlob(int32_t id, TField* Field) {
        int32_t index = IndexOfId(id);
        if (index < 0) return std::nullopt;
        return Rows[static_cast<size_t>(index)].Values[static_cast<size_t>(Field->FieldNo - 1)];
    }

    bool Accepted(int32_t index) {
        const auto& handler = GetOnFilterRecord();
        if (!GetFiltered() || !handler) return true;
        // Makes the handler's field accesses read the row under test from filterBuffer_ instead of
        // the active record.
        TDataSetState old = SetTempState(dsFilter);
        Fill(filterBuffer_.data(), Rows[static_cast<size_t>(index)]);
        bool accept = true;
        try {
            handler(*this, accept);
        } catch (...) {
            // The exception stops here so that the state is restored below. The row keeps the
            // verdict reached so far, which is acceptance unless the handler had already changed
            // it.
            InternalHandleException();
        }
        RestoreState(old);
        return accept;
    }

    int32_t FindRow(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                    TLocateOptions Options) {
        std::vector<TField*> fields;
        GetFieldList(fields, KeyFields);
        TDataSetState old = SetTempState(dsFilter);
        int32_t found = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(Rows.size()) && found < 0; ++i) {
            Fill(filterBuffer_.data(), Rows[static_cast<size_t>(i)]);
            bool match = true;
            for (size_t k = 0; k < fields.size() && match; ++k) {
                // With one key field the value is given directly; with several, KeyValues is an
                // array whose element k belongs to field k.
                rtl::TVariant wanted = fields.size() == 1
                                           ? KeyValues
                                           : rtl::VarArrayGet(KeyValues, static_cast<int32_t>(k));
                rtl::TVariant have = fields[k]->GetAsVariant();
                if (Options.Contains(loCaseInsensitive) && have.IsString() && wanted.IsString())
                    match = rtl::SameText(rtl::VarToStr(have), rtl::VarToStr(wanted));
                else
                    match = rtl::VarSameValue(have, wanted);
            }
            // Ends the loop through its found < 0 condition, so the first matching row in
            // insertion order wins.
            if (match) found = i;
        }
        RestoreState(old);
        return found;
    }

    static int32_t IdFromBookmark(const uint8_t* bookmark) {
        int32_t id;
        // Copied byte by byte, because a position in a byte buffer need not be aligned for an
        // integer.
        std::memcpy(&id, bookmark, 4);
        return id;
    }
    static int32_t IdOf(TRecordBuffer buffer) { return IdFromBookmark(buffer); }
    int32_t IndexOfId(int32_t id) const {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i].Id == id) return static_cast<int32_t>(i);
        return -1;
    }

    std::vector<TColumn> columns_;
    std::map<int32_t, int32_t> offsets_;     // by field number
    std::map<int32_t, std::string> pending_; // staged blob values by field number
    // Scratch record shared by Accepted, FindRow and Lookup. Each fills it again before reading,
    // so nothing in it lasts from one to the next.
    std::vector<uint8_t> filterBuffer_;
    int32_t recordSize_ = 0;
    // Index into Rows, from -1 before the first row to Rows.size() after the last.
    int32_t pos_ = -1;
    // Neither counter is reset on closing or deleting, so numbers are not used twice within the
    // life of the data set.
    int32_t lastId_ = 0;
    int32_t lastAutoInc_ = 0;
    bool open_ = false;
};

} // namespace data::test
