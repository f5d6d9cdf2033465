/*
 * Turns a document into the library's binary form and back. The writer and the reader mirror each
 * other step by step: name table, document attributes, then the nodes depth first, so a change to
 * the layout on one side needs the same change on the other. Both build everything on two
 * primitives, fixed-width little-endian integers and compact integers, and both pass their bytes
 * through one buffer when they work on a stream. The name table has to come first, because nodes
 * and attributes refer to names by id and the reader checks each id against that table. The reader
 * also keeps a running account of the bytes that remain, which limits what a stored count can make
 * it allocate.
 */
#include "xml/XmlBinary.h"

#include "xml/XmlMessages.h"
#include "xml/XmlNodes.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace xml {
namespace {

constexpr size_t BufferSize = 65536;
// The most buckets a stored name table may ask for; tables the library
// makes have 4096.
constexpr int32_t MaxStoredBuckets = 1 << 16;

// This option governs names, CDATA, comments and processing instruction data. Values do not depend
// on it: string values are written as 8-bit text and varOleStr as UTF-16 either way.
bool UnicodeStrings(int32_t options) {
    return (options & XmlBinaryUnicodeStrings) != 0;
}

// ---- Writing ----

class TXmlBinaryWriter {
public:
    // Without a stream the writer collects everything in its buffer.
    TXmlBinaryWriter(rtl::TStream* stream, int32_t options) : stream_(stream), options_(options) {
        Bytes(XmlBinarySignature.data(), XmlBinarySignature.size());
        Raw(static_cast<uint32_t>(options), 4);
    }

    // The final Flush sends what is still in the buffer to the stream; no destructor does it.
    // Without a stream it does nothing, and the result waits for Take.
    void WriteDocument(TXmlDocument& document) {
        WriteNameTable(*document.NameTable);
        WriteAttributes(document);
        WriteChildren(document, 0);
        Flush();
    }

    // Moves the buffer out, so it is to be called once, after WriteDocument.
    std::string Take() { return std::move(buffer_); }

private:
    void Flush() {
        if (stream_ && !buffer_.empty()) {
            stream_->WriteString(buffer_);
            buffer_.clear();
        }
    }

    void Bytes(const void* data, size_t size) {
        // Flushing before the new bytes are taken keeps the output in order. A block larger than
        // the whole buffer then goes straight to the stream, while smaller ones are gathered.
        if (stream_ && buffer_.size() + size > BufferSize) {
            Flush();
            if (size > BufferSize) return stream_->WriteBuffer(data, static_cast<int64_t>(size));
        }
        buffer_.append(static_cast<const char*>(data), size);
    }

    // Writes the low size bytes, lowest first, whatever the byte order of the machine: 0x1234 in 2
    // bytes becomes 34 12. Negative values passed in keep their two's complement pattern. The size
    // may not exceed 8.
    void Raw(uint64_t value, int size) {
        char bytes[8];
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(value >> (8 * i));
        Bytes(bytes, size);
    }

    // One, two or five bytes, depending on the value. 5 is stored as 05; 300, which is 0x12C, as
    // 81 2C; and -1 as FF followed by four FF bytes. Negative values always take the long form.
    void Compact(int32_t value) {
        if (value >= 0 && value < 0x80) return Raw(static_cast<uint32_t>(value), 1);
        // Two bytes carry 15 bits less the marker 0xFF: up to 0x7EFF. (A test
        // of the first byte alone would also let 0x8000 to 0xFEFF through,
        // whose top bit the reader cannot see.)
        if (value >= 0x80 && value <= 0x7EFF) {
            uint8_t bytes[2] = {static_cast<uint8_t>(0x80 | (value >> 8)),
                                static_cast<uint8_t>(value & 0xFF)};
            return Bytes(bytes, 2);
        }
        Raw(0xFF, 1);
        Raw(static_cast<uint32_t>(value), 4);
    }

    void Count(size_t count) { Compact(static_cast<int32_t>(count)); }

    void String8(std::string_view text) {
        Count(text.size());
        Bytes(text.data(), text.size());
    }

    // The count is in UTF-16 units, not bytes, and the reader's String16 counts the same way.
    void String16(std::u16string_view text) {
        Count(text.size());
        for (char16_t unit : text)
            Raw(unit, 2);
    }

    void OptionString(std::string_view text) {
        if (UnicodeStrings(options_))
            String16(rtl::AnsiToUnicode(text));
        else
            String8(text);
    }

