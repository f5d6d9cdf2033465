// Inside the style sheet unit: the property tables that drive the stored
// form, the reading and the assignment of the style classes. A table lists
// each property once with its name, its default (a property equal to it is
// not written), and how it is written, read and copied; nested objects are
// stored under dotted names ("Border.Color"), collections as lists of
// their items' properties.
#pragma once

#include "richtext/model/RPStyle.h"

#include <limits>
#include <optional>

namespace richtext {

struct TRPPropReadContext {
    bool UnknownSkipped = false;
};

struct TRPProperty {
    std::string Name;
    // Empty: never written.
    std::function<bool(const rtl::TPersistent&)> IsStored;
    std::function<void(rtl::TWriter&, const rtl::TPersistent&)> Write;
    // Empty: the name is not known to readers.
    std::function<void(rtl::TReader&, rtl::TPersistent&, TRPPropReadContext&)> Read;
    // Empty: assignment does not copy it.
    std::function<void(rtl::TPersistent&, const rtl::TPersistent&)> Copy;
};

class TRPPropertyTable {
public:
    TRPPropertyTable() = default;
    // The properties of the parts, one after the other (base class first).
    TRPPropertyTable(std::initializer_list<const TRPPropertyTable*> parts);

    void Add(TRPProperty property) { items_.push_back(std::move(property)); }
    // Flattens the properties of a nested object under "Prefix.": `find`
    // gives the object for writing (nullptr: nothing stored), `obtain` for
    // reading (making it when needed).
    void AddNested(const std::string& prefix,
                   std::function<const rtl::TPersistent*(const rtl::TPersistent&)> find,
                   std::function<rtl::TPersistent&(rtl::TPersistent&)> obtain,
                   const TRPPropertyTable& nested);

