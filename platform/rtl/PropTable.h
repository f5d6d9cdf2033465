// The published properties of a class as a table: each entry names one
// property, says how its value is streamed (integer, Boolean, enumeration,
// set of identifiers or text) and reaches it through a getter and a
// setter, so that code can read and set a property by its name and a
// component can write its properties to the tagged binary form and read
// them back. A property is written when Stored says so, or else when it
// differs from its default; reading checks every identifier and range.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/PropStreams.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// A property name that the class does not publish, or a value of the
// wrong kind for it.
class EPropertyError : public Exception {
    using Exception::Exception;
};

enum class TPropKind : uint8_t { Integer, Boolean, Enum, Set, String };

template <class T> struct TPropInfo {
    std::string_view Name;
    TPropKind Kind;
    // Ordinal properties (all kinds but String): a set is its bit mask.
    int64_t (*GetOrd)(const T&) = nullptr;
    void (*SetOrd)(T&, int64_t) = nullptr;
    int64_t Default = 0;
    // Enumerations: the names by ordinal; sets: the members by bit.
    std::span<const std::string_view> Idents = {};
    // Integers read from a stream are refused outside [Min, Max].
    int64_t Min = INT32_MIN;
    int64_t Max = INT32_MAX;
    // String properties.
    std::string (*GetStr)(const T&) = nullptr;
    void (*SetStr)(T&, const std::string&) = nullptr;
    std::string_view DefaultStr = {};
    // Whether the value is written; by default, when it is not the default.
    bool (*Stored)(const T&) = nullptr;
    // Free for the class's own use (for example what a change affects).
    uint32_t Data = 0;
};

template <class T> using TPropTable = std::span<const TPropInfo<T>>;

template <class T> const TPropInfo<T>* FindProp(TPropTable<T> Table, std::string_view Name) {
    for (const TPropInfo<T>& info : Table)
        if (info.Name == Name) return &info;
    return nullptr;
}

template <class T>
const TPropInfo<T>& GetPropInfo(TPropTable<T> Table, std::string_view Name, bool Ordinal) {
    const TPropInfo<T>* info = FindProp(Table, Name);
    if (!info) throw EPropertyError("Unknown property: " + std::string(Name));
    if ((info->Kind == TPropKind::String) == Ordinal)
        throw EPropertyError("Invalid property type: " + std::string(Name));
    return *info;
}

template <class T> int64_t GetOrdProp(const T& Object, TPropTable<T> Table, std::string_view Name) {
    return GetPropInfo(Table, Name, true).GetOrd(Object);
}

template <class T>
void SetOrdProp(T& Object, TPropTable<T> Table, std::string_view Name, int64_t Value) {
    GetPropInfo(Table, Name, true).SetOrd(Object, Value);
}

template <class T>
std::string GetStrProp(const T& Object, TPropTable<T> Table, std::string_view Name) {
    return GetPropInfo(Table, Name, false).GetStr(Object);
}

template <class T>
void SetStrProp(T& Object, TPropTable<T> Table, std::string_view Name, const std::string& Value) {
    GetPropInfo(Table, Name, false).SetStr(Object, Value);
}

// Brings every integer property within the range a stream may give it, so
// that an object set from outside data writes a form that reads back.
template <class T> void ClampIntProps(T& Object, TPropTable<T> Table) {
    for (const TPropInfo<T>& info : Table) {
        if (info.Kind != TPropKind::Integer) continue;
        const int64_t value = info.GetOrd(Object);
        if (value < info.Min || value > info.Max)
            info.SetOrd(Object, std::clamp(value, info.Min, info.Max));
    }
}

template <class T> bool IsPropStored(const T& Object, const TPropInfo<T>& Info) {
    if (Info.Stored) return Info.Stored(Object);
    if (Info.Kind == TPropKind::String) return Info.GetStr(Object) != Info.DefaultStr;
    return Info.GetOrd(Object) != Info.Default;
}

// Writes every stored property as Prefix + its name and its value.
template <class T>
void WriteProps(TWriter& Writer, const T& Object, TPropTable<T> Table, std::string_view Prefix) {
    for (const TPropInfo<T>& info : Table) {
        if (!IsPropStored(Object, info)) continue;
        Writer.WritePropName(std::string(Prefix) + std::string(info.Name));
        switch (info.Kind) {
        case TPropKind::Integer:
            Writer.WriteInteger(info.GetOrd(Object));
            break;
        case TPropKind::Boolean:
            Writer.WriteBoolean(info.GetOrd(Object) != 0);
            break;
        case TPropKind::Enum: {
            const int64_t v = info.GetOrd(Object);
            if (v < 0 || v >= static_cast<int64_t>(info.Idents.size()))
                throw EWriteError("Invalid property value: " + std::string(info.Name));
            Writer.WriteIdent(info.Idents[static_cast<size_t>(v)]);
            break;
        }
        case TPropKind::Set: {
            std::vector<std::string_view> members;
            const int64_t mask = info.GetOrd(Object);
            for (size_t bit = 0; bit < info.Idents.size(); ++bit)
                if (mask & (int64_t{1} << bit)) members.push_back(info.Idents[bit]);
            Writer.WriteSet(members);
            break;
        }
        case TPropKind::String:
            Writer.WriteString(info.GetStr(Object));
            break;
        }
    }
}

// Reads the value of property Name (the prefix already taken off); False,
// with nothing read, when the table has no such property. A value of the
// wrong type, an unknown identifier or an integer out of range raises
// EReadError.
template <class T>
bool ReadProp(TReader& Reader, T& Object, TPropTable<T> Table, std::string_view Name) {
    const TPropInfo<T>* info = FindProp(Table, Name);
    if (!info) return false;
    const auto identIndex = [&](const std::string& ident) -> int64_t {
        for (size_t i = 0; i < info->Idents.size(); ++i)
            if (info->Idents[i] == ident) return static_cast<int64_t>(i);
        throw EReadError("Invalid property value: " + std::string(Name));
    };
    switch (info->Kind) {
    case TPropKind::Integer: {
        const int64_t v = Reader.ReadInt64();
        if (v < info->Min || v > info->Max)
            throw EReadError("Invalid property value: " + std::string(Name));
        info->SetOrd(Object, v);
        break;
    }
    case TPropKind::Boolean:
        info->SetOrd(Object, Reader.ReadBoolean() ? 1 : 0);
        break;
    case TPropKind::Enum:
        info->SetOrd(Object, identIndex(Reader.ReadIdent()));
        break;
    case TPropKind::Set: {
        int64_t mask = 0;
        for (const std::string& ident : Reader.ReadSet())
            mask |= int64_t{1} << identIndex(ident);
        info->SetOrd(Object, mask);
        break;
    }
    case TPropKind::String:
        info->SetStr(Object, Reader.ReadString());
        break;
    }
    return true;
}

// An object whose published properties code reaches by name without
// knowing its class (an undo record sets an old value back this way).
class IPublished {
public:
    virtual int64_t GetOrdPropByName(std::string_view Name) const = 0;
    virtual void SetOrdPropByName(std::string_view Name, int64_t Value) = 0;
    virtual std::string GetStrPropByName(std::string_view Name) const = 0;
    virtual void SetStrPropByName(std::string_view Name, const std::string& Value) = 0;

protected:
    ~IPublished() = default;
};

} // namespace rtl