    // Writes the type as a compact integer, then a payload whose width follows from the type
    // alone. The reader's Variant must take exactly the same number of bytes for each type, or
    // everything after it is misread.
    void Variant(const TVariant& value) {
        using namespace rtl;
        TVarType type = value.Type();
        switch (type) {
        case varEmpty:
        case varNull:
            return Compact(type);
        case varSmallint:
        case varBoolean:
        case varWord:
            Compact(type);
            // True is stored as 0xFFFF whatever nonzero number the variant holds; the reader
            // accepts any nonzero value as true.
            return Raw(type == varBoolean && value.RawInt() ? 0xFFFF : value.RawInt(), 2);
        case varInteger:
        case varLongWord:
            Compact(type);
            return Raw(value.RawInt(), 4);
        case varShortInt:
        case varByte:
            Compact(type);
            return Raw(value.RawInt(), 1);
        case varInt64:
        case varCurrency:
            Compact(type);
            return Raw(value.RawInt(), 8);
        case varSingle: {
            Compact(type);
            // The value is narrowed to float first, so that four bytes hold it; memcpy then takes
            // its bit pattern without converting the number.
            float f = static_cast<float>(value.RawFloat());
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return Raw(bits, 4);
        }
        case varDouble:
        case varDate: {
            Compact(type);
            double d = value.RawFloat();
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return Raw(bits, 8);
        }
        case varOleStr:
            Compact(type);
            return String16(value.RawOleString());
        case varString:
            Compact(type);
            return String8(value.RawString());
        case varByteArray:
            Compact(type);
            Count(value.RawBytes().size());
            return Bytes(value.RawBytes().data(), value.RawBytes().size());
        default:
            RaiseXmlError(TXmlMessage::BinaryWriteValueType);
        }
    }

    void Value(const TXmlValue& value) {
        // Text skips the variant and is written directly, but in the layout that Variant uses for
        // varString, so the reader needs no separate case.
        if (!value.IsString()) return Variant(value.ToVariant());
        Compact(rtl::varString);
        String8(value.Text());
    }

    void WriteNameTable(const TXmlNameTable& table) {
        // The ids themselves are not stored with the names. They follow from the order, as names
        // are written from id 0 upwards and the reader appends them in that order.
        Count(table.NameCount());
        for (int32_t id = 0; id < table.NameCount(); ++id)
            OptionString(table.NameOf(id));
        const TXmlNameTable::TBucketLayout layout = table.BucketLayout();
        // The ids of bucket b lie in layout.ids from starts[b] up to, not including, starts[b +
        // 1]. With starts 0, 0, 2, bucket 0 is empty and bucket 1 holds ids[0] and ids[1].
        auto size = [&](int32_t bucket) {
            return layout.starts[bucket + 1] - layout.starts[bucket];
        };
        Count(table.BucketCount());
        int32_t filled = 0;
        for (int32_t b = 0; b < table.BucketCount(); ++b)
            filled += size(b) > 0;
        // Only filled buckets are written, each with its number, so the many empty ones of a small
        // document cost nothing. Their count has to go first, hence the separate pass.
        Count(filled);
        for (int32_t b = 0; b < table.BucketCount(); ++b) {
            if (size(b) == 0) continue;
            Count(b);
            Count(size(b));
            for (int32_t i = layout.starts[b]; i < layout.starts[b + 1]; ++i)
                Raw(static_cast<uint32_t>(layout.ids[i]), 4);
        }
    }

    void WriteAttributes(const TXmlNode& node) {
        Count(node.Attrs.size());
        for (const TXmlAttrData& attr : node.Attrs) {
            Compact(attr.NameID);
            Value(attr.Value);
        }
    }

    void WriteChildren(const TXmlNode& node, int32_t depth) {
        Count(node.ChildCount());
        for (int32_t i = 0; i < node.ChildCount(); ++i)
            WriteNode(*node.Child(i), depth);
    }

