// Table descriptions: the text form and the table definitions built from
// it. Creating database files from them is udbCreateDatabase.cpp.
#include "udbCreate.h"
#include "udbDatabase.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"

#include <sstream>

namespace udb {

// Turns description text into table descriptions, and one such description into the definition the
// engine stores. The parser reads line by line, collecting fields and indexes under the latest
// table line, and checks only the form of each line. BuildTableDef then resolves names and
// computes the layout, so an index naming an absent field is refused there and not while parsing.
// Fields come first, because every key field copies its field's offsets, and these exist only once
// all fields are in.
const char* const LogicalRecNoIndexName = "_LogicalRecNo";

namespace {

enum : int32_t {
    UDBERR_INVALIDPARAM = 0x2702, // 9986 "Generic invalid parameter"
};

struct TTypeName {
    const char* Name;
    data::TFieldType Type;
};
const TTypeName TypeNames[] = {
    {"string", data::ftString},     {"widestring", data::ftWideString},
    {"smallint", data::ftSmallint}, {"integer", data::ftInteger},
    {"word", data::ftWord},         {"boolean", data::ftBoolean},
    {"float", data::ftFloat},       {"currency", data::ftCurrency},
    {"date", data::ftDate},         {"time", data::ftTime},
    {"datetime", data::ftDateTime}, {"bytes", data::ftBytes},
    {"autoinc", data::ftAutoInc},   {"blob", data::ftBlob},
    {"memo", data::ftMemo},         {"graphic", data::ftGraphic},
    {"fmtmemo", data::ftFmtMemo},
};

// The types whose description must give a SIZE. For other types a number after the type is read as
// an option and refused, so "port integer 4" fails on the word 4.
bool Sized(data::TFieldType type) {
    return type == data::ftString || type == data::ftWideString || type == data::ftBytes;
}

class TDescriptionParser {
public:
    explicit TDescriptionParser(const std::string& text) : input_(text) {}

    std::vector<TUdbTableDescription> Parse() {
        std::string line;
        while (std::getline(input_, line)) {
            ++lineNo_;
            // Without a "#", find answers npos and substr keeps the whole line. A "#" cuts the
            // line wherever it stands, even inside a word, so no name can contain one.
            std::vector<std::string> words = Words(line.substr(0, line.find('#')));
            if (words.empty()) continue;
            // The first word decides the kind of line, so a field cannot itself be called "table"
            // or "index".
            if (rtl::SameText(words[0], "table"))
                Table(words);
            else if (rtl::SameText(words[0], "index"))
                Index(words);
            else
                Field(words);
        }
        // Moves the result out of the parser, and the input is used up too, so a parser serves for
        // one Parse.
        return std::move(tables_);
    }

private:
    // The line number starts at 1 and counts blank and comment lines too, so it matches the text
    // as written.
    [[noreturn]] void Fail(const std::string& what) const {
        RaiseUdbError(UDBERR_INVALIDPARAM, "ParseTableDescriptions",
                      "line " + rtl::IntToStr(lineNo_) + ": " + what);
    }

    // Splits at white space only. A field list must therefore be written without blanks, as in
    // "GroupID;ObjectType;ObjectID", to arrive as one word.
    static std::vector<std::string> Words(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }

    // The reference points into tables_ and holds only until Table adds another entry, so callers
    // use it within one line.
    TUdbTableDescription& Current() {
        if (tables_.empty()) Fail("a field or index before the first table");
        return tables_.back();
    }

    void Table(const std::vector<std::string>& words) {
        if (words.size() != 2) Fail("expected: table NAME");
        tables_.push_back({words[1], {}, {}});
    }

