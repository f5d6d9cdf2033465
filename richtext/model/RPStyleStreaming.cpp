// The property tables and the stored form of style collections.
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyleProps.h"

namespace richtext {

// Turns objects into lists of named values and back by walking tables of property entries, and
// adds small helpers for picture bytes and CSS text. Writing asks each collection item for its
// table and stores the entries that report themselves as stored; reading looks each name up in the
// same kind of table. One context travels through the nested reads and remembers whether anything
// unknown was skipped. Template parents are linked after the whole collection has been read.
TRPPropertyTable::TRPPropertyTable(std::initializer_list<const TRPPropertyTable*> parts) {
    for (const TRPPropertyTable* part : parts)
        items_.insert(items_.end(), part->items_.begin(), part->items_.end());
}

// Wraps the entries of a nested object's table so that they work on the outer object, under names
// joined with a dot: prefix TextStyle and entry Size give TextStyle.Size. The callbacks are
// captured by value, so the wrapped entries do not refer back to the nested table.
void TRPPropertyTable::AddNested(
    const std::string& prefix, std::function<const rtl::TPersistent*(const rtl::TPersistent&)> find,
    std::function<rtl::TPersistent&(rtl::TPersistent&)> obtain, const TRPPropertyTable& nested) {
    for (const TRPProperty& inner : nested.items_) {
        if (inner.Name.empty()) continue; // copy-only entries stay with their object
        TRPProperty p;
        p.Name = prefix + "." + inner.Name;
        if (inner.IsStored)
            p.IsStored = [find, stored = inner.IsStored](const rtl::TPersistent& o) {
                const rtl::TPersistent* object = find(o);
                return object && stored(*object);
            };
        // The result of find is dereferenced without a test because the table's Write calls this
        // only after IsStored has returned true, which already requires the object to exist.
        p.Write = [find, write = inner.Write](rtl::TWriter& w, const rtl::TPersistent& o) {
            write(w, *find(o));
        };
        if (inner.Read)
            p.Read = [obtain, read = inner.Read](rtl::TReader& r, rtl::TPersistent& o,
                                                 TRPPropReadContext& c) { read(r, obtain(o), c); };
        items_.push_back(std::move(p));
    }
}

// Names must match exactly, and the first match wins. An entry without a Read callback is passed
// over, so its name counts as unknown.
const TRPProperty* TRPPropertyTable::Find(std::string_view name) const {
    for (const TRPProperty& p : items_)
        if (p.Read && p.Name == name) return &p;
    return nullptr;
}

// An entry without IsStored is not written, which lets an entry serve reading or copying alone.
void TRPPropertyTable::Write(rtl::TWriter& writer, const rtl::TPersistent& object) const {
    for (const TRPProperty& p : items_)
        if (p.IsStored && p.IsStored(object)) {
            writer.WritePropName(p.Name);
            p.Write(writer, object);
        }
}

// Stops at the end mark without consuming it; the caller reads the mark itself, as
// RPReadCollectionValue does.
void TRPPropertyTable::Read(rtl::TReader& reader, rtl::TPersistent& object,
                            TRPPropReadContext& context) const {
    while (!reader.EndOfList()) {
        std::string name = reader.ReadPropName();
        if (const TRPProperty* p = Find(name)) {
            p->Read(reader, object, context);
        } else {
            // The value has to be consumed even though nobody wants it, or the next name would be
            // read from the middle of it.
            reader.SkipValue();
            context.UnknownSkipped = true;
        }
    }
}

// Does not ask IsStored, so values that would be left out of a stream are still copied and replace
// those in dest.
void TRPPropertyTable::Copy(rtl::TPersistent& dest, const rtl::TPersistent& source) const {
    for (const TRPProperty& p : items_)
        if (p.Copy) p.Copy(dest, source);
}

namespace {
const TRPPropertyTable& ItemTable(const rtl::TCollectionItem& item) {
    auto* stored = dynamic_cast<const IRPStoredProperties*>(&item);
    if (!stored) throw rtl::EWriteError("No stored properties for " + item.ClassName());
    return stored->GetPropertyTable();
}
} // namespace

void RPWriteCollectionValue(rtl::TWriter& writer, const rtl::TCollection& collection) {
    writer.WriteCollectionBegin();
    for (int32_t i = 0; i < collection.Count(); ++i) {
        const rtl::TCollectionItem& item = *collection.GetItem(i);
        writer.WriteListBegin();
        ItemTable(item).Write(writer, item);
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

void RPReadCollectionValue(rtl::TReader& reader, rtl::TCollection& collection,
                           TRPPropReadContext& context) {
    reader.ReadCollectionBegin();
    // The old items are gone from here on, even if a later read throws.
    collection.Clear();
    while (!reader.EndOfList()) {
        // An item may be preceded by its index, which says nothing here.
        switch (reader.NextValue()) {
        case rtl::vaInt8:
        case rtl::vaInt16:
        case rtl::vaInt32:
            reader.ReadInt64();
            break;
        default:
            break;
        }
        // The item must exist before its properties are read, because the item itself supplies the
        // table that interprets them.
        rtl::TCollectionItem& item = *collection.Add();
        reader.ReadListBegin();
        ItemTable(item).Read(reader, item, context);
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

void RPWriteStyleCollection(rtl::TStream& Stream, const rtl::TCollection& Collection) {
    rtl::TWriter writer(Stream);
    RPWriteCollectionValue(writer, Collection);
}

// The type of the first value is checked before the collection is touched, so a stream of another
// kind leaves it as it was. The result is true when unknown properties were skipped.
bool RPReadStyleCollection(rtl::TStream& Stream, rtl::TCollection& Collection) {
    rtl::TReader reader(Stream);
    if (reader.NextValue() != rtl::vaCollection)
        throw rtl::EReadError("Style data does not begin with a collection");
    TRPPropReadContext context;
    RPReadCollectionValue(reader, Collection, context);
    // Parents named by id may come after their children.
    if (auto* templates = dynamic_cast<TRPStyleTemplateCollection*>(&Collection))
        templates->UpdateParents();
    return context.UnknownSkipped;
}

// ---- pictures ----

std::string RPGraphicBytes(const gui::TGraphic& Graphic) {
    rtl::TMemoryStream data;
    Graphic.SaveToStream(data);
    return data.DataString();
}

// The layout is one length byte, the class name, then the picture's own bytes. For TBitmap that is
// a byte 7, seven letters, and the picture from offset 8. The length has to fit in one byte.
std::string RPGraphicToPropertyData(const gui::TGraphic& Graphic) {
    std::string name = Graphic.ClassName();
    return std::string(1, static_cast<char>(name.size())) + name + RPGraphicBytes(Graphic);
}

std::unique_ptr<gui::TGraphic> RPGraphicFromPropertyData(const std::string& Data) {
    // Going through an unsigned byte keeps lengths above 127 from turning negative where char is
    // signed.
    size_t nameLength = Data.empty() ? 0 : static_cast<uint8_t>(Data[0]);
    if (Data.empty() || Data.size() < 1 + nameLength) rtl::TReader::InvalidValue();
    std::string name = Data.substr(1, nameLength);
    gui::RegisterGraphicClasses(); // the picture classes the engine stores
    rtl::TPersistentClass graphicClass = rtl::GetClass(name);
    std::unique_ptr<gui::TGraphic> graphic = graphicClass ? RPCreateGraphic(graphicClass) : nullptr;
    if (!graphic) throw rtl::EReadError("Unknown picture class " + name);
    rtl::TMemoryStream bytes(Data.substr(1 + nameLength));
    graphic->LoadFromStream(bytes);
    return graphic;
}

std::unique_ptr<gui::TGraphic> RPCloneGraphic(const gui::TGraphic& Source) {
    std::unique_ptr<gui::TGraphic> copy = RPCreateGraphic(Source.ClassType());
    if (!copy) throw rtl::EConvertError("Cannot copy a " + Source.ClassName());
    rtl::TMemoryStream data;
    Source.SaveToStream(data);
    // Saving leaves the position at the end, so loading needs a rewind first.
    data.SetPosition(0);
    copy->LoadFromStream(data);
    return copy;
}

// ---- writers of CSS and HTML ----

void RPStreamWrite(rtl::TStream& Stream, std::string_view S) {
    Stream.WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
}

void RPStreamWriteLn(rtl::TStream& Stream, std::string_view S) {
    RPStreamWrite(Stream, S);
    RPStreamWrite(Stream, "\r\n");
}

// With Multiline off nothing separates the parts, so S has to bring its own blank, as the
// declarations in SaveCSS do.
void RPWriteCSSPart(rtl::TStream& Stream, std::string_view S, bool Multiline) {
    RPStreamWrite(Stream, S);
    if (Multiline) RPStreamWrite(Stream, "\r\n");
}

std::string RPCSSString(std::string_view S) {
    // Hexadecimal escapes end with a blank so that a following digit is not
    // taken into the escape.
    std::string out = "'";
    for (char c : S) {
        // As an unsigned value a byte above 0x7F is not mistaken for a control character, so UTF-8
        // sequences pass through whole. As an example of the escapes below, a<b becomes 'a\3c b'.
        auto b = static_cast<uint8_t>(c);
        if (c == '\'' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '<' || c == '>' || b < 0x20 || b == 0x7F)
            out += "\\" + rtl::LowerCase(rtl::IntToHex(b, 1)) + " ";
        else
            out.push_back(c);
    }
    return out + "'";
}

std::string RPCSSCommentText(std::string_view S) {
    std::string out(S);
    for (std::string_view bad : {"*/", "</"}) {
        size_t pos;
        while ((pos = out.find(bad)) != std::string::npos)
            out.erase(pos, bad.size());
    }
    return out;
}

} // namespace richtext