    void WriteNode(TXmlNode& node, int32_t depth) {
        int32_t type = node.GetNodeType();
        // The document's children have depth 0, so elements and processing instructions may stand
        // at depths 0 to 511. Text or a comment at depth 512 still passes, as it leads no deeper.
        // The limit also bounds the recursion.
        if ((type == NODE_ELEMENT || type == NODE_PROCESSING_INSTRUCTION) && depth >= XmlMaxDepth)
            RaiseXmlError(TXmlMessage::TooDeep);
        switch (type) {
        case NODE_ELEMENT: {
            auto& element = static_cast<TXmlElement&>(node);
            Raw(type, 1);
            Compact(element.NameID);
            // The element's own value is written only when it has no children; otherwise an empty
            // value fills the place, because the reader expects one for every element.
            Value(element.ChildCount() == 0 ? element.Value : TXmlValue());
            WriteAttributes(element);
            return WriteChildren(element, depth + 1);
        }
        case NODE_TEXT:
            Raw(type, 1);
            return Value(static_cast<TXmlText&>(node).Value);
        case NODE_CDATA_SECTION:
        case NODE_COMMENT:
            Raw(type, 1);
            return OptionString(static_cast<TXmlCharacterData&>(node).Text());
        case NODE_PROCESSING_INSTRUCTION: {
            auto& pi = static_cast<TXmlProcessingInstruction&>(node);
            Raw(type, 1);
            Compact(pi.NameID);
            OptionString(pi.Data);
            WriteAttributes(pi);
            return WriteChildren(pi, depth + 1);
        }
        default:
            RaiseXmlError(TXmlMessage::BinaryWriteNodeType);
        }
    }

    rtl::TStream* stream_;
    int32_t options_;
    std::string buffer_;
};

// ---- Reading ----

[[noreturn]] void RaiseBadData() {
    RaiseXmlError(TXmlMessage::BinaryReadData);
}

// Reads from memory or from a stream through the same pair of pointers, pos_ and limit_. In memory
// they span all the data and unread_ stays 0; with a stream they span the filled part of buffer_,
// and unread_ counts what is still to be fetched.
class TXmlBinaryReader {
public:
    explicit TXmlBinaryReader(std::string_view data) {
        pos_ = reinterpret_cast<const uint8_t*>(data.data());
        limit_ = pos_ + data.size();
        char signature[XmlBinarySignature.size()];
        Bytes(signature, sizeof signature);
        // Only this constructor checks the signature, which must be read before the option word
        // that follows it.
        if (std::string_view(signature, sizeof signature) != XmlBinarySignature) RaiseBadData();
        options_ = static_cast<int32_t>(Raw(4));
    }

    // The stream's signature is read already.
    explicit TXmlBinaryReader(rtl::TStream& stream)
        : stream_(&stream), buffer_(BufferSize),
          unread_(std::max<int64_t>(0, stream.GetSize() - stream.GetPosition())) {
        options_ = static_cast<int32_t>(Raw(4));
    }

    void ReadDocument(TXmlDocument& document) {
        // The document holds the table from here on, which keeps the plain pointer names_ valid
        // while the nodes are read.
        document.NameTable = ReadNameTable();
        ReadAttributes(document);
        ReadChildren(document, 0);
    }

private:
    int64_t Remaining() const { return (limit_ - pos_) + unread_; }
    // The bytes not yet spoken for: every node a child count announced and
    // that is not read yet takes two bytes at least.
    int64_t Available() const { return Remaining() - 2 * promised_; }

    // Called only when the buffer is used up and Remaining has shown that more bytes exist, so n
    // is at least 1 here and the loop in Bytes moves on.
    void Refill() {
        size_t n = static_cast<size_t>(std::min<int64_t>(unread_, buffer_.size()));
        stream_->ReadBuffer(buffer_.data(), static_cast<int64_t>(n));
        unread_ -= static_cast<int64_t>(n);
        pos_ = buffer_.data();
        limit_ = pos_ + n;
    }

    void Bytes(void* out, size_t size) {
        // Checking the whole size first means that a read past the end raises before anything is
        // copied. The loop below then copies in pieces, since a value may lie across the end of
        // the buffer.
        if (static_cast<int64_t>(size) > Remaining()) RaiseBadData();
        auto* p = static_cast<uint8_t*>(out);
        while (size > 0) {
            if (pos_ == limit_) Refill();
            size_t n = std::min<size_t>(size, limit_ - pos_);
            std::memcpy(p, pos_, n);
            pos_ += n;
            p += n;
            size -= n;
        }
    }

    uint64_t Raw(int size) {
        uint8_t bytes[8];
        Bytes(bytes, size);
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | bytes[i];
        return value;
    }