    void Field(const std::vector<std::string>& words) {
        TUdbTableDescription& table = Current();
        if (words.size() < 2) Fail("expected: NAME TYPE [SIZE] [required]");
        TUdbFieldDescription field;
        field.Name = words[0];
        for (const TTypeName& t : TypeNames)
            if (rtl::SameText(words[1], t.Name)) field.Type = t.Type;
        // No entry of TypeNames carries ftUnknown, so a type still at its default means that no
        // name matched.
        if (field.Type == data::ftUnknown) Fail("unknown field type " + words[1]);
        size_t next = 2;
        // Options start after the size, if there is one: for "host string 50" next becomes 3, for
        // "port integer" it stays 2.
        if (Sized(field.Type)) {
            if (words.size() < 3 || !rtl::TryStrToInt(words[2], field.Size) || field.Size < 1)
                Fail("the field " + field.Name + " needs a size");
            next = 3;
        }
        for (; next < words.size(); ++next) {
            if (!rtl::SameText(words[next], "required")) Fail("unknown word " + words[next]);
            field.Required = true;
        }
        table.Fields.push_back(field);
    }

    void Index(const std::vector<std::string>& words) {
        TUdbTableDescription& table = Current();
        if (words.size() < 3) Fail("expected: index NAME FIELD[;FIELD...] [options]");
        TUdbIndexDescription index;
        index.Name = words[1];
        SplitSemicolonList(words[2], index.Fields);
        // An option with a field list consumes the following word as well. In "index index2
        // deliver descending deliver", i is 3 at "descending" and the list is word 4, which ends
        // the loop. With no word after it, "descending" falls through to the unknown option error.
        for (size_t i = 3; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (rtl::SameText(word, "unique")) {
                index.Unique = true;
            } else if (rtl::SameText(word, "primary")) {
                index.Primary = true;
            } else if (rtl::SameText(word, "descending") && i + 1 < words.size()) {
                SplitSemicolonList(words[++i], index.Descending);
            } else if (rtl::SameText(word, "caseinsensitive") && i + 1 < words.size()) {
                SplitSemicolonList(words[++i], index.CaseInsensitive);
            } else {
                Fail("unknown index option " + word);
            }
        }
        table.Indexes.push_back(index);
    }