    const TRPProperty* Find(std::string_view name) const;
    void Write(rtl::TWriter& writer, const rtl::TPersistent& object) const;
    // Reads name-value pairs up to the end of the list (not consumed).
    void Read(rtl::TReader& reader, rtl::TPersistent& object, TRPPropReadContext& context) const;
    void Copy(rtl::TPersistent& dest, const rtl::TPersistent& source) const;

private:
    std::vector<TRPProperty> items_;
};

// A collection as a property value, items through their own tables.
void RPWriteCollectionValue(rtl::TWriter& writer, const rtl::TCollection& collection);
void RPReadCollectionValue(rtl::TReader& reader, rtl::TCollection& collection,
                           TRPPropReadContext& context);

namespace props {

// ---- codecs: how a value of one kind is written and read ----

template <class V> struct IntCodec {
    void Write(rtl::TWriter& w, V v) const { w.WriteInteger(static_cast<int64_t>(v)); }
    V Read(rtl::TReader& r) const {
        int64_t x = r.ReadInt64();
        if (x < static_cast<int64_t>(std::numeric_limits<V>::min()) ||
            x > static_cast<int64_t>(std::numeric_limits<V>::max()))
            rtl::TReader::InvalidValue();
        return static_cast<V>(x);
    }
};

struct BoolCodec {
    void Write(rtl::TWriter& w, bool v) const { w.WriteBoolean(v); }
    bool Read(rtl::TReader& r) const { return r.ReadBoolean(); }
};

struct StringCodec {
    void Write(rtl::TWriter& w, const std::string& v) const { w.WriteString(v); }
    std::string Read(rtl::TReader& r) const { return r.ReadString(); }
};

using TNames = std::vector<std::string_view>;

// An enumeration by the names of its values.
template <class E> struct EnumCodec {
    const TNames* Names;
    void Write(rtl::TWriter& w, E v) const { w.WriteIdent(Names->at(static_cast<size_t>(v))); }
    E Read(rtl::TReader& r) const {
        std::string ident = r.ReadIdent();
        for (size_t i = 0; i < Names->size(); ++i)
            if ((*Names)[i] == ident) return static_cast<E>(i);
        rtl::TReader::InvalidValue();
    }
};

// A set by the names of its members.
template <class E, size_t N> struct SetCodec {
    const TNames* Names;
    void Write(rtl::TWriter& w, const rtl::TSet<E, N>& v) const {
        std::vector<std::string_view> idents;
        for (size_t i = 0; i < Names->size(); ++i)
            if (v.Contains(static_cast<E>(i))) idents.push_back((*Names)[i]);
        w.WriteSet(idents);
    }
    rtl::TSet<E, N> Read(rtl::TReader& r) const {
        rtl::TSet<E, N> result;
        for (const std::string& ident : r.ReadSet()) {
            size_t i = 0;
            while (i < Names->size() && (*Names)[i] != ident)
                ++i;
            if (i == Names->size()) rtl::TReader::InvalidValue();
            result.Include(static_cast<E>(i));
        }
        return result;
    }
};

template <class C> const C& As(const rtl::TPersistent& o) {
    return static_cast<const C&>(o);
}
template <class C> C& As(rtl::TPersistent& o) {
    return static_cast<C&>(o);
}

// A property read and set through functions; `stored` says when it is
// written (nullptr: always).
template <class C, class V, class Codec>
TRPProperty Accessor(std::string name, std::function<V(const C&)> get,
                     std::function<void(C&, V)> set, Codec codec,
                     std::function<bool(const C&)> stored) {
    TRPProperty p;
    p.Name = std::move(name);
    p.IsStored = [stored](const rtl::TPersistent& o) { return !stored || stored(As<C>(o)); };
    p.Write = [get, codec](rtl::TWriter& w, const rtl::TPersistent& o) {
        codec.Write(w, get(As<C>(o)));
    };
    p.Read = [set, codec](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
        set(As<C>(o), codec.Read(r));
    };
    p.Copy = [get, set](rtl::TPersistent& d, const rtl::TPersistent& s) {
        set(As<C>(d), get(As<C>(s)));
    };
    return p;
}

// A plain member with a default (none: always written).
template <class C, class V, class Codec>
TRPProperty Field(std::string name, V C::*member, Codec codec, std::optional<V> def) {
    std::function<bool(const C&)> stored;
    if (def) stored = [member, d = *def](const C& o) { return !(o.*member == d); };
    return Accessor<C, V, Codec>(
        std::move(name), [member](const C& o) { return o.*member; },
        [member](C& o, V v) { o.*member = std::move(v); }, codec, stored);
}

template <class C, class V> TRPProperty Int(std::string name, V C::*member, V def) {
    return Field<C, V>(std::move(name), member, IntCodec<V>{}, def);
}
template <class C> TRPProperty Bool(std::string name, bool C::*member, bool def) {
    return Field<C, bool>(std::move(name), member, BoolCodec{}, def);
}
template <class C>
TRPProperty String(std::string name, std::string C::*member, std::optional<std::string> def) {
    return Field<C, std::string>(std::move(name), member, StringCodec{}, std::move(def));
}
template <class C, class E>
TRPProperty Enum(std::string name, E C::*member, const TNames& names, E def) {
    return Field<C, E>(std::move(name), member, EnumCodec<E>{&names}, def);
}
template <class C, class E, size_t N>
TRPProperty Set(std::string name, rtl::TSet<E, N> C::*member, const TNames& names) {
    return Field<C, rtl::TSet<E, N>>(std::move(name), member, SetCodec<E, N>{&names},
                                     rtl::TSet<E, N>{});
}

// A collection member: always written, copied by assignment.
template <class C, class Coll> TRPProperty Collection(std::string name, Coll C::*member) {
    TRPProperty p;
    p.Name = std::move(name);
    p.IsStored = [](const rtl::TPersistent&) { return true; };
    p.Write = [member](rtl::TWriter& w, const rtl::TPersistent& o) {
        RPWriteCollectionValue(w, As<C>(o).*member);
    };
    p.Read = [member](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext& c) {
        RPReadCollectionValue(r, As<C>(o).*member, c);
    };
    p.Copy = [member](rtl::TPersistent& d, const rtl::TPersistent& s) {
        (As<C>(d).*member).Assign(As<C>(s).*member);
    };
    return p;
}

// Copies a nested member by its own assignment (its flattened properties
// carry no copy of their own).
template <class C, class M> TRPProperty AssignMember(M C::*member) {
    TRPProperty p;
    p.Copy = [member](rtl::TPersistent& d, const rtl::TPersistent& s) {
        (As<C>(d).*member).Assign(As<C>(s).*member);
    };
    return p;
}

template <class C, class M>
void Nested(TRPPropertyTable& table, const std::string& prefix, M C::*member,
            const TRPPropertyTable& nested) {
    table.AddNested(
        prefix,
        [member](const rtl::TPersistent& o) -> const rtl::TPersistent* {
            return &(As<C>(o).*member);
        },
        [member](rtl::TPersistent& o) -> rtl::TPersistent& { return As<C>(o).*member; }, nested);
    table.Add(AssignMember(member));
}

// A property only readers know (older documents, or names refused here).
template <class C>
TRPProperty ReadOnly(std::string name,
                     std::function<void(rtl::TReader&, C&, TRPPropReadContext&)> read) {
    TRPProperty p;
    p.Name = std::move(name);
    p.Read = [read](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext& c) {
        read(r, As<C>(o), c);
    };
    return p;
}

// A half of the paragraph property set: only the ordinals of its mask are
// kept; stored when not empty.
template <class C>
TRPProperty ParaHalf(std::string name, TRPParaInfoProperties C::*member, TRPParaInfoProperties mask,
                     const TNames& names) {
    return Accessor<C, TRPParaInfoProperties>(
        std::move(name), [member](const C& o) { return o.*member; },
        [member, mask](C& o, TRPParaInfoProperties v) { o.*member = v * mask; },
        SetCodec<TRPParaInfoProperty, 40>{&names},
        [member](const C& o) { return !(o.*member).Empty(); });
}

} // namespace props

// The tables of the nested objects.
const TRPPropertyTable& RPRectProperties();
const TRPPropertyTable& RPBooleanRectProperties();
const TRPPropertyTable& RPBorderProperties();
const TRPPropertyTable& RPBackgroundRectProperties();

// Pictures in the stored form: the class name (one length byte) and the
// picture's own stream form. Reading raises EReadError for a class that is
// not a registered picture class.
std::string RPGraphicToPropertyData(const gui::TGraphic& Graphic);
std::unique_ptr<gui::TGraphic> RPGraphicFromPropertyData(const std::string& Data);
// A copy of a picture of the same class.
std::unique_ptr<gui::TGraphic> RPCloneGraphic(const gui::TGraphic& Source);
std::string RPGraphicBytes(const gui::TGraphic& Graphic);

// The base properties of a template's style parts: never stored, and
// refused ("This property is not valid here") when read.
const TRPPropertyTable& RPTemplatePartBaseProperties();

// Enumeration names shared by several tables.
extern const props::TNames RPBiDiModeNames;
extern const props::TNames RPFontInfoPropertyNames;
extern const props::TNames RPParaInfoPropertyNames;

} // namespace richtext