    // The first byte decides the form: below 0x80 it is the value, 0xFF announces four more bytes,
    // and anything else gives the upper seven bits. For 81 2C that is 1 << 8 | 0x2C, or 300.
    int32_t Compact() {
        uint32_t first = static_cast<uint32_t>(Raw(1));
        if (first < 0x80) return static_cast<int32_t>(first);
        if (first == 0xFF) return static_cast<int32_t>(static_cast<uint32_t>(Raw(4)));
        return static_cast<int32_t>((first & 0x7F) << 8 | static_cast<uint32_t>(Raw(1)));
    }

    // A count of items that take at least minSize bytes each.
    int32_t Count(int32_t minSize) {
        int32_t count = Compact();
        // The product is formed in 64 bits, so a large count cannot wrap around. Available may be
        // negative when a node has used up bytes promised to its siblings; then even a count of 0
        // raises.
        if (count < 0 || static_cast<int64_t>(count) * minSize > Available()) RaiseBadData();
        return count;
    }

    std::string String8() {
        std::string text(Count(1), '\0');
        Bytes(text.data(), text.size());
        return text;
    }

    std::u16string String16() {
        std::u16string text(Count(2), u'\0');
        for (char16_t& unit : text)
            unit = static_cast<char16_t>(Raw(2));
        return text;
    }

    std::string OptionString() {
        return UnicodeStrings(options_) ? rtl::UnicodeToAnsi(String16()) : String8();
    }

    TVariant Variant() {
        using namespace rtl;
        int32_t type = Compact();
        switch (type) {
        case varEmpty:
            return TVariant();
        case varNull:
            return TVariant::Null();
        case varSmallint:
            // The cast to a signed type restores the sign: FF FF becomes -1 here, while varWord
            // below keeps it as 65535.
            return TVariant::Of(varSmallint, static_cast<int16_t>(Raw(2)));
        case varInteger:
            return TVariant(static_cast<int32_t>(Raw(4)));
        case varSingle: {
            uint32_t bits = static_cast<uint32_t>(Raw(4));
            float f;
            std::memcpy(&f, &bits, 4);
            return TVariant::OfFloat(varSingle, f);
        }
        case varDouble:
        case varDate: {
            uint64_t bits = Raw(8);
            double d;
            std::memcpy(&d, &bits, 8);
            // varDouble and varDate share the same eight bytes, so the type read from the data is
            // passed on to tell them apart.
            return TVariant::OfFloat(static_cast<TVarType>(type), d);
        }
        case varCurrency:
            return TVariant::Currency(static_cast<int64_t>(Raw(8)));
        case varOleStr:
            return TVariant(String16());
        case varBoolean:
            return TVariant(Raw(2) != 0);
        case varShortInt:
            return TVariant::Of(varShortInt, static_cast<int8_t>(Raw(1)));
        case varByte:
        case varWord:
        case varLongWord:
            return TVariant::Of(static_cast<TVarType>(type),
                                static_cast<int64_t>(Raw(type == varByte   ? 1
                                                         : type == varWord ? 2
                                                                           : 4)));
        case varInt64:
            return TVariant(static_cast<int64_t>(Raw(8)));
        case varString:
            return TVariant(String8());
        case varByteArray: {
            std::vector<uint8_t> bytes(Count(1));
            Bytes(bytes.data(), bytes.size());
            return TVariant(std::move(bytes));
        }
        default:
            RaiseXmlError(TXmlMessage::BinaryReadValueType);
        }
    }

    rtl::TIntfPtr<TXmlNameTable> ReadNameTable() {
        // An empty name still takes one byte for its length, hence the minimum of 1. The names
        // wait in a vector because the table can only be made once the bucket count, stored after
        // them, is known.
        std::vector<std::string> names(Count(1));
        for (std::string& name : names)
            name = OptionString();
        int32_t bucketCount = Compact();
        if (bucketCount < 1 || bucketCount > MaxStoredBuckets) RaiseBadData();
        rtl::TIntfPtr<TXmlNameTable> table(new TXmlNameTable(TXmlNameTable::Stored{}, bucketCount));
        for (const std::string& name : names)
            table->AppendStoredName(name);
        // A filled bucket takes at least two bytes, one for its number and one for its count of
        // ids.
        int32_t filled = Count(2);
        if (filled > bucketCount) RaiseBadData();
        for (int32_t i = 0; i < filled; ++i) {
            int32_t bucket = Compact();
            if (bucket < 0 || bucket >= bucketCount) RaiseBadData();
            int32_t idCount = Count(4);
            for (int32_t k = 0; k < idCount; ++k) {
                int32_t id = static_cast<int32_t>(Raw(4));
                // All names are in the table by now, so an id that belongs to none of them is
                // refused before it enters a bucket.
                if (!table->HoldsID(id)) RaiseBadData();
                table->AppendStoredID(bucket, id);
            }
        }
        table->FinishLoading();
        names_ = table.Get();
        return table;
    }