    std::istringstream input_;
    int32_t lineNo_ = 0;
    std::vector<TUdbTableDescription> tables_;
};

// Compares without regard to case, so an option's list may spell a field differently from the
// index's own list.
bool Listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (rtl::AnsiSameText(n, name)) return true;
    return false;
}

void AddFields(const TUdbTableDescription& table, TTableDef& def) {
    for (const TUdbFieldDescription& f : table.Fields) {
        if (def.InternalFields.FindField(f.Name))
            RaiseUdbError(0x2719, "BuildTableDef", table.Name + "." + f.Name);
        TInternalFieldItem& field = *def.InternalFields.Add();
        field.FieldName = f.Name;
        // Add has already counted the new field, so the first one gets index 0 and number 1.
        field.FieldIndex = def.InternalFields.Count() - 1;
        field.FieldNo = field.FieldIndex + 1;
        field.SetDataType(f.Type);
        field.Required = f.Required;
        // Texts keep room for their terminator.
        if (f.Type == data::ftString) field.FieldSize = f.Size + 1;
        // Counted in bytes, two per character: a widestring of 10 takes (10 + 1) * 2 = 22, while a
        // string of 50 takes 51.
        if (f.Type == data::ftWideString) field.FieldSize = (f.Size + 1) * 2;
        if (f.Type == data::ftBytes) field.FieldSize = f.Size;
        def.UsesBlobs = def.UsesBlobs || IsBlobFieldType(f.Type);
    }
    // Runs once all fields have their types and sizes; RecordSize is read from its result.
    def.InternalFields.SetDefaultOffsets();
    def.RecordSize = def.InternalFields.RecordSize;
}

// The key fields of all indexes share one list and are told apart by IndexName. The name is set
// before counting so that the new key counts itself; less one, that gives its position from 0. The
// three fields of "GroupID;ObjectType;ObjectID" get 0, 1 and 2.
TKeyFieldItem& AddKeyField(TTableDef& def, const std::string& indexName) {
    TKeyFieldItem& key = *def.KeyFields.Add();
    key.IndexName = indexName;
    key.KeyIndex = def.KeyFields.CountForIndex(indexName) - 1;
    return key;
}

// The order rows were added in: the record identifier, unique per table.
void AddLogicalRecNoIndex(TTableDef& def) {
    TInternalIndexDef& index = *def.InternalIndexDefs.Add();
    index.IndexName = LogicalRecNoIndexName;
    index.Unique = true;
    index.Hidden = true;
    index.Maintained = true;
    TKeyFieldItem& key = AddKeyField(def, index.IndexName);
    key.FieldName = RecordIdKeyFieldName;
    key.DataType = data::ftInteger;
    key.FieldSize = 4;
    key.RecBufOffset = RecordIdOffset;
    // No described field stands behind this key: its value is the four-byte integer at
    // RecordIdOffset, so there is no field index to give.
    key.PhysicalFieldNo = -1;
    PrepareIndexDef(index, def.KeyFields);
}

void AddIndex(const TUdbTableDescription& table, const TUdbIndexDescription& description,
              TTableDef& def) {
    if (def.InternalIndexDefs.FindIndexDef(description.Name))
        RaiseUdbError(0x2719, "BuildTableDef", table.Name + "." + description.Name);
    TInternalIndexDef& index = *def.InternalIndexDefs.Add();
    index.IndexSequence = def.InternalIndexDefs.Count() - 1;
    index.IndexName = description.Name;
    index.Unique = description.Unique;
    index.Primary = description.Primary;
    index.Maintained = true;
    for (const std::string& name : description.Fields) {
        // Key fields are added in the order the description lists them, which fixes each one's
        // KeyIndex.
        const TInternalFieldItem* field = def.InternalFields.FindField(name);
        if (!field) RaiseUdbError(UDBERR_NOSUCHFIELD, "BuildTableDef", table.Name + "." + name);
        TKeyFieldItem& key = AddKeyField(def, index.IndexName);
        // Takes the spelling of the field's definition, not that of the index line.
        key.FieldName = field->FieldName;
        key.DataType = field->GetDataType();
        key.FieldSize = field->FieldSize;
        key.RecBufOffset = field->DataOffset;
        key.NullFlagOffset = field->NullFlagOffset;
        key.SizeMarkerOffset = field->SizeMarkerOffset;
        key.PhysicalFieldNo = field->FieldIndex;
        key.IsVariable = field->IsVariable;
        key.Descending = Listed(description.Descending, name);
        key.CaseInsensitive = Listed(description.CaseInsensitive, name);
    }
    // Has to follow the loop, since it works from the key fields added there.
    PrepareIndexDef(index, def.KeyFields);
}

} // namespace

std::vector<TUdbTableDescription> ParseTableDescriptions(const std::string& text) {
    return TDescriptionParser(text).Parse();
}

// Clears def first, so a used definition may be passed in. When an error is raised midway, def is
// left partly filled and must not be stored.
void BuildTableDef(const TUdbTableDescription& table, TTableDef& def, TSortOrder sortOrder,
                   int32_t protectionLevel) {
    def.Clear();
    def.TableName = table.Name;
    def.Version = UdbFormatVersion;
    def.ApplyFormatVersion();
    def.OS = OSVersionText();
    // One reading of the clock serves both dates, so a new table shows them equal.
    def.CreationDate = def.LastModDate = rtl::Now();
    def.CreatedBy = SystemUserName();
    def.SortOrder = sortOrder;
    if (protectionLevel >= 1) {
        def.Encrypted = true;
        def.EncryptionLevel = encStrong;
        def.AltName = ScrambledTableName(table.Name);
    }
    AddFields(table, def);
    if (table.Indexes.empty()) AddLogicalRecNoIndex(def);
    for (const TUdbIndexDescription& index : table.Indexes)
        AddIndex(table, index, def);
    // Comes last because fields, record size and indexes must all be in place to be checked.
    def.CheckStoredLayout();
}

} // namespace udb
