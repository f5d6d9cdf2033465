// The platform's object model for persistent objects: class references with
// virtual constructors and a registry by class name, assignment between
// persistent objects, owned collections of items, string lists, and
// components that write themselves to a stream and read themselves back.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rtl {

class TPersistent;

// A class reference, what a metaclass gives the engines: the class name, the
// parent class and a virtual constructor (none for abstract classes).
struct TClassRef {
    std::string_view ClassName;
    const TClassRef* Parent;
    std::unique_ptr<TPersistent> (*Create)();

    bool InheritsFrom(const TClassRef* other) const;
};
using TPersistentClass = const TClassRef*;

// The one class reference of T, made on first use. A class joins the
// registry with RTL_DECLARE_CLASS; in its public members and
// RTL_DEFINE_CLASS(T, Base); in its source file (a class may also write
// StaticClass() and ClassType() out, with StaticClass returning
// DefineClass<T, Base>("T")).
template <class T, class Base> TPersistentClass DefineClass(std::string_view name) {
    // The parent chain stands for the C++ one: a class that inherits from
    // another by its reference is one (see TCollection::Insert).
    static_assert(std::is_base_of_v<Base, T>);
    static const TClassRef ref{name, Base::StaticClass(), []() -> std::unique_ptr<TPersistent> {
                                   if constexpr (std::is_abstract_v<T> ||
                                                 !std::is_default_constructible_v<T>)
                                       return nullptr;
                                   else
                                       return std::make_unique<T>();
                               }};
    return &ref;
}

#define RTL_DECLARE_CLASS                                                                          \
    static ::rtl::TPersistentClass StaticClass();                                                  \
    ::rtl::TPersistentClass ClassType() const override {                                           \
        return StaticClass();                                                                      \
    }                                                                                              \
    static_assert(true)
#define RTL_DEFINE_CLASS(Class, Base)                                                              \
    ::rtl::TPersistentClass Class::StaticClass() {                                                 \
        return ::rtl::DefineClass<Class, Base>(#Class);                                            \
    }                                                                                              \
    static_assert(true)

// A class name that the registry does not know.
class EClassNotFound : public Exception {
    using Exception::Exception;
};

class TPersistent {
public:
    virtual ~TPersistent() = default;

    static TPersistentClass StaticClass();
    virtual TPersistentClass ClassType() const { return StaticClass(); }
    std::string ClassName() const { return std::string(ClassType()->ClassName); }
    bool InheritsFrom(TPersistentClass c) const { return ClassType()->InheritsFrom(c); }

    // Copies what the source offers; by default the source's AssignTo
    // decides, and raises EConvertError "Cannot assign a X to a Y".
    virtual void Assign(const TPersistent& Source);

protected:
    virtual void AssignTo(TPersistent& Dest) const;
    [[noreturn]] void AssignError(const TPersistent& Source) const;
};

// Creates an object of the class through its virtual constructor; nullptr
// for abstract classes.
std::unique_ptr<TPersistent> CreateObject(TPersistentClass c);

// The class registry that stream readers resolve class names with. Only
// registered classes can be created by name.
void RegisterClass(TPersistentClass c);
void UnRegisterClass(TPersistentClass c);
TPersistentClass GetClass(std::string_view className);  // nullptr when unknown
TPersistentClass FindClass(std::string_view className); // raises EClassNotFound

class TCollection;

// One item of a collection; it knows its collection and its position.
class TCollectionItem : public TPersistent {
public:
    RTL_DECLARE_CLASS;

    TCollection* Collection() const { return collection_; }
    int32_t GetIndex() const;
    void SetIndex(int32_t value); // moves the item inside its collection
    int32_t ID() const { return id_; }
    virtual std::string GetDisplayName() const { return ClassName(); }

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int32_t id_ = 0;
};

enum class TCollectionNotification { cnAdded, cnDeleting };

// An ordered set of items of one item class that the collection owns.
class TCollection : public TPersistent {
public:
    explicit TCollection(TPersistentClass itemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    RTL_DECLARE_CLASS;

    TPersistentClass ItemClass() const { return itemClass_; }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Index checks raise EListError "List index out of bounds (N)".
    TCollectionItem* GetItem(int32_t index) const {
        CheckIndex(index, Count());
        return items_[size_t(index)].get();
    }
    TCollectionItem* Add();
    TCollectionItem* Insert(int32_t index);
    void Delete(int32_t index);
    void Clear();
    int32_t IndexOf(const TCollectionItem* item) const;
    void Move(int32_t from, int32_t to);

    // From another collection: clears, then adds one item per source item
    // and assigns it from the source item.
    void Assign(const TPersistent& Source) override;
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    // Told of every item after it joined the collection and before it
    // leaves it (by Delete or Clear; it is destroyed only once it is out).
    virtual void Notify(TCollectionItem& /*Item*/, TCollectionNotification /*Action*/) {}

private:
    void CheckIndex(int32_t index, int32_t count) const {
        if (index < 0 || index >= count) IndexOutOfBounds(index);
    }
    [[noreturn]] static void IndexOutOfBounds(int32_t index);

    TPersistentClass itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int32_t nextId_ = 0;
};

// A list of texts.
class TStringList : public TPersistent {
public:
    RTL_DECLARE_CLASS;

    int32_t Count() const { return static_cast<int32_t>(strings_.size()); }
    const std::string& Get(int32_t index) const; // EListError out of bounds
    int32_t Add(std::string s);
    void Clear() { strings_.clear(); }
    int32_t IndexOf(std::string_view s) const;

    void Assign(const TPersistent& Source) override;

private:
    std::vector<std::string> strings_;
};

// A component: a named persistent object with a stream form of its own
// properties. Controls set their parent through SetParentComponent.
// What a component is told about another: it was inserted, or it goes away.
enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    TComponent() = default;
    // A copy has its name and tag but nobody to notify.
    TComponent(const TComponent& other) : TPersistent(other), Name(other.Name), Tag(other.Tag) {}
    TComponent& operator=(const TComponent& other);
    // Tells every component that asked (FreeNotification) that this one
    // goes away, before its memory is released.
    ~TComponent() override;

    RTL_DECLARE_CLASS;

    std::string Name;
    int64_t Tag = 0;

    // AComponent is told through Notification with opRemove when this
    // component is destroyed; the link is dropped on both sides when
    // either goes away first. Asking twice is asking once.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    // Told of a component this one asked about; receivers compare the
    // address with what they hold: the component is already partly gone.
    virtual void Notification(TComponent& /*AComponent*/, TOperation /*Operation*/) {}

    virtual void SetParentComponent(TComponent* /*parent*/) {}
    // The component's own properties; ReadState reads what WriteState wrote
    // and raises EReadError for data it cannot use.
    virtual void WriteState(TStream& /*stream*/) const {}
    virtual void ReadState(TStream& /*stream*/) {}

private:
    std::vector<TComponent*> freeNotifies_;
};

// The stream form of a component: "TPF0", the class name and the name (one
// length byte each), the 4-byte length of the state, then the state.
struct TComponentFrame {
    std::string ClassName;
    std::string Name;
    std::string State;
};
void WriteComponentFrame(TStream& stream, const TComponentFrame& frame);
// Raises EReadError for a bad signature or a state longer than the stream.
TComponentFrame ReadComponentFrame(TStream& stream);

void WriteComponent(TStream& stream, const TComponent& component);
// Raises EReadError for a bad signature, a class name other than the
// component's, or a state longer than the stream.
void ReadComponent(TStream& stream, TComponent& component);

} // namespace rtl