    // A stored name id: one of the table's, or -1 for the empty name.
    int32_t NameID() {
        int32_t id = Compact();
        if (id != -1 && !names_->HoldsID(id)) RaiseBadData();
        return id;
    }

    void ReadAttributes(TXmlNode& node) {
        int32_t count = Count(2);
        for (int32_t i = 0; i < count; ++i) {
            int32_t nameID = NameID();
            attrs_.Slot(nameID) = TXmlValue(Variant());
        }
        // All nodes share attrs_, so the attributes must move to their node before its children
        // are read and use it in turn.
        attrs_.MoveTo(node);
    }

    // The counts of all open levels together must fit the bytes that
    // remain, so the lists sized here never add up to more than the data
    // could fill.
    void ReadChildren(TXmlNode& node, int32_t depth) {
        int32_t count = Count(2);
        if (count == 0) return;
        node.Children.Reserve(count);
        // While children wait, two bytes are held back for each. With 100 bytes left and 10
        // children announced, 20 are spoken for; once the first child is begun, 18 still are, and
        // counts inside it can claim only what lies beyond them.
        promised_ += count;
        for (int32_t i = 0; i < count; ++i) {
            // Lowered before the child is read, as its own bytes are no longer to be held back for
            // it.
            --promised_;
            ReadNode(node, depth);
        }
    }

    void ReadNode(TXmlNode& parent, int32_t depth) {
        auto add = [&parent](TXmlNode* node) {
            parent.InsertChild(-1, node);
            return node;
        };
        int32_t type = static_cast<int32_t>(Raw(1));
        if ((type == NODE_ELEMENT || type == NODE_PROCESSING_INSTRUCTION) && depth >= XmlMaxDepth)
            RaiseXmlError(TXmlMessage::TooDeep);
        switch (type) {
        case NODE_ELEMENT: {
            auto* element = new TXmlElement(names_, NameID());
            // The node joins its parent before its contents are read, so a failure further down
            // leaves it in the tree with what was read so far.
            add(element);
            element->Value = TXmlValue(Variant());
            ReadAttributes(*element);
            return ReadChildren(*element, depth + 1);
        }
        case NODE_TEXT:
            add(new TXmlText(names_, TXmlValue(Variant())));
            return;
        case NODE_CDATA_SECTION:
            add(new TXmlCDATASection(names_, OptionString()));
            return;
        case NODE_PROCESSING_INSTRUCTION: {
            // The id is read in a statement of its own because C++ does not fix the order in which
            // call arguments are evaluated, and the id precedes the data.
            int32_t targetID = NameID();
            auto* pi = new TXmlProcessingInstruction(names_, targetID, OptionString());
            add(pi);
            ReadAttributes(*pi);
            return ReadChildren(*pi, depth + 1);
        }
        case NODE_COMMENT:
            add(new TXmlComment(names_, OptionString()));
            return;
        default:
            RaiseXmlError(TXmlMessage::BinaryReadNodeType);
        }
    }

    rtl::TStream* stream_ = nullptr;
    std::vector<uint8_t> buffer_;
    const uint8_t* pos_ = nullptr;
    const uint8_t* limit_ = nullptr;
    int64_t unread_ = 0;
    int64_t promised_ = 0; // announced children of the open levels, not read yet
    int32_t options_ = 0;
    TXmlNameTable* names_ = nullptr;
    TXmlAttrLoader attrs_;
};

} // namespace

// With no stream the whole result is gathered in the writer's buffer and then moved out.
std::string DocumentToBinary(TXmlDocument& document, int32_t options) {
    TXmlBinaryWriter writer(nullptr, options);
    writer.WriteDocument(document);
    return writer.Take();
}

void WriteDocumentBinary(TXmlDocument& document, rtl::TStream& stream, int32_t options) {
    TXmlBinaryWriter(&stream, options).WriteDocument(document);
}

void ReadDocumentBinary(TXmlDocument& document, std::string_view data) {
    TXmlBinaryReader(data).ReadDocument(document);
}

void ReadDocumentBinary(TXmlDocument& document, rtl::TStream& stream) {
    TXmlBinaryReader(stream).ReadDocument(document);
}

} // namespace xml
